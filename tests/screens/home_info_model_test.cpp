// The home screen's information sections over the controller (fake alarm service, virtual clock
// in Madrid). Histories are seeded as stored documents; the clock moves through the controller.
#include "support/controller_harness.h"

#include "screens/build_name.h"
#include "screens/home_info_model.h"
#include "screens/last_wakes_model.h"
#include "screens/screen_texts.h"

#include <QSignalSpy>
#include <QTest>

#include <memory>
#include <optional>
#include <vector>

using namespace albrisa;

namespace {

namespace text = texts::info;

// The harness starts on Monday 2 March 2026 at 06:00 in Madrid.
const Timestamp start = ControllerHarness::at(2026, 3, 2, 6, 0);

// Plain aggregate, so the test rows fill it by position: {sunday, 300, true} means 300 seconds to
// switch off and a test wake. Reordering the fields would change what the rows mean.
struct Wake {
    Timestamp occurrence;
    // May be negative, which puts the switch-off before the occurrence; lastWakesCountWholeMinutes
    // uses -90 for that.
    double secondsToOff = 120;
    bool isTest = false;
    std::optional<std::string> sound = std::nullopt;
};

// The switch-off instant is the occurrence plus secondsToOff, so 7:00 with 300 gives 7:05. The
// fixed 12 and 1 reappear in the detail text that lastWakesCountWholeMinutes expects, so change
// them together.
WakeRecord record(const Wake& wake) {
    WakeRecord record;
    record.occurrence = wake.occurrence;
    record.completedAt = wake.occurrence + wake.secondsToOff;
    record.solved = 12;
    record.mistakes = 1;
    record.isTest = wake.isTest;
    record.sound = wake.sound;
    return record;
}

// The controller with a seeded history (newest first) and the sections over it.
struct Info {
    // Declared before the model so that it is destroyed after it: the model is built on the
    // controller and on this harness's clock.
    ControllerHarness h;
    AlarmController* c = nullptr;
    std::unique_ptr<HomeInfoModel> model;

    // The order of the steps matters. The backend kind and the stored history are set before the
    // controller is created, and activation is settled before the model is built, so the first
    // values a test reads already reflect both.
    explicit Info(const std::vector<Wake>& history = {}, bool alarmService = true,
                  unsigned platformVersion = 26, std::optional<Timestamp> expiry = std::nullopt) {
        h.backend.setAlarmService(alarmService);
        AlbrisaState state;
        for (const Wake& wake : history) {
            state.history.push_back(record(wake));
        }
        h.seed(state);
        c = &h.create();
        c->activate();
        h.settle();
        model = std::make_unique<HomeInfoModel>(*c, h.clock, platformVersion, expiry,
                                                QStringLiteral("0.1.0 (abc1234)"));
    }

    HomeInfoModel& m() { return *model; }
    // The 5-second clock at a later instant.
    void tickAt(Timestamp instant) {
        // The clock has to move before the tick, because the tick is what makes the sections look
        // at the time again. Settling last lets pending work finish before the test compares
        // anything.
        h.advanceTo(instant);
        c->tick();
        h.settle();
    }
    // Keeps the order of the rows, so a comparison checks the sorting as well as the texts.
    QStringList titles() const {
        QStringList titles;
        for (const auto& row : model->lastWakeRows().rows()) {
            titles << row.title;
        }
        return titles;
    }
};

} // namespace

// Lets QTest carry these types in data columns and QFETCH read them back. The macro has to stand
// at global scope, outside the anonymous namespace above.
Q_DECLARE_METATYPE(std::optional<double>)
Q_DECLARE_METATYPE(std::vector<Wake>)

