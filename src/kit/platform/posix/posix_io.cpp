// Reads and writes that go on to the end (either may do less than asked at any point of a
// file), and the one way to make a new file of our own.
#include "posix_files.h"

#include <cerrno>
#include <fcntl.h>
#include <memory>
#include <unistd.h>

namespace kit_Platform::posix {

ssize_t readFully(int fd, char *data, size_t size, off_t offset)
{
    size_t got = 0;
    while (got < size) {
        const ssize_t n = ::pread(fd, data + got, size - got, offset + off_t(got));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return -1;
        if (n == 0)
            break;
        got += size_t(n);
    }
    return ssize_t(got);
}

int writeFully(int fd, const char *data, size_t size, off_t offset)
{
    while (size > 0) {
        const ssize_t n = ::pwrite(fd, data, size, offset);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return -1;
        if (n == 0) {
            errno = ENOSPC;
            return -1;
        }
        data += n;
        size -= size_t(n);
        offset += n;
    }
    return 0;
}

int newUnnamedFile(int folder, const char *at, mode_t mode)
{
    if (namedTemporaryFileForced()) {
        errno = EOPNOTSUPP;
        return -1;
    }
    const int fd = ::openat(folder, at, O_TMPFILE | O_WRONLY | O_CLOEXEC, mode);
    // The file systems that take no unnamed file say so in one of these ways.
    if (fd < 0 && (errno == EISDIR || errno == EINVAL))
        errno = EOPNOTSUPP;
    return fd;
}

int newNamedFile(int folder, const char *name, mode_t mode)
{
    return ::openat(folder, name, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY,
                    mode);
}

bool copyWhole(int in, int out)
{
    constexpr size_t chunk = 256 * 1024;
    const std::unique_ptr<char[]> buffer(new char[chunk]);
    for (off_t offset = 0;;) {
        const ssize_t got = readFully(in, buffer.get(), chunk, offset);
        if (got < 0 || (got > 0 && writeFully(out, buffer.get(), size_t(got), offset) != 0))
            return false;
        if (got == 0)
            return true;
        offset += got;
    }
}

} // namespace kit_Platform::posix
