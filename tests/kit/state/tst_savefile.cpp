/*
 * Checks that a whole-file save writes its content apart from the file and then gives it the
 * file's name. The file must be replaced whole, keep its permissions, stay behind its links, have
 * nothing left beside it, and keep its old content when the save fails. Ways switches kit_FILE's
 * test seams for one scope, either to a named temporary file or to linking an unnamed one through
 * /proc, and restores the defaults when it goes. Some tests drive PreparedFile's write, sync and
 * commit steps one at a time. Tests that must see system calls run the SAVE_FILES helper under
 * strace through traceSave, either reading the order of writes, syncs and renames or injecting an
 * fchmod failure, and they skip when tracing is refused.
 */
#include "FileHelpers.h"
#include "FileSystemFaults.h"
#include "SystemCallTrace.h"
#include "kit_FILE.h"
#include "kit_SaveFile.h"

#include <QApplication>
#include <QtTest>
#include <sys/stat.h>

// One slot per promise of the save; each _data slot feeds rows to the slot of the same name.
class TestSaveFile : public QObject {
    Q_OBJECT
private slots:
    void replacesWholeFile();
    void fullDiskKeepsOldFile_data();
    void fullDiskKeepsOldFile();
    void unwritableFolderIsReported();
    void unchangedBytesAreNotWrittenAgain_data();
    void unchangedBytesAreNotWrittenAgain();
    void eachWayKeepsPermissionsAndLeavesNothingBeside_data();
    void eachWayKeepsPermissionsAndLeavesNothingBeside();
    void linkLeadsToTheFileThatGetsTheContent_data();
    void linkLeadsToTheFileThatGetsTheContent();
    void readOnlyFileIsLeftAlone();
    void droppedWithoutCommitLeavesTheFile();
    void waitsForTheDiskOnlyWhereSomethingCouldBeLost_data();
    void waitsForTheDiskOnlyWhereSomethingCouldBeLost();
    void fileMadeBeforeTheCommitIsReplaced();
    void contentIsOnTheDiskBeforeItReplacesAFile_data();
    void contentIsOnTheDiskBeforeItReplacesAFile();
    void permissionsThatCannotBeGivenFailTheSave_data();
    void permissionsThatCannotBeGivenFailTheSave();
    void savesOntoADiskThatRefusesUsItsPermissionBits();
};

namespace {

// The way taken where the file system takes no unnamed file, or where only an unprivileged
// process's way of naming one works.
struct Ways {
    // Picks the way for this scope: named gives the temporary file a name of its own, and
    // throughProc names an unnamed one through /proc. Declared after any setup save, so that the
    // setup takes the default way.
    explicit Ways(bool named, bool throughProc = false)
    {
        kit_Platform::TestSeams seams;
        seams.namedTemporaryFile = named;
        seams.linkThroughProc = throughProc;
        kit_FILE::setTestSeams(seams);
    }
    // Puts the default seams back, so the next test starts from the usual way.
    ~Ways() { kit_FILE::setTestSeams(); }
};

mode_t modeOf(const QString &path)
{
    struct stat st {};
    // The permission bits, with setuid, setgid and sticky, or 0 if the file cannot be stat'ed.
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_mode & 07777 : 0;
}

mode_t currentUmask()
{
    // umask can only be read by setting it, so 022 goes in and the old mask goes straight back.
    const mode_t mask = ::umask(022);
    ::umask(mask);
    return mask;
}

} // namespace

void TestSaveFile::replacesWholeFile()
{
    QTemporaryDir tmp;
    const QString path = tmp.filePath("DOSSIERS.TXT");
    // 40000 bytes first and then 6, so any leftover tail of the old content would show.
    QVERIFY(kit::saveWholeFile(path, QByteArray(40000, 'a')).ok);
    const kit::SaveResult result = kit::saveWholeFile(path, "short\n");
    QVERIFY2(result.ok, qPrintable(result.errorText));
    QCOMPARE(readAll(path), QByteArray("short\n"));
    // Hidden files are listed too, so a hidden temporary left behind would show.
    QCOMPARE(QDir(tmp.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"DOSSIERS.TXT"});
}

