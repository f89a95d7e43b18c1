/*
 * Folder helpers on POSIX, each a direct system call on the path's bytes: whether a folder exists,
 * the current folder, whether files may be made in one, its names, removing or making one.
 * Failures of making one become a CopyFailure through posix::failureOf, which failureOfSystemError
 * also exposes.
 */
#include "kit_PathBytes.h"
#include "kit_Platform.h"
#include "posix_files.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <cerrno>
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kit_Platform {

bool folderExists(const QString &path)
{
    struct stat st {};
    if (::stat(kit::bytesFromPath(path).constData(), &st) == 0)
        return S_ISDIR(st.st_mode);
    // Only these errors prove there is no folder; any other (EACCES on a parent, EIO) answers
    // true, so a folder that cannot be looked at still counts as present.
    switch (errno) {
    case ENOENT:
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP:
        return false;
    default:
        return true;
    }
}

QString currentFolder()
{
    // The shell's PWD keeps the links the user went through, where getcwd() resolves them;
    // it is trusted only while it still names the folder the process is in.
    const QByteArray pwd = qgetenv("PWD");
    struct stat fromPwd {};
    struct stat dot {};
    // PWD must be absolute and lead to the same device and inode as "."; a stale PWD from before a
    // chdir() falls back to QDir's resolved path.
    if (pwd.startsWith('/') && ::stat(pwd.constData(), &fromPwd) == 0 && ::stat(".", &dot) == 0 &&
        fromPwd.st_dev == dot.st_dev && fromPwd.st_ino == dot.st_ino)
        return kit::pathFromBytes(pwd);
    return QDir::currentPath();
}

bool canCreateFilesIn(const QString &folder)
{
    // Each prefix ends in a slash, so "/usr" itself is not refused and goes on to the access()
    // check; "/usr/share" is.
    static const char *const systemFolders[] = {"/usr/", "/bin/", "/sbin/", "/lib/", "/opt/"};
    const QByteArray path = kit::bytesFromPath(folder);
    for (const char *system : systemFolders) {
        if (path.startsWith(system))
            return false;
    }
    // Making an entry needs both write and search permission on the folder.
    return ::access(path.constData(), W_OK | X_OK) == 0;
}

QString perUserStateFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/rangeur/");
}

QStringList namesIn(const QString &folder)
{
    QStringList names;
    // A folder that cannot be opened gives an empty list, the same as an empty folder.
    DIR *listing = ::opendir(kit::bytesFromPath(folder).constData());
    if (!listing)
        return names;
    while (const struct dirent *entry = ::readdir(listing)) {
        const QByteArrayView name(entry->d_name);
        if (name != "." && name != "..")
            names << kit::pathFromBytes(name);
    }
    ::closedir(listing);
    return names;
}

bool removeFolderIfEmpty(const QString &path)
{
    return ::rmdir(kit::bytesFromPath(path).constData()) == 0;
}

bool makeFolder(const QString &path, CopyFailure *why)
{
    // The 0777 mode is reduced by the process's umask.
    if (::mkdir(kit::bytesFromPath(path).constData(), 0777) == 0)
        return true;
    // Something already has the name: a file, or a link, where a folder is needed.
    if (why)
        *why = errno == EEXIST ? CopyFailure::NotAFolder : posix::failureOf(errno);
    return false;
}

namespace posix {

kit_Platform::CopyFailure failureOf(int error)
{
    using kit_Platform::CopyFailure;
    // Any error number not listed here becomes Other.
    switch (error) {
    case ENOENT:
        return CopyFailure::NotFound;
    case EACCES:
    case EPERM:
        return CopyFailure::Denied;
    case ENOSPC:
    case EDQUOT:
        return CopyFailure::NoSpace;
    case EROFS:
        return CopyFailure::ReadOnly;
    case EFBIG:
        return CopyFailure::TooLarge;
    case EISDIR:
        return CopyFailure::IsFolder;
    case ENOTDIR:
        return CopyFailure::NotAFolder;
    case ENAMETOOLONG:
        return CopyFailure::NameTooLong;
    case EIO:
        return CopyFailure::InputOutput;
    case EEXIST:
        return CopyFailure::NameTaken;
    default:
        return CopyFailure::Other;
    }
}

} // namespace posix

CopyFailure failureOfSystemError(int error)
{
    return posix::failureOf(error);
}

} // namespace kit_Platform
