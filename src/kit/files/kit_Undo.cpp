#include "kit_Undo.h"

#include "kit_Paths.h"
#include "kit_Platform.h"
#include "kit_TrashInfo.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QLocale>
#include <QMutex>
#include <QRandomGenerator>
#include <QSemaphore>
#include <QSet>
#include <QThread>
#include <cerrno>
#include <memory>

namespace kit_Undo {

namespace {

using kit::JournalIdentity;
using kit::RunSummary;
using Kind = kit::JournalRecord::Kind;

// How many files not put back the report's text names; the rest are in its details.
constexpr int kNamedInText = 10;

bool sameFile(const std::optional<kit_FILE::FileIdentity> &at, const JournalIdentity &id)
{
    return at && at->device == id.device && at->inode == id.inode;
}

// The file the journal names, as it was: device and inode alone may name another file, one
// made after the trash was emptied and given the inode it freed. The time of change is left
// out, since a move to the trash and back changes it.
bool sameSource(const std::optional<kit_FILE::FileIdentity> &at, const JournalIdentity &id)
{
    return sameFile(at, id) && at->size == id.size && at->modifiedSeconds == id.modifiedSeconds &&
           at->modifiedNanoseconds == id.modifiedNanoseconds;
}

bool sameVersion(const std::optional<kit_FILE::FileIdentity> &at, const JournalIdentity &id)
{
    const bool changeKnown = id.changedSeconds != 0 || id.changedNanoseconds != 0;
    return sameSource(at, id) &&
           (!changeKnown || (at->changedSeconds == id.changedSeconds &&
                             at->changedNanoseconds == id.changedNanoseconds));
}

// The original path an info file gives, when it reads as one; `missing` when there is none.
std::optional<QByteArray> describedPath(const QString &infoPath, const QByteArray &top,
                                        bool *missing = nullptr)
{
    bool gone = false;
    // An info file is a few lines; a large one is not read whole.
    const std::optional<QByteArray> text = kit_Platform::readSmallFile(infoPath, 64 * 1024, &gone);
    if (missing)
        *missing = gone;
    if (!text)
        return std::nullopt;
    return kit::trashInfoOriginalPath(*text, top);
}

// The text that agrees with the count: French takes 0 and 1 in the singular.
QString byCount(qsizetype count, const QString &one, const QString &many)
{
    return (count > 1 ? many : one).arg(count);
}

// Between a trash folder and the name of one of its entries.
const QString kFiles = QStringLiteral("/files/");

// The entries of the trash folders, by the original path their info files give. Each folder is
// read once, when a path first needs it.
class TrashIndex {
public:
    struct Entry {
        QString folder;
        QString name;
        // What find() saw at filePath().
        kit_FILE::FileIdentity identity{};
        QString filePath() const { return folder + kFiles + name; }
        // The entry at a path filePath() gave.
        static std::optional<Entry> at(const QString &filePath)
        {
            const qsizetype files = filePath.lastIndexOf(kFiles);
            if (files <= 0)
                return std::nullopt;
            return Entry{filePath.left(files), filePath.mid(files + kFiles.size())};
        }
        QString infoPath() const
        {
            return folder + QStringLiteral("/info/") + name + QStringLiteral(".trashinfo");
        }
    };

    // The entry trashed from the path that is the file in its version (a move to the trash on
    // one file system keeps its device, inode, size and time of modification). Where the run
    // wrote down the entry it made, that entry is looked at first, and the trash is read only
    // when it is not that file.
    std::optional<Entry> find(const QString &original, const JournalIdentity &id,
                              const QString &known = {})
    {
        if (std::optional<Entry> entry = Entry::at(known)) {
            const std::optional<kit_FILE::FileIdentity> there = kit_Platform::identityAt(known);
            if (sameSource(there, id) && !describedElsewhere(*entry, original)) {
                entry->identity = *there;
                return entry;
            }
        }
        for (Entry entry : entriesFor(original)) {
            const std::optional<kit_FILE::FileIdentity> there =
                kit_Platform::identityAt(entry.filePath());
            if (sameSource(there, id)) {
                entry.identity = *there;
                return entry;
            }
        }
        return std::nullopt;
    }

    void forget(const QString &original, const Entry &gone)
    {
        const auto byPath = m_entries.find(gone.folder);
        if (byPath == m_entries.end())
            return;
        const auto list = byPath->find(QFile::encodeName(original));
        if (list != byPath->end())
            list->removeIf(
                [&](const Entry &e) { return e.folder == gone.folder && e.name == gone.name; });
    }

