// The folder-name list: AddItem, completion, "Trier", "Supprimer" and DOSSIERS.TXT, through the
// real window and real files in the program's own folder.
#include "FileHelpers.h"
#include "TForm1.h"
#include "WindowFixture.h"
#include "kit_Journal.h"
#include "kit_ListFile.h"
#include "kit_Saving.h"
#include "kit_TRAYICON.h"
#include "kit_Text.h"
#include "kit_ini.h"
#include "widgets/TAction.h"
#include "widgets/TDirectoryEdit.h"
#include "widgets/TFolderNameBox.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>
#include <sys/stat.h>

using kit_Dialogs::TModalResult;

namespace {

// One tray balloon as caught by the catcher that init installs. The defaulted equality lets
// QCOMPARE compare whole lists of balloons at once.
struct Balloon {
    QString title;
    QString text;
    bool operator==(const Balloon &) const = default;
};

// Every announcement of an added name is expected to carry this text, with the upper-cased name as
// the title.
const QString announced = QStringLiteral("Nouveau Dossier Ajouté à la liste!");

} // namespace

// This registration lets QList<Balloon> serve as a QTest data column and be read back with QFETCH.
Q_DECLARE_METATYPE(Balloon)

namespace QTest {
// When a QCOMPARE on Balloon lists fails, this makes each mismatching balloon print as "title /
// text". The buffer is made with qstrdup because QTest frees it with delete[].
template <> char *toString(const Balloon &b)
{
    return qstrdup(qPrintable(b.title + " / " + b.text));
}
} // namespace QTest

// Each slot runs between init and cleanup on a window built with a fresh home. Message boxes are
// scripted: their answers come from boxes().answers, and what they showed is recorded in
// boxes().shown.
class TestFolderList : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void addItem_data();
    void addItem();
    void leavingThenOkAddsAndAnnouncesOnce();
    void writeFailureEndsTheRunBeforeAnythingIsMade();
    void listOnItsWayToTheDisk_data();
    void listOnItsWayToTheDisk();
    void typingCompletesFromTheList_data();
    void typingCompletesFromTheList();
    void dropDownShowsFortyRowsOf13Pixels();
    void sortingOnAndOff();
    void sortingOffWithoutTheFileKeepsTheOrder();
    void deleting_data();
    void deleting();
    void listFileReadAtStartAndWrittenBackAtClose_data();
    void listFileReadAtStartAndWrittenBackAtClose();
    void unreadableListIsReportedAndNeverOverwritten();

private:
    WindowFixture m_window{WindowFixture::Home::Fresh, WindowFixture::Boxes::Scripted};
    // Tray balloons seen during the current test, in order. It is cleared in init and filled by
    // the catcher.
    QList<Balloon> m_balloons;
    TForm1 &form() { return m_window.form(); }
    ScriptedDialogs &boxes() { return m_window.boxes(); }
    // The path is joined without a separator, so the application folder string must carry its own
    // trailing slash, as the one given to setAppDirForTests does.
    QString listFile() const { return kit_ini::GetAppDir() + QStringLiteral("DOSSIERS.TXT"); }
    QString path(const QString &relative) const { return m_window.home().filePath(relative); }
    // Writes the list file before the form is built, because the form reads it at start. With
    // withList false, whatever already lies at that path is left as it is (nothing, or the fifo of
    // the last test). The form is always given the one source in/a.txt, which need not exist.
    TForm1 &start(const QByteArray &listBytes, bool withList = true);
    // Tests that type real keystrokes need the window active, or the keys never reach the focused
    // widget.
    void showActive();
};

void TestFolderList::initTestCase()
{
    WindowFixture::setUpApplication();
}

void TestFolderList::init()
{
    // The fixture is reset first so each test starts from a fresh home and a fresh list file path.
    // The catcher then routes every balloon into m_balloons instead of the tray.
    m_window.init();
    m_balloons.clear();
    kit_TRAYICON::setCatcher([this](const QString &title, const QString &text) {
        m_balloons.append({title, text});
    });
}

