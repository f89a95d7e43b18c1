/*
 * Data-driven Qt tests of the kit's text rules: the title taken from an executable's path, when an
 * error box gets a closing full stop, ASCII-only and length-keeping case mappings, wrap points in
 * long runs, and the round trip of path bytes through text. Each _data slot fills a table that
 * QtTest runs its matching slot over once per row, fetching the columns by name.
 */
#include "TestEnvironment.h"
#include "kit_PathBytes.h"
#include "kit_Paths.h"
#include "kit_Text.h"
#include "kit_Title.h"

#include <QApplication>
#include <QtTest>

class TestTextRules : public QObject {
    Q_OBJECT
private slots:
    void applicationTitle_data();
    void applicationTitle();
    void errorBoxFullStop_data();
    void errorBoxFullStop();
    void asciiCase();
    void simpleUpperKeepsLength();
    void wrapPoints_data();
    void wrapPoints();
    void pathBytesComeBackWhole_data();
    void pathBytesComeBackWhole();
};

void TestTextRules::applicationTitle_data()
{
    QTest::addColumn<QString>("executable");
    QTest::addColumn<QString>("title");
    // The title is the file name cut before its first dot, with its first character kept and the
    // rest lowered: "RANGEUR.EXE" gives "R" plus "angeur".
    QTest::newRow("upper-case name and extension") << "/opt/RANGEUR.EXE"
                                                   << "Rangeur";
    QTest::newRow("cut before the first dot") << "/opt/rangeur.old.exe"
                                              << "rangeur";
    QTest::newRow("no extension") << "/usr/bin/rangeur"
                                  << "rangeur";
    QTest::newRow("dot in a folder name is not the file's") << "/opt/mes.outils/Rangeur"
                                                            << "Rangeur";
    QTest::newRow("first character unchanged, accents lowered") << "/x/ÉCOLE.exe"
                                                                << "École";
    // Lowering uses the full mapping, so the title can grow: the three characters "AİB" give four,
    // since İ becomes i followed by a combining dot above.
    QTest::newRow("full lower-case mapping") << "/x/AİB" << QString::fromUtf8("Ai\u0307b");
    QTest::newRow("lower first letter stays lower") << "/x/rANGEUR"
                                                    << "rangeur";
    // The first dot is at position 0, so nothing comes before it and the title is empty.
    QTest::newRow("name that starts with a dot") << "/x/.hidden"
                                                 << "";
}

void TestTextRules::applicationTitle()
{
    QFETCH(QString, executable);
    QFETCH(QString, title);
    QCOMPARE(kit::applicationTitle(executable), title);
}

void TestTextRules::errorBoxFullStop_data()
{
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("shown");
    // The rows show a full stop added after a letter, digit, accented letter, closing parenthesis,
    // slash or colon, and none after a full stop, exclamation or question mark, space, quote or
    // hyphen; an empty message stays empty.
    QTest::newRow("path ending in .INI") << "Impossible d'écrire dans /opt/rangeur.INI"
                                         << "Impossible d'écrire dans /opt/rangeur.INI.";
    QTest::newRow("closing parenthesis") << "Index de liste hors limites (-1)"
                                         << "Index de liste hors limites (-1).";
    QTest::newRow("digit") << "a9"
                           << "a9.";
    QTest::newRow("accented letter") << "non trouvé"
                                     << "non trouvé.";
    QTest::newRow("slash sorts after the full stop") << "a/"
                                                     << "a/.";
    QTest::newRow("full stop") << "Fini."
                               << "Fini.";
    QTest::newRow("exclamation mark") << "Attention !"
                                      << "Attention !";
    QTest::newRow("question mark") << "Vraiment ?"
                                   << "Vraiment ?";
    QTest::newRow("trailing space") << "espace "
                                    << "espace ";
    QTest::newRow("colon sorts after the full stop") << "Erreur :"
                                                     << "Erreur :.";
    QTest::newRow("quote sorts before the full stop") << "fichier \"a\""
                                                      << "fichier \"a\"";
    QTest::newRow("hyphen sorts before the full stop") << "a-"
                                                       << "a-";
    QTest::newRow("empty") << ""
                           << "";
}

void TestTextRules::errorBoxFullStop()
{
    QFETCH(QString, message);
    QFETCH(QString, shown);
    QCOMPARE(kit::errorBoxText(message), shown);
}

void TestTextRules::asciiCase()
{
    // Only A to Z and a to z change, in both directions; é and É pass through untouched.
    QCOMPARE(kit::asciiUpper(QStringLiteral("C:\\Archives\\été")),
             QStringLiteral("C:\\ARCHIVES\\éTé"));
    QCOMPARE(kit::asciiLower(QStringLiteral("ÉTÉ AbZ")), QStringLiteral("ÉtÉ abz"));
}