    // Info files left without their entry for a file that is back in place: by an undo that
    // ended between the two steps of a restore, or by a trash that was killed after it made the
    // info file and before it moved the file (an empty one, named after the file). They describe
    // nothing, and trash clients would list them.
    void dropDescriptionsWithoutEntry(const QString &original)
    {
        for (const Entry &entry : entriesFor(original)) {
            if (!kit_Platform::identityAt(entry.filePath()) &&
                kit_Platform::removeFile(entry.infoPath()))
                forget(original, entry);
        }
        const QString name = kit::fileNamePart(original, kit::nativePathStyle);
        const QString folder = kit::folderPart(original, kit::nativePathStyle);
        for (const kit_Platform::TrashFolder &trash : m_foldersFor.value(folder)) {
            const QDir info(trash.folder + QStringLiteral("/info"));
            for (const QString &infoName :
                 info.entryList({QStringLiteral("*.trashinfo")}, QDir::Files | QDir::Hidden)) {
                const QString entryName = infoName.chopped(int(qstrlen(".trashinfo")));
                const bool namedAfter = entryName == name || entryName.startsWith(name + u'.') ||
                                        entryName.startsWith(name + u' ');
                if (namedAfter && QFileInfo(info.filePath(infoName)).size() == 0 &&
                    !kit_Platform::identityAt(Entry{trash.folder, entryName}.filePath()))
                    kit_Platform::removeFile(info.filePath(infoName));
            }
        }
    }

private:
    QList<kit_Platform::TrashFolder> foldersFor(const QString &original)
    {
        const QString folder = kit::folderPart(original, kit::nativePathStyle);
        if (!m_foldersFor.contains(folder))
            m_foldersFor.insert(folder, kit_Platform::trashFoldersFor(original));
        return m_foldersFor.value(folder);
    }

    // True when the entry's info file says it was trashed from another path: the run's entry
    // went when the trash was emptied, and a file trashed since from elsewhere took its name
    // (and maybe its freed inode). An entry whose info file is lost is judged by itself.
    bool describedElsewhere(const Entry &entry, const QString &original)
    {
        QByteArray top;
        for (const kit_Platform::TrashFolder &trash : foldersFor(original)) {
            if (trash.folder == entry.folder)
                top = QFile::encodeName(trash.top);
        }
        bool missing = false;
        const std::optional<QByteArray> path = describedPath(entry.infoPath(), top, &missing);
        return !missing && (!path || *path != QFile::encodeName(original));
    }

    QList<Entry> entriesFor(const QString &original)
    {
        const QByteArray key = QFile::encodeName(original);
        QList<Entry> found;
        for (const kit_Platform::TrashFolder &trash : foldersFor(original)) {
            if (!m_entries.contains(trash.folder))
                read(trash);
            found += m_entries[trash.folder].value(key);
        }
        return found;
    }

    void read(const kit_Platform::TrashFolder &trash)
    {
        QHash<QByteArray, QList<Entry>> &byPath = m_entries[trash.folder];
        const QDir info(trash.folder + QStringLiteral("/info"));
        const QByteArray top = QFile::encodeName(trash.top);
        const QString suffix = QStringLiteral(".trashinfo");
        for (const QString &name : info.entryList({QStringLiteral("*.trashinfo")},
                                                  QDir::Files | QDir::Hidden | QDir::System)) {
            const std::optional<QByteArray> path = describedPath(info.filePath(name), top);
            if (path)
                byPath[*path].append({trash.folder, name.chopped(suffix.size())});
        }
    }

