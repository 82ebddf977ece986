// The alarm section's pickers on their own: what each shows and what a user's choice reports.
#include "model/calendar.h"
#include "screens/difficulty_picker_model.h"
#include "screens/duration_picker_model.h"
#include "screens/screen_texts.h"
#include "screens/time_picker_model.h"
#include "screens/weekday_picker_model.h"

#include <QSignalSpy>
#include <QTest>
#include <QTimeZone>

#include <optional>
#include <set>
#include <vector>

using namespace albrisa;

namespace {

// Every report of a picker, as (hour, minute) pairs.
struct PickedTimes {
    // Holds the reports in the order they arrive. A refused pick leaves no entry, so comparing the
    // whole list also proves which picks were turned down.
    std::vector<std::pair<int, int>> times;
    // The lambda captures this and the connection has no context object, so it lasts as long as
    // the picker. The recorder must therefore stay at one address and outlive the last pick made
    // on that picker. The tests declare it after the picker and make no picks once it is gone.
    explicit PickedTimes(TimePickerModel& picker) {
        QObject::connect(&picker, &TimePickerModel::picked,
                         [this](int hour, int minute) { times.emplace_back(hour, minute); });
    }
};

} // namespace

// Each slot builds its own picker, so no selection or disabled state carries over from one test to
// the next.
class PickerModelsTest : public QObject {
    Q_OBJECT
private slots:
    // Monday first, each button with its letter and its full name for screen readers.
    void theWeekdayRowStartsOnMonday() {
        WeekdayPickerModel picker;
        // Weekdays are numbered from Sunday as 1 to Saturday as 7, so this selects Sunday and
        // Wednesday.
        picker.setSelection({1, 4});
        QCOMPARE(picker.rowCount(), 7);
        QStringList letters, names;
        QList<int> selected;
        for (int row = 0; row < 7; ++row) {
            const QModelIndex index = picker.index(row);
            letters << picker.data(index, WeekdayPickerModel::letterRole).toString();
            names << picker.data(index, WeekdayPickerModel::nameRole).toString();
            if (picker.data(index, WeekdayPickerModel::selectedRole).toBool()) {
                selected << picker.data(index, WeekdayPickerModel::weekdayRole).toInt();
            }
        }
        QCOMPARE(letters, QStringList({"L", "M", "M", "J", "V", "S", "D"}));
        QCOMPARE(names, QStringList({"lunes", "martes", "miércoles", "jueves", "viernes", "sábado",
                                     "domingo"}));
        // The days come out in row order and not in numeric order: Wednesday (4) is on row 2 and
        // Sunday (1) on row 6, so {1, 4} reads back as 4, 1.
        QCOMPARE(selected, QList<int>({4, 1}));
        // Qt Quick views find roles by these names, so changing one breaks bindings that the
        // compiler does not check.
        const QHash<int, QByteArray> roles = picker.roleNames();
        QCOMPARE(roles.value(WeekdayPickerModel::nameRole), "name");
        QCOMPARE(roles.value(WeekdayPickerModel::selectedRole), "selected");
    }

    // A tap adds or removes its day, never the last one, and always reports once.
    void aTapReportsTheNewSetOnce() {
        struct Case {
            std::set<Weekday> selection;
            Weekday tapped;
            QList<int> reported;
        };
        // The cases are: the only day tapped, which stays; a day removed; a day added, reported in
        // ascending order as {1, 2}; and a day removed from a full week.
        for (const Case& c : {Case{{4}, 4, {4}}, Case{{2, 4}, 4, {2}}, Case{{2}, 1, {1, 2}},
                              Case{{1, 2, 3, 4, 5, 6, 7}, 7, {1, 2, 3, 4, 5, 6}}}) {
            WeekdayPickerModel picker;
            picker.setSelection(c.selection);
            // The spy is attached after setSelection, so the count below covers the tap alone.
            QSignalSpy picked(&picker, &WeekdayPickerModel::picked);
            picker.toggle(c.tapped);
            QCOMPARE(picked.count(), 1);
            QCOMPARE(picked.at(0).at(0).value<QList<int>>(), c.reported);
            // The owner writes the set back; the picker itself keeps showing what it was given.
            QCOMPARE(picker.selection(), c.selection);
        }
    }

