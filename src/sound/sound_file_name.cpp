#include "sound/sound_file_name.h"

namespace albrisa {

bool isPlainFileName(std::string_view name) {
    // The backslash is no separator here, but such a name is never a sound of ours either.
    return !name.empty() && name.front() != '.' &&
           name.find_first_of(std::string_view("/\\\0", 3)) == std::string_view::npos;
}

std::string nameWithoutExtension(std::string_view name) {
    const std::size_t componentStart = name.find_last_of('/') + 1; // 0 when there is no slash
    const std::size_t dot = name.find_last_of('.');
    if (dot == std::string_view::npos || dot <= componentStart) {
        return std::string(name);
    }
    return std::string(name.substr(0, dot));
}

} // namespace albrisa
