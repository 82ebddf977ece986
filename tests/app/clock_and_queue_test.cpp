/*
 * Checks the order in which SerialQueue runs coroutines and how a sleep ends on VirtualClock and
 * SystemClock. Tests on the virtual clock take no real time: a sleep goes on until advance() has
 * covered it, and settle() comes before checks that follow a post or a cancel. The system clock
 * test really waits, through QCoro::waitFor. A sleep yields true when it ran its length and false
 * when it was cancelled.
 */
#include "app/serial_queue.h"
#include "platform/cancellation.h"
#include "platform/system_clock.h"
#include "platform/virtual_clock.h"

#include <QTest>

#include <string>
#include <vector>

using namespace albrisa;

namespace {

// Records when it starts and ends, sleeping on the clock in between.
QCoro::Task<> step(const Clock& clock, std::vector<std::string>& log, std::string name,
                   double seconds) {
    // The name is taken by value so that the coroutine's frame owns it across the suspension. The
    // clock and the log are references and must outlive the task.
    log.push_back(name + " start");
    co_await clock.sleep(seconds, nullptr);
    log.push_back(name + " end");
}

} // namespace

class ClockAndQueueTest : public QObject {
    Q_OBJECT
private slots:
    void queuedWorkRunsOneAtATimeInQueueOrder() {
        VirtualClock clock(Timestamp{0}, Calendar::fixed("UTC"));
        SerialQueue queue;
        std::vector<std::string> log;
        queue.post([&] { return step(clock, log, "a", 2); });
        queue.post([&] { return step(clock, log, "b", 1); });
        auto third = queue.enqueue([&] { return step(clock, log, "c", 0); });
        VirtualClock::settle();
        QCOMPARE(log, (std::vector<std::string>{"a start"}));

        // At 2 seconds "a" ends and "b" starts its sleep of 1 second. "c" sleeps for 0 seconds and
        // still has to wait until "b" has ended at 3.
        clock.advance(2);
        QCOMPARE(log, (std::vector<std::string>{"a start", "a end", "b start"}));
        QVERIFY(!third.isReady());
        clock.advance(1);
        QVERIFY(third.isReady());
        QCOMPARE(log.back(), std::string("c end"));
        QVERIFY(queue.isIdle());
    }

    void virtualSleepEndsEarlyWhenCancelled() {
        VirtualClock clock(Timestamp{0}, Calendar::fixed("UTC"));
        auto cancellation = std::make_shared<Cancellation>();
        auto sleeping = clock.sleep(10, cancellation);
        // Only 3 of the 10 seconds pass, so what ends the sleep afterwards is the cancellation.
        clock.advance(3);
        QVERIFY(!sleeping.isReady());
        cancellation->cancel();
        VirtualClock::settle();
        QVERIFY(sleeping.isReady());
        QCOMPARE(QCoro::waitFor(std::move(sleeping)), false);
        // A cancelled sleep must also leave the clock's list of sleepers.
        QCOMPARE(clock.sleeperCount(), 0u);
    }

    void systemClockSleepsOnQtTimersAndCanBeCancelled() {
        SystemClock clock;
        const Timestamp before = clock.now();
        QVERIFY(QCoro::waitFor(clock.sleep(0.05, nullptr)));
        // The bound is 10 ms below the sleep to leave room for a timer that fires slightly early.
        QVERIFY(clock.now() - before >= 0.04);

        auto cancellation = std::make_shared<Cancellation>();
        auto sleeping = clock.sleep(60, cancellation);
        cancellation->cancel();
        QCOMPARE(QCoro::waitFor(std::move(sleeping)), false);

        // The cancellation has already happened, so the sleep is ready at once without a turn of
        // the event loop.
        auto alreadyCancelled = clock.sleep(60, cancellation);
        QVERIFY(alreadyCancelled.isReady());
    }
};

// The class is defined in this source file alone, so main() creates it through this function. The
// caller owns the object.
QObject* makeClockAndQueueTest() {
    return new ClockAndQueueTest;
}

#include "clock_and_queue_test.moc"
