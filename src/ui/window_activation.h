#pragma once

#include <QString>

class QWindow;

namespace albrisa {

// Hands a window about to come to the front the token its caller got for it (a notification
// server's activation token), as the desktop expects it. On Wayland, Qt's xdg-activation reads
// XDG_ACTIVATION_TOKEN when the window asks to be activated. On X11 the token is a startup id:
// the window carries it as _NET_STARTUP_ID, so the window manager ties the window to the user's
// press (the id's _TIME), and showWithToken() ends the startup sequence ("remove").
class WindowActivation {
public:
    // Call before showing and activating the window; does nothing for an empty token.
    static void prepare(QWindow& window, const QString& token);
    // Call once the window is shown.
    static void shown(QWindow& window, const QString& token);
};

} // namespace albrisa
