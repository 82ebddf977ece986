#pragma once

#include <QCoroTask>
#include <QObject>

#include <coroutine>
#include <cstdint>
#include <deque>
#include <exception>
#include <functional>
#include <map>
#include <optional>
#include <vector>

namespace albrisa {

// Runs queued alarm work one item at a time, in the order it was queued. The queue owns the
// running task; callers may await an item's completion or let it run on its own. Waiters are
// resumed from the event loop, never from inside the queue, so a resumed caller may free the
// queue's owner. An item that throws does not stop the queue; its waiters get the exception.
class SerialQueue : public QObject {
    Q_OBJECT
public:
    using Work = std::function<QCoro::Task<>()>;

    using QObject::QObject;

    // Queues `work` behind everything queued before it and starts it from the event loop.
    // The returned task completes once `work` has run, and rethrows what `work` threw.
    QCoro::Task<> enqueue(Work work);
    // Queues `work` with nobody waiting for it.
    void post(Work work) { push(std::move(work)); }
    bool isIdle() const { return !running_ && pending_.empty(); }

private:
    // Suspends a waiter until the work with its ticket has run.
    struct TicketAwaiter {
        SerialQueue* queue;
        quint64 ticket;
        std::coroutine_handle<> waiter;
        std::exception_ptr failure; // what the work threw, if anything

        bool await_ready() const noexcept { return queue->lastFinished_ >= ticket; }
        void await_suspend(std::coroutine_handle<> handle) {
            waiter = handle;
            queue->waiters_[ticket].push_back(this);
        }
        void await_resume() const {
            if (failure) {
                std::rethrow_exception(failure);
            }
        }
    };

    quint64 push(Work work);
    QCoro::Task<> waitFor(quint64 ticket);
    void start();
    QCoro::Task<> drain();

    std::deque<std::pair<quint64, Work>> pending_;
    std::optional<QCoro::Task<>> runner_; // the draining task; replaced once it has finished
    bool running_ = false;
    quint64 lastQueued_ = 0;
    quint64 lastFinished_ = 0;
    std::map<quint64, std::vector<TicketAwaiter*>> waiters_; // suspended in waitFor()
};

} // namespace albrisa