class HomeInfoModelTest : public QObject {
    Q_OBJECT
private slots:
    // The backend decides the orange first line and the help's last item; only versions after
    // 26 get the line about the alarms' own volume.
    void volumeAndHelpFollowTheBackendAndVersion_data() {
        // The column names must match the QFETCH names in the test function, and the values
        // streamed into a row must follow the order of the columns.
        QTest::addColumn<bool>("alarmService");
        QTest::addColumn<unsigned>("version");
        QTest::addColumn<bool>("warning");
        QTest::addColumn<bool>("ownVolumeLine");
        QTest::addColumn<QString>("lastHelpItem");
        QTest::newRow("alarm service, 26")
            << true << 26u << false << false << text::helpAlarmService;
        QTest::newRow("alarm service, 27")
            << true << 27u << false << true << text::helpAlarmService;
        QTest::newRow("notifications, 18")
            << false << 18u << true << false << text::helpNotifications;
        QTest::newRow("notifications, 25")
            << false << 25u << true << false << text::helpNotifications;
    }
    void volumeAndHelpFollowTheBackendAndVersion() {
        QFETCH(bool, alarmService);
        QFETCH(unsigned, version);
        QFETCH(bool, warning);
        QFETCH(bool, ownVolumeLine);
        QFETCH(QString, lastHelpItem);
        Info s({}, alarmService, version);
        QCOMPARE(s.c->usesAlarmKit(), alarmService);
        QCOMPARE(s.m().volumeWarningVisible(), warning);
        QStringList lines{text::volumeLocked, text::volumeSettings, text::volumeNotMuted,
                          text::volumeMaximum};
        // The extra line is expected last. The whole list is compared, so a missing, added or
        // reordered line fails the test; version 26 is the highest row without it and 27 the first
        // with it.
        if (ownVolumeLine) {
            lines << text::volumeAlarmsOwnVolume;
        }
        QCOMPARE(s.m().volumeLines(), lines);
        QCOMPARE(text::volumeHeader, "Volumen de la alarma");

        const QStringList help = s.m().helpItems();
        QCOMPARE(help.size(), 9);
        QCOMPARE(help.first(), "• Cada día suena un sonido distinto para que no te acostumbres.");
        QCOMPARE(help.last(), lastHelpItem);
        QVERIFY(!s.m().helpExpanded());
        // Setting the same value twice must notify once: the second call changes nothing, so the
        // count stays at 1.
        QSignalSpy expanded(&s.m(), &HomeInfoModel::helpExpandedChanged);
        s.m().setHelpExpanded(true);
        s.m().setHelpExpanded(true);
        QCOMPARE(expanded.count(), 1);
    }

    // The warning shows while the expiry is less than 48 hours ahead (or past), by the
    // controller's clock; without an expiry the section is left out.
    void signatureWarnsFortyEightHoursAhead_data() {
        QTest::addColumn<std::optional<double>>("hoursAhead");
        QTest::addColumn<bool>("visible");
        QTest::addColumn<bool>("warning");
        QTest::newRow("no profile") << std::optional<double>() << false << false;
        QTest::newRow("49 h") << std::optional(49.0) << true << false;
        // The limit is exclusive: exactly 48 hours ahead is not yet a warning. The row also relies
        // on the setup leaving the clock at 06:00, since any time elapsed would bring the expiry
        // under the limit.
        QTest::newRow("48 h") << std::optional(48.0) << true << false;
        QTest::newRow("47 h") << std::optional(47.0) << true << true;
        QTest::newRow("past") << std::optional(-1.0) << true << true;
    }
    void signatureWarnsFortyEightHoursAhead() {
        QFETCH(std::optional<double>, hoursAhead);
        QFETCH(bool, visible);
        QFETCH(bool, warning);
        // Timestamps add in seconds: 47 hours is 169200 seconds, which gives 4 March at 05:00. An
        // empty column value stays an empty expiry instead of becoming an instant.
        const auto expiry =
            hoursAhead ? std::optional(start + *hoursAhead * 3600) : std::optional<Timestamp>();
        Info s({}, true, 26, expiry);
        QCOMPARE(s.m().signatureVisible(), visible);
        QCOMPARE(s.m().signatureWarningVisible(), warning);
        QCOMPARE(s.m().expiresText().isEmpty(), !visible);
    }