    QHash<QString, QList<kit_Platform::TrashFolder>> m_foldersFor;
    QHash<QString, QHash<QByteArray, QList<Entry>>> m_entries;
};

enum class Back { Done, NotFound, NameTaken, Failed };

// Puts a trashed entry back at its original path, never over what is there now.
Back bringBack(TrashIndex &trash, const QString &original, const JournalIdentity &id,
               const QString &known = {})
{
    const std::optional<TrashIndex::Entry> entry = trash.find(original, id, known);
    if (!entry)
        return Back::NotFound;
    switch (kit_Platform::moveBackTo(entry->filePath(), original, entry->identity)) {
    case kit_Platform::Restore::Done:
        break;
    case kit_Platform::Restore::NameTaken:
        return Back::NameTaken;
    case kit_Platform::Restore::Failed:
        return Back::Failed;
    }
    // The entry first, then its description: an undo ended between the two leaves a
    // description that the next one removes, never an entry that no trash client can show.
    kit_Platform::removeFile(entry->infoPath());
    trash.forget(original, *entry);
    return Back::Done;
}

QString whyNotBack(Back back)
{
    switch (back) {
    case Back::NotFound:
        return QStringLiteral("introuvable dans la corbeille");
    case Back::NameTaken:
        return QStringLiteral("un autre fichier porte maintenant son nom ; il reste dans la "
                              "corbeille");
    case Back::Failed:
    case Back::Done:
        break;
    }
    return QStringLiteral("impossible de le remettre en place ; il reste dans la corbeille");
}

// Why a copy the undo was to remove is still there or in the trash; empty once it is gone.
QString whyCopyLeft(const kit_Platform::Removal &removal)
{
    const QString why = removal.openElsewhere
                            ? QStringLiteral("la copie était ouverte par un autre programme")
                            : QStringLiteral("impossible de s'assurer qu'aucun programme n'écrit "
                                             "dans la copie");
    switch (removal.outcome) {
    case kit_Platform::Removal::Outcome::Removed:
        return {};
    case kit_Platform::Removal::Outcome::Trashed:
        return why + QStringLiteral(" ; elle est dans la corbeille");
    case kit_Platform::Removal::Outcome::Kept:
        return why + QStringLiteral(" ; elle est gardée");
    case kit_Platform::Removal::Outcome::Refused:
        break;
    }
    return QStringLiteral("la copie n'a pas pu être retirée");
}

class Undoer {
public:
    explicit Undoer(Pending &pending) : m_pending(pending) {}

    Report run()
    {
        RunSummary &run = m_pending.run;
        followRenamedFolders(run);
        // The names this undo takes copies aside under are written down before the first is
        // taken: an undo killed meanwhile leaves a copy that the next one knows to look for.
        kit::JournalRecord undoing;
        undoing.kind = Kind::Undoing;
        undoing.path = m_asidePrefix;
        note(kit_Journal::append(m_pending.journal, undoing));
        if (!run.asidePrefixes.isEmpty()) {
            for (RunSummary::File &file : run.files) {
                if (!file.undone)
                    takeBackLeftAside(file);
            }
        }
        QList<RunSummary::File *> todo; // the last file first
        for (qsizetype i = run.files.size() - 1; i >= 0; --i) {
            if (!run.files[i].undone)
                todo << &run.files[i];
        }
        QList<Source> sources(todo.size());
        if (todo.size() > 1 && sourcesApart(run)) {
            // The sources come back on a thread of their own while the copies go on this one:
            // the two work in different folders, and a large run is undone in about half the
            // time. A file's copy goes only once its source has been dealt with.
            QSemaphore dealtWith;
            const std::unique_ptr<QThread> restorer(QThread::create([&] {
                for (qsizetype k = 0; k < todo.size(); ++k) {
                    sources[k] = sourceBack(*todo[k]);
                    dealtWith.release();
                }
            }));
            restorer->start();
            for (qsizetype k = 0; k < todo.size(); ++k) {
                dealtWith.acquire();
                finishFile(*todo[k], sources[k]);
            }
            restorer->wait();
        } else {
            for (qsizetype k = 0; k < todo.size(); ++k)
                finishFile(*todo[k], sourceBack(*todo[k]));
        }
        for (qsizetype i = run.folders.size() - 1; i >= 0; --i)
            removeFolder(run.folders[i]);
        if (run.damagedLine > 0)
            m_report.notes << QStringLiteral(
                                  "Le journal de ce rangement est endommagé (ligne %1) : "
                                  "ce qu'il disait au-delà n'a pas pu être annulé.")
                                  .arg(run.damagedLine);
        kit::JournalRecord finished;
        finished.kind = Kind::Finished;
        note(kit_Journal::append(m_pending.journal, finished));
        if (m_progressLost)
            m_report.notes << QStringLiteral(
                                  "Impossible d'écrire dans %1 : une nouvelle annulation "
                                  "reprendrait ce rangement. (%2)")
                                  .arg(m_pending.journal.path,
                                       kit_FILE::WhySystemFailed(m_progressError));
        return m_report;
    }

private:
    void note(bool written)
    {
        if (!written && !m_progressLost) {
            m_progressLost = true;
            m_progressError = errno;
        }
    }