void TestFolderList::cleanup()
{
    m_window.cleanup();
    // The catcher is removed so that no balloon is collected between this test and the next init.
    kit_TRAYICON::setCatcher({});
}

TForm1 &TestFolderList::start(const QByteArray &listBytes, bool withList)
{
    if (withList)
        makeFile(listFile(), listBytes);
    return m_window.makeForm({path(QStringLiteral("in/a.txt"))});
}

void TestFolderList::showActive()
{
    form().show();
    QVERIFY(QTest::qWaitForWindowActive(&form()));
}

// Each row gives the list file's bytes, the text typed, and what should follow: the entries, the
// balloons and the bytes written back. Names are upper-cased, lines may end in LF or CRLF on
// input, and the file is always written back with CRLF.
void TestFolderList::addItem_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QStringList>("entries");
    QTest::addColumn<QList<Balloon>>("balloons");
    QTest::addColumn<QByteArray>("written");
    // Even with nothing to add, the file is written back: the LF input "A\nB" returns as
    // "A\r\nB\r\n".
    QTest::newRow("empty box: nothing added, the file still rewritten")
        << QByteArray("A\nB") << "" << QStringList{"A", "B"} << QList<Balloon>{}
        << QByteArray("A\r\nB\r\n");
    QTest::newRow("new name: added at the end and announced")
        << QByteArray("A\r\n") << "factures" << QStringList{"A", "FACTURES"}
        << QList<Balloon>{{"FACTURES", announced}} << QByteArray("A\r\nFACTURES\r\n");
    // The duplicate check works on upper-cased names: "Factures" becomes FACTURES, which the
    // upper-cased file entry already holds, so no second entry and no balloon appear.
    QTest::newRow("known name in another case: nothing added")
        << QByteArray("factures\r\n") << "Factures" << QStringList{"FACTURES"} << QList<Balloon>{}
        << QByteArray("FACTURES\r\n");
    // Empty bytes make addItem start with no file at all. The first addition creates it as plain
    // UTF-8 with no byte-order mark.
    QTest::newRow("no list file yet: made by the first addition")
        << QByteArray() << "été" << QStringList{"ÉTÉ"} << QList<Balloon>{{"ÉTÉ", announced}}
        << QStringLiteral("ÉTÉ\r\n").toUtf8();
}

void TestFolderList::addItem()
{
    QFETCH(QByteArray, file);
    QFETCH(QString, typed);
    QFETCH(QStringList, entries);
    QFETCH(QList<Balloon>, balloons);
    QFETCH(QByteArray, written);
    // An empty file column means no list file, so an empty file row cannot be tested here.
    TForm1 &window = start(file, !file.isEmpty());
    window.EDIT_DOSSIER->setText(typed);
    window.AddItem->Execute();
    QCOMPARE(window.EDIT_DOSSIER->entries(), entries);
    QCOMPARE(m_balloons, balloons);
    QCOMPARE(readAll(listFile()), written);
    QCOMPARE(window.EDIT_DOSSIER->currentIndex(), -1); // an added name is not selected
    // The box shows the upper-cased text whether or not it was added, including an empty one.
    QCOMPARE(window.EDIT_DOSSIER->currentText(), kit::simpleUpper(typed));
    // None of these rows may raise a message box.
    QCOMPARE(boxes().texts(), QStringList{});
}

