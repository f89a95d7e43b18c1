// Which trash takes a file, and where the undo looks for it again: one locator for both, which
// takes only real folders of the user's own at the top of a file system, never through a link.
#include "FileHelpers.h"
#include "FileSystemFaults.h"
#include "kit_FILE.h"
#include "kit_Platform.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <QtTest>
#include <sys/stat.h>
#include <unistd.h>

using kit_FILE::TrashFailure;
using kit_FILE::TrashResult;

namespace {

// Another user, who owns what the row says is not the user's.
constexpr uid_t kOtherUser = 1500;

// Makes the folder with files/ and info/ inside, giving each one the owner as both user and group,
// and the mode. It returns false at the first step that fails. Handing a folder to kOtherUser
// needs the privilege to chown.
bool makeTrash(const QString &folder, uid_t owner = ::getuid(), mode_t mode = 0700)
{
    // The empty part stands for the folder itself, which is made and set first, like its two
    // subfolders.
    for (const QString &part : {QString(), QStringLiteral("/files"), QStringLiteral("/info")}) {
        const QByteArray path = QFile::encodeName(folder + part);
        if (!QDir().mkpath(folder + part) || ::chown(path.constData(), owner, owner) != 0 ||
            ::chmod(path.constData(), mode) != 0)
            return false;
    }
    return true;
}

// Lays out the top of the file system as the row says.
bool layOut(const QString &layout, const QString &top)
{
    const QString uid = QString::number(::getuid());
    // The user's own trash is .Trash-UID at the top; the shared one is .Trash, with one folder per
    // UID inside it.
    const QString own = top + "/.Trash-" + uid;
    const QString shared = top + "/.Trash";
    const auto sharedFolder = [&](mode_t mode) {
        // 01777 is world-writable with the sticky bit set; the "not sticky" row passes 0777, which
        // leaves the bit off.
        return QDir().mkpath(shared) && ::chmod(QFile::encodeName(shared).constData(), mode) == 0;
    };
    if (layout == "own")
        return makeTrash(own);
    if (layout == "own, another user's")
        return makeTrash(own, kOtherUser);
    if (layout == "own, a link to a folder of ours")
        return makeTrash(top + "/elsewhere") && QFile::link(top + "/elsewhere", own);
    if (layout == "own, its info/ a link")
        return makeTrash(top + "/elsewhere") && QDir().mkpath(own + "/files") &&
               QFile::link(top + "/elsewhere/info", own + "/info");
    if (layout == "shared")
        return sharedFolder(01777) && makeTrash(shared + '/' + uid);
    if (layout == "shared, the user's folder another user's")
        return sharedFolder(01777) && makeTrash(shared + '/' + uid, kOtherUser);
    if (layout == "shared, not sticky")
        return sharedFolder(0777) && makeTrash(shared + '/' + uid);
    if (layout == "shared and own")
        return sharedFolder(01777) && makeTrash(shared + '/' + uid) && makeTrash(own);
    // An unknown layout returns false, so a misspelt row fails at its QVERIFY instead of going on
    // with an empty top.
    return false;
}

} // namespace

class TestTrashLocator : public QObject {
    Q_OBJECT
private slots:
    void onlyTheUsersOwnTrashesAreTaken_data();
    void onlyTheUsersOwnTrashesAreTaken();
};

void TestTrashLocator::onlyTheUsersOwnTrashesAreTaken_data()
{
    // found lists the trashes the undo looks in, relative to top and in the order trashFoldersFor
    // gives them. Where the shared trash cannot be taken, found is empty, yet the writer still
    // saves into .Trash-UID, which did not exist until then: "shared, not sticky" gives {} and
    // .Trash-UID. With both trashes present, the undo looks in .Trash/UID and then .Trash-UID, and
    // the writer takes .Trash/UID.
    const QString uid = QString::number(::getuid());
    QTest::addColumn<QString>("layout");
    QTest::addColumn<QStringList>("found");   // trashes the undo looks in, from the top
    QTest::addColumn<QString>("trashedInto"); // where the writer puts a file, empty: refused
    QTest::addColumn<TrashFailure>("why");
    QTest::newRow("own") << "own" << QStringList{".Trash-" + uid} << ".Trash-" + uid
                         << TrashFailure::None;
    QTest::newRow("own, another user's")
        << "own, another user's" << QStringList{} << QString() << TrashFailure::TrashUnusable;
    QTest::newRow("own, a link") << "own, a link to a folder of ours" << QStringList{} << QString()
                                 << TrashFailure::TrashUnusable;
    QTest::newRow("own, info/ a link")
        << "own, its info/ a link" << QStringList{} << QString() << TrashFailure::TrashUnusable;
    QTest::newRow("shared") << "shared" << QStringList{".Trash/" + uid} << ".Trash/" + uid
                            << TrashFailure::None;
    QTest::newRow("shared, the user's folder another user's")
        << "shared, the user's folder another user's" << QStringList{} << ".Trash-" + uid
        << TrashFailure::None;
    QTest::newRow("shared, not sticky")
        << "shared, not sticky" << QStringList{} << ".Trash-" + uid << TrashFailure::None;
    QTest::newRow("shared and own")
        << "shared and own" << QStringList{".Trash/" + uid, ".Trash-" + uid} << ".Trash/" + uid
        << TrashFailure::None;
}

void TestTrashLocator::onlyTheUsersOwnTrashesAreTaken()
{
    QFETCH(QString, layout);
    QFETCH(QStringList, found);
    QFETCH(QString, trashedInto);
    QFETCH(TrashFailure, why);
    QTemporaryDir tmp;
    const QString top = tmp.filePath("disk");
    // A fresh 16 MiB ext4 file system mounted at top, so that top is the top of a file system of
    // its own and not part of the one holding tmp.
    LoopFileSystem disk(top, "ext4", 16 * 1024 * 1024);
    QVERIFY2(disk.isMounted(), qPrintable(disk.errorText()));
    QVERIFY(layOut(layout, top));
    const QString file = top + "/folder/a.txt";
    makeFile(file, "a");

    QStringList looked;
    for (const kit_Platform::TrashFolder &trash : kit_Platform::trashFoldersFor(file)) {
        // Trashes outside the disk, such as one in the user's home, are left out of the
        // comparison. Each one kept must report top as its top.
        if (trash.folder.startsWith(top + '/')) {
            QCOMPARE(trash.top, top);
            looked << trash.folder.mid(top.size() + 1);
        }
    }
    QCOMPARE(looked, found);

    TrashFailure failure = TrashFailure::None;
    const TrashResult result = kit_FILE::SendToRecycleBin(file, identityOf(file), {}, &failure);
    if (trashedInto.isEmpty()) {
        QCOMPARE(result, TrashResult::Failed);
        QCOMPARE(failure, why);
        // A refused file stays where it was, with its content.
        QCOMPARE(readAll(file), QByteArray("a"));
    } else {
        QCOMPARE(result, TrashResult::Trashed);
        QCOMPARE(readAll(top + '/' + trashedInto + "/files/a.txt"), QByteArray("a"));
        // And the undo looks where it went.
        QVERIFY(!kit_Platform::trashFoldersFor(file).isEmpty());
        bool lookedThere = false;
        for (const kit_Platform::TrashFolder &trash : kit_Platform::trashFoldersFor(file))
            lookedThere = lookedThere || trash.folder == top + '/' + trashedInto;
        QVERIFY(lookedThere);
    }
}

RANGEUR_FS_TEST_MAIN(TestTrashLocator)
#include "tst_trash_locator.moc"