    // Disabled, the row is drawn at half opacity and taps and bad days report nothing.
    void aDisabledRowReportsNothing() {
        WeekdayPickerModel picker;
        picker.setSelection({2});
        QSignalSpy picked(&picker, &WeekdayPickerModel::picked);
        // 0 and 8 lie just outside the weekday range of 1 to 7. They are tried while the row is
        // still enabled, so it is the range that refuses them.
        picker.toggle(0);
        picker.toggle(8);
        QCOMPARE(picked.count(), 0);
        QCOMPARE(picker.opacity(), 1.0);
        picker.setEnabled(false);
        QCOMPARE(picker.opacity(), 0.5);
        // 3 is a valid day that an enabled row would report, so here the silence comes from the
        // disabled state.
        picker.toggle(3);
        QCOMPARE(picked.count(), 0);
    }

    // The footnote's examples follow the shown difficulty at once.
    void theDifficultyFootnoteFollowsTheSelection() {
        DifficultyPickerModel picker;
        QCOMPARE(picker.title(), "Dificultad del reto");
        QCOMPARE(picker.options(), QStringList({"1 dígito", "2 dígitos", "3 dígitos"}));
        struct Case {
            ChallengeDifficulty difficulty;
            int index;
            const char* footnote;
        };
        // The footnotes contain signs outside ASCII, such as × and −, so they are kept as UTF-8
        // bytes and decoded explicitly when compared.
        for (const Case& c : {Case{ChallengeDifficulty::oneDigit, 0,
                                   "Operaciones como 7 + 8, 6 × 9, 8 × 7 − 4 × 6"},
                              Case{ChallengeDifficulty::twoDigits, 1,
                                   "Operaciones como 47 + 38, 6 × 23, 7 × 13 − 25"},
                              Case{ChallengeDifficulty::threeDigits, 2,
                                   "Operaciones como 347 + 285, 6 × 135, 7 × 124 − 358"}}) {
            // One picker goes through the three difficulties, so the index and the footnote must
            // both change with each new selection and not keep their first value.
            picker.setSelection(c.difficulty);
            QCOMPARE(picker.selectedIndex(), c.index);
            QCOMPARE(picker.footnote(), QString::fromUtf8(c.footnote));
        }
        std::vector<ChallengeDifficulty> picked;
        connect(&picker, &DifficultyPickerModel::picked,
                [&](ChallengeDifficulty difficulty) { picked.push_back(difficulty); });
        // Three options give the indexes 0 to 2, so 3 is one past the end and is dropped. Index 1
        // is valid but comes after the picker is disabled, which leaves a single report.
        picker.select(0);
        picker.select(3);
        picker.setEnabled(false);
        picker.select(1);
        QCOMPARE(picked, std::vector<ChallengeDifficulty>{ChallengeDifficulty::oneDigit});
    }

    // Twelve durations from "15 s" to "10 min"; the chosen one is shown beside the title.
    void theDurationMenuListsTwelveDurations() {
        DurationPickerModel picker;
        const QStringList options = picker.options();
        QCOMPARE(options.size(), 12);
        QCOMPARE(options.front(), "15 s");
        QCOMPARE(options.back(), "10 min");
        // Read before any setSelection, so one minute is what a new picker starts with.
        QCOMPARE(picker.selectedLabel(), "1 min");
        picker.setSelection(ChallengeDuration::fiveMinutes);
        // Indexes count from zero, so five minutes is the seventh of the twelve options.
        QCOMPARE(picker.selectedIndex(), 6);
        QCOMPARE(picker.selectedLabel(), "5 min");
        QCOMPARE(picker.footnote(),
                 "Tiempo respondiendo bien: el reloj solo corre mientras aciertas.");
        std::vector<ChallengeDuration> picked;
        connect(&picker, &DurationPickerModel::picked,
                [&](ChallengeDuration duration) { picked.push_back(duration); });
        // 11 is the last valid index and reports ten minutes. -1 is refused while the picker is
        // enabled, and 0 is refused only because it is disabled by then.
        picker.select(11);
        picker.select(-1);
        picker.setEnabled(false);
        picker.select(0);
        QCOMPARE(picked, std::vector<ChallengeDuration>{ChallengeDuration::tenMinutes});
    }

