/*
 * Tests kit_FILE's copy over a name on Linux. Each slot builds files in a QTemporaryDir, sometimes
 * on a mounted tmpfs or exFAT disk, then calls CopyFileOver and checks content, mode, times, trash
 * entries and leftover ".rangeur-*" temporaries. Refusal rows compare a snapshot of the whole tree
 * before and after the copy. Race rows use the step callback of setTestSeams to let "another
 * program" act between two steps, then require every version written to be in place or in the
 * trash. The seams are process-wide, so each slot that sets them resets them through a scope
 * guard, and copies that must be killed part-way run in the COPY_THEN_WAIT child program.
 */
#include "FileHelpers.h"
#include "FileSystemFaults.h"
#include "kit_FILE.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QDirIterator>
#include <QProcess>
#include <QtTest>
#include <csignal>
#include <cstdarg>
#include <cstring>
#include <fcntl.h>
#include <ftw.h>
#include <functional>
#include <optional>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

// Uses lstat, so a symbolic link gives its own stat, not its target's. Any failure aborts the
// whole run with qFatal rather than failing one row.
struct stat statOf(const QString &path)
{
    struct stat st {};
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
        qFatal("cannot stat %s", qPrintable(path));
    return st;
}

// Deterministic bytes that differ from offset to offset: byte i is the low 8 bits of (7·i) xor (i
// >> 9). For example, i = 1 gives 7, and i = 512 gives 3584 xor 1 = 3585, whose low byte is 1.
QByteArray patterned(qsizetype size)
{
    QByteArray data(size, Qt::Uninitialized);
    for (qsizetype i = 0; i < size; ++i)
        data[i] = char((i * 7) ^ (i >> 9));
    return data;
}

// Raw read through open(2), so that snapshot() can hash a file. O_NONBLOCK keeps the open from
// waiting should the path be a FIFO. A failed open gives the fixed text "<unreadable>", so the
// entry stays comparable. A read error ends the loop and keeps what was read so far.
QByteArray readBytes(const QByteArray &path)
{
    QByteArray content;
    const int fd = ::open(path.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return "<unreadable>";
    char buffer[65536];
    ssize_t n;
    while ((n = ::read(fd, buffer, sizeof buffer)) > 0)
        content.append(buffer, n);
    ::close(fd);
    return content;
}

// Every entry under a folder, by its bytes (a Latin-1 name stays itself), with its kind,
// identity, mode, time and content, so that a refused copy can be shown to have changed nothing.
QByteArrayList snapshot(const QString &root)
{
    // The nftw callback is a captureless lambda, so it cannot capture result. This static pointer
    // carries the list instead and is set again before each walk.
    static QByteArrayList *entries = nullptr;
    QByteArrayList result;
    entries = &result;
    ::nftw(
        QFile::encodeName(root).constData(),
        [](const char *path, const struct stat *st, int, struct FTW *) {
            // An entry looks like "<path> ino=<n> mode=100644 mtime=<s>.<ns> sha1=<hex>". The mode
            // is in octal, so the type bits show next to the permission bits.
            QByteArray entry = QByteArray(path) + " ino=" + QByteArray::number(st->st_ino) +
                               " mode=" + QByteArray::number(st->st_mode, 8);
            // A folder's time tells that a temporary file came and went, which is no trace.
            if (!S_ISDIR(st->st_mode))
                entry += " mtime=" + QByteArray::number(st->st_mtim.tv_sec) + "." +
                         QByteArray::number(st->st_mtim.tv_nsec);
            // Only regular files are read and hashed. A link or FIFO is recorded by its own stat
            // alone.
            if (S_ISREG(st->st_mode))
                entry +=
                    " sha1=" +
                    QCryptographicHash::hash(readBytes(path), QCryptographicHash::Sha1).toHex();
            // Returning 0 tells nftw to go on walking.
            entries->append(entry);
            return 0;
        },
        16, FTW_PHYS);
    // Sorting makes two snapshots equal whatever order the walk met the entries in.
    std::sort(result.begin(), result.end());
    return result;
}

// Hidden files whose names begin ".rangeur-", the prefix the tests expect the copy's temporary
// files to have. An empty list means none was left behind.
QStringList leftoverTemporaries(const QString &folder)
{
    return QDir(folder).entryList({".rangeur-*"}, QDir::Files | QDir::Hidden);
}

constexpr qint64 MiB = 1024 * 1024;

// A file of that size with a MiB of data at each offset given, and holes elsewhere. False when
// the file system does not report the holes.
bool makeSparseFile(const QString &path, qint64 size, const QList<qint64> &dataAt)
{
    // resize() on a new file leaves it all holes. Only the MiB written at each offset becomes
    // data.
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || !file.resize(size))
        return false;
    for (const qint64 offset : dataAt) {
        // Each offset gets a full MiB of patterned bytes; a short write makes the whole helper
        // fail.
        if (!file.seek(offset) || file.write(patterned(MiB)) != MiB)
            return false;
    }
    file.close();
    // The check runs through a fresh descriptor after close(), so the written data has been handed
    // to the file system. If open fails, lseek on -1 returns -1 and the result is false.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    const off_t firstHole = ::lseek(fd, 0, SEEK_HOLE);
    ::close(fd);
    // A file system that does not report holes puts the only hole at the end of the file, so lseek
    // returns size. For the "sparse" row, with data at 8 and 40 MiB, the first hole is at 0. For
    // "sparse ends", with data at 0 and 63 MiB, it comes after the first MiB.
    return firstHole >= 0 && firstHole < size;
}

