// Acts on an X display as a user's hand and eyes do, for the tests that run the app in a real
// window: a click of the pointer, a press of a window's close button, a screenshot.
//   x_display_tool click X Y
//   x_display_tool scroll X Y N   (N notches of the wheel, down; up when negative)
//   x_display_tool close TITLE
//   x_display_tool screenshot FILE.png
// The display is DISPLAY's. Exits 0 when done, 1 when it could not be, 2 on a usage error.
#include <QImage>
#include <QString>

#include <xcb/xcb.h>
#include <xcb/xproto.h>
#include <xcb/xtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace {

// XCB allocates replies with malloc, so they must be released with free, not delete.
template <typename T> using Reply = std::unique_ptr<T, decltype(&std::free)>;

// Takes ownership of a reply. A null one, as a failed request gives, is fine to hold, and callers
// test for it.
template <typename T> Reply<T> owned(T* reply) {
    return Reply<T>(reply, &std::free);
}

// The 0 in the request (only_if_exists) lets the server create an unknown name, so XCB_ATOM_NONE
// comes back only when the request itself fails.
xcb_atom_t atom(xcb_connection_t* connection, std::string_view name) {
    const auto reply = owned(xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 0, static_cast<uint16_t>(name.size()), name.data()),
        nullptr));
    return reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
}

// Tries the UTF-8 _NET_WM_NAME first and the older WM_NAME next; a property that is missing or
// empty falls through to the next one, and a window with neither has an empty name.
std::string windowName(xcb_connection_t* connection, xcb_window_t window) {
    for (const xcb_atom_t property :
         {atom(connection, "_NET_WM_NAME"), xcb_atom_t{XCB_ATOM_WM_NAME}}) {
        // The length limit of 1024 counts 32-bit units, so up to 4096 bytes of a title are read.
        const auto reply = owned(xcb_get_property_reply(
            connection,
            xcb_get_property(connection, 0, window, property, XCB_GET_PROPERTY_TYPE_ANY, 0, 1024),
            nullptr));
        if (reply && xcb_get_property_value_length(reply.get()) > 0) {
            // The value has no terminating zero, so its length must be given; the string is a copy
            // that outlives the reply.
            return {static_cast<const char*>(xcb_get_property_value(reply.get())),
                    static_cast<std::size_t>(xcb_get_property_value_length(reply.get()))};
        }
    }
    return {};
}

// Every window under `parent`, depth first, whose title is `title`.
void findWindows(xcb_connection_t* connection, xcb_window_t parent, const std::string& title,
                 std::vector<xcb_window_t>& found) {
    const auto tree =
        owned(xcb_query_tree_reply(connection, xcb_query_tree(connection, parent), nullptr));
    // A window can vanish between being listed and being queried; that ends only this branch of
    // the search.
    if (!tree) {
        return;
    }
    // Points into the reply, so `tree` must stay alive through the whole loop, recursion included.
    const xcb_window_t* children = xcb_query_tree_children(tree.get());
    for (int i = 0; i < xcb_query_tree_children_length(tree.get()); ++i) {
        if (windowName(connection, children[i]) == title) {
            found.push_back(children[i]);
        }
        // Goes below a match too, as a window manager may wrap an app's window in frames of its
        // own at some depth.
        findWindows(connection, children[i], title, found);
    }
}

