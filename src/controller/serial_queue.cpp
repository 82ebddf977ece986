/*
 * Gives each item a rising ticket and works through them in a single coroutine, drain(). push()
 * queues start() only when no drain is pending or running, and sets `running_` itself, so several
 * pushes in one turn start just one. After each item drain() stores its ticket in `lastFinished_`
 * and wakes the waiters filed under it.
 */
#include "controller/serial_queue.h"

#include <QMetaObject>
#include <QtDebug>

#include <exception>
#include <string>

namespace albrisa {

namespace {

std::string describe(const std::exception_ptr& failure) {
    try {
        std::rethrow_exception(failure);
    } catch (const std::exception& error) {
        return error.what();
    } catch (...) {
        return "an unknown exception";
    }
}

} // namespace

// Not a coroutine, so the work is queued at the call itself, before the returned task is awaited.
QCoro::Task<> SerialQueue::enqueue(Work work) {
    return waitFor(push(std::move(work)));
}

quint64 SerialQueue::push(Work work) {
    const quint64 ticket = ++lastQueued_;
    pending_.emplace_back(ticket, std::move(work));
    if (!running_) {
        running_ = true;
        QMetaObject::invokeMethod(this, &SerialQueue::start, Qt::QueuedConnection);
    }
    return ticket;
}

QCoro::Task<> SerialQueue::waitFor(quint64 ticket) {
    co_await TicketAwaiter{.queue = this, .ticket = ticket, .waiter = {}, .failure = {}};
}

void SerialQueue::start() {
    runner_.emplace(drain());
}

QCoro::Task<> SerialQueue::drain() {
    while (!pending_.empty()) {
        // Moved out before it runs, so it can queue more items, and held here because its
        // coroutine may use the captures.
        auto [ticket, work] = std::move(pending_.front());
        pending_.pop_front();
        std::exception_ptr failure;
        try {
            co_await work();
        } catch (...) {
            failure = std::current_exception();
        }
        // Set before the waiters are taken out, so a later await finds the ticket done and doesn't
        // suspend.
        lastFinished_ = ticket;
        auto node = waiters_.extract(ticket);
        if (failure && !node) {
            // Posted work: nobody else hears of it.
            qWarning("albrisa: queued work failed: %s", describe(failure).c_str());
        }
        if (node) {
            for (TicketAwaiter* awaiter : node.mapped()) {
                awaiter->failure = failure;
                const std::coroutine_handle<> waiter = awaiter->waiter;
                // Resumed from the event loop; dropped when the queue is gone by then.
                QMetaObject::invokeMethod(
                    this, [waiter] { waiter.resume(); }, Qt::QueuedConnection);
            }
        }
    }
    running_ = false;
}

} // namespace albrisa