// The contents of every file under the folder, and of every entry of the trash that trash-list
// lists as coming from it: where a version of a file must be, unless it was lost.
QByteArrayList keptContents(const QString &folder, QString *error)
{
    QByteArrayList kept;
    // QDir::System also lists FIFOs, sockets and broken links.
    QDirIterator files(folder, QDir::Files | QDir::Hidden | QDir::System,
                       QDirIterator::Subdirectories);
    while (files.hasNext())
        kept << readAll(files.next());
    // A failure to run or read the trash listing leaves its text in *error, which callers require
    // to be empty.
    QStringList trashedFrom = trashListOriginalPaths(error);
    // One original path trashed more than once is looked up only once.
    trashedFrom.removeDuplicates();
    for (const QString &original : std::as_const(trashedFrom)) {
        // The "/" keeps out a sibling whose name merely begins with the folder's. For example,
        // "/tmp/ab" does not take in "/tmp/abc/x".
        if (original.startsWith(folder + '/')) {
            for (const QString &entry : trashedEntriesFor(original))
                kept << readAll(entry);
        }
    }
    return kept;
}

// A copy that blocks (on a FIFO, say) must fail the test, not hang the suite.
void onAlarm(int)
{
    // sizeof message - 1 leaves out the terminating NUL. write and _exit are safe inside a signal
    // handler, unlike stdio or qFatal. Exit status 3 tells a hang apart from an ordinary test
    // failure.
    static const char message[] = "FAIL: CopyFileOver did not return\n";
    [[maybe_unused]] auto n = ::write(STDERR_FILENO, message, sizeof message - 1);
    ::_exit(3);
}

// Gives any copy 20 seconds. alarm(0) cancels the timer once CopyFileOver returns, so a later slot
// is not ended by a stale alarm.
bool guardedCopy(const QString &source, const QString &destination)
{
    std::signal(SIGALRM, onAlarm);
    ::alarm(20);
    const bool result = kit_FILE::CopyFileOver(source, destination);
    ::alarm(0);
    return result;
}

// A limit on the size of the files the process writes, as `ulimit -f` sets it, with SIGXFSZ
// ignored so that writing past it fails with EFBIG instead of killing the process.
class FileSizeLimit {
public:
    // Only the soft limit changes; the hard limit stays as saved. In the "too large" row, 64 KiB
    // stops a 1 MiB source part-way.
    explicit FileSizeLimit(rlim_t bytes)
    {
        ::getrlimit(RLIMIT_FSIZE, &m_saved);
        m_previousHandler = std::signal(SIGXFSZ, SIG_IGN);
        struct rlimit limit = m_saved;
        limit.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    // Puts back the saved limit, then the handler, so later copies in the run can write files of
    // any size again.
    ~FileSizeLimit()
    {
        ::setrlimit(RLIMIT_FSIZE, &m_saved);
        std::signal(SIGXFSZ, m_previousHandler);
    }

private:
    // The limits as they were before the constructor, given back to setrlimit as a whole.
    struct rlimit m_saved {};
    // The SIGXFSZ handler that std::signal returned, put back by the destructor.
    void (*m_previousHandler)(int) = nullptr;
};

// The other program of a race that no step of the copy reaches: it puts a file at a name while
// the system call that gives the copy that name is on its way (a rename, or a creation).
std::function<void()> s_atNameTaking;
// Compared with the last component of the path only. For example, "/tmp/x/exfat/copy.bin" and a
// relative "copy.bin" both match "copy.bin".
QByteArray s_nameWatched;

void actIfTaking(const char *path)
{
    const char *slash = std::strrchr(path, '/');
    // With no slash, the whole path is the name, as for a path relative to a folder descriptor.
    if (s_atNameTaking && s_nameWatched == (slash ? slash + 1 : path))
        std::exchange(s_atNameTaking, {})(); // once, and not for the act's own calls
}

} // namespace

// The program's calls go through these while a test watches a name; everything else goes on to
// the kernel as it would.
extern "C" int renameat(int fromFolder, const char *from, int toFolder, const char *to)
{
    // The act runs before the kernel sees the rename, so the other program's file is already at
    // the name when the copy's rename reaches it.
    actIfTaking(to);
    // SYS_renameat2 with flags 0 renames the way renameat does, without calling back into this
    // definition.
    return int(::syscall(SYS_renameat2, fromFolder, from, toFolder, to, 0));
}

// This definition replaces the C library's openat for the process's calls, so the test can act
// while a file is being created.
extern "C" int openat(int folder, const char *path, int flags, ...)
{
    mode_t mode = 0;
    // The mode argument is only there when the call creates a file, so va_arg may only read it in
    // that case.
    if (flags & (O_CREAT | O_TMPFILE)) {
        va_list rest;
        va_start(rest, flags);
        mode = va_arg(rest, mode_t);
        va_end(rest);
    }
    // Only a creation takes a name; an O_TMPFILE open gives a file with no name, so it does not
    // trigger the act.
    if (flags & O_CREAT)
        actIfTaking(path);
    // The raw system call goes on with the same folder, path, flags and mode, and no library
    // wrapper is called again.
    return int(::syscall(SYS_openat, folder, path, flags, mode));
}

// QtTest runs each private slot as a test. A slot ending in _data fills the table of rows that its
// namesake runs once per row.
class TestCopyFile : public QObject {
    Q_OBJECT
private slots:
    void copies_data();
    void copies();
    void refusesAndChangesNothing_data();
    void refusesAndChangesNothing();
    void racesWithAnotherProgramLoseNothing_data();
    void racesWithAnotherProgramLoseNothing();
    void endedMidCopyLeavesNoTemporaryFile_data();
    void endedMidCopyLeavesNoTemporaryFile();
    void staleTemporariesOfAKilledCopyAreRemoved();
    void keptFolderFollowsThePath();
    void ontoADiskThatRefusesUsItsTimes();
    void ontoExfatNothingIsReplaced_data();
    void ontoExfatNothingIsReplaced();
    void ontoExfatAFailedCopyLeavesNoPartialFile_data();
    void ontoExfatAFailedCopyLeavesNoPartialFile();
};

