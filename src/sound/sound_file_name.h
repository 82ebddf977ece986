#pragma once

#include <string>
#include <string_view>

namespace albrisa {

// Whether a sound name can only name a file directly inside the sound directory: not empty, no
// leading dot (which also rules out "." and ".."), no path separator, no NUL.
bool isPlainFileName(std::string_view name);

// The name without its last extension: "Campanas.caf" gives "Campanas", "a.b.caf" gives "a.b".
// A leading dot does not start an extension.
std::string nameWithoutExtension(std::string_view name);

} // namespace albrisa