    void refuse(const QString &path, const QString &why)
    {
        m_report.notPutBack << path + QStringLiteral(" : ") + why;
    }

    // What became of a file's source: back where it was before the run, or why not.
    struct Source {
        bool back = false;
        bool fromTrash = false; // it had gone to the trash
        QString why;
    };

    Source sourceBack(const RunSummary::File &file)
    {
        Source source;
        source.back = sourceBack(file, source.why, source.fromTrash);
        return source;
    }

    // Two stages may work on the files at once only where no source is another file's copy or
    // a file its copy replaced: otherwise the order of the steps is the run's, one at a time.
    static bool sourcesApart(const RunSummary &run)
    {
        QSet<QString> sources;
        sources.reserve(run.files.size());
        for (const RunSummary::File &file : run.files)
            sources.insert(file.source);
        for (const RunSummary::File &file : run.files) {
            if (sources.contains(file.destination))
                return false;
            for (const RunSummary::Replaced &replaced : file.replaced) {
                if (sources.contains(replaced.path))
                    return false;
            }
        }
        return true;
    }

    // True when the source is where it was before the run, whether it came back now or never
    // left (a run ended before its trash, or an undo ended after its restore). Otherwise `why`
    // says why a trashed source is not back.
    bool sourceBack(const RunSummary::File &file, QString &why, bool &fromTrash)
    {
        const QMutexLocker locked(&m_trashLock);
        if (!file.trashing) {
            const std::optional<kit_FILE::FileIdentity> there =
                kit_Platform::identityAt(file.source);
            // Never trashed: the file read is there, or a link to it. A run ended once the trash
            // had described the file, before the step was written down, left that description.
            const bool inPlace = sameSource(there, file.read) ||
                                 sameSource(kit_Platform::identityAt(file.source, true), file.read);
            if (inPlace)
                m_trash.dropDescriptionsWithoutEntry(file.source);
            // Or the step's line was torn by the end of the run after the file went: it is then
            // in the trash, as read.
            if (!inPlace && !there && !file.kept &&
                bringBack(m_trash, file.source, file.read) == Back::Done) {
                fromTrash = true;
                return true;
            }
            return inPlace;
        }
        fromTrash = true;
        // The trash first: its move back never takes a name that is taken, and the usual case
        // then costs no look at the original path.
        Back back = bringBack(m_trash, file.source, file.trashed, file.trashEntry);
        if (back == Back::Done)
            return true;
        const std::optional<kit_FILE::FileIdentity> there = kit_Platform::identityAt(file.source);
        if (sameSource(there, file.trashed)) {
            m_trash.dropDescriptionsWithoutEntry(file.source);
            return true;
        }
        if (there)
            back = Back::NameTaken;
        // Told apart from a name taken: the original is nowhere to be seen.
        if (back == Back::NameTaken && !m_trash.find(file.source, file.trashed, file.trashEntry))
            why = sameFile(there, file.trashed)
                      ? QStringLiteral("le fichier à sa place n'est plus l'original (taille ou "
                                       "date de modification changée) et l'original est "
                                       "introuvable dans la corbeille")
                      : whyNotBack(Back::NotFound);
        else
            why = whyNotBack(back);
        return false;
    }

    // The rest of a file's undo once its source has been dealt with: its copy, what the copy
    // replaced, and the journal's note that the file is done.
    void finishFile(RunSummary::File &file, const Source &source)
    {
        undoFile(file, source);
        kit::JournalRecord done;
        done.kind = Kind::Undone;
        done.file = file.number;
        note(kit_Journal::append(m_pending.journal, done));
        file.undone = true;
    }

