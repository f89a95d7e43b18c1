/*
 * Checks how the program turns its command line into work: splitting a Windows command line,
 * turning argv into absolute file names without losing their bytes, parsing options into a
 * kit::CommandLine, and deciding from QT_QPA_PLATFORM, DISPLAY and WAYLAND_DISPLAY whether a
 * display is there. All tests but the last call these functions directly with data rows.
 * programAnswersWithoutAWindow runs the built executable in a QProcess with the display variables
 * removed, then checks its exit code and output. The folder for relative names is always passed
 * in, so no case depends on the current directory.
 */
#include "TestEnvironment.h"
#include "kit_CommandLine.h"
#include "kit_PathBytes.h"
#include "kit_Paths.h"

#include <QApplication>
#include <QProcess>
#include <QtTest>

// Each _data slot builds the rows that QtTest feeds, one at a time, to the slot of the same name.
class TestCommandLine : public QObject {
    Q_OBJECT
private slots:
    void windowsSplit_data();
    void windowsSplit();
    void argvDropsEmptyArguments();
    void argvKeepsNamesByteForByte();
    void relativeNamesBecomeAbsolute_data();
    void relativeNamesBecomeAbsolute();
    void options_data();
    void options();
    void displayFromTheEnvironment_data();
    void displayFromTheEnvironment();
    void programAnswersWithoutAWindow_data();
    void programAnswersWithoutAWindow();
};

