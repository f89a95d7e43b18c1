// The trash writer, for every trash and every entry but a folder. Unlike GIO's, which reserves
// only the info file's name and then renames over whatever sits in files/, this one never
// replaces anything, never leaves an empty info file, and checks what it moved.
#include "kit_TrashInfo.h"
#include "posix_files.h"

#include <QFile>
#include <QRandomGenerator>
#include <cerrno>
#include <cstdio>
#include <ctime>
#include <fcntl.h>
#include <mutex>
#include <optional>
#include <sys/stat.h>

namespace kit_Platform::posix {

namespace {

QByteArray localDeletionDate()
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    char text[32];
    if (!::localtime_r(&now, &local) ||
        std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &local) == 0)
        return QByteArray();
    return QByteArray(text);
}

// The info file, written whole before it has a name: no reader, and no kill, ever sees it
// empty or half-written. Where the file system takes no unnamed file, it is created under its
// name and removed when the write fails.
class InfoFile {
public:
    InfoFile(int infoFolder, QByteArray text) : m_folder(infoFolder), m_text(std::move(text)) {}
    ~InfoFile()
    {
        if (m_linked && !m_kept)
            ::unlinkat(m_folder, m_name.constData(), 0);
    }
    InfoFile(const InfoFile &) = delete;
    InfoFile &operator=(const InfoFile &) = delete;

    enum class Made { Done, NameTaken, Failed };
    Made makeAs(const QByteArray &name)
    {
        removeLinked();
        m_name = name;
        Fd unnamed(newUnnamedFile(m_folder, ".", 0600));
        if (unnamed) {
            if (!writeAll(unnamed.get()))
                return Made::Failed;
            if (linkUnnamed(unnamed.get(), m_folder, name.constData()) != 0)
                return errno == EEXIST ? Made::NameTaken : Made::Failed;
            m_linked = true;
            return Made::Done;
        }
        if (errno != EOPNOTSUPP)
            return Made::Failed;
        Fd named(newNamedFile(m_folder, name.constData(), 0600));
        if (!named)
            return errno == EEXIST ? Made::NameTaken : Made::Failed;
        m_linked = true;
        if (writeAll(named.get()) && named.close())
            return Made::Done;
        const int error = errno;
        removeLinked();
        errno = error;
        return Made::Failed;
    }
    void keep() { m_kept = true; }
    // An info file made for a name that the entry could not take goes again.
    void removeLinked()
    {
        if (m_linked)
            ::unlinkat(m_folder, m_name.constData(), 0);
        m_linked = false;
    }

private:
    bool writeAll(int fd) const
    {
        const char *next = m_text.constData();
        qsizetype left = m_text.size();
        while (left > 0) {
            errno = 0;
            const ssize_t written = ::write(fd, next, size_t(left));
            if (written < 0 && errno == EINTR)
                continue;
            if (written <= 0) {
                if (errno == 0)
                    errno = ENOSPC; // nothing more taken and no reason given: the disk is full
                return false;
            }
            next += written;
            left -= written;
        }
        return true;
    }

    int m_folder;
    QByteArray m_text;
    QByteArray m_name;
    bool m_linked = false;
    bool m_kept = false;
};

// Names are numbered in order, as desktop trashes number them, for this long: a trash that
// holds that many files of one name is not looked through further, a random tag takes the
// number's place and is free at once.
constexpr int numberedNames = 1000;
// Random tags that all turn out taken: only a file system that misreports names gets there.
constexpr int taggedNames = 100;

QByteArray entryName(const QByteArray &fileName, int attempt)
{
    if (attempt <= numberedNames)
        return kit::trashEntryName(fileName, attempt);
    static constexpr char letters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    QByteArray tag;
    for (int i = 0; i < 8; ++i)
        tag += letters[QRandomGenerator::global()->bounded(int(sizeof letters - 1))];
    return kit::trashEntryName(fileName, tag);
}

} // namespace

