#pragma once

#include <cmath>
#include <compare>

namespace albrisa {

// An absolute instant, held as seconds since 2001-01-01 00:00:00 UTC (the stored form too).
struct Timestamp {
    double seconds = 0; // since 2001-01-01 00:00:00 UTC

    // Seconds between the Unix epoch and 2001-01-01 00:00:00 UTC.
    static constexpr double unixOffset = 978307200.0;

    static constexpr Timestamp distantPast() { return Timestamp{-63114076800.0}; }
    static constexpr Timestamp fromUnix(double unixSeconds) {
        return Timestamp{unixSeconds - unixOffset};
    }
    constexpr double toUnix() const { return seconds + unixOffset; }

    constexpr Timestamp operator+(double delta) const { return Timestamp{seconds + delta}; }
    constexpr Timestamp operator-(double delta) const { return Timestamp{seconds - delta}; }
    constexpr double operator-(Timestamp other) const { return seconds - other.seconds; }

    friend constexpr bool operator==(Timestamp, Timestamp) = default;
    friend constexpr auto operator<=>(Timestamp, Timestamp) = default;
};

// Two timestamps name the same occurrence when they are less than one second apart.
constexpr double sameOccurrenceTolerance = 1.0; // seconds

inline bool isSameOccurrence(Timestamp a, Timestamp b) {
    return std::fabs(a.seconds - b.seconds) < sameOccurrenceTolerance;
}

} // namespace albrisa
