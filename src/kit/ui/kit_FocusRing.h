#pragma once

#include <QList>
#include <QMetaObject>
#include <QPointer>
#include <QWidget>

// The white ring that shows the keyboard focus on the blue of a window (the main window, the
// boxes). Around a field, a list or a button it lies just outside the control: their focus frame
// is between a light face and the blue, no one colour stands out against both, so the frame is
// drawn dark enough for the face and the ring parts it from the blue. On the tab strip it frames
// the current tab's caption. Check boxes draw their own white frame.
class TFocusRing final : public QWidget {
    Q_OBJECT
public:
    // Follows the focus inside the window from now on.
    explicit TFocusRing(QWidget *window);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void follow(QWidget *focused);
    void place();

    QPointer<QWidget> m_control;
    QList<QPointer<QWidget>> m_watched; // the control and its parents up to the window
    QMetaObject::Connection m_tabChanged;
};
