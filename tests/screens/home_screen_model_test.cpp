// The home screen's behaviour over the controller (fake alarm service, virtual clock in Madrid)
// and the real in-app player on a private PulseAudio server. Every state is reached through the
// controller's operations and the screen's own controls.
#include "support/controller_harness.h"
#include "support/pulse_client.h"
#include "support/pulse_server.h"
#include "support/scoped_environment.h"
#include "support/temporary_directory.h"

#include "player/alarm_audio_player.h"
#include "screens/difficulty_picker_model.h"
#include "screens/duration_picker_model.h"
#include "screens/home_screen_model.h"
#include "screens/screen_texts.h"
#include "screens/time_picker_model.h"
#include "screens/weekday_picker_model.h"

#include <QSignalSpy>
#include <QTest>
#include <QTimeZone>

#include <cmath>
#include <memory>
#include <optional>
#include <vector>

using namespace albrisa;
using namespace albrisa::test;

namespace {

namespace text = texts::home;

constexpr Weekday monday = 2;
const Timestamp mondaySeven = ControllerHarness::at(2026, 3, 2, 7, 0);

QDateTime dateOf(Timestamp instant) {
    return QDateTime::fromMSecsSinceEpoch(qint64(std::llround(instant.toUnix() * 1000)),
                                          QTimeZone::utc());
}

// The controller, the player and the screen, with the app in front.
struct Home {
    ControllerHarness h;
    AlarmController* c = nullptr;
    std::optional<AlarmAudioPlayer> player;
    std::unique_ptr<HomeScreenModel> model;
    int settingsOpened = 0;

    explicit Home(AlarmAuthorization authorization = AlarmAuthorization::authorized,
                  bool alarmService = true, std::optional<SoundLibrary> sounds = std::nullopt) {
        h.backend.setAuthorization(authorization);
        h.backend.setAlarmService(alarmService);
        if (sounds) {
            h.sounds = std::move(*sounds);
        }
        c = &h.create();
        player.emplace(h.sounds, h.clock);
        model =
            std::make_unique<HomeScreenModel>(*c, *player, h.clock, [this] { ++settingsOpened; });
        c->activate();
        h.settle();
    }

    HomeScreenModel& m() { return *model; }
    // The 5-second clock at a later instant.
    void tickAt(Timestamp instant) {
        h.advanceTo(instant);
        c->tick();
        h.settle();
    }
    QStringList pickerTitles() {
        QStringList titles;
        for (const TimePickerModel* picker : model->times()) {
            titles << picker->title();
        }
        return titles;
    }
};

} // namespace

class HomeScreenModelTest : public QObject {
    Q_OBJECT
private:
    TemporaryDirectory directory;
    std::optional<PulseServer> server;
    std::optional<ScopedEnvironment> environment;
    QString serverFailure;

private slots:
    void initTestCase() {
        server.emplace(directory.path() / "pulse");
        if (!server->start()) {
            serverFailure = QString::fromStdString(server->failure());
        }
        // Without a private server the player must still never reach the machine's own audio.
        environment.emplace(std::initializer_list<std::pair<const char*, const char*>>{});
        pointClientsAt(*environment,
                       serverFailure.isEmpty() ? server->address() : "unix:/nonexistent/native",
                       directory.path());
    }
    void cleanupTestCase() {
        environment.reset();
        server.reset();
    }

