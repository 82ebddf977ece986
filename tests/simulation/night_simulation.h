#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace albrisa::test {

class PrivateBus;
class TestNotificationServer;

// What a simulated run of nights did and found.
struct SimulationReport {
    int nights = 0;
    int rings = 0;
    int missedNotices = 0;
    std::map<std::string, int> faults;   // injected, by kind
    std::vector<std::string> violations; // the rules that did not hold, with the night's date
};

// Simulates `nights` nights of one user's alarm in Madrid from 2027-01-01, with faults drawn from
// `seed`: the real scheduler, store and presenters of the alarm service on a virtual clock, a
// notification server on `bus`, and a checker of the rules after every step. The same seed replays
// the same nights.
SimulationReport simulateNights(std::uint64_t seed, int nights, const PrivateBus& bus,
                                TestNotificationServer& server);

} // namespace albrisa::test
