// The program entry and the window's lifecycle, run in-process through the real entry.
#include "FileHelpers.h"
#include "Rangeur.h"
#include "ScriptedDialogs.h"
#include "TForm1.h"
#include "TestEnvironment.h"
#include "kit_App.h"
#include "kit_Browse.h"
#include "kit_Error.h"
#include "kit_FILE.h"
#include "kit_Theme.h"
#include "kit_Title.h"
#include "widgets/TAction.h"
#include "widgets/TFolderNameBox.h"

#include <QApplication>
#include <QDir>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSystemTrayIcon>
#include <QTabWidget>
#include <QtTest>
#include <memory>

using kit_Dialogs::TModalResult;

namespace {

// The exact refusal text shown when the program starts with no files; refusalWithoutFiles compares
// box texts whole, so the wording, the `\r\n` line ends and the missing final period must all
// match what the program shows.
const QString kRefusal = QStringLiteral(
    "RIEN A COPIER\r\n\r\nCe programme ne peut être appelé directement !\r\n\r\nVous devez "
    "déposer un ou plusieurs fichiers sur l'icône du programme pour l'ouvrir");

// What the test saw of the window while the program ran.
struct Observed {
    // The group box title as read when the window was shown; it stays empty when no window is
    // shown, which menuStartAsksForFiles uses to mean "no window".
    QString caption;
    // Counts each `executing` signal of INI_SAVE, failed runs included:
    // errorInCloseKeepsWindowOpen sees 3 of them while two of the three handlers throw.
    int saves = 0;
    // Whether the window was visible at the moment onShown ran, not at the end of the run.
    bool shown = false;
};

// Runs the real entry; `whileShown` acts on the window once it is visible. A watchdog ends a
// loop that would otherwise never end, so that a broken close path fails instead of hanging.
int runProgram(const QStringList &files, Observed &seen,
               const std::function<void(TForm1 &)> &whileShown = {}, bool askForFiles = false)
{
    // The watchdog is a local timer, so it only fires while runRangeur's event loop turns. On
    // timeout it exits that loop with 1 and runProgram returns -1, a value no test expects.
    QTimer watchdog;
    watchdog.setSingleShot(true);
    bool timedOut = false;
    QObject::connect(&watchdog, &QTimer::timeout, [&] {
        timedOut = true;
        QCoreApplication::exit(1);
    });
    watchdog.start(15000);
    RunOptions options;
    options.askForFiles = askForFiles;
    // Captures `seen` and `whileShown` by reference; this holds because runRangeur returns only
    // after its loop ends, before these locals go out of scope.
    options.onShown = [&](TForm1 &form) {
        seen.shown = form.isVisible();
        seen.caption = form.GroupBox1->title();
        // The connection is made once the window is shown, so any save made while the window is
        // built is not counted.
        QObject::connect(form.INI_SAVE, &TAction::executing, [&seen] { ++seen.saves; });
        if (whileShown)
            whileShown(form);
    };
    // Blocks until the program's event loop ends, by a close, a refusal, a cancelled chooser or
    // the watchdog.
    const int code = runRangeur(*qApp, files, options);
    if (timedOut)
        qWarning("the event loop did not end by itself");
    return timedOut ? -1 : code;
}

// True when a file whose path holds `part` (in any case) is mapped into this process.
bool mapped(const QByteArray &part)
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    // The whole map text is lower-cased but `part` is not, so callers must pass `part` in lower
    // case. A maps file that cannot be opened counts as "not mapped".
    return maps.open(QIODevice::ReadOnly) && maps.readAll().toLower().contains(part);
}

} // namespace

