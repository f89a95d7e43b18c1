#include "kit_Undo.h"

#include "kit_Paths.h"
#include "kit_Platform.h"
#include "kit_TrashIndex.h"
#include "kit_TwoStages.h"
#include "kit_UndoText.h"

#include <QMutex>
#include <QRandomGenerator>
#include <QSet>
#include <algorithm>

namespace kit_Undo {

namespace {

using kit::JournalIdentity;
using kit::RunSummary;
using Back = TrashIndex::Back;
using kit_Journal::matches;

class Undoer {
public:
    explicit Undoer(Pending &pending) : m_pending(pending), m_progress(pending.journal) {}

    Report run()
    {
        RunSummary &run = m_pending.run;
        followRenamedFolders(run);
        m_targetFolder = targetIdentity(run);
        m_progress.began(m_asidePrefix);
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
            kit_FILE::InTwoStages(
                todo.size(), [&](qsizetype k) { sources[k] = sourceBack(*todo[k]); },
                [&](qsizetype k) { finishFile(*todo[k], sources[k]); });
        } else {
            for (RunSummary::File *file : todo)
                finishFile(*file, sourceBack(*file));
        }
        for (qsizetype i = run.folders.size() - 1; i >= 0; --i)
            removeFolder(run.folders[i]);
        if (run.damagedLine > 0)
            m_report.notes << QStringLiteral(
                                  "Le journal de ce rangement est endommagé (ligne %1) : "
                                  "ce qu'il disait au-delà n'a pas pu être annulé.")
                                  .arg(run.damagedLine);
        // A file left for a reason that may pass (its trash's disk read-only or not mounted)
        // keeps the run open: the next undo takes up exactly those.
        if (m_report.leftForLater == 0)
            m_progress.finished();
        if (m_progress.lost())
            m_report.notes << QStringLiteral(
                                  "Impossible d'écrire dans %1 : une nouvelle annulation "
                                  "reprendrait ce rangement. (%2)")
                                  .arg(m_pending.journal.path,
                                       kit_FILE::WhySystemFailed(m_progress.error()));
        return m_report;
    }

private:
    void refuse(const QString &path, const QString &why)
    {
        m_report.notPutBack << path + QStringLiteral(" : ") + why;
    }

    // The folder the run filed into: as it found it, or as it made it.
    static JournalIdentity targetIdentity(const RunSummary &run)
    {
        if (run.targetIdentity.inode != 0)
            return run.targetIdentity;
        const QString target = kit::withoutTrailingSeparator(run.target, kit::nativePathStyle);
        for (const RunSummary::Folder &folder : run.folders) {
            if (kit::withoutTrailingSeparator(folder.path, kit::nativePathStyle) == target)
                return folder.identity;
        }
        return {};
    }

    // The folder the source was read from, as the run found it; nothing known for a journal
    // written before the folders were noted.
    JournalIdentity originOf(const RunSummary::File &file) const
    {
        return m_pending.run.origins.value(kit::folderPart(file.source, kit::nativePathStyle));
    }

    // What became of a file's source.
    struct Source {
        enum class State {
            MovedBack,      // this undo brought it back from the trash
            AlreadyInPlace, // it had gone to the trash, and was found back at its place
            NeverLeft,      // it never went to the trash
            NotBack,
        };
        State state = State::NotBack;
        // With NotBack: why, and whether a later undo may still bring it back (its trash could
        // not be reached or written) rather than never (another file holds its place...).
        QString why;
        bool mayComeBackLater = false;
        bool back() const { return state != State::NotBack; }
    };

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