void TestFolderList::leavingThenOkAddsAndAnnouncesOnce()
{
    // The one source file must exist, because this test runs a real filing through OK.
    makeFile(path(QStringLiteral("in/a.txt")), "a");
    start({}, false);
    form().JvDirectoryEdit1->setDirectory(path(QStringLiteral("out")));
    showActive();
    typeText(form().windowHandle(), QStringLiteral("factures"));
    form().chk_SAME->setFocus(Qt::TabFocusReason); // leaving the box runs AddItem
    // Losing focus alone adds and announces the name, before OK is pressed.
    QCOMPARE(m_balloons, (QList<Balloon>{{"FACTURES", announced}}));
    form().btnOK->click();
    // Pressing OK after the name was already added must not announce it a second time.
    QCOMPARE(m_balloons.size(), 1);
    QCOMPARE(readAll(listFile()), QByteArray("FACTURES\r\n"));
    // The file is moved under the root set above, into the new folder, with the folder name
    // prefixed (Préfixer starts checked).
    QCOMPARE(readAll(path(QStringLiteral("out/FACTURES/FACTURES_a.txt"))), QByteArray("a"));
    QCOMPARE(boxes().texts(), QStringList{});
}

void TestFolderList::writeFailureEndsTheRunBeforeAnythingIsMade()
{
    makeFile(path(QStringLiteral("in/a.txt")), "a");
    // A regular file named blocker sits where the application folder's parent should be. Creating
    // the list file beneath it must then fail with the "a file is where a folder is needed"
    // message.
    makeFile(path(QStringLiteral("blocker")), "a regular file where a folder should be");
    kit_ini::setAppDirForTests(path(QStringLiteral("blocker/app/")));
    TForm1 &window = start({}, false);
    window.JvDirectoryEdit1->setDirectory(path(QStringLiteral("out")));
    window.EDIT_DOSSIER->setText(QStringLiteral("F"));
    window.show();
    window.btnOK->click();
    QCOMPARE(boxes().shown.size(), 1);
    QCOMPARE(boxes().texts()[0], QStringLiteral("Impossible de créer le fichier \"") + listFile() +
                                     QStringLiteral("\". Un fichier se trouve là où le chemin "
                                                    "demande un dossier."));
    // The entry is added in memory before the write is tried, so it stays in the box after the
    // failure.
    QCOMPARE(window.EDIT_DOSSIER->entries(), QStringList{"F"}); // added before the write failed
    QCOMPARE(m_balloons.size(), 0);
    // A failed list write stops the run before any folder is created or any file is moved.
    QVERIFY2(!QFileInfo::exists(path(QStringLiteral("out"))), "no folder is made");
    QCOMPARE(readAll(path(QStringLiteral("in/a.txt"))), QByteArray("a"));
    QVERIFY2(window.isVisible(), "the window stays");
    // The expected box is cleared so the record holds nothing for cleanup.
    boxes().shown.clear();
}

void TestFolderList::listOnItsWayToTheDisk_data()
{
    QTest::addColumn<int>("files");  // one small file is filed on the window's thread, more not
    QTest::addColumn<bool>("fails"); // a folder takes the list's name before it is committed
    QTest::newRow("one file, the list reaches the disk") << 1 << false;
    QTest::newRow("three files, the list reaches the disk") << 3 << false;
    QTest::newRow("one file, the list fails on its way") << 1 << true;
    QTest::newRow("three files, the list fails on its way") << 3 << true;
}

