// Reads and writes that go on to the end (either may do less than asked at any point of a
// file), and the one way to make a new file of our own.
#include "posix_files.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <limits>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace kit_Platform::posix {

namespace {

bool isHardWriteError(int error)
{
    return error == ENOSPC || error == EDQUOT || error == EFBIG || error == EIO;
}

} // namespace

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

bool keepModeAndTimes(int fd, const struct stat &source)
{
    // Permission bits only: a set-user-ID bit must not survive a copy now owned by us.
    if (::fchmod(fd, source.st_mode & 0777) != 0 && errno != EPERM)
        return false;
    const struct timespec times[2] = {source.st_atim, source.st_mtim};
    (void)::futimens(fd, times);
    return true;
}

// Copies the bytes from offset to end (or to the end of the source, if it comes first) to the
// same place in the copy: in the kernel where it can, by plain reads and writes otherwise,
// which are needed across file systems.
bool copyRange(int in, int out, off_t offset, off_t end)
{
    bool inKernel = true;
    std::unique_ptr<char[]> buffer;
    constexpr size_t bufferSize = 256 * 1024;
    while (offset < end) {
        const size_t wanted = size_t(std::min<off_t>(end - offset, off_t(1) << 30));
        if (inKernel) {
            loff_t inOffset = offset;
            loff_t outOffset = offset;
            const ssize_t n = ::copy_file_range(in, &inOffset, out, &outOffset, wanted, 0);
            if (n > 0) {
                offset += n;
                continue;
            }
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0 && isHardWriteError(errno))
                return false;
            // Not offered here, or 0 where some file systems cannot copy in the kernel: reading
            // tells the end of the file from that.
            inKernel = false;
            continue;
        }
        if (!buffer)
            buffer.reset(new char[bufferSize]);
        const ssize_t n = ::pread(in, buffer.get(), std::min(wanted, bufferSize), offset);
        if (n == 0)
            return true;
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        if (writeFully(out, buffer.get(), size_t(n), offset) != 0)
            return false;
        offset += n;
    }
    return true;
}

bool copyWhole(int in, int out)
{
    return copyRange(in, out, 0, std::numeric_limits<off_t>::max());
}

} // namespace kit_Platform::posix
