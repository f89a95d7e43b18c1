#include "kit_FocusRing.h"

#include <QApplication>
#include <QCheckBox>
#include <QEvent>
#include <QLineEdit>
#include <QPainter>
#include <QTabBar>

TFocusRing::TFocusRing(QWidget *window) : QWidget(window)
{
    setObjectName(QStringLiteral("focusRing"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    hide();
    // Watched from the application, not on the control: a filter installed on a control while it
    // handles an event would make Qt run that control's other filters twice.
    qApp->installEventFilter(this);
    connect(qApp, &QApplication::focusChanged, this,
            [this](QWidget *, QWidget *now) { follow(now); });
}

void TFocusRing::follow(QWidget *focused)
{
    m_watched.clear();
    disconnect(m_tabChanged);
    m_control = nullptr;

    // A drop-down whose focus is taken by its inner line (the folder-name box) is framed
    // whole; other focus proxies (a box's row of buttons, the tab widget) are not the control.
    QWidget *control = focused;
    if (qobject_cast<QLineEdit *>(control) && control->parentWidget() &&
        control->parentWidget()->focusProxy() == control)
        control = control->parentWidget();
    if (!control || control->window() != parentWidget() || qobject_cast<QCheckBox *>(control)) {
        hide();
        return;
    }
    m_control = control;
    if (auto *tabs = qobject_cast<QTabBar *>(control))
        m_tabChanged = connect(tabs, &QTabBar::currentChanged, this, &TFocusRing::place);
    // Layouts move the control, or one of its parents when the window is resized.
    for (QWidget *w = control; w && w != parentWidget(); w = w->parentWidget())
        m_watched << w;
    place();
}

void TFocusRing::place()
{
    if (!m_control || !m_control->isVisible()) {
        hide();
        return;
    }
    QRect ring;
    if (auto *tabs = qobject_cast<QTabBar *>(m_control.data())) {
        // Two pixels clear of the tab's borders (the strip's rect holds the 2-pixel gap to the
        // next tab) and of its orange top, so that the ring never touches a line of its own.
        const QRect tab = tabs->tabRect(tabs->currentIndex());
        ring = QRect(tabs->mapTo(parentWidget(), tab.topLeft()), tab.size()).adjusted(3, 4, -5, -2);
    } else {
        ring = QRect(m_control->mapTo(parentWidget(), QPoint(0, 0)), m_control->size())
                   .adjusted(-1, -1, 1, 1);
    }
    if (ring.width() < 3 || ring.height() < 3) {
        hide();
        return;
    }
    setGeometry(ring);
    // Only the ring itself is this widget: the control shows through, as if nothing lay on it.
    setMask(QRegion(rect()).subtracted(QRegion(rect().adjusted(1, 1, -1, -1))));
    raise();
    show();
}

bool TFocusRing::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::Show:
    case QEvent::Hide:
        if (watched->isWidgetType() && m_watched.contains(static_cast<QWidget *>(watched)))
            place();
        break;
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

void TFocusRing::paintEvent(QPaintEvent *)
{
    QPainter(this).fillRect(rect(), Qt::white);
}