void TestCopyFile::copies_data()
{
    // The kind chooses how copies() prepares the source and destination.
    QTest::addColumn<QString>("kind");
    QTest::newRow("new destination, several MiB") << "new";
    QTest::newRow("replaced destination goes to the trash") << "replace";
    QTest::newRow("replaced destination goes to the trash, files named through /proc")
        << "replace through /proc";
    QTest::newRow("empty source") << "empty";
    QTest::newRow("set-user-ID source gives a copy with its permission bits only") << "setuid";
    QTest::newRow("source through a symbolic link") << "source link";
    QTest::newRow("destination link replaced as a link, its target untouched") << "dest link";
    QTest::newRow("across file systems") << "tmpfs source";
    QTest::newRow("sparse source, from a hole to a hole, keeps its holes") << "sparse";
    QTest::newRow("sparse source, from data to data, keeps its holes") << "sparse ends";
}

// Every row must copy the content and the permission bits, keep the modification time to the
// nanosecond and leave no temporary file. A destination that was there before must end in the
// trash, and the trash must grow only then.
void TestCopyFile::copies()
{
    QFETCH(QString, kind);
    QTemporaryDir tmp;
    const QString out = tmp.filePath("out");
    QVERIFY(QDir().mkdir(out));
    QString source = tmp.filePath("source.bin");
    QString destination = out + "/copy.bin";
    QByteArray replacedContent;
    // Held for the whole slot, so the mounted source stays reachable until the checks are done.
    std::unique_ptr<Tmpfs> tmpfs;

    if (kind == "new") {
        // 3 MiB and 17 bytes, a size that is no whole number of MiB.
        makeFile(source, patterned(3 * 1024 * 1024 + 17), 0640);
    } else if (kind.startsWith("replace")) {
        makeFile(source, "new content", 0600);
        // Longer than the new content, so a copy written over the old file without truncating it
        // would leave a tail and fail the content check.
        replacedContent = "old content, longer than the new one";
        makeFile(destination, replacedContent, 0644, 1500000000);
    } else if (kind == "empty") {
        makeFile(source, {}, 0444);
    } else if (kind == "setuid") {
        makeFile(source, "#!/bin/sh\n", 06755);
    } else if (kind == "source link") {
        makeFile(tmp.filePath("real.bin"), "through a link", 0604);
        QVERIFY(QFile::link(tmp.filePath("real.bin"), source));
    } else if (kind == "dest link") {
        makeFile(source, "new content");
        makeFile(tmp.filePath("elsewhere.txt"), "must stay");
        QVERIFY(QFile::link(tmp.filePath("elsewhere.txt"), destination));
    } else if (kind == "tmpfs source") {
        tmpfs = std::make_unique<Tmpfs>(tmp.filePath("mnt"), "size=4m");
        if (!tmpfs->isMounted())
            QSKIP(qPrintable("cannot mount a tmpfs: " + tmpfs->errorText()));
        source = tmp.filePath("mnt/source.bin");
        makeFile(source, patterned(1024 * 1024 + 5), 0755);
    } else if (kind == "sparse" || kind == "sparse ends") {
        const QList<qint64> dataAt =
            kind == "sparse" ? QList<qint64>{8 * MiB, 40 * MiB} : QList<qint64>{0, 63 * MiB};
        if (!makeSparseFile(source, 64 * MiB, dataAt))
            QSKIP("this file system does not report holes");
    }

    // Read before the copy. It is compared again with the source afterwards to show the source did
    // not change.
    const QByteArray expected = readAll(source);
    struct stat sourceStat {};
    QCOMPARE(::stat(QFile::encodeName(source).constData(), &sourceStat), 0);
    // The trash is shared by every row, so each row counts only the entries it adds itself.
    const int trashedBefore = trashEntryCount();
    // The way an unprivileged process names the copy and the trash's info file on older kernels.
    if (kind.endsWith("through /proc"))
        kit_FILE::setTestSeams({{}, false, true});
    // Resets the seams when the slot ends, including an early return from a failed QCOMPARE.
    const auto resetSeams = qScopeGuard([] { kit_FILE::setTestSeams(); });

    QVERIFY(guardedCopy(source, destination));

    const struct stat copied = statOf(destination);
    // lstat shows that a link at the destination was replaced by a regular file.
    QVERIFY2(S_ISREG(copied.st_mode), "the copy is a regular file");
    QCOMPARE(readAll(destination), expected);
    QCOMPARE(copied.st_mode & 07777, sourceStat.st_mode & 0777);
    QCOMPARE(copied.st_mtim.tv_sec, sourceStat.st_mtim.tv_sec);
    QCOMPARE(copied.st_mtim.tv_nsec, sourceStat.st_mtim.tv_nsec);
    QCOMPARE(leftoverTemporaries(out), QStringList{});
    QCOMPARE(readAll(source), expected);
    if (kind.startsWith("sparse"))
        QVERIFY2(copied.st_blocks <= sourceStat.st_blocks, "the copy takes no more room");

    if (kind.startsWith("replace") || kind == "dest link") {
        // The trash entry whose original path is the destination. An empty result means none was
        // found.
        const QString entry = trashedEntryFor(destination);
        QVERIFY2(!entry.isEmpty(), "the replaced destination is in the trash");
        if (kind.startsWith("replace"))
            QCOMPARE(readAll(entry), replacedContent);
        else
            QCOMPARE(QFileInfo(entry).symLinkTarget(), tmp.filePath("elsewhere.txt"));
        QString error;
        QVERIFY2(trashListOriginalPaths(&error).contains(destination), qPrintable(error));
    } else {
        // Rows with a free destination must add nothing to the trash.
        QCOMPARE(trashEntryCount(), trashedBefore);
    }
    if (kind == "dest link")
        QCOMPARE(readAll(tmp.filePath("elsewhere.txt")), QByteArray("must stay"));
}

