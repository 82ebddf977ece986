#pragma once

#include "model/timestamp.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string_view>

namespace albrisa {

// The signing profile's name in the resource directory; a normal install has none.
inline constexpr std::string_view signatureProfileName = "embedded.mobileprovision";
// A larger file is not a signing profile and is not read.
inline constexpr std::uintmax_t maximumSignatureProfileSize = 1024 * 1024; // bytes

// The "ExpirationDate" of a signing profile's bytes: the property list between the first
// "<?xml" and the first "</plist>" after it must be a dictionary whose value under that key is
// a date. Absent for anything else.
std::optional<Timestamp> signatureExpiry(std::string_view profile);

// The expiry of the profile in the resource directory, only there; absent when there is no
// directory, no profile or it cannot be read.
std::optional<Timestamp>
readSignatureExpiry(const std::optional<std::filesystem::path>& resourceDirectory);

} // namespace albrisa
