// Every control that takes the keyboard focus shows it: the window is rendered with the focus
// nowhere and then on the control, and the pixels that changed are the focus mark. Each is
// judged against the unchanged pixels right beside it, what the mark is drawn on: WCAG's
// contrast ratio must reach 3:1 all round, and the mark must frame the control (or the current
// tab), not underline it.
#include "TForm1.h"
#include "WindowFixture.h"
#include "kit_Browse.h"
#include "kit_Dialogs.h"

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QtTest>
#include <cmath>

namespace {

double channel(int c)
{
    const double s = c / 255.0;
    return s <= 0.04045 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
}

double luminance(QRgb c)
{
    return 0.2126 * channel(qRed(c)) + 0.7152 * channel(qGreen(c)) + 0.0722 * channel(qBlue(c));
}

double contrast(QRgb a, QRgb b)
{
    const double la = luminance(a) + 0.05;
    const double lb = luminance(b) + 0.05;
    return la > lb ? la / lb : lb / la;
}

struct Mark {
    int edges = 0;     // pairs of a mark pixel and an unchanged pixel beside it
    int weakEdges = 0; // of which below 3:1
    double worst = 0.0;
    QRgb worstMark = 0;
    QRgb worstBeside = 0;
    QRect strongSpan; // the mark pixels that stand out against all that lies beside them
};

Mark markBetween(const QImage &before, const QImage &after, const QRect &area)
{
    Mark mark;
    const QRect r = area.intersected(before.rect());
    const auto changed = [&](int x, int y) { return before.pixel(x, y) != after.pixel(x, y); };
    // A change no eye can see (an icon drawn again a shade off) is no part of the mark, nor
    // what the mark is seen against.
    const auto seenChanged = [&](int x, int y) {
        return contrast(before.pixel(x, y), after.pixel(x, y)) >= 1.15;
    };
    for (int y = r.top(); y <= r.bottom(); ++y) {
        for (int x = r.left(); x <= r.right(); ++x) {
            if (!seenChanged(x, y))
                continue;
            bool strong = true;
            for (const QPoint d : {QPoint(1, 0), QPoint(-1, 0), QPoint(0, 1), QPoint(0, -1)}) {
                const QPoint n(x + d.x(), y + d.y());
                if (!r.contains(n) || changed(n.x(), n.y()))
                    continue;
                const double ratio = contrast(after.pixel(x, y), after.pixel(n));
                ++mark.edges;
                if (mark.worst == 0.0 || ratio < mark.worst) {
                    mark.worst = ratio;
                    mark.worstMark = after.pixel(x, y);
                    mark.worstBeside = after.pixel(n);
                }
                if (ratio < 3.0) {
                    ++mark.weakEdges;
                    strong = false;
                }
            }
            if (strong)
                mark.strongSpan |= QRect(x, y, 1, 1);
        }
    }
    return mark;
}

// The mark's failure, or nothing when it frames the control or tab at AREA and stands out.
QString judge(const QImage &before, const QImage &after, const QRect &area, const QString &name)
{
    const Mark mark = markBetween(before, after, area.adjusted(-3, -3, 3, 3));
    qInfo("%-24s worst %.2f:1 (%s beside %s), %d of %d edges below 3:1, framing %dx%d",
          qPrintable(name), mark.worst, qPrintable(QColor(mark.worstMark).name()),
          qPrintable(QColor(mark.worstBeside).name()), mark.weakEdges, mark.edges,
          mark.strongSpan.width(), mark.strongSpan.height());
    // A few weak edges are where the mark touches a line of its own colour (a check box's
    // square); a frame against the wrong colour fails along a whole side.
    const bool contrasted = mark.edges > 0 && mark.weakEdges * 20 <= mark.edges;
    // A frame spans the control's height (the tab's on the strip); a line does not.
    const bool frames = mark.strongSpan.height() * 2 >= area.height();
    if (contrasted && frames)
        return {};
    return QStringLiteral("%1 (%2:1, %3 of %4 edges weak, %5 pixels high)")
        .arg(name)
        .arg(mark.worst, 0, 'f', 2)
        .arg(mark.weakEdges)
        .arg(mark.edges)
        .arg(mark.strongSpan.height());
}

// The control focused from the keyboard in WINDOW, after no control had the focus: what fails
// to show it, or nothing.
QString focusFault(QWidget *window, QWidget *control)
{
    if (QWidget *focused = QApplication::focusWidget())
        focused->clearFocus();
    if (!QTest::qWaitFor([] { return !QApplication::focusWidget(); }))
        return QStringLiteral("the focus could not be cleared");
    const QImage before = window->grab().toImage();
    control->setFocus(Qt::TabFocusReason);
    if (!QTest::qWaitFor([&] { return control->hasFocus(); }))
        return QStringLiteral("%1 takes no focus").arg(control->objectName());
    const QImage after = window->grab().toImage();
    // The control and a few pixels around it, where a frame may be drawn; on the strip, the
    // current tab, the one to be seen as focused.
    // A drop-down whose inner line takes its focus is seen whole.
    const QWidget *shown = control;
    if (qobject_cast<const QLineEdit *>(control) && control->parentWidget() &&
        control->parentWidget()->focusProxy() == control)
        shown = control->parentWidget();
    QRect area(shown->mapTo(window, QPoint(0, 0)), shown->size());
    if (const auto *strip = qobject_cast<const QTabBar *>(control)) {
        const QRect tab = strip->tabRect(strip->currentIndex());
        area = QRect(strip->mapTo(window, tab.topLeft()), tab.size());
    }
    const QString name = shown->objectName().isEmpty()
                             ? QString::fromLatin1(shown->metaObject()->className())
                             : shown->objectName();
    return judge(before, after, area, name);
}

// The controls of WINDOW that take the focus from the keyboard, as shown now.
QList<QWidget *> focusableControls(QWidget *window)
{
    QList<QWidget *> controls;
    for (QWidget *w : window->findChildren<QWidget *>()) {
        if (w->isVisible() && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus) &&
            !w->focusProxy() && w->window() == window)
            controls << w;
    }
    return controls;
}

