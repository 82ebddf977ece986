// libFuzzer driver for the stored-document reader: any bytes give a state or "unreadable", and
// every state it accepts is written and read back unchanged.
#include "model/state_document.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const auto decoded = albrisa::decodeStateDocument(bytes);
    if (!decoded) {
        return 0;
    }
    const std::string text = albrisa::encodeStateDocument(*decoded);
    const auto again = albrisa::decodeStateDocument(text);
    if (!again || !(*again == *decoded) || albrisa::encodeStateDocument(*again) != text) {
        std::abort();
    }
    return 0;
}
