/*
 * Tests the kit_Dialogs message routines in two ways. The first goes through ScriptedDialogs,
 * whose shown list gives each box's kind, caption, text, buttons and default button without
 * anything on screen. The second checks real QMessageBox windows: whenBoxShows queues a zero timer
 * that fires inside the routine's modal loop, waits for the active modal box and then answers it.
 * The checks cover captions, keyboard and close-button answers, plain-text display, centring, the
 * pending quit request and wrapping of long words. cleanup runs after each test function so that a
 * posted quit or a responder does not carry over.
 */
#include "ScriptedDialogs.h"
#include "TestEnvironment.h"
#include "kit_App.h"
#include "kit_Dialogs.h"
#include "kit_Title.h"

#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QtTest>
#include <functional>

using namespace kit_Dialogs;

namespace {

// Runs `act` on the real box once it is on screen, then lets the box end.
void whenBoxShows(std::function<void(QMessageBox *)> act)
{
    // The zero timer fires once the routine's modal loop is running; act is copied into the lambda
    // because whenBoxShows returns before the box exists.
    QTimer::singleShot(0, [act] {
        QMessageBox *box = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT(
            (box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) != nullptr,
            5000);
        // Waits until the box is active so that key clicks sent to the focus widget reach the box.
        QVERIFY(QTest::qWaitForWindowActive(box));
        act(box);
    });
}

} // namespace

class TestDialogs : public QObject {
    Q_OBJECT
private slots:
    void cleanup();
    void routinesShowTheirKind_data();
    void routinesShowTheirKind();
    void errorBoxUsesTitleAndFullStop();
    void realBoxKeyboard_data();
    void realBoxKeyboard();
    void realBoxLooksAsDesigned_data();
    void realBoxLooksAsDesigned();
    void pendingQuitEndsBoxesAtOnce();
    void longWordsWrapInsideTheScreen_data();
    void longWordsWrapInsideTheScreen();
};

void TestDialogs::cleanup()
{
    // Clears the quit request after every test function, since pendingQuitEndsBoxesAtOnce posts
    // one that would otherwise end every later box at once.
    kit::clearQuitRequest();
    setResponder({});
}

void TestDialogs::routinesShowTheirKind_data()
{
    QTest::addColumn<std::function<void()>>("call");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<int>("buttons");

    // Flag sets are stored as int so that the data column can hold them and they can be compared
    // with the recorded buttons.
    const int ok = mbOK;
    const int okCancel = mbOK | mbCancel;
    QTest::newRow("ShowWarning") << std::function<void()>([] { ShowWarning("w"); })
                                 << int(TMsgDlgType::mtWarning) << "Avertissement" << ok;
    QTest::newRow("AskConfirm") << std::function<void()>(
                                       [] { AskConfirm("w", TMsgDlgType::mtConfirmation); })
                                << int(TMsgDlgType::mtConfirmation) << "Confirmer" << okCancel;
    // The plain message has the custom kind, and its caption is the program title rather than a
    // fixed word.
    QTest::newRow("ShowPlainMessage") << std::function<void()>([] { ShowPlainMessage("w"); })
                                      << int(TMsgDlgType::mtCustom) << kit::programTitle() << ok;
    QTest::newRow("information box") << std::function<void()>([] { ShowInformation("w"); })
                                     << int(TMsgDlgType::mtInformation) << "Informations" << ok;
}

void TestDialogs::routinesShowTheirKind()
{
    QFETCH(std::function<void()>, call);
    QFETCH(int, kind);
    QFETCH(QString, caption);
    QFETCH(int, buttons);
    ScriptedDialogs boxes;
    call();
    QCOMPARE(boxes.shown.size(), 1);
    QCOMPARE(int(boxes.shown[0].kind), kind);
    QCOMPARE(boxes.shown[0].caption, caption);
    QCOMPARE(int(boxes.shown[0].buttons), buttons);
    // Every routine listed in the data is expected to make OK the default button.
    QCOMPARE(boxes.shown[0].defaultButton, mbOK);
}

void TestDialogs::errorBoxUsesTitleAndFullStop()
{
    ScriptedDialogs boxes;
    ShowErrorBox(QStringLiteral("Impossible d'écrire dans /opt/rangeur.INI"));
    QCOMPARE(boxes.shown.size(), 1);
    QCOMPARE(boxes.shown[0].caption, kit::programTitle());
    // A full stop is expected after the given text, and the caption is the program title rather
    // than a word for the kind of box.
    QCOMPARE(boxes.shown[0].text, QStringLiteral("Impossible d'écrire dans /opt/rangeur.INI."));
    QCOMPARE(int(boxes.shown[0].kind), int(TMsgDlgType::mtError));
    QCOMPARE(int(boxes.shown[0].buttons), int(mbOK));
}