// Where the window differs with the focus on the control and nowhere.
QRect changedByFocus(TForm1 &form, QWidget *control)
{
    const QImage focused = form.grab().toImage();
    control->clearFocus();
    const QImage unfocused = form.grab().toImage();
    control->setFocus(Qt::TabFocusReason);
    QRect changed;
    for (int y = 0; y < focused.height(); ++y)
        for (int x = 0; x < focused.width(); ++x)
            if (focused.pixel(x, y) != unfocused.pixel(x, y))
                changed |= QRect(x, y, 1, 1);
    return changed;
}

} // namespace

class TestFocusMarks : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { WindowFixture::setUpApplication(); }
    void init() { m_window.init(); }
    void cleanup() { m_window.cleanup(); }
    void everyFocusableControlShowsItsFocus();
    void markFollowsItsControl();
    void boxButtonsShowTheirFocus();
    void folderChooserShowsItsFocus();

private:
    WindowFixture m_window;
};

void TestFocusMarks::everyFocusableControlShowsItsFocus()
{
    TForm1 &form = m_window.makeForm({QStringLiteral("/nonexistent/a.pdf")});
    form.show();
    QVERIFY(QTest::qWaitForWindowActive(&form));
    // As after a Tab press: styles draw focus marks once the keyboard has moved the focus.
    form.setAttribute(Qt::WA_KeyboardFocusChange);

    QStringList weak;
    int checked = 0;
    for (int page = 0; page < form.PageControl1->count(); ++page) {
        form.PageControl1->setCurrentIndex(page);
        for (QWidget *control : focusableControls(&form)) {
            if (const QString fault = focusFault(&form, control); !fault.isEmpty())
                weak << fault;
            ++checked;
        }
    }
    QVERIFY2(checked >= 8,
             qPrintable(QStringLiteral("only %1 controls take the focus").arg(checked)));
    QVERIFY2(weak.isEmpty(), qPrintable("focus hardly seen on: " + weak.join(", ")));
}

