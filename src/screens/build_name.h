#pragma once

#include <QString>

#include <string_view>

namespace albrisa {

// The build's name as shown to the user: the given text, or "desconocido" when it is empty.
QString buildNameText(std::string_view compiled);

// This build's name: its version and commit, set when the build was configured.
QString buildName();

} // namespace albrisa
