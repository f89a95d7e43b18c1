#include "kit_PathBytes.h"
#include "kit_Paths.h"
#include "kit_Platform.h"
#include "kit_TrashInfo.h"
#include "posix_files.h"

#include <QFile>
#include <cstdlib>
#include <optional>
#include <sys/stat.h>

namespace kit_Platform {

using kit_Platform::TrashResult;
using posix::sameFile;

namespace {

bool hasDotComponent(const QString &path)
{
    for (const QStringView part : QStringView(path).split(u'/')) {
        if (kit::isDotName(part))
            return true;
    }
    return false;
}

// The path as the trash must be given it. "." and ".." go through links, as the system reads
// them, not by text: such a path is first made absolute through the system, so that the file
// trashed is the one the path names. A relative path is made absolute too: the info file must hold
// it whole.
std::optional<QByteArray> pathForTrash(const QString &path)
{
    QByteArray bytes = kit::bytesFromPath(path);
    if (bytes.startsWith('/') && !hasDotComponent(path))
        return bytes;
    const QString fileName = kit::fileNamePart(path, kit::nativePathStyle);
    if (fileName.isEmpty() || kit::isDotName(fileName))
        return std::nullopt;
    const QString folder = kit::folderPart(path, kit::nativePathStyle);
    char *real =
        ::realpath(folder.isEmpty() ? "." : kit::bytesFromPath(folder).constData(), nullptr);
    if (!real)
        return std::nullopt;
    bytes = QByteArray(real);
    std::free(real);
    if (!bytes.endsWith('/'))
        bytes += '/';
    bytes += kit::bytesFromPath(fileName);
    return bytes;
}

// `entry` is what the path names now (lstat), told to the hook before it goes.
TrashResult trashChecked(const QString &path, bool stillMeant, const struct stat &entry,
                         bool versionToo, const kit_Platform::TrashHook &trashing,
                         TrashFailure *why, const QByteArray &shownName = {})
{
    if (!stillMeant)
        return TrashResult::NotTheFileRead;
    TrashFailure reason = TrashFailure::Other;
    const std::optional<QByteArray> bytes = pathForTrash(path);
    if (bytes) {
        const kit_Platform::FileIdentity trashed = posix::identityOf(entry);
        const auto told = [&](const QByteArray &entryPath) {
            if (trashing)
                trashing(trashed, kit::pathFromBytes(entryPath));
        };
        switch (posix::trashEntry(*bytes, entry, versionToo, told, &reason, shownName)) {
        case posix::OwnTrash::Trashed:
            return TrashResult::Trashed;
        case posix::OwnTrash::NotTheFileRead:
            return TrashResult::NotTheFileRead;
        case posix::OwnTrash::Failed:
            break;
        }
    }
    if (why)
        *why = reason;
    return TrashResult::Failed;
}

} // namespace

bool moveToTrash(const QString &path)
{
    struct stat st {};
    if (::lstat(kit::bytesFromPath(path).constData(), &st) != 0)
        return false;
    return trashChecked(path, true, st, true, {}, nullptr) == TrashResult::Trashed;
}

TrashResult moveToTrash(const QString &path, const kit_Platform::FileIdentity &expected,
                        const kit_Platform::TrashHook &trashing, TrashFailure *why)
{
    posix::reachStep(kit_Platform::Step::SourceToTrash);
    const QByteArray bytes = kit::bytesFromPath(path);
    struct stat own {};
    if (::lstat(bytes.constData(), &own) != 0)
        return TrashResult::NotTheFileRead;
    // A source dropped as a link was read through it.
    struct stat pointed {};
    const bool meant = sameVersion(posix::identityOf(own), expected) ||
                       (S_ISLNK(own.st_mode) && ::stat(bytes.constData(), &pointed) == 0 &&
                        sameVersion(posix::identityOf(pointed), expected));
    return trashChecked(path, meant, own, true, trashing, why);
}

namespace posix {

TrashResult moveToTrashAs(const QString &path, const kit_Platform::FileIdentity &expected,
                          const QByteArray &shownName)
{
    struct stat own {};
    if (::lstat(kit::bytesFromPath(path).constData(), &own) != 0)
        return TrashResult::NotTheFileRead;
    return trashChecked(path, sameVersion(posix::identityOf(own), expected), own, true, {}, nullptr,
                        shownName);
}

TrashResult moveReplacedToTrash(const QString &path, const struct stat &folder,
                                const struct stat &entry, const kit_Platform::TrashHook &trashing)
{
    QString folderPath = kit::folderPart(path, kit::nativePathStyle);
    if (folderPath.isEmpty())
        folderPath = QStringLiteral(".");
    struct stat folderNow {};
    struct stat entryNow {};
    // The file replaced may have changed in place since: it is the file, not a version of it,
    // that must not be lost.
    const bool meant = ::stat(kit::bytesFromPath(folderPath).constData(), &folderNow) == 0 &&
                       sameFile(folderNow, folder) &&
                       ::lstat(kit::bytesFromPath(path).constData(), &entryNow) == 0 &&
                       sameFile(entryNow, entry);
    return trashChecked(path, meant, entryNow, false, trashing, nullptr);
}

} // namespace posix

} // namespace kit_Platform
