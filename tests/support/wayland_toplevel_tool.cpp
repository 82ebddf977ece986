// A phone shell's hand on a wlroots compositor's windows (phoc):
//   wayland_toplevel_tool close TITLE      asks the window with that title to close, as the
//                                          shell's overview does; exits 0 once asked;
//   wayland_toplevel_tool shown TITLE      exits 0 when a window has that title;
//   wayland_toplevel_tool activated TITLE  exits 0 when that window has the focus;
//   wayland_toplevel_tool token            prints an activation token, as a notification
//                                          server gets one to hand on with an action.
// Exits 1 when no window has the title or it is not active, 2 when the compositor cannot be
// reached or does not offer the protocol.
#include "wlr-foreign-toplevel-management-unstable-v1-client-protocol.h"
#include "xdg-activation-v1-client-protocol.h"

#include <wayland-client.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

// One toplevel announced by the compositor, filled in by the callbacks below as its events arrive.
struct Window {
    zwlr_foreign_toplevel_handle_v1* handle = nullptr;
    std::string title;
    bool activated = false;
};

// What the callbacks gather, handed to them as their user data. A null manager or activation means
// the compositor did not offer that global.
struct State {
    zwlr_foreign_toplevel_manager_v1* manager = nullptr;
    xdg_activation_v1* activation = nullptr;
    // Each Window needs a fixed address, because its handle's listener keeps a raw pointer to it;
    // plain values would move when the vector grows.
    std::vector<std::unique_ptr<Window>> windows;
    std::string token;
};

void title(void* data, zwlr_foreign_toplevel_handle_v1* /*handle*/, const char* text) {
    // Copied into the string, as libwayland's text is valid only during the callback.
    static_cast<Window*>(data)->title = text;
}
// The empty handlers are needed: libwayland aborts when an event arrives whose listener entry is
// null.
void appId(void*, zwlr_foreign_toplevel_handle_v1*, const char*) {}
void outputEnter(void*, zwlr_foreign_toplevel_handle_v1*, wl_output*) {}
void outputLeave(void*, zwlr_foreign_toplevel_handle_v1*, wl_output*) {}
void state(void* data, zwlr_foreign_toplevel_handle_v1* /*handle*/, wl_array* states) {
    auto* window = static_cast<Window*>(data);
    // Each event carries the full set of states, so a state that is not listed no longer holds and
    // the flag starts from false.
    window->activated = false;
    const auto* begin = static_cast<const uint32_t*>(states->data);
    // The array's size is in bytes: 8 bytes hold two states.
    for (std::size_t i = 0; i < states->size / sizeof(uint32_t); ++i) {
        if (begin[i] == ZWLR_FOREIGN_TOPLEVEL_HANDLE_V1_STATE_ACTIVATED) {
            window->activated = true;
        }
    }
}
void done(void*, zwlr_foreign_toplevel_handle_v1*) {}
void closed(void*, zwlr_foreign_toplevel_handle_v1*) {}
void parent(void*, zwlr_foreign_toplevel_handle_v1*, zwlr_foreign_toplevel_handle_v1*) {}

const zwlr_foreign_toplevel_handle_v1_listener handleListener{
    .title = title,
    .app_id = appId,
    .output_enter = outputEnter,
    .output_leave = outputLeave,
    .state = state,
    .done = done,
    .closed = closed,
    .parent = parent,
};

// The compositor creates the handle with this event and then sends its title and state. The
// listener is attached here, before those events are dispatched, or they would be lost.
void toplevel(void* data, zwlr_foreign_toplevel_manager_v1* /*manager*/,
              zwlr_foreign_toplevel_handle_v1* handle) {
    auto& windows = static_cast<State*>(data)->windows;
    windows.push_back(std::make_unique<Window>(Window{.handle = handle, .title = {}}));
    zwlr_foreign_toplevel_handle_v1_add_listener(handle, &handleListener, windows.back().get());
}
void finished(void*, zwlr_foreign_toplevel_manager_v1*) {}

const zwlr_foreign_toplevel_manager_v1_listener managerListener{
    .toplevel = toplevel,
    .finished = finished,
};

void tokenDone(void* data, xdg_activation_token_v1* /*token*/, const char* text) {
    static_cast<State*>(data)->token = text;
}

const xdg_activation_token_v1_listener tokenListener{.done = tokenDone};