    Source sourceBack(const RunSummary::File &file)
    {
        using State = Source::State;
        const QMutexLocker locked(&m_trashLock);
        Source source;
        if (!file.trashing) {
            const std::optional<kit_FILE::FileIdentity> there =
                kit_Platform::identityAt(file.source);
            // Never trashed: the file read is there, or a link to it. A run ended once the trash
            // had described the file, before the step was written down, left that description.
            const bool inPlace = matches(kit_Platform::sameVersion, there, file.read) ||
                                 matches(kit_Platform::sameVersion,
                                         kit_Platform::identityAt(file.source, true), file.read);
            if (inPlace) {
                m_trash.dropDescriptionsWithoutEntry(file.source);
                source.state = State::NeverLeft;
                return source;
            }
            // Or the step's line was torn by the end of the run after the file went: it is then
            // in the trash, as read.
            if (!there && !file.kept &&
                m_trash.bringBack(file.source, file.read, originOf(file)) == Back::Done)
                source.state = State::MovedBack;
            return source;
        }
        if (file.restoring)
            dropPartlyWrittenBack(file);
        // The trash first: its move back never takes a name that is taken, and the usual case
        // then costs no look at the original path.
        const int number = file.number;
        Back back = m_trash.bringBack(file.source, file.trashed, originOf(file), file.trashEntry,
                                      [this, number] { m_progress.restoring(number); });
        if (back == Back::Done) {
            source.state = State::MovedBack;
            return source;
        }
        const std::optional<kit_FILE::FileIdentity> there = kit_Platform::identityAt(file.source);
        if (matches(kit_Platform::sameVersion, there, file.trashed)) {
            m_trash.dropDescriptionsWithoutEntry(file.source);
            m_trash.dropReservation(file.source, file.trashEntry, *there);
            source.state = State::AlreadyInPlace;
            return source;
        }
        if (there && back != Back::FolderChanged)
            back = Back::NameTaken;
        // Told apart from a name taken: the original is nowhere to be seen.
        if (back == Back::NameTaken && !m_trash.find(file.source, file.trashed, file.trashEntry))
            source.why = matches(kit_Platform::sameFile, there, file.trashed)
                             ? QStringLiteral("le fichier à sa place n'est plus l'original (taille "
                                              "ou date de modification changée) et l'original "
                                              "est introuvable dans la corbeille")
                             : whyNotBack(Back::NotFound);
        else
            source.why = whyNotBack(back);
        // What the system refused may pass, and a trash that cannot be reached may come back
        // with its disk.
        source.mayComeBackLater =
            back == Back::Failed ||
            (back == Back::NotFound && !m_trash.reachable(file.source, file.trashEntry));
        return source;
    }

    // An undo killed while it wrote the source back into a new file at its place (a disk where
    // no rename refuses a taken name) left part of it there: a file that holds the first bytes
    // of the entry still in the trash, and no more, is that part, and goes.
    void dropPartlyWrittenBack(const RunSummary::File &file)
    {
        const std::optional<kit_FILE::FileIdentity> there = kit_Platform::identityAt(file.source);
        if (!there || matches(kit_Platform::sameVersion, there, file.trashed))
            return;
        const std::optional<TrashIndex::Entry> entry =
            m_trash.find(file.source, file.trashed, file.trashEntry);
        if (entry && kit_Platform::sameContent(file.source, entry->filePath(), true))
            kit_Platform::removeFile(file.source);
    }

    // The rest of a file's undo once its source has been dealt with: its copy, what the copy
    // replaced, and the journal's note that the file is done, unless a later undo may do more.
    void finishFile(RunSummary::File &file, const Source &source)
    {
        if (!undoFile(file, source)) {
            ++m_report.leftForLater;
            return;
        }
        m_progress.fileDone(file.number);
        file.undone = true;
    }

    // What to do with the copy the run made of a file.
    enum class CopyFate {
        Remove,          // unchanged, and the original is back: it goes
        CompareFirst,    // unchanged, the original found at its place: it goes only if equal
        KeepWithSource,  // unchanged, but the original is not back: the file's only version
        KeepEdited,      // edited since the run: the user's
        KeepNotOriginal, // the original's place holds another version: the copy is the file
        Replaced,        // another file holds the copy's name now: the user's
        None,            // gone, or never made
    };

    CopyFate copyFate(const RunSummary::File &file, const Source &source,
                      const std::optional<kit_FILE::FileIdentity> &atDestination)
    {
        const bool ours = matches(kit_Platform::sameFile, atDestination, file.copy);
        if (ours && !matches(kit_Platform::unchanged, atDestination, file.copy))
            return CopyFate::KeepEdited;
        if (ours) {
            switch (source.state) {
            case Source::State::MovedBack:
                return CopyFate::Remove;
            case Source::State::AlreadyInPlace:
            case Source::State::NeverLeft:
                // Not brought back by this undo: what stands there may be another file that
                // looks the same (an inode reused, a size and time set alike).
                return CopyFate::CompareFirst;
            case Source::State::NotBack:
                return file.trashing ? CopyFate::KeepWithSource : CopyFate::KeepNotOriginal;
            }
        }
        const bool wasReplaced = std::any_of(
            file.replaced.cbegin(), file.replaced.cend(), [&](const RunSummary::Replaced &r) {
                return matches(kit_Platform::sameFile, atDestination, r.identity);
            });
        // The copy was published (its source went to the trash after): another file holds
        // its name now, an edited version saved under it, kept as the user's.
        if (atDestination && file.trashing && !wasReplaced)
            return CopyFate::Replaced;
        return CopyFate::None;
    }

