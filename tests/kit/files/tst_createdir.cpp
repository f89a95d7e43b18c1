/*
 * Tests folder creation in two layers: the path-splitting rule `kit::createFolderChain`, run
 * against an in-memory file system, and `kit_DIR::CreateDir`, run on a real temporary folder. The
 * in-memory rows check the result and the exact order of every make attempt. The on-disk rows
 * check the returned value, the dialog texts and which folders exist afterwards. Two further cases
 * cover names that must never touch the disk, and paths whose attributes cannot be read.
 */
#include "FileHelpers.h"
#include "FileSystemFaults.h"
#include "ScriptedDialogs.h"
#include "kit_DIR.h"
#include "kit_Error.h"
#include "kit_Paths.h"

#include <QApplication>
#include <QtTest>

using kit::FolderChainResult;
using kit::PathStyle;

Q_DECLARE_METATYPE(kit::PathStyle)
Q_DECLARE_METATYPE(kit::FolderChainResult)

namespace {

// A file system held in a set, recording every folder the rule tries to make.
struct FakeFolders {
    // Paths reported as present; each successful make adds its path here, so later lookups see it.
    QSet<QString> existing;
    // Paths whose make always fails, whether or not they exist.
    QSet<QString> unmakable;
    // Every path handed to make, in call order, failures included; rows compare this list exactly.
    QStringList attempts;

    // Both callbacks capture this, so the FakeFolders must outlive the returned FolderSystem. Make
    // refuses an empty path, an unmakable path or one already present, and records the attempt
    // before deciding.
    kit::FolderSystem ops()
    {
        return {[this](const QString &p) { return existing.contains(p); },
                [this](const QString &p) {
                    attempts << p;
                    if (p.isEmpty() || unmakable.contains(p) || existing.contains(p))
                        return false;
                    existing << p;
                    return true;
                }};
    }
};

// The design's text, then why. %1: the full path.
QString failure(const QString &why)
{
    // The %1 is left in place; createDir fills it with the full path through arg.
    return QStringLiteral("Echec de création du dossier \r\n\r\nDOSSIER=\"%1\"\r\n\r\n(") + why +
           u')';
}

} // namespace

class TestCreateDir : public QObject {
    Q_OBJECT
private slots:
    void creationRule_data();
    void creationRule();
    void createDir_data();
    void createDir();
    void namesThatNeverReachTheDisk();
    void unreadablePathCountsAsExisting();
};

