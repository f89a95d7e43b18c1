/*
 * Finds trash entries by the path they were trashed from, and restores them. Each trash folder's
 * info folder is read at most once, lazily through entriesFor, into m_entries, keyed by the
 * original path's bytes. The trash folders are cached in m_foldersFor by parent folder. find tries
 * the entry the journal recorded, then that index, matching by file identity; bringBack moves the
 * match back, then removes its info file and its index record. The cleanup methods remove info
 * files or empty entries that describe nothing.
 */
#include "kit_TrashIndex.h"

#include "kit_Journal.h"
#include "kit_PathBytes.h"
#include "kit_Paths.h"
#include "kit_Platform.h"
#include "kit_TrashInfo.h"

#include <QFile>

namespace kit_Undo {

namespace {

using kit::JournalIdentity;

// The original path an info file gives, when it reads as one; `missing` when there is none.
std::optional<QByteArray> describedPath(const QString &infoPath, const QByteArray &top,
                                        bool *missing = nullptr)
{
    bool gone = false;
    // An info file is a few lines; a large one is not read whole.
    const std::optional<QByteArray> text = kit_Platform::readSmallFile(infoPath, 64 * 1024, &gone);
    // The missing flag is passed out only when the caller asked for it.
    if (missing)
        *missing = gone;
    if (!text)
        return std::nullopt;
    // Gives nullopt both for an unreadable file and for one whose text yields no path; only
    // `missing` tells the two apart.
    return kit::trashInfoOriginalPath(*text, top);
}

// Between a trash folder and the name of one of its entries.
const QString kFiles = QStringLiteral("/files/");
// How an info file's name ends.
const QString kInfoSuffix = QStringLiteral(".trashinfo");

} // namespace

QString TrashIndex::Entry::filePath() const
{
    // The inverse of at(): for example, folder "/t/Trash" and name "a.txt" give
    // "/t/Trash/files/a.txt".
    return folder + kFiles + name;
}

std::optional<TrashIndex::Entry> TrashIndex::Entry::at(const QString &filePath)
{
    // The last "/files/" is taken, so a trash folder whose own path contains "/files/" still
    // splits right: "/x/files/T/files/a" gives folder "/x/files/T" and name "a". A result of -1
    // (an empty `known`) or 0 (no folder) gives no entry.
    const qsizetype files = filePath.lastIndexOf(kFiles);
    if (files <= 0)
        return std::nullopt;
    return Entry{filePath.left(files), filePath.mid(files + kFiles.size())};
}

QString TrashIndex::Entry::infoPath() const
{
    // For example, "/t/Trash/info/a.txt.trashinfo".
    return folder + QStringLiteral("/info/") + name + QStringLiteral(".trashinfo");
}

std::optional<TrashIndex::Entry> TrashIndex::find(const QString &original,
                                                  const JournalIdentity &id, const QString &known)
{
    // The recorded entry is used only if its file matches id and its info file does not name
    // another original path.
    if (std::optional<Entry> entry = Entry::at(known)) {
        const std::optional<kit_FILE::FileIdentity> there = kit_Platform::identityAt(known);
        if (kit_Journal::matches(kit_Platform::sameVersion, there, id) &&
            !describedElsewhere(*entry, original)) {
            // Kept so that bringBack can hand it to moveBackTo.
            entry->identity = *there;
            return entry;
        }
    }
    // Otherwise, each indexed entry whose info file names this path, across all the path's trash
    // folders; the first whose file matches id wins.
    for (Entry entry : entriesFor(original)) {
        const std::optional<kit_FILE::FileIdentity> there =
            kit_Platform::identityAt(entry.filePath());
        if (kit_Journal::matches(kit_Platform::sameVersion, there, id)) {
            entry.identity = *there;
            return entry;
        }
    }
    return std::nullopt;
}

TrashIndex::Back TrashIndex::bringBack(const QString &original, const JournalIdentity &id,
                                       const JournalIdentity &folder, const QString &known,
                                       const std::function<void()> &writingBack)
{
    const std::optional<TrashIndex::Entry> entry = find(original, id, known);
    if (!entry)
        return Back::NotFound;
    // Any outcome but Done returns its matching Back, with the info file and the index left as
    // they were.
    switch (kit_Platform::moveBackTo(entry->filePath(), original, entry->identity,
                                     kit_Journal::fromJournal(folder), writingBack)) {
    case kit_Platform::Restore::Done:
        break;
    case kit_Platform::Restore::NameTaken:
        return Back::NameTaken;
    case kit_Platform::Restore::FolderChanged:
        return Back::FolderChanged;
    case kit_Platform::Restore::Failed:
        return Back::Failed;
    }
    // The entry first, then its description: an undo ended between the two leaves a
    // description that the next one removes, never an entry that no trash client can show.
    kit_Platform::removeFile(entry->infoPath());
    // The index would otherwise still offer this entry to later calls on the same TrashIndex.
    forget(original, *entry);
    return Back::Done;
}

bool TrashIndex::reachable(const QString &original, const QString &known)
{
    // With a recorded entry, only its own trash's files folder counts; otherwise, any trash folder
    // listed for the path.
    if (const std::optional<Entry> entry = Entry::at(known))
        return kit_Platform::folderExists(entry->folder + QStringLiteral("/files"));
    return !foldersFor(original).isEmpty();
}

void TrashIndex::forget(const QString &original, const Entry &gone)
{
    // Changes only the in-memory index, nothing on disk; it does nothing for a folder that was
    // never read.
    const auto byPath = m_entries.find(gone.folder);
    if (byPath == m_entries.end())
        return;
    const auto list = byPath->find(kit::bytesFromPath(original));
    if (list != byPath->end())
        list->removeIf(
            [&](const Entry &e) { return e.folder == gone.folder && e.name == gone.name; });
}

void TrashIndex::dropDescriptionsWithoutEntry(const QString &original)
{
    // Indexed entries whose file is gone lose their info file, and are forgotten only when that
    // removal succeeded.
    for (const Entry &entry : entriesFor(original)) {
        if (!kit_Platform::identityAt(entry.filePath()) &&
            kit_Platform::removeFile(entry.infoPath()))
            forget(original, entry);
    }
    const QString name = kit::fileNamePart(original, kit::nativePathStyle);
    const QString folder = kit::folderPart(original, kit::nativePathStyle);
    // Covers the info files the index skipped, those giving no path. The cache was filled by
    // entriesFor above.
    for (const kit_Platform::TrashFolder &trash : m_foldersFor.value(folder)) {
        const QString info = trash.folder + QStringLiteral("/info/");
        for (const QString &infoName : kit_Platform::namesIn(info)) {
            if (!infoName.endsWith(kInfoSuffix))
                continue;
            const QString entryName = infoName.chopped(kInfoSuffix.size());
            // For a name "a.txt": "a.txt", "a.txt.2" and "a.txt 1" qualify, "a.txtx" does not.
            const bool namedAfter = entryName == name || entryName.startsWith(name + u'.') ||
                                    entryName.startsWith(name + u' ');
            const std::optional<kit_FILE::FileIdentity> described =
                kit_Platform::identityAt(info + infoName);
            // Removed only when named after the file, empty, and with no file under its entry
            // name.
            if (namedAfter && described && described->size == 0 &&
                !kit_Platform::identityAt(Entry{trash.folder, entryName}.filePath()))
                kit_Platform::removeFile(info + infoName);
        }
    }
}

void TrashIndex::dropReservation(const QString &original, const QString &known,
                                 const kit_FILE::FileIdentity &inPlace)
{
    const std::optional<Entry> entry = Entry::at(known);
    if (!entry)
        return;
    const std::optional<kit_FILE::FileIdentity> reserved = kit_Platform::identityAt(known);
    // Left alone unless the reserved file exists, is empty, is not the file now in place, and its
    // info file names no other path.
    if (!reserved || reserved->size != 0 || kit_Platform::sameFile(*reserved, inPlace) ||
        describedElsewhere(*entry, original))
        return;
    // The info file goes only once the empty entry did; the index record is forgotten either way.
    if (kit_Platform::removeFile(known))
        kit_Platform::removeFile(entry->infoPath());
    forget(original, *entry);
}

QList<kit_Platform::TrashFolder> TrashIndex::foldersFor(const QString &original)
{
    const QString folder = kit::folderPart(original, kit::nativePathStyle);
    // Keyed by parent folder, so the lookup made for the first path is reused for every path in
    // that folder.
    if (!m_foldersFor.contains(folder))
        m_foldersFor.insert(folder, kit_Platform::trashFoldersFor(original));
    return m_foldersFor.value(folder);
}

// True when the entry's info file says it was trashed from another path: the run's entry went
// when the trash was emptied, and a file trashed since from elsewhere took its name (and maybe
// its freed inode). An entry whose info file is lost is judged by itself.
bool TrashIndex::describedElsewhere(const Entry &entry, const QString &original)
{
    QByteArray top;
    for (const kit_Platform::TrashFolder &trash : foldersFor(original)) {
        if (trash.folder == entry.folder)
            top = kit::bytesFromPath(trash.top);
    }
    bool missing = false;
    const std::optional<QByteArray> path = describedPath(entry.infoPath(), top, &missing);
    // A missing info file gives false; one that gives no path, or a different one, gives true; the
    // same path gives false.
    return !missing && (!path || *path != kit::bytesFromPath(original));
}

QList<TrashIndex::Entry> TrashIndex::entriesFor(const QString &original)
{
    // The same bytes that read() stored as keys from the info files.
    const QByteArray key = kit::bytesFromPath(original);
    QList<Entry> found;
    for (const kit_Platform::TrashFolder &trash : foldersFor(original)) {
        // Once read, a folder is never read again, so entries trashed after that read are not seen
        // by this index.
        if (!m_entries.contains(trash.folder))
            read(trash);
        found += m_entries[trash.folder].value(key);
    }
    return found;
}

void TrashIndex::read(const kit_Platform::TrashFolder &trash)
{
    // Creating the map marks the folder as read, even when none of its info files give a path.
    QHash<QByteArray, QList<Entry>> &byPath = m_entries[trash.folder];
    const QString info = trash.folder + QStringLiteral("/info/");
    const QByteArray top = kit::bytesFromPath(trash.top);
    for (const QString &name : kit_Platform::namesIn(info)) {
        if (!name.endsWith(kInfoSuffix))
            continue;
        // Info files that give no readable path are not indexed.
        const std::optional<QByteArray> path = describedPath(info + name, top);
        if (path)
            byPath[*path].append({trash.folder, name.chopped(kInfoSuffix.size())});
    }
}

} // namespace kit_Undo
