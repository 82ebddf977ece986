// Closes a window of a wlroots compositor (phoc) by its title, as a phone shell's overview does:
// wayland_toplevel_tool close TITLE. Exits 0 once the close was asked, 1 when no window has the
// title, 2 when the compositor cannot be reached or does not offer the protocol.
#include "wlr-foreign-toplevel-management-unstable-v1-client-protocol.h"

#include <wayland-client.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

struct Window {
    zwlr_foreign_toplevel_handle_v1* handle = nullptr;
    std::string title;
};

struct State {
    zwlr_foreign_toplevel_manager_v1* manager = nullptr;
    std::vector<std::unique_ptr<Window>> windows;
};

void title(void* data, zwlr_foreign_toplevel_handle_v1* /*handle*/, const char* text) {
    static_cast<Window*>(data)->title = text;
}
void appId(void*, zwlr_foreign_toplevel_handle_v1*, const char*) {}
void outputEnter(void*, zwlr_foreign_toplevel_handle_v1*, wl_output*) {}
void outputLeave(void*, zwlr_foreign_toplevel_handle_v1*, wl_output*) {}
void state(void*, zwlr_foreign_toplevel_handle_v1*, wl_array*) {}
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

void global(void* data, wl_registry* registry, uint32_t name, const char* interface,
            uint32_t version) {
    if (std::strcmp(interface, zwlr_foreign_toplevel_manager_v1_interface.name) == 0) {
        auto* found = static_cast<State*>(data);
        found->manager = static_cast<zwlr_foreign_toplevel_manager_v1*>(
            wl_registry_bind(registry, name, &zwlr_foreign_toplevel_manager_v1_interface,
                             version < 3 ? version : 3));
        zwlr_foreign_toplevel_manager_v1_add_listener(found->manager, &managerListener, found);
    }
}
void globalRemove(void*, wl_registry*, uint32_t) {}

const wl_registry_listener registryListener{.global = global, .global_remove = globalRemove};

} // namespace

int main(int argc, char* argv[]) {
    if (argc != 3 || std::strcmp(argv[1], "close") != 0) {
        std::fputs("usage: wayland_toplevel_tool close TITLE\n", stderr);
        return 2;
    }
    wl_display* display = wl_display_connect(nullptr);
    if (display == nullptr) {
        std::fputs("wayland_toplevel_tool: no compositor\n", stderr);
        return 2;
    }
    State found;
    wl_registry* registry = wl_display_get_registry(display);
    wl_registry_add_listener(registry, &registryListener, &found);
    // The globals, then the windows with their titles.
    wl_display_roundtrip(display);
    if (found.manager == nullptr) {
        std::fputs("wayland_toplevel_tool: no wlr-foreign-toplevel-management\n", stderr);
        return 2;
    }
    wl_display_roundtrip(display);
    int closed = 0;
    for (const auto& window : found.windows) {
        if (window->title == argv[2]) {
            zwlr_foreign_toplevel_handle_v1_close(window->handle);
            ++closed;
        }
    }
    wl_display_roundtrip(display);
    // Every proxy goes before the connection, as LeakSanitizer checks.
    for (const auto& window : found.windows) {
        zwlr_foreign_toplevel_handle_v1_destroy(window->handle);
    }
    zwlr_foreign_toplevel_manager_v1_destroy(found.manager);
    wl_registry_destroy(registry);
    wl_display_disconnect(display);
    return closed > 0 ? 0 : 1;
}