    void undoFile(const RunSummary::File &file, const Source &source)
    {
        QString why = source.why;
        const bool fromTrash = source.fromTrash;
        const bool back = source.back;
        // A file whose source never left (a run ended before its trash, a source the trash
        // refused) is not counted as put back; its copy goes all the same.
        if (back && fromTrash)
            ++m_report.putBack;
        else if (back && file.kept)
            ++m_report.neverLeft;

        // The copy goes only while it is exactly what the run made, and only once the original
        // is back: otherwise it may be the last version of the file there is.
        const std::optional<kit_FILE::FileIdentity> atDestination =
            kit_Platform::identityAt(file.destination);
        const bool ours = sameFile(atDestination, file.copy);
        const bool wasReplaced = std::any_of(
            file.replaced.cbegin(), file.replaced.cend(),
            [&](const RunSummary::Replaced &r) { return sameFile(atDestination, r.identity); });
        // The copy of a source not back stays as the file's only version in place: said with
        // the source, so that the user knows where the file is.
        if (!why.isEmpty() && ours && sameVersion(atDestination, file.copy))
            why += QStringLiteral(" ; sa copie %1 est gardée").arg(file.destination);
        if (!why.isEmpty())
            refuse(file.source, why);
        if (ours && !sameVersion(atDestination, file.copy)) {
            refuse(file.destination,
                   QStringLiteral("la copie a été modifiée depuis le rangement ; elle est gardée"));
        } else if (ours && back) {
            const QString left = m_cameBackFromAside.contains(file.number)
                                     ? whyLeftAsideCopyLeft(file)
                                     : whyCopyLeft(kit_Platform::removeIfUnchanged(
                                           file.destination, kit_Journal::fromJournal(file.copy),
                                           m_asidePrefix + QString::number(file.number)));
            if (!left.isEmpty())
                refuse(file.destination, left);
        } else if (ours && file.trashing) {
            // Reported with its original, above.
        } else if (ours) {
            // Left in place, its original may since have been removed as the second of two.
            const bool gone = !kit_Platform::identityAt(file.source);
            refuse(
                file.source,
                (gone ? QStringLiteral("l'original n'est plus à sa place ; sa copie %1 est gardée")
                      : QStringLiteral(
                            "l'original a changé depuis le rangement ; sa copie %1 est gardée"))
                    .arg(file.destination));
        } else if (atDestination && file.trashing && !wasReplaced) {
            // The copy was published (its source went to the trash after): another file holds
            // its name now, an edited version saved under it, kept as the user's.
            refuse(file.destination,
                   QStringLiteral("la copie a été remplacée depuis le rangement ; le fichier est "
                                  "gardé"));
        }

        // Then what the copy replaced, the last replaced first.
        if (file.replaced.isEmpty())
            return;
        const QMutexLocker locked(&m_trashLock);
        for (qsizetype i = file.replaced.size() - 1; i >= 0; --i) {
            const RunSummary::Replaced &replaced = file.replaced[i];
            const std::optional<kit_FILE::FileIdentity> there =
                kit_Platform::identityAt(replaced.path);
            if (sameSource(there, replaced.identity))
                continue;
            const Back returned =
                there ? Back::NameTaken : bringBack(m_trash, replaced.path, replaced.identity);
            if (returned != Back::Done) {
                if (returned == Back::NameTaken && !m_trash.find(replaced.path, replaced.identity))
                    refuse(replaced.path,
                           QStringLiteral("le fichier remplacé est ") + whyNotBack(Back::NotFound));
                else
                    refuse(replaced.path,
                           QStringLiteral("le fichier remplacé : ") + whyNotBack(returned));
            }
        }
    }

    // A copy an earlier undo took aside and was killed before it removed: back under its name
    // when that is free, to be undone as the others are. Its time of change is its move's, not
    // the run's: it cannot be proven unchanged, and goes to the trash rather than away.
    void takeBackLeftAside(RunSummary::File &file)
    {
        const QString folder = kit::folderPart(file.destination, kit::nativePathStyle);
        for (const QString &prefix : std::as_const(m_pending.run.asidePrefixes)) {
            const QString aside = folder + prefix + QString::number(file.number);
            const std::optional<kit_FILE::FileIdentity> there = kit_Platform::identityAt(aside);
            if (!there)
                continue;
            if (sameSource(there, file.copy) && !kit_Platform::identityAt(file.destination) &&
                kit_Platform::moveBackTo(aside, file.destination, *there) ==
                    kit_Platform::Restore::Done) {
                m_cameBackFromAside.insert(file.number);
                file.copy.changedSeconds = 0;
                file.copy.changedNanoseconds = 0;
            } else {
                refuse(aside, QStringLiteral("laissé de côté par une annulation interrompue ; "
                                             "il est gardé"));
            }
        }
    }

