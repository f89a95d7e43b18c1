/*
 * Tests desktop services: finding the desktop folder from the user-dirs file, building a desktop
 * path from a Windows profile, handing a folder to the desktop opener, reporting an opener that
 * fails or is missing, and keeping the shell's symbolic link in the current folder. Each test slot
 * takes its rows from its _data companion through QFETCH. Several tests change state for the whole
 * process: the current folder, PATH, PWD and the standard error descriptor. Each of them puts that
 * state back before its first comparison, so a failing check never leaves it changed.
 */
#include "FileHelpers.h"
#include "OpenedUrls.h"
#include "ScriptedDialogs.h"
#include "TestEnvironment.h"
#include "kit_DIR.h"
#include "kit_Shell.h"
#include "kit_WIN.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>
#include <fcntl.h>
#include <unistd.h>

class TestDesktop : public QObject {
    Q_OBJECT
private slots:
    void desktopDir_data();
    void desktopDir();
    void windowsDesktopDir_data();
    void windowsDesktopDir();
    void openPath_data();
    void openPath();
    void desktopOpenerVerdicts_data();
    void desktopOpenerVerdicts();
    void currentFolderKeepsTheShellsLinks_data();
    void currentFolderKeepsTheShellsLinks();
};

void TestDesktop::desktopDir_data()
{
    // %1 is the private HOME.
    QTest::addColumn<QByteArray>("userDirs"); // empty: no user-dirs file
    QTest::addColumn<QString>("made");        // what is made at the desktop's path: dir, file, none
    QTest::addColumn<QString>("expected");
    // Without a user-dirs file the expected desktop is HOME/Desktop, with a trailing separator
    // like every other expected value.
    QTest::newRow("no user-dirs file") << QByteArray() << "dir"
                                       << "%1/Desktop/";
    QTest::newRow("French desktop under HOME")
        << QByteArray("XDG_DOWNLOAD_DIR=\"$HOME/Téléchargements\"\n"
                      "XDG_DESKTOP_DIR=\"$HOME/Bureau\"\n")
        << "dir"
        << "%1/Bureau/";
    QTest::newRow("absolute folder")
        << QByteArray("XDG_DESKTOP_DIR=\"%1/ailleurs/desk\"\n") << "dir"
        << "%1/ailleurs/desk/";
    // Without a desktop folder the default root would be a missing folder on every start.
    QTest::newRow("no desktop folder: home") << QByteArray() << "none"
                                             << "%1/";
    QTest::newRow("named desktop missing: home")
        << QByteArray("XDG_DESKTOP_DIR=\"$HOME/Bureau\"\n") << "none"
        << "%1/";
    QTest::newRow("a file where the desktop should be: home") << QByteArray() << "file"
                                                              << "%1/";
}

void TestDesktop::desktopDir()
{
    QFETCH(QByteArray, userDirs);
    QFETCH(QString, made);
    QFETCH(QString, expected);
    TestHome home;
    // The private home is written in file-name encoding, so an absolute XDG_DESKTOP_DIR line
    // points inside it.
    userDirs.replace("%1", QFile::encodeName(home.path()));
    expected = expected.arg(home.path());
    if (!userDirs.isEmpty())
        makeFile(home.filePath(".config/user-dirs.dirs"), userDirs);
    // Where the desktop would be had it existed.
    const QString desktop = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    // The folder is removed after its path has been worked out. The "none" rows then find nothing
    // there, and the "dir" and "file" rows rebuild it at that path.
    QDir(home.filePath("Desktop")).removeRecursively(); // the private home comes with one
    if (made == "dir")
        QVERIFY(QDir().mkpath(desktop));
    else if (made == "file")
        makeFile(desktop, "not a folder");
    QCOMPARE(kit_WIN::GetDesktopDir(), expected);
}

void TestDesktop::windowsDesktopDir_data()
{
    QTest::addColumn<QString>("userProfile");
    QTest::addColumn<QString>("expected");
    QTest::newRow("profile") << R"(C:\Profiles\u1)"
                             << R"(C:\Profiles\u1\desktop\)";
    // A trailing backslash in the profile is not doubled; an empty profile gives a path that
    // starts with the separator.
    QTest::newRow("profile with trailing separator") << R"(C:\Profiles\u1\)"
                                                     << R"(C:\Profiles\u1\desktop\)";
    QTest::newRow("not set") << ""
                             << R"(\desktop\)";
}

