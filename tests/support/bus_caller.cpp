// Calls the app's org.freedesktop.Application on a bus, for tests that call as another user:
//   bus_caller ADDRESS Activate
//   bus_caller ADDRESS ActivateAction ACTION ID
// Prints the error name of a refused call and exits 1; exits 0 when the call was answered.
#include "bus/app_bus.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QVariantList>
#include <QVariantMap>

#include <cstdio>

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() != 3 && arguments.size() != 5) {
        std::fprintf(stderr, "usage: bus_caller ADDRESS Activate|ActivateAction [ACTION ID]\n");
        return 2;
    }
    QDBusConnection bus = QDBusConnection::connectToBus(arguments[1], QStringLiteral("caller"));
    QDBusMessage call =
        QDBusMessage::createMethodCall(albrisa::app_bus::name, albrisa::app_bus::objectPath,
                                       albrisa::app_bus::interface, arguments[2]);
    if (arguments.size() == 5) {
        call << arguments[3] << QVariantList{arguments[4]};
    }
    call << QVariantMap{};
    const QDBusMessage reply = bus.call(call, QDBus::Block, 30000);
    if (reply.type() == QDBusMessage::ErrorMessage) {
        std::printf("%s\n", qPrintable(reply.errorName()));
        return 1;
    }
    return 0;
}
