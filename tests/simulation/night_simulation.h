#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace albrisa::test {

class FakeApp;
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

// Which half of the service the user's Albrisa uses: the alarm framework, or the notification
// centre of a service started with --notifications-only.
enum class ServiceFlavour { alarms, notifications };

// Simulates `nights` nights of one user's alarm in Madrid from 2027-01-01, with faults drawn from
// `seed`: the real scheduler, store and presenters of the service's half on a virtual clock, a
// notification server and the app's actions (`app`) on `bus`, and a checker of the rules after
// every step. The same seed replays the same nights.
SimulationReport simulateNights(std::uint64_t seed, int nights, const PrivateBus& bus,
                                TestNotificationServer& server, FakeApp& app,
                                ServiceFlavour flavour);

} // namespace albrisa::test