void TestCommandLine::windowsSplit_data()
{
    // The first token is the executable and is never returned, so files holds only what follows
    // it.
    QTest::addColumn<QString>("line");
    QTest::addColumn<QStringList>("files");

    QTest::newRow("empty line") << "" << QStringList{};
    // Quotes around the executable make its spaces part of it, leaving nothing after it.
    QTest::newRow("executable only") << R"("C:\Program Files\Rangeur.exe")" << QStringList{};
    QTest::newRow("plain arguments") << R"(prog a.pdf b.pdf)" << QStringList{"a.pdf", "b.pdf"};
    QTest::newRow("quoted executable with spaces")
        << R"("C:\Program Files\Rangeur.exe" x)" << QStringList{"x"};
    QTest::newRow("quoted path keeps its spaces, loses its quotes")
        << R"(prog "C:\Mes Docs\a b.pdf" c)" << QStringList{R"(C:\Mes Docs\a b.pdf)", "c"};
    QTest::newRow("tab separates") << "prog a\tb" << QStringList{"a", "b"};
    // The literal is split after \x01 because the hex escape would otherwise take the following b
    // into its value. The expected list shows that a control character separates like a blank.
    QTest::newRow("control characters separate") << "prog a\x01"
                                                    "b"
                                                 << QStringList{"a", "b"};
    QTest::newRow("runs of blanks, leading and trailing")
        << "  prog   a  \t b  " << QStringList{"a", "b"};
    // A quoted pair with nothing inside gives no argument, alone or between other arguments; """"
    // is two such pairs.
    QTest::newRow("only an empty quoted pair counts as nothing") << R"(prog "")" << QStringList{};
    QTest::newRow("empty quoted pairs between arguments are skipped")
        << R"(prog "" a """" b)" << QStringList{"a", "b"};
    // A backslash never escapes the quote after it, so "D:\" closes at that quote and keeps the
    // backslash, and the next argument starts normally.
    QTest::newRow("drive root keeps its backslash before the quote")
        << R"(prog "D:\")" << QStringList{R"(D:\)"};
    QTest::newRow("drive root then another argument")
        << R"(prog "D:\" "E:\x")" << QStringList{R"(D:\)", R"(E:\x)"};
    // Traced: a, then the backslash kept as is, then a quote opening b c that runs to the end of
    // the line, giving a\b c as one argument.
    QTest::newRow("backslash is no escape") << R"(prog a\"b c")" << QStringList{R"(a\b c)"};
    // Quotes only switch blanks between separating and literal, and are themselves removed: a, b c
    // and d join as ab cd.
    QTest::newRow("quotes inside an argument toggle") << R"(prog a"b c"d)" << QStringList{"ab cd"};
    QTest::newRow("adjacent quoted parts join") << R"(prog "a""b")" << QStringList{"ab"};
    QTest::newRow("quoted blank is an argument") << R"(prog " ")" << QStringList{" "};
    // A quote left open keeps every blank, runs included, up to the end of the line.
    QTest::newRow("unterminated quote runs to the end")
        << R"(prog "a b  c)" << QStringList{"a b  c"};
}

void TestCommandLine::windowsSplit()
{
    QFETCH(QString, line);
    QFETCH(QStringList, files);
    QCOMPARE(kit::splitWindowsCommandLine(line), files);
}

// filesFromArgv skips argv[0] and drops every empty argument; names that are already absolute
// ignore the folder argument.
void TestCommandLine::argvDropsEmptyArguments()
{
    const char *argv[] = {"/usr/bin/rangeur", "/tmp/a b.pdf", "", "/tmp/é.txt", ""};
    QCOMPARE(kit::filesFromArgv(5, argv, "/nowhere"), (QStringList{"/tmp/a b.pdf", "/tmp/é.txt"}));
    const char *none[] = {"/usr/bin/rangeur", ""};
    QVERIFY2(kit::filesFromArgv(2, none, "/nowhere").isEmpty(),
             "an empty argument is never a file");
}

void TestCommandLine::argvKeepsNamesByteForByte()
{
    // \xe9 alone is not valid UTF-8, so the name must be carried as its raw bytes, and
    // bytesFromPath has to give them back unchanged.
    const char *argv[] = {"rangeur", "/tmp/caf\xe9.txt"}; // Latin-1 bytes, not UTF-8
    const QStringList files = kit::filesFromArgv(2, argv, "/nowhere");
    QCOMPARE(files.size(), 1);
    // Never another valid name ("café.txt" in UTF-8): the very bytes of the file's.
    QCOMPARE(kit::bytesFromPath(files[0]), QByteArray("/tmp/caf\xe9.txt"));
    QVERIFY(files[0] != QStringLiteral("/tmp/café.txt"));
    // The name is still accepted as a usable path.
    QVERIFY(kit::isUsablePath(files[0]));
}

// Needed so the enum can be a QTest column and a QFETCH type.
Q_DECLARE_METATYPE(kit::PathStyle)

void TestCommandLine::relativeNamesBecomeAbsolute_data()
{
    QTest::addColumn<kit::PathStyle>("style");
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("expected");
    // Both styles are tested on any host, because the style is passed to absolutePath.
    const auto posix = kit::PathStyle::Posix;
    const auto win = kit::PathStyle::Windows;
    QTest::newRow("bare name") << posix << "/home/u"
                               << "a.pdf"
                               << "/home/u/a.pdf";
    // No second separator is added after a folder that already ends with one, the root included.
    QTest::newRow("folder with a trailing separator") << posix << "/home/u/"
                                                      << "a.pdf"
                                                      << "/home/u/a.pdf";
    QTest::newRow("from the root") << posix << "/"
                                   << "a.pdf"
                                   << "/a.pdf";
    // Nothing is normalized: .. and . stay in the joined path.
    QTest::newRow("dots are kept, so links keep their meaning") << posix << "/home/u"
                                                                << "../x/./a.pdf"
                                                                << "/home/u/../x/./a.pdf";
    QTest::newRow("absolute stays") << posix << "/home/u"
                                    << "/srv/a.pdf"
                                    << "/srv/a.pdf";
    // Under Posix rules C: is no drive, so C:a is relative and joined like any name.
    QTest::newRow("a colon is no drive on Linux") << posix << "/home/u"
                                                  << "C:a"
                                                  << "/home/u/C:a";
    QTest::newRow("win: bare name") << win << R"(C:\Scans)"
                                    << "a.pdf"
                                    << R"(C:\Scans\a.pdf)";
    // Windows names with a drive and a root, or starting with two backslashes, are already
    // absolute and come back unchanged.
    QTest::newRow("win: drive path stays") << win << R"(C:\Scans)"
                                           << R"(D:\a.pdf)"
                                           << R"(D:\a.pdf)";
    QTest::newRow("win: network path stays") << win << R"(C:\)"
                                             << R"(\\srv\a.pdf)"
                                             << R"(\\srv\a.pdf)";
}

void TestCommandLine::relativeNamesBecomeAbsolute()
{
    QFETCH(kit::PathStyle, style);
    QFETCH(QString, folder);
    QFETCH(QString, path);
    QFETCH(QString, expected);
    QCOMPARE(kit::absolutePath(path, folder, style), expected);
    // filesFromArgv follows the host's own rules, so the argv round trip runs only for rows in the
    // host style. The path goes in as UTF-8 bytes and must come out as absolutePath's result.
    if (style == kit::nativePathStyle) {
        const QByteArray arg = path.toUtf8();
        const char *argv[] = {"rangeur", arg.constData()};
        QCOMPARE(kit::filesFromArgv(2, argv, folder), QStringList{expected});
    }
}

using Action = kit::CommandLine::Action;
// Lets Action be a column type and a QFETCH type.
Q_DECLARE_METATYPE(kit::CommandLine::Action)

void TestCommandLine::options_data()
{
    QTest::addColumn<QStringList>("args"); // after argument 0
    QTest::addColumn<Action>("action");
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<bool>("fromMenu");
    QTest::addColumn<QString>("unknown");

    const QStringList none;
    // The fixed folder /w shows which arguments were treated as relative names: those come back
    // with /w/ in front, while absolute ones are unchanged.
    QTest::newRow("files only") << QStringList{"/a", "/b"} << Action::Run << QStringList{"/a", "/b"}
                                << false << "";
    QTest::newRow("menu without files")
        << QStringList{"--menu", "--"} << Action::Run << none << true << "";
    QTest::newRow("menu with files")
        << QStringList{"--menu", "--", "/a"} << Action::Run << QStringList{"/a"} << true << "";
    // After the first --, even -- and option-like words are file names, and relative ones, hence
    // /w/--.
    QTest::newRow("after -- every argument is a file")
        << QStringList{"--", "--help", "-x", "--", "--menu"} << Action::Run
        << QStringList{"/w/--help", "/w/-x", "/w/--", "/w/--menu"} << false << "";
    QTest::newRow("a lone dash is a file")
        << QStringList{"-"} << Action::Run << QStringList{"/w/-"} << false << "";
    // A name starting with ./ is no option, and the ./ stays in the result.
    QTest::newRow("a dashed name given as ./")
        << QStringList{"./--help"} << Action::Run << QStringList{"/w/./--help"} << false << "";
    // Empty arguments are dropped before options are recognised, so they neither count as files
    // nor break --menu.
    QTest::newRow("empty arguments are dropped, around options too")
        << QStringList{"", "--menu", "", "/a"} << Action::Run << QStringList{"/a"} << true << "";
    QTest::newRow("help") << QStringList{"--help"} << Action::Help << none << false << "";
    // Help wins even after a file; files are not compared for actions other than Run.
    QTest::newRow("short help among files")
        << QStringList{"/a", "-h"} << Action::Help << none << false << "";
    QTest::newRow("version") << QStringList{"--version", "/a"} << Action::Version << none << false
                             << "";
    QTest::newRow("undo") << QStringList{"--annuler"} << Action::Undo << none << false << "";
    QTest::newRow("a file named like the undo option")
        << QStringList{"--menu", "--", "--annuler"} << Action::Run << QStringList{"/w/--annuler"}
        << true << "";
    QTest::newRow("unknown long option")
        << QStringList{"/a", "--bogus"} << Action::Misused << none << false << "--bogus";
    QTest::newRow("unknown short option")
        << QStringList{"-x"} << Action::Misused << none << false << "-x";
    // An option followed by = is unknown as a whole, and the whole argument is reported.
    QTest::newRow("an option takes no value")
        << QStringList{"--menu=oui"} << Action::Misused << none << false << "--menu=oui";
    // Options decide in order: --bogus comes first, so the line is Misused and --help is never
    // reached.
    QTest::newRow("the first deciding option wins")
        << QStringList{"--bogus", "--help"} << Action::Misused << none << false << "--bogus";
}

void TestCommandLine::options()
{
    QFETCH(QStringList, args);
    QFETCH(Action, action);
    QFETCH(QStringList, files);
    QFETCH(bool, fromMenu);
    QFETCH(QString, unknown);
    // The QByteArrays in bytes own the UTF-8 text and outlive argv, whose pointers point into
    // them; bytes must not change after the pointers are taken.
    QList<QByteArray> bytes{"/usr/bin/rangeur"};
    for (const QString &arg : args)
        bytes << arg.toUtf8();
    std::vector<const char *> argv;
    for (const QByteArray &b : bytes)
        argv.push_back(b.constData());
    // Argument 0 is fixed, and /w is the folder for relative names.
    const kit::CommandLine line = kit::parseCommandLine(int(argv.size()), argv.data(), "/w");
    QCOMPARE(line.action, action);
    // files and fromMenu matter only for Run; unknownOption is compared on every row and must be
    // empty unless the line is Misused.
    if (action == Action::Run) {
        QCOMPARE(line.files, files);
        QCOMPARE(line.fromMenu, fromMenu);
    }
    QCOMPARE(line.unknownOption, unknown);
}

void TestCommandLine::displayFromTheEnvironment_data()
{
    QTest::addColumn<QString>("platform"); // QT_QPA_PLATFORM
    QTest::addColumn<QString>("display");
    QTest::addColumn<QString>("wayland");
    QTest::addColumn<bool>("hasDisplay");
    // An empty string means the variable is unset.
    const QString none;
    QTest::newRow("nothing") << none << none << none << false;
    QTest::newRow("x11") << none << ":0" << none << true;
    QTest::newRow("wayland") << none << none << "wayland-0" << true;
    // xcb needs DISPLAY and wayland needs WAYLAND_DISPLAY; when a platform is asked for, the other
    // kind of display does not count.
    QTest::newRow("xcb asked, only wayland") << "xcb" << none << "wayland-0" << false;
    QTest::newRow("wayland asked, only x11") << "wayland"
                                             << ":0" << none << false;
    // wayland-egl counts as wayland.
    QTest::newRow("wayland-egl asked") << "wayland-egl" << none << "wayland-0" << true;
    // In a ;-separated list, the later xcb entry is satisfied by DISPLAY even though wayland is
    // not.
    QTest::newRow("a list falls back") << "wayland;xcb"
                                       << ":0" << none << true;
    // What follows the colon are platform options; only the name before it matters.
    QTest::newRow("options after the name") << "xcb:nograb"
                                            << ":0" << none << true;
    // offscreen and vnc count as having a display even with no variable set.
    QTest::newRow("offscreen needs none") << "offscreen" << none << none << true;
    QTest::newRow("nor does vnc") << "vnc:size=800x600" << none << none << true;
}

void TestCommandLine::displayFromTheEnvironment()
{
    QFETCH(QString, platform);
    QFETCH(QString, display);
    QFETCH(QString, wayland);
    QFETCH(bool, hasDisplay);
    QCOMPARE(kit::hasDisplayFor(platform, display, wayland), hasDisplay);
}

// The real program, where no window can be opened: --help, --version and a misused line answer
// all the same; a run or an undo says in one line that there is no display, rather than Qt's
// abort. A display that is named but does not answer gets that line after Qt's own reason.
void TestCommandLine::programAnswersWithoutAWindow_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("display");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("out");
    // stderr whole when it ends a line; otherwise how it starts, or after "...", how it ends
    QTest::addColumn<QString>("err");
    // The single line printed for a run, for --menu or for --annuler when no display can be used;
    // the program then exits with 1.
    const QString noDisplay =
        QStringLiteral("rangeur : aucun affichage graphique (DISPLAY ou WAYLAND_DISPLAY)\n");
    QTest::newRow("help") << QStringList{"--help"} << "" << 0
                          << "Usage : rangeur [--menu] [--] FICHIER"
                          << "";
    // RANGEUR_VERSION is a string literal from the build, joined to the text by the compiler.
    QTest::newRow("version") << QStringList{"--version"} << "" << 0
                             << "rangeur " RANGEUR_VERSION "\n"
                             << "";
    // A misused line exits with 2, even with a file after it, and stderr starts with the unknown
    // option followed by the usage.
    QTest::newRow("unknown option") << QStringList{"--aide", "/tmp/a.pdf"} << "" << 2 << ""
                                    << "rangeur : option inconnue « --aide »\nUsage : rangeur";
    QTest::newRow("files") << QStringList{"/tmp/a.pdf"} << "" << 1 << "" << noDisplay;
    QTest::newRow("menu") << QStringList{"--menu", "--"} << "" << 1 << "" << noDisplay;
    QTest::newRow("undo") << QStringList{"--annuler"} << "" << 1 << "" << noDisplay;
    // Qt's own message comes first and can vary, so the ... form checks only that stderr ends with
    // the program's line.
    QTest::newRow("a display that does not answer")
        << QStringList{"/tmp/a.pdf"} << ":65000" << 1 << ""
        << "..." + noDisplay;
}

void TestCommandLine::programAnswersWithoutAWindow()
{
    QFETCH(QStringList, args);
    QFETCH(QString, display);
    QFETCH(int, exitCode);
    QFETCH(QString, out);
    QFETCH(QString, err);
    QProcess program;
    // DISPLAY, WAYLAND_DISPLAY and QT_QPA_PLATFORM are all removed so that only the row's DISPLAY,
    // if any, reaches the program.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove("DISPLAY");
    env.remove("WAYLAND_DISPLAY");
    env.remove("QT_QPA_PLATFORM");
    if (!display.isEmpty())
        env.insert("DISPLAY", display);
    program.setProcessEnvironment(env);
    program.start(RANGEUR_EXECUTABLE, args);
    // Bounded to 20 s, so a program stuck waiting for a display fails the test instead of blocking
    // it.
    QVERIFY2(program.waitForFinished(20000), "the program did not end by itself");
    const QString stdOut = QString::fromUtf8(program.readAllStandardOutput());
    const QString stdErr = QString::fromUtf8(program.readAllStandardError());
    // A normal exit is required first: a crash or abort is not a NormalExit, whatever the exit
    // code.
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QVERIFY2(program.exitCode() == exitCode,
             qPrintable(QString("exit %1, stderr: %2").arg(program.exitCode()).arg(stdErr)));
    // An empty expected out demands silence on stdout; otherwise only the start of stdout is
    // compared.
    QVERIFY2(out.isEmpty() ? stdOut.isEmpty() : stdOut.startsWith(out), qPrintable(stdOut));
    // err is read one of three ways: after ..., as a suffix; when empty or ending in a newline, as
    // the whole of stderr; otherwise, as a prefix.
    if (err.startsWith(QLatin1String("...")))
        QVERIFY2(stdErr.endsWith(err.mid(3)), qPrintable(stdErr));
    else if (err.isEmpty() || err.endsWith(u'\n'))
        QCOMPARE(stdErr, err);
    else
        QVERIFY2(stdErr.startsWith(err), qPrintable(stdErr));
}

RANGEUR_TEST_MAIN(TestCommandLine)
#include "tst_commandline.moc"