// The mark moves with what has the focus: a wider window moves the Cancel button, an arrow key
// moves the strip's focus to the next tab.
void TestFocusMarks::markFollowsItsControl()
{
    TForm1 &form = m_window.makeForm({QStringLiteral("/nonexistent/a.pdf")});
    form.show();
    QVERIFY(QTest::qWaitForWindowActive(&form));
    form.setAttribute(Qt::WA_KeyboardFocusChange);

    QPushButton *button = form.btnCancel;
    button->setFocus(Qt::TabFocusReason);
    QTRY_VERIFY(button->hasFocus());
    const QPoint was = button->mapTo(&form, QPoint(0, 0));
    form.resize(form.width() + 60, form.height() + 40);
    QTRY_VERIFY(button->mapTo(&form, QPoint(0, 0)) != was);
    const QRect around =
        QRect(button->mapTo(&form, QPoint(0, 0)), button->size()).adjusted(-1, -1, 1, 1);
    QCOMPARE(changedByFocus(form, button), around);

    QTabBar *strip = form.PageControl1->tabBar();
    form.PageControl1->setCurrentIndex(0);
    strip->setFocus(Qt::TabFocusReason);
    QTRY_VERIFY(strip->hasFocus());
    QTest::keyClick(strip, Qt::Key_Right);
    QCOMPARE(strip->currentIndex(), 1);
    const QRect tab(strip->mapTo(&form, strip->tabRect(1).topLeft()), strip->tabRect(1).size());
    const QRect mark = changedByFocus(form, strip);
    QVERIFY(!mark.isEmpty());
    QVERIFY2(tab.contains(mark), "the mark stayed on the tab that lost the focus");
}

// The folder chooser wears the window's theme: its controls show the focus as the window's do.
void TestFocusMarks::folderChooserShowsItsFocus()
{
    kit_Browse::setResponder({});
    QStringList weak;
    int checked = 0;
    QTimer::singleShot(0, this, [&] {
        QWidget *chooser = QApplication::activeModalWidget();
        QVERIFY(chooser);
        QVERIFY(QTest::qWaitForWindowActive(chooser));
        chooser->setAttribute(Qt::WA_KeyboardFocusChange);
        for (QWidget *control : focusableControls(chooser)) {
            if (const QString fault = focusFault(chooser, control); !fault.isEmpty())
                weak << fault;
            ++checked;
        }
        chooser->close();
    });
    kit_Browse::BrowseForFolder(nullptr, QStringLiteral("Choisir un dossier"), QDir::homePath());
    QVERIFY2(checked >= 5, qPrintable(QString::number(checked)));
    QVERIFY2(weak.isEmpty(), qPrintable("focus hardly seen on: " + weak.join(", ")));
}

// The boxes' buttons stand on the blue as the window's do.
void TestFocusMarks::boxButtonsShowTheirFocus()
{
    kit_Dialogs::setResponder({});
    QStringList weak;
    int checked = 0;
    QTimer::singleShot(0, this, [&] {
        QWidget *box = QApplication::activeModalWidget();
        QVERIFY(box);
        QVERIFY(QTest::qWaitForWindowActive(box));
        box->setAttribute(Qt::WA_KeyboardFocusChange);
        for (QPushButton *button : box->findChildren<QPushButton *>()) {
            if (const QString fault = focusFault(box, button); !fault.isEmpty())
                weak << fault;
            ++checked;
        }
        box->close();
    });
    kit_Dialogs::AskConfirm(QStringLiteral("a.pdf"), kit_Dialogs::TMsgDlgType::mtConfirmation);
    QCOMPARE(checked, 2);
    QVERIFY2(weak.isEmpty(), qPrintable("focus hardly seen on: " + weak.join(", ")));
}

RANGEUR_TEST_MAIN(TestFocusMarks)
#include "tst_focusmarks.moc"