// The list's wait for the disk runs with the start of the run, but no copy is seen before the
// list is on the disk; a list that fails there stops the run, and nothing is left of it.
void TestFolderList::listOnItsWayToTheDisk()
{
    QFETCH(int, files);
    QFETCH(bool, fails);
    QStringList sources;
    for (int i = 0; i < files; ++i) {
        // Sources are named 0.txt, 1.txt and so on, each holding its own index, so every moved
        // file can be matched to its source.
        sources << path(QStringLiteral("in/%1.txt").arg(i));
        makeFile(sources.last(), QByteArray::number(i));
    }
    makeFile(listFile(), "A\r\n");
    TForm1 &window = m_window.makeForm(sources);
    window.JvDirectoryEdit1->setDirectory(path(QStringLiteral("out")));
    window.EDIT_DOSSIER->setText(QStringLiteral("F"));
    // The placeholder makes a hook that never ran fail the QCOMPARE below, because it differs from
    // an empty list.
    QStringList seenAtCommit{QStringLiteral("(never committed)")};
    // The hook runs just before the list is committed on the background path. It records which
    // copies are already in out/F. When fails is set, it replaces the list file with a folder of
    // the same path so the commit fails.
    kit_Saving::setBeforeBackgroundCommit([&](const QString &list) {
        seenAtCommit = QDir(path(QStringLiteral("out/F"))).entryList(QDir::Files);
        if (fails) {
            QFile::remove(list);
            QDir().mkdir(list);
        }
    });
    window.show();
    window.btnOK->click();
    // The hook is reset before the checks, so a failing check cannot leave it installed for a
    // later test.
    kit_Saving::setBeforeBackgroundCommit({});
    // An empty list means no copy was visible when the list was committed. A folder that does not
    // exist yet also gives an empty list.
    QCOMPARE(seenAtCommit, QStringList{});
    if (!fails) {
        // On success the new name is appended after the existing entry, and each source has gone
        // from in/.
        QCOMPARE(readAll(listFile()), QByteArray("A\r\nF\r\n"));
        for (int i = 0; i < files; ++i) {
            QCOMPARE(readAll(path(QStringLiteral("out/F/F_%1.txt").arg(i))), QByteArray::number(i));
            QVERIFY(!QFileInfo::exists(sources[i]));
        }
        QCOMPARE(boxes().texts(), QStringList{});
        return;
    }
    QCOMPARE(boxes().texts(), QStringList{QStringLiteral("Impossible de créer le fichier \"") +
                                          listFile() + QStringLiteral("\". C'est un dossier.")});
    // On failure every created folder is removed again and every source keeps its original bytes.
    QVERIFY2(!QFileInfo::exists(path(QStringLiteral("out"))), "the folders made are taken back");
    for (int i = 0; i < files; ++i)
        QCOMPARE(readAll(sources[i]), QByteArray::number(i));
    // No journal is left behind after the run is taken back.
    QCOMPARE(kit_Journal::journalPaths(), QStringList{});
    QVERIFY2(window.isVisible(), "the window stays");
    boxes().shown.clear();
    QDir(listFile()).removeRecursively(); // the window's teardown would not write over it
}

void TestFolderList::typingCompletesFromTheList_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("selected"); // the completed part, selected
    QTest::addColumn<int>("index");
    // Completion takes the first entry in list order that begins with the typed text. Its
    // remaining part is selected so that further typing replaces it; index is the entry's row, or
    // -1.
    QTest::newRow("first in list order") << QByteArray("FACTURES\nFAX\n") << "fa"
                                         << "FACTURES"
                                         << "CTURES" << 0;
    // The list is "FAX\nFACTURES" and the typed text is "fa". FAX is the first entry in the list
    // that begins so, which gives text FAX, selected X and row 0.
    QTest::newRow("list order, not alphabetical") << QByteArray("FAX\nFACTURES\n") << "fa"
                                                  << "FAX"
                                                  << "X" << 0;
    // The full text "fax" matches row 1 exactly, so nothing is left to select.
    QTest::newRow("typing on replaces the completed part") << QByteArray("FACTURES\nFAX\n") << "fax"
                                                           << "FAX"
                                                           << "" << 1;
    QTest::newRow("no entry begins so: no selected entry") << QByteArray("FACTURES\nFAX\n") << "fo"
                                                           << "FO"
                                                           << "" << -1;
    // A backslash-b in the typed column stands for one Backspace key press, not for a typed
    // character.
    QTest::newRow("Backspace erases the completed part and does not complete")
        << QByteArray("FACTURES\nFAX\n") << "fac\b"
        << "FAC"
        << "" << -1;
    QTest::newRow("Backspace again") << QByteArray("FACTURES\nFAX\n") << "fac\b\b"
                                     << "FA"
                                     << "" << -1;
    // Entries read in lower case are upper-cased, so "rel" completes to RELEVÉS with EVÉS
    // selected.
    QTest::newRow("lower-case entries from the file complete too")
        << QByteArray("relevés\n") << "rel"
        << "RELEVÉS"
        << "EVÉS" << 0;
}

