// The three ways a file is told again (the same file, the same version, unchanged), on what
// other programs really do to files.
#include "FileHelpers.h"
#include "TestEnvironment.h"
#include "kit_Platform.h"

#include <QApplication>
#include <QTemporaryDir>
#include <QtTest>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using kit_Platform::FileIdentity;

// Checks kit_Platform's three comparisons of FileIdentity values taken by identityAt (sameFile,
// sameVersion and unchanged) on a real file changed the ways other programs change files.
class TestIdentity : public QObject {
    Q_OBJECT
private slots:
    void whatEachRuleSees_data();
    void whatEachRuleSees();
    void identityNotFilledInMatchesNothing();
};

// Each row names a change made after the identity was taken and says whether sameFile, sameVersion
// and unchanged should still hold. A rename, a same-size rewrite with its time set back, or a
// chmod keeps the version and loses only unchanged. Growing the file or moving its modification
// time loses the version, and another file at the name loses all three.
void TestIdentity::whatEachRuleSees_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<bool>("file");
    QTest::addColumn<bool>("version");
    QTest::addColumn<bool>("untouched");
    QTest::newRow("nothing done") << "none" << true << true << true;
    QTest::newRow("renamed: its time of change moves") << "rename" << true << true << false;
    QTest::newRow("written again, same size, time set back") << "rewrite" << true << true << false;
    QTest::newRow("permissions changed") << "chmod" << true << true << false;
    QTest::newRow("grown") << "append" << true << false << false;
    QTest::newRow("time of modification moved") << "touch" << true << false << false;
    QTest::newRow("another file at its name") << "replace" << false << false << false;
    QTest::newRow("the time of change not known yet") << "unknown change" << true << true << true;
}

void TestIdentity::whatEachRuleSees()
{
    QFETCH(QString, change);
    QFETCH(bool, file);
    QFETCH(bool, version);
    QFETCH(bool, untouched);
    QTemporaryDir tmp;
    QString path = tmp.filePath("a.txt");
    makeFile(path, "content");
    const std::optional<FileIdentity> before = kit_Platform::identityAt(path);
    QVERIFY(before);
    // A copy, so that the last row can clear its time of change without touching before.
    FileIdentity expected = *before;
    // The time of change has a granularity: a change made at once may keep it.
    QThread::msleep(20);
    const QByteArray bytes = QFile::encodeName(path);
    if (change == "rename") {
        const QString moved = tmp.filePath("b.txt");
        QVERIFY(QFile::rename(path, moved));
        path = moved;
    } else if (change == "rewrite") {
        QFile same(path);
        QVERIFY(same.open(QIODevice::ReadWrite));
        same.write("CONTENT");
        same.close();
        // UTIME_OMIT leaves the access time as it is, and the modification time goes back to
        // before's. Size and modification time then match the old file, and only the time of
        // change, which the system moves on any write or utimensat, tells them apart.
        const struct timespec times[2] = {{0, UTIME_OMIT},
                                          {before->modifiedSeconds, before->modifiedNanoseconds}};
        QCOMPARE(::utimensat(AT_FDCWD, bytes.constData(), times, 0), 0);
    } else if (change == "chmod") {
        QCOMPARE(::chmod(bytes.constData(), 0600), 0);
    } else if (change == "append") {
        QFile grown(path);
        QVERIFY(grown.open(QIODevice::Append));
        grown.write("+");
    } else if (change == "touch") {
        // One second later, with the bytes left as they were, so sameVersion has only the
        // modification time to go by.
        const struct timespec times[2] = {{0, UTIME_OMIT}, {before->modifiedSeconds + 1, 0}};
        QCOMPARE(::utimensat(AT_FDCWD, bytes.constData(), times, 0), 0);
    } else if (change == "replace") {
        // Kept alive, so that the new file cannot take the freed inode.
        QVERIFY(QFile::rename(path, tmp.filePath("kept.txt")));
        // A new file with a new inode, under the old name and with the same bytes.
        makeFile(path, "content");
    } else if (change == "unknown change") {
        // Zeroed as in an identity whose time of change was never read. The chmod then moves the
        // real one, yet the row expects all three rules to hold, so a zero time of change counts
        // as unknown rather than as different.
        expected.changedSeconds = expected.changedNanoseconds = 0;
        QCOMPARE(::chmod(bytes.constData(), 0600), 0);
    }
    const std::optional<FileIdentity> now = kit_Platform::identityAt(path);
    QVERIFY(now);
    QCOMPARE(kit_Platform::sameFile(*now, expected), file);
    QCOMPARE(kit_Platform::sameVersion(*now, expected), version);
    QCOMPARE(kit_Platform::unchanged(*now, expected), untouched);
    // Each rule reads the same both ways round.
    QCOMPARE(kit_Platform::unchanged(expected, *now), untouched);
}

void TestIdentity::identityNotFilledInMatchesNothing()
{
    QTemporaryDir tmp;
    makeFile(tmp.filePath("a"), "");
    const FileIdentity real = *kit_Platform::identityAt(tmp.filePath("a"));
    const FileIdentity none;
    for (const FileIdentity &other : {real, none}) {
        // A default FileIdentity matches nothing in either order, not even another default one.
        QVERIFY(!kit_Platform::sameFile(none, other));
        QVERIFY(!kit_Platform::sameFile(other, none));
        QVERIFY(!kit_Platform::sameVersion(none, other));
    }
    // A folder is known by its device and inode alone: that is enough to be the same file.
    FileIdentity folder;
    // Every other field keeps its default, so only device and inode agree with real.
    folder.device = real.device;
    folder.inode = real.inode;
    QVERIFY(kit_Platform::sameFile(real, folder));
    QVERIFY(!kit_Platform::sameVersion(real, folder));
}

RANGEUR_TEST_MAIN(TestIdentity)
#include "tst_identity.moc"