void TestSaveFile::fullDiskKeepsOldFile_data()
{
    QTest::addColumn<int>("size");
    QTest::addColumn<bool>("named");
    QTest::newRow("small content") << 4000 << false;
    QTest::newRow("large content") << 300 * 1024 << false;
    QTest::newRow("small content, under a name of its own") << 4000 << true;
    QTest::newRow("large content, under a name of its own") << 300 * 1024 << true;
}

void TestSaveFile::fullDiskKeepsOldFile()
{
    QFETCH(int, size);
    QFETCH(bool, named);
    QTemporaryDir tmp;
    // A 128 KiB tmpfs, filled up by fillUp below, has room for neither 4000 bytes nor 300 KiB.
    Tmpfs tmpfs(tmp.filePath("disk"), "size=128k");
    if (!tmpfs.isMounted())
        QSKIP(qPrintable("cannot mount a tmpfs: " + tmpfs.errorText()));
    const QString path = tmp.filePath("disk/rangeur.INI");
    const QByteArray old = "[OPTIONS]\nDOSSIER=/home/u/\n";
    QVERIFY(kit::saveWholeFile(path, old).ok);
    QVERIFY(fillUp(tmp.filePath("disk")));

    const Ways way(named);
    const kit::SaveResult result = kit::saveWholeFile(path, QByteArray(size, 'n'));

    QCOMPARE(result.ok, false);
    QVERIFY2(!result.errorText.isEmpty(), "the system's reason is handed back");
    // The old content is still whole, and the listing holds only fillUp's filler and the file,
    // with no half-written temporary.
    QCOMPARE(readAll(path), old);
    QCOMPARE(QDir(tmp.filePath("disk")).entryList(QDir::Files | QDir::Hidden),
             (QStringList{"filler", "rangeur.INI"}));
}

void TestSaveFile::unwritableFolderIsReported()
{
    QTemporaryDir tmp;
    makeFile(tmp.filePath("file"), {});
    const kit::SaveResult result = kit::saveWholeFile(tmp.filePath("file/CHEMINS.TXT"), "x\n");
    QCOMPARE(result.ok, false);
    QVERIFY2(!result.errorText.isEmpty(), "the system's reason is handed back");
}

void TestSaveFile::unchangedBytesAreNotWrittenAgain_data()
{
    // The file starts as A\r\nB\r\n. Only the same bytes leave it alone; the same size with one
    // byte changed, more bytes or no bytes all replace it.
    QTest::addColumn<QByteArray>("next");
    QTest::addColumn<bool>("replaced");
    QTest::newRow("the same bytes: left alone") << QByteArray("A\r\nB\r\n") << false;
    QTest::newRow("same size, other bytes") << QByteArray("A\r\nC\r\n") << true;
    QTest::newRow("one more entry") << QByteArray("A\r\nB\r\nC\r\n") << true;
    QTest::newRow("empty") << QByteArray() << true;
}

void TestSaveFile::unchangedBytesAreNotWrittenAgain()
{
    QFETCH(QByteArray, next);
    QFETCH(bool, replaced);
    QTemporaryDir tmp;
    const QString path = tmp.filePath("DOSSIERS.TXT");
    makeFile(path, "A\r\nB\r\n");
    // Gives 0 when the file cannot be stat'ed.
    const auto inode = [&] {
        struct stat st {};
        return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_ino : 0;
    };
    const auto before = inode();
    QVERIFY(kit::saveWholeFileIfChanged(path, next).ok);
    QCOMPARE(readAll(path), next);
    // A write replaces the file by another one; no write keeps it.
    QCOMPARE(inode() != before, replaced);
}

void TestSaveFile::eachWayKeepsPermissionsAndLeavesNothingBeside_data()
{
    // Each way the save can take, both over an existing 0640 file and where there is no file yet.
    QTest::addColumn<bool>("named");
    QTest::addColumn<bool>("throughProc");
    QTest::addColumn<bool>("existing");
    QTest::newRow("unnamed, over a file") << false << false << true;
    QTest::newRow("unnamed, new file") << false << false << false;
    QTest::newRow("unnamed through /proc, over a file") << false << true << true;
    QTest::newRow("unnamed through /proc, new file") << false << true << false;
    QTest::newRow("named, over a file") << true << false << true;
    QTest::newRow("named, new file") << true << false << false;
}