    QString whyLeftAsideCopyLeft(const RunSummary::File &file)
    {
        const QString why = QStringLiteral("la copie, mise de côté par une annulation "
                                           "interrompue, n'a pas pu être vérifiée");
        switch (
            kit_Platform::moveToTrash(file.destination, kit_Journal::fromJournal(file.copy), {})) {
        case kit_Platform::TrashResult::Trashed:
            return why + QStringLiteral(" ; elle est dans la corbeille");
        case kit_Platform::TrashResult::NotTheFileRead:
        case kit_Platform::TrashResult::Failed:
            break;
        }
        return why + QStringLiteral(" ; elle est gardée");
    }

    // A folder the run made may have been renamed since, within its own folder: it is found
    // there by its device and inode, and the copies in it are undone at their new paths.
    void followRenamedFolders(RunSummary &run)
    {
        // The target last: it may lie in a folder the run made, or be one.
        QList<RunSummary::Folder> folders = run.folders;
        if (run.targetIdentity.device != 0 || run.targetIdentity.inode != 0)
            folders.append({run.target, run.targetIdentity});
        for (qsizetype i = 0; i < folders.size(); ++i) {
            const RunSummary::Folder &folder = folders[i];
            if (sameFile(kit_Platform::identityAt(folder.path), folder.identity))
                continue;
            const QString was = kit::withoutTrailingSeparator(folder.path, kit::nativePathStyle);
            const QString now = renamedTo(was, folder.identity);
            if (now.isEmpty()) {
                m_report.notes << QStringLiteral("Le dossier %1 est introuvable : ce qu'il "
                                                 "contient n'a pas pu être annulé.")
                                      .arg(folder.path);
                return;
            }
            m_report.notes << QStringLiteral("Le dossier %1 a été renommé en %2 : son contenu y "
                                             "a été annulé.")
                                  .arg(was, now);
            const auto moved = [&](QString &path) {
                if (path == was || path.startsWith(was + u'/'))
                    path.replace(0, was.size(), now);
            };
            for (RunSummary::Folder &each : run.folders)
                moved(each.path);
            for (RunSummary::Folder &each : folders)
                moved(each.path);
            for (RunSummary::File &file : run.files) {
                moved(file.destination);
                for (RunSummary::Replaced &replaced : file.replaced)
                    moved(replaced.path);
            }
            moved(run.target);
        }
    }

    static QString renamedTo(const QString &was, const JournalIdentity &identity)
    {
        const QString parent = kit::folderPart(was, kit::nativePathStyle);
        if (parent.isEmpty())
            return QString();
        const QDir dir(parent);
        for (const QString &name :
             dir.entryList(QDir::Dirs | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)) {
            const QString candidate = dir.filePath(name);
            if (sameFile(kit_Platform::identityAt(candidate), identity))
                return candidate;
        }
        return QString();
    }

    void removeFolder(const RunSummary::Folder &folder)
    {
        const std::optional<kit_FILE::FileIdentity> there = kit_Platform::identityAt(folder.path);
        if (!sameFile(there, folder.identity))
            return; // gone, or another folder now: not the run's to remove
        if (kit_Platform::removeEmptyFolder(folder.path, kit_Journal::fromJournal(folder.identity)))
            m_report.foldersRemoved << folder.path;
        else
            m_report.notes
                << QStringLiteral("Le dossier %1 est gardé : il n'est pas vide.").arg(folder.path);
    }

