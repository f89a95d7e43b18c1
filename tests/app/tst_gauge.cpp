/*
 * Tests TGauge's percentage arithmetic and how it limits repainting. The static percentDone is
 * checked as a pure function over a table of ranges. The repaint tests drive setProgress and flush
 * on a shown gauge with a fake clock. They count Paint events with an event filter installed after
 * the first exposure, and no event loop runs between steps, so every counted paint was done
 * immediately. The last test checks that setProgressUnpainted only stores the value and leaves the
 * drawing to the event loop.
 */
#include "TestEnvironment.h"
#include "widgets/TGauge.h"

#include <QApplication>
#include <QtTest>

class TestGauge : public QObject {
    Q_OBJECT
private slots:
    void percentage_data();
    void percentage();
    void repaintsAtOnceOnlyWhenThePercentageChanges_data();
    void repaintsAtOnceOnlyWhenThePercentageChanges();
    void unpaintedProgressWaitsForTheEventLoop();
};

void TestGauge::percentage_data()
{
    QTest::addColumn<int>("min");
    QTest::addColumn<int>("max");
    QTest::addColumn<int>("progress");
    QTest::addColumn<int>("percent");
    QTest::newRow("one file, first file") << 0 << 1 << 1 << 100;
    QTest::newRow("file 100 of 250") << 0 << 250 << 100 << 40;
    // Two of three is 66.67 percent, and the result is truncated to 66.
    QTest::newRow("truncated, not rounded") << 0 << 3 << 2 << 66;
    // One third below the minimum gives -33.3, which truncates toward zero to -33.
    QTest::newRow("truncated toward zero below min") << 0 << 3 << -1 << -33;
    // When the minimum equals the maximum, the result is 0 instead of a division by zero.
    QTest::newRow("empty range") << 5 << 5 << 5 << 0;
    // 1999999999 times 100 exceeds the int range, yet the result must still be 99.
    QTest::newRow("no overflow on large ranges") << 0 << 2000000000 << 1999999999 << 99;
}

void TestGauge::percentage()
{
    QFETCH(int, min);
    QFETCH(int, max);
    QFETCH(int, progress);
    QFETCH(int, percent);
    QCOMPARE(TGauge::percentDone(min, max, progress), percent);
}

namespace {
// Counts Paint events only. It returns false so every paint still reaches the gauge.
class PaintCounter : public QObject {
public:
    int paints = 0;
    bool eventFilter(QObject *, QEvent *e) override
    {
        if (e->type() == QEvent::Paint)
            ++paints;
        return false;
    }
};
} // namespace

using Steps = QList<QPair<int, int>>;

// With a maximum of 250, progress 1 or 2 stays at 0 percent. Progress 3 reaches 1 percent and
// progress 100 reaches 40 percent, so only changes of the whole percentage count.
void TestGauge::repaintsAtOnceOnlyWhenThePercentageChanges_data()
{
    // Steps of (time in ms, progress out of 250, or -1 for flush), and the paints after each.
    QTest::addColumn<Steps>("steps");
    QTest::addColumn<QList<int>>("paints");
    QTest::newRow("the same percentage: nothing to redraw")
        << Steps{{0, 1}, {100, 2}} << QList<int>{0, 0};
    QTest::newRow("a change repaints at once") << Steps{{0, 3}, {100, 100}} << QList<int>{1, 2};
    // A paint happens at 0 ms. The changes at 10 ms and 49 ms wait. At 50 ms, 126 of 250 is
    // painted as 50 percent, and the changes in between are never drawn.
    QTest::newRow("changes within 50 ms wait, then show the latest")
        << Steps{{0, 3}, {10, 100}, {49, 125}, {50, 126}} << QList<int>{1, 1, 1, 2};
    // The first flush paints the 100 percent that was waiting. The second flush finds nothing left
    // to draw.
    QTest::newRow("flush shows what waits, once")
        << Steps{{0, 3}, {10, 250}, {11, -1}, {12, -1}} << QList<int>{1, 1, 2, 2};
    QTest::newRow("flush with nothing waiting paints nothing")
        << Steps{{0, 3}, {100, -1}} << QList<int>{1, 1};
}

void TestGauge::repaintsAtOnceOnlyWhenThePercentageChanges()
{
    QFETCH(Steps, steps);
    QFETCH(QList<int>, paints);
    TGauge gauge;
    gauge.resize(162, 14);
    gauge.setMaxValue(250);
    // The clock starts at 1000 so step times act as offsets. It is captured by reference, so each
    // step moves the gauge's time.
    qint64 clock = 1000;
    gauge.setClockForTests([&clock] { return clock; });
    gauge.show();
    QVERIFY(QTest::qWaitForWindowExposed(&gauge));
    // Pending paints from showing the gauge are drained before the counter is installed, so it
    // counts only the paints the steps cause.
    QApplication::processEvents();
    PaintCounter counter;
    gauge.installEventFilter(&counter);

    // No event loop runs between these calls, as during a filing run.
    QList<int> seen;
    for (const auto &[at, progress] : steps) {
        clock = 1000 + at;
        if (progress < 0)
            gauge.flush();
        else
            gauge.setProgress(progress);
        // The paint count is recorded right after each call, before any event could be processed.
        seen << counter.paints;
    }
    QCOMPARE(seen, paints);
}

// A run of a few small files ends before a frame could show the gauge: it must not paint then,
// yet a box shown afterwards must find the gauge at its last value.
void TestGauge::unpaintedProgressWaitsForTheEventLoop()
{
    TGauge gauge;
    gauge.resize(162, 14);
    gauge.setMaxValue(4);
    gauge.show();
    QVERIFY(QTest::qWaitForWindowExposed(&gauge));
    QApplication::processEvents();
    PaintCounter counter;
    gauge.installEventFilter(&counter);

    // The value reaches 100 percent without any paint, and the flush that follows must not paint
    // it either.
    gauge.setProgressUnpainted(4);
    gauge.flush();
    QCOMPARE(counter.paints, 0);
    QCOMPARE(gauge.PercentDone(), 100);
    // QTRY_COMPARE runs the event loop until the deferred paint arrives.
    QTRY_COMPARE(counter.paints, 1);
    // Once that paint has shown the value, a flush has nothing left to draw.
    gauge.flush();
    QCOMPARE(counter.paints, 1);
}

RANGEUR_TEST_MAIN(TestGauge)
#include "tst_gauge.moc"
