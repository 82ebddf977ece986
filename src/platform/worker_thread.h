#pragma once

#include <QObject>
#include <QPointer>
#include <QThreadPool>

#include <functional>
#include <memory>
#include <type_traits>
#include <utility>

namespace albrisa {

// Runs work that may wait on another process (the sound server) on a thread of its own, one job
// at a time in the order given, and hands each result to a callback on the thread that made the
// worker. The caller never waits: run() returns at once.
//
// A result whose context object is gone is dropped. Jobs may use their owner's members as long as
// the owner calls finish() in its destructor, before those members go.
class WorkerThread {
public:
    WorkerThread();
    ~WorkerThread();
    WorkerThread(const WorkerThread&) = delete;
    WorkerThread& operator=(const WorkerThread&) = delete;

    // Runs `job` on the worker, then `done(result)` on this thread if `context` still exists.
    template <typename Job, typename Done> void run(QObject* context, Job job, Done done);
    // Runs `job` on the worker; nothing comes back.
    void run(std::function<void()> job);

    // Waits for every job given so far; the results not yet handed back are dropped. For
    // destructors, once nothing more will be asked of the worker.
    void finish();

private:
    void start(std::function<void()> job);
    void deliver(std::function<void()> result);

    QThreadPool pool_;
    // Lives on the making thread; results are posted to it and die with it.
    std::unique_ptr<QObject> inbox_;
};

template <typename Job, typename Done>
void WorkerThread::run(QObject* context, Job job, Done done) {
    using Result = std::invoke_result_t<Job&>;
    QPointer<QObject> guard(context);
    start([this, guard, job = std::move(job), done = std::move(done)]() mutable {
        auto result = std::make_shared<Result>(job());
        deliver([guard, done, result]() mutable {
            if (guard) {
                done(std::move(*result));
            }
        });
    });
}

} // namespace albrisa