void TestCopyFile::refusesAndChangesNothing_data()
{
    QTest::addColumn<QString>("kind");
    // The expected text of WhyCopyFailed for each row. The rows whose kind starts with "/" use
    // that kind as the source path.
    QTest::addColumn<QString>("why"); // as the user is told
    QTest::newRow("missing source")
        << "missing" << QStringLiteral("fichier ou dossier introuvable");
    QTest::newRow("source is a folder") << "folder" << QStringLiteral("c'est un dossier");
    QTest::newRow("source is a FIFO, without waiting for a writer")
        << "fifo" << QStringLiteral("ce n'est pas un fichier ordinaire");
    QTest::newRow("onto itself by the same path")
        << "same path" << QStringLiteral("la destination est le fichier lui-même");
    QTest::newRow("onto itself by a hard link")
        << "hard link" << QStringLiteral("la destination est le fichier lui-même");
    QTest::newRow("onto itself through a linked folder")
        << "linked folder" << QStringLiteral("la destination est le fichier lui-même");
    QTest::newRow("destination folder missing")
        << "no folder" << QStringLiteral("fichier ou dossier introuvable");
    QTest::newRow("destination folder is a file")
        << "folder is file"
        << QStringLiteral("un fichier se trouve là où le chemin demande un dossier");
    QTest::newRow("destination is a folder")
        << "dest folder"
        << QStringLiteral(
               "un dossier, ou ce qui ne peut être remplacé, porte déjà ce nom à la destination");
    QTest::newRow("destination folder cannot be written")
        << "read-only folder" << QStringLiteral("permission refusée");
    QTest::newRow("name decoded with a replacement character")
        << "undecodable" << QStringLiteral("nom de fichier inutilisable");
    QTest::newRow("file too large")
        << "too large" << QStringLiteral("fichier trop grand pour le disque de destination");
    QTest::newRow("no room left") << "full" << QStringLiteral("disque plein");
    QTest::newRow("replaced file cannot go to the trash (none on tmpfs)")
        << "untrashable"
        << QStringLiteral("le fichier à remplacer n'a pas pu aller à la corbeille");
    QTest::newRow("pseudo-file whose size says 0")
        << "/proc/version" << QStringLiteral("ce n'est pas un fichier ordinaire");
    QTest::newRow("pseudo-file that never ends")
        << "/proc/self/pagemap" << QStringLiteral("ce n'est pas un fichier ordinaire");
    QTest::newRow("attribute of the kernel")
        << "/sys/kernel/address_bits" << QStringLiteral("ce n'est pas un fichier ordinaire");
}

// Each row sets up a copy that must be refused. The copy must return false with the row's reason,
// within 5 seconds, leave every entry under the root as it was in kind, inode, mode, time and
// content, and add nothing to the trash.
void TestCopyFile::refusesAndChangesNothing()
{
    QFETCH(QString, kind);
    QFETCH(QString, why);
    QTemporaryDir tmp;
    const QString root = tmp.path();
    // Readable by the ordinary user that one row runs as.
    QCOMPARE(::chmod(QFile::encodeName(root).constData(), 0755), 0);
    const QString out = tmp.filePath("out");
    QVERIFY(QDir().mkdir(out));
    // Used only by the "undecodable" row, which creates the Latin-1-named file through it.
    Latin1NamedFile latin1(root);
    // Gives out its mode back, whichever row changed it, before the temporary folder is removed.
    const auto restore = qScopeGuard([&] { ::chmod(QFile::encodeName(out).constData(), 0755); });
    // By default the copy would succeed and send old.txt to the trash. Each row changes one thing
    // so that it must be refused.
    makeFile(tmp.filePath("source.txt"), "source content");
    makeFile(out + "/old.txt", "old destination");
    QString source = tmp.filePath("source.txt");
    QString destination = out + "/old.txt";
    std::unique_ptr<Tmpfs> tmpfs;
    bool sizeLimited = false;
    bool asOrdinaryUser = false;

    if (kind == "missing") {
        source = tmp.filePath("missing.txt");
    } else if (kind == "folder") {
        source = out;
        destination = out + "/new";
    } else if (kind == "fifo") {
        source = tmp.filePath("fifo");
        // No writer ever opens this FIFO. A copy that waited for one would be ended by
        // guardedCopy's alarm.
        QCOMPARE(::mkfifo(QFile::encodeName(source).constData(), 0644), 0);
    } else if (kind == "same path") {
        source = destination;
    } else if (kind == "hard link") {
        source = tmp.filePath("hard.txt");
        // The two names share one inode, so the copy would be onto its own source.
        QCOMPARE(::link(QFile::encodeName(destination).constData(),
                        QFile::encodeName(source).constData()),
                 0);
    } else if (kind == "linked folder") {
        QVERIFY(QFile::link(out, tmp.filePath("outlink")));
        source = destination;
        // "outlink" points to out, so this path names the source file through another folder.
        destination = tmp.filePath("outlink/old.txt");
    } else if (kind == "no folder") {
        destination = tmp.filePath("nofolder/x.txt");
    } else if (kind == "folder is file") {
        // A regular file stands where the path needs a folder.
        destination = tmp.filePath("source.txt/x.txt");
    } else if (kind == "dest folder") {
        QVERIFY(QDir().mkdir(out + "/sub"));
        destination = out + "/sub";
    } else if (kind == "read-only folder") {
        QCOMPARE(::chmod(QFile::encodeName(out).constData(), 0555), 0);
        // The copy runs as an ordinary user, since folder permission bits do not stop root.
        asOrdinaryUser = true;
    } else if (kind == "undecodable") {
        // The dropped file's name is Latin-1; its decoded text, written back as UTF-8, would
        // name this other file.
        QVERIFY2(latin1.create("latin-1 name"), qPrintable(latin1.errorText()));
        makeFile(latin1.decodedPath(), "another file");
        source = latin1.decodedPath();
        destination = out + "/cafe.txt";
    } else if (kind == "too large") {
        makeFile(tmp.filePath("big.bin"), patterned(1024 * 1024));
        source = tmp.filePath("big.bin");
        // The 1 MiB source is to be copied under a limit of 64 KiB.
        sizeLimited = true;
    } else if (kind == "full") {
        // 128 KiB cannot hold the 512 KiB source. The existing 16 KiB old.txt must survive the
        // failed copy and stay out of the trash.
        tmpfs = std::make_unique<Tmpfs>(tmp.filePath("small"), "size=128k");
        if (!tmpfs->isMounted())
            QSKIP(qPrintable("cannot mount a tmpfs: " + tmpfs->errorText()));
        makeFile(tmp.filePath("small/old.txt"), patterned(16 * 1024));
        makeFile(tmp.filePath("big.bin"), patterned(512 * 1024));
        source = tmp.filePath("big.bin");
        destination = tmp.filePath("small/old.txt");
    } else if (kind == "untrashable") {
        // A tmpfs has no trash, so the file in the way cannot be sent to one.
        tmpfs = std::make_unique<Tmpfs>(tmp.filePath("mounted"), "size=4m");
        if (!tmpfs->isMounted())
            QSKIP(qPrintable("cannot mount a tmpfs: " + tmpfs->errorText()));
        makeFile(tmp.filePath("mounted/old.txt"), "old destination");
        destination = tmp.filePath("mounted/old.txt");
    } else if (kind.startsWith('/')) {
        // These pseudo-files depend on the kernel, so a row whose file is missing is skipped.
        if (!QFileInfo::exists(kind))
            QSKIP(qPrintable(kind + " is missing here"));
        source = kind;
    }

    const QByteArrayList before = snapshot(root);
    const int trashedBefore = trashEntryCount();
    QElapsedTimer timer;
    timer.start();
    bool result = true;
    {
        // Both are built only in the rows that need them and are destroyed at the end of the
        // block. The snapshot after the copy then runs with the test's own rights and no size
        // limit.
        std::optional<AsOrdinaryUser> user;
        std::optional<FileSizeLimit> sizeLimit;
        if (asOrdinaryUser)
            user.emplace();
        if (sizeLimited)
            sizeLimit.emplace(64 * 1024);
        result = guardedCopy(source, destination);
    }
    const qint64 elapsed = timer.elapsed();

    QCOMPARE(result, false);
    QCOMPARE(kit_FILE::WhyCopyFailed(), why);
    // Folder times are left out of the snapshot, so a temporary file that came and went does not
    // count as a change.
    QCOMPARE(snapshot(root), before);
    QCOMPARE(trashEntryCount(), trashedBefore);
    QVERIFY2(elapsed < 5000, "a refusal comes at once");
}

