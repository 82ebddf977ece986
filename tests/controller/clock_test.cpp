#include "platform/cancellation.h"
#include "platform/system_clock.h"
#include "platform/virtual_clock.h"

#include <QTest>

#include <memory>

using namespace albrisa;

class ClockTest : public QObject {
    Q_OBJECT
private slots:
    void virtualSleepEndsEarlyWhenCancelled() {
        VirtualClock clock(Timestamp{0}, Calendar::fixed("UTC"));
        auto cancellation = std::make_shared<Cancellation>();
        auto sleeping = clock.sleep(10, cancellation);
        clock.advance(3);
        QVERIFY(!sleeping.isReady());
        cancellation->cancel();
        VirtualClock::settle();
        QVERIFY(sleeping.isReady());
        QCOMPARE(QCoro::waitFor(std::move(sleeping)), false);
        QCOMPARE(clock.sleeperCount(), 0u);
    }

    void systemClockSleepsOnQtTimersAndCanBeCancelled() {
        SystemClock clock;
        const Timestamp before = clock.now();
        QVERIFY(QCoro::waitFor(clock.sleep(0.05, nullptr)));
        QVERIFY(clock.now() - before >= 0.04);

        auto cancellation = std::make_shared<Cancellation>();
        auto sleeping = clock.sleep(60, cancellation);
        cancellation->cancel();
        QCOMPARE(QCoro::waitFor(std::move(sleeping)), false);

        auto alreadyCancelled = clock.sleep(60, cancellation);
        QVERIFY(alreadyCancelled.isReady());
    }
};

QTEST_GUILESS_MAIN(ClockTest)

#include "clock_test.moc"
