/*
 * Reads and replaces whole files. readWholeFile returns the bytes or an error number with its
 * text. PreparedFile writes new content through kit_Platform::NewContent at construction, leaving
 * the wait for the disk (sync) and the renaming into place (commit) as later steps. Once a step
 * fails or commit has run, the content is dropped and any later step reports nothingLeft().
 * saveWholeFile runs both steps at once, and saveWholeFileIfChanged first compares with the disk
 * so an identical file is not rewritten.
 */
#include "kit_SaveFile.h"

#include "kit_Platform.h"

#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstring>

namespace kit {

namespace {

// Qt reports the reason as text only; the number behind it is the system's last error, read at
// once, so that the caller can word it in the user's language.
QString systemText(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

ReadResult readFailure(const QFile &file, int error)
{
    return {true, false, {}, file.errorString(), error};
}

SaveResult saveFailure(const QString &text, int error)
{
    return {false, text, error};
}

} // namespace

ReadResult readWholeFile(const QString &path)
{
    const QFileInfo info(path);
    if (!info.exists())
        return {false, true, {}, {}, 0};
    if (!info.isFile()) {
        // A folder reports EISDIR, any other non-regular entry such as a FIFO or a device EINVAL,
        // without opening it.
        const int error = info.isDir() ? EISDIR : EINVAL;
        return {true, false, {}, systemText(error), error};
    }
    QFile file(path);
    // errno is cleared so that a failure Qt leaves unexplained reports 0, unknown, rather than an
    // older error.
    errno = 0;
    if (!file.open(QIODevice::ReadOnly))
        return readFailure(file, errno);
    QByteArray data = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return readFailure(file, errno);
    return {true, true, std::move(data), {}, 0};
}

PreparedFile::PreparedFile(const QString &path, const QByteArray &data)
    : m_path(path), m_content(std::make_unique<kit_Platform::NewContent>(path))
{
    if (!m_content->write(data)) {
        m_written = saveFailure(systemText(m_content->error()), m_content->error());
        m_content.reset(); // its temporary file goes; the file stays as it was
        return;
    }
    m_written = {true, {}, 0};
}

PreparedFile::~PreparedFile() = default;

SaveResult PreparedFile::nothingLeft() const
{
    // After a successful write the content is gone only through commit() or a failed sync(), so a
    // further step gets EBADF; after a failed write it gets that write's own failure.
    return m_written.ok ? saveFailure(systemText(EBADF), EBADF) : m_written;
}

bool PreparedFile::needsSync() const
{
    return m_content && m_content->needsSync();
}

SaveResult PreparedFile::sync()
{
    if (!m_content)
        return nothingLeft();
    if (m_content->needsSync() && !m_content->sync()) {
        const SaveResult failed = saveFailure(systemText(m_content->error()), m_content->error());
        m_content.reset();
        return failed;
    }
    return {true, {}, 0};
}

SaveResult PreparedFile::commit()
{
    if (!m_content)
        return nothingLeft();
    const bool placed = m_content->putInPlace();
    const SaveResult result = placed
                                  ? SaveResult{true, {}, 0}
                                  : saveFailure(systemText(m_content->error()), m_content->error());
    // The content is dropped whether or not it was placed, so a second commit() reports EBADF
    // instead of renaming again.
    m_content.reset();
    return result;
}

SaveResult saveWholeFile(const QString &path, const QByteArray &data)
{
    PreparedFile file(path, data);
    if (!file.written().ok)
        return file.written();
    return file.commit();
}

bool fileHolds(const QString &path, const QByteArray &data)
{
    const QFileInfo info(path);
    // A size that differs already says the bytes do.
    if (!info.isFile() || info.size() != data.size())
        return false;
    const ReadResult present = readWholeFile(path);
    return present.ok && present.data == data;
}

SaveResult saveWholeFileIfChanged(const QString &path, const QByteArray &data)
{
    if (fileHolds(path, data))
        return {true, {}, 0};
    return saveWholeFile(path, data);
}

} // namespace kit