void TestTextRules::simpleUpperKeepsLength()
{
    // Each code point maps to exactly one code point, so the UTF-16 length, and with it any cursor
    // position, stays the same.
    QCOMPARE(kit::simpleUpper(QStringLiteral("été")), QStringLiteral("ÉTÉ"));
    // Full mappings would lengthen these and move the user's cursor.
    QCOMPARE(kit::simpleUpper(QStringLiteral("straße")), QStringLiteral("STRAßE"));
    QCOMPARE(kit::simpleUpper(QStringLiteral("ŉ")), QStringLiteral("ŉ"));
    // A letter outside the BMP is read as a whole surrogate pair and mapped to another pair: two
    // units in, two out.
    QCOMPARE(kit::simpleUpper(QString::fromUcs4(U"\U00010428")), QString::fromUcs4(U"\U00010400"));
    // A lone surrogate read from a UTF-16 list is kept, not replaced, so it is saved as it came.
    const QString lone = QStringLiteral("é") + QChar(0xD800) + QStringLiteral("a") + QChar(0xDC00);
    QCOMPARE(kit::simpleUpper(lone),
             QStringLiteral("É") + QChar(0xD800) + QStringLiteral("A") + QChar(0xDC00));
}

void TestTextRules::wrapPoints_data()
{
    // "|" stands for a wrap point in `shown`; runs of more than 5 characters get them.
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("shown");
    // "/tmp/" has exactly 5 characters, not more, and whitespace such as "\r\n" ends a run.
    QTest::newRow("words up to the limit are left alone") << "Il a vu\r\n/tmp/"
                                                          << "Il a vu\r\n/tmp/";
    QTest::newRow("a long word may break anywhere") << "ab /abcdefgh"
                                                    << "ab /|a|b|c|d|e|f|g|h";
    // The two accented e's are each one base letter plus a combining mark, so seven units give
    // five characters and four wrap points.
    QTest::newRow("never before a combining mark") << "e\u0301e\u0301eee"
                                                   << "e\u0301|e\u0301|e|e|e";
    // The emoji takes two UTF-16 units, so seven units give six characters and five wrap points.
    QTest::newRow("never inside a surrogate pair") << "a\U0001F600bcde"
                                                   << "a|\U0001F600|b|c|d|e";
    QTest::newRow("each long run of a line on its own") << "abcdef\nxy\tabcdefg"
                                                        << "a|b|c|d|e|f\nxy\ta|b|c|d|e|f|g";
}

void TestTextRules::wrapPoints()
{
    QFETCH(QString, text);
    QFETCH(QString, shown);
    // Runs longer than 5 characters get wrap points between their characters.
    const QString wrapped = kit::wrappableAnywhere(text, 5);
    QCOMPARE(QString(wrapped).replace(QChar(kit::wrapPoint), u'|'), shown);
    // Taking the wrap points out must give the text back unchanged, so wrapping inserts nothing
    // else and drops nothing.
    QCOMPARE(QString(wrapped).remove(QChar(kit::wrapPoint)), text);
}

// The member functions defined below are declared in the class, so they may come after the test's
// main.
RANGEUR_TEST_MAIN(TestTextRules)
void TestTextRules::pathBytesComeBackWhole_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("kept"); // bytes that UTF-8 cannot read, each kept as one character
    QTest::newRow("UTF-8") << QByteArray("/home/u/Relevé été 😀.pdf") << 0;
    QTest::newRow("a Latin-1 name") << QByteArray("/data/caf\xe9/r\xe9sum\xe9.txt") << 3;
    // As the counts show, each byte of a cut or rejected sequence is kept on its own: one byte
    // plus two gives 3.
    QTest::newRow("a sequence cut short") << QByteArray("/a/\xc3 b/\xe2\x82") << 3;
    QTest::newRow("an overlong slash") << QByteArray("/a\xc0\xaf") << 2;
    QTest::newRow("a surrogate written as UTF-8") << QByteArray("/a/\xed\xb2\x80") << 3;
    QTest::newRow("beyond U+10FFFF") << QByteArray("/a/\xf4\x90\x80\x80") << 4;
    // Bytes 1 to 127 read as ASCII; each of the 128 bytes from 0x80 up is either a lone
    // continuation byte or a lead byte followed by another lead byte, so none of them decodes and
    // all 128 are kept.
    QTest::newRow("every byte but NUL") << [] {
        QByteArray all("/");
        for (int b = 1; b < 256; ++b)
            all += char(b);
        return all;
    }() << 128;
}

// A name that is not UTF-8 is held as text and gives back its very bytes, for the file, the
// trash and the journal; only what the user is shown loses them.
void TestTextRules::pathBytesComeBackWhole()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, kept);
    const QString path = kit::pathFromBytes(bytes);
    // The exact bytes must come back, whatever could not be decoded.
    QCOMPARE(kit::bytesFromPath(path), bytes);
    QCOMPARE(std::count_if(path.cbegin(), path.cend(), kit::isKeptByte), kept);
    QVERIFY(kit::isUsablePath(path));
    // Only a name that is wholly UTF-8 must equal the plain decoding; otherwise the kept bytes
    // make it differ.
    if (kept == 0)
        QCOMPARE(path, QString::fromUtf8(bytes));
    const QString shown = kit::shownPath(path);
    // The shown form puts one U+FFFD in place of each kept byte.
    QCOMPARE(shown.count(QChar::ReplacementCharacter), kept);
    QVERIFY(std::none_of(shown.cbegin(), shown.cend(), kit::isKeptByte));
}

#include "tst_textrules.moc"
