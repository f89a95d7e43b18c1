// What the undo of a filing run asks of the system: entries put back from the trash, and the
// run's own copies and folders removed while they are still exactly what the run made.
#include "kit_PathBytes.h"
#include "kit_Platform.h"
#include "posix_files.h"

#include <QFile>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kit_Platform {

namespace {

QByteArray bytesOf(const QString &path)
{
    return kit::bytesFromPath(path);
}

// How long a program that opened a copy as it went may keep it open before what it wrote so
// far is named again without waiting for it.
constexpr int kWaitForOpenerMs = 10000;

// A file removed while a program was opening it: the program is let in and, once it has closed
// the file (its lease can be taken again) or after a while, what the file holds is written to a
// new file at its old name where that is free, else to the trash as that file.
Removal nameAgain(int file, int dir, const QByteArray &name, const QByteArray &folderPath)
{
    using Outcome = Removal::Outcome;
    ::fcntl(file, F_SETLEASE, F_UNLCK);
    for (int waited = 0; waited < kWaitForOpenerMs; waited += 10) {
        if (::fcntl(file, F_SETLEASE, F_WRLCK) == 0) {
            ::fcntl(file, F_SETLEASE, F_UNLCK);
            break;
        }
        ::usleep(10000);
    }
    struct stat st {};
    if (::fstat(file, &st) != 0)
        return {Outcome::Refused, true};
    // A name of our own first, written whole, then the copy's name where it is free.
    const QByteArray named = name + ".rangeur-rendu";
    QByteArray taken = named;
    posix::Fd out;
    for (int attempt = 0; attempt < 100 && !out; ++attempt) {
        taken = attempt ? named + '-' + QByteArray::number(attempt) : named;
        out.reset(posix::newNamedFile(dir, taken.constData(), 0600));
        if (!out && errno != EEXIST)
            return {Outcome::Refused, true};
    }
    if (!out)
        return {Outcome::Refused, true};
    if (!posix::copyWhole(file, out.get()))
        return {Outcome::Refused, true}; // the file we made stays, with what it holds
    (void)posix::keepModeAndTimes(out.get(), st);
    if (!out.close())
        return {Outcome::Refused, true};
    if (posix::moveWithoutReplacing(dir, taken.constData(), dir, name.constData()) == 0)
        return {Outcome::Kept, true};
    kit_Platform::FileIdentity made = posix::identityOf(st);
    if (struct stat there{}; ::fstatat(dir, taken.constData(), &there, AT_SYMLINK_NOFOLLOW) == 0)
        made = posix::identityOf(there);
    return posix::moveToTrashAs(kit::pathFromBytes(folderPath + taken), made, name) ==
                   TrashResult::Trashed
               ? Removal{Outcome::Trashed, true}
               : Removal{Outcome::Kept, true};
}

// Where no rename refuses a taken name and no hard link can be made (exFAT through FUSE), no
// rename onto the name is ever made: the entry's content is written into a file made at the
// name, which replaces nothing, and the trash's entry goes only once the name is known to lead
// to that whole file. Another program that saves at the name meanwhile keeps its file, and the
// entry stays in the trash.
Restore copyBackInto(int fromDir, const QByteArray &fromName, int dir, const QByteArray &name,
                     const kit_Platform::FileIdentity &entry,
                     const std::function<void()> &writingBack)
{
    const posix::Fd in(
        ::openat(fromDir, fromName.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    struct stat read {};
    if (!in || ::fstat(in.get(), &read) != 0 || !S_ISREG(read.st_mode) ||
        !sameFile(posix::identityOf(read), entry))
        return Restore::Failed;
    // Written down first: a kill from here on may leave part of the file at its name.
    if (writingBack)
        writingBack();
    posix::Fd out(posix::newNamedFile(dir, name.constData(), 0600));
    struct stat made {};
    if (!out || ::fstat(out.get(), &made) != 0)
        return errno == EEXIST ? Restore::NameTaken : Restore::Failed;
    const auto stillOurs = [&] {
        struct stat there {};
        return ::fstatat(dir, name.constData(), &there, AT_SYMLINK_NOFOLLOW) == 0 &&
               posix::sameFile(there, made);
    };
    const auto failed = [&] {
        if (stillOurs())
            ::unlinkat(dir, name.constData(), 0);
        return Restore::Failed;
    };
    posix::reachStep(kit_Platform::Step::NameReserved);
    if (!posix::copyWhole(in.get(), out.get()))
        return failed();
    (void)posix::keepModeAndTimes(out.get(), read);
    if (::fsync(out.get()) != 0 || !out.close())
        return failed();
    // Saved over by another program meanwhile: its file keeps the name, the entry its place.
    if (!stillOurs())
        return Restore::NameTaken;
    struct stat entryNow {};
    if (::fstatat(fromDir, fromName.constData(), &entryNow, AT_SYMLINK_NOFOLLOW) == 0 &&
        sameFile(posix::identityOf(entryNow), entry))
        ::unlinkat(fromDir, fromName.constData(), 0);
    return Restore::Done;
}

} // namespace

std::optional<kit_Platform::FileIdentity> identityAt(const QString &path, bool followLinks)
{
    struct stat st {};
    const QByteArray bytes = bytesOf(path);
    if ((followLinks ? ::stat(bytes.constData(), &st) : ::lstat(bytes.constData(), &st)) != 0)
        return std::nullopt;
    return posix::identityOf(st);
}

Restore moveBackTo(const QString &from, const QString &to, const kit_Platform::FileIdentity &entry,
                   const kit_Platform::FileIdentity &folder,
                   const std::function<void()> &writingBack)
{
    const QByteArray source = bytesOf(from);
    const QByteArray target = bytesOf(to);
    posix::reachStep(kit_Platform::Step::EntryComingBack);
    const qsizetype cut = target.lastIndexOf('/');
    const qsizetype fromCut = source.lastIndexOf('/');
    if (cut < 0 || fromCut < 0)
        return Restore::Failed;
    const QByteArray name = target.sliced(cut + 1);
    const QByteArray fromName = source.sliced(fromCut + 1);
    const posix::Fd fromDir(::open(fromCut == 0 ? "/" : source.left(fromCut).constData(),
                                   O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (!fromDir)
        return Restore::Failed;
    int dir = -1;
    switch (
        posix::folderToActIn(target.left(cut + 1), folder, posix::FolderUse::RestoreInto, &dir)) {
    case posix::Reached::Yes:
        break;
    case posix::Reached::NotTheSame:
        return Restore::FolderChanged;
    case posix::Reached::Failed:
        return Restore::Failed;
    }
    bool linked = false;
    if (posix::renameOrLinkWithoutReplacing(fromDir.get(), fromName.constData(), dir,
                                            name.constData(), &linked) != 0) {
        if (errno == EEXIST)
            return Restore::NameTaken;
        if (errno != EOPNOTSUPP)
            return Restore::Failed;
        return copyBackInto(fromDir.get(), fromName, dir, name, entry, writingBack);
    }
    // The trash's entry may have been another file by the time it moved: that one goes back.
    const auto isEntry = [&](int at, const QByteArray &entryName) {
        struct stat st {};
        return ::fstatat(at, entryName.constData(), &st, AT_SYMLINK_NOFOLLOW) == 0 &&
               sameFile(posix::identityOf(st), entry);
    };
    const bool ours = isEntry(dir, name);
    if (linked) {
        // Both names hold it: the trash's goes only once the other is known to be the entry.
        if (ours && isEntry(fromDir.get(), fromName))
            ::unlinkat(fromDir.get(), fromName.constData(), 0);
        return ours ? Restore::Done : Restore::Failed;
    }
    if (ours)
        return Restore::Done;
    posix::moveWithoutReplacing(dir, name.constData(), fromDir.get(), fromName.constData());
    return Restore::Failed;
}

Removal removeIfUnchanged(const QString &path, const kit_Platform::FileIdentity &expected,
                          const QString &asideName, const kit_Platform::FileIdentity &folder)
{
    using Outcome = Removal::Outcome;
    const QByteArray bytes = bytesOf(path);
    const qsizetype slash = bytes.lastIndexOf('/');
    if (slash < 0)
        return {Outcome::Refused};
    const QByteArray name = bytes.sliced(slash + 1);
    int dir = -1;
    switch (
        posix::folderToActIn(bytes.left(slash + 1), folder, posix::FolderUse::RemoveFrom, &dir)) {
    case posix::Reached::Yes:
        break;
    case posix::Reached::NotTheSame:
        return {Outcome::Refused, false, true};
    case posix::Reached::Failed:
        return {Outcome::Refused};
    }
    struct stat st {};
    // The caller has just found it unchanged by its path; it is looked at again through the
    // descriptor below.
    posix::reachStep(kit_Platform::Step::CopyLookedAt);
    // A copy that another program has open may be written to at any moment, after any look at
    // it: it is removed only under a write lease, which the system grants only when no one
    // else has the file open, and which holds off anyone opening it until it is given up.
    // Without one, the copy goes to the trash, where it can still be restored.
    posix::Fd file(::openat(dir, name.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    const auto toTrash = [&](const QByteArray &at, bool openElsewhere) {
        file.reset();
        // From the name aside, it is described and named in the trash as the copy it is.
        const TrashResult trashed =
            at == name ? moveToTrash(path, expected, {})
                       : posix::moveToTrashAs(kit::pathFromBytes(bytes.left(slash + 1) + at),
                                              expected, name);
        switch (trashed) {
        case TrashResult::Trashed:
            return Removal{Outcome::Trashed, openElsewhere};
        case TrashResult::NotTheFileRead:
            return Removal{Outcome::Refused, openElsewhere};
        case TrashResult::Failed:
            break;
        }
        return Removal{Outcome::Kept, openElsewhere};
    };
    if (!file)
        return errno == EWOULDBLOCK ? toTrash(name, true) : Removal{Outcome::Refused};
    // The lease's break is told by a signal: one that is ignored unless handled, so that a
    // program opening the file meanwhile never ends this one.
    ::fcntl(file.get(), F_SETSIG, SIGURG);
    if (::fcntl(file.get(), F_SETLEASE, F_WRLCK) != 0)
        return toTrash(name, errno == EAGAIN);
    // Looked at again now that no one can write it: it may have changed before the lease.
    if (::fstat(file.get(), &st) != 0 || !kit_Platform::unchanged(posix::identityOf(st), expected))
        return {Outcome::Refused};
    posix::reachStep(kit_Platform::Step::CopyHeld);
    // An editor saving by a rename over the name could put its file there at any moment: the
    // copy is first taken aside under a name of our own, and only the file held open is removed
    // from there; anything else goes back.
    const QByteArray aside = kit::bytesFromPath(asideName);
    if (posix::moveWithoutReplacing(dir, name.constData(), dir, aside.constData()) != 0)
        return {Outcome::Refused};
    struct stat there {};
    if (::fstatat(dir, aside.constData(), &there, AT_SYMLINK_NOFOLLOW) != 0 ||
        !posix::sameFile(there, st)) {
        posix::moveWithoutReplacing(dir, aside.constData(), dir, name.constData());
        return {Outcome::Refused};
    }
    // A lease being broken means a program is opening the file: removed, it would get a file
    // that is gone, and lose what it writes.
    const bool beingOpened = ::fcntl(file.get(), F_GETLEASE) != F_WRLCK;
    posix::reachStep(kit_Platform::Step::CopyAside);
    if (!beingOpened && ::unlinkat(dir, aside.constData(), 0) == 0) {
        // Removed while still held: a program that opened the name just before has not got the
        // file yet. Once let in, what it writes goes into a file without a name, which is
        // named again when it is done with it.
        if (::fcntl(file.get(), F_GETLEASE) == F_WRLCK)
            return {Outcome::Removed};
        return nameAgain(file.get(), dir, name, bytes.left(slash + 1));
    }
    file.reset();
    const bool backInPlace =
        posix::moveWithoutReplacing(dir, aside.constData(), dir, name.constData()) == 0;
    if (!beingOpened)
        return {Outcome::Refused};
    return toTrash(backInPlace ? name : aside, true);
}

bool sameContent(const QString &copy, const QString &original, bool startOnly)
{
    // Not blocking: a pipe put at either name would otherwise hold the undo up for good.
    const posix::Fd a(
        ::open(bytesOf(copy).constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    const posix::Fd b(::open(bytesOf(original).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    struct stat sa {};
    struct stat sb {};
    if (!a || !b || ::fstat(a.get(), &sa) != 0 || ::fstat(b.get(), &sb) != 0 ||
        !S_ISREG(sa.st_mode) || !S_ISREG(sb.st_mode) ||
        (startOnly ? sa.st_size > sb.st_size : sa.st_size != sb.st_size))
        return false;
    constexpr size_t chunk = 256 * 1024;
    const std::unique_ptr<char[]> bufferA(new char[chunk]);
    const std::unique_ptr<char[]> bufferB(new char[chunk]);
    for (off_t offset = 0;;) {
        const ssize_t got = posix::readFully(a.get(), bufferA.get(), chunk, offset);
        const ssize_t gotB = posix::readFully(b.get(), bufferB.get(), chunk, offset);
        if (got < 0 || gotB < 0 || (startOnly ? gotB < got : gotB != got) ||
            std::memcmp(bufferA.get(), bufferB.get(), size_t(got)) != 0)
            return false;
        if (got == 0)
            return true;
        offset += got;
    }
}

bool removeEmptyFolder(const QString &path, const kit_Platform::FileIdentity &expected)
{
    const QByteArray bytes = bytesOf(path);
    struct stat st {};
    // rmdir removes only an empty folder: a file put there meanwhile keeps it.
    return ::lstat(bytes.constData(), &st) == 0 && S_ISDIR(st.st_mode) &&
           sameFile(posix::identityOf(st), expected) && ::rmdir(bytes.constData()) == 0;
}

std::optional<QByteArray> readSmallFile(const QString &path, qsizetype largest, bool *missing)
{
    // Not blocking: a pipe given that name would otherwise hold the undo up for good.
    posix::Fd file(::open(bytesOf(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    *missing = !file && errno == ENOENT;
    if (!file)
        return std::nullopt;
    QByteArray bytes(largest, Qt::Uninitialized);
    const ssize_t got = posix::readFully(file.get(), bytes.data(), size_t(largest), 0);
    if (got < 0)
        return std::nullopt;
    bytes.truncate(got);
    return bytes;
}

bool removeFile(const QString &path)
{
    return ::unlink(bytesOf(path).constData()) == 0 || errno == ENOENT;
}

QList<TrashFolder> trashFoldersFor(const QString &path)
{
    QList<TrashFolder> folders;
    for (const std::unique_ptr<posix::TrashFolders> &trash : posix::trashesHolding(bytesOf(path)))
        folders.append({kit::pathFromBytes(trash->path), kit::pathFromBytes(trash->top)});
    return folders;
}

bool lockOpenFile(int fd)
{
    return ::flock(fd, LOCK_EX | LOCK_NB) == 0;
}

} // namespace kit_Platform
