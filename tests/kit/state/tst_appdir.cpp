// Where the program keeps its state: beside the executable, or per user when it cannot.
#include "FileHelpers.h"
#include "FileSystemFaults.h"
#include "kit_IniText.h"
#include "kit_Paths.h"
#include "kit_ini.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QtTest>

// Lets kit::PathStyle be a column of QTest data.
Q_DECLARE_METATYPE(kit::PathStyle)

class TestAppDir : public QObject {
    Q_OBJECT
private slots:
    void cleanup();
    void fromTheExecutable_data();
    void fromTheExecutable();
    void installedEntryBeside_data();
    void installedEntryBeside();
    void besideTheExecutableWhenItCanTakeFiles();
    void perUserWhenTheFolderCannotTakeFiles_data();
    void perUserWhenTheFolderCannotTakeFiles();
};

void TestAppDir::cleanup()
{
    // Runs after each test function, so an override set by one test does not reach the next.
    kit_ini::setAppDirForTests({});
}

void TestAppDir::fromTheExecutable_data()
{
    QTest::addColumn<kit::PathStyle>("style");
    QTest::addColumn<QString>("executable");
    QTest::addColumn<QString>("dir");
    const auto win = kit::PathStyle::Windows;
    const auto posix = kit::PathStyle::Posix;
    QTest::newRow("win: lower-cased") << win << R"(C:\Outils\Rangeur.exe)"
                                      << R"(c:\outils\)";
    QTest::newRow("win: no extension") << win << R"(C:\Mes.outils\Rangeur)"
                                       << R"(c:\mes.outils\)";
    QTest::newRow("win: only ASCII letters change") << win << R"(D:\ÉTÉ\R.exe)"
                                                    << R"(d:\ÉtÉ\)";
    QTest::newRow("linux: the case is kept") << posix << "/home/u/Outils/rangeur"
                                             << "/home/u/Outils/";
    QTest::newRow("linux: a colon is a character") << posix << "/a:b/rangeur"
                                                   << "/a:b/";
}

void TestAppDir::fromTheExecutable()
{
    QFETCH(kit::PathStyle, style);
    QFETCH(QString, executable);
    QFETCH(QString, dir);
    QCOMPARE(kit::applicationDir(executable, style), dir);
}

void TestAppDir::installedEntryBeside_data()
{
    QTest::addColumn<kit::PathStyle>("style");
    QTest::addColumn<QString>("appDir");
    QTest::addColumn<QString>("entry");
    const auto posix = kit::PathStyle::Posix;
    const QString entry = QStringLiteral("share/applications/org.rangeur.Rangeur.desktop");
    QTest::newRow("a prefix's bin") << posix << "/home/u/.local/bin/"
                                    << "/home/u/.local/" + entry;
    QTest::newRow("the root's bin") << posix << "/bin/"
                                    << "/" + entry;
    QTest::newRow("a folder of its own") << posix << "/home/u/Outils/" << QString();
    QTest::newRow("a name that only ends in bin") << posix << "/home/u/robin/" << QString();
    QTest::newRow("linux: Bin is another name") << posix << "/home/u/Bin/" << QString();
    QTest::newRow("win") << kit::PathStyle::Windows << R"(c:\outils\bin\)"
                         << R"(c:\outils\share\applications\org.rangeur.Rangeur.desktop)";
}

void TestAppDir::installedEntryBeside()
{
    QFETCH(kit::PathStyle, style);
    QFETCH(QString, appDir);
    QFETCH(QString, entry);
    QCOMPARE(kit::installedEntryBeside(appDir, style), entry);
}

void TestAppDir::besideTheExecutableWhenItCanTakeFiles()
{
    // With no override, the state lives beside the test executable, whose folder takes files, and
    // the path ends with a /.
    kit_ini::setAppDirForTests({});
    QCOMPARE(kit_ini::GetAppDir(), QCoreApplication::applicationDirPath() + u'/');
}

void TestAppDir::perUserWhenTheFolderCannotTakeFiles_data()
{
    // "readonly", "underfile", "writable", "prefix" (a writable PREFIX/bin/ with the desktop
    // entry installed beside it), "bin" (a portable folder named bin, no entry) or a fixed path
    QTest::addColumn<QString>("where");
    // perUser means appDirFor should answer the home's .config/rangeur/ rather than the folder
    // itself. A folder named bin counts as installed only with the desktop entry beside it, and
    // /usr/bin is expected to be per user even when the test runs as root.
    QTest::addColumn<bool>("perUser");
    QTest::newRow("a writable folder: beside the executable") << "writable" << false;
    QTest::newRow("a portable copy in a folder named bin") << "bin" << false;
    QTest::newRow("installed under a writable prefix") << "prefix" << true;
    QTest::newRow("a read-only mount") << "readonly" << true;
    QTest::newRow("a path under a regular file") << "underfile" << true;
    QTest::newRow("the system's programs, even for root") << "/usr/bin" << true;
}

void TestAppDir::perUserWhenTheFolderCannotTakeFiles()
{
    QFETCH(QString, where);
    QFETCH(bool, perUser);
    TestHome home;
    QTemporaryDir tmp;
    // Held until the end of the test, so the tmpfs stays mounted while appDirFor looks at it.
    std::unique_ptr<Tmpfs> mount;
    QString folder = where;
    if (where == QLatin1String("writable")) {
        folder = tmp.path();
    } else if (where == QLatin1String("readonly")) {
        folder = tmp.filePath("ro");
        mount = std::make_unique<Tmpfs>(folder, "size=64k");
        if (!mount->isMounted())
            QSKIP(qPrintable("cannot mount a tmpfs: " + mount->errorText()));
        // Mounted writable first and then switched to read-only, so the folder exists but takes no
        // file.
        QVERIFY(mount->remountReadOnly());
    } else if (where == QLatin1String("bin") || where == QLatin1String("prefix")) {
        folder = tmp.filePath("bin");
        QVERIFY(QDir().mkpath(folder));
        if (where == QLatin1String("prefix")) {
            QVERIFY(QDir().mkpath(tmp.filePath("share/applications")));
            makeFile(tmp.filePath("share/applications/org.rangeur.Rangeur.desktop"), "x");
        }
    } else if (where == QLatin1String("underfile")) {
        makeFile(tmp.filePath("file"), "x");
        // This path cannot exist, because its parent is a regular file.
        folder = tmp.filePath("file/dir");
    }
    const QString perUserDir = home.path() + QStringLiteral("/.config/rangeur/");
    // appDirFor is given the executable's path, folder/rangeur; "beside it" means the folder with
    // a trailing /.
    QCOMPARE(kit_ini::appDirFor(folder + QStringLiteral("/rangeur")),
             perUser ? perUserDir : folder + u'/');
    QVERIFY2(!QFileInfo::exists(perUserDir), "the per-user folder is made on the first write");
    // The chosen per-user folder becomes the override, and makeAppDir must then make it.
    kit_ini::setAppDirForTests(perUserDir);
    kit_ini::makeAppDir();
    QVERIFY2(QFileInfo(perUserDir).isDir(), "made before the first write");
}

RANGEUR_FS_TEST_MAIN(TestAppDir)
#include "tst_appdir.moc"
