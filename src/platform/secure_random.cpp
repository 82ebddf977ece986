/*
 * Fills buffers with getrandom and builds the identifiers and 64-bit values on that one loop.
 */
#include "platform/secure_random.h"

#include <array>
#include <cerrno>
#include <sys/random.h>

namespace albrisa {

void fillSecureRandom(void* buffer, std::size_t size) {
    auto* bytes = static_cast<unsigned char*>(buffer);
    std::size_t filled = 0;
    while (filled < size) {
        // May return fewer bytes than asked, so each pass requests only the rest, after those
        // already filled.
        const ssize_t got = getrandom(bytes + filled, size - filled, 0);
        if (got < 0) {
            if (errno == EINTR) {
                continue;
            }
            // getrandom only fails for bad arguments or on kernels older than 3.17.
            __builtin_trap();
        }
        filled += static_cast<std::size_t>(got);
    }
}

Uuid randomUuid() {
    std::array<std::uint8_t, 16> bytes{};
    fillSecureRandom(bytes.data(), bytes.size());
    return Uuid::version4(bytes);
}

std::uint64_t secureRandom64() {
    std::uint64_t value = 0;
    fillSecureRandom(&value, sizeof value);
    return value;
}

} // namespace albrisa