void TestFolderList::typingCompletesFromTheList()
{
    QFETCH(QByteArray, file);
    QFETCH(QString, typed);
    QFETCH(QString, text);
    QFETCH(QString, selected);
    QFETCH(int, index);
    start(file);
    showActive();
    // Characters are sent one at a time so that completion runs after each key, as it does for a
    // user typing.
    for (const QChar c : typed) {
        if (c == u'\b')
            QTest::keyClick(form().windowHandle(), Qt::Key_Backspace);
        else
            typeText(form().windowHandle(), QString(c));
    }
    QCOMPARE(form().EDIT_DOSSIER->currentText(), text);
    QCOMPARE(form().EDIT_DOSSIER->lineEdit()->selectedText(), selected);
    QCOMPARE(form().EDIT_DOSSIER->currentIndex(), index);
}

void TestFolderList::dropDownShowsFortyRowsOf13Pixels()
{
    QByteArray names;
    // Sixty names are more than the forty visible rows, so the drop-down must scroll instead of
    // growing to fit.
    for (int i = 0; i < 60; ++i)
        names += "N" + QByteArray::number(i) + "\r\n";
    start(names);
    showActive();
    form().EDIT_DOSSIER->showPopup();
    QAbstractItemView *list = form().EDIT_DOSSIER->view();
    QTRY_VERIFY(list->isVisible());
    // Every row of the list is 13 pixels high.
    QCOMPARE(list->visualRect(list->model()->index(0, 0)).height(), 13);
    QVERIFY2(list->width() >= 80, qPrintable(QString::number(list->width())));
    // Integer division of the viewport height by the row height counts whole visible rows. Forty
    // rows of 13 pixels need 520 pixels.
    const int rowsShown = list->viewport()->height() / 13;
    QCOMPARE(rowsShown, 40);
    form().EDIT_DOSSIER->hidePopup();
}

void TestFolderList::sortingOnAndOff()
{
    TForm1 &window = start("pommes\nAbricots\nzèbre\nbananes\n");
    // Row 1 of the unsorted list is ABRICOTS, because the file's order is pommes, Abricots, zèbre,
    // bananes.
    window.EDIT_DOSSIER->setCurrentIndex(1); // ABRICOTS
    window.EDIT_DOSSIER->setText(QStringLiteral("tapé"));
    // trigger flips the check mark and then runs the sort handler.
    window.chk_TRierDossier->trigger();
    QVERIFY(window.chk_TRierDossier->isChecked());
    QCOMPARE(window.EDIT_DOSSIER->entries(),
             (QStringList{"ABRICOTS", "BANANES", "POMMES", "ZÈBRE"}));
    QCOMPARE(window.EDIT_DOSSIER->currentIndex(), 1); // the position number, now BANANES
    QCOMPARE(window.EDIT_DOSSIER->currentText(), QStringLiteral("ABRICOTS")); // the first entry

    // While sorting is on, a new name is placed in sorted order, and the file is written in that
    // order.
    window.EDIT_DOSSIER->setText(QStringLiteral("cerises"));
    window.AddItem->Execute();
    QCOMPARE(window.EDIT_DOSSIER->entries(),
             (QStringList{"ABRICOTS", "BANANES", "CERISES", "POMMES", "ZÈBRE"}));
    QCOMPARE(readAll(listFile()), QByteArray("ABRICOTS\r\nBANANES\r\nCERISES\r\nPOMMES\r\n") +
                                      QStringLiteral("ZÈBRE\r\n").toUtf8());

    // Off: the file's order, which the addition wrote sorted; later names go to the end.
    window.chk_TRierDossier->trigger();
    QCOMPARE(window.EDIT_DOSSIER->entries(),
             (QStringList{"ABRICOTS", "BANANES", "CERISES", "POMMES", "ZÈBRE"}));
    // After sorting is turned off, no row is selected, although the text stays.
    QCOMPARE(window.EDIT_DOSSIER->currentIndex(), -1);
    QCOMPARE(window.EDIT_DOSSIER->currentText(), QStringLiteral("ABRICOTS"));
    window.EDIT_DOSSIER->setText(QStringLiteral("amandes"));
    window.AddItem->Execute();
    // With sorting off, a later addition goes to the end instead of its sorted place.
    QCOMPARE(window.EDIT_DOSSIER->entries().last(), QStringLiteral("AMANDES"));
    QCOMPARE(boxes().texts(), QStringList{});
}

