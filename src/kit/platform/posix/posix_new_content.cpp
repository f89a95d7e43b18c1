// The program's own files replaced whole. Qt's QSaveFile does the same but always waits for the
// disk again at its commit, after a batch of files has already waited for all of them at once:
// a second wait per file, the longest step of a short run's end.
#include "kit_PathBytes.h"
#include "kit_Platform.h"
#include "posix_files.h"

#include <QFile>
#include <QRandomGenerator>
#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kit_Platform {

namespace {

// As many links as the system itself follows before it gives up (ELOOP).
constexpr int kMostLinks = 40;

QByteArray folderOf(const QByteArray &path)
{
    const qsizetype slash = path.lastIndexOf('/');
    if (slash < 0)
        return QByteArrayLiteral(".");
    return slash == 0 ? QByteArrayLiteral("/") : path.left(slash);
}

// A name beside the file that no one uses yet, for the content before it takes the file's.
QByteArray nameBeside(const QByteArray &path)
{
    static constexpr char letters[] =
        "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    QByteArray name = path + '.';
    for (int i = 0; i < 6; ++i)
        name += letters[QRandomGenerator::global()->bounded(int(sizeof letters - 1))];
    return name;
}

} // namespace

struct NewContent::State {
    QByteArray target; // the file that gets the content: the path, or where its links end
    bool existed = false;
    bool holdsSomething = false; // the file replaced
    bool synced = false;
    posix::Fd fd;
    QByteArray ownName; // the content's own name, where the file system takes no unnamed file
    int error = 0;

    bool fail()
    {
        error = errno ? errno : EIO;
        return false;
    }
    bool findTarget(const QByteArray &path, struct stat *st);
    bool open(const struct stat &st);
    bool linkUnder(const QByteArray &name);
};

// Follows the path's links to the file they lead to, which may not exist yet.
bool NewContent::State::findTarget(const QByteArray &path, struct stat *st)
{
    target = path;
    for (int hop = 0; hop <= kMostLinks; ++hop) {
        if (::lstat(target.constData(), st) != 0) {
            if (errno != ENOENT)
                return fail();
            existed = false;
            return true;
        }
        if (!S_ISLNK(st->st_mode)) {
            existed = true;
            holdsSomething = st->st_size > 0;
            return true;
        }
        // No longer than the system itself would follow.
        char to[PATH_MAX];
        const ssize_t size = ::readlink(target.constData(), to, sizeof to);
        if (size < 0)
            return fail();
        if (size_t(size) >= sizeof to) {
            errno = ENAMETOOLONG;
            return fail();
        }
        const QByteArray next(to, size);
        target = next.startsWith('/') ? next : folderOf(target) + '/' + next;
    }
    // Links that never end: the link itself is replaced, as no file can be reached through it.
    target = path;
    existed = false;
    return true;
}

bool NewContent::State::open(const struct stat &st)
{
    if (existed && S_ISDIR(st.st_mode)) {
        errno = EISDIR;
        return fail();
    }
    // A file of ours made read-only is meant to stay as it is.
    if (existed && ::access(target.constData(), W_OK) != 0 && errno == EACCES)
        return fail();
    // Nobody else may read the content before it has the file's permissions.
    const mode_t mode = existed ? 0600 : 0666;
    fd.reset(posix::newUnnamedFile(AT_FDCWD, folderOf(target).constData(), mode));
    if (!fd) {
        if (errno != EOPNOTSUPP)
            return fail();
        for (int attempt = 0; attempt < 100 && !fd; ++attempt) {
            const QByteArray name = nameBeside(target);
            fd.reset(posix::newNamedFile(AT_FDCWD, name.constData(), mode));
            if (fd)
                ownName = name;
            else if (errno != EEXIST)
                return fail();
        }
        if (!fd)
            return fail();
    }
    // The permissions only: the owner stays whoever writes, as with any new file. A disk that
    // refuses us permission bits altogether (exFAT mounted for all users and owned by another)
    // gives every file its own; any other failure would change the file's: it is not saved.
    if (existed && ::fchmod(fd.get(), st.st_mode & 0777) != 0 && errno != EPERM)
        return fail();
    return true;
}

bool NewContent::State::linkUnder(const QByteArray &name)
{
    return posix::linkUnnamed(fd.get(), AT_FDCWD, name.constData()) == 0;
}

NewContent::NewContent(const QString &path) : m(std::make_unique<State>())
{
    struct stat st {};
    errno = 0;
    if (m->findTarget(kit::bytesFromPath(path), &st))
        m->open(st);
}

NewContent::~NewContent()
{
    m->fd.reset();
    if (!m->ownName.isEmpty())
        ::unlink(m->ownName.constData());
}

int NewContent::error() const
{
    return m->error;
}

bool NewContent::write(const QByteArray &data)
{
    if (m->error)
        return false;
    const char *next = data.constData();
    qsizetype left = data.size();
    while (left > 0) {
        const ssize_t wrote = ::write(m->fd.get(), next, size_t(left));
        if (wrote < 0) {
            if (errno == EINTR)
                continue;
            return m->fail();
        }
        next += wrote;
        left -= wrote;
    }
    return true;
}

bool NewContent::needsSync() const
{
    return !m->error && !m->synced && m->holdsSomething;
}

bool NewContent::sync()
{
    if (m->error)
        return false;
    if (const int error = syncFileData(m->fd.get())) {
        m->error = error;
        return false;
    }
    m->synced = true;
    return true;
}

bool NewContent::putInPlace()
{
    if (m->error)
        return false;
    // A file made meanwhile where there was none: what it holds is not known, so it is replaced
    // as one that holds something. (The unnamed way learns it from its link, below.)
    struct stat st {};
    if (!m->existed && !m->ownName.isEmpty() && ::lstat(m->target.constData(), &st) == 0)
        m->holdsSomething = true;
    if (needsSync() && !sync())
        return false;
    errno = 0;
    if (!m->ownName.isEmpty()) {
        if (::rename(m->ownName.constData(), m->target.constData()) != 0)
            return m->fail();
        m->ownName.clear();
        m->fd.reset();
        return true;
    }
    // A file that is there already is replaced in one step, by a rename over it; linking the
    // content under the name first is one call less where none is there.
    if (!m->existed) {
        if (m->linkUnder(m->target)) {
            m->fd.reset();
            return true;
        }
        if (errno != EEXIST)
            return m->fail();
        // Made meanwhile, as above.
        m->holdsSomething = true;
        if (needsSync() && !sync())
            return false;
    }
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QByteArray name = nameBeside(m->target);
        if (!m->linkUnder(name)) {
            if (errno == EEXIST)
                continue;
            return m->fail();
        }
        if (::rename(name.constData(), m->target.constData()) != 0) {
            const int error = errno;
            ::unlink(name.constData());
            m->error = error;
            return false;
        }
        m->fd.reset();
        return true;
    }
    return m->fail();
}

} // namespace kit_Platform