    void signatureShowsTheExpiryAndFollowsTheClock() {
        // 49 and a half hours after the harness's start, so the warning is still off when the test
        // begins.
        const Timestamp expiry = ControllerHarness::at(2026, 3, 4, 7, 30);
        Info s({}, true, 26, expiry);
        QCOMPARE(text::signatureHeader, "Firma de la app");
        QCOMPARE(text::signatureFooter, "Con una cuenta gratuita la firma dura 7 días.");
        QCOMPARE(text::signatureExpires, "Vence");
        QCOMPARE(s.m().expiresText(), "4 mar 2026, 7:30");
        QVERIFY(!s.m().signatureWarningVisible());
        QSignalSpy changed(&s.m(), &HomeInfoModel::changed);
        // This is 2 March at 8:30, with 47 hours left. The expiry itself is unchanged, so only the
        // tick can raise the signal and turn the warning on.
        s.tickAt(expiry - 47 * 3600);
        QVERIFY(changed.count() > 0);
        QVERIFY(s.m().signatureWarningVisible());
    }

    // The last seven days' non-test wakes by switch-off time, averaged on the clock's circle.
    void statisticsShowTheWeeksAverageSwitchOff_data() {
        QTest::addColumn<std::vector<Wake>>("history");
        QTest::addColumn<QString>("average");
        const Timestamp sunday = ControllerHarness::at(2026, 3, 1, 7, 0);
        const Timestamp saturday = ControllerHarness::at(2026, 2, 28, 7, 0);
        QTest::newRow("no wakes") << std::vector<Wake>{} << "";
        QTest::newRow("only tests") << std::vector<Wake>{{sunday, 300, true}} << "";
        // Switched off on 22 February at 7:02, while the seven days before the start reach back
        // only to 23 February at 6:00.
        QTest::newRow("eight days ago")
            << std::vector<Wake>{{ControllerHarness::at(2026, 2, 22, 7, 0)}} << "";
        QTest::newRow("one wake") << std::vector<Wake>{{sunday, 300}} << "7:05";
        // The test wake was switched off at 7:10; counting it would move the average from 7:05 to
        // between 7:07 and 7:08.
        QTest::newRow("tests left out")
            << std::vector<Wake>{{sunday, 600, true}, {saturday, 300}} << "7:05";
        // The switch-offs are at 0:10 and 23:50. A plain mean of 10 and 1430 minutes would give
        // 12:00, whereas on the circle they meet at midnight.
        QTest::newRow("across midnight")
            << std::vector<Wake>{{ControllerHarness::at(2026, 3, 1, 0, 0), 600},
                                 {ControllerHarness::at(2026, 2, 28, 23, 40), 600}}
            << "0:00";
    }
    void statisticsShowTheWeeksAverageSwitchOff() {
        QFETCH(std::vector<Wake>, history);
        QFETCH(QString, average);
        Info s(history);
        QCOMPARE(text::statistics, "Estadísticas");
        QCOMPARE(s.m().statisticsAverage(), average);
        QCOMPARE(s.m().statisticsFooter(),
                 average.isEmpty()
                     ? QString()
                     : "Hora promedio a la que apagaste la alarma en los últimos 7 días.");
    }

    void statisticsAverageLeavesTheWindowWithTheClock() {
        Info s({{ControllerHarness::at(2026, 3, 1, 7, 0), 300}});
        QCOMPARE(s.m().statisticsAverage(), "7:05");
        // Almost eight days after the 7:05 switch-off. No new wake is recorded, so the average
        // disappears through the passing of time alone.
        s.tickAt(ControllerHarness::at(2026, 3, 9, 6, 0));
        QCOMPARE(s.m().statisticsAverage(), "");
        QCOMPARE(s.m().statisticsFooter(), "");

        QSignalSpy requested(&s.m(), &HomeInfoModel::statisticsRequested);
        // The request goes out even though there is no average to show at this point.
        s.m().openStatistics();
        QCOMPARE(requested.count(), 1);
    }

