#pragma once

#include <QCoroTask>
#include <QDBusConnection>
#include <QDBusError>
#include <QDBusMessage>
#include <QString>
#include <QVariant>

#include <functional>
#include <memory>

class QDBusContext;

namespace albrisa {

// Whether the bus connection `sender` belongs to this process's own Unix user, asked without
// waiting; false when the bus does not say.
QCoro::Task<bool> isOwnUser(QDBusConnection bus, QString sender);

// A bus call whose reply is sent by hand, after its method returned. Each call is answered once:
// the first reply() or fail() counts.
class HeldCall {
public:
    HeldCall(QDBusConnection bus, QDBusMessage message);

    void reply(const QVariant& value = {});
    void fail(const QString& name, const QString& text);
    void fail(QDBusError::ErrorType type, const QString& text);
    // For an answer that comes later (a question to the user): the returned call answers, this
    // one no longer does.
    HeldCall keep();
    bool answered() const { return answered_; }
    const QDBusConnection& bus() const { return bus_; }

private:
    void send(const QDBusMessage& answer);

    QDBusConnection bus_;
    QDBusMessage message_;
    bool answered_ = false;
};

// Lets only this process's own Unix user call, without waiting: the reply is held, the bus is
// asked for the caller's user, and then the handler runs with the held call, in the order the
// calls came; a call it leaves unanswered gets an empty reply. A call from another user, or one
// whose user the bus cannot tell, is answered with AccessDenied and the refusal. A handler
// runs only while the gate exists.
class CallerGate {
public:
    explicit CallerGate(QString refusal);
    ~CallerGate();
    CallerGate(const CallerGate&) = delete;
    CallerGate& operator=(const CallerGate&) = delete;

    // From a QDBusContext's slot, while the call is being delivered.
    void admit(const QDBusContext& context, std::function<void(HeldCall&)> handle);
    // From an adaptor's slot that takes the message.
    void admit(QDBusConnection bus, const QDBusMessage& message,
               std::function<void(HeldCall&)> handle);

    // Calls whose caller the bus has not told yet.
    int checking() const { return state_->checking; }

private:
    struct State {
        bool open = true; // cleared when the gate goes; a check that finishes later drops its call
        int checking = 0;
    };

    static QCoro::Task<> check(HeldCall call, QString sender, QString refusal,
                               std::shared_ptr<State> state, std::function<void(HeldCall&)> handle);

    QString refusal_;
    std::shared_ptr<State> state_ = std::make_shared<State>();
};

} // namespace albrisa