    // Off, the section explains the lock to come; switching on opens a five-minute window shown
    // as "Desbloqueada hasta las …", after which the unlock button replaces it.
    void theAlarmSectionExplainsTheLock() {
        Home s;
        HomeScreenModel& m = s.m();
        QCOMPARE(text::title, "Albrisa");
        QVERIFY(!m.alarmOn());
        QVERIFY(m.canEdit());
        QCOMPARE(m.alarmFooter(), text::alarmFooterWhileOff);
        QCOMPARE(m.lockFootnote(), text::lockOnFootnote);
        QCOMPARE(m.lockStatus(), HomeScreenModel::LockStatus::None);
        QVERIFY(!m.overrideEnabled());
        QCOMPARE(m.overrideFootnote(), "Cambia la hora solo de la próxima alarma.");
        QCOMPARE(s.pickerTitles(), QStringList{"Hora"});
        QCOMPARE(m.times().front()->text(), "7:00");

        m.setLocksSettings(false);
        QCOMPARE(m.alarmFooter(), QString());
        QCOMPARE(m.lockFootnote(), text::lockOffFootnote);
        m.setLocksSettings(true);

        m.setAlarmOn(true);
        s.h.settle();
        QVERIFY(m.alarmOn());
        QCOMPARE(m.alarmFooter(), text::alarmFooterWhileOn);
        QCOMPARE(m.lockStatus(), HomeScreenModel::LockStatus::Unlocked);
        QCOMPARE(m.lockStatusLabel().text, "Desbloqueada hasta las 6:05");
        QCOMPARE(m.lockStatusLabel().symbol, "lock.open.fill");
        QCOMPARE(m.lockExplanation(), QString());
        QVERIFY(m.overrideEnabled());

        // The window ends with the controller's own clock.
        s.tickAt(ControllerHarness::at(2026, 3, 2, 6, 4, 59));
        QVERIFY(m.canEdit());
        s.tickAt(ControllerHarness::at(2026, 3, 2, 6, 5));
        QVERIFY(!m.canEdit());
        QCOMPARE(m.lockStatus(), HomeScreenModel::LockStatus::Locked);
        QCOMPARE(m.lockStatusLabel().symbol, "lock.fill");
    }

    // Without the lock an enabled alarm shows no lock row at all.
    void anAlarmWithoutTheLockHasNoLockRow() {
        Home s;
        s.m().setLocksSettings(false);
        s.m().setAlarmOn(true);
        s.h.settle();
        s.tickAt(ControllerHarness::at(2026, 3, 2, 6, 30));
        QVERIFY(s.m().canEdit());
        QCOMPARE(s.m().lockStatus(), HomeScreenModel::LockStatus::None);
        QCOMPARE(s.m().lockStatusLabel().text, QString());
    }

    // Locked, every control is disabled and writes nothing, even when input reaches it; only
    // the unlock button works, and it always offers the one-minute challenge.
    void whileLockedOnlyTheUnlockButtonWorks() {
        Home s;
        HomeScreenModel& m = s.m();
        s.h.enableWeekdays(7, 0);
        m.duration().select(6);
        QCOMPARE(s.c->state().settings.challengeDuration, ChallengeDuration::fiveMinutes);
        s.tickAt(ControllerHarness::at(2026, 3, 2, 6, 10));

        QVERIFY(!m.canEdit());
        QCOMPARE(m.lockStatusLabel().text, "Desbloquear con el reto de 1 minuto");
        QCOMPARE(m.lockExplanation(),
                 "Mientras esté activada, para cambiarla o apagarla tienes que completar el reto "
                 "mental. Pulsa «Desbloquear con el reto de 1 minuto».");
        QVERIFY(!m.weekdays().isEnabled());
        QVERIFY(!m.difficulty().isEnabled());
        QVERIFY(!m.duration().isEnabled());
        QVERIFY(!m.times().front()->isEnabled());
        QVERIFY(!m.overrideEnabled());

        const AlarmSettings before = s.c->state().settings;
        m.setAlarmOn(false);
        m.setSameTimeEveryDay(false);
        m.setLocksSettings(false);
        m.setOverrideOn(true);
        // Input that reaches a control drawn disabled.
        m.weekdays().setEnabled(true);
        m.weekdays().toggle(1);
        m.times().front()->setEnabled(true);
        m.times().front()->pick(9, 30, 0);
        m.difficulty().setEnabled(true);
        m.difficulty().select(0);
        s.h.settle();
        QVERIFY(s.c->state().settings == before);
        QVERIFY(!s.c->challenge());

        m.unlock();
        QVERIFY(s.c->challenge());
        QVERIFY(
            std::holds_alternative<ChallengeRequest::UnlockSettings>(s.c->challenge()->purpose));
        QCOMPARE(s.c->challenge()->duration, ChallengeDuration::oneMinute);
    }