    // Undoes one file; false when something was left that a later undo may still do.
    bool undoFile(const RunSummary::File &file, const Source &source)
    {
        bool done = !source.mayComeBackLater;
        // The copy goes only while it is exactly what the run made, and only once the original
        // is back: otherwise it may be the last version of the file there is.
        const bool folderLost =
            !m_lostFolder.isEmpty() && file.destination.startsWith(m_lostFolder);
        const std::optional<kit_FILE::FileIdentity> atDestination =
            folderLost ? std::nullopt : kit_Platform::identityAt(file.destination);
        CopyFate fate = copyFate(file, source, atDestination);
        // What this undo did not bring back itself is the original only if it holds the copy's
        // bytes: another file may have taken its inode, its size and its time.
        const bool impostor = fate == CopyFate::CompareFirst &&
                              !kit_Platform::sameContent(file.destination, file.source);
        if (impostor) {
            fate = CopyFate::KeepWithSource;
            refuse(file.source,
                   QStringLiteral("le fichier à sa place n'a pas le même contenu que sa copie ; "
                                  "sa copie %1 est gardée")
                       .arg(file.destination));
        } else {
            count(file, source);
        }
        if (!source.back() && !source.why.isEmpty()) {
            // Said with the source, so that the user knows where the file is.
            const QString kept =
                fate == CopyFate::KeepWithSource
                    ? QStringLiteral(" ; sa copie %1 est gardée").arg(file.destination)
                    : QString();
            refuse(file.source, source.why + kept);
        }
        switch (fate) {
        case CopyFate::Remove:
        case CopyFate::CompareFirst:
            done = removeCopy(file) && done;
            break;
        case CopyFate::KeepEdited:
            refuse(file.destination,
                   QStringLiteral("la copie a été modifiée depuis le rangement ; elle est gardée"));
            break;
        case CopyFate::KeepNotOriginal:
            refuse(file.source,
                   (kit_Platform::identityAt(file.source)
                        ? QStringLiteral("l'original a changé depuis le rangement ; sa copie %1 "
                                         "est gardée")
                        // Left in place, its original may since have been removed as the
                        // second of two.
                        : QStringLiteral("l'original n'est plus à sa place ; sa copie %1 est "
                                         "gardée"))
                       .arg(file.destination));
            break;
        case CopyFate::Replaced:
            refuse(file.destination,
                   QStringLiteral("la copie a été remplacée depuis le rangement ; le fichier est "
                                  "gardé"));
            break;
        case CopyFate::KeepWithSource: // said with its original, above
        case CopyFate::None:
            break;
        }
        return folderLost || (bringBackReplaced(file) && done);
    }

    // Only what this undo moved counts as put back; the others are named apart.
    void count(const RunSummary::File &file, const Source &source)
    {
        switch (source.state) {
        case Source::State::MovedBack:
            ++m_report.putBack;
            break;
        case Source::State::AlreadyInPlace:
            ++m_report.alreadyInPlace;
            break;
        case Source::State::NeverLeft:
            if (file.kept)
                ++m_report.neverLeft;
            else
                ++m_report.notTrashed;
            break;
        case Source::State::NotBack:
            break;
        }
    }

    // False when the copy is still there, unchanged, for a later undo to remove.
    bool removeCopy(const RunSummary::File &file)
    {
        if (m_cameBackFromAside.contains(file.number)) {
            const QString left = whyLeftAsideCopyLeft(file);
            if (!left.isEmpty())
                refuse(file.destination, left);
            return true;
        }
        const kit_Platform::Removal removal = kit_Platform::removeIfUnchanged(
            file.destination, kit_Journal::fromJournal(file.copy),
            m_asidePrefix + QString::number(file.number), kit_Journal::fromJournal(m_targetFolder));
        const QString left = whyCopyLeft(removal);
        if (left.isEmpty())
            return true;
        refuse(file.destination, left);
        // A copy still there as the run made it, kept by what may pass (a program that had it
        // open, a system error), is for a later undo to remove.
        return removal.outcome != kit_Platform::Removal::Outcome::Kept &&
               !(removal.outcome == kit_Platform::Removal::Outcome::Refused &&
                 matches(kit_Platform::unchanged, kit_Platform::identityAt(file.destination),
                         file.copy));
    }

