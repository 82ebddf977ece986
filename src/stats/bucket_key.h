#pragma once

#include "model/timestamp.h"
#include "model/weekday.h"

#include <functional>
#include <optional>

namespace albrisa::WakeStatistics {

// The bucket a sample falls in when a trend is built.
struct BucketKey {
    Timestamp date;                 // start of the day, week or month
    std::optional<Weekday> weekday; // only when split by weekday

    friend bool operator==(const BucketKey&, const BucketKey&) = default;
};

} // namespace albrisa::WakeStatistics

template <> struct std::hash<albrisa::WakeStatistics::BucketKey> {
    std::size_t operator()(const albrisa::WakeStatistics::BucketKey& key) const noexcept {
        // +0.0 so that -0 and 0, which compare equal, hash alike.
        const std::size_t date = std::hash<double>{}(key.date.seconds + 0.0);
        const std::size_t weekday =
            std::hash<int>{}(key.weekday.value_or(0)) + (key.weekday ? 8 : 0);
        return date ^ (weekday + 0x9e3779b97f4a7c15ULL + (date << 6) + (date >> 2));
    }
};