class TestStartup : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void loadsNeitherSvgNorGio();
    void refusalWithoutFiles();
    void menuStartAsksForFiles_data();
    void menuStartAsksForFiles();
    void captionCountsFiles_data();
    void captionCountsFiles();
    void typedTextGoesIntoFolderNameBox();
    void everyCloseRunsTheCloseEvent_data();
    void everyCloseRunsTheCloseEvent();
    void errorInCloseKeepsWindowOpen();
    void errorInHandlerIsShownAndProgramGoesOn();
    void themeIsAppliedOrReported();
    void trayIconAfterFirstFrameOrBeforeABox();

private:
    // A fresh home for each test, so settings, list files and Desktop never carry over from one
    // test to the next.
    std::unique_ptr<TestHome> m_home;
};

void TestStartup::init()
{
    m_home = std::make_unique<TestHome>();
}

void TestStartup::cleanup()
{
    // A finished run leaves a quit request behind, and under a pending quit the next run's boxes
    // end at once. Clearing it before the home goes keeps each test independent.
    kit::clearQuitRequest();
    m_home.reset();
}

void TestStartup::loadsNeitherSvgNorGio()
{
    ScriptedDialogs boxes;
    const QString document = m_home->filePath(QStringLiteral("a.pdf"));
    makeFile(document, "a");
    const QString link = m_home->filePath(QStringLiteral("link.pdf"));
    QVERIFY(QFile::link(document, link));
    Observed seen;
    // Starts true so that the check fails if `whileShown` never runs.
    bool svgOncePainted = true;
    runProgram({document, link}, seen, [&](TForm1 &form) {
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        // Read only after the window is exposed, so at least one paint has happened before the
        // check.
        svgOncePainted = mapped("libqt6svg");
        form.btnCancel->click();
    });
    QVERIFY2(!svgOncePainted, "the pictures are drawn without Qt's SVG renderer");
    // Links too go through our own trash writer.
    QVERIFY(kit_FILE::SendToRecycleBin(link));
    QVERIFY(kit_FILE::SendToRecycleBin(document));
    // Checked after both trash calls, since either of them could be the one that loads GIO.
    QVERIFY2(!mapped("libgio-2.0"), "no trash needs GIO");
}

