#pragma once

#include <QByteArray>
#include <QString>
#include <memory>

namespace kit_Platform {
class NewContent;
}

namespace kit {

struct SaveResult {
    bool ok = false;
    QString errorText;   // the system's reason when it failed, for the caller's own message
    int systemError = 0; // the system's error number when it failed, 0 when unknown
};

struct ReadResult {
    bool exists = false;
    bool ok = false;     // also true for a file that does not exist: there is nothing to read
    QByteArray data;     // empty unless ok
    QString errorText;   // the system's reason when it failed
    int systemError = 0; // the system's error number when it failed, 0 when unknown
};

// Reads a file of our own whole. Only a regular file is read: a FIFO would block the window and
// a device might never end.
[[nodiscard]] ReadResult readWholeFile(const QString &path);

// Replaces the file's whole content through a temporary file renamed over it, so that a failed
// write (a full disk, an unwritable folder) leaves the old file as it was.
[[nodiscard]] SaveResult saveWholeFile(const QString &path, const QByteArray &data);

// The same, but a regular file that already holds exactly these bytes is left alone: each
// write waits for the disk, which is most of the cost of closing the window.
[[nodiscard]] SaveResult saveWholeFileIfChanged(const QString &path, const QByteArray &data);

// True when the path names a regular file that already holds exactly these bytes.
bool fileHolds(const QString &path, const QByteArray &data);

// A whole new content written beside its file and handed to the system, not yet on the disk
// nor under the file's name: a write that fails is known at once, while the wait for the disk
// (sync, or commit) can come later, or on another thread than the one that wrote it (one thread
// at a time). Dropped without a commit, it leaves the file as it was. A link is followed: the
// file it leads to gets the content.
class PreparedFile {
public:
    PreparedFile(const QString &path, const QByteArray &data);
    ~PreparedFile();
    PreparedFile(const PreparedFile &) = delete;
    PreparedFile &operator=(const PreparedFile &) = delete;

    const QString &path() const { return m_path; }
    // How the write went; nothing more can be done with a file whose write failed.
    const SaveResult &written() const { return m_written; }
    // Whether commit() would wait for the disk: only for a file that replaces one holding
    // something (kit_Platform::NewContent::needsSync).
    bool needsSync() const;
    // Waits for the disk now where needed, so that commit() no longer has to.
    [[nodiscard]] SaveResult sync();
    // On the disk, then under the file's name: the old content stays whole until then.
    [[nodiscard]] SaveResult commit();

private:
    // Why nothing can be done once the content is gone: its write's failure, or a step again.
    SaveResult nothingLeft() const;
    QString m_path;
    std::unique_ptr<kit_Platform::NewContent> m_content;
    SaveResult m_written;
};

} // namespace kit
