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

// The platform data's keys for the token that lets the window come to the front, as GApplication
// and KDE pass it: xdg-activation's token on Wayland, the startup id on X11.
inline const QString activationTokenKey = QStringLiteral("activation-token");
inline const QString startupIdKey = QStringLiteral("desktop-startup-id");

} // namespace albrisa::app_bus
