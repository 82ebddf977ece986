#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QString>

#include <cstdint>
#include <optional>

namespace albrisa {

// Keeps the display from dimming or locking while held: through the desktop portal's Inhibit
// (idle), else the freedesktop ScreenSaver; nothing when neither answers.
class ScreenAwake : public QObject {
    Q_OBJECT
public:
    explicit ScreenAwake(QDBusConnection bus, QObject* parent = nullptr);
    ~ScreenAwake() override;

    void setHeld(bool held);
    // Which inhibition is in force: "portal", "screensaver" or "" (none, or not yet answered).
    QString holder() const;

private:
    void inhibitThroughPortal();
    void inhibitThroughScreenSaver();
    void release();

    QDBusConnection bus_;
    bool held_ = false;
    std::uint64_t generation_ = 0; // answers to an earlier hold are released at once
    QString portalRequest_;        // the portal's request handle while inhibited
    std::optional<std::uint32_t> screenSaverCookie_;
};

} // namespace albrisa
