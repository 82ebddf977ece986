#pragma once

#include "model/uuid.h"

#include <cstddef>
#include <cstdint>

namespace albrisa {

// Fills the buffer from the kernel's secure random source (getrandom), retrying interrupted
// and short reads.
void fillSecureRandom(void* buffer, std::size_t size);

// A 64-bit value from the secure random source.
std::uint64_t secureRandom64();

// A random version-4 identifier.
Uuid randomUuid();

} // namespace albrisa
