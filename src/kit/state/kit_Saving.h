#pragma once

#include "kit_SaveFile.h"

#include <QByteArray>
#include <QString>
#include <functional>
#include <future>
#include <memory>
#include <vector>

// Our own files written without waiting for the disk once per file, nor before the work that
// does not need it: each wait for the disk is what most of a save costs.
namespace kit_Saving {

// Raises the error for a file that could not be written (it throws).
using Raise = std::function<void(const kit::SaveResult &failure)>;

// Files saved together, in the order added. Each is written beside its file when added; commit()
// then waits for the disk for all of them at once (their waits overlap, and on most file systems
// the first carries the others) before each takes its name, in order. A failure ends the batch
// there: the files before it have their new content, the others keep their old one.
class Batch {
public:
    Batch() = default;
    ~Batch(); // what was not committed is dropped
    Batch(const Batch &) = delete;
    Batch &operator=(const Batch &) = delete;

    // Writes the file now; when that fails, commits the files added before, then raises.
    void add(const QString &path, const QByteArray &data, const Raise &raise);
    // Raises the first failure, once the files before it are committed.
    void commit();

private:
    struct Entry {
        std::unique_ptr<kit::PreparedFile> file;
        Raise raise;
    };
    std::vector<Entry> m_files;
};

// A file written now and committed on a thread of its own: the caller goes on at once, and
// whoever needs the file on the disk waits for it then.
class Background {
public:
    Background(const QString &path, const QByteArray &data);
    ~Background(); // waits for the commit
    Background(const Background &) = delete;
    Background &operator=(const Background &) = delete;

    const QString &path() const { return m_path; }
    // How the write went, at once; a failed write is never committed.
    const kit::SaveResult &written() const { return m_written; }
    // Waits for the commit; from any thread, the same result for every caller.
    const kit::SaveResult &committed() const;

private:
    QString m_path;
    kit::SaveResult m_written;
    std::shared_future<kit::SaveResult> m_committed;
};

// Tests: called on the committing thread of a Background just before its commit.
void setBeforeBackgroundCommit(std::function<void(const QString &path)> hook);

} // namespace kit_Saving