void TestFolderList::sortingOffWithoutTheFileKeepsTheOrder()
{
    // Sorting is turned on while the file exists, and the file is deleted before sorting is turned
    // off again.
    TForm1 &window = start("B\nA\n");
    window.chk_TRierDossier->trigger();
    QVERIFY(QFile::remove(listFile()));
    window.chk_TRierDossier->trigger();
    // With no file to restore its order from, the box keeps the sorted A, B rather than the
    // original B, A.
    QCOMPARE(window.EDIT_DOSSIER->entries(), (QStringList{"A", "B"}));
    window.EDIT_DOSSIER->setText(QStringLiteral("0"));
    window.AddItem->Execute();
    // "0" would sort before the letters, so its place at the end shows that sorting is really off.
    QCOMPARE(window.EDIT_DOSSIER->entries(), (QStringList{"A", "B", "0"}));
}

void TestFolderList::deleting_data()
{
    QTest::addColumn<int>("selected");
    QTest::addColumn<TModalResult>("answer");
    QTest::addColumn<QStringList>("boxTexts");
    QTest::addColumn<QStringList>("entries");
    QTest::addColumn<QByteArray>("written");
    // A confirmed delete removes the selected entry and rewrites the file with CRLF line ends.
    QTest::newRow("confirmed") << 1 << TModalResult::mrOk << QStringList{"Supprimer l'entrée: B ?"}
                               << QStringList{"A", "C"} << QByteArray("A\r\nC\r\n");
    // A cancelled delete keeps every entry, yet the file is still written back as CRLF.
    QTest::newRow("cancelled: the file is still rewritten")
        << 1 << TModalResult::mrCancel << QStringList{"Supprimer l'entrée: B ?"}
        << QStringList{"A", "B", "C"} << QByteArray("A\r\nB\r\nC\r\n");
    // With no selection, only an out-of-range box appears, and the file keeps its original LF
    // bytes with no trailing line end.
    QTest::newRow("nothing selected: nothing asked, deleted or written")
        << -1 << TModalResult::mrOk << QStringList{"Index de liste hors limites (-1)."}
        << QStringList{"A", "B", "C"} << QByteArray("A\nB\nC");
}

void TestFolderList::deleting()
{
    QFETCH(int, selected);
    QFETCH(TModalResult, answer);
    QFETCH(QStringList, boxTexts);
    QFETCH(QStringList, entries);
    QFETCH(QByteArray, written);
    TForm1 &window = start("A\nB\nC");
    window.EDIT_DOSSIER->setCurrentIndex(selected);
    const QString text = window.EDIT_DOSSIER->currentText();
    // The single box raised by Supprimer receives this scripted answer.
    boxes().answers = {answer};
    window.Supprimer1->trigger();
    QCOMPARE(boxes().texts(), boxTexts);
    QCOMPARE(window.EDIT_DOSSIER->entries(), entries);
    QCOMPARE(window.EDIT_DOSSIER->currentText(), text); // the box's text stays
    QCOMPARE(readAll(listFile()), written);
    boxes().shown.clear();
}

