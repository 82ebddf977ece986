/*
 * Runs queued coroutines one at a time in push order: each push returns a rising ticket, and drain
 * resumes the coroutines waiting on a ticket once its work ends.
 */
#include "serial_queue.h"

#include <QMetaObject>

namespace albrisa {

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
    co_await TicketAwaiter{this, ticket};
}

void SerialQueue::start() {
    runner_.emplace(drain());
}

QCoro::Task<> SerialQueue::drain() {
    while (!pending_.empty()) {
        auto [ticket, work] = std::move(pending_.front());
        // Removed before the await, because the work may push more; running_ is still true then,
        // so this loop picks it up.
        pending_.pop_front();
        co_await work();
        lastFinished_ = ticket;
        if (auto node = waiters_.extract(ticket)) {
            for (std::coroutine_handle<> waiter : node.mapped()) {
                waiter.resume();
            }
        }
    }
    running_ = false;
}

} // namespace albrisa
