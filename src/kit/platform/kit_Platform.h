#pragma once

#include "kit_PlatformTypes.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

class QWindow;

// Every call into the operating system, implemented once per platform in platform/NAME/ and
// chosen by CMake. The kit_ modules put the program's rules around them; callers have already
// refused path texts that cannot name a file (kit::isUsablePath).
namespace kit_Platform {

// Process-wide settings the file helpers need, made once before the application object exists.
void prepareProcess();

// True when a folder exists at the path. Links count when their target can be reached; an
// error other than "no such entry" (access denied, for instance) counts as an existing folder.
bool folderExists(const QString &path);
// The current folder as the user's shell names it: links on the way are not resolved.
QString currentFolder();
// True when the user may create files in the folder. A folder of the system's own programs
// counts as not writable even for root, so that an installed copy never writes beside itself.
bool canCreateFilesIn(const QString &folder);
// The per-user folder for the program's state when its own folder cannot take it.
QString perUserStateFolder();
// The names in a folder, kept byte for byte (kit::pathFromBytes); empty when it cannot be read.
QStringList namesIn(const QString &folder);
// Removes the folder when it is empty; true when it went.
bool removeFolderIfEmpty(const QString &path);
// Makes one folder level; true when it was made.
bool makeFolder(const QString &path, CopyFailure *why = nullptr);

// Whether a folder that is there can take a run's copies.
enum class FolderTrust {
    Usable,
    Missing,
    Link,         // a symbolic link stands at its name
    NotAFolder,   // a file stands at its name
    OthersFolder, // another user's: they could remove or replace the copies
    OpenToOthers, // others may write in it, and the sticky bit does not keep them off our files
    Unreadable    // it cannot be opened
};
// A folder taken for a run's copies, held open from its check until the object goes: each copy
// into its path goes into the folder held, whatever the path leads to by then (a link or
// another user's folder put in its place).
class HeldFolder {
public:
    ~HeldFolder();
    HeldFolder(const HeldFolder &) = delete;
    HeldFolder &operator=(const HeldFolder &) = delete;
    struct State;
    explicit HeldFolder(std::unique_ptr<State> state);

private:
    std::unique_ptr<State> m;
};
// Holds the folder at the path when the user can trust it with the copies: a real folder (its
// last name never followed as a link) and, unless the run has just made it, one of the user's
// own, in which no other user may write but where the sticky bit keeps them to their own
// files. Null otherwise, with the reason. (A folder just made may show another owner and all
// permissions on a disk that keeps neither, such as exFAT.)
std::unique_ptr<HeldFolder> holdFolder(const QString &path, bool justMade, FolderTrust *why);

// Copies a regular file over the destination, atomically, taking the name only where it is
// free: what holds it goes to the trash first, and the copy fails when it cannot. False on any
// failure, and then nothing has changed. On success `read`, when given, names what was copied.
bool copyFile(const QString &source, const QString &destination, FileIdentity *read,
              const CopyHooks *hooks, FileIdentity *published);
// Why the last copyFile on this thread failed.
CopyFailure lastCopyFailure();
// The failure a system error number stands for.
CopyFailure failureOfSystemError(int error);
// Counts the kit_FILE::KeepFolders scopes on this thread; the last one's end closes the folders.
void keepFolders(bool begin);
// Removes the hidden temporary files that copies into the folder left when they were killed
// (where the file system takes no unnamed files); those of copies still going on stay.
void removeStaleTemporaries(const QString &folder);
// Moves the path to the user's trash, a link as the link itself. False when it is missing or
// cannot be trashed; it then stays in place.
bool moveToTrash(const QString &path);
// The same, only while the path still names that file in that version. On Failed, `why`
// (when given) receives the reason.
TrashResult moveToTrash(const QString &path, const FileIdentity &expected,
                        const TrashHook &trashing, TrashFailure *why = nullptr);
// Points where tests act between two steps of a copy or a trash.
void setTestSeams(TestSeams seams);

// The paths a link leads through, its target first and the file it ends at last; empty when
// the path is not a link.
QStringList linkChain(const QString &path);

// What a path names now (the link itself for a link); empty when nothing does. With
// followLinks, what a link points to.
std::optional<FileIdentity> identityAt(const QString &path, bool followLinks = false);

enum class Restore {
    Done,
    NameTaken,
    // The folder of `to` is not `folder` any more: another folder, or a link to one, is at its
    // path. Nothing was moved.
    FolderChanged,
    Failed
};
// Moves an entry back to a path, never over anything there, into the folder `folder` only:
// the folder of `to` as it was recorded (device and inode), or, where nothing was recorded
// (inode 0), a folder of the user's own or root's that no other user may write in without the
// sticky bit. A folder that is gone is made again, only under a folder of the user's own.
// `entry` is what was found at `from`: anything else that arrives at `to` goes back. Where the
// file system has neither a rename that refuses a taken name nor hard links, the entry is
// written into a new file made at `to`: `writingBack`, when given, is told just before.
Restore moveBackTo(const QString &from, const QString &to, const FileIdentity &entry,
                   const FileIdentity &folder, const std::function<void()> &writingBack = {});
// What became of a file the undo was to remove.
struct Removal {
    enum class Outcome {
        Removed,
        Trashed, // no other program could be kept from writing it: it is in the trash instead
        Kept,    // the same, and the trash refused it: it stays in place
        Refused  // another file or version is there, or it could not be removed: it stays
    };
    Outcome outcome = Outcome::Refused;
    // Why it was trashed or kept: another program has it open (otherwise, its file system cannot
    // tell).
    bool openElsewhere = false;
    // Refused: its folder is not the one recorded any more (another folder, or a link to one).
    bool folderChanged = false;
};
// Removes the file only while the path names exactly that version of it (device, inode, size,
// times of modification and, when known, of change), and no other program has it open. It is
// first taken aside under `asideName` in its folder, a name the caller has written down.
// Acts only in the folder `folder` (as moveBackTo takes it), never through another put at
// its path.
Removal removeIfUnchanged(const QString &path, const FileIdentity &expected,
                          const QString &asideName, const FileIdentity &folder);
// True when the two files hold the same bytes: the copy at `copy` (never through a link) and
// the file at `original` (through a link too). False when either cannot be read whole. With
// `startOnly`, true too when `copy` holds the first bytes of `original` and no more.
bool sameContent(const QString &copy, const QString &original, bool startOnly = false);
// Removes the folder only while it is empty and is that folder (device and inode).
bool removeEmptyFolder(const QString &path, const FileIdentity &expected);
// The first `largest` bytes of a small file (a trash's info file), read in one go; empty when
// it cannot be read, with `missing` set when nothing has that name.
std::optional<QByteArray> readSmallFile(const QString &path, qsizetype largest, bool *missing);
// Removes a file of the program's own (a trash's info file); true when it is gone.
bool removeFile(const QString &path);
// The trash folders that may hold what was trashed from the path: the user's home trash, and
// those at the top of the path's file system ($top/.Trash/UID, $top/.Trash-UID), when they
// exist; each with the folder its relative paths start from.
struct TrashFolder {
    QString folder;
    QString top;
};
QList<TrashFolder> trashFoldersFor(const QString &path);
// How many processors this process may run on (its affinity), at least 1.
int usableProcessors();

// Takes the only lock on an open file, without waiting; false when another process holds it.
bool lockOpenFile(int fd);
// Waits until the open file's data and size are on the disk; 0, or the system's error number.
// A failure is told once: the next wait may succeed without the data having got there.
int syncFileData(int fd);

// A whole new content for one of the program's own files, written beside it and put in its
// place in one step: the file keeps its old content whole until then, whatever fails. A link is
// followed, so that the file it leads to gets the content and the link stays; a file that
// exists keeps its permissions. Steps after a failure do nothing. One thread at a time.
class NewContent {
public:
    explicit NewContent(const QString &path);
    ~NewContent(); // what was not put in place goes
    NewContent(const NewContent &) = delete;
    NewContent &operator=(const NewContent &) = delete;