// Called for each global the compositor offers; binds the two this tool uses and passes over the
// others.
void global(void* data, wl_registry* registry, uint32_t name, const char* interface,
            uint32_t version) {
    if (std::strcmp(interface, xdg_activation_v1_interface.name) == 0) {
        static_cast<State*>(data)->activation = static_cast<xdg_activation_v1*>(
            wl_registry_bind(registry, name, &xdg_activation_v1_interface, 1));
    } else if (std::strcmp(interface, zwlr_foreign_toplevel_manager_v1_interface.name) == 0) {
        auto* found = static_cast<State*>(data);
        // Binds version 3 at most, the one that brought the parent event in the listener above. A
        // compositor that offers 2 is bound at 2, as asking for more than it offers is a protocol
        // error.
        found->manager = static_cast<zwlr_foreign_toplevel_manager_v1*>(
            wl_registry_bind(registry, name, &zwlr_foreign_toplevel_manager_v1_interface,
                             version < 3 ? version : 3));
        zwlr_foreign_toplevel_manager_v1_add_listener(found->manager, &managerListener, found);
    }
}
void globalRemove(void*, wl_registry*, uint32_t) {}

const wl_registry_listener registryListener{.global = global, .global_remove = globalRemove};

// A token for the app, from the compositor; empty when it gives none.
std::string activationToken(wl_display* display, State& found) {
    xdg_activation_token_v1* token = xdg_activation_v1_get_activation_token(found.activation);
    xdg_activation_token_v1_add_listener(token, &tokenListener, &found);
    // Names the app to be activated, not this tool. It has to come before the commit, which ends
    // the token's setup.
    xdg_activation_token_v1_set_app_id(token, "app.albrisa.Albrisa");
    xdg_activation_token_v1_commit(token);
    // Each round trip dispatches the events received so far, among them tokenDone(), which fills
    // the token. A broken connection returns -1 and ends the loop with the token still empty.
    while (found.token.empty() && wl_display_roundtrip(display) >= 0) {
    }
    xdg_activation_token_v1_destroy(token);
    return found.token;
}

} // namespace

int main(int argc, char* argv[]) {
    const bool asksToken = argc == 2 && std::strcmp(argv[1], "token") == 0;
    const bool asksWindow =
        argc == 3 && (std::strcmp(argv[1], "close") == 0 || std::strcmp(argv[1], "shown") == 0 ||
                      std::strcmp(argv[1], "activated") == 0);
    if (!asksToken && !asksWindow) {
        std::fputs("usage: wayland_toplevel_tool close|shown|activated TITLE | token\n", stderr);
        return 2;
    }
    // Null means the display named by WAYLAND_DISPLAY, which WaylandCompositor sets to its own
    // socket's path.
    wl_display* display = wl_display_connect(nullptr);
    if (display == nullptr) {
        std::fputs("wayland_toplevel_tool: no compositor\n", stderr);
        return 2;
    }
    State found;
    wl_registry* registry = wl_display_get_registry(display);
    wl_registry_add_listener(registry, &registryListener, &found);
    // The globals, then the windows with their titles and states.
    wl_display_roundtrip(display);
    // Stays 2 when the protocol is missing or no token came; it becomes 1 only once the windows
    // can be searched.
    int result = 2;
    if (asksToken) {
        if (found.activation == nullptr) {
            std::fputs("wayland_toplevel_tool: no xdg-activation\n", stderr);
        } else if (const std::string token = activationToken(display, found); !token.empty()) {
            std::printf("%s\n", token.c_str());
            result = 0;
        }
    } else if (found.manager == nullptr) {
        std::fputs("wayland_toplevel_tool: no wlr-foreign-toplevel-management\n", stderr);
    } else {
        // The first round trip delivered the globals, and their binds were sent while it ran. This
        // one waits for what the manager's bind set off: the windows, titles and states. Without
        // it the list could still be empty.
        wl_display_roundtrip(display);
        const bool closing = std::strcmp(argv[1], "close") == 0;
        const bool showing = std::strcmp(argv[1], "shown") == 0;
        result = 1;
        // The loop does not stop at the first match, since several windows can share a title:
        // close asks each of them, and activated succeeds when one of them has the focus.
        for (const auto& window : found.windows) {
            if (window->title != argv[2]) {
                continue;
            }
            if (closing) {
                zwlr_foreign_toplevel_handle_v1_close(window->handle);
                result = 0;
            } else if (showing || window->activated) {
                result = 0;
            }
        }
        // Sends the close requests and waits until the compositor has handled them; disconnecting
        // alone would drop what is still in the client's buffer.
        wl_display_roundtrip(display);
    }
    // Every proxy goes before the connection, as LeakSanitizer checks.
    for (const auto& window : found.windows) {
        zwlr_foreign_toplevel_handle_v1_destroy(window->handle);
    }
    if (found.manager != nullptr) {
        zwlr_foreign_toplevel_manager_v1_destroy(found.manager);
    }
    if (found.activation != nullptr) {
        xdg_activation_v1_destroy(found.activation);
    }
    wl_registry_destroy(registry);
    wl_display_disconnect(display);
    return result;
}
