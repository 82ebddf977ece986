#pragma once

#include "platform/sleep_latch.h"

#include <QObject>

namespace albrisa {

// A one-way switch that tells waiting work to give up.
class Cancellation : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    bool isCancelled() const { return cancelled_; }
    void cancel() {
        if (!cancelled_) {
            cancelled_ = true;
            emit cancelled();
        }
    }

signals:
    void cancelled();

private:
    bool cancelled_ = false;
};

// Releases `latch` with false once `cancellation` (if any) fires, for as long as `scope` lives.
inline void releaseWhenCancelled(const Cancellation* cancellation, SleepLatch& latch,
                                 QObject& scope) {
    if (cancellation) {
        QObject::connect(cancellation, &Cancellation::cancelled, &scope,
                         [&latch] { latch.release(false); });
    }
}

} // namespace albrisa
