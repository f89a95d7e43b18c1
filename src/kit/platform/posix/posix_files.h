#pragma once

// What the copy and the trash share on POSIX systems.
#include "kit_PlatformTypes.h"

#include <QByteArray>
#include <QString>
#include <cerrno>
#include <functional>
#include <memory>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace kit_Platform::posix {

class Fd {
public:
    explicit Fd(int fd = -1) : m_fd(fd) {}
    ~Fd()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    Fd(const Fd &) = delete;
    Fd &operator=(const Fd &) = delete;
    Fd(Fd &&other) noexcept : m_fd(other.release()) {}
    Fd &operator=(Fd &&other) noexcept
    {
        reset(other.release());
        return *this;
    }
    int get() const { return m_fd; }
    explicit operator bool() const { return m_fd >= 0; }
    void reset(int fd = -1)
    {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = fd;
    }
    int release() { return std::exchange(m_fd, -1); }
    // Closing reports the write errors that some file systems only find then.
    bool close()
    {
        const int fd = m_fd;
        m_fd = -1;
        return ::close(fd) == 0 || errno == EINTR;
    }

private:
    int m_fd;
};

// The folder a copy goes into, or a trash takes a file from, through a handle. While folders
// are kept on this thread (kit_FILE::KeepFolders), the handle stays open for the next file of
// the same use in the same folder; the path is still looked at for every file. Invalid when the
// path leads to no folder. `st` receives what the folder is now.
enum class FolderUse { CopyInto, TrashFrom, RestoreInto, RemoveFrom };
struct KeptFolder;
class FolderHandle {
public:
    FolderHandle(const QByteArray &path, FolderUse use, struct stat *st);
    ~FolderHandle();
    FolderHandle(const FolderHandle &) = delete;
    FolderHandle &operator=(const FolderHandle &) = delete;
    int get() const { return m_fd; }
    explicit operator bool() const { return m_fd >= 0; }
    // What went through the folder succeeded: a kept handle stays for the next file.
    void worked() { m_worked = true; }

private:
    Fd m_own;
    KeptFolder *m_kept = nullptr;
    int m_fd = -1;
    bool m_worked = false;
};

// The folder an undo acts in (RestoreInto, RemoveFrom), held open on this thread for the next
// file of the same use: the folder recorded (`expected`, device and inode), or where nothing
// was recorded (inode 0) one that only the user or root owns and that no other user may write
// in without the sticky bit. Reached through whatever its path leads through, it is checked
// once open: another folder, or a link to one, put at its path is NotTheSame. A folder that is
// gone is made again, only under a folder of the user's own. *fd lives until the next call for
// that use on this thread.
enum class Reached { Yes, NotTheSame, Failed };
Reached folderToActIn(const QByteArray &path, const kit_Platform::FileIdentity &expected,
                      FolderUse use, int *fd);

// The user's home trash: $XDG_DATA_HOME/Trash, or ~/.local/share/Trash.
inline QByteArray homeTrashPath()
{
    QByteArray data = qgetenv("XDG_DATA_HOME");
    if (!data.startsWith('/'))
        data = qgetenv("HOME") + "/.local/share";
    return data + "/Trash";
}

// The path as a trash's info file gives it back: one separator between names.
inline QByteArray withSingleSeparators(QByteArray path)
{
    while (path.contains("//"))
        path.replace("//", "/");
    return path;
}

// A file's identity as the program keeps it, time of change included.
kit_Platform::FileIdentity identityOf(const struct stat &st);

// The same file (kit_Platform::sameFile) for two looks at the system.
inline bool sameFile(const struct stat &a, const struct stat &b)
{
    return kit_Platform::sameFile(identityOf(a), identityOf(b));
}

// Reads up to `size` bytes at `offset`, going on after a short read or a signal: fewer only at
// the end of the file. The count, or -1 and errno.
ssize_t readFully(int fd, char *data, size_t size, off_t offset);
// Writes all `size` bytes at `offset`, going on after a short write or a signal: 0, or -1 and
// errno (ENOSPC for a write that could go no further).
int writeFully(int fd, const char *data, size_t size, off_t offset);
// Gives a copy the source's permission bits and times where its file system lets us: a copy
// whose content is whole is a copy, as cp -p keeps it, on a disk mounted for all users and owned
// by another (exFAT through FUSE), which refuses us both. False on any other failure.
bool keepModeAndTimes(int fd, const struct stat &source);
// Copies the bytes from `offset` to `end` (or to the end of `in`, if it comes first) to the same
// place in `out`: in the kernel where it can, by plain reads and writes otherwise, which are
// needed across file systems. False, with errno, on any failure.
bool copyRange(int in, int out, off_t offset, off_t end);
// The whole of `in` into `out`, from their starts.
bool copyWhole(int in, int out);