    // What the copy replaced, the last replaced first; false when one may still come back later.
    bool bringBackReplaced(const RunSummary::File &file)
    {
        bool done = true;
        if (file.replaced.isEmpty())
            return done;
        const QMutexLocker locked(&m_trashLock);
        for (qsizetype i = file.replaced.size() - 1; i >= 0; --i) {
            const RunSummary::Replaced &replaced = file.replaced[i];
            const std::optional<kit_FILE::FileIdentity> there =
                kit_Platform::identityAt(replaced.path);
            if (matches(kit_Platform::sameVersion, there, replaced.identity))
                continue;
            const Back returned =
                there ? Back::NameTaken
                      : m_trash.bringBack(replaced.path, replaced.identity, m_targetFolder);
            if (returned == Back::Done)
                continue;
            if (returned == Back::NameTaken && !m_trash.find(replaced.path, replaced.identity))
                refuse(replaced.path,
                       QStringLiteral("le fichier remplacé est ") + whyNotBack(Back::NotFound));
            else
                refuse(replaced.path,
                       QStringLiteral("le fichier remplacé : ") + whyNotBack(returned));
            if (returned == Back::Failed ||
                (returned == Back::NotFound && !m_trash.reachable(replaced.path)))
                done = false;
        }
        return done;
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
            // The name held empty by an undo killed before the copy was renamed onto it, where
            // a rename cannot refuse a taken name: nothing to keep.
            if (there->size == 0 && !matches(kit_Platform::sameFile, there, file.copy)) {
                kit_Platform::removeFile(aside);
                continue;
            }
            if (matches(kit_Platform::sameVersion, there, file.copy) &&
                !kit_Platform::identityAt(file.destination) &&
                kit_Platform::moveBackTo(aside, file.destination, *there,
                                         kit_Journal::fromJournal(m_targetFolder)) ==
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
            // Reached at its path, through a link too: the undo acts in it by its identity.
            if (matches(kit_Platform::sameFile, kit_Platform::identityAt(folder.path, true),
                        folder.identity))
                continue;
            const QString was = kit::withoutTrailingSeparator(folder.path, kit::nativePathStyle);
            const QString now = renamedTo(was, folder.identity);
            if (now.isEmpty()) {
                m_report.notes << QStringLiteral("Le dossier %1 est introuvable : ce qu'il "
                                                 "contient n'a pas pu être annulé.")
                                      .arg(folder.path);
                // What stands at its path now is not the run's: nothing is looked for there.
                m_lostFolder = was + u'/';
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
        for (const QString &name : kit_Platform::namesIn(parent)) {
            const QString candidate = parent + name;
            if (matches(kit_Platform::sameFile, kit_Platform::identityAt(candidate), identity))
                return candidate;
        }
        return QString();
    }

    void removeFolder(const RunSummary::Folder &folder)
    {
        const std::optional<kit_FILE::FileIdentity> there = kit_Platform::identityAt(folder.path);
        if (!matches(kit_Platform::sameFile, there, folder.identity))
            return; // gone, or another folder now: not the run's to remove
        if (kit_Platform::removeEmptyFolder(folder.path, kit_Journal::fromJournal(folder.identity)))
            m_report.foldersRemoved << folder.path;
        else
            m_report.notes
                << QStringLiteral("Le dossier %1 est gardé : il n'est pas vide.").arg(folder.path);
    }

    Pending &m_pending;
    kit_Journal::UndoProgress m_progress;
    JournalIdentity m_targetFolder; // device and inode, when known
    QString m_lostFolder;           // a folder of the run's that is nowhere to be found
    const QString m_asidePrefix =
        QStringLiteral(".rangeur-undo-%1-").arg(QRandomGenerator::global()->generate64(), 0, 36);
    QSet<int> m_cameBackFromAside; // file numbers
    QMutex m_trashLock;            // the trash index, shared by the two stages
    TrashIndex m_trash;
    Report m_report;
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
        case kit_Journal::OpenedJournal::State::Undoing:
            search.outcome = Search::Outcome::Undoing;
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

Report undo(Pending &pending)
{
    return Undoer(pending).run();
}

} // namespace kit_Undo
