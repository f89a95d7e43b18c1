#include "kit_SaveFile.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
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
        const int error = info.isDir() ? EISDIR : EINVAL;
        return {true, false, {}, systemText(error), error};
    }
    QFile file(path);
    errno = 0;
    if (!file.open(QIODevice::ReadOnly))
        return readFailure(file, errno);
    QByteArray data = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return readFailure(file, errno);
    return {true, true, std::move(data), {}, 0};
}

PreparedFile::PreparedFile(const QString &path, const QByteArray &data) : m_path(path)
{
    // Qt words this one itself, with no system error behind it.
    if (QFileInfo(path).isDir()) {
        m_written = saveFailure(systemText(EISDIR), EISDIR);
        return;
    }
    m_file = std::make_unique<QSaveFile>(path);
    errno = 0;
    if (!m_file->open(QIODevice::WriteOnly)) {
        m_written = saveFailure(m_file->errorString(), errno);
        m_file.reset();
        return;
    }
    // Qt 6.4's commit() can miss a failure of the data still in its buffer and publish an empty
    // file, so the buffer is flushed and checked first.
    if (m_file->write(data) != data.size() || !m_file->flush()) {
        const int error = errno;
        m_written = saveFailure(m_file->errorString(), error);
        m_file->cancelWriting();
        m_file.reset();
        return;
    }
    m_written = {true, {}, 0};
}

PreparedFile::~PreparedFile()
{
    if (m_file)
        m_file->cancelWriting(); // its temporary file goes; the file stays as it was
}

int PreparedFile::handle() const
{
    return m_file ? int(m_file->handle()) : -1;
}

SaveResult PreparedFile::commit()
{
    if (!m_file)
        return m_written.ok ? saveFailure(systemText(EBADF), EBADF) : m_written;
    errno = 0;
    const bool committed = m_file->commit();
    const SaveResult result =
        committed ? SaveResult{true, {}, 0} : saveFailure(m_file->errorString(), errno);
    m_file.reset();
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
