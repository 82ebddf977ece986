// A year of one user's nights with faults, against the rules the user is promised: every due
// alarm rings once, on time or as the service comes back within the hour, or is told as missed;
// one alert per wake, whose buttons reach its alarms; nothing cancelled rings; nothing stored is
// lost. A failing seed is printed; ALBRISA_SIMULATION_SEED and ALBRISA_SIMULATION_NIGHTS replay it.
#include "simulation/night_simulation.h"
#include "support/private_bus.h"
#include "support/service_test_bed.h"
#include "support/test_notification_server.h"

#include <QTest>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

using namespace albrisa::test;

namespace {

std::uint64_t seedFromEnvironment(std::uint64_t fallback) {
    const char* seed = std::getenv("ALBRISA_SIMULATION_SEED");
    return seed ? std::strtoull(seed, nullptr, 10) : fallback;
}

int nightsFromEnvironment(int fallback) {
    const char* nights = std::getenv("ALBRISA_SIMULATION_NIGHTS");
    return nights ? std::atoi(nights) : fallback;
}

} // namespace

class NightSimulationTest : public QObject, protected ServiceTestBed {
    Q_OBJECT
private:
private slots:
    void initTestCase() {
        qputenv("TZ", "Europe/Madrid");
        QVERIFY(openBus());
    }
    void cleanupTestCase() { closeBus(); }

    void aYearOfNightsKeepsEveryRule_data() {
        QTest::addColumn<quint64>("seed");
        QTest::addColumn<bool>("notificationsOnly");
        QTest::newRow("alarms, a year") << quint64(seedFromEnvironment(20271)) << false;
        QTest::newRow("notifications only, a year") << quint64(seedFromEnvironment(20272)) << true;
        // Seeds that once broke, kept as cases: 12 left a day-old alert counted as open on a busy
        // machine, before a step waited for the notification server to have read every call.
        if (!qEnvironmentVariableIsSet("ALBRISA_SIMULATION_SEED")) {
            QTest::newRow("alarms, seed 12") << quint64(12) << false;
        }
    }
    void aYearOfNightsKeepsEveryRule() {
        QFETCH(quint64, seed);
        QFETCH(bool, notificationsOnly);
        notifications.clear();
        const int nights = nightsFromEnvironment(365);
        const SimulationReport report = simulateNights(
            seed, nights, *bus, notifications, app,
            notificationsOnly ? ServiceFlavour::notifications : ServiceFlavour::alarms);
        std::string faults;
        for (const auto& [kind, count] : report.faults) {
            faults += "\n  " + kind + ": " + std::to_string(count);
        }
        std::printf("seed %llu: %d nights, %d rings, faults:%s\n",
                    static_cast<unsigned long long>(seed), report.nights, report.rings,
                    faults.c_str());
        std::string broken;
        for (const std::string& violation : report.violations) {
            broken += "\n  " + violation;
        }
        QVERIFY2(report.violations.empty(),
                 qPrintable(QStringLiteral("seed %1 (replay: ALBRISA_SIMULATION_SEED=%1):%2")
                                .arg(seed)
                                .arg(QString::fromStdString(broken))));
        QCOMPARE(report.nights, nights);
    }
};

QTEST_GUILESS_MAIN(NightSimulationTest)
#include "night_simulation_test.moc"