OwnTrash trashEntry(const QByteArray &path, const struct stat &entry, bool versionToo,
                    const std::function<void(const QByteArray &entryPath)> &moving,
                    TrashFailure *why, const QByteArray &shownName)
{
    const auto failed = [why](TrashFailure reason) {
        *why = reason;
        return OwnTrash::Failed;
    };
    // Folders are never trashed: a folder's trash also keeps its size, which is not ours to
    // keep.
    if (S_ISDIR(entry.st_mode))
        return failed(TrashFailure::Other);
    const qsizetype slash = path.lastIndexOf('/');
    if (slash < 0 || slash == path.size() - 1)
        return failed(TrashFailure::Other);
    const QByteArray fileName = path.sliced(slash + 1);
    // What the name must lead to: the same file and, with versionToo, the same version of it.
    const kit_Platform::FileIdentity expected = identityOf(entry);
    const auto isTheEntry = [&](const struct stat &st) {
        return versionToo ? kit_Platform::sameVersion(identityOf(st), expected)
                          : kit_Platform::sameFile(identityOf(st), expected);
    };

    static std::mutex lock;
    const std::lock_guard<std::mutex> held(lock);
    QByteArray infoPath;
    const TrashFolders *trash = trashFor(path, entry, &infoPath, why);
    if (!trash)
        return OwnTrash::Failed;
    // Never what is already in a trash.
    if (path.startsWith(trash->path + '/'))
        return failed(TrashFailure::Other);
    struct stat st {};
    FolderHandle folder(slash == 0 ? QByteArray("/") : path.left(slash), FolderUse::TrashFrom, &st);
    if (!folder)
        return OwnTrash::NotTheFileRead;
    // The folder may have been replaced since the path was looked at: the name is looked at
    // again through the folder it will be moved from.
    if (::fstatat(folder.get(), fileName.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0 ||
        !isTheEntry(st))
        return OwnTrash::NotTheFileRead;
    const QByteArray date = localDeletionDate();
    if (date.isEmpty())
        return failed(TrashFailure::Other);
    // A file under a name of the program's own is described, and named in the trash, as the
    // file it is in its folder.
    const QByteArray shown = shownName.isEmpty() ? fileName : shownName;
    if (!shownName.isEmpty())
        infoPath = infoPath.left(infoPath.lastIndexOf('/') + 1) + shownName;
    InfoFile info(trash->info.get(), kit::trashInfoText(infoPath, date));

    for (int attempt = 1; attempt <= numberedNames + taggedNames; ++attempt) {
        const QByteArray name = entryName(shown, attempt);
        switch (info.makeAs(name + ".trashinfo")) {
        case InfoFile::Made::NameTaken:
            continue;
        case InfoFile::Made::Failed:
            return failed(trashFailureOf(errno));
        case InfoFile::Made::Done:
            break;
        }
        reachStep(kit_Platform::Step::TrashDescribed);
        if (moving)
            moving(trash->path + "/files/" + name);
        if (moveWithoutReplacing(folder.get(), fileName.constData(), trash->files.get(),
                                 name.constData()) != 0) {
            // Something with no info file of its own may sit in files/ under that name.
            if (errno == EEXIST)
                continue;
            if (errno == ENOENT)
                return OwnTrash::NotTheFileRead;
            return failed(trashFailureOf(errno));
        }
        // Another program may have put its file at the name between the look and the move.
        if (::fstatat(trash->files.get(), name.constData(), &st, AT_SYMLINK_NOFOLLOW) == 0 &&
            isTheEntry(st)) {
            info.keep();
            folder.worked();
            return OwnTrash::Trashed;
        }
        // Not the file read: it goes back where it was, never over anything. Where that cannot
        // be, it stays in the trash with its info file, where it can be restored.
        if (moveWithoutReplacing(trash->files.get(), name.constData(), folder.get(),
                                 fileName.constData()) != 0)
            info.keep();
        return OwnTrash::NotTheFileRead;
    }
    return failed(TrashFailure::Other);
}

} // namespace kit_Platform::posix
