/*
 * Holds back the reply to an incoming bus call until the caller's Unix user is known, then runs
 * the handler or refuses. CallerGate::admit wraps the message in a HeldCall and starts check,
 * which shares the gate's State so it can finish after the gate is destroyed.
 */
#include "bus/caller_check.h"

#include "bus/bus_daemon.h"

#include <QCoroDBusPendingReply>
#include <QDBusContext>
#include <QDBusPendingReply>

#include <unistd.h>

#include <utility>

namespace albrisa {

QCoro::Task<bool> isOwnUser(QDBusConnection bus, QString sender) {
    QDBusMessage call = busDaemonCall(QStringLiteral("GetConnectionUnixUser"));
    call << sender;
    QDBusPendingReply<uint> uid = bus.asyncCall(call);
    co_await uid;
    // An error reply is not valid, so a sender that has already left the bus counts as a different
    // user.
    co_return uid.isValid() && uid.value() == ::getuid();
}

HeldCall::HeldCall(QDBusConnection bus, QDBusMessage message)
    : bus_(std::move(bus)), message_(std::move(message)) {}

void HeldCall::reply(const QVariant& value) {
    send(value.isValid() ? message_.createReply(value) : message_.createReply());
}

void HeldCall::fail(const QString& name, const QString& text) {
    send(message_.createErrorReply(name, text));
}

void HeldCall::fail(QDBusError::ErrorType type, const QString& text) {
    send(message_.createErrorReply(type, text));
}

HeldCall HeldCall::keep() {
    // The copy is taken before answered_ is set, so it can still answer, while the reply() that
    // check sends after the handler does nothing. Keeping an already answered call returns one
    // that is answered too.
    HeldCall kept = *this;
    answered_ = true;
    return kept;
}

void HeldCall::send(const QDBusMessage& answer) {
    if (!std::exchange(answered_, true)) {
        bus_.send(answer);
    }
}

CallerGate::CallerGate(QString refusal) : refusal_(std::move(refusal)) {}

CallerGate::~CallerGate() {
    state_->open = false;
}

void CallerGate::admit(const QDBusContext& context, std::function<void(HeldCall&)> handle) {
    if (!context.calledFromDBus()) {
        return;
    }
    admit(context.connection(), context.message(), std::move(handle));
}

void CallerGate::admit(QDBusConnection bus, const QDBusMessage& message,
                       std::function<void(HeldCall&)> handle) {
    // Must happen before the slot returns, or QtDBus sends its own reply at once.
    message.setDelayedReply(true);
    // Named first: a temporary handed to a coroutine is destroyed twice by GCC 12.
    HeldCall call(std::move(bus), message);
    QString sender = message.service();
    QString refusal = refusal_;
    std::shared_ptr<State> state = state_;
    // Counted before check starts, since check lowers it again once the bus has answered, whatever
    // the outcome.
    ++state->checking;
    // The task finishes by itself; it holds everything it needs.
    (void)check(std::move(call), std::move(sender), std::move(refusal), std::move(state),
                std::move(handle));
}

QCoro::Task<> CallerGate::check(HeldCall call, QString sender, QString refusal,
                                std::shared_ptr<State> state,
                                std::function<void(HeldCall&)> handle) {
    // The bus answers in order, so the handlers run in the order the calls came.
    QDBusConnection bus = call.bus();
    const bool own = co_await isOwnUser(bus, sender);
    --state->checking;
    if (!state->open) {
        co_return;
    }
    if (!own) {
        call.fail(QDBusError::AccessDenied, refusal);
        co_return;
    }
    handle(call);
    // Sends the empty reply only if the handler neither answered nor kept the call.
    call.reply();
}

} // namespace albrisa
