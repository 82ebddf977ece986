#pragma once

namespace albrisa {

// Average and percentiles of one measure. For clock measures every figure is a minute of day
// in [0, 1440); for the time to switch off they are minutes.
struct WakeSummary {
    double average = 0;
    double p10 = 0;
    double p50 = 0;
    double p90 = 0;
    int count = 0; // samples

    friend bool operator==(const WakeSummary&, const WakeSummary&) = default;
};

} // namespace albrisa
