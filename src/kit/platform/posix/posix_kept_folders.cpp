// The folders kept open on a thread while kit_FILE::KeepFolders lives there.
#include "kit_Platform.h"
#include "posix_files.h"

#include <QFile>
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
    posix::KeptFolder folders[2]; // by posix::FolderUse
};

thread_local Kept kept;

// The folders held for runs' copies, for every thread.
std::mutex heldLock;
std::vector<const HeldFolder::State *> held;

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
    const QByteArray bytes = withoutTrailingSeparator(QFile::encodeName(path));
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
    if (!justMade && (st.st_mode & S_IWOTH) && !(st.st_mode & S_ISVTX)) {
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

} // namespace posix

} // namespace kit_Platform
