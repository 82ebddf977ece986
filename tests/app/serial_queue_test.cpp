/*
 * Checks that SerialQueue starts a piece of work only after the one before it has ended. Three
 * coroutines with sleeps of 2, 1 and 0 seconds are queued at once, and a virtual clock moves them
 * along. The log then shows the order of their starts and ends.
 */
#include "app/serial_queue.h"
#include "platform/virtual_clock.h"

#include <QTest>

#include <string>
#include <vector>

using namespace albrisa;

namespace {

// Records when it starts and ends, sleeping on the clock in between.
QCoro::Task<> step(const Clock& clock, std::vector<std::string>& log, std::string name,
                   double seconds) {
    log.push_back(name + " start");
    co_await clock.sleep(seconds, nullptr);
    log.push_back(name + " end");
}

} // namespace

class SerialQueueTest : public QObject {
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

        // Two seconds end "a" and let "b" start. "c" would need no time of its own but is still
        // waiting for "b".
        clock.advance(2);
        QCOMPARE(log, (std::vector<std::string>{"a start", "a end", "b start"}));
        QVERIFY(!third.isReady());
        clock.advance(1);
        QVERIFY(third.isReady());
        QCOMPARE(log.back(), std::string("c end"));
        QVERIFY(queue.isIdle());
    }
};

// Makes this a program of its own, with a QCoreApplication and no GUI.
QTEST_GUILESS_MAIN(SerialQueueTest)

#include "serial_queue_test.moc"
