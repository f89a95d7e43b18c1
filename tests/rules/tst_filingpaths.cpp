/*
 * Table-driven QtTest checks of the filing path rules: building a target folder from a root and a
 * name, building a destination file path, matching a path against list entries, and splitting a
 * recent-folder entry back into its name and root. Each rule has a _data slot that declares
 * columns and adds named rows, and a matching slot that QtTest runs once per row, fetching that
 * row with QFETCH and comparing one kit function's result. In the target and destination tables
 * the path style travels as an int and is cast back with PathStyle(style). The recent-folder table
 * stores the enum itself.
 */
#include "TestEnvironment.h"
#include "kit_Filing.h"
#include "kit_LISTES.h"

#include <QApplication>
#include <QListWidget>
#include <QtTest>

using kit::PathStyle;

class TestFilingPaths : public QObject {
    Q_OBJECT
private slots:
    void target_data();
    void target();
    void destination_data();
    void destination();
    void isInList_data();
    void isInList();
    void valuesFromARecentFolder_data();
    void valuesFromARecentFolder();
};

// The rows expect a trailing separator on every target, a single separator between root and name,
// and upper-casing that changes only ASCII letters: Windows style upper-cases the whole path
// ("été" becomes "éTé"), while Posix style leaves the root alone and upper-cases only the name.
void TestFilingPaths::target_data()
{
    QTest::addColumn<int>("style");
    QTest::addColumn<QString>("root");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("target");
    const int win = int(PathStyle::Windows);
    const int posix = int(PathStyle::Posix);
    QTest::newRow("windows: whole path upper-cased, accents kept")
        << win << R"(C:\Archives\été)"
        << "FACTURES"
        << R"(C:\ARCHIVES\éTé\FACTURES\)";
    // A root that already ends in its separator is joined directly, so "D:\" plus "2024" gives
    // "D:\2024\", not a doubled backslash.
    QTest::newRow("windows: drive root, no doubled separator") << win << R"(D:\)"
                                                               << "2024"
                                                               << R"(D:\2024\)";
    // With no root, the result still starts with the style's separator, so "X" becomes "\X\".
    QTest::newRow("windows: empty root") << win << ""
                                         << "X"
                                         << R"(\X\)";
    QTest::newRow("linux: the root keeps its case") << posix << "/home/u/Archives"
                                                    << "factures"
                                                    << "/home/u/Archives/FACTURES/";
    QTest::newRow("linux: root with its slash") << posix << "/home/u/Bureau/"
                                                << "2024"
                                                << "/home/u/Bureau/2024/";
    // The file-system root "/" and an empty root both give "/X/", so a lone "/" root is not
    // doubled either.
    QTest::newRow("linux: file-system root") << posix << "/"
                                             << "x"
                                             << "/X/";
    QTest::newRow("linux: empty root") << posix << ""
                                       << "x"
                                       << "/X/";
    QTest::newRow("linux: accented name keeps its letters") << posix << "/r"
                                                            << "ÉTÉ été"
                                                            << "/r/ÉTÉ éTé/";
    // Nothing is trimmed and a slash inside the name is not treated as a separator: " a/b " only
    // changes case, giving "/r/ A/B /".
    QTest::newRow("linux: name untouched but for case") << posix << "/r"
                                                        << " a/b "
                                                        << "/r/ A/B /";
}

void TestFilingPaths::target()
{
    QFETCH(int, style);
    QFETCH(QString, root);
    QFETCH(QString, name);
    QFETCH(QString, target);
    QCOMPARE(kit::targetFolder(root, name, PathStyle(style)), target);
}

// The folder passed in is the same Windows-style text in every row, even the Posix ones, so these
// rows check only how the file name is taken from the source. Style decides what ends the folder
// part: a drive colon counts in Windows style, but in Posix style "a:b.txt" stays whole. The
// name's case and accents are kept.
void TestFilingPaths::destination_data()
{
    QTest::addColumn<int>("style");
    QTest::addColumn<QString>("source");
    QTest::addColumn<bool>("prefix");
    QTest::addColumn<QString>("destination");
    const int win = int(PathStyle::Windows);
    const int posix = int(PathStyle::Posix);
    QTest::newRow("windows, prefixed")
        << win << R"(C:\Scans\a.pdf)" << true << R"(C:\ARCHIVES\FACTURES\FACTURES_a.pdf)";
    QTest::newRow("windows, plain")
        << win << R"(C:\Scans\a.pdf)" << false << R"(C:\ARCHIVES\FACTURES\a.pdf)";
    QTest::newRow("windows, drive-relative name")
        << win << "C:a.pdf" << false << R"(C:\ARCHIVES\FACTURES\a.pdf)";
    QTest::newRow("linux, prefixed, case kept")
        << posix << "/scans/Relevé.PDF" << true << R"(C:\ARCHIVES\FACTURES\FACTURES_Relevé.PDF)";
    QTest::newRow("linux, colon is part of the name")
        << posix << "/scans/a:b.txt" << false << R"(C:\ARCHIVES\FACTURES\a:b.txt)";
}

