#pragma once

#include <QString>

// The app's names on the session bus, as the app serves them and the alarm service calls them.
namespace albrisa::app_bus {

// Also the desktop file's id and the notifications' "desktop-entry".
inline const QString name = QStringLiteral("app.albrisa.Albrisa");
inline const QString objectPath = QStringLiteral("/app/albrisa/Albrisa");
inline const QString interface = QStringLiteral("org.freedesktop.Application");

// The actions of org.freedesktop.Application: the two buttons of a ringing alarm, with the
// alarm's id, and the user's response to a notification, with [id, response].
inline const QString stopAlarmAction = QStringLiteral("stop-alarm");
inline const QString openChallengeAction = QStringLiteral("open-challenge");
inline const QString notificationResponseAction = QStringLiteral("notification-response");

} // namespace albrisa::app_bus
