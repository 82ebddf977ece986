#pragma once

#include <QDBusPendingCall>
#include <QDBusPendingCallWatcher>
#include <QObject>

#include <memory>

namespace albrisa {

// Counts the bus calls sent without waiting until each is answered, so that the process does
// not end before they reach their peer. The count outlives its owner while calls are out.
class CallsInFlight {
public:
    void track(const QDBusPendingCall& call) {
        ++*count_;
        auto* watcher = new QDBusPendingCallWatcher(call);
        QObject::connect(watcher, &QDBusPendingCallWatcher::finished,
                         [count = count_](QDBusPendingCallWatcher* finished) {
                             --*count;
                             finished->deleteLater();
                         });
    }
    bool any() const { return *count_ > 0; }

private:
    std::shared_ptr<int> count_ = std::make_shared<int>(0);
};

} // namespace albrisa
