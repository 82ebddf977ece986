#pragma once

#include <cstddef>

// The limits both halves of the service hold their clients' requests to.
namespace albrisa::alarmd::alarm_rules {

inline constexpr double lateWindow = 3600;          // seconds a missed fixed alarm may still ring
inline constexpr double alertDuration = 600;        // seconds an alarm rings at most
inline constexpr std::size_t soundNameLength = 255; // bytes of a sound file name at most
// Characters of any text a caller of the alarm framework or the settings sends, at most.
inline constexpr long long argumentLength = 255;
inline constexpr std::size_t maximumPendingRequests = 64; // notification requests waiting
inline constexpr std::size_t maximumCategories = 64;      // notification categories
inline constexpr std::size_t maximumWaitingPrompts = 64;  // callers waiting for one answer

} // namespace albrisa::alarmd::alarm_rules
