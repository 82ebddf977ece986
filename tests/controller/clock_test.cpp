/*
 * Checks sleeping and cancelling on the virtual and the system clock, and when the system clock
 * reads its time zone again. A sleep yields true when its time has passed and false when it was
 * cancelled. Virtual time is moved by hand, while the system clock needs a running Qt event loop,
 * which waitFor and QTRY_COMPARE provide.
 */
#include "platform/cancellation.h"
#include "platform/system_clock.h"
#include "platform/virtual_clock.h"
#include "support/scoped_environment.h"
#include "support/temporary_directory.h"

#include <QTest>

#include <filesystem>
#include <memory>

using namespace albrisa;

class ClockTest : public QObject {
    Q_OBJECT
private slots:
    void virtualSleepEndsEarlyWhenCancelled() {
        VirtualClock clock(Timestamp{0}, Calendar::fixed("UTC"));
        auto cancellation = std::make_shared<Cancellation>();
        auto sleeping = clock.sleep(10, cancellation);
        clock.advance(3);
        QVERIFY(!sleeping.isReady());
        cancellation->cancel();
        VirtualClock::settle();
        QVERIFY(sleeping.isReady());
        QCOMPARE(QCoro::waitFor(std::move(sleeping)), false);
        // A cancelled sleeper must also leave the clock's own list.
        QCOMPARE(clock.sleeperCount(), 0u);
    }

    void systemClockSleepsOnQtTimersAndCanBeCancelled() {
        SystemClock clock;
        const Timestamp before = clock.now();
        QVERIFY(QCoro::waitFor(clock.sleep(0.05, nullptr)));
        // Leaves 10 ms of tolerance for a timer that fires slightly early.
        QVERIFY(clock.now() - before >= 0.04);

        auto cancellation = std::make_shared<Cancellation>();
        auto sleeping = clock.sleep(60, cancellation);
        cancellation->cancel();
        QCOMPARE(QCoro::waitFor(std::move(sleeping)), false);

        auto alreadyCancelled = clock.sleep(60, cancellation);
        // Ready without running the event loop, so a token cancelled beforehand never starts a
        // wait.
        QVERIFY(alreadyCancelled.isReady());
    }

    // The zone is read once, and again when the zone file is replaced, as the system's
    // settings do.
    void systemClockReadsTheZoneAgainOnlyWhenItsFileChanges() {
        const test::TemporaryDirectory folder;
        folder.write("localtime", "Europe/Madrid");
        test::ScopedEnvironment environment{{"TZ", "Europe/Madrid"}};
        SystemClock clock(QString::fromStdString((folder.path() / "localtime").string()));
        QCOMPARE(clock.calendar().zoneId(), "Europe/Madrid");

        environment.set("TZ", "Asia/Tokyo");
        QCOMPARE(clock.calendar().zoneId(), "Europe/Madrid");

        folder.write("localtime.new", "Asia/Tokyo");
        // Renaming puts a different file at the watched path in one step, without a moment when it
        // is missing.
        std::filesystem::rename(folder.path() / "localtime.new", folder.path() / "localtime");
        QTRY_COMPARE(clock.calendar().zoneId(), "Asia/Tokyo");
    }
};

QTEST_GUILESS_MAIN(ClockTest)

#include "clock_test.moc"
