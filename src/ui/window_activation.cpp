/*
 * Passes an activation token to the desktop in two steps around showing a window. prepare() puts
 * it in the environment on Wayland or in a window property on X11; shown() then broadcasts the end
 * of the startup sequence, on X11 alone. Both give up quietly on an empty token, a platform
 * without an X11 connection or atoms that could not be interned, so the window still appears, just
 * without the token's help.
 */
#include "ui/window_activation.h"

#include <QGuiApplication>
#include <QWindow>

#include <xcb/xcb.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>

namespace albrisa {

namespace {

bool onWayland() {
    return QGuiApplication::platformName().startsWith(QStringLiteral("wayland"));
}

xcb_connection_t* x11Connection() {
    // Checked by name first, so Wayland and offscreen sessions give null and the callers return
    // before any xcb call.
    if (QGuiApplication::platformName() != QStringLiteral("xcb")) {
        return nullptr;
    }
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->connection() : nullptr;
}

// The atoms of startup notification, interned together in one request to the X server.
struct StartupAtoms {
    xcb_atom_t startupId = XCB_ATOM_NONE;
    xcb_atom_t utf8 = XCB_ATOM_NONE;
    xcb_atom_t infoBegin = XCB_ATOM_NONE;
    xcb_atom_t info = XCB_ATOM_NONE;
};

StartupAtoms internStartupAtoms(xcb_connection_t* connection) {
    static const std::array<const char*, 4> names{"_NET_STARTUP_ID", "UTF8_STRING",
                                                  "_NET_STARTUP_INFO_BEGIN", "_NET_STARTUP_INFO"};
    std::array<xcb_intern_atom_cookie_t, 4> cookies{};
    // All requests go out before the first reply is awaited below; asking and waiting in one loop
    // would cost four round trips instead of one.
    for (std::size_t i = 0; i < names.size(); ++i) {
        cookies[i] =
            xcb_intern_atom(connection, 0, static_cast<uint16_t>(std::strlen(names[i])), names[i]);
    }
    std::array<xcb_atom_t, 4> atoms{};
    for (std::size_t i = 0; i < names.size(); ++i) {
        xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(connection, cookies[i], nullptr);
        // A failed request leaves XCB_ATOM_NONE, which prepare() and shown() test for before using
        // an atom. Freeing a null reply is harmless.
        atoms[i] = reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
        std::free(reply);
    }
    return {atoms[0], atoms[1], atoms[2], atoms[3]};
}

// Asked of the X server once per process (one round trip), on the first token.
const StartupAtoms& startupAtoms(xcb_connection_t* connection) {
    // Filled from the connection of the first call; later calls get the same atoms whatever they
    // pass.
    static const StartupAtoms atoms = internStartupAtoms(connection);
    return atoms;
}

// A startup notification message, sent to the root window in pieces of 20 bytes with its final
// NUL, the first under _NET_STARTUP_INFO_BEGIN.
void sendStartupMessage(xcb_connection_t* connection, const StartupAtoms& atoms,
                        xcb_window_t window, const QByteArray& message) {
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    if (!screen) {
        return;
    }
    const QByteArray text = message + '\0';
    // For the token a_TIME5 the message remove: ID="a_TIME5" has 20 characters and, with the NUL,
    // 21 bytes: the first event carries 20 and a second one just the NUL, which tells the receiver
    // that the text is complete.
    for (qsizetype sent = 0; sent < text.size(); sent += 20) {
        // Zeroed for each piece, so the bytes after a short last piece are NUL and not left over
        // from the piece before.
        xcb_client_message_event_t event{};
        event.response_type = XCB_CLIENT_MESSAGE;
        event.format = 8;
        event.window = window;
        event.type = sent == 0 ? atoms.infoBegin : atoms.info;
        const qsizetype length = std::min<qsizetype>(20, text.size() - sent);
        std::memcpy(event.data.data8, text.constData() + sent, static_cast<std::size_t>(length));
        xcb_send_event(connection, 0, screen->root, XCB_EVENT_MASK_PROPERTY_CHANGE,
                       reinterpret_cast<const char*>(&event));
    }
}

} // namespace

void WindowActivation::prepare(QWindow& window, const QString& token) {
    if (token.isEmpty()) {
        return;
    }
    if (onWayland()) {
        qputenv("XDG_ACTIVATION_TOKEN", token.toUtf8());
        return;
    }
    xcb_connection_t* connection = x11Connection();
    if (!connection) {
        return;
    }
    const StartupAtoms& atoms = startupAtoms(connection);
    if (atoms.startupId == XCB_ATOM_NONE || atoms.utf8 == XCB_ATOM_NONE) {
        return;
    }
    const QByteArray id = token.toUtf8();
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE,
                        static_cast<xcb_window_t>(window.winId()), atoms.startupId, atoms.utf8, 8,
                        static_cast<uint32_t>(id.size()), id.constData());
    // xcb buffers requests; without the flush the property could still be waiting here when the
    // window is shown.
    xcb_flush(connection);
}

void WindowActivation::shown(QWindow& window, const QString& token) {
    xcb_connection_t* connection = token.isEmpty() ? nullptr : x11Connection();
    if (!connection) {
        return;
    }
    const StartupAtoms& atoms = startupAtoms(connection);
    if (atoms.infoBegin == XCB_ATOM_NONE || atoms.info == XCB_ATOM_NONE) {
        return;
    }
    QByteArray quoted = token.toUtf8();
    // Backslashes are doubled before quotes are escaped: a"b becomes a\"b. In the other order the
    // backslash added for the quote would be doubled as well and the quote would end the ID early.
    quoted.replace('\\', "\\\\").replace('"', "\\\"");
    sendStartupMessage(connection, atoms, static_cast<xcb_window_t>(window.winId()),
                       "remove: ID=\"" + quoted + '"');
    xcb_flush(connection);
}

} // namespace albrisa