// Traced: folder "C:\ARCHIVES\FACTURES\", source "C:\Scans\a.pdf", prefix true and prefix text
// "FACTURES" give folder + "FACTURES" + "_" + "a.pdf"; with prefix false the name is appended
// alone.
void TestFilingPaths::destination()
{
    QFETCH(int, style);
    QFETCH(QString, source);
    QFETCH(bool, prefix);
    QFETCH(QString, destination);
    QCOMPARE(kit::destinationPath(QStringLiteral(R"(C:\ARCHIVES\FACTURES\)"), source, prefix,
                                  QStringLiteral("FACTURES"), PathStyle(style)),
             destination);
}

// The rows expect a match that ignores case only for ASCII letters ("é" does not match "É"), with
// no trimming of spaces and no evening out of a trailing slash.
void TestFilingPaths::isInList_data()
{
    QTest::addColumn<QStringList>("entries");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("found");
    QTest::newRow("empty list") << QStringList{} << "/a/" << false;
    QTest::newRow("other letter case")
        << QStringList{"/x/", "/Home/Bureau/F/"} << "/home/BUREAU/F/" << true;
    QTest::newRow("trailing slash differs") << QStringList{"/a"} << "/a/" << false;
    QTest::newRow("spaces are not trimmed") << QStringList{"/a/ "} << "/a/" << false;
    QTest::newRow("accented letters differ by case") << QStringList{"/é/"} << "/É/" << false;
}

// A real QListWidget is built because IsInList reads the entries from the widget itself; it lives
// on the stack and goes with each row.
void TestFilingPaths::isInList()
{
    QFETCH(QStringList, entries);
    QFETCH(QString, text);
    QFETCH(bool, found);
    QListWidget list;
    list.addItems(entries);
    QCOMPARE(kit_LISTES::IsInList(text, &list), found);
}

// The rows expect one trailing separator to be dropped and the text then split at the last
// remaining separator: the name is what follows it, and the root keeps everything up to and
// including it. Traced: "C:\SCANS\FACTURES\" loses its last "\", the previous "\" splits it, so
// the name is "FACTURES" and the root "C:\SCANS\". "C:\A\\" loses only one "\", leaving "C:\A\",
// whose last separator is the end, so the name is empty.
void TestFilingPaths::valuesFromARecentFolder_data()
{
    QTest::addColumn<kit::PathStyle>("style");
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("root");
    const auto win = kit::PathStyle::Windows;
    const auto posix = kit::PathStyle::Posix;
    QTest::newRow("win: the example") << win << R"(C:\SCANS\FACTURES\)"
                                      << "FACTURES"
                                      << R"(C:\SCANS\)";
    // In Windows style a drive's colon works as a separator: "C:FACTURES" splits into root "C:"
    // and name "FACTURES".
    QTest::newRow("win: a drive's colon separates") << win << "C:FACTURES"
                                                    << "FACTURES"
                                                    << "C:";
    // With no separator at all, the whole entry is the name and the root is empty.
    QTest::newRow("win: no separator") << win << "FACTURES"
                                       << "FACTURES"
                                       << "";
    QTest::newRow("win: only one separator removed") << win << R"(C:\A\\)"
                                                     << ""
                                                     << R"(C:\A\)";
    QTest::newRow("linux") << posix << "/home/u/SCANS/FACTURES/"
                           << "FACTURES"
                           << "/home/u/SCANS/";
    QTest::newRow("linux: a colon is a character") << posix << "/a:b/c:d/"
                                                   << "c:d"
                                                   << "/a:b/";
    QTest::newRow("linux: at the top") << posix << "/FACTURES/"
                                       << "FACTURES"
                                       << "/";
    QTest::newRow("linux: no separator") << posix << "FACTURES"
                                         << "FACTURES"
                                         << "";
}

void TestFilingPaths::valuesFromARecentFolder()
{
    QFETCH(kit::PathStyle, style);
    QFETCH(QString, entry);
    QFETCH(QString, name);
    QFETCH(QString, root);
    // valuesFromTarget returns both parts together in a FolderValues, and each part is compared on
    // its own.
    const kit::FolderValues values = kit::valuesFromTarget(entry, style);
    QCOMPARE(values.name, name);
    QCOMPARE(values.root, root);
}

// isInList builds a QListWidget, and Qt widgets need a QApplication to exist, so this file does
// not use QTEST_GUILESS_MAIN as the settings tests do.
RANGEUR_TEST_MAIN(TestFilingPaths)
#include "tst_filingpaths.moc"
