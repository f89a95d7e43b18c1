/*
 * Flushes a file's data to disk with fdatasync, retrying when a signal interrupts it; returns 0,
 * or the errno on failure.
 */
#include "kit_Platform.h"

#include <cerrno>
#include <unistd.h>

namespace kit_Platform {

int syncFileData(int fd)
{
    int result;
    do
        result = ::fdatasync(fd);
    while (result != 0 && errno == EINTR);
    return result == 0 ? 0 : errno;
}

} // namespace kit_Platform
