#pragma once

#include "kit_JournalText.h"
#include "kit_MoveQueue.h"

#include <QFile>
#include <QSet>
#include <QString>
#include <QStringList>
#include <memory>
#include <mutex>
#include <optional>

// The journals of the filing runs, in the application directory beside the settings: each run
// writes one as it goes, so that it can be undone later (kit_Undo).
namespace kit_Journal {

// Where the journals live: "JOURNAUX/" in the application directory.
QString folder();
// How many runs are kept; older journals are dropped when a run begins its own.
constexpr int kKeptRuns = 20;

// Loads what a run's first record needs from the system (the local time zone), at a moment
// when no one waits, so that the run does not.
void warmUp();

kit::JournalIdentity toJournal(const kit_FILE::FileIdentity &id);
kit_FILE::FileIdentity fromJournal(const kit::JournalIdentity &id);
// What a path holds now against what the journal wrote down, by one of the platform's rules:
// kit_Platform::sameFile, sameVersion (a source, which a move to the trash and back keeps) or
// unchanged (a copy to be removed).
using IdentityRule = bool (*)(const kit_FILE::FileIdentity &, const kit_FILE::FileIdentity &);
bool matches(IdentityRule rule, const std::optional<kit_FILE::FileIdentity> &at,
             const kit::JournalIdentity &id);

// The journal of one filing run. Nothing is written until the first file is about to be
// published: a run that moves nothing leaves no journal. Each record is one write of one line,
// made before the step it announces (but for a source the trash refused, written once that is
// known: until then the trashing announced stands, and the undo finds the source in place all
// the same); the file stays locked while the run lasts, so that no undo
// starts on a run still going on. A record that cannot be written (a full disk, a folder that
// cannot be made) never stops the run: the files still go to the trash, and failed() tells that
// the run cannot be undone in full.
class RunJournal final : public kit_FILE::RunRecorder {
public:
    // `madeFolders`: the folders the run made for its target, outermost first.
    RunJournal(const QString &target, const QStringList &madeFolders);
    ~RunJournal() override;
    RunJournal(const RunJournal &) = delete;
    RunJournal &operator=(const RunJournal &) = delete;

    void copying(int file, const QString &source, const kit_FILE::FileIdentity &read,
                 const QString &destination, const kit_FILE::FileIdentity &copy) override;
    void replacing(int file, const QString &destination,
                   const kit_FILE::FileIdentity &occupant) override;
    void trashing(int file, const kit_FILE::FileIdentity &entry, const kit_FILE::FileIdentity &copy,
                  const QString &trashEntry) override;
    void kept(int file, const kit_FILE::FileIdentity &copy) override;

    bool failed() const;
    // Why, in French, once failed().
    QString whyFailed() const;
    // The journal's file, once it has one.
    QString path() const;

private:
    void write(const kit::JournalRecord &record);
    bool open();
    // True when the folder's record is written already; notes it otherwise.
    bool isNoted(const QString &origin);

    mutable std::mutex m_mutex;
    QSet<QString> m_origins; // the folders of the sources, written down once each
    QByteArray m_opening;    // the header and the run's records, written with the first file's
    const QString m_folder;
    std::unique_ptr<QFile> m_file;
    QString m_path;
    bool m_failed = false;
    int m_error = 0; // the system's error number behind the failure, when it gave one
};

// The journals there are, newest first.
QStringList journalPaths();

// A journal opened for its undo, and locked for as long as it is open.
struct OpenedJournal {
    enum class State {
        Ready,
        Busy,       // its run is still going on
        Undoing,    // another undo of it is going on
        Unreadable, // not a journal, or not a file that can be read and written
    };
    State state = State::Unreadable;
    QString path;
    std::unique_ptr<QFile> file;
    kit::JournalReading reading;
    QString problem; // with Unreadable, why, in French
};
OpenedJournal openForUndo(const QString &path);

// Appends the undo's progress; false when it could not be written.
bool append(OpenedJournal &journal, const kit::JournalRecord &record);

// The undo's progress in its run's journal: the start of an undo, each file it is done with,
// its end. A record that cannot be written never stops the undo: lost() tells it, with the
// system's error number behind the first one lost.
class UndoProgress {
public:
    explicit UndoProgress(OpenedJournal &journal) : m_journal(journal) {}
    // Written before the first copy is taken aside under a name that starts with `asidePrefix`:
    // an undo killed meanwhile leaves a copy that the next one knows to look for.
    void began(const QString &asidePrefix);
    // The file is about to be written back into a new file at its place.
    void restoring(int file);
    // The file is back, or reported for good: no later undo looks at it again.
    void fileDone(int file);
    // Every file of the run is done.
    void finished();
    bool lost() const { return m_lost; }
    int error() const { return m_error; }

private:
    void write(const kit::JournalRecord &record);

    std::mutex m_mutex; // the two stages of an undo both write
    OpenedJournal &m_journal;
    bool m_lost = false;
    int m_error = 0;
};

// A journal that cannot be read is set aside under another name, so that it no longer stands
// in the way of the runs before it; it is kept for whoever wants to look at it.
void setAside(const QString &path);

} // namespace kit_Journal
