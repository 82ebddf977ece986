#pragma once

#include <QCoreApplication>
#include <QMetaObject>

#include <coroutine>

namespace albrisa {

// Wakes one waiting coroutine, once, with a flag (for a sleep: whether its time passed).
// The coroutine is resumed from the event loop, never from inside the signal or call that
// released it, so its frame may finish and free whatever released it. The resumption is
// dropped when `context` (the owner of the waiting work, such as a clock) is gone by then.
class SleepLatch {
public:
    explicit SleepLatch(QObject* context = QCoreApplication::instance()) : context_(context) {}
    SleepLatch(const SleepLatch&) = delete;
    SleepLatch& operator=(const SleepLatch&) = delete;

    void release(bool value) {
        if (released_) {
            return;
        }
        released_ = true;
        value_ = value;
        if (waiter_) {
            const std::coroutine_handle<> waiter = waiter_;
            waiter_ = {};
            QMetaObject::invokeMethod(
                context_, [waiter] { waiter.resume(); }, Qt::QueuedConnection);
        }
    }

    // co_await latch.wait() gives the released value.
    struct Awaiter {
        SleepLatch* latch;
        bool await_ready() const noexcept { return latch->released_; }
        void await_suspend(std::coroutine_handle<> waiter) noexcept { latch->waiter_ = waiter; }
        bool await_resume() const noexcept { return latch->value_; }
    };
    Awaiter wait() { return Awaiter{this}; }

private:
    QObject* context_;
    bool released_ = false;
    bool value_ = false;
    std::coroutine_handle<> waiter_;
};

} // namespace albrisa
