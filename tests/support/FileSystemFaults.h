#pragma once

#include "TestEnvironment.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

// Faults that stop root, for tests that run as root: tiny or read-only file systems mounted in
// a mount namespace of the test's own (so a dying test leaves no mount behind), and steps run
// as an ordinary user.

// Moves the process into a private mount namespace. Call it first in main, while the process
// has one thread; false where mounting is not allowed.
bool enterPrivateMounts();
bool privateMountsAvailable();

// What the mounts below share: the folder mounted over, whether the mount took and why not. The
// mount goes with the object (lazily when something still uses it).
class MountedFolder {
public:
    MountedFolder(const MountedFolder &) = delete;
    MountedFolder &operator=(const MountedFolder &) = delete;
    bool isMounted() const { return m_mounted; }
    QString errorText() const { return m_error; }

protected:
    explicit MountedFolder(const QString &folder) : m_folder(folder) {}
    ~MountedFolder();

    QString m_folder;
    bool m_mounted = false;
    QString m_error;
};

// A tmpfs mounted over a folder for as long as it lives.
class Tmpfs : public MountedFolder {
public:
    Tmpfs(const QString &folder, const QByteArray &options);
    bool remountReadOnly();
};

// An exFAT file system of that size, made in an image file beside the folder and mounted over
// it through FUSE (exfat-fuse) for as long as it lives: a file system that takes neither
// RENAME_NOREPLACE nor hard links nor unnamed files. Needs root for its loop device.
class FuseExfat : public MountedFolder {
public:
    FuseExfat(const QString &folder, qint64 size);
};

// A file system of that type ("ext4", "btrfs") made in an image file beside the folder and
// mounted over it through a loop device for as long as it lives; the image is removed at once,
// so that nothing is left beside a folder that is not a temporary one. Needs root.
class LoopFileSystem : public MountedFolder {
public:
    LoopFileSystem(const QString &folder, const QByteArray &type, qint64 size);
};

// The folder read-only for as long as it lives, through a read-only bind mount over itself:
// root ignores permission bits, but not a read-only mount.
class ReadOnlyBind : public MountedFolder {
public:
    explicit ReadOnlyBind(const QString &folder);
};

// Fills a file system until a new file cannot take a byte, in files named "filler", "filler-1"...
// in the folder, listed in *fillers when given. Only a file system of at most 1 GiB, such as the
// ones above: a mount that failed unnoticed must not fill the disk the machine runs on.
bool fillUp(const QString &folder, QStringList *fillers = nullptr);

// While it lives, permissions apply to the test: root acts as the user nobody, and an ordinary
// user puts aside the capabilities its private user namespace gave it.
class AsOrdinaryUser {
public:
    AsOrdinaryUser();
    ~AsOrdinaryUser();
    AsOrdinaryUser(const AsOrdinaryUser &) = delete;
    AsOrdinaryUser &operator=(const AsOrdinaryUser &) = delete;

private:
    bool m_wasRoot = false;
    bool m_switched = false;
};

// The trash as its clients see it. GIO remembers HOME from its first use, so trash tests use
// the process-wide private home made by prepareTestProcess(), never a TestHome.
QString trashFolder();
// The original paths that trash-list (trash-cli) reports; a failure to run it fails the test
// through the error text.
QStringList trashListOriginalPaths(QString *errorText);
// The entry in the trash's files folder that was trashed from this path, or empty.
QString trashedEntryFor(const QString &originalPath);
// Every entry trashed from this path, when several files left it for the trash.
QStringList trashedEntriesFor(const QString &originalPath);
int trashEntryCount();
// GIO's own trash client (`gio trash ARGUMENTS`), which needs the desktop's virtual file system
// on a session bus of its own: its standard output, and in *ran whether it succeeded (else why
// not, with its error output).
// gioTrashMissing() says which part of it is not installed, or is empty.
QString gioTrashMissing();
QString gioTrash(const QStringList &arguments, bool *ran);

// RANGEUR_TEST_MAIN in a private mount namespace.
#define RANGEUR_FS_TEST_MAIN(TestObject)                                                           \
    int main(int argc, char *argv[])                                                               \
    {                                                                                              \
        enterPrivateMounts();                                                                      \
        prepareTestProcess();                                                                      \
        QApplication app(argc, argv);                                                              \
        TestObject tc;                                                                             \
        QTEST_SET_MAIN_SOURCE_PATH                                                                 \
        return QTest::qExec(&tc, argc, argv);                                                      \
    }
