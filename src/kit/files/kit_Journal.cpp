#include "kit_Journal.h"

#include "kit_Paths.h"
#include "kit_Platform.h"
#include "kit_ini.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <algorithm>
#include <cerrno>
#include <functional>

namespace kit_Journal {

namespace {

const QString kSuffix = QStringLiteral(".journal");
// A journal being made: locked under this name, then given its own.
const QString kNewSuffix = QStringLiteral(".nouveau");
const QString kNameTime = QStringLiteral("yyyyMMdd-HHmmss-zzz");

kit::JournalRecord record(kit::JournalRecord::Kind kind, int file = -1)
{
    kit::JournalRecord r;
    r.kind = kind;
    r.file = file;
    return r;
}

bool writeWhole(QFile &file, const QByteArray &bytes)
{
    // Unbuffered: one write of the whole text, on disk as far as the system is concerned once
    // it returns, whatever ends the program after.
    return file.write(bytes) == bytes.size();
}

// The folder's entries, one listing for the whole opening. Without QDir's name filters, which
// compile a regular expression for each listing: more work than filing a small document.
QStringList entriesIn(const QString &dir)
{
    return QDir(dir).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden,
                               QDir::NoSort);
}

// The journals among ENTRIES of DIR, newest first (the names sort as the runs began).
QStringList journalPathsAmong(const QString &dir, const QStringList &entries)
{
    QStringList names;
    for (const QString &name : entries)
        if (name.endsWith(kSuffix, Qt::CaseInsensitive))
            names << name;
    std::sort(names.begin(), names.end(), std::greater<>());
    QStringList paths;
    paths.reserve(names.size());
    const QDir folder(dir);
    for (const QString &name : names)
        paths << folder.filePath(name);
    return paths;
}

// The run's own journal is never among those dropped, whatever its name says.
void dropOldJournals(const QString &dir, const QStringList &entries, const QString &own)
{
    QStringList paths = journalPathsAmong(dir, entries);
    paths.removeAll(own);
    for (qsizetype i = kKeptRuns - 1; i < paths.size(); ++i)
        QFile::remove(paths[i]);
    // A run killed while making its journal left it under its first name: gone once no one
    // holds its lock.
    const QDir folder(dir);
    for (const QString &name : entries) {
        if (!name.endsWith(kSuffix + kNewSuffix, Qt::CaseInsensitive))
            continue;
        QFile left(folder.filePath(name));
        if (left.open(QIODevice::ReadOnly) && kit_Platform::lockOpenFile(int(left.handle())))
            QFile::remove(left.fileName());
    }
}

// The time a new journal is named by: now, or just after the newest journal when the clock has
// been set back since, so that the names still sort as the runs began.
QDateTime nameTime(const QString &dir, const QStringList &entries)
{
    QDateTime time = QDateTime::currentDateTimeUtc();
    const QStringList paths = journalPathsAmong(dir, entries);
    if (paths.isEmpty())
        return time;
    // Names written with the same fixed-width digits sort as their times: only a name at or
    // after now needs reading.
    const QString newestName = QFileInfo(paths.first()).fileName().left(kNameTime.size());
    if (newestName < time.toString(kNameTime))
        return time;
    const QDateTime named = QDateTime::fromString(newestName, kNameTime);
    const QDateTime newest(named.date(), named.time(), Qt::UTC);
    if (newest.isValid() && newest >= time)
        time = newest.addMSecs(1);
    return time;
}

} // namespace

QString folder()
{
    return kit_ini::GetAppDir() + QStringLiteral("JOURNAUX/");
}

void warmUp()
{
    (void)QDateTime::currentDateTime().offsetFromUtc();
}

kit::JournalIdentity toJournal(const kit_FILE::FileIdentity &id)
{
    return {id.device,
            id.inode,
            id.size,
            id.modifiedSeconds,
            id.modifiedNanoseconds,
            id.changedSeconds,
            id.changedNanoseconds};
}

kit_FILE::FileIdentity fromJournal(const kit::JournalIdentity &id)
{
    return {id.device,
            id.inode,
            id.size,
            id.modifiedSeconds,
            id.modifiedNanoseconds,
            id.changedSeconds,
            id.changedNanoseconds};
}

bool matches(IdentityRule rule, const std::optional<kit_FILE::FileIdentity> &at,
             const kit::JournalIdentity &id)
{
    return at && rule(*at, fromJournal(id));
}