void TestCopyFile::racesWithAnotherProgramLoseNothing_data()
{
    using kit_FILE::TrashResult;
    QTest::addColumn<QString>("race");
    QTest::addColumn<bool>("namedTemporaryFile");
    QTest::addColumn<bool>("copied");
    QTest::addColumn<TrashResult>("sourceTrashed");
    struct Race {
        const char *name;
        bool copied;
        TrashResult sourceTrashed;
        bool publishing; // also with the named temporary file, which publishes another way
    };
    // Each race lists whether the copy succeeds and what sending the source to the trash then
    // returns.
    const Race races[] = {
        {"a file appears at the free name", true, TrashResult::Trashed, true},
        {"the folder is renamed during a replacing copy", false, TrashResult::Failed, true},
        {"a file takes the name again once it is freed", true, TrashResult::Trashed, true},
        {"a file takes the name again every time it is freed", false, TrashResult::Failed, true},
        {"the file looked at is swapped before it is trashed", true, TrashResult::Trashed, true},
        {"the replaced file is written in place before it is trashed", true, TrashResult::Trashed,
         false},
        {"the source is written in place during the copy", false, TrashResult::Failed, false},
        {"the source is saved again by rename during the copy", true, TrashResult::NotTheFileRead,
         false},
        {"the source is saved again just before it is trashed", true, TrashResult::NotTheFileRead,
         false},
    };
    for (const Race &race : races) {
        // One row per race, plus a second row with the named temporary file for the races marked
        // publishing: 14 rows from 9 races.
        QTest::addRow("%s", race.name) << race.name << false << race.copied << race.sourceTrashed;
        if (race.publishing)
            QTest::addRow("%s, named temporary file", race.name)
                << race.name << true << race.copied << race.sourceTrashed;
    }
}