    // A ringing alarm disables the whole section even without the lock, says why in place of
    // the unlock button, and offers no dismissal.
    void whileTheAlarmRingsNothingCanChange() {
        Home s;
        HomeScreenModel& m = s.m();
        s.h.enableWeekdays(7, 0);
        m.setLocksSettings(false);
        s.h.advanceTo(mondaySeven + 2);
        s.h.backend.ring(s.h.mainFor(monday)->id, mondaySeven + 2);
        s.h.settle();

        QVERIFY(!m.canEdit());
        QCOMPARE(m.lockStatus(), HomeScreenModel::LockStatus::Ringing);
        QCOMPARE(m.lockStatusLabel().text, text::ringingLock);
        QCOMPARE(m.lockStatusLabel().symbol, "alarm.waves.left.and.right.fill");
        QCOMPARE(m.lockExplanation(), text::ringingLock);
        QVERIFY(!m.weekdays().isEnabled());
        QVERIFY(!m.overrideEnabled());
        QVERIFY(!m.dismissVisible());

        const AlarmSettings before = s.c->state().settings;
        m.setAlarmOn(false);
        m.setLocksSettings(true);
        m.setSameTimeEveryDay(false);
        m.unlock();
        s.h.settle();
        QVERIFY(s.c->state().settings == before);
        QVERIFY(std::holds_alternative<ChallengeRequest::Wake>(s.c->challenge()->purpose));
    }

    // Per-day times show one picker per chosen day, Monday first and Sunday last, each at the
    // common time until it gets its own; a picked time writes only its hour and minute.
    void perDayTimesShowOnePickerPerChosenDay() {
        Home s;
        HomeScreenModel& m = s.m();
        s.h.enableWeekdays(7, 0);
        QSignalSpy listChanged(&m, &HomeScreenModel::timePickersChanged);

        m.setSameTimeEveryDay(false);
        QCOMPARE(s.pickerTitles(),
                 QStringList({"Lunes", "Martes", "Miércoles", "Jueves", "Viernes"}));
        QCOMPARE(listChanged.count(), 1);
        for (const TimePickerModel* picker : m.times()) {
            QCOMPARE(picker->text(), "7:00");
        }
        m.weekdays().toggle(1);
        m.weekdays().toggle(7);
        QCOMPARE(s.pickerTitles(), QStringList({"Lunes", "Martes", "Miércoles", "Jueves", "Viernes",
                                                "Sábado", "Domingo"}));

        m.times().at(2)->pick(6, 45, 0);
        const AlarmSettings& settings = s.c->state().settings;
        QVERIFY((settings.dayTimes.at(4) == AlarmTime{6, 45}));
        QCOMPARE(m.times().at(2)->text(), "6:45");
        QCOMPARE(m.times().at(3)->text(), "7:00");
        QCOMPARE(settings.hour, 7);
        // A whole date from the picker: only its local hour and minute count.
        m.times().at(0)->pickDate(QDateTime(QDate(2026, 7, 1), QTime(5, 30, 50), QTimeZone::utc()));
        QVERIFY((settings.dayTimes.at(monday) == AlarmTime{7, 30}));

        // Redrawing with the clock keeps the same pickers.
        const int before = int(listChanged.count());
        s.tickAt(ControllerHarness::at(2026, 3, 2, 6, 1));
        QCOMPARE(listChanged.count(), before);

        m.setSameTimeEveryDay(true);
        QCOMPARE(s.pickerTitles(), QStringList{"Hora"});
        QCOMPARE(m.times().front()->text(), "7:00");
        m.times().front()->pick(8, 15, 0);
        QCOMPARE(settings.hour, 8);
        QCOMPARE(settings.minute, 15);
        QVERIFY((settings.dayTimes.at(4) == AlarmTime{6, 45}));
    }