// A new file that no other program can hold or have prepared, the one way the program makes
// one: unnamed in a folder (O_TMPFILE; `folder` is a descriptor, `at` a path from it), where its
// file system takes one, so that nothing is left behind whatever ends the program; or made at
// a name only where that name is free (O_CREAT | O_EXCL, which refuses a link there too). The
// descriptor, open for writing, or -1 and errno: EOPNOTSUPP where no unnamed file can be made
// there (or the tests' seam asks for the named way), EEXIST where the name is taken.
int newUnnamedFile(int folder, const char *at, mode_t mode);
int newNamedFile(int folder, const char *name, mode_t mode);

// Lets the tests' hook act at this step, when there is one.
void reachStep(kit_Platform::Step step);
bool namedTemporaryFileForced();
// Gives the unnamed file open as fd the name dirFd/name, never over a file: 0, or -1 and errno
// (EEXIST when the name is taken).
int linkUnnamed(int fd, int dirFd, const char *name);

// Gives `from` the name `to` only where that name is free: by a rename that refuses a taken
// name, else by a hard link, which refuses it too (`linked`: both names then hold the file, and
// the caller removes the old one once it has checked the new). 0, or -1 and errno: EEXIST when
// the name is taken, EOPNOTSUPP where the file system has neither (exFAT through FUSE).
int renameOrLinkWithoutReplacing(int fromFolder, const char *from, int toFolder, const char *to,
                                 bool *linked);

// Renames without ever replacing what holds the new name: 0, or -1 and errno (EEXIST when the
// name is taken). A file system without RENAME_NOREPLACE (exFAT or vfat through FUSE) gets the
// name reserved first with an empty file of our own, created only where the name is free, and
// the rename goes onto that file only while it is still ours.
int moveWithoutReplacing(int fromFolder, const char *from, int toFolder, const char *to);

// Moves to the trash the file a copy is about to replace, only while the path still names it
// (`entry`, the link itself for a link) in the folder the copy writes into (`folder`): a folder
// renamed meanwhile, or another file at the name, gives NotTheFileRead and nothing is trashed.
kit_Platform::TrashResult moveReplacedToTrash(const QString &path, const struct stat &folder,
                                              const struct stat &entry,
                                              const kit_Platform::TrashHook &trashing);

// A trash in use: its folder, its files/ and info/ folders held open (checked to be real
// folders of this user's), and the top of the file system whose files it takes (empty for the
// home trash, whose info files give whole paths).
struct TrashFolders {
    QByteArray path;
    QByteArray top;
    Fd files;
    Fd info;
    dev_t device = 0;
};
// The trash that takes the entry at `path` (absolute, no "." or ".." in it): the home trash for
// an entry on its file system, else the trash at the top of the entry's own file system, made
// when missing. `infoPath` receives the path its info file gives. Null, with the reason, when no
// trash can take it: none is kept on the system's own mounts (a tmpfs /tmp), or it cannot be
// made or used. Call it under the writer's lock only: what it returns lives until the next call.
const TrashFolders *trashFor(const QByteArray &path, const struct stat &entry, QByteArray *infoPath,
                             kit_Platform::TrashFailure *why);
// The trashes that may hold what was trashed from `path` (absolute), found as trashFor() places
// them and checked the same way, none made: the home trash, and those at the top of the path's
// file system ($top/.Trash/UID, $top/.Trash-UID) where a trash may be kept. Real folders of
// this user's only, never through a link. Each with the top its relative paths start from, the
// home trash's too.
std::vector<std::unique_ptr<TrashFolders>> trashesHolding(const QByteArray &path);
// The reason the system's error number gives.
kit_Platform::TrashFailure trashFailureOf(int error);

enum class OwnTrash {
    Trashed,
    NotTheFileRead, // the name holds another file, or another version: nothing is in the trash
    Failed          // no trash could take it, and nothing changed
};
// Moves the entry at `path` (absolute, no "." or ".." in it; a link as the link) into its trash,
// when the path still names `entry` (and the same version of it, with versionToo). `moving`,
// when given, is told the path the entry will have in the trash just before it moves there
// (again with another name when that one turns out to be taken). On Failed, `why` has the
// reason. With `shownName`, the entry is described and named as that file of its folder.
OwnTrash trashEntry(const QByteArray &path, const struct stat &entry, bool versionToo,
                    const std::function<void(const QByteArray &entryPath)> &moving,
                    kit_Platform::TrashFailure *why, const QByteArray &shownName = {});
// Moves a file of the program's own naming to the trash as the file `shownName` of its folder,
// while it is that version of the file.
kit_Platform::TrashResult moveToTrashAs(const QString &path,
                                        const kit_Platform::FileIdentity &expected,
                                        const QByteArray &shownName);

// What an error number means for a copy or a folder made.
kit_Platform::CopyFailure failureOf(int error);

// The file system the home trash is on, or will be on once made; empty when no folder on its
// path exists.
std::optional<dev_t> homeTrashDevice();

} // namespace kit_Platform::posix