void TestDesktop::windowsDesktopDir()
{
    QFETCH(QString, userProfile);
    QFETCH(QString, expected);
    QCOMPARE(kit_WIN::windowsDesktopDir(userProfile), expected);
}

void TestDesktop::openPath_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("opened"); // %1: the current folder
    QTest::newRow("folder with a trailing separator") << "/home/u/FACTURES/"
                                                      << "/home/u/FACTURES/";
    // Characters that a URL would read as a fragment, a query or an escape, and that a shell would
    // read as substitution or quoting, must come back unchanged in the opened local path.
    QTest::newRow("characters a URL or a shell would read")
        << "/tmp/a b #1 ?x=1 %20 $(rm) 'q' \"d\"/"
        << "/tmp/a b #1 ?x=1 %20 $(rm) 'q' \"d\"/";
    QTest::newRow("accents") << "/home/u/Bureau/Été 2024/"
                             << "/home/u/Bureau/Été 2024/";
    QTest::newRow("relative: made absolute") << "sub/REL/"
                                             << "%1/sub/REL/";
    // Made absolute against the current folder without collapsing "..", so the opened path keeps
    // the dots exactly as typed.
    QTest::newRow("relative with dots: kept as written") << "../x/./F/"
                                                         << "%1/../x/./F/";
}

void TestDesktop::openPath()
{
    QFETCH(QString, path);
    QFETCH(QString, opened);
    QTemporaryDir tmp;
    // The path without links, so that the absolute path expected for the relative rows matches
    // character for character.
    const QString here = QFileInfo(tmp.path()).canonicalFilePath();
    const QString previous = QDir::currentPath();
    QVERIFY(QDir::setCurrent(here));
    OpenedUrls urls;
    kit_Shell::OpenPath(path);
    // Restored before any comparison, so a failing check does not leave the process standing in a
    // folder that tmp deletes.
    QDir::setCurrent(previous);
    QCOMPARE(urls.urls.size(), 1);
    QVERIFY2(urls.urls[0].isLocalFile(), qPrintable(urls.urls[0].toString()));
    // Rows that contain %1 expect the canonical current folder followed by the relative path; all
    // other rows expect the path exactly as given.
    QCOMPARE(urls.urls[0].toLocalFile(), opened.contains("%1") ? opened.arg(here) : opened);
}

void TestDesktop::desktopOpenerVerdicts_data()
{
    // The desktop's opener as a script: "" where there is none at all.
    QTest::addColumn<QByteArray>("opener");
    QTest::addColumn<bool>("opened");
    QTest::addColumn<QString>("reason"); // in the box and on the one line, when not opened
    QTest::newRow("a file manager opens it") << QByteArray("exit 0") << true << "";
    // The script writes sixteen lines to standard error before the real reason; the test expects
    // only that final line in the single printed line and in the box.
    QTest::newRow("no file manager: many lines, then why")
        << QByteArray("i=0; while [ $i -lt 16 ]; do echo \"step $i\" >&2; i=$((i+1)); done\n"
                      "echo 'xdg-open: no method available for opening' >&2; exit 3")
        << false << "xdg-open: no method available for opening";
    // With no opener anywhere on PATH, the reason is expected to begin with the opener's name and
    // a separator.
    QTest::newRow("no opener installed") << QByteArray() << false << "xdg-open : ";
    // Its window open for as long as the user keeps it: taken as opened, not waited for.
    QTest::newRow("a file manager running inside it") << QByteArray("sleep 20") << true << "";
}