    // The wheels follow the locale's convention; a pick in either gives the same hour.
    void theTimeWheelsFollowTheUsersConvention() {
        // Zone and locale are both fixed here, so the result does not depend on the settings of
        // the machine that runs the test.
        const Calendar spain = Calendar::fixed("Europe/Madrid", "es_ES");
        const Calendar us = Calendar::fixed("America/New_York", "en_US");
        QVERIFY(!TimePickerModel::uses12HourClock(spain));
        QVERIFY(TimePickerModel::uses12HourClock(us));

        TimePickerModel picker;
        // The same time is given as hour and minute and as an instant in the calendar's zone. With
        // 24 hours the wheel index is the hour itself, 19, and there is no period wheel.
        picker.show("Hora", {19, 5}, *spain.makeInstant(2026, 3, 2, 19, 5), spain);
        QCOMPARE(picker.hourLabels().size(), 24);
        QCOMPARE(picker.hourLabels().front(), "0");
        QCOMPARE(picker.hourIndex(), 19);
        QCOMPARE(picker.minuteLabels().at(5), "05");
        QVERIFY(picker.periodLabels().isEmpty());
        QCOMPARE(picker.text(), "19:05");
        QCOMPARE(picker.accessibleName(), "Hora, 19:05");

        // Showing again on the same picker replaces the labels and adds the period wheel. The
        // 12-hour wheel starts at 12, so index 0 means twelve and 19:05 becomes index 19 - 12 = 7
        // with period 1.
        picker.show("Hour", {19, 5}, *us.makeInstant(2026, 3, 2, 19, 5), us);
        QCOMPARE(picker.hourLabels().size(), 12);
        QCOMPARE(picker.hourLabels().front(), "12");
        QCOMPARE(picker.hourLabels().at(7), "7");
        QCOMPARE(picker.hourIndex(), 7);
        QCOMPARE(picker.periodLabels().size(), 2);
        QCOMPARE(picker.periodIndex(), 1);
        // Only the start is compared, because the day-period marker and the space before it can
        // vary with the locale data.
        QVERIFY(picker.text().startsWith("7:05"));

        // (hour index, minute, period) in the 12-hour convention.
        PickedTimes picked(picker);
        // The hour reported is the wheel index plus 12 for the second period: index 0 gives 0 or
        // 12, and index 11 in the second period gives 23. The last three picks each have one value
        // just past its range (hour 12, minute 60, period 2) and report nothing.
        picker.pick(0, 0, 0);
        picker.pick(0, 0, 1);
        picker.pick(11, 59, 1);
        picker.pick(7, 30, 0);
        picker.pick(12, 0, 0);
        picker.pick(3, 60, 0);
        picker.pick(3, 0, 2);
        QCOMPARE(picked.times,
                 (std::vector<std::pair<int, int>>{{0, 0}, {12, 0}, {23, 59}, {7, 30}}));

        picker.show("Hora", {19, 5}, *spain.makeInstant(2026, 3, 2, 19, 5), spain);
        // The recorder is still connected to the same picker, so the four earlier reports are
        // dropped before the 24-hour picks.
        picked.times.clear();
        // The hour range follows the convention now shown: index 23, out of range on the 12-hour
        // wheel, is accepted here, and 24 is the first one refused.
        picker.pick(23, 15, 0);
        picker.pick(24, 0, 0);
        picker.setEnabled(false);
        picker.pick(6, 0, 0);
        QCOMPARE(picked.times, (std::vector<std::pair<int, int>>{{23, 15}}));
    }

    // A picked date gives only its hour and minute in the user's zone; no date gives 7:00.
    void aPickedDateWritesOnlyItsHourAndMinute() {
        const Calendar madrid = Calendar::fixed("Europe/Madrid", "es_ES");
        TimePickerModel picker;
        // The shown day is in winter time, one hour ahead of UTC, while the date picked below is
        // in summer time, two hours ahead. Applying the shown day's offset to it would give 6:30
        // and not 7:30.
        picker.show("Hora", {7, 0}, *madrid.makeInstant(2026, 3, 2, 7, 0), madrid);
        PickedTimes picked(picker);
        // 05:30:50 UTC in summer is 07:30:50 in Madrid, on another day.
        picker.pickDate(QDateTime(QDate(2026, 7, 1), QTime(5, 30, 50), QTimeZone::utc()));
        picker.pickDate(QDateTime());
        QCOMPARE(picked.times, (std::vector<std::pair<int, int>>{{7, 30}, {7, 0}}));
    }
};

// The guiless main creates a core application, so the test runs without a display. The class has
// Q_OBJECT inside a .cpp file, so its moc output has to be included after it.
QTEST_GUILESS_MAIN(PickerModelsTest)
#include "picker_models_test.moc"
