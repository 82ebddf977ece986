#pragma once

#include "model/timestamp.h"
#include "model/weekday.h"

#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace albrisa {

// Local wall-clock fields of an instant.
struct DateComponents {
    int year = 0;
    int month = 0; // 1 to 12
    int day = 0;   // 1 to 31
    Weekday weekday = 1;
    int hour = 0;
    int minute = 0;
    double second = 0; // with the fraction of the instant

    friend bool operator==(const DateComponents&, const DateComponents&) = default;
};

enum class TextWidth { wide, abbreviated };

// A Gregorian calendar in one time zone and locale, over ICU. Every wall-clock decision goes
// through it. Wall times that a daylight-saving change skips resolve to the first instant after
// the gap; repeated wall times resolve to their first instance.
//
// A value: copies are independent. Not safe for concurrent use of one instance.
class Calendar {
public:
    // An unknown zone or locale is an error with a readable message.
    static std::expected<Calendar, std::string> create(std::string_view zoneId,
                                                       std::string_view localeId = "es_ES");
    // For zones known to exist (tests, tools with checked input); an unknown zone gives UTC.
    static Calendar fixed(std::string_view zoneId, std::string_view localeId = "es_ES");

    Calendar(const Calendar& other);
    Calendar& operator=(const Calendar& other);
    Calendar(Calendar&&) noexcept;
    Calendar& operator=(Calendar&&) noexcept;
    ~Calendar();

    std::string zoneId() const;
    std::string localeId() const;
    // The same locale in another zone.
    Calendar withZone(std::string_view zoneId) const;
    // The locale's first day of the week.
    Weekday firstWeekday() const;

    // Earliest instant strictly after `after` on the weekday at hour:minute:00.
    std::optional<Timestamp> nextMatch(Timestamp after, Weekday weekday, int hour,
                                       int minute) const;
    // Latest instant strictly before `before` on the weekday at hour:minute:00.
    std::optional<Timestamp> previousMatch(Timestamp before, Weekday weekday, int hour,
                                           int minute) const;
    // hour:minute:00 on the local day of `day`.
    std::optional<Timestamp> settingTime(Timestamp day, int hour, int minute) const;

    bool isSameDay(Timestamp a, Timestamp b) const;
    Timestamp startOfDay(Timestamp instant) const;
    DateComponents components(Timestamp instant) const;
    // Whole days from the local day of `from` to the local day of `to`.
    int dayDifference(Timestamp from, Timestamp to) const;
    // Local day number (Julian day) of the instant; consecutive days differ by one.
    long long localDayNumber(Timestamp instant) const;
    // Offset of local time from UTC at the instant, in seconds.
    double utcOffset(Timestamp instant) const;

    // Calendar arithmetic keeping the wall time; month and year lengths respected.
    Timestamp addingDays(Timestamp instant, int days) const;
    Timestamp addingMonths(Timestamp instant, int months) const;
    Timestamp addingYears(Timestamp instant, int years) const;
    // First instant of the week (locale's first weekday) or month containing the instant.
    Timestamp startOfWeek(Timestamp instant) const;
    Timestamp startOfMonth(Timestamp instant) const;
    // The instant of the given local date and time; absent for an impossible date.
    std::optional<Timestamp> makeInstant(int year, int month, int day, int hour = 0, int minute = 0,
                                         double second = 0) const;

    // Texts in the calendar's locale.
    std::string weekdayName(Timestamp instant, TextWidth width) const; // "lunes", "lun"
    std::string weekdayName(Weekday weekday, TextWidth width) const;
    std::string dayOfMonthText(Timestamp instant) const;             // "5"
    std::string monthName(Timestamp instant, TextWidth width) const; // "enero", "ene"
    std::string yearText(Timestamp instant) const;                   // "2026"
    std::string hourText(Timestamp instant) const; // hour, with "a. m." where the locale uses it
    std::string hourMinuteText(Timestamp instant) const;  // "7:05", "7:05 a. m."
    std::string shortTime(Timestamp instant) const;       // the locale's short time style
    std::string abbreviatedDate(Timestamp instant) const; // "5 ene 2026"
    // How long until `target`, seen from `now`, rounded down: "hace 2 minutos", "dentro de 5
    // horas y 10 minutos", "dentro de 1 día y 23 horas" (two units from an hour to a week).
    std::string relativeTime(Timestamp target, Timestamp now) const;
    // Any ICU date skeleton ("yMMMd", "EEEE"), with the locale's best pattern.
    std::string format(Timestamp instant, std::string_view skeleton) const;

private:
    struct Impl;
    explicit Calendar(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

} // namespace albrisa