    // On the night the clocks skip 2:30 the picker still shows 2:30; only its date moves on.
    void aTimeTheClockChangeSkipsKeepsItsWheels() {
        Home s;
        s.tickAt(ControllerHarness::at(2026, 3, 29, 0, 30));
        s.m().times().front()->pick(2, 30, 0);
        const TimePickerModel& picker = *s.m().times().front();
        QCOMPARE(picker.hour(), 2);
        QCOMPARE(picker.minute(), 30);
        QCOMPARE(picker.text(), "2:30");
        QCOMPARE(picker.date(), dateOf(ControllerHarness::at(2026, 3, 29, 3, 0)));
    }

    // The one-off change names the next alarm's day, then the changed day; its picker writes
    // only that day's time. It cannot be switched on while the alarm is off.
    void theOneOffChangeTellsWhichDayItChanges() {
        Home s;
        HomeScreenModel& m = s.m();
        m.setOverrideOn(true);
        QVERIFY(!m.overrideOn());

        s.h.enableWeekdays(7, 0);
        QCOMPARE(m.overrideFootnote(),
                 "La próxima suena el lunes 2 a las 7:00. Cambia la hora solo esa vez.");
        m.setOverrideOn(true);
        QVERIFY(m.overrideOn());
        QCOMPARE(m.overrideFootnote(),
                 "El lunes 2 suena solo a esta hora; los demás días siguen igual.");
        QCOMPARE(m.overrideTime().title(), "Hora del lunes 2");
        QCOMPARE(m.overrideTime().text(), "7:00");
        QVERIFY(m.overrideTime().isEnabled());

        m.overrideTime().pick(6, 30, 0);
        QCOMPARE(s.c->pendingOverride(), ControllerHarness::at(2026, 3, 2, 6, 30));
        QCOMPARE(m.ringsText(), "lunes, 6:30");
        QVERIFY((s.c->state().settings.hour == 7));

        m.setOverrideOn(false);
        QVERIFY(!m.overrideOn());
        QCOMPARE(m.ringsText(), "lunes, 7:00");
    }

    // "Suena" and "Falta" follow the clock; the dismiss button appears three hours before and
    // names the chosen duration; a dismissed alarm stays listed as "Desactivada".
    void theNextAlarmSectionFollowsTheClock() {
        Home s;
        HomeScreenModel& m = s.m();
        QVERIFY(!m.hasNextAlarm());
        QCOMPARE(texts::home::noNextAlarm, "No hay ninguna alarma programada.");
        QVERIFY(!m.dismissVisible());
        QVERIFY(!m.dismissedVisible());

        s.h.enableWeekdays(7, 0);
        m.setLocksSettings(false);
        QVERIFY(m.hasNextAlarm());
        QCOMPARE(m.ringsText(), "lunes, 7:00");
        QCOMPARE(m.remainingText(), "dentro de 59 minutos");
        QSignalSpy changed(&m, &HomeScreenModel::changed);
        s.tickAt(ControllerHarness::at(2026, 3, 2, 6, 30, 1));
        QVERIFY(changed.count() > 0);
        QCOMPARE(m.remainingText(), "dentro de 29 minutos");

        QVERIFY(m.dismissVisible());
        QCOMPARE(m.dismissLabel(), "Desactivarla con el reto de 1 minuto");
        m.duration().select(6);
        QCOMPARE(m.dismissLabel(), "Desactivarla con el reto de 5 minutos");
        m.dismissInAdvance();
        QVERIFY(s.c->challenge());
        s.c->complete(*s.c->challenge(), 5, 0);
        s.c->closeChallenge();
        s.h.settle();
        QVERIFY(m.dismissedVisible());
        QCOMPARE(texts::home::dismissed, "Desactivada");
        QCOMPARE(m.dismissedText(), "lunes, 7:00");
        QCOMPARE(m.ringsText(), "martes, 7:00");

        // Tuesday's alarm becomes dismissable three hours before it, not a second earlier.
        s.tickAt(ControllerHarness::at(2026, 3, 3, 3, 59, 59));
        QVERIFY(!m.dismissVisible());
        s.tickAt(ControllerHarness::at(2026, 3, 3, 4, 0));
        QVERIFY(m.dismissVisible());
    }