void TestSaveFile::eachWayKeepsPermissionsAndLeavesNothingBeside()
{
    QFETCH(bool, named);
    QFETCH(bool, throughProc);
    QFETCH(bool, existing);
    QTemporaryDir tmp;
    const QString path = tmp.filePath("rangeur.INI");
    if (existing)
        makeFile(path, "[OPTIONS]\r\nold\r\n", 0640);
    const Ways way(named, throughProc);

    // Saved twice, so the second save replaces a file that the first one made the same way.
    for (const QByteArray &text : {QByteArray("[OPTIONS]\r\nA=1\r\n"), QByteArray("B\r\n")}) {
        const kit::SaveResult result = kit::saveWholeFile(path, text);
        QVERIFY2(result.ok, qPrintable(result.errorText));
        QCOMPARE(readAll(path), text);
    }
    // An existing file keeps 0640; a new one gets 0666 less the umask, for example 0644 under
    // umask 022.
    QCOMPARE(modeOf(path), existing ? mode_t(0640) : mode_t(0666 & ~currentUmask()));
    // Every kind of entry is listed, hidden ones included, and only the file may be left.
    QCOMPARE(QDir(tmp.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList{"rangeur.INI"});
}

void TestSaveFile::linkLeadsToTheFileThatGetsTheContent_data()
{
    QTest::addColumn<QString>("link");      // the path saved to, relative to the folder
    QTest::addColumn<QStringList>("chain"); // links to make: "name=target", in order
    QTest::addColumn<QString>("target");    // where the content must land
    QTest::addColumn<bool>("targetExists");
    // A target starting with @ is made absolute under tmp; the others are relative to the link's
    // own folder. The last row's link points at a file that does not exist yet.
    QTest::newRow("absolute link to a file in another folder")
        << "app/DOSSIERS.TXT" << QStringList{"app/DOSSIERS.TXT=@/data/list.txt"} << "data/list.txt"
        << true;
    QTest::newRow("relative links, one to the next")
        << "app/DOSSIERS.TXT"
        << QStringList{"app/second=../data/list.txt", "app/DOSSIERS.TXT=second"} << "data/list.txt"
        << true;
    QTest::newRow("link to a file not made yet")
        << "app/DOSSIERS.TXT" << QStringList{"app/DOSSIERS.TXT=../data/new.txt"} << "data/new.txt"
        << false;
}

void TestSaveFile::linkLeadsToTheFileThatGetsTheContent()
{
    QFETCH(QString, link);
    QFETCH(QStringList, chain);
    QFETCH(QString, target);
    QFETCH(bool, targetExists);
    QTemporaryDir tmp;
    const QDir root(tmp.path());
    QVERIFY(root.mkpath("app") && root.mkpath("data"));
    if (targetExists)
        makeFile(root.filePath(target), "old\r\n");
    for (const QString &made : chain) {
        const QString name = made.section(u'=', 0, 0);
        QString to = made.section(u'=', 1);
        if (to.startsWith(u'@'))
            to = tmp.path() + to.mid(1);
        // QFile::link makes a symbolic link, and a dangling one is allowed, as the last row needs.
        QVERIFY(QFile::link(to, root.filePath(name)));
    }

    const kit::SaveResult result = kit::saveWholeFile(root.filePath(link), "new\r\n");

    QVERIFY2(result.ok, qPrintable(result.errorText));
    QCOMPARE(readAll(root.filePath(target)), QByteArray("new\r\n"));
    QVERIFY2(QFileInfo(root.filePath(link)).isSymLink(), "the link stays a link");
    // data/ holds only the target, with nothing left beside it under another name.
    QCOMPARE(QDir(root.filePath("data")).entryList(QDir::Files | QDir::Hidden),
             QStringList{QFileInfo(target).fileName()});
}

void TestSaveFile::readOnlyFileIsLeftAlone()
{
    QTemporaryDir tmp;
    // The owner and others may write to the folder, so the ordinary user could make a file there;
    // only the file's own 0444 stands in the way.
    QVERIFY(QFile::setPermissions(tmp.path(), QFile::ReadOwner | QFile::WriteOwner |
                                                  QFile::ExeOwner | QFile::ReadOther |
                                                  QFile::WriteOther | QFile::ExeOther));
    const QString path = tmp.filePath("CHEMINS.TXT");
    makeFile(path, "kept\r\n", 0444);
    kit::SaveResult result;
    {
        AsOrdinaryUser user;
        result = kit::saveWholeFile(path, "new\r\n");
    }
    QCOMPARE(result.ok, false);
    // The refusal comes from the system as EACCES, and the old bytes stay.
    QCOMPARE(result.systemError, EACCES);
    QCOMPARE(readAll(path), QByteArray("kept\r\n"));
}

void TestSaveFile::droppedWithoutCommitLeavesTheFile()
{
    for (const bool named : {false, true}) {
        QTemporaryDir tmp;
        const QString path = tmp.filePath("rangeur.INI");
        makeFile(path, "old\r\n");
        const Ways way(named);
        {
            // Written and synced, but dropped at the end of the block without a commit.
            kit::PreparedFile file(path, "new\r\n");
            QVERIFY(file.written().ok);
            QVERIFY(file.sync().ok);
        }
        // Both ways leave the old content in place and no temporary beside it.
        QCOMPARE(readAll(path), QByteArray("old\r\n"));
        QCOMPARE(QDir(tmp.path()).entryList(QDir::Files | QDir::Hidden),
                 QStringList{"rangeur.INI"});
    }
}

void TestSaveFile::waitsForTheDiskOnlyWhereSomethingCouldBeLost_data()
{
    QTest::addColumn<QByteArray>("present"); // "-": no file
    QTest::addColumn<bool>("throughLink");
    QTest::addColumn<bool>("waits");
    // A missing or empty file holds nothing a crash could lose; a file holding bytes does, whether
    // it is reached directly or through a link.
    QTest::newRow("no file yet") << QByteArray("-") << false << false;
    QTest::newRow("an empty file") << QByteArray() << false << false;
    QTest::newRow("a file holding something") << QByteArray("A\r\n") << false << true;
    QTest::newRow("a link to a file holding something") << QByteArray("A\r\n") << true << true;
    QTest::newRow("a link to no file yet") << QByteArray("-") << true << false;
}

// A crash before the wait could leave a new or empty file empty, as it was, but never the
// previous content lost without the new one.
void TestSaveFile::waitsForTheDiskOnlyWhereSomethingCouldBeLost()
{
    QFETCH(QByteArray, present);
    QFETCH(bool, throughLink);
    QFETCH(bool, waits);
    QTemporaryDir tmp;
    const QString file = tmp.filePath("CHEMINS.TXT");
    if (present != "-")
        makeFile(file, present);
    const QString path = throughLink ? tmp.filePath("link") : file;
    if (throughLink)
        QVERIFY(QFile::link(file, path));

    kit::PreparedFile prepared(path, "B\r\n");
    QVERIFY(prepared.written().ok);
    // needsSync is known once the content is written, and sync clears it.
    QCOMPARE(prepared.needsSync(), waits);
    QVERIFY(prepared.sync().ok);
    QCOMPARE(prepared.needsSync(), false);
    QVERIFY(prepared.commit().ok);
    QCOMPARE(readAll(file), QByteArray("B\r\n"));
}

// Another program made the file while the content was waiting: it is replaced whole all the
// same, once on the disk, and nothing is left beside it.
void TestSaveFile::fileMadeBeforeTheCommitIsReplaced()
{
    for (const bool named : {false, true}) {
        QTemporaryDir tmp;
        const QString path = tmp.filePath("DOSSIERS.TXT");
        const Ways way(named);
        kit::PreparedFile prepared(path, "NEW\r\n");
        QVERIFY(!prepared.needsSync());
        // There was no file when the content was prepared, so there is nothing to wait for. The
        // file another program makes now does not change that, and commit still replaces it.
        makeFile(path, "THEIRS\r\n");
        const kit::SaveResult result = prepared.commit();
        QVERIFY2(result.ok, qPrintable(result.errorText));
        QCOMPARE(readAll(path), QByteArray("NEW\r\n"));
        QCOMPARE(QDir(tmp.path()).entryList(QDir::Files | QDir::Hidden),
                 QStringList{"DOSSIERS.TXT"});
    }
}

namespace {

// The save helper run under strace, with these files and contents, the first alone or all
// together as a batch.
SystemCallTrace traceSave(bool named, const QStringList &pathsAndContents,
                          const QStringList &straceOptions)
{
    QStringList arguments = pathsAndContents;
    if (named)
        arguments.prepend(QStringLiteral("--named"));
    return traceSystemCalls(QStringLiteral(SAVE_FILES), arguments, straceOptions);
}

} // namespace

void TestSaveFile::contentIsOnTheDiskBeforeItReplacesAFile_data()
{
    QTest::addColumn<bool>("named");
    QTest::addColumn<int>("files");
    QTest::addColumn<QByteArray>("present"); // "-": no file
    QTest::addColumn<bool>("waits");
    // Either one file saved alone or three saved as one batch; present is written into each file
    // before the save.
    QTest::newRow("over a file") << false << 1 << QByteArray("OLD\r\n") << true;
    QTest::newRow("over a file, under a name of its own")
        << true << 1 << QByteArray("OLD\r\n") << true;
    QTest::newRow("a batch of three") << false << 3 << QByteArray("OLD\r\n") << true;
    QTest::newRow("a batch of three, under names of their own")
        << true << 3 << QByteArray("OLD\r\n") << true;
    // A crash before the wait would leave the file as it was: the wait is not paid there.
    QTest::newRow("no file yet") << false << 1 << QByteArray("-") << false;
    QTest::newRow("an empty file") << false << 1 << QByteArray() << false;
}

// What a crash can take back is the content not yet on the disk: once a file holding something
// is replaced, its new content must have been waited for, or a crash could leave it empty.
void TestSaveFile::contentIsOnTheDiskBeforeItReplacesAFile()
{
    QFETCH(bool, named);
    QFETCH(int, files);
    QFETCH(QByteArray, present);
    QFETCH(bool, waits);
    QTemporaryDir tmp;
    QStringList arguments;
    QStringList paths;
    for (int i = 0; i < files; ++i) {
        paths << tmp.filePath(QStringLiteral("FILE%1.TXT").arg(i));
        if (present != "-")
            makeFile(paths.last(), present);
        arguments << paths.last() << QStringLiteral("NEW CONTENT %1").arg(i);
    }

    // strace records only writes, syncs, closes and the calls that give a name.
    const SystemCallTrace trace =
        traceSave(named, arguments,
                  {QStringLiteral("-e"), QStringLiteral("trace=write,fdatasync,fsync,close,"
                                                        "rename,renameat,renameat2,linkat")});
    if (trace.refused)
        QSKIP(qPrintable(trace.errorText));
    QVERIFY2(trace.errorText.isEmpty(), qPrintable(trace.errorText));
    QVERIFY2(trace.exitCode == 0, (trace.output + trace.errors).constData());

    for (int i = 0; i < files; ++i) {
        QCOMPARE(readAll(paths[i]), QStringLiteral("NEW CONTENT %1").arg(i).toUtf8());
        // The content's descriptor is the one its bytes were written to; its name is whatever
        // the save gives it until it takes the file's.
        const QString bytes = QStringLiteral("\"NEW CONTENT %1\"").arg(i);
        // fd and written come from the last write carrying this file's quoted content. returned
        // and entered are compared as positions in the trace.
        int fd = -1;
        int written = -1;
        for (const TracedCall &call : trace.calls) {
            if (call.name == QStringLiteral("write") && call.arguments.contains(bytes)) {
                fd = call.firstDescriptor();
                written = call.returned;
            }
        }
        QVERIFY2(fd >= 0, qPrintable("no write of " + bytes));
        int synced = -1;
        // On that descriptor after the write, the first successful fdatasync or fsync counts. The
        // scan stops at the close, after which the same number may belong to another file.
        for (const TracedCall &call : trace.calls) {
            if (call.firstDescriptor() != fd || call.entered < written)
                continue;
            if (call.name == QStringLiteral("close"))
                break;
            if ((call.name == QStringLiteral("fdatasync") ||
                 call.name == QStringLiteral("fsync")) &&
                call.succeeded() && synced < 0)
                synced = call.returned;
        }
        // The step that gives the content the file's name.
        const QString target = u'"' + paths[i] + u'"';
        // The first rename or linkat that names this path, whether the path is the last argument
        // or is followed by another, such as renameat2's flags.
        const auto naming =
            std::find_if(trace.calls.begin(), trace.calls.end(), [&](const TracedCall &call) {
                return (call.name.startsWith(QStringLiteral("rename")) ||
                        call.name == QStringLiteral("linkat")) &&
                       (call.arguments.endsWith(target) ||
                        call.arguments.contains(target + QStringLiteral(", ")));
            });
        QVERIFY2(naming != trace.calls.end(), qPrintable(paths[i] + " never took its name"));
        if (waits) {
            QVERIFY2(synced >= 0, qPrintable(paths[i] + ": its content was never waited for"));
            // The sync must have returned before the naming call was entered.
            QVERIFY2(synced < naming->entered,
                     qPrintable(paths[i] + ": replaced before its content was on the disk"));
        } else {
            // With nothing to lose, there must be no sync at all.
            QVERIFY2(synced < 0, qPrintable(paths[i] + ": waited for, with nothing to lose"));
        }
    }
}

void TestSaveFile::permissionsThatCannotBeGivenFailTheSave_data()
{
    QTest::addColumn<bool>("named");
    QTest::newRow("unnamed") << false;
    QTest::newRow("under a name of its own") << true;
}

// A disk may fail to give the file's permissions to its new content: saved all the same, the
// file would no longer be the one its owner set up (0600 where it was 0644).
void TestSaveFile::permissionsThatCannotBeGivenFailTheSave()
{
    QFETCH(bool, named);
    QTemporaryDir tmp;
    const QString path = tmp.filePath("rangeur.INI");
    makeFile(path, "[OPTIONS]\r\nold\r\n", 0644);

    // Every fchmod in the helper fails with EIO, injected by strace.
    const SystemCallTrace trace =
        traceSave(named, {path, QStringLiteral("[OPTIONS]\r\nnew\r\n")},
                  {QStringLiteral("-e"), QStringLiteral("trace=fchmod"), QStringLiteral("-e"),
                   QStringLiteral("inject=fchmod:error=EIO")});
    if (trace.refused)
        QSKIP(qPrintable(trace.errorText));
    QVERIFY2(trace.errorText.isEmpty(), qPrintable(trace.errorText));
    // Without an injected fchmod, the checks below would prove nothing.
    QVERIFY2(std::any_of(trace.calls.begin(), trace.calls.end(),
                         [](const TracedCall &call) {
                             return call.name == QStringLiteral("fchmod") &&
                                    call.result.contains(QStringLiteral("INJECTED"));
                         }),
             "the permissions failed");

    // The helper exits with 1 on a failed save and prints the system's reason.
    QCOMPARE(trace.exitCode, 1);
    QVERIFY2(!trace.output.trimmed().isEmpty(), "the system's reason is handed back");
    QCOMPARE(readAll(path), QByteArray("[OPTIONS]\r\nold\r\n"));
    // The file keeps its bytes and its 0644, and nothing is left beside it.
    QCOMPARE(modeOf(path), mode_t(0644));
    QCOMPARE(QDir(tmp.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList{"rangeur.INI"});
}

// exFAT mounted for all users and owned by root takes anyone's files but gives permission bits
// of its own to every one of them: a portable copy's settings on such a stick are still saved.
void TestSaveFile::savesOntoADiskThatRefusesUsItsPermissionBits()
{
    QTemporaryDir tmp;
    const QString stick = tmp.filePath("exfat");
    const FuseExfat exfat(stick, 16 * 1024 * 1024);
    if (!exfat.isMounted())
        QSKIP(qPrintable("cannot mount an exFAT file system: " + exfat.errorText()));
    // QTemporaryDir makes its folder for its owner only; 0755 lets the ordinary user reach the
    // stick below it.
    QCOMPARE(::chmod(QFile::encodeName(tmp.path()).constData(), 0755), 0);
    const QString path = stick + "/rangeur.INI";
    makeFile(path, "[OPTIONS]\r\nold\r\n");
    kit::SaveResult result;
    {
        const AsOrdinaryUser user;
        // The ordinary user's chmod fails on this disk, which is the case under test, and the save
        // must still succeed.
        QVERIFY2(::chmod(QFile::encodeName(path).constData(), 0600) != 0,
                 "this disk refuses an ordinary user permission bits");
        result = kit::saveWholeFile(path, "[OPTIONS]\r\nnew\r\n");
    }
    QVERIFY2(result.ok, qPrintable(result.errorText));
    QCOMPARE(readAll(path), QByteArray("[OPTIONS]\r\nnew\r\n"));
    // Nothing is left on the stick beside the file.
    QCOMPARE(QDir(stick).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList{"rangeur.INI"});
}

RANGEUR_FS_TEST_MAIN(TestSaveFile)
#include "tst_savefile.moc"