// Another program (an editor, a sync client, a second run) acts on the files between two steps
// of a move: copy, then source to the trash when the copy succeeded. Whatever it does, every
// version of every file is still somewhere: in place, or in the trash.
void TestCopyFile::racesWithAnotherProgramLoseNothing()
{
    using kit_FILE::Step;
    // An act runs at one step of the copy or of the trashing. Every version written in the row
    // must then be found in place or in the trash, and no temporary file may stay in either
    // folder.
    QFETCH(QString, race);
    QFETCH(bool, namedTemporaryFile);
    QFETCH(bool, copied);
    QFETCH(kit_FILE::TrashResult, sourceTrashed);
    QTemporaryDir tmp;
    const QString out = tmp.filePath("out");
    const QString movedOut = tmp.filePath("moved");
    QVERIFY(QDir().mkdir(out));
    const QString source = tmp.filePath("source.txt");
    const QString destination = out + "/copy.txt";

    // Contents of the row's own, since every row shares the trash.
    QByteArrayList versions;
    // Numbers the versions, so that two writes with the same text still give different contents.
    // For example, the first write gives "source #1 in <row tag>".
    int written = 0;
    const auto write = [&](const QString &path, const char *what) {
        versions << what + QByteArray(" #") + QByteArray::number(++written) + " in " +
                        QTest::currentDataTag();
        makeFile(path, versions.last());
    };
    // As an editor saves: a new file renamed over the old one, which goes away.
    const auto saveByRename = [&](const QString &path, const char *what) {
        write(tmp.filePath("saving.tmp"), what);
        QVERIFY(::rename(QFile::encodeName(tmp.filePath("saving.tmp")).constData(),
                         QFile::encodeName(path).constData()) == 0);
    };
    // The old content no longer exists anywhere, so it leaves the list and the grown content takes
    // its place.
    const auto writeInPlace = [&](const QString &path, const QByteArray &text) {
        const QByteArray before = readAll(path);
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Append));
        QCOMPARE(file.write(text), text.size());
        file.close();
        versions.removeOne(before); // the other program changed it, not us
        versions << before + text;
    };
    write(source, "source");
    const QByteArray copiedVersion = versions.last();
    // Only the race where a file appears at a free name, and the races on the source, start
    // without a destination to replace.
    const bool replacing = !race.startsWith("a file appears") && !race.startsWith("the source");
    if (replacing)
        write(destination, "replaced");
    const QByteArray replaced = replacing ? versions.last() : QByteArray();

    // Unless a race says otherwise, the act runs once the copy is written.
    Step step = Step::CopyWritten;
    bool everyTime = false;
    std::function<void()> act;
    if (race == "a file appears at the free name") {
        act = [&] { write(destination, "appeared"); };
    } else if (race == "the folder is renamed during a replacing copy") {
        act = [&] { QVERIFY(QDir().rename(out, movedOut)); };
    } else if (race.startsWith("a file takes the name again")) {
        // The act runs after the file in the way is sent to the trash, while its name is free.
        // everyTime makes it run at each such step, so the name is never free for the copy.
        step = Step::DestinationTrashed;
        everyTime = race.endsWith("every time it is freed");
        act = [&] { write(destination, "took the name"); };
    } else if (race == "the file looked at is swapped before it is trashed") {
        step = Step::DestinationLookedAt;
        act = [&] {
            // The file the copy looked at goes aside under another name, and a new file takes its
            // place.
            QVERIFY(QDir().rename(destination, out + "/copy.txt.bak"));
            write(destination, "swapped in");
        };
    } else if (race == "the replaced file is written in place before it is trashed") {
        step = Step::DestinationLookedAt;
        act = [&] { writeInPlace(destination, " and more"); };
    } else if (race == "the source is written in place during the copy") {
        act = [&] { writeInPlace(source, " and more"); };
    } else if (race == "the source is saved again by rename during the copy") {
        act = [&] { saveByRename(source, "source saved again"); };
    } else if (race == "the source is saved again just before it is trashed") {
        step = Step::SourceToTrash;
        act = [&] { saveByRename(source, "source saved again"); };
    }
    int acted = 0;
    kit_FILE::setTestSeams({[&](Step reached) {
                                // acted counts the calls, so the slot can require that the act ran
                                // at least once.
                                if (reached == step && (everyTime || acted == 0)) {
                                    ++acted;
                                    act();
                                }
                            },
                            namedTemporaryFile});
    const auto resetSeams = qScopeGuard([] { kit_FILE::setTestSeams(); });

    kit_FILE::FileIdentity read;
    // read receives the identity of the source as the copy read it. SendToRecycleBin gets it back,
    // and the rows that save the source again by rename expect NotTheFileRead.
    QCOMPARE(kit_FILE::CopyFileOver(source, destination, &read), copied);
    if (copied) {
        QCOMPARE(readAll(destination), copiedVersion);
        QCOMPARE(kit_FILE::SendToRecycleBin(source, read), sourceTrashed);
        // The source is gone only when it went to the trash.
        QCOMPARE(QFileInfo::exists(source), sourceTrashed != kit_FILE::TrashResult::Trashed);
    } else {
        QVERIFY2(QFileInfo::exists(source), "the source stays");
    }
    QVERIFY2(acted > 0, "the other program had its chance");
    if (race.startsWith("the folder is renamed"))
        QCOMPARE(readAll(movedOut + "/copy.txt"), replaced); // not trashed through another path

    QString error;
    // Collects every file under the temporary folder and every trash entry that came from it.
    const QByteArrayList kept = keptContents(tmp.path(), &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    for (const QByteArray &version : std::as_const(versions))
        QVERIFY2(kept.contains(version), "lost: " + version);
    QCOMPARE(leftoverTemporaries(out), QStringList{});
    QCOMPARE(leftoverTemporaries(movedOut), QStringList{});
}

void TestCopyFile::endedMidCopyLeavesNoTemporaryFile_data()
{
    // SIGKILL cannot be caught. The helper sets no handler for SIGTERM either, so both end it
    // abnormally.
    QTest::addColumn<int>("signal");
    QTest::newRow("killed") << int(SIGKILL);
    QTest::newRow("ended by the end of the session") << int(SIGTERM);
}

void TestCopyFile::endedMidCopyLeavesNoTemporaryFile()
{
    QFETCH(int, signal);
    QTemporaryDir tmp;
    const QString out = tmp.filePath("out");
    QVERIFY(QDir().mkdir(out));
    const QString source = tmp.filePath("large.bin");
    makeFile(source, QByteArray(32 * MiB, 'k'));

    QProcess copying;
    // The helper copies with an unnamed temporary file, since no "--named" is passed, and waits
    // forever once the copy is written.
    copying.start(QStringLiteral(COPY_THEN_WAIT), {source, out + "/large.bin"});
    QVERIFY2(copying.waitForReadyRead(30000), qPrintable(copying.errorString()));
    // "written" is printed only at CopyWritten, so the kill comes after the whole copy is written
    // and before it takes its name.
    QCOMPARE(copying.readLine(), QByteArray("written\n"));
    QCOMPARE(::kill(pid_t(copying.processId()), signal), 0);
    QVERIFY(copying.waitForFinished(30000));
    QCOMPARE(copying.exitStatus(), QProcess::CrashExit);

    // No temporary file and no destination: out must be empty.
    QCOMPARE(
        QDir(out).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
        QStringList{});
}