    Pending &m_pending;
    const QString m_asidePrefix =
        QStringLiteral(".rangeur-undo-%1-").arg(QRandomGenerator::global()->generate64(), 0, 36);
    QSet<int> m_cameBackFromAside; // file numbers
    QMutex m_trashLock;            // the trash index, shared by the two stages
    TrashIndex m_trash;
    Report m_report;
    bool m_progressLost = false;
    int m_progressError = 0; // the system's error number behind the first lost note
};

} // namespace

Search findLastRun()
{
    Search search;
    for (const QString &path : kit_Journal::journalPaths()) {
        kit_Journal::OpenedJournal journal = kit_Journal::openForUndo(path);
        search.path = path;
        switch (journal.state) {
        case kit_Journal::OpenedJournal::State::Busy:
            search.outcome = Search::Outcome::Busy;
            return search;
        case kit_Journal::OpenedJournal::State::Unreadable:
            search.outcome = Search::Outcome::Unreadable;
            search.problem = journal.problem;
            journal.file.reset();
            kit_Journal::setAside(path);
            return search;
        case kit_Journal::OpenedJournal::State::Ready:
            break;
        }
        std::optional<RunSummary> run = kit::summariseRun(journal.reading);
        if (!run) {
            search.outcome = Search::Outcome::Unreadable;
            search.problem = QStringLiteral("le début du journal est endommagé");
            journal.file.reset();
            kit_Journal::setAside(path);
            return search;
        }
        if (run->finished)
            continue;
        search.outcome = Search::Outcome::Found;
        search.pending = Pending{std::move(journal), std::move(*run)};
        return search;
    }
    search.path.clear();
    search.outcome = Search::Outcome::Nothing;
    return search;
}

QString question(const RunSummary &run)
{
    const QDateTime started = run.started.toLocalTime();
    QSet<QString> sourceFolders;
    int files = 0;
    int copies = 0;
    int replaced = 0;
    for (const RunSummary::File &file : run.files) {
        if (file.undone)
            continue;
        ++copies;
        replaced += int(file.replaced.size());
        if (!file.trashing)
            continue;
        ++files;
        sourceFolders.insert(kit::folderPart(file.source, kit::nativePathStyle));
    }
    QString text = QStringLiteral("Annuler le rangement du %1 à %2 ?\n\n")
                       .arg(started.toString(QStringLiteral("dd/MM/yyyy")),
                            started.toString(QStringLiteral("HH:mm")));
    if (files == 0)
        text += QStringLiteral("Aucun fichier à remettre en place");
    else if (sourceFolders.size() == 1)
        text += byCount(files, QStringLiteral("%1 fichier remis dans %2"),
                        QStringLiteral("%1 fichiers remis dans %2"))
                    .arg(*sourceFolders.begin());
    else
        text += QStringLiteral("%1 fichiers remis à leur place, dans %2 dossiers")
                    .arg(files)
                    .arg(sourceFolders.size());
    if (replaced > 0)
        text += u'\n' + byCount(replaced, QStringLiteral("%1 fichier remplacé remis dans %2"),
                                QStringLiteral("%1 fichiers remplacés remis dans %2"))
                            .arg(run.target);
    // The copies go for the files not put back too: their sources never left.
    if (copies > 1)
        text += QStringLiteral("\nLeurs copies retirées de %1").arg(run.target);
    else if (copies == 1)
        text += (files == 1 ? QStringLiteral("\nSa copie retirée de %1")
                            : QStringLiteral("\nLa copie du fichier retirée de %1"))
                    .arg(run.target);
    if (!run.folders.isEmpty())
        text += QStringLiteral("\nDossier %1 retiré s'il est vide")
                    .arg(kit::fileNamePart(kit::withoutTrailingSeparator(run.folders.last().path,
                                                                         kit::nativePathStyle),
                                           kit::nativePathStyle));
    return text;
}

Report undo(Pending &pending)
{
    return Undoer(pending).run();
}

QString reportText(const Report &report)
{
    QString text = byCount(report.putBack, QStringLiteral("%1 fichier remis en place."),
                           QStringLiteral("%1 fichiers remis en place."));
    if (report.neverLeft > 0)
        text += u'\n' +
                byCount(report.neverLeft,
                        QStringLiteral("%1 fichier déjà en place : la corbeille l'avait refusé."),
                        QStringLiteral("%1 fichiers déjà en place : la corbeille les avait "
                                       "refusés."));
    for (const QString &folder : report.foldersRemoved)
        text += QStringLiteral("\nDossier %1 retiré.").arg(folder);
    if (!report.notPutBack.isEmpty()) {
        text += QStringLiteral("\n\nNon remis en place :");
        for (qsizetype i = 0; i < report.notPutBack.size() && i < kNamedInText; ++i)
            text += u'\n' + report.notPutBack[i];
        if (report.notPutBack.size() > kNamedInText)
            text += u'\n' + byCount(report.notPutBack.size() - kNamedInText,
                                    QStringLiteral("… et %1 autre : voir les détails."),
                                    QStringLiteral("… et %1 autres : voir les détails."));
    }
    for (const QString &note : report.notes)
        text += QStringLiteral("\n\n") + note;
    return text;
}

QString reportDetails(const Report &report)
{
    if (report.notPutBack.size() <= kNamedInText)
        return {};
    return report.notPutBack.join(u'\n');
}

} // namespace kit_Undo
