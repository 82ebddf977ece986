#pragma once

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

} // namespace albrisa