void TestStartup::refusalWithoutFiles()
{
    // Without a desktop folder, loading would warn; under the pending quit that box ends at once.
    QVERIFY(QDir(m_home->filePath(QStringLiteral("Desktop"))).removeRecursively());
    ScriptedDialogs boxes;
    Observed seen;
    // A snapshot of everything in the home, hidden files included. Equal lists afterwards show
    // that a refused start writes neither settings nor list files.
    const QStringList before =
        QDir(m_home->path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    QCOMPARE(runProgram({}, seen), 0);
    QCOMPARE(boxes.texts(), QStringList{kRefusal});
    QCOMPARE(boxes.shown[0].caption, kit::programTitle());
    QVERIFY2(seen.shown, "the window is still shown before the loop ends");
    QCOMPARE(seen.caption,
             QStringLiteral("DOSSIER: Entrez le nom du DOSSIER où ranger ces 0 fichiers"));
    // A refused start runs no save, so nothing is written.
    QCOMPARE(seen.saves, 0);
    QCOMPARE(QDir(m_home->path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             before);
}

// A start from the desktop entry: the chooser stands in for the drop. Chosen files start the
// usual run; a cancelled chooser ends the run with nothing read, shown or written.
void TestStartup::menuStartAsksForFiles_data()
{
    QTest::addColumn<QStringList>("given");
    QTest::addColumn<bool>("cancel");
    QTest::addColumn<bool>("asked");
    QTest::addColumn<QString>("caption"); // empty: no window
    QTest::newRow("two chosen") << QStringList{} << false << true
                                << "DOSSIER: Entrez le nom du DOSSIER où ranger ces 2 fichiers";
    QTest::newRow("cancelled") << QStringList{} << true << true << "";
    QTest::newRow("files given: not asked")
        << QStringList{"/nonexistent/a.pdf"} << false << false
        << "DOSSIER: Entrez le nom du DOSSIER où ranger ce fichier";
}

void TestStartup::menuStartAsksForFiles()
{
    QFETCH(QStringList, given);
    QFETCH(bool, cancel);
    QFETCH(bool, asked);
    QFETCH(QString, caption);
    ScriptedDialogs boxes;
    QList<kit_Browse::FolderRequest> requests;
    // Records each chooser request. It returns nullopt for a cancel, or else two paths that need
    // not exist: the run only counts them.
    kit_Browse::setFilesResponder([&](const kit_Browse::FolderRequest &request) {
        requests << request;
        return cancel ? std::nullopt
                      : std::optional<QStringList>({"/nonexistent/a.pdf", "/nonexistent/b.pdf"});
    });
    const QStringList before =
        QDir(m_home->path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    Observed seen;
    const int code = runProgram(
        given, seen, [](TForm1 &form) { form.btnCancel->click(); }, true);
    // Resets the responder before any check can fail and return, since the lambda holds `requests`
    // and `cancel` by reference.
    kit_Browse::setFilesResponder({});
    QCOMPARE(code, 0);
    QCOMPARE(requests.size(), asked ? 1 : 0);
    if (asked) {
        QCOMPARE(requests[0].instruction, QStringLiteral("Choisir les fichiers à ranger"));
        // The chooser starts in the home's Desktop folder, with a trailing slash.
        QCOMPARE(requests[0].startFolder, m_home->path() + QStringLiteral("/Desktop/"));
    }
    QCOMPARE(seen.caption, caption);
    QVERIFY2(boxes.shown.isEmpty(), qPrintable(boxes.texts().join(" | ")));
    if (caption.isEmpty()) {
        QVERIFY2(!seen.shown, "a cancelled chooser shows no window");
        QCOMPARE(
            QDir(m_home->path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
            before);
    } else {
        // A run that showed the window saves exactly once, when the cancel closes it.
        QCOMPARE(seen.saves, 1);
    }
}

void TestStartup::captionCountsFiles_data()
{
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<QString>("caption");
    // One file gives the singular "ce fichier", two or more give "ces N fichiers". The paths are
    // never opened, so they need not exist.
    QTest::newRow("one") << QStringList{"/nonexistent/a.pdf"}
                         << "DOSSIER: Entrez le nom du DOSSIER où ranger ce fichier";
    QTest::newRow("two") << QStringList{"/nonexistent/a.pdf", "/nonexistent/b.pdf"}
                         << "DOSSIER: Entrez le nom du DOSSIER où ranger ces 2 fichiers";
    QTest::newRow("three") << QStringList{"/a", "/b", "/c"}
                           << "DOSSIER: Entrez le nom du DOSSIER où ranger ces 3 fichiers";
}

void TestStartup::captionCountsFiles()
{
    QFETCH(QStringList, files);
    QFETCH(QString, caption);
    ScriptedDialogs boxes;
    Observed seen;
    QCOMPARE(runProgram(files, seen, [](TForm1 &form) { form.btnCancel->click(); }), 0);
    QCOMPARE(seen.caption, caption);
    QVERIFY2(boxes.shown.isEmpty(), qPrintable(boxes.texts().join(" | ")));
}

void TestStartup::typedTextGoesIntoFolderNameBox()
{
    ScriptedDialogs boxes;
    Observed seen;
    QString typed;
    int tab = -1;
    runProgram({"/nonexistent/a.pdf"}, seen, [&](TForm1 &form) {
        // Switching to the second tab and then hiding and showing again makes FormShow run once
        // more; the test then reads which tab it left current.
        form.PageControl1->setCurrentIndex(1); // FormShow must bring the first tab back
        form.hide();
        form.show();
        QVERIFY(QTest::qWaitForWindowActive(&form));
        tab = form.PageControl1->currentIndex();
        // Keys go to the window, which hands them to whatever has the focus.
        typeText(form.windowHandle(), QStringLiteral("factures été"));
        typed = form.EDIT_DOSSIER->currentText();
        form.btnCancel->click();
    });
    QCOMPARE(tab, 0);
    QCOMPARE(typed, QStringLiteral("FACTURES ÉTÉ"));
}

void TestStartup::everyCloseRunsTheCloseEvent_data()
{
    QTest::addColumn<int>("way");
    QTest::newRow("Abandonner") << 0;
    QTest::newRow("close box") << 1;
    QTest::newRow("close box with the keyboard focus in the folder-name box") << 2;
}

void TestStartup::everyCloseRunsTheCloseEvent()
{
    QFETCH(int, way);
    ScriptedDialogs boxes;
    Observed seen;
    QCOMPARE(runProgram({"/nonexistent/a.pdf"}, seen,
                        [way](TForm1 &form) {
                            QVERIFY(QTest::qWaitForWindowActive(&form));
                            // Rows 1 and 2 both close through the window handle; only row 0 goes
                            // through the Abandonner button.
                            if (way == 0)
                                QTest::mouseClick(form.btnCancel, Qt::LeftButton);
                            else
                                form.windowHandle()->close();
                        }),
             0);
    // Whichever way the window closes, the close event runs INI_SAVE exactly once.
    QCOMPARE(seen.saves, 1);
}

void TestStartup::errorInCloseKeepsWindowOpen()
{
    ScriptedDialogs boxes;
    Observed seen;
    bool stillOpen = false;
    bool quitPending = true;
    QCOMPARE(runProgram({"/nonexistent/a.pdf"}, seen,
                        [&](TForm1 &form) {
                            // Every save now throws. The cancel click and then the window close
                            // each fail, which gives the first two boxes and two counted saves.
                            form.INI_SAVE->setOnExecute([] {
                                throw kit::Error(QStringLiteral(
                                    "Impossible d'écrire dans /lecture-seule/rangeur.INI"));
                            });
                            form.btnCancel->click();
                            form.windowHandle()->close();
                            // Read between the failed closes and the successful one, while the
                            // error has just been handled.
                            stillOpen = form.isVisible();
                            quitPending = kit::quitRequested();
                            // With the handler cleared, the third close succeeds and ends the
                            // loop, so the run returns 0 and saves reaches 3.
                            form.INI_SAVE->setOnExecute({}); // the cause goes away
                            form.btnCancel->click();
                        }),
             0);
    QVERIFY2(stillOpen, "a failed save abandons the close");
    QVERIFY2(!quitPending, "no quit request after a failed close");
    // The box adds a final period to the error text: "…rangeur.INI" becomes "…rangeur.INI.".
    QCOMPARE(boxes.texts(), QStringList(2, "Impossible d'écrire dans /lecture-seule/rangeur.INI."));
    QCOMPARE(seen.saves, 3);
}

void TestStartup::errorInHandlerIsShownAndProgramGoesOn()
{
    ScriptedDialogs boxes;
    Observed seen;
    bool stillShown = false;
    bool quitPending = true;
    runProgram({"/nonexistent/a.pdf"}, seen, [&](TForm1 &form) {
        QVERIFY(QTest::qWaitForWindowActive(&form));
        // Any std::exception reaches a box too. Ctrl+W runs the save without closing the window,
        // so the window must still be visible afterwards.
        form.INI_SAVE->setOnExecute([] { throw std::runtime_error("disque plein"); });
        QTest::keyClick(form.windowHandle(), Qt::Key_W, Qt::ControlModifier);
        stillShown = form.isVisible();
        quitPending = kit::quitRequested();
        form.INI_SAVE->setOnExecute({});
        form.btnCancel->click();
    });
    QVERIFY2(stillShown, "the window stays after the error");
    QVERIFY2(!quitPending, "the program is not asked to end by the error");
    // "disque plein" is shown as "disque plein.", with the same period added as for kit::Error.
    QCOMPARE(boxes.texts(), QStringList{"disque plein."});
}

void TestStartup::themeIsAppliedOrReported()
{
    ScriptedDialogs boxes;
    Observed seen;
    runProgram({"/nonexistent/a.pdf"}, seen, [](TForm1 &form) { form.btnCancel->click(); });
    QVERIFY(kit_Theme::registeredThemes().contains(QStringLiteral("Metropolis UI Blue")));
    QVERIFY2(qApp->styleSheet().startsWith(QStringLiteral("/* Theme: Metropolis UI Blue */")),
             "the theme is applied at start");

    // Needed because, under a pending quit, the box from TrySetStyle would end at once.
    kit::clearQuitRequest(); // the finished run left its request behind
    const QString applied = qApp->styleSheet();
    // An unknown style name returns false, shows one box and leaves the style sheet in place.
    QVERIFY(!kit_Theme::TrySetStyle(QStringLiteral("Absent")));
    QCOMPARE(boxes.texts(), QStringList{QStringLiteral("Style 'Absent' non trouvé.")});
    QCOMPARE(qApp->styleSheet(), applied);
}

// The tray icon waits for the window's first frame, keeps its place among the components and
// carries the title; a box shown before that frame finds it already in place.
void TestStartup::trayIconAfterFirstFrameOrBeforeABox()
{
    ScriptedDialogs boxes;
    Observed seen;
    bool beforeFrame = true;
    QString tooltip;
    bool visible = false;
    bool hasIcon = false;
    QStringList around;
    runProgram({"/nonexistent/a.pdf"}, seen, [&](TForm1 &form) {
        // Read as soon as onShown runs, before anything waits; a null icon here shows that the
        // first frame was not held back for it.
        beforeFrame = form.TrayIcon1 == nullptr;
        // Turns the event loop until the icon exists, so the icon's creation can happen later in
        // that loop.
        QTRY_VERIFY(form.TrayIcon1 != nullptr);
        tooltip = form.TrayIcon1->toolTip();
        visible = form.TrayIcon1->isVisible();
        hasIcon = !form.TrayIcon1->icon().isNull();
        const QList<QObject *> &all = form.Components();
        const qsizetype at = all.indexOf(form.TrayIcon1);
        // The neighbours are recorded only when the icon has one on each side. Otherwise `around`
        // stays empty and the comparison below fails.
        if (at > 0 && at + 1 < all.size())
            around = {all[at - 1]->objectName(), all[at + 1]->objectName()};
        form.btnCancel->click();
    });
    QVERIFY2(beforeFrame, "the first frame does not wait for the tray icon");
    QCOMPARE(tooltip, kit::programTitle());
    QVERIFY2(visible, "the tray icon is shown");
    QVERIFY2(hasIcon, "the tray icon has its picture");
    QCOMPARE(around, (QStringList{QStringLiteral("MenuItem4"), QStringLiteral("PopupRACINE")}));

    // The refusal box comes while the window is being built (a second run: the first one's quit
    // request would skip the box).
    kit::clearQuitRequest();
    bool trayAtBox = false;
    // Runs while the refusal box is asked for, during the window's construction. It looks through
    // the top-level windows for the form, because runProgram's onShown may not have run yet.
    kit_Dialogs::setResponder([&](const kit_Dialogs::BoxRequest &) {
        for (QWidget *window : QApplication::topLevelWidgets())
            if (auto *form = qobject_cast<TForm1 *>(window))
                trayAtBox = form->TrayIcon1 && form->TrayIcon1->isVisible();
        return TModalResult::mrOk;
    });
    Observed refused;
    // A second run with no files; it must again end with code 0 after the refusal.
    QCOMPARE(runProgram({}, refused), 0);
    // Reset so that later boxes are not answered by a lambda that holds `trayAtBox` by reference.
    kit_Dialogs::setResponder({});
    QVERIFY2(trayAtBox, "the tray icon is in place when the refusal box shows");
}

RANGEUR_TEST_MAIN(TestStartup)
#include "tst_startup.moc"
