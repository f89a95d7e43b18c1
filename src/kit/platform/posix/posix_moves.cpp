// Moves without replacing, which the copy, the trash and the undo share: none of them may
// replace a file of someone else's.
#include "posix_files.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>

namespace kit_Platform::posix {

int renameOrLinkWithoutReplacing(int fromFolder, const char *from, int toFolder, const char *to,
                                 bool *linked)
{
    *linked = false;
    if (::renameat2(fromFolder, from, toFolder, to, RENAME_NOREPLACE) == 0)
        return 0;
    if (errno != EINVAL && errno != ENOSYS)
        return -1;
    // Without RENAME_NOREPLACE a hard link refuses a taken name as well.
    if (::linkat(fromFolder, from, toFolder, to, 0) == 0) {
        *linked = true;
        return 0;
    }
    if (errno == EPERM || errno == ENOSYS)
        errno = EOPNOTSUPP;
    return -1;
}

int moveWithoutReplacing(int fromFolder, const char *from, int toFolder, const char *to)
{
    bool linked = false;
    if (renameOrLinkWithoutReplacing(fromFolder, from, toFolder, to, &linked) == 0) {
        // The new name holds the very file the old one held: the old one goes.
        if (linked)
            ::unlinkat(fromFolder, from, 0);
        return 0;
    }
    if (errno != EOPNOTSUPP)
        return -1;
    Fd reserved(newNamedFile(toFolder, to, 0600));
    struct stat mine {};
    if (!reserved || ::fstat(reserved.get(), &mine) != 0)
        return -1;
    const auto stillOurs = [&] {
        struct stat there {};
        return ::fstatat(toFolder, to, &there, AT_SYMLINK_NOFOLLOW) == 0 && sameFile(there, mine) &&
               there.st_size == 0;
    };
    reachStep(kit_Platform::Step::NameReserved);
    // Another program took the name from us: what it put there stays.
    if (!stillOurs()) {
        errno = EEXIST;
        return -1;
    }
    if (::renameat(fromFolder, from, toFolder, to) == 0)
        return 0;
    const int error = errno;
    if (stillOurs())
        ::unlinkat(toFolder, to, 0);
    errno = error;
    return -1;
}

} // namespace kit_Platform::posix
