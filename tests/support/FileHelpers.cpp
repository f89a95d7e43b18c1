/*
 * Helpers that make files for tests and read them back. makeFile sets a known mode and times,
 * including nanoseconds, and identityOf reads the device, inode, size and modification time back
 * through stat, so a copy can be compared with its source. Latin1NamedFile writes and unlinks its
 * file through the raw byte name, which text paths cannot reach.
 */
#include "FileHelpers.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

void makeFile(const QString &path, const QByteArray &content, int mode, std::time_t mtime)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size())
        qFatal("cannot write %s", qPrintable(path));
    file.close();
    const QByteArray name = QFile::encodeName(path);
    // The access time is 100 seconds before the modification time, and the modification time
    // carries 123456789 ns, so a copy that drops either the nanoseconds or the distinction between
    // the two times shows up.
    const struct timespec times[2] = {{mtime - 100, 0}, {mtime, 123456789}};
    if (::chmod(name.constData(), mode_t(mode)) != 0 ||
        ::utimensat(AT_FDCWD, name.constData(), times, 0) != 0)
        qFatal("cannot set the mode or time of %s", qPrintable(path));
}

kit_FILE::FileIdentity identityOf(const QString &path)
{
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        qFatal("cannot stat %s", qPrintable(path));
    return {quint64(st.st_dev), quint64(st.st_ino), qint64(st.st_size), qint64(st.st_mtim.tv_sec),
            qint64(st.st_mtim.tv_nsec)};
}

Latin1NamedFile::Latin1NamedFile(const QString &folder)
    : m_folder(folder), m_path(QFile::encodeName(folder) + "/caf\xe9.txt")
{}

Latin1NamedFile::~Latin1NamedFile()
{
    ::unlink(m_path.constData());
}

bool Latin1NamedFile::create(const QByteArray &content)
{
    // O_EXCL makes creation fail when the name already exists, so an existing file is never
    // overwritten.
    const int fd = ::open(m_path.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    bool ok = fd >= 0 && ::write(fd, content.constData(), size_t(content.size())) == content.size();
    if (!ok)
        m_error = QString::fromLocal8Bit(std::strerror(errno));
    // A failed close is reported only when the write succeeded, so the first error's text is the
    // one kept.
    if (fd >= 0 && ::close(fd) != 0 && ok) {
        m_error = QString::fromLocal8Bit(std::strerror(errno));
        ok = false;
    }
    return ok;
}
