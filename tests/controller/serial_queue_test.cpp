/*
 * Checks that queued coroutines run strictly one after another, that waiters resume late enough to
 * destroy the queue, and that a failure does not stall later items. Work is handed over as a
 * function returning a task, since a QCoro task starts running as soon as it is created. Posted
 * work has no waiter, while enqueued work returns a task to await; settling the event loop lets
 * both proceed.
 */
#include "controller/serial_queue.h"
#include "platform/virtual_clock.h"

#include <QTest>

#include <memory>
#include <stdexcept>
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

QCoro::Task<> note(std::vector<std::string>& log, std::string text) {
    log.push_back(std::move(text));
    co_return;
}

QCoro::Task<> fail() {
    throw std::runtime_error("disk on fire");
    // Not reached, but its presence makes this a coroutine, so the exception is stored in the task
    // and surfaces when awaited instead of leaving the call itself.
    co_return;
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

        clock.advance(2);
        // Item b starts at second 2 and ends at 3. Had both started together, b would have ended
        // at 1, before a.
        QCOMPARE(log, (std::vector<std::string>{"a start", "a end", "b start"}));
        QVERIFY(!third.isReady());
        clock.advance(1);
        QVERIFY(third.isReady());
        QCOMPARE(log.back(), std::string("c end"));
        QVERIFY(queue.isIdle());
    }

    // The waiter of one item resumes from the event loop, after the queue has moved on, so it
    // may free the queue's owner without pulling the queue from under its own loop.
    void aWaiterResumesAfterTheQueueHasMovedOnAndMayFreeIt() {
        auto queue = std::make_unique<SerialQueue>();
        std::vector<std::string> log;
        // Everything comes in as a parameter because the closure is a temporary: captures would
        // die with it at the end of this statement, while the coroutine is still suspended.
        auto waiter = [](std::unique_ptr<SerialQueue>& owned, std::vector<std::string>& events,
                         QCoro::Task<> first) -> QCoro::Task<> {
            co_await std::move(first);
            events.push_back("waiter resumed");
            owned.reset();
        }(queue, log, queue->enqueue([&] { return note(log, "first"); }));
        queue->post([&] { return note(log, "second"); });

        VirtualClock::settle();
        QVERIFY(waiter.isReady());
        QVERIFY(!queue);
        QCOMPARE(log, (std::vector<std::string>{"first", "second", "waiter resumed"}));
    }

    void anItemThatThrowsReachesItsWaiterAndTheQueueGoesOn() {
        SerialQueue queue;
        std::vector<std::string> log;
        auto failing = [](QCoro::Task<> item, std::vector<std::string>& events) -> QCoro::Task<> {
            try {
                co_await std::move(item);
            } catch (const std::runtime_error& error) {
                events.push_back(error.what());
            }
        }(queue.enqueue([] { return fail(); }), log);
        // Posted work that throws has no waiter to tell: it is logged.
        QTest::ignoreMessage(QtWarningMsg, "albrisa: queued work failed: not even a task");
        // Without co_await or co_return this lambda is no coroutine, so it throws while the queue
        // is asking for the task. That is a different path from fail(), whose exception arrives
        // inside a task.
        queue.post([]() -> QCoro::Task<> { throw std::logic_error("not even a task"); });
        auto next = queue.enqueue([&] { return note(log, "next"); });
        VirtualClock::settle();

        QVERIFY(failing.isReady());
        QVERIFY(next.isReady());
        // The failed item ran first, yet its message comes last, because its waiter resumes from
        // the event loop after the queue has gone on to the next item.
        QCOMPARE(log, (std::vector<std::string>{"next", "disk on fire"}));
        QVERIFY(queue.isIdle());

        // And it still takes work afterwards.
        auto later = queue.enqueue([&] { return note(log, "later"); });
        VirtualClock::settle();
        QVERIFY(later.isReady());
        QCOMPARE(log.back(), std::string("later"));
    }
};

QTEST_GUILESS_MAIN(SerialQueueTest)

#include "serial_queue_test.moc"