// The four ways a row answers a real box: a key to the focused button, closing the window, or
// clicking the cancel button.
enum class Gesture { Enter, Escape, CloseButton, ClickCancel };
Q_DECLARE_METATYPE(Gesture)

void TestDialogs::realBoxKeyboard_data()
{
    QTest::addColumn<bool>("withCancel");
    QTest::addColumn<Gesture>("gesture");
    QTest::addColumn<bool>("resultOk");
    QTest::addColumn<bool>("yesNo"); // AskYesNo: resultOk is Oui; ClickCancel clicks Non

    QTest::newRow("OK only: Enter") << false << Gesture::Enter << true << false;
    // On an OK-only box, Escape answers OK, but closing the window does not.
    QTest::newRow("OK only: Escape presses OK") << false << Gesture::Escape << true << false;
    QTest::newRow("OK only: close button is Cancel")
        << false << Gesture::CloseButton << false << false;
    QTest::newRow("confirm: Enter") << true << Gesture::Enter << true << false;
    QTest::newRow("confirm: Escape") << true << Gesture::Escape << false << false;
    QTest::newRow("confirm: close button") << true << Gesture::CloseButton << false << false;
    QTest::newRow("confirm: Annuler") << true << Gesture::ClickCancel << false << false;
    QTest::newRow("Oui/Non: Enter is Oui") << false << Gesture::Enter << true << true;
    QTest::newRow("Oui/Non: Escape is Non") << false << Gesture::Escape << false << true;
    QTest::newRow("Oui/Non: close button is Non") << false << Gesture::CloseButton << false << true;
    QTest::newRow("Oui/Non: Non") << false << Gesture::ClickCancel << false << true;
}

void TestDialogs::realBoxKeyboard()
{
    QFETCH(bool, withCancel);
    QFETCH(Gesture, gesture);
    QFETCH(bool, resultOk);
    QFETCH(bool, yesNo);

    whenBoxShows([gesture](QMessageBox *box) {
        switch (gesture) {
        case Gesture::Enter:
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
            break;
        case Gesture::Escape:
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
            break;
        case Gesture::CloseButton:
            // Closing through the window handle plays the title bar's close button rather than any
            // button inside the box.
            box->windowHandle()->close();
            break;
        case Gesture::ClickCancel:
            // Clicks every button labelled Annuler or Non; only the confirm and Oui/Non rows use
            // this gesture.
            for (QAbstractButton *b : box->buttons()) {
                if (b->text() == QLatin1String("Annuler") || b->text() == QLatin1String("Non"))
                    QTest::mouseClick(b, Qt::LeftButton);
            }
            break;
        }
    });
    // Oui/Non rows ignore withCancel and check AskYesNo's boolean answer directly.
    if (yesNo) {
        QCOMPARE(kit_Dialogs::AskYesNo(QStringLiteral("Annuler le rangement ?")), resultOk);
        return;
    }
    const TMsgDlgButtons buttons =
        withCancel ? TMsgDlgButtons(mbOK) | mbCancel : TMsgDlgButtons(mbOK);
    const TModalResult result =
        MessageDlg(QStringLiteral("Texte"), TMsgDlgType::mtConfirmation, buttons);
    // Any result other than mrOk counts as not OK, whether it is a cancel or a close.
    QCOMPARE(result == TModalResult::mrOk, resultOk);
}

void TestDialogs::realBoxLooksAsDesigned_data()
{
    QTest::addColumn<QString>("message");
    QTest::newRow("two lines") << QStringLiteral("a.pdf\r\nb.pdf");
    // Angle-bracket tags in file names must show literally, which the PlainText check below
    // confirms.
    QTest::newRow("markup in a file name is shown as it is")
        << QStringLiteral("/tmp/<h1>rapport.txt\r\n/x/<b>R</b>_<h1>rapport.txt");
}