// Each row gives the pre-existing and unmakable paths, the path to create, the expected result and
// the full expected attempt sequence.
void TestCreateDir::creationRule_data()
{
    QTest::addColumn<PathStyle>("style");
    QTest::addColumn<QStringList>("existing");
    QTest::addColumn<QStringList>("unmakable");
    QTest::addColumn<QString>("path");
    QTest::addColumn<FolderChainResult>("result");
    QTest::addColumn<QStringList>("attempts");

    const auto win = PathStyle::Windows;
    const auto posix = PathStyle::Posix;
    const auto exists = FolderChainResult::Exists;
    const auto failed = FolderChainResult::Failed;
    // The trailing separator is dropped and the folder exists, so nothing is made.
    QTest::newRow("win: existing folder, trailing separator")
        << win << QStringList{"C:", R"(C:\A)"} << QStringList{} << R"(C:\A\)" << exists
        << QStringList{};
    // C:\A exists, so making starts one level below it at B and ends at D.
    QTest::newRow("win: three levels, outermost first")
        << win << QStringList{"C:", R"(C:\A)"} << QStringList{} << R"(C:\A\B\C\D\)" << exists
        << QStringList{R"(C:\A\B)", R"(C:\A\B\C)", R"(C:\A\B\C\D)"};
    // The drive is absent and cannot be made; that one failure stops everything below it.
    QTest::newRow("win: missing drive is tried once, nothing below it")
        << win << QStringList{} << QStringList{"Z:"} << R"(Z:\X\Y\)" << failed << QStringList{"Z:"};
    // C:\A\B\C fails, so D is never attempted, while A and B remain made.
    QTest::newRow("win: levels made before a failure stay")
        << win << QStringList{"C:"} << QStringList{R"(C:\A\B\C)"} << R"(C:\A\B\C\D)" << failed
        << QStringList{R"(C:\A)", R"(C:\A\B)", R"(C:\A\B\C)"};
    QTest::newRow("win: \\NAME\\ is used when it exists")
        << win << QStringList{R"(\NAME)"} << QStringList{} << R"(\NAME\)" << exists
        << QStringList{};
    // The single attempt is the empty string, which the fake always refuses.
    QTest::newRow("win: \\NAME\\ is never made")
        << win << QStringList{} << QStringList{} << R"(\NAME\)" << failed << QStringList{""};
    // Three or more characters before the first separator give RelativeName with no attempt. The
    // next row shows two characters being made as folders.
    QTest::newRow("win: bare relative name")
        << win << QStringList{} << QStringList{} << R"(ABC\NAME\)"
        << FolderChainResult::RelativeName << QStringList{};
    QTest::newRow("win: a name under three characters is made directly")
        << win << QStringList{} << QStringList{} << R"(AB\NAME)" << exists
        << QStringList{"AB", R"(AB\NAME)"};
    // "/" exists, so the first attempt is /srv and not an empty string.
    QTest::newRow("posix: the root is kept, so a top-level folder can be made")
        << posix << QStringList{"/"} << QStringList{} << "/srv/x/" << exists
        << QStringList{"/srv", "/srv/x"};
    QTest::newRow("posix: a colon is an ordinary character")
        << posix << QStringList{"/"} << QStringList{} << "/a:b/c" << exists
        << QStringList{"/a:b", "/a:b/c"};
    QTest::newRow("posix: bare relative name")
        << posix << QStringList{} << QStringList{} << "abc/def/" << FolderChainResult::RelativeName
        << QStringList{};
}

void TestCreateDir::creationRule()
{
    QFETCH(PathStyle, style);
    QFETCH(QStringList, existing);
    QFETCH(QStringList, unmakable);
    QFETCH(QString, path);
    QFETCH(FolderChainResult, result);
    QFETCH(QStringList, attempts);
    FakeFolders fs{QSet<QString>(existing.begin(), existing.end()),
                   QSet<QString>(unmakable.begin(), unmakable.end()),
                   {}};
    // fs outlives the call, so the callbacks' captured this stays valid.
    QCOMPARE(kit::createFolderChain(path, style, fs.ops()), result);
    QCOMPARE(fs.attempts, attempts);
}

void TestCreateDir::createDir_data()
{
    // Paths are relative to a fixture folder holding: folder/, file, linkToFolder ->
    // folder, dangling -> nowhere.
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("result");
    // Empty means no dialog is expected.
    QTest::addColumn<QString>("message"); // %1: the full path
    // Folders that must be directories afterwards; an empty list checks nothing.
    QTest::addColumn<QStringList>("foldersAfter");

    QTest::newRow("existing folder") << "folder" << true << "" << QStringList{"folder"};
    QTest::newRow("existing folder, trailing separator")
        << "folder/" << true << "" << QStringList{"folder"};
    QTest::newRow("link to a folder") << "linkToFolder/" << true << "" << QStringList{};
    QTest::newRow("three missing levels")
        << "a/b/c/" << true << "" << QStringList{"a", "a/b", "a/b/c"};
    const QString taken = QStringLiteral("un fichier se trouve là où le chemin demande un dossier");
    QTest::newRow("a file in the way") << "file" << false << failure(taken) << QStringList{};
    QTest::newRow("a parent that is a file")
        << "file/sub/" << false
        << failure("un fichier se trouve là où le chemin demande un dossier") << QStringList{};
    QTest::newRow("a dangling link in the way")
        << "dangling" << false << failure(taken) << QStringList{};
    // The 300-character level fails, but "made" was created before it and stays.
    QTest::newRow("levels made before a failure stay")
        << "made/" + QString(300, u'n') + "/x" << false << failure("nom trop long")
        << QStringList{"made"};
    // The replacement character stands where undecodable bytes were.
    QTest::newRow("a name from bytes that were not UTF-8")
        << QString::fromUtf8("caf\uFFFD/F/") << false << failure("nom de dossier inutilisable")
        << QStringList{};
}