// 0 once the server has taken every request sent before: a server drops what a client that has
// gone left unread.
int roundTrip(xcb_connection_t* connection) {
    // The focus itself does not matter. The server handles a connection's requests in order, so
    // this reply proves the earlier ones were processed, and waiting for it also flushes them. No
    // reply means the connection failed.
    const auto sync =
        owned(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
    return sync ? 0 : 1;
}

// As a window manager's close button: WM_DELETE_WINDOW, which a window answers by closing.
int close(xcb_connection_t* connection, xcb_screen_t* screen, const std::string& title) {
    std::vector<xcb_window_t> windows;
    findWindows(connection, screen->root, title, windows);
    if (windows.empty()) {
        std::fprintf(stderr, "x_display_tool: no window titled %s\n", title.c_str());
        return 1;
    }
    for (const xcb_window_t window : windows) {
        // Zeroed first, so the data fields not set below go out as 0; xcb_send_event() reads a
        // full 32 bytes from here.
        xcb_client_message_event_t event{};
        event.response_type = XCB_CLIENT_MESSAGE;
        // Tells the server that the data is made of 32-bit values, so it can swap bytes correctly
        // for the receiving client.
        event.format = 32;
        event.window = window;
        // By convention the message's type is WM_PROTOCOLS, the first value names the protocol
        // meant and the second is a timestamp.
        event.type = atom(connection, "WM_PROTOCOLS");
        event.data.data32[0] = atom(connection, "WM_DELETE_WINDOW");
        event.data.data32[1] = XCB_CURRENT_TIME;
        // With an empty event mask the event goes to the client that created the window, whatever
        // events it has selected.
        xcb_send_event(connection, 0, window, XCB_EVENT_MASK_NO_EVENT,
                       reinterpret_cast<const char*>(&event));
    }
    // Success says that the server took the messages, not that the windows have closed.
    return roundTrip(connection);
}

int click(xcb_connection_t* connection, xcb_screen_t* screen, int x, int y) {
    const xcb_window_t root = screen->root;
    // The pointer moves first, because button events act where it stands; their own coordinates
    // are ignored. Detail 0 makes the motion absolute rather than relative.
    xcb_test_fake_input(connection, XCB_MOTION_NOTIFY, 0, XCB_CURRENT_TIME, root,
                        static_cast<int16_t>(x), static_cast<int16_t>(y), 0);
    xcb_test_fake_input(connection, XCB_BUTTON_PRESS, 1, XCB_CURRENT_TIME, root, 0, 0, 0);
    xcb_test_fake_input(connection, XCB_BUTTON_RELEASE, 1, XCB_CURRENT_TIME, root, 0, 0, 0);
    return roundTrip(connection);
}

int scroll(xcb_connection_t* connection, xcb_screen_t* screen, int x, int y, int notches) {
    const xcb_window_t root = screen->root;
    xcb_test_fake_input(connection, XCB_MOTION_NOTIFY, 0, XCB_CURRENT_TIME, root,
                        static_cast<int16_t>(x), static_cast<int16_t>(y), 0);
    // X's wheel: button 4 turns it up, button 5 down.
    const uint8_t button = notches < 0 ? 4 : 5;
    // One notch is one press and release: -3 sends three pairs of button 4, and 0 only moves the
    // pointer.
    for (int i = 0; i < std::abs(notches); ++i) {
        xcb_test_fake_input(connection, XCB_BUTTON_PRESS, button, XCB_CURRENT_TIME, root, 0, 0, 0);
        xcb_test_fake_input(connection, XCB_BUTTON_RELEASE, button, XCB_CURRENT_TIME, root, 0, 0,
                            0);
    }
    return roundTrip(connection);
}

int screenshot(xcb_connection_t* connection, xcb_screen_t* screen, const char* file) {
    const auto image = owned(
        xcb_get_image_reply(connection,
                            xcb_get_image(connection, XCB_IMAGE_FORMAT_Z_PIXMAP, screen->root, 0, 0,
                                          screen->width_in_pixels, screen->height_in_pixels, ~0U),
                            nullptr));
    // Format_RGB32 below needs 24-bit depth stored in four bytes a pixel. A 1024×1024 screen must
    // therefore give at least 4194304 bytes; a shorter reply would be read past its end.
    if (!image || image->depth != 24 ||
        xcb_get_image_data_length(image.get()) <
            screen->width_in_pixels * screen->height_in_pixels * 4) {
        std::fprintf(stderr, "x_display_tool: cannot read the screen\n");
        return 1;
    }
    // QImage wraps this buffer without copying it, so `image` must live until save() has returned.
    const QImage shown(xcb_get_image_data(image.get()), screen->width_in_pixels,
                       screen->height_in_pixels, QImage::Format_RGB32);
    return shown.save(QString::fromLocal8Bit(file)) ? 0 : 1;
}

} // namespace

int main(int argc, char** argv) {
    const std::string command = argc > 1 ? argv[1] : "";
    // argc counts the program's name as well, so scroll with its three values makes 5.
    const bool usable = (command == "click" && argc == 4) || (command == "scroll" && argc == 5) ||
                        (command == "close" && argc == 3) || (command == "screenshot" && argc == 3);
    if (!usable) {
        std::fprintf(stderr, "usage: x_display_tool click X Y | scroll X Y N | close TITLE | "
                             "screenshot FILE\n");
        return 2;
    }
    int screenNumber = 0;
    // Null means the display in DISPLAY, whose optional screen part fills screenNumber: ":99.0"
    // gives 0.
    xcb_connection_t* connection = xcb_connect(nullptr, &screenNumber);
    // xcb_connect() does not return null on failure but a connection in an error state, which
    // still has to be released.
    if (xcb_connection_has_error(connection) != 0) {
        std::fprintf(stderr, "x_display_tool: cannot open the display\n");
        xcb_disconnect(connection);
        return 1;
    }
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection));
    // The screens vary in size in the setup data, so they can only be stepped through, not
    // indexed.
    for (int i = 0; i < screenNumber; ++i) {
        xcb_screen_next(&screens);
    }
    int status = 1;
    if (command == "click") {
        status = click(connection, screens.data, std::atoi(argv[2]), std::atoi(argv[3]));
    } else if (command == "scroll") {
        status = scroll(connection, screens.data, std::atoi(argv[2]), std::atoi(argv[3]),
                        std::atoi(argv[4]));
    } else if (command == "close") {
        status = close(connection, screens.data, argv[2]);
    } else {
        status = screenshot(connection, screens.data, argv[2]);
    }
    xcb_disconnect(connection);
    return status;
}
