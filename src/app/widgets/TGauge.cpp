/*
 * Draws a bordered progress bar with its percentage and limits how often it repaints at once. Each
 * setter first takes the percentage as it was shown, then changed() repaints immediately only when
 * that percentage has changed, the widget is visible and at least 50 ms have passed since the last
 * paint. Otherwise the change stays pending until a later setter or flush() paints it. now() reads
 * the test clock when one is set, and otherwise a single elapsed timer shared by every gauge.
 */
#include "TGauge.h"

#include <QPainter>

TGauge::TGauge(QWidget *parent) : QWidget(parent) {}

int TGauge::percentDone(int min, int max, int progress)
{
    if (max == min)
        return 0;
    // Widened to qint64 so the product by 100 cannot overflow an int. For example, min 10, max 30
    // and progress 15 give (15 - 10) * 100 / 20 = 25.
    return int((qint64(progress) - min) * 100 / (qint64(max) - min));
}

void TGauge::setMinValue(int value)
{
    const int old = PercentDone();
    m_min = value;
    changed(old);
}

void TGauge::setMaxValue(int value)
{
    const int old = PercentDone();
    m_max = value;
    changed(old);
}

void TGauge::setProgress(int value)
{
    const int old = PercentDone();
    m_progress = value;
    changed(old);
}

void TGauge::setProgressUnpainted(int value)
{
    m_progress = value;
    // Clearing the pending mark keeps a later flush() from forcing a paint that the ordinary
    // update already covers.
    m_pending = false;
    update();
}

qint64 TGauge::now() const
{
    if (m_clock)
        return m_clock();
    // Static, so every gauge shares it; it starts at the first call that has no test clock.
    static QElapsedTimer timer;
    if (!timer.isValid())
        timer.start();
    return timer.elapsed();
}

void TGauge::changed(int oldPercent)
{
    if (PercentDone() != oldPercent)
        m_pending = true;
    // While hidden, the mark stays set, so a flush() once the gauge is visible still paints.
    if (!m_pending || !isVisible())
        return;
    const qint64 t = now();
    // A value of -1 means nothing has been painted yet, so the first change paints at once. If the
    // last paint was at 100 ms, a change at 130 ms only marks the gauge pending.
    if (m_lastPaint >= 0 && t - m_lastPaint < 50)
        return;
    m_lastPaint = t;
    m_pending = false;
    repaint();
}

void TGauge::flush()
{
    if (!m_pending || !isVisible())
        return;
    m_lastPaint = now();
    m_pending = false;
    repaint();
}

void TGauge::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    const QRect inner = rect().adjusted(1, 1, -1, -1);
    p.fillRect(rect(), Qt::white);
    p.setPen(Qt::black);
    p.drawRect(rect().adjusted(0, 0, -1, -1));

    // Clamped only for the bar's width; the text shows the raw value, so progress past max reads,
    // say, 120% over a full bar.
    const int percent = qBound(0, PercentDone(), 100);
    QRect filled = inner;
    filled.setWidth(inner.width() * percent / 100);
    p.fillRect(filled, Qt::black);

    QFont bold = font();
    bold.setBold(true);
    p.setFont(bold);
    const QString text = QStringLiteral("%1%").arg(PercentDone());
    // The text reads white over the bar and black beside it.
    p.setClipRect(filled);
    p.setPen(Qt::white);
    p.drawText(inner, Qt::AlignCenter, text);
    // The clip now covers what lies right of the bar, where the same text is drawn in black.
    p.setClipRect(inner.adjusted(filled.width(), 0, 0, 0));
    p.setPen(Qt::black);
    p.drawText(inner, Qt::AlignCenter, text);
}