    // The footer counts the catalogue; one sound or none cannot change from day to day.
    void theNextAlarmFooterCountsTheSounds() {
        struct Case {
            std::vector<SoundInfo> sounds;
            const char* ending;
        };
        const QString common = "Desde 3 horas antes puedes desactivarla resolviendo el mismo reto "
                               "que harías al sonar; solo se desactiva esa vez.";
        for (const Case& c :
             {Case{{{"a.caf", "A"}, {"b.caf", "B"}, {"c.caf", "C"}},
                   " Hay 3 sonidos y cada día suena uno distinto; no se repite ninguno hasta "
                   "haberlos usado todos."},
              Case{{{"a.caf", "A"}}, " Hay 1 sonido y suena todos los días."}, Case{{}, ""}}) {
            Home s(AlarmAuthorization::authorized, true, SoundLibrary("/nonexistent", c.sounds));
            QCOMPARE(s.m().nextFooter(), common + QString::fromUtf8(c.ending));
            s.h.enableWeekdays(7, 0);
            QCOMPARE(s.m().hasSound(), !c.sounds.empty());
        }
    }

    // "Escuchar" plays the day's sound once; "Detener" silences it; a preview that ends by
    // itself, or another sound taking the player, turns the button back.
    void thePreviewButtonFollowsThePlayer() {
        if (!serverFailure.isEmpty()) {
            QSKIP(qPrintable("no private PulseAudio server here: " + serverFailure));
        }
        TemporaryDirectory sounds;
        for (const char* name : {"alba.caf", "brisa.caf", "campana.caf"}) {
            QVERIFY(writeTone(sounds.path() / name, 0.3));
        }
        Home s(AlarmAuthorization::authorized, true, SoundLibrary::load(sounds.path()));
        HomeScreenModel& m = s.m();
        s.h.enableWeekdays(7, 0);
        const auto sound = s.c->sound(mondaySeven);
        QVERIFY(sound);
        const QString file = QString::fromStdString(sound->file);
        QVERIFY(m.hasSound());
        QCOMPARE(texts::home::daySound, "Sonido de ese día");
        QCOMPARE(m.soundTitle(), QString::fromStdString(sound->title));
        QCOMPARE(m.preview().text, "Escuchar");
        QCOMPARE(m.preview().symbol, "play.circle.fill");

        m.togglePreview();
        QCOMPARE(s.player->playingFile(), file);
        QCOMPARE(m.preview().text, "Detener");
        QCOMPARE(m.preview().symbol, "stop.circle.fill");
        m.togglePreview();
        QCOMPARE(s.player->playingFile(), QString());
        QCOMPARE(m.preview().text, "Escuchar");

        m.togglePreview();
        QVERIFY(m.previewPlaying());
        QTRY_VERIFY_WITH_TIMEOUT(!m.previewPlaying(), 10000);
        QCOMPARE(m.preview().text, "Escuchar");

        const QString other = file == "alba.caf" ? "brisa.caf" : "alba.caf";
        s.player->play(other, true);
        QCOMPARE(m.preview().text, "Escuchar");
        m.togglePreview();
        QCOMPARE(s.player->playingFile(), file);
        s.player->stop();
    }

