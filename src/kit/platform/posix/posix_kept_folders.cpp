// The folders kept open on a thread while kit_FILE::KeepFolders lives there.
#include "kit_PathBytes.h"
#include "kit_Platform.h"
#include "posix_files.h"

#include <QFile>
#include <QList>
#include <algorithm>
#include <fcntl.h>
#include <mutex>
#include <vector>

namespace kit_Platform {

namespace posix {

struct KeptFolder {
    QByteArray path;
    Fd fd;
    struct stat identity {};

    void forget()
    {
        path.clear();
        fd.reset();
    }
};

} // namespace posix

namespace {

struct Kept {
    int scopes = 0;
    posix::KeptFolder folders[2]; // by posix::FolderUse, CopyInto and TrashFrom
};

thread_local Kept kept;

// The folders held for runs' copies, for every thread.
std::mutex heldLock;
std::vector<const HeldFolder::State *> held;

// Other users may write in the folder, and no sticky bit keeps them to their own files: they
// could remove or replace what the program puts there.
bool openToOthers(const struct stat &st)
{
    return (st.st_mode & S_IWOTH) && !(st.st_mode & S_ISVTX);
}

QByteArray withoutTrailingSeparator(QByteArray path)
{
    while (path.size() > 1 && path.endsWith('/'))
        path.chop(1);
    return path;
}

} // namespace

struct HeldFolder::State {
    QByteArray path; // without a trailing separator
    posix::Fd fd;
    struct stat identity {};
};

HeldFolder::HeldFolder(std::unique_ptr<State> state) : m(std::move(state))
{
    const std::lock_guard lock(heldLock);
    held.push_back(m.get());
}

HeldFolder::~HeldFolder()
{
    const std::lock_guard lock(heldLock);
    held.erase(std::remove(held.begin(), held.end(), m.get()), held.end());
}

std::unique_ptr<HeldFolder> holdFolder(const QString &path, bool justMade, FolderTrust *why)
{
    const QByteArray bytes = withoutTrailingSeparator(kit::bytesFromPath(path));
    const qsizetype slash = bytes.lastIndexOf('/');
    const QByteArray name = slash < 0 ? bytes : bytes.sliced(slash + 1);
    const QByteArray parent = slash < 0    ? QByteArrayLiteral(".")
                              : slash == 0 ? QByteArrayLiteral("/")
                                           : bytes.left(slash);
    // The folders above it are the user's choice, links included; its own name is never
    // followed.
    const posix::Fd above(::open(parent.constData(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    struct stat named {};
    auto state = std::make_unique<HeldFolder::State>();
    state->path = bytes;
    if (name.isEmpty()) // the top of the file system
        state->fd.reset(::open("/", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    else if (above && ::fstatat(above.get(), name.constData(), &named, AT_SYMLINK_NOFOLLOW) == 0)
        state->fd.reset(::openat(above.get(), name.constData(),
                                 O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    const int error = errno;
    if (!state->fd || ::fstat(state->fd.get(), &state->identity) != 0) {
        if (!name.isEmpty() && S_ISLNK(named.st_mode))
            *why = FolderTrust::Link;
        else if (!name.isEmpty() && named.st_ino != 0 && !S_ISDIR(named.st_mode))
            *why = FolderTrust::NotAFolder;
        else
            *why = error == ENOENT || error == ENOTDIR ? FolderTrust::Missing
                                                       : FolderTrust::Unreadable;
        return nullptr;
    }
    const struct stat &st = state->identity;
    if (!justMade && st.st_uid != ::geteuid()) {
        *why = FolderTrust::OthersFolder;
        return nullptr;
    }
    if (!justMade && openToOthers(st)) {
        *why = FolderTrust::OpenToOthers;
        return nullptr;
    }
    *why = FolderTrust::Usable;
    return std::make_unique<HeldFolder>(std::move(state));
}

void keepFolders(bool begin)
{
    kept.scopes += begin ? 1 : -1;
    if (kept.scopes == 0)
        for (posix::KeptFolder &folder : kept.folders)
            folder.forget();
}

namespace posix {

namespace {

// The folder at the path, opened only to work in it, and what it is; -1 when it cannot be.
int openFolder(const QByteArray &path, struct stat *st)
{
    Fd folder(::open(path.constData(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    return folder && ::fstat(folder.get(), st) == 0 ? folder.release() : -1;
}

} // namespace

FolderHandle::FolderHandle(const QByteArray &path, FolderUse use, struct stat *st)
{
    // A folder held for the run's copies is the one they go into, wherever its path leads now.
    if (use == FolderUse::CopyInto) {
        const QByteArray folder = withoutTrailingSeparator(path);
        const std::lock_guard lock(heldLock);
        for (const HeldFolder::State *one : held) {
            if (one->path == folder) {
                m_fd = one->fd.get();
                *st = one->identity;
                return;
            }
        }
    }
    if (kept.scopes == 0) {
        m_own.reset(openFolder(path, st));
        m_fd = m_own.get();
        return;
    }
    // The path is looked at for every file: it may lead to another folder by now.
    m_kept = &kept.folders[int(use)];
    if (::stat(path.constData(), st) != 0 || !S_ISDIR(st->st_mode))
        return;
    if (m_kept->fd && m_kept->path == path && sameFile(m_kept->identity, *st)) {
        m_fd = m_kept->fd.get();
        return;
    }
    m_kept->forget();
    m_kept->fd.reset(openFolder(path, st));
    if (!m_kept->fd)
        return;
    m_kept->path = path;
    m_kept->identity = *st;
    m_fd = m_kept->fd.get();
}

FolderHandle::~FolderHandle()
{
    // A folder removed and another made at its path may take its inode number: after anything
    // but a success, the next file opens the folder again.
    if (m_kept && !m_worked)
        m_kept->forget();
}

namespace {

// The folders an undo acts in, by use (RestoreInto, RemoveFrom).
struct Acted {
    QByteArray path;
    kit_Platform::FileIdentity expected;
    Fd fd;
};
thread_local Acted acted[2];

// Only the user, or root, may change what it holds.
bool isTheUsers(const struct stat &st)
{
    return (st.st_uid == ::geteuid() || st.st_uid == 0) && !openToOthers(st);
}

// Makes the missing folders of the path, under the nearest one there, which must be the user's
// own: never under a folder another user could have put there.
Reached makeAgain(const QByteArray &path, Fd *made)
{
    QByteArray at = withoutTrailingSeparator(path);
    QList<QByteArray> missing;
    Fd parent;
    for (;;) {
        parent.reset(::open(at.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        if (parent)
            break;
        if (errno != ENOENT || at == "/" || !at.startsWith('/'))
            return Reached::Failed;
        const qsizetype slash = at.lastIndexOf('/');
        missing.prepend(at.sliced(slash + 1));
        at = slash == 0 ? QByteArrayLiteral("/") : at.left(slash);
    }
    struct stat st {};
    if (::fstat(parent.get(), &st) != 0)
        return Reached::Failed;
    if (st.st_uid != ::geteuid())
        return Reached::NotTheSame;
    for (const QByteArray &name : std::as_const(missing)) {
        if (::mkdirat(parent.get(), name.constData(), 0777) != 0 && errno != EEXIST)
            return Reached::Failed;
        Fd next(::openat(parent.get(), name.constData(),
                         O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        if (!next || ::fstat(next.get(), &st) != 0)
            return errno == ELOOP || errno == ENOTDIR ? Reached::NotTheSame : Reached::Failed;
        if (st.st_uid != ::geteuid())
            return Reached::NotTheSame;
        parent = std::move(next);
    }
    *made = std::move(parent);
    return Reached::Yes;
}

} // namespace

Reached folderToActIn(const QByteArray &path, const kit_Platform::FileIdentity &expected,
                      FolderUse use, int *fd)
{
    Acted &held = acted[use == FolderUse::RestoreInto ? 0 : 1];
    struct stat st {};
    // Held from the last file: it is the folder checked then, wherever its path leads now, for
    // as long as it is not removed.
    if (held.fd && held.path == path && held.expected.device == expected.device &&
        held.expected.inode == expected.inode && ::fstat(held.fd.get(), &st) == 0 &&
        st.st_nlink > 0) {
        *fd = held.fd.get();
        return Reached::Yes;
    }
    held.fd.reset();
    Fd opened(::open(path.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!opened) {
        if (errno == ENOTDIR || errno == ELOOP)
            return Reached::NotTheSame;
        if (errno != ENOENT)
            return Reached::Failed;
        const Reached made = makeAgain(path, &opened);
        if (made != Reached::Yes)
            return made;
    } else if (::fstat(opened.get(), &st) != 0) {
        return Reached::Failed;
    } else if (expected.inode != 0 ? !kit_Platform::sameFile(identityOf(st), expected)
                                   : !isTheUsers(st)) {
        return Reached::NotTheSame;
    }
    held.path = path;
    held.expected = expected;
    held.fd = std::move(opened);
    *fd = held.fd.get();
    return Reached::Yes;
}

} // namespace posix

} // namespace kit_Platform