RunJournal::RunJournal(const QString &target, const QStringList &madeFolders)
    : m_folder(folder()) // here, on the window's thread: the records come from the queue's
{
    kit::JournalRecord run = record(kit::JournalRecord::Kind::Run);
    run.started = QDateTime::currentDateTime();
    run.path = target;
    // Found by its identity once renamed, whether the run made it or not.
    if (const std::optional<kit_FILE::FileIdentity> id = kit_Platform::identityAt(target)) {
        run.identity.device = id->device;
        run.identity.inode = id->inode;
    }
    m_opening = kit::journalHeader() + kit::journalLine(run);
    for (const QString &made : madeFolders) {
        const std::optional<kit_FILE::FileIdentity> id = kit_Platform::identityAt(made);
        if (!id)
            continue;
        kit::JournalRecord r = record(kit::JournalRecord::Kind::Folder);
        r.path = made;
        r.identity.device = id->device;
        r.identity.inode = id->inode;
        m_opening += kit::journalLine(r);
    }
}

RunJournal::~RunJournal() = default;

bool RunJournal::open()
{
    const QString &dir = m_folder;
    errno = 0;
    if (!QDir().mkpath(dir)) {
        m_error = errno;
        return false;
    }
    // Listed before this run's journal exists: what is pruned below is the others'.
    const QStringList entries = entriesIn(dir);
    // Named by the time in UTC, so that the names sort as the runs began.
    const QString stem = dir + nameTime(dir, entries).toString(kNameTime) + u'-' +
                         QString::number(QCoreApplication::applicationPid());
    for (int attempt = 0; attempt < 100 && !m_file; ++attempt) {
        const QString path =
            stem + (attempt ? u'-' + QString::number(attempt) : QString()) + kSuffix;
        // Locked before it has its name: an undo never finds it empty and unlocked, which it
        // would take for a damaged journal.
        auto file = std::make_unique<QFile>(path + kNewSuffix);
        errno = 0;
        if (!file->open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered |
                        QIODevice::NewOnly)) {
            m_error = errno;
            if (!file->exists())
                return false; // not a name already taken: the folder takes no file
            continue;
        }
        kit_Platform::lockOpenFile(int(file->handle()));
        // Never over another journal: the rename fails where the name is taken.
        if (!QDir().rename(file->fileName(), path)) {
            QFile::remove(file->fileName());
            continue;
        }
        m_file = std::move(file);
        m_path = path;
    }
    if (!m_file)
        return false;
    dropOldJournals(m_folder, entries, m_path);
    return true;
}

void RunJournal::write(const kit::JournalRecord &r)
{
    const std::lock_guard lock(m_mutex);
    QByteArray bytes = kit::journalLine(r);
    if (!m_file) {
        if (m_failed)
            return; // no journal could be made: the run goes on without one
        if (!open()) {
            m_failed = true;
            return;
        }
        bytes.prepend(m_opening);
    }
    errno = 0;
    if (!writeWhole(*m_file, bytes)) {
        m_error = errno;
        m_failed = true;
    }
}

void RunJournal::copying(int file, const QString &source, const kit_FILE::FileIdentity &read,
                         const QString &destination, const kit_FILE::FileIdentity &copy)
{
    // The folder a source is read from is written down once, as it is now: the undo puts the
    // file back only into that very folder, never into another put at its path since.
    const QString from = kit::folderPart(source, kit::nativePathStyle);
    if (!from.isEmpty() && !isNoted(from)) {
        kit::JournalRecord origin = record(kit::JournalRecord::Kind::Origin);
        origin.path = from;
        if (const std::optional<kit_FILE::FileIdentity> id = kit_Platform::identityAt(from, true)) {
            origin.identity.device = id->device;
            origin.identity.inode = id->inode;
            write(origin);
        }
    }
    kit::JournalRecord r = record(kit::JournalRecord::Kind::Copying, file);
    r.path = source;
    r.identity = toJournal(read);
    r.destination = destination;
    r.copy = toJournal(copy);
    write(r);
}

bool RunJournal::isNoted(const QString &origin)
{
    const std::lock_guard lock(m_mutex);
    if (m_origins.contains(origin))
        return true;
    m_origins.insert(origin);
    return false;
}

void RunJournal::replacing(int file, const QString &destination,
                           const kit_FILE::FileIdentity &occupant)
{
    kit::JournalRecord r = record(kit::JournalRecord::Kind::Replacing, file);
    r.path = destination;
    r.identity = toJournal(occupant);
    write(r);
}