    // Whole minutes to switch off, truncated and never negative.
    void lastWakesCountWholeMinutes_data() {
        QTest::addColumn<double>("seconds");
        QTest::addColumn<QString>("taken");
        QTest::newRow("59 s") << 59.0 << "0 minutos";
        // Rounding would give 1 minute here; the seconds are cut off instead.
        QTest::newRow("59.9 s") << 59.9 << "0 minutos";
        QTest::newRow("60 s") << 60.0 << "1 minuto";
        QTest::newRow("119 s") << 119.0 << "1 minuto";
        QTest::newRow("120 s") << 120.0 << "2 minutos";
        QTest::newRow("179 s") << 179.0 << "2 minutos";
        // Truncation alone would turn -90 seconds into -1 minute, so the result also has to be
        // held at zero.
        QTest::newRow("before the occurrence") << -90.0 << "0 minutos";
    }
    void lastWakesCountWholeMinutes() {
        QFETCH(double, seconds);
        QFETCH(QString, taken);
        Info s({{ControllerHarness::at(2026, 3, 1, 7, 0), seconds}});
        QCOMPARE(s.m().lastWakeRows().rows().at(0).detail,
                 "Apagada " + taken + " después · 12 aciertos, 1 errores");
    }

    void lastWakesListTheSevenNewest() {
        Info empty;
        QVERIFY(!empty.m().lastWakesVisible());
        QCOMPARE(empty.m().lastWakeRows().rowCount(), 0);

        // Ten wakes, newest first: Sunday 1 March back to Friday 20 February.
        std::vector<Wake> history;
        // Steps of 86400 seconds keep the local time at 7:00 because Madrid has no clock change
        // between these dates.
        for (int day = 0; day < 10; ++day) {
            history.push_back({ControllerHarness::at(2026, 3, 1, 7, 0) - day * 86400.0});
        }
        // Unlike in the statistics, a test wake takes one of the seven places and is marked in its
        // title.
        history[0].isTest = true;
        history[0].sound = "Brisa";
        Info s(history);
        QVERIFY(s.m().lastWakesVisible());
        QCOMPARE(text::lastWakesHeader, "Últimos despertares");
        // The inner parentheses keep the commas of the braced list from being read as extra macro
        // arguments.
        QCOMPARE(s.titles(), (QStringList{"domingo, 1 mar, 7:00 · prueba", "sábado, 28 feb, 7:00",
                                          "viernes, 27 feb, 7:00", "jueves, 26 feb, 7:00",
                                          "miércoles, 25 feb, 7:00", "martes, 24 feb, 7:00",
                                          "lunes, 23 feb, 7:00"}));
        const auto& rows = s.m().lastWakeRows().rows();
        QCOMPARE(rows[0].sound, "Brisa");
        // A record without a sound yields an empty text.
        QCOMPARE(rows[1].sound, "");

        // The roles the view reads.
        auto& list = s.m().lastWakeRows();
        const QHash<int, QByteArray> roles = list.roleNames();
        QCOMPARE(list.data(list.index(0), roles.key("sound")).toString(), "Brisa");
        QCOMPARE(list.data(list.index(6), roles.key("title")).toString(), "lunes, 23 feb, 7:00");
        // Row 6 is the last one, so asking for row 7 must give an invalid value even though the
        // history holds ten wakes.
        QVERIFY(!list.data(list.index(7), roles.key("title")).isValid());
    }

    void buildNameFallsBackToUnknown() {
        QCOMPARE(buildNameText(""), "desconocido");
        // A name made only of spaces counts as missing, just like an empty one.
        QCOMPARE(buildNameText("  "), "desconocido");
        QCOMPARE(buildNameText("0.1.0 (abc1234)"), "0.1.0 (abc1234)");
        // This build was configured with its version.
        QVERIFY(buildName() != "desconocido");
        Info s;
        QCOMPARE(text::build, "Build");
        // The model shows the string that Info passed to its constructor, not the name compiled
        // into this build.
        QCOMPARE(s.m().buildName(), "0.1.0 (abc1234)");
    }
};

// Runs the tests with a core application only, so no display is needed. The .moc include after it
// is required because the Q_OBJECT class is defined in a source file.
QTEST_GUILESS_MAIN(HomeInfoModelTest)
#include "home_info_model_test.moc"