// The real opener, played by a script first on PATH that writes down what it was given.
void TestDesktop::desktopOpenerVerdicts()
{
    QFETCH(QByteArray, opener);
    QFETCH(bool, opened);
    QFETCH(QString, reason);
    QTemporaryDir bin;
    const QString given = bin.filePath("given");
    if (!opener.isEmpty()) {
        // The script writes each argument on its own line into `given`, then runs the row's own
        // body as its last command.
        makeFile(bin.filePath("xdg-open"),
                 "#!/bin/sh\nprintf '%s\\n' \"$@\" > '" + given.toUtf8() + "'\n" + opener + "\n",
                 0755);
    }
    const QByteArray path = qgetenv("PATH");
    // With no opener, PATH is only the empty bin folder, so no xdg-open can be found. Otherwise
    // bin comes first, and /usr/bin and /bin follow so that commands such as sleep still resolve.
    qputenv("PATH", QFile::encodeName(bin.path()) + (opener.isEmpty() ? "" : ":/usr/bin:/bin"));
    // What the program prints is caught from its own standard error.
    QTemporaryFile printed;
    QVERIFY(printed.open());
    // Flushing before the redirect keeps earlier buffered output out of the capture file; the
    // second flush does the same before the descriptor is restored.
    std::fflush(stderr);
    // A copy of the original descriptor 2, put back after the call and then closed.
    const int terminal = ::dup(2);
    ::dup2(int(printed.handle()), 2);
    ScriptedDialogs boxes;
    // An empty opener is installed for the call; setOpener returns the previous one, which is put
    // back right after the call.
    const kit_Shell::Opener caught = kit_Shell::setOpener({});
    QElapsedTimer clock;
    clock.start();
    const bool result = kit_Shell::OpenPath(QStringLiteral("/tmp/a b/Été #1/"));
    const qint64 took = clock.elapsed();
    kit_Shell::setOpener(caught);
    std::fflush(stderr);
    ::dup2(terminal, 2);
    ::close(terminal);
    qputenv("PATH", path);

    QCOMPARE(result, opened);
    QVERIFY2(took < 5000, "never waits for a file manager's window");
    if (!opener.isEmpty())
        QCOMPARE(readAll(given), QByteArray("file:///tmp/a%20b/%C3%89t%C3%A9%20%231/\n"));
    const QByteArray lines = readAll(printed.fileName());
    if (opened) {
        QVERIFY2(lines.isEmpty(), lines.constData());
        QCOMPARE(boxes.texts(), QStringList());
        return;
    }
    // Exactly one newline: the opener's sixteen earlier lines must not be copied into the
    // program's output.
    QCOMPARE(lines.count('\n'), 1);
    QVERIFY2(
        lines.startsWith("rangeur : impossible d'ouvrir /tmp/a b/Été #1/ : " + reason.toUtf8()),
        lines.constData());
    QCOMPARE(boxes.texts().size(), 1);
    // The box text is a heading, a blank line written with CRLF pairs, then the path; the reason
    // may appear anywhere after that.
    QVERIFY2(
        boxes.texts()[0].startsWith("Impossible d'ouvrir le dossier :\r\n\r\n/tmp/a b/Été #1/"),
        qPrintable(boxes.texts()[0]));
    QVERIFY2(boxes.texts()[0].contains(reason), qPrintable(boxes.texts()[0]));
}

void TestDesktop::currentFolderKeepsTheShellsLinks_data()
{
    // Inside a fixture folder: real/, link -> real, other/; the process stands in link.
    QTest::addColumn<QByteArray>("pwd"); // %1: the fixture folder; "-" unsets PWD
    QTest::addColumn<QString>("expected");
    QTest::newRow("PWD through a link is kept") << QByteArray("%1/link") << "%1/link";
    // PWD is kept only when it leads to the same folder as the real current folder. Here link
    // resolves to real, and "other" does not, so real is reported.
    QTest::newRow("PWD naming another folder is stale") << QByteArray("%1/other") << "%1/real";
    QTest::newRow("relative PWD is ignored") << QByteArray("link") << "%1/real";
    QTest::newRow("PWD of a missing folder") << QByteArray("%1/gone") << "%1/real";
    QTest::newRow("no PWD") << QByteArray("-") << "%1/real";
}

void TestDesktop::currentFolderKeepsTheShellsLinks()
{
    QFETCH(QByteArray, pwd);
    QFETCH(QString, expected);
    QTemporaryDir tmp;
    // The fixture's own path without links, so that the expected texts are exact.
    const QString root = QFileInfo(tmp.path()).canonicalFilePath();
    QVERIFY(QDir(root).mkpath("real"));
    QVERIFY(QDir(root).mkpath("other"));
    QVERIFY(QFile::link(root + "/real", root + "/link"));
    const QString previous = QDir::currentPath();
    const QByteArray previousPwd = qgetenv("PWD");
    // The operating system records the resolved folder, real; only PWD can carry the link name
    // back.
    QVERIFY(QDir::setCurrent(root + "/link"));
    if (pwd == "-")
        qunsetenv("PWD");
    else
        qputenv("PWD", QString::fromUtf8(pwd).arg(root).toUtf8());
    const QString current = kit_DIR::currentFolder();
    // The folder and PWD are both restored before the comparison, so a failure does not leak them
    // into later rows.
    QDir::setCurrent(previous);
    qputenv("PWD", previousPwd);
    QCOMPARE(current, expected.arg(root));
}

RANGEUR_TEST_MAIN(TestDesktop)
#include "tst_desktop.moc"
