#pragma once

#include <QDBusConnection>
#include <QObject>

namespace albrisa {

// Short vibrations through feedbackd where it runs; nothing otherwise. Only the vibration of
// an event is asked for, never its sound.
class Haptics : public QObject {
    Q_OBJECT
public:
    explicit Haptics(QDBusConnection bus, QObject* parent = nullptr);

    void success();
    void error();

private:
    void trigger(const QString& event);

    QDBusConnection bus_;
};

} // namespace albrisa
