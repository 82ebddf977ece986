#include "platform/worker_thread.h"

#include <QMetaObject>

namespace albrisa {

WorkerThread::WorkerThread() : inbox_(std::make_unique<QObject>()) {
    pool_.setMaxThreadCount(1);
}

WorkerThread::~WorkerThread() {
    finish();
}

void WorkerThread::run(std::function<void()> job) {
    start(std::move(job));
}

void WorkerThread::finish() {
    pool_.waitForDone();
}

void WorkerThread::start(std::function<void()> job) {
    // One thread and one priority: the pool runs the jobs in the order given.
    pool_.start(std::move(job));
}

void WorkerThread::deliver(std::function<void()> result) {
    QMetaObject::invokeMethod(inbox_.get(), std::move(result), Qt::QueuedConnection);
}

} // namespace albrisa
