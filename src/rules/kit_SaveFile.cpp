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

SaveResult saveWholeFile(const QString &path, const QByteArray &data)
{
    // Qt words this one itself, with no system error behind it.
    if (QFileInfo(path).isDir())
        return saveFailure(systemText(EISDIR), EISDIR);
    QSaveFile file(path);
    errno = 0;
    if (!file.open(QIODevice::WriteOnly))
        return saveFailure(file.errorString(), errno);
    // Qt 6.4's commit() can miss a failure of the data still in its buffer and publish an empty
    // file, so the buffer is flushed and checked first.
    if (file.write(data) != data.size() || !file.flush()) {
        const int error = errno;
        const QString reason = file.errorString();
        file.cancelWriting();
        return saveFailure(reason, error);
    }
    if (!file.commit())
        return saveFailure(file.errorString(), errno);
    return {true, {}, 0};
}

SaveResult saveWholeFileIfChanged(const QString &path, const QByteArray &data)
{
    const QFileInfo info(path);
    // A size that differs already says the bytes do.
    if (info.isFile() && info.size() == data.size()) {
        const ReadResult present = readWholeFile(path);
        if (present.ok && present.data == data)
            return {true, {}, 0};
    }
    return saveWholeFile(path, data);
}

} // namespace kit