    // 0, or the system's error number of the step that failed.
    int error() const;
    bool write(const QByteArray &data);
    // True while the content is not on the disk and the file it replaces holds something: a
    // crash before then could leave neither. A new or empty file has nothing to lose, as a
    // crash leaves it absent or empty, as it was.
    bool needsSync() const;
    // Waits until the content is on the disk.
    bool sync();
    // Under the file's name, replacing what it held; waits for the disk first where needed.
    bool putInPlace();

private:
    struct State;
    std::unique_ptr<State> m;
};

// Readies what the window system's first key press would load (on X11, the compose table), for
// a window on screen; does nothing where nothing needs it.
void warmUpKeyInput(QWindow *window);
// Closes the connection to the display server on the program's way out, so that its windows go
// at once rather than once the process has ended; does nothing where there is none.
void closeDisplayConnection();

// The user's desktop folder as the desktop names it, not tested for existence.
QString desktopFolder();

// Hands a URL to the desktop's opener (xdg-open), its output kept off the terminal. Waits a
// moment for its verdict: Failed with what it said (`said`), or Started when it has not ended
// by then (some desktops' file manager runs in it for as long as its window is open).
enum class Opening { Opened, Failed, Started };
Opening openWithDesktop(const QByteArray &url, int waitMs, QByteArray *said);
// Font files that the window's font needs and that the system does not offer by itself.
QStringList windowFontFiles();

} // namespace kit_Platform
