// Which trash takes a file, as the freedesktop Trash specification places them: the home trash
// for a file on its file system, else the trash at the top of the file's own file system. The
// trash folders are opened here, checked, and kept open while they are still there.
#include "posix_files.h"

#include <QFile>
#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <map>
#include <memory>
#include <optional>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <vector>

namespace kit_Platform::posix {

namespace {

// Mounts whose trash no desktop shows and a reboot may empty: the system's own, as GLib tells
// them (g_unix_mount_is_system_internal). Its lists are copied rather than GLib loaded for them.
bool isSystemFileSystemType(const QByteArray &type)
{
    static const char *const types[] = {
        "adfs",    "afs",       "auto",   "autofs",     "autofs4",    "cgroup",    "configfs",
        "cxfs",    "debugfs",   "devfs",  "devpts",     "devtmpfs",   "ecryptfs",  "fdescfs",
        "fusectl", "hugetlbfs", "kernfs", "linprocfs",  "linsysfs",   "mfs",       "mqueue",
        "ncpfs",   "nfsd",      "nullfs", "ocfs2",      "overlay",    "proc",      "procfs",
        "pstore",  "ptyfs",     "rootfs", "rpc_pipefs", "securityfs", "selinuxfs", "sysfs",
        "tmpfs",   "usbfs"};
    for (const char *known : types)
        if (type == known)
            return true;
    return false;
}

bool isSystemDevice(const QByteArray &device)
{
    return device == "devpts" || device == "nfsd" || device == "none" || device == "sunrpc";
}

bool isSystemMountPath(const QByteArray &path)
{
    static const char *const paths[] = {"/",
                                        "/bin",
                                        "/boot",
                                        "/compat/linux/proc",
                                        "/compat/linux/sys",
                                        "/dev",
                                        "/etc",
                                        "/home",
                                        "/lib",
                                        "/lib64",
                                        "/libexec",
                                        "/live/cow",
                                        "/live/image",
                                        "/media",
                                        "/mnt",
                                        "/net",
                                        "/opt",
                                        "/proc",
                                        "/rescue",
                                        "/root",
                                        "/sbin",
                                        "/srv",
                                        "/sys",
                                        "/tmp",
                                        "/usr",
                                        "/usr/X11R6",
                                        "/usr/local",
                                        "/usr/obj",
                                        "/usr/ports",
                                        "/usr/src",
                                        "/usr/xobj",
                                        "/var",
                                        "/var/crash",
                                        "/var/local",
                                        "/var/log",
                                        "/var/log/audit",
                                        "/var/mail",
                                        "/var/run",
                                        "/var/tmp"};
    for (const char *known : paths)
        if (path == known)
            return true;
    return path.startsWith("/dev/") || path.startsWith("/proc/") || path.startsWith("/sys/") ||
           path.endsWith("/.gvfs");
}

// mountinfo escapes a space, a tab, a line break and a backslash in octal ("\040").
QByteArray unescapedMountField(const QByteArray &field)
{
    QByteArray out;
    out.reserve(field.size());
    for (qsizetype i = 0; i < field.size(); ++i) {
        if (field[i] == '\\' && i + 3 < field.size()) {
            bool ok = false;
            const int code = field.mid(i + 1, 3).toInt(&ok, 8);
            if (ok && code < 256) {
                out += char(code);
                i += 3;
                continue;
            }
        }
        out += field[i];
    }
    return out;
}

// Whether the mount that holds `top` is one of the system's own. The innermost mount holding
// it counts: a mount point's path, else the nearest mount above it (a btrfs subvolume).
bool onSystemMount(const QByteArray &top)
{
    QFile mounts(QStringLiteral("/proc/self/mountinfo"));
    if (!mounts.open(QIODevice::ReadOnly))
        return false;
    QByteArray bestPath;
    bool bestInternal = false;
    // Later lines are mounts made later, over earlier ones at the same point.
    for (const QByteArray &line : mounts.readAll().split('\n')) {
        const qsizetype dash = line.indexOf(" - ");
        if (dash < 0)
            continue;
        const QList<QByteArray> left = line.left(dash).split(' ');
        const QList<QByteArray> right = line.mid(dash + 3).split(' ');
        if (left.size() < 5 || right.size() < 2)
            continue;
        const QByteArray point = unescapedMountField(left[4]);
        const bool holds =
            point == top || point == "/" || (top.startsWith(point) && top.at(point.size()) == '/');
        if (!holds || point.size() < bestPath.size())
            continue;
        bestPath = point;
        bestInternal = isSystemMountPath(point) || isSystemFileSystemType(right[0]) ||
                       isSystemDevice(unescapedMountField(right[1]));
    }
    return bestInternal;
}

} // namespace

TrashFailure trashFailureOf(int error)
{
    switch (error) {
    case EROFS:
        return TrashFailure::ReadOnly;
    case EACCES:
    case EPERM:
        return TrashFailure::Denied;
    case ENOSPC:
    case EDQUOT:
        return TrashFailure::NoSpace;
    case ELOOP:
    case ENOTDIR:
        return TrashFailure::TrashUnusable;
    default:
        return TrashFailure::Other;
    }
}

namespace {

// Whether the trash's folders are made where missing (the writer) or only looked for (the undo).
enum class Making { Make, Find };

// A trash's own folder, made when missing: a real folder (never a link) of this user's.
Fd ownFolder(int parent, const char *name, TrashFailure *why, Making making = Making::Make)
{
    if (making == Making::Make && ::mkdirat(parent, name, 0700) != 0 && errno != EEXIST) {
        *why = trashFailureOf(errno);
        return Fd();
    }
    Fd folder(::openat(parent, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    struct stat st {};
    if (!folder || ::fstat(folder.get(), &st) != 0) {
        *why = trashFailureOf(errno);
        return Fd();
    }
    if (!S_ISDIR(st.st_mode) || st.st_uid != ::getuid()) {
        *why = TrashFailure::TrashUnusable;
        return Fd();
    }
    return folder;
}

bool makeFolders(const QByteArray &path)
{
    struct stat st {};
    if (::stat(path.constData(), &st) == 0)
        return S_ISDIR(st.st_mode);
    const qsizetype slash = path.lastIndexOf('/');
    if (slash > 0 && !makeFolders(path.left(slash)))
        return false;
    return ::mkdir(path.constData(), 0700) == 0 || errno == EEXIST;
}

// The trash folder itself (`root`, open) and its two folders, checked and made when missing.
std::unique_ptr<TrashFolders> openedTrash(Fd root, const QByteArray &path, const QByteArray &top,
                                          TrashFailure *why, Making making = Making::Make)
{
    Fd files = ownFolder(root.get(), "files", why, making);
    if (!files)
        return nullptr;
    Fd info = ownFolder(root.get(), "info", why, making);
    if (!info)
        return nullptr;
    struct stat st {};
    if (::fstat(files.get(), &st) != 0) {
        *why = trashFailureOf(errno);
        return nullptr;
    }
    // A read-only trash is told before anything is written; a read-only bind mount over one of
    // its folders would otherwise only say that the move crosses mounts. What was trashed
    // there can still be found.
    struct statvfs volume {};
    if (making == Making::Make &&
        ((::fstatvfs(files.get(), &volume) == 0 && (volume.f_flag & ST_RDONLY)) ||
         (::fstatvfs(info.get(), &volume) == 0 && (volume.f_flag & ST_RDONLY)))) {
        *why = TrashFailure::ReadOnly;
        return nullptr;
    }
    auto trash = std::make_unique<TrashFolders>();
    trash->path = path;
    trash->top = top;
    trash->device = st.st_dev;
    trash->files.reset(files.release());
    trash->info.reset(info.release());
    return trash;
}

std::unique_ptr<TrashFolders> openHomeTrash(TrashFailure *why, Making making = Making::Make)
{
    const QByteArray path = homeTrashPath();
    const qsizetype slash = path.lastIndexOf('/');
    if (making == Making::Make && !makeFolders(path.left(slash))) {
        *why = trashFailureOf(errno);
        return nullptr;
    }
    Fd parent(::open(path.left(slash).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!parent) {
        *why = trashFailureOf(errno);
        return nullptr;
    }
    Fd root = ownFolder(parent.get(), "Trash", why, making);
    return root ? openedTrash(std::move(root), path, QByteArray(), why, making) : nullptr;
}

// The shared trash at the top of a file system: $top/.Trash, when it is a real folder with the
// sticky bit, as the freedesktop trash asks; invalid otherwise.
Fd sharedTopTrash(int topFolder)
{
    struct stat shared {};
    if (::fstatat(topFolder, ".Trash", &shared, AT_SYMLINK_NOFOLLOW) != 0 ||
        !S_ISDIR(shared.st_mode) || !(shared.st_mode & S_ISVTX))
        return Fd();
    Fd folder(::openat(topFolder, ".Trash", O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    struct stat opened {};
    if (!folder || ::fstat(folder.get(), &opened) != 0 || !sameFile(opened, shared))
        return Fd();
    return folder;
}

std::unique_ptr<TrashFolders> openTopTrash(const QByteArray &top, TrashFailure *why)
{
    Fd topFolder(::open(top.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!topFolder) {
        *why = trashFailureOf(errno);
        return nullptr;
    }
    const QByteArray base = top == "/" ? QByteArray() : top;
    const QByteArray uid = QByteArray::number(::getuid());
    // A shared .Trash counts only when it is a real folder with the sticky bit; then this user's
    // folder in it, if it is a real one of theirs. Otherwise the user's own .Trash-UID.
    if (const Fd sharedFolder = sharedTopTrash(topFolder.get())) {
        // The user's folder there, once it is theirs, is their trash: folders in it that are
        // links make it unusable, not a reason to start another.
        TrashFailure ignored = TrashFailure::None;
        if (Fd root = ownFolder(sharedFolder.get(), uid.constData(), &ignored))
            return openedTrash(std::move(root), base + "/.Trash/" + uid, top, why);
    }
    const QByteArray own = ".Trash-" + uid;
    Fd root = ownFolder(topFolder.get(), own.constData(), why);
    return root ? openedTrash(std::move(root), base + '/' + own, top, why) : nullptr;
}

// The top of the file system that holds the folder (a real path): the highest folder above it
// on the same device.
QByteArray topOf(QByteArray folder, dev_t device)
{
    while (folder != "/") {
        const qsizetype slash = folder.lastIndexOf('/');
        const QByteArray parent = slash <= 0 ? QByteArrayLiteral("/") : folder.left(slash);
        struct stat up {};
        if (::stat(parent.constData(), &up) != 0 || up.st_dev != device)
            break;
        folder = parent;
    }
    return folder;
}

// The same, from a folder's path through its links; none when it cannot be resolved.
std::optional<QByteArray> realTopOf(const QByteArray &folder, dev_t device)
{
    char *real = ::realpath(folder.constData(), nullptr);
    if (!real)
        return std::nullopt;
    const QByteArray top = topOf(QByteArray(real), device);
    std::free(real);
    return top;
}

bool isTopOf(const QByteArray &top, dev_t device)
{
    struct stat st {};
    if (::stat(top.constData(), &st) != 0 || st.st_dev != device)
        return false;
    if (top == "/")
        return true;
    const qsizetype slash = top.lastIndexOf('/');
    struct stat up {};
    return ::stat(slash <= 0 ? "/" : top.left(slash).constData(), &up) == 0 && up.st_dev != device;
}

bool isUnder(const QByteArray &path, const QByteArray &top)
{
    return top == "/" || path == top || (path.startsWith(top) && path.at(top.size()) == '/');
}

bool stillThere(const TrashFolders &trash)
{
    // A trash emptied by a file manager keeps its folders; one removed is set up again.
    struct stat files {};
    struct stat info {};
    return ::fstat(trash.files.get(), &files) == 0 && files.st_nlink > 0 &&
           ::fstat(trash.info.get(), &info) == 0 && info.st_nlink > 0;
}

} // namespace

std::optional<dev_t> homeTrashDevice()
{
    // The trash may not exist yet: its nearest folder tells the file system it will be on.
    QByteArray trash = homeTrashPath();
    struct stat st {};
    while (::stat(trash.constData(), &st) != 0) {
        const qsizetype slash = trash.lastIndexOf('/');
        if (slash <= 0)
            return std::nullopt;
        trash.truncate(slash);
    }
    return st.st_dev;
}

const TrashFolders *trashFor(const QByteArray &path, const struct stat &entry, QByteArray *infoPath,
                             TrashFailure *why)
{
    // Called under the writer's lock: the cache is this file's alone.
    static std::unique_ptr<TrashFolders> home;
    static QByteArray homePath;
    static std::map<dev_t, std::unique_ptr<TrashFolders>> tops;

    // The home trash open tells its file system; otherwise its nearest folder does.
    const QByteArray homeNow = homeTrashPath();
    if (home && (homePath != homeNow || !stillThere(*home)))
        home.reset();
    const std::optional<dev_t> homeDevice = home ? home->device : homeTrashDevice();
    if (homeDevice && entry.st_dev == *homeDevice) {
        if (!home) {
            homePath = homeNow;
            home = openHomeTrash(why);
        }
        *infoPath = withSingleSeparators(path);
        return home.get();
    }

    // Another file system: its top is found from the folder's real path, from which the info
    // file names the file, so that the disk mounted elsewhere still restores it.
    const qsizetype slash = path.lastIndexOf('/');
    char *real = ::realpath(slash == 0 ? "/" : path.left(slash).constData(), nullptr);
    if (!real) {
        *why = trashFailureOf(errno);
        return nullptr;
    }
    const QByteArray folder(real);
    std::free(real);

    std::unique_ptr<TrashFolders> &cached = tops[entry.st_dev];
    if (cached && (!isUnder(folder, cached->top) || !isTopOf(cached->top, entry.st_dev) ||
                   !stillThere(*cached)))
        cached.reset();
    if (!cached) {
        const QByteArray top = topOf(folder, entry.st_dev);
        // Like the desktop's own trash, none on the system's mounts (a tmpfs /tmp, /dev/shm):
        // no file manager lists it, and a reboot may empty it.
        if (onSystemMount(top)) {
            *why = TrashFailure::NoTrashHere;
            return nullptr;
        }
        cached = openTopTrash(top, why);
        if (!cached)
            return nullptr;
    }
    const QByteArray whole = (folder == "/" ? QByteArray() : folder) + path.sliced(slash);
    *infoPath = cached->top == "/" ? whole.mid(1) : whole.mid(cached->top.size() + 1);
    return cached.get();
}

std::vector<std::unique_ptr<TrashFolders>> trashesHolding(const QByteArray &path)
{
    std::vector<std::unique_ptr<TrashFolders>> found;
    TrashFailure ignored = TrashFailure::None;
    if (std::unique_ptr<TrashFolders> home = openHomeTrash(&ignored, Making::Find)) {
        // Its info files give whole paths; one that does not is read from the top of its disk.
        if (std::optional<QByteArray> top = realTopOf(home->path, home->device)) {
            home->top = std::move(*top);
            found.push_back(std::move(home));
        }
    }
    // The path's folders may be gone: the nearest one still there tells the file system.
    QByteArray folder = path.left(std::max<qsizetype>(path.lastIndexOf('/'), 1));
    struct stat st {};
    while (::stat(folder.constData(), &st) != 0 && folder != "/") {
        const qsizetype slash = folder.lastIndexOf('/');
        folder = slash <= 0 ? QByteArrayLiteral("/") : folder.left(slash);
    }
    const std::optional<QByteArray> realTop = realTopOf(folder, st.st_dev);
    if (!realTop || onSystemMount(*realTop))
        return found;
    const QByteArray &top = *realTop;
    const Fd topFolder(::open(top.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!topFolder)
        return found;
    const QByteArray base = top == "/" ? QByteArray() : top;
    const QByteArray uid = QByteArray::number(::getuid());
    const auto add = [&](int parent, const QByteArray &name, const QByteArray &trashPath) {
        Fd root = ownFolder(parent, name.constData(), &ignored, Making::Find);
        if (!root)
            return;
        std::unique_ptr<TrashFolders> trash =
            openedTrash(std::move(root), trashPath, top, &ignored, Making::Find);
        // The home trash may be this very folder, when the home is at the top of its disk.
        if (trash && (found.empty() || found.front()->device != trash->device ||
                      found.front()->path != trash->path))
            found.push_back(std::move(trash));
    };
    if (const Fd shared = sharedTopTrash(topFolder.get()))
        add(shared.get(), uid, base + "/.Trash/" + uid);
    add(topFolder.get(), ".Trash-" + uid, base + "/.Trash-" + uid);
    return found;
}

} // namespace kit_Platform::posix