void TestDialogs::realBoxLooksAsDesigned()
{
    QFETCH(QString, message);
    QString caption;
    QString text;
    Qt::TextFormat shownAs = Qt::AutoText;
    QStringList buttonTexts;
    QString focused;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    bool centred = false;
    whenBoxShows([&](QMessageBox *box) {
        caption = box->windowTitle();
        text = box->text();
        if (const auto *label = box->findChild<QLabel *>(QStringLiteral("qt_msgbox_label")))
            shownAs = label->textFormat();
        icon = box->icon();
        for (QAbstractButton *b : box->buttons())
            buttonTexts << b->text();
        // The focus widget is expected to be a button; its label is read through the cast.
        focused = QApplication::focusWidget()
                      ? qobject_cast<QAbstractButton *>(QApplication::focusWidget())->text()
                      : QString();
        const QPoint screenCentre = QGuiApplication::primaryScreen()->geometry().center();
        // Centres may differ by at most 2 pixels in Manhattan distance, which allows for rounding
        // of odd sizes.
        centred = (box->frameGeometry().center() - screenCentre).manhattanLength() <= 2;
        // Escape ends the box, which is why the answer below must be false.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    });
    const bool answer = AskConfirm(message, TMsgDlgType::mtConfirmation);
    QVERIFY(!answer);
    QCOMPARE(caption, QStringLiteral("Confirmer"));
    QCOMPARE(text, message);
    QCOMPARE(shownAs, Qt::PlainText);
    QCOMPARE(icon, QMessageBox::Question);
    // The order is checked too: OK first, then Annuler.
    QCOMPARE(buttonTexts, (QStringList{"OK", "Annuler"}));
    QCOMPARE(focused, QStringLiteral("OK"));
    QVERIFY2(centred, "the box is centred on the screen");
}

void TestDialogs::pendingQuitEndsBoxesAtOnce()
{
    kit::postQuitRequest();
    // A box that did open would hang here; fail instead of hanging.
    QTimer guard;
    // After 3000 ms the guard closes any modal box still open, so a box shown by mistake ends the
    // test instead of hanging it.
    guard.setSingleShot(true);
    connect(&guard, &QTimer::timeout, [] {
        if (QWidget *w = QApplication::activeModalWidget())
            w->close();
    });
    guard.start(3000);
    QVERIFY2(!AskConfirm(QStringLiteral("?"), TMsgDlgType::mtConfirmation),
             "a box under a pending quit ends as if cancelled");
    ShowWarning(QStringLiteral("!"));
    // If the guard is still active, both calls returned before 3000 ms had passed.
    QVERIFY2(guard.isActive(), "no box was shown while the quit request was pending");
}

void TestDialogs::longWordsWrapInsideTheScreen_data()
{
    QTest::addColumn<QString>("text");
    // 5 characters of "/tmp/", 2240 of 'r' and one closing separator give 2246, the figure in the
    // row name.
    const QString root = QStringLiteral("/tmp/") + QString(2240, u'r') + QStringLiteral("/");
    QTest::newRow("a 2246-character root")
        << QStringLiteral("ATTENTION le dossier demandé n'existe pas !\r\n\r\n") + root;
    QTest::newRow("a long name with accents as combining marks")
        << QStringLiteral("/tmp/") + QString(300, u'e') + QStringLiteral("\u0301.pdf");
}

// Every line shows whole: the label needs no more width than it has, nor more height, and the
// box stays on the screen.
void TestDialogs::longWordsWrapInsideTheScreen()
{
    QFETCH(QString, text);
    QRect frame;
    QRect screen;
    QSize label;
    int neededWidth = 0;
    int neededHeight = 0;
    whenBoxShows([&](QMessageBox *box) {
        frame = box->frameGeometry();
        screen = box->screen()->availableGeometry();
        const auto *shown = box->findChild<QLabel *>(QStringLiteral("qt_msgbox_label"));
        label = shown->size();
        // The minimum width hint is the width the text cannot go below; it must fit within the
        // label's actual width, which means the long word was broken.
        neededWidth = shown->minimumSizeHint().width();
        // The height the text needs at the label's current width, compared below with its actual
        // height.
        neededHeight = shown->heightForWidth(shown->width());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    });
    ShowWarning(text);
    // Checked against the available geometry, so the box must also stay clear of any area the
    // screen reserves.
    QVERIFY2(screen.contains(frame), qPrintable(QStringLiteral("box %1x%2 on a screen of %3x%4")
                                                    .arg(frame.width())
                                                    .arg(frame.height())
                                                    .arg(screen.width())
                                                    .arg(screen.height())));
    QVERIFY2(
        neededWidth <= label.width(),
        qPrintable(
            QStringLiteral("the text needs %1 px, has %2").arg(neededWidth).arg(label.width())));
    QVERIFY2(neededHeight <= label.height(),
             qPrintable(
                 QStringLiteral("needs %1 px high, has %2").arg(neededHeight).arg(label.height())));
}

RANGEUR_TEST_MAIN(TestDialogs)
#include "tst_dialogs.moc"