void TestCreateDir::createDir()
{
    QFETCH(QString, path);
    QFETCH(bool, result);
    QFETCH(QString, message);
    QFETCH(QStringList, foldersAfter);
    // Removed with its contents when it goes out of scope.
    QTemporaryDir tmp;
    QVERIFY(QDir(tmp.path()).mkdir("folder"));
    makeFile(tmp.filePath("file"), {});
    QVERIFY(QFile::link(tmp.filePath("folder"), tmp.filePath("linkToFolder")));
    // The target "nowhere" is never created, so the link dangles.
    QVERIFY(QFile::link(tmp.filePath("nowhere"), tmp.filePath("dangling")));

    const QString full = tmp.filePath(path);
    ScriptedDialogs dialogs;
    QCOMPARE(kit_DIR::CreateDir(full), result);
    // The expected message gets the full path substituted for %1.
    QCOMPARE(dialogs.texts(), message.isEmpty() ? QStringList{} : QStringList{message.arg(full)});
    for (const QString &folder : foldersAfter)
        QVERIFY2(QFileInfo(tmp.filePath(folder)).isDir(), qPrintable(folder));
    QVERIFY2(QFileInfo(tmp.filePath("file")).isFile(), "the file in the way is left alone");
    // Only checked on failure: nothing may then be a directory at the requested path.
    QVERIFY2(result || !QFileInfo(full).isDir(), "a failed creation leaves no folder there");
}

void TestCreateDir::namesThatNeverReachTheDisk()
{
    QTemporaryDir tmp;
    const QString previous = QDir::currentPath();
    // A relative name would land in tmp. The previous directory is restored in both branches
    // before QFAIL or QCOMPARE, because either may leave the function early.
    QVERIFY(QDir::setCurrent(tmp.path()));
    ScriptedDialogs dialogs;
    try {
        kit_DIR::CreateDir("ABC/NAME/");
        QDir::setCurrent(previous);
        QFAIL("a relative name without a separator must raise");
    } catch (const kit::Error &e) {
        QDir::setCurrent(previous);
        // A separated relative name raises kit::Error instead of returning false.
        QCOMPARE(e.message(), QStringLiteral("Impossible de créer le répertoire"));
    }
    // An empty tmp proves no folder was made under the relative name.
    QVERIFY2(QDir(tmp.path()).isEmpty(), "nothing is created");
    QCOMPARE(dialogs.texts(), QStringList{});

    // An empty name returns false and shows a dialog, unlike the relative case, which throws.
    QCOMPARE(kit_DIR::CreateDir(""), false);
    QCOMPARE(dialogs.texts(),
             QStringList{"KIT_DIR : CreateDir \r\nLe nom de dossier ne peut êre vide"});
}

void TestCreateDir::unreadablePathCountsAsExisting()
{
    QTemporaryDir tmp;
    const QString locked = tmp.filePath("locked");
    QVERIFY(QDir().mkdir(locked));
    // Clearing all permissions makes the folder's contents unreadable.
    QVERIFY(QFile::setPermissions(locked, {}));
    ScriptedDialogs dialogs;
    bool result = false;
    {
        // The scope ends before permissions are restored, so the restore is not done as that user.
        AsOrdinaryUser user;
        result = kit_DIR::CreateDir(locked + "/inner/");
    }
    // Restores access so QTemporaryDir can remove the folder.
    QFile::setPermissions(locked, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QVERIFY2(result, "a path whose attributes cannot be read counts as an existing folder");
    QCOMPARE(dialogs.texts(), QStringList{});
    QVERIFY2(!QFileInfo::exists(locked + "/inner"), "nothing is created");
}

RANGEUR_TEST_MAIN(TestCreateDir)
#include "tst_createdir.moc"