void RunJournal::trashing(int file, const kit_FILE::FileIdentity &entry,
                          const kit_FILE::FileIdentity &copy, const QString &trashEntry)
{
    kit::JournalRecord r = record(kit::JournalRecord::Kind::Trashing, file);
    r.identity = toJournal(entry);
    r.copy = toJournal(copy);
    r.trashEntry = trashEntry;
    write(r);
}

void RunJournal::kept(int file, const kit_FILE::FileIdentity &copy)
{
    kit::JournalRecord r = record(kit::JournalRecord::Kind::Kept, file);
    r.copy = toJournal(copy);
    write(r);
}

bool RunJournal::failed() const
{
    const std::lock_guard lock(m_mutex);
    return m_failed;
}

QString RunJournal::whyFailed() const
{
    const std::lock_guard lock(m_mutex);
    return kit_FILE::WhySystemFailed(m_error);
}

QString RunJournal::path() const
{
    const std::lock_guard lock(m_mutex);
    return m_path;
}

QStringList journalPaths()
{
    const QString dir = folder();
    return journalPathsAmong(dir, entriesIn(dir));
}

OpenedJournal openForUndo(const QString &path)
{
    OpenedJournal journal;
    journal.path = path;
    auto file = std::make_unique<QFile>(path);
    if (QFileInfo(path).isDir()) {
        journal.problem = QStringLiteral("un dossier porte son nom");
        return journal;
    }
    if (!file->open(QIODevice::ReadWrite | QIODevice::Append | QIODevice::Unbuffered)) {
        journal.problem = file->errorString();
        return journal;
    }
    if (!kit_Platform::lockOpenFile(int(file->handle()))) {
        // An undo writes down that it began before anything else; a run that is still going
        // on has no undo in its journal yet.
        file->seek(0);
        const kit::JournalReading reading = kit::readJournal(file->readAll());
        const bool undoing = std::any_of(reading.records.cbegin(), reading.records.cend(),
                                         [](const kit::JournalRecord &r) {
                                             return r.kind == kit::JournalRecord::Kind::Undoing;
                                         });
        journal.state = undoing ? OpenedJournal::State::Undoing : OpenedJournal::State::Busy;
        return journal;
    }
    // A journal holds a few hundred bytes a file; anything much larger is not one of ours.
    constexpr qint64 largest = qint64(1) << 30;
    if (file->size() > largest) {
        journal.problem = QStringLiteral("il est bien trop grand pour être un journal");
        return journal;
    }
    // Opened for appending, it stands at its end.
    file->seek(0);
    const QByteArray text = file->readAll();
    journal.reading = kit::readJournal(text);
    if (!journal.reading.recognised) {
        journal.problem = QStringLiteral("ce n'est pas un journal de rangement");
        return journal;
    }
    // The undo's progress follows on a line of its own, even after a torn last line.
    if (!text.isEmpty() && !text.endsWith('\n') && !writeWhole(*file, QByteArrayLiteral("\n"))) {
        journal.problem = file->errorString();
        return journal;
    }
    journal.file = std::move(file);
    journal.state = OpenedJournal::State::Ready;
    return journal;
}

bool append(OpenedJournal &journal, const kit::JournalRecord &record)
{
    errno = 0; // what the caller reads when it failed
    return journal.file && writeWhole(*journal.file, kit::journalLine(record));
}

void UndoProgress::write(const kit::JournalRecord &record)
{
    const std::lock_guard lock(m_mutex);
    if (!append(m_journal, record) && !m_lost) {
        m_lost = true;
        m_error = errno;
    }
}

void UndoProgress::began(const QString &asidePrefix)
{
    kit::JournalRecord undoing;
    undoing.kind = kit::JournalRecord::Kind::Undoing;
    undoing.path = asidePrefix;
    write(undoing);
}

void UndoProgress::restoring(int file)
{
    kit::JournalRecord r;
    r.kind = kit::JournalRecord::Kind::Restoring;
    r.file = file;
    write(r);
}

void UndoProgress::fileDone(int file)
{
    kit::JournalRecord done;
    done.kind = kit::JournalRecord::Kind::Undone;
    done.file = file;
    write(done);
}

void UndoProgress::finished()
{
    kit::JournalRecord finished;
    finished.kind = kit::JournalRecord::Kind::Finished;
    write(finished);
}

void setAside(const QString &path)
{
    QDir().rename(path, path + QStringLiteral(".illisible"));
}

} // namespace kit_Journal
