#pragma once

#include "model/timestamp.h"
#include "model/weekday.h"

#include <optional>
#include <string>

namespace albrisa {

// One point of a trend: the mean of the samples of one bucket.
struct WakePoint {
    Timestamp date;                 // start of the bucket
    double minute = 0;              // mean of the bucket's values, unfolded for clock measures
    std::optional<Weekday> weekday; // only when the trend is split by weekday
    int count = 0;                  // samples in the bucket

    // Unique per bucket: the weekday (0 when absent), "-", and the date in seconds since
    // 2001-01-01 UTC ("2-789868800").
    std::string identity() const;

    friend bool operator==(const WakePoint&, const WakePoint&) = default;
};

} // namespace albrisa