    // Without permission the section says why and what to do; a denied permission disables the
    // test and sends the user to the system's settings.
    void thePermissionSectionFollowsTheAuthorization() {
        struct Case {
            AlarmAuthorization authorization;
            bool alarmService;
            QString text; // empty: no section
            QString button;
            QString symbol;
            bool testEnabled;
        };
        for (const Case& c : {
                 Case{AlarmAuthorization::denied, true,
                      "Albrisa no tiene permiso para programar alarmas.", "Abrir Ajustes",
                      "exclamationmark.triangle.fill", false},
                 Case{AlarmAuthorization::notDetermined, true,
                      "Albrisa necesita permiso para crear alarmas que suenen aunque el teléfono "
                      "esté en silencio o en modo No molestar.",
                      "Permitir alarmas", "", true},
                 Case{AlarmAuthorization::notDetermined, false,
                      "En esta versión del sistema las alarmas son notificaciones: Albrisa "
                      "necesita permiso para enviarlas con sonido.",
                      "Permitir alarmas", "", true},
                 Case{AlarmAuthorization::authorized, true, "", "", "", true},
             }) {
            Home s(c.authorization, c.alarmService);
            HomeScreenModel& m = s.m();
            QCOMPARE(m.permissionVisible(), !c.text.isEmpty());
            if (m.permissionVisible()) {
                QCOMPARE(m.permission().text, c.text);
                QCOMPARE(m.permissionButton(), c.button);
                QCOMPARE(m.permission().symbol, c.symbol);
            }
            QCOMPARE(m.testEnabled(), c.testEnabled);
        }
    }

    // "Abrir Ajustes" opens the settings page and nothing else; the test button then does
    // nothing; "Permitir alarmas" asks, and the answer hides the section.
    void thePermissionButtonAsksOrOpensTheSettings() {
        Home denied(AlarmAuthorization::denied);
        denied.m().pressPermissionButton();
        denied.m().requestTest();
        denied.h.settle();
        QCOMPARE(denied.settingsOpened, 1);
        QCOMPARE(denied.h.backend.count("requestAuthorization"), 0);
        QCOMPARE(denied.h.backend.count("schedule"), 0);
        QVERIFY(!denied.c->state().test);

        Home undecided(AlarmAuthorization::notDetermined);
        undecided.m().pressPermissionButton();
        undecided.h.settle();
        QCOMPARE(undecided.settingsOpened, 0);
        QCOMPARE(undecided.h.backend.count("requestAuthorization"), 1);
        QVERIFY(!undecided.m().permissionVisible());
    }

    // The controller's notice is an alert until the user dismisses it; the scheduled test is
    // listed until it fires.
    void theNoticeAlertAndTheScheduledTest() {
        Home denied(AlarmAuthorization::denied);
        denied.m().setAlarmOn(true);
        denied.h.settle();
        QVERIFY(!denied.m().alarmOn());
        QVERIFY(denied.m().noticeVisible());
        QCOMPARE(texts::home::noticeTitle, "Albrisa");
        QCOMPARE(texts::home::noticeOk, "OK");
        QCOMPARE(denied.m().noticeMessage(),
                 "Sin permiso para crear alarmas. Actívalo en Ajustes > Albrisa > Alarmas.");
        denied.m().acknowledgeNotice();
        QVERIFY(!denied.m().noticeVisible());

        Home s;
        HomeScreenModel& m = s.m();
        QVERIFY(!m.testScheduledVisible());
        m.requestTest();
        s.h.settle();
        QCOMPARE(m.noticeMessage(), "La prueba sonará en 1 minuto. Bloquea el teléfono para "
                                    "verla como una alarma de verdad.");
        m.acknowledgeNotice();
        QVERIFY(!m.noticeVisible());
        QVERIFY(m.testScheduledVisible());
        QCOMPARE(texts::home::testScheduled, "Prueba programada");
        QCOMPARE(m.testScheduledText(), "dentro de 1 minuto");
        s.tickAt(s.c->state().test->occurrence + 1);
        QVERIFY(!m.testScheduledVisible());
    }
};

QTEST_GUILESS_MAIN(HomeScreenModelTest)
#include "home_screen_model_test.moc"