void TestFolderList::listFileReadAtStartAndWrittenBackAtClose_data()
{
    QTest::addColumn<QString>("fixture");
    QTest::addColumn<kit::ListEncoding>("encoding");
    QTest::addColumn<QStringList>("shown");
    // The sample includes a double space, a tab and an empty last entry, all of which must survive
    // the read and the write-back unchanged.
    const QStringList sample{"FACTURES", "ÉTÉ 2024", "RELEVÉ  TAB\tHERE", ""};
    QTest::newRow("UTF-8 with its mark")
        << "list-utf8-bom.txt" << kit::ListEncoding::Utf8 << sample;
    QTest::newRow("UTF-16 LE") << "list-utf16le.txt" << kit::ListEncoding::Utf16LE << sample;
    QTest::newRow("UTF-16 BE") << "list-utf16be.txt" << kit::ListEncoding::Utf16BE << sample;
    // This fixture decodes to a different set of names from the sample, with characters specific
    // to that code page.
    QTest::newRow("written on Windows, back as UTF-8")
        << "list-windows-1252.txt" << kit::ListEncoding::Ansi
        << QStringList{"FACTURES", "ÉTÉ 2024", "COÛT 100€ – ŒUVRE"};
}

void TestFolderList::listFileReadAtStartAndWrittenBackAtClose()
{
    QFETCH(QString, fixture);
    QFETCH(kit::ListEncoding, encoding);
    QFETCH(QStringList, shown);
    // QFINDTESTDATA finds the fixture relative to the test's source or build folder.
    const QByteArray bytes = readAll(QFINDTESTDATA(QStringLiteral("../data/") + fixture));
    TForm1 &window = start(bytes);
    QCOMPARE(window.EDIT_DOSSIER->entries(), shown);
    // Reading the list selects nothing, so the box text starts empty.
    QCOMPARE(window.EDIT_DOSSIER->currentText(), QString());
    window.show();
    // Closing the window writes the list back to its file.
    window.close();
    QVERIFY2(!window.isVisible(), "closed");
    const QByteArray written = readAll(listFile());
    // The written bytes are decoded again, and both the entries and the detected encoding must
    // match the original fixture.
    const kit::DecodedList back = kit::decodeListFile(written);
    QCOMPARE(back.entries, shown);
    QCOMPARE(back.encoding, encoding);
    if (encoding != kit::ListEncoding::Ansi)
        QCOMPARE(written.left(2), bytes.left(2)); // the same byte-order mark
    QCOMPARE(boxes().texts(), QStringList{});
}

void TestFolderList::unreadableListIsReportedAndNeverOverwritten()
{
    // A fifo at the list's path makes the list unreadable at start.
    QVERIFY2(::mkfifo(QFile::encodeName(listFile()).constData(), 0644) == 0, "mkfifo");
    TForm1 &window = start({}, false);
    // The failure is reported by exactly one box, when the form is built.
    QCOMPARE(boxes().shown.size(), 1);
    QVERIFY2(boxes().texts()[0].startsWith(QStringLiteral("Impossible d'ouvrir le fichier \"") +
                                           listFile() + QStringLiteral("\". ")),
             qPrintable(boxes().texts()[0]));
    window.EDIT_DOSSIER->setText(QStringLiteral("NOUVEAU"));
    // Adding a name and closing the window would normally write the list. Here the fifo must
    // survive both.
    window.AddItem->Execute();
    window.show();
    window.close();
    QVERIFY2(!window.isVisible(), "the window closes all the same");
    struct stat st {};
    // lstat inspects the path itself, so the check sees the fifo and not whatever it might lead
    // to.
    QVERIFY(::lstat(QFile::encodeName(listFile()).constData(), &st) == 0);
    QVERIFY2(S_ISFIFO(st.st_mode), "the list file is left as it was");
    boxes().shown.clear();
}

RANGEUR_TEST_MAIN(TestFolderList)
#include "tst_folderlist.moc"