// A run keeps the destination folder open from one copy to the next. Moved away, or removed and
// made again (which may give the new one the old one's inode number), it no longer takes the
// copies: a copy that succeeds is at the path it was given.
void TestCopyFile::keptFolderFollowsThePath()
{
    QTemporaryDir tmp;
    const QString out = tmp.filePath("out");
    QVERIFY(QDir().mkdir(out));
    for (const char *name : {"a", "b", "c"})
        makeFile(tmp.filePath(name), name);
    // Held for the whole slot, so all three copies run with the kept folder.
    const kit_FILE::KeepFolders keep;
    QVERIFY(kit_FILE::CopyFileOver(tmp.filePath("a"), out + "/a"));

    QVERIFY(QDir().rename(out, tmp.filePath("moved")));
    QVERIFY(QDir().mkdir(out));
    QVERIFY(kit_FILE::CopyFileOver(tmp.filePath("b"), out + "/b"));
    // b must land in the new out, not in the moved folder the run had open.
    QCOMPARE(QDir(out).entryList(QDir::Files), QStringList{"b"});
    QCOMPARE(QDir(tmp.filePath("moved")).entryList(QDir::Files), QStringList{"a"});

    QVERIFY(QDir(out).removeRecursively());
    QVERIFY(QDir().mkdir(out));
    // Through a folder that is gone the copy fails, and the next one opens the folder again.
    if (!kit_FILE::CopyFileOver(tmp.filePath("c"), out + "/c"))
        QVERIFY(kit_FILE::CopyFileOver(tmp.filePath("c"), out + "/c"));
    // Read through open(2) so the check does not go through the kit's helpers.
    QCOMPARE(readBytes(QFile::encodeName(out + "/c")), QByteArray("c"));
}

void TestCopyFile::staleTemporariesOfAKilledCopyAreRemoved()
{
    // Where unnamed files are refused, a killed copy leaves its hidden temporary file; the next
    // run into the folder removes it, but never that of a copy still going on.
    QTemporaryDir tmp;
    const QString out = tmp.filePath("out");
    QVERIFY(QDir().mkdir(out));
    makeFile(tmp.filePath("a.bin"), QByteArray(4 * MiB, 'a'));
    makeFile(tmp.filePath("b.bin"), QByteArray(4 * MiB, 'b'));
    // Begins with ".rangeur-" but does not end in ".tmp". It belongs to the user and must be kept.
    makeFile(out + "/.rangeur-notours.txt", "a name of the user's");
    const auto startCopy = [&](QProcess &copying, const QString &name) {
        copying.start(QStringLiteral(COPY_THEN_WAIT),
                      {tmp.filePath(name), out + "/" + name, "--named"});
        QVERIFY2(copying.waitForReadyRead(30000), qPrintable(copying.errorString()));
        QCOMPARE(copying.readLine(), QByteArray("written\n"));
    };
    const auto temporaries = [&] {
        return QDir(out).entryList({".rangeur-*.tmp"}, QDir::Files | QDir::Hidden);
    };
    QProcess killed;
    startCopy(killed, "a.bin");
    // While the first copy waits, its named temporary file is the only one.
    const QStringList left = temporaries();
    QCOMPARE(left.size(), 1);
    QCOMPARE(::kill(pid_t(killed.processId()), SIGKILL), 0);
    QVERIFY(killed.waitForFinished(30000));
    QProcess going;
    startCopy(going, "b.bin");
    QCOMPARE(temporaries().size(), 2);

    // Must remove only the killed copy's file, since the second copy is still waiting with its
    // own.
    kit_FILE::RemoveStaleTemporaries(out);
    const QStringList kept = temporaries();
    QCOMPARE(kept.size(), 1);
    QVERIFY2(!kept.contains(left.first()), "the killed copy's file is gone");
    QVERIFY(QFileInfo::exists(out + "/.rangeur-notours.txt"));
    ::kill(pid_t(going.processId()), SIGKILL);
    QVERIFY(going.waitForFinished(30000));
}

// exFAT mounted for all users and owned by root takes anyone's files but sets times only for
// root: a whole copy is still a copy, as cp -p keeps it, with the time it could get.
void TestCopyFile::ontoADiskThatRefusesUsItsTimes()
{
    QTemporaryDir tmp;
    const QString out = tmp.filePath("exfat");
    // A 16 MiB exFAT disk mounted under the temporary folder; the row is skipped where it cannot
    // be mounted.
    const FuseExfat exfat(out, 16 * MiB);
    if (!exfat.isMounted())
        QSKIP(qPrintable("cannot mount an exFAT file system: " + exfat.errorText()));
    // Lets the ordinary user reach the source under the temporary folder.
    QCOMPARE(::chmod(QFile::encodeName(tmp.path()).constData(), 0755), 0);
    const QString source = tmp.filePath("source.txt");
    makeFile(source, "a document", 0644, 1500000000);
    const QString destination = out + "/copy.txt";
    bool copied = false;
    {
        const AsOrdinaryUser user;
        const struct timespec times[2] = {{1500000000, 0}, {1500000000, 0}};
        // A condition of the test: if the ordinary user could set times here, this disk would not
        // be the case under test.
        QVERIFY2(::utimensat(AT_FDCWD, QFile::encodeName(out).constData(), times, 0) != 0,
                 "this disk refuses an ordinary user its times");
        copied = kit_FILE::CopyFileOver(source, destination);
    }
    // A failure prints its reason.
    QVERIFY2(copied, qPrintable(kit_FILE::WhyCopyFailed()));
    QCOMPARE(readAll(destination), QByteArray("a document"));
    QCOMPARE(leftoverTemporaries(out), QStringList{});
}

void TestCopyFile::ontoExfatNothingIsReplaced_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("free name") << "free";
    QTest::newRow("a file appears at the name as the copy takes it") << "appears";
    QTest::newRow("name taken before the copy") << "taken";
}

