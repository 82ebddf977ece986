#include "albrisa/compositor_globals.h"

#include <QCoroTimer>
#include <QDeadlineTimer>

#include <wayland-client.h>

#include <poll.h>

#include <memory>

namespace albrisa {

namespace {

struct Listing {
    QStringList globals;
    bool done = false;
};

void addGlobal(void* data, wl_registry* /*registry*/, uint32_t /*name*/, const char* interface,
               uint32_t /*version*/) {
    static_cast<Listing*>(data)->globals.append(QString::fromLatin1(interface));
}

void removeGlobal(void* /*data*/, wl_registry* /*registry*/, uint32_t /*name*/) {}

constexpr wl_registry_listener registryListener{.global = addGlobal, .global_remove = removeGlobal};

// The compositor answers a sync once every request before it ran, so every global was sent.
void syncDone(void* data, wl_callback* /*callback*/, uint32_t /*serial*/) {
    static_cast<Listing*>(data)->done = true;
}

constexpr wl_callback_listener syncListener{.done = syncDone};

struct DisplayCloser {
    void operator()(wl_display* display) const { wl_display_disconnect(display); }
};
struct RegistryDestroyer {
    void operator()(wl_registry* registry) const { wl_registry_destroy(registry); }
};
struct CallbackDestroyer {
    void operator()(wl_callback* callback) const { wl_callback_destroy(callback); }
};

// Reads what the socket holds without blocking and runs the listeners; false on an error.
bool readAvailable(wl_display* display) {
    while (wl_display_prepare_read(display) != 0) {
        if (wl_display_dispatch_pending(display) < 0) {
            return false;
        }
    }
    // The library reads with MSG_DONTWAIT, so this returns at once.
    if (wl_display_read_events(display) < 0) {
        return false;
    }
    return wl_display_dispatch_pending(display) >= 0;
}

} // namespace

QCoro::Task<std::optional<QStringList>> compositorGlobals(std::chrono::milliseconds timeout) {
    const std::unique_ptr<wl_display, DisplayCloser> display(wl_display_connect(nullptr));
    if (!display) {
        co_return std::nullopt;
    }
    Listing listing;
    const std::unique_ptr<wl_registry, RegistryDestroyer> registry(
        wl_display_get_registry(display.get()));
    wl_registry_add_listener(registry.get(), &registryListener, &listing);
    const std::unique_ptr<wl_callback, CallbackDestroyer> sync(wl_display_sync(display.get()));
    wl_callback_add_listener(sync.get(), &syncListener, &listing);
    // Two small requests fit the socket's buffer: the flush does not wait.
    if (wl_display_flush(display.get()) < 0) {
        co_return std::nullopt;
    }
    // Looked at every few milliseconds, never waited on: QCoro's signal awaiter would bind
    // QSocketNotifier's private-signal argument to a null reference.
    const QDeadlineTimer deadline(timeout);
    pollfd socket{.fd = wl_display_get_fd(display.get()), .events = POLLIN, .revents = 0};
    while (!listing.done) {
        if (deadline.hasExpired()) {
            co_return std::nullopt;
        }
        const int ready = ::poll(&socket, 1, 0);
        if (ready < 0 || (ready > 0 && !readAvailable(display.get()))) {
            co_return std::nullopt;
        }
        if (ready == 0) {
            co_await QCoro::sleepFor(std::chrono::milliseconds(5));
        }
    }
    co_return listing.globals;
}

} // namespace albrisa