// exFAT through FUSE takes neither RENAME_NOREPLACE nor hard links: the copy still never
// replaces a file it did not send to the trash, and the journal can still tell the copy.
void TestCopyFile::ontoExfatNothingIsReplaced()
{
    // Each row must keep the other program's file and leave no temporary file. When the copy
    // succeeds, the identity it gives must match the copy's stat at its name.
    QFETCH(QString, kind);
    QTemporaryDir tmp;
    const QString out = tmp.filePath("exfat");
    const FuseExfat exfat(out, 64 * MiB);
    if (!exfat.isMounted())
        QSKIP(qPrintable("cannot mount an exFAT file system: " + exfat.errorText()));
    const QString source = tmp.filePath("source.bin");
    const QString destination = out + "/copy.bin";
    // The data tag makes the content unique per row, since all rows share the trash.
    const QByteArray content = patterned(2 * MiB + 3) + QTest::currentDataTag();
    makeFile(source, content, 0640, 1500000000);
    const QByteArray other = QByteArray("another program's file in ") + QTest::currentDataTag();
    if (kind == "taken")
        makeFile(destination, other);
    else if (kind == "appears") {
        s_nameWatched = "copy.bin";
        // Runs at the openat or renameat that gives the copy the name "copy.bin", and once only.
        s_atNameTaking = [&] { makeFile(destination, other); };
    }
    // Clears the hook at the end of the slot, so later slots' calls go straight on.
    const auto stopWatching = qScopeGuard([] { s_atNameTaking = {}; });

    std::optional<kit_FILE::FileIdentity> recorded;
    kit_FILE::CopyHooks hooks;
    // The second identity is the copy's. A second call would mean the journal was told twice.
    hooks.publishing = [&](const kit_FILE::FileIdentity &, const kit_FILE::FileIdentity &copy) {
        QVERIFY2(!recorded, "the journal hears of the copy once");
        recorded = copy;
    };
    kit_FILE::FileIdentity read;
    kit_FILE::FileIdentity published;
    const bool copied = kit_FILE::CopyFileOver(source, destination, &read, &hooks, &published);
    // actIfTaking clears the hook when it fires. In the other rows no hook was ever set.
    QVERIFY2(!s_atNameTaking, "the other program had its chance");

    QCOMPARE(readAll(source), content);
    QCOMPARE(leftoverTemporaries(out), QStringList{});
    if (kind != "free") {
        QString error;
        // The other program's file must be in place or in the trash.
        QVERIFY2(keptContents(tmp.path(), &error).contains(other), "lost: " + other);
        QVERIFY2(error.isEmpty(), qPrintable(error));
    }
    if (!copied) {
        // The file in the way could not go to the trash: it keeps the name.
        QVERIFY2(kind != "free", "a copy to a free name succeeds");
        QCOMPARE(readAll(destination), other);
        return;
    }
    QCOMPARE(readAll(destination), content);
    const struct stat copy = statOf(destination);
    QCOMPARE(copy.st_mtim.tv_sec, 1500000000); // exFAT through FUSE keeps whole seconds
    // An undo removes a copy only while it is the file and version the journal was told of.
    const auto sameAsCopy = [&](const kit_FILE::FileIdentity &id, bool changeKnown) {
        // changeKnown false leaves out the change time, which a later rename can move on. Only the
        // identity given back by the copy is held to it.
        return id.device == quint64(copy.st_dev) && id.inode == quint64(copy.st_ino) &&
               id.size == copy.st_size && id.modifiedSeconds == copy.st_mtim.tv_sec &&
               id.modifiedNanoseconds == copy.st_mtim.tv_nsec &&
               (!changeKnown || (id.changedSeconds == copy.st_ctim.tv_sec &&
                                 id.changedNanoseconds == copy.st_ctim.tv_nsec));
    };
    QVERIFY2(sameAsCopy(published, true), "the identity given is the copy's at its name");
    QVERIFY(recorded);
    if (kind == "free")
        QVERIFY2(sameAsCopy(*recorded, false), "the journal can tell the copy");
    // read holds the size of the source as it was read.
    QCOMPARE(read.size, qint64(content.size()));
}

void TestCopyFile::ontoExfatAFailedCopyLeavesNoPartialFile_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("no room left") << "full";
    QTest::newRow("source written in place during the copy") << "source changed";
    QTest::newRow("partial copy swapped for another file before it is removed") << "swapped";
}

void TestCopyFile::ontoExfatAFailedCopyLeavesNoPartialFile()
{
    using kit_FILE::Step;
    QFETCH(QString, kind);
    QTemporaryDir tmp;
    const QString out = tmp.filePath("exfat");
    // 8 MiB cannot hold the 16 MiB source of the "full" row.
    const FuseExfat exfat(out, kind == "full" ? 8 * MiB : 64 * MiB);
    if (!exfat.isMounted())
        QSKIP(qPrintable("cannot mount an exFAT file system: " + exfat.errorText()));
    const QString source = tmp.filePath("source.bin");
    const QString destination = out + "/copy.bin";
    makeFile(source, patterned(kind == "full" ? 16 * MiB : MiB));
    makeFile(out + "/kept.txt", "already there");
    const QByteArray other = "saved there by another program";

    std::function<void()> act;
    if (kind == "source changed" || kind == "swapped")
        act = [&] {
            // Appends to the source once the copy is written, so the copy no longer matches what
            // it read.
            QFile grown(source);
            QVERIFY(grown.open(QIODevice::Append));
            QCOMPARE(grown.write("more"), 4);
        };
    if (kind == "swapped")
        act = [&, append = act] {
            append();
            // The rename succeeds only if something is at the destination name at this step: on
            // this disk, the partial copy.
            QVERIFY(QDir().rename(destination, out + "/aside.bin"));
            makeFile(destination, other);
        };
    kit_FILE::setTestSeams({[&](Step reached) {
        if (reached == Step::CopyWritten && act)
            std::exchange(act, {})();
    }});
    const auto resetSeams = qScopeGuard([] { kit_FILE::setTestSeams(); });
    // Taken with the act still waiting, so a failed copy must leave the disk exactly as it found
    // it.
    const QByteArrayList before = snapshot(out);

    // Every row must fail: the disk is full, the source changed, or both.
    QCOMPARE(guardedCopy(source, destination), false);

    QVERIFY2(!act, "the other program had its chance");
    QCOMPARE(leftoverTemporaries(out), QStringList{});
    QCOMPARE(readAll(out + "/kept.txt"), QByteArray("already there"));
    if (kind == "swapped") {
        // The partial copy under another name is no longer the copy's to remove.
        QCOMPARE(readAll(destination), other);
        QVERIFY(QFileInfo::exists(out + "/aside.bin"));
        return;
    }
    QCOMPARE(snapshot(out), before);
}

RANGEUR_FS_TEST_MAIN(TestCopyFile)
#include "tst_copyfile.moc"
