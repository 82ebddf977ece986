/*
 * Does calendar arithmetic and text formatting for one time zone and locale on top of ICU. Many
 * date methods split an instant into local fields with Impl::local, shift them and turn them back
 * with Impl::resolve, so wall times survive clock changes. Text comes from formatters built on
 * demand and kept in Impl. Methods marked const still write to that scratch calendar and cache, so
 * one Calendar must not be used from two threads at once; a copy has its own.
 */
#include "model/calendar.h"

#include <unicode/dtfmtsym.h>
#include <unicode/dtptngen.h>
#include <unicode/gregocal.h>
#include <unicode/measfmt.h>
#include <unicode/measunit.h>
#include <unicode/measure.h>
#include <unicode/reldatefmt.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>

#include <chrono>
#include <cmath>
#include <map>

namespace albrisa {

namespace {

constexpr double millisPerSecond = 1000.0;

UDate toUDate(Timestamp t) {
    return t.toUnix() * millisPerSecond;
}
Timestamp fromUDate(UDate d) {
    return Timestamp::fromUnix(d / millisPerSecond);
}

std::string toUtf8(const icu::UnicodeString& text) {
    std::string out;
    text.toUTF8String(out);
    return out;
}

// createTimeZone answers an unrecognised id with ICU's unknown zone, which behaves like GMT,
// instead of failing; comparing the id turns that into a null result.
std::unique_ptr<icu::TimeZone> knownZone(std::string_view zoneId) {
    std::unique_ptr<icu::TimeZone> zone(icu::TimeZone::createTimeZone(
        icu::UnicodeString::fromUTF8(icu::StringPiece(zoneId.data(), int32_t(zoneId.size())))));
    icu::UnicodeString id;
    if (!zone || zone->getID(id) == icu::UnicodeString(UCAL_UNKNOWN_ZONE_ID)) {
        return nullptr;
    }
    return zone;
}

bool isWallTime(int hour, int minute) {
    return hour >= 0 && hour <= 23 && minute >= 0 && minute <= 59;
}

constexpr double millisPerDay = 86400000.0;
constexpr long long julianDayOfUnixEpoch = 2440588;
// The days computed without ICU, counted from 1970-01-01: from 1582-10-15, before which
// icu::GregorianCalendar counts Julian dates, to about the year 29000, well inside the years
// std::chrono can hold.
constexpr double gregorianCutoverDay = -141427;
constexpr double lastPlainDay = 1e7;

// The local calendar day and wall time of an instant.
struct LocalTime {
    long long day = 0; // days since 1970-01-01, local
    int year = 0;
    int month = 0;      // 1 to 12
    int dayOfMonth = 0; // 1 to 31
    Weekday weekday = 1;
    int millisInDay = 0;
    int offset = 0; // milliseconds of local time ahead of UTC
};

} // namespace

struct Calendar::Impl {
    icu::Locale locale;
    std::string localeId;
    std::unique_ptr<icu::Calendar> calendar; // scratch: every call sets it before reading

    // Formatters are built on first use and kept; rebuilt after a copy.
    std::unique_ptr<icu::DateTimePatternGenerator> patterns;
    std::map<std::string, std::unique_ptr<icu::SimpleDateFormat>, std::less<>> formats;
    std::unique_ptr<icu::DateFormat> shortTimeFormat;
    std::unique_ptr<icu::RelativeDateTimeFormatter> relative;
    std::unique_ptr<icu::MeasureFormat> measures;
    std::unique_ptr<icu::DateFormatSymbols> symbols;

    // resolve relies on these settings. Lenient mode carries day 35 into the next month; a wall
    // time inside a spring gap from 02:00 to 03:00, such as 02:30, becomes 03:00; a time that
    // occurs twice in autumn means its first pass.
    Impl(icu::Locale loc, std::string id, std::unique_ptr<icu::Calendar> cal)
        : locale(std::move(loc)), localeId(std::move(id)), calendar(std::move(cal)) {
        calendar->setLenient(true);
        calendar->setSkippedWallTimeOption(UCAL_WALLTIME_NEXT_VALID);
        calendar->setRepeatedWallTimeOption(UCAL_WALLTIME_FIRST);
    }

    std::unique_ptr<Impl> clone() const {
        return std::make_unique<Impl>(locale, localeId,
                                      std::unique_ptr<icu::Calendar>(calendar->clone()));
    }

    void setInstant(Timestamp t) {
        UErrorCode status = U_ZERO_ERROR;
        calendar->setTime(toUDate(t), status);
    }

    int get(UCalendarDateFields field) const {
        UErrorCode status = U_ZERO_ERROR;
        return calendar->get(field, status);
    }

    // The same arithmetic as icu::Calendar's field computation, without the week, era and
    // other fields that make a full computation several times dearer; the searches need this
    // for every candidate. Julian-calendar dates go through ICU.
    LocalTime local(Timestamp t) {
        const UDate millis = toUDate(t);
        int32_t raw = 0;
        int32_t dst = 0;
        UErrorCode status = U_ZERO_ERROR;
        calendar->getTimeZone().getOffset(millis, false, raw, dst, status);
        const double localMillis = millis + raw + dst;
        // Rounding down rather than towards zero keeps instants before 1970 on the right day: in
        // UTC, -1 ms gives day -1 and 86399999 ms into it.
        const double days = std::floor(localMillis / millisPerDay);
        LocalTime result;
        result.offset = raw + dst;
        if (days >= gregorianCutoverDay && days < lastPlainDay) {
            const std::chrono::sys_days date{std::chrono::days{(long long)days}};
            const std::chrono::year_month_day ymd{date};
            result.day = (long long)days;
            result.year = int(ymd.year());
            result.month = int(unsigned(ymd.month()));
            result.dayOfMonth = int(unsigned(ymd.day()));
            // std::chrono numbers Sunday 0, while Weekday follows ICU and numbers it 1.
            result.weekday = Weekday(std::chrono::weekday{date}.c_encoding() + 1);
            result.millisInDay = int(localMillis - days * millisPerDay);
            return result;
        }
        setInstant(t);
        // ICU's Julian day changes at local midnight, so subtracting the epoch's number gives the
        // same scale as the quick path. Its months count from 0.
        result.day = get(UCAL_JULIAN_DAY) - julianDayOfUnixEpoch;
        result.year = get(UCAL_EXTENDED_YEAR);
        result.month = get(UCAL_MONTH) + 1;
        result.dayOfMonth = get(UCAL_DATE);
        result.weekday = get(UCAL_DAY_OF_WEEK);
        result.millisInDay = get(UCAL_MILLISECONDS_IN_DAY);
        return result;
    }

    // The instant of a local wall time; out-of-range days and months roll over.
    Timestamp resolve(int year, int month, int day, int hour, int minute, double second) {
        // Fields left by an earlier call would otherwise mix with the new ones.
        calendar->clear();
        const double whole = std::floor(second);
        calendar->set(year, month - 1, day, hour, minute, int(whole));
        // 5.25 seconds becomes 5 and 250 ms; 59.9996 gives 1000 ms, which lenient mode carries
        // into the next second.
        calendar->set(UCAL_MILLISECOND, int(std::lround((second - whole) * millisPerSecond)));
        UErrorCode status = U_ZERO_ERROR;
        return fromUDate(calendar->getTime(status));
    }

    // Moves by calendar date and not by 24-hour steps, so the wall time holds across 23 and
    // 25-hour days. 28 January plus 7 is day 35, resolved as 4 February.
    Timestamp resolveOnDay(const LocalTime& day, int dayOffset, int hour, int minute) {
        return resolve(day.year, day.month, day.dayOfMonth + dayOffset, hour, minute, 0);
    }

    icu::SimpleDateFormat& formatFor(std::string_view skeleton) {
        if (auto it = formats.find(skeleton); it != formats.end()) {
            return *it->second;
        }
        UErrorCode status = U_ZERO_ERROR;
        if (!patterns) {
            patterns.reset(icu::DateTimePatternGenerator::createInstance(locale, status));
        }
        const icu::UnicodeString pattern =
            patterns->getBestPattern(icu::UnicodeString::fromUTF8(icu::StringPiece(
                                         skeleton.data(), int32_t(skeleton.size()))),
                                     status);
        auto format = std::make_unique<icu::SimpleDateFormat>(pattern, locale, status);
        // The formatter takes a copy of the calendar, and with it the zone; the copy stays right
        // because an Impl's zone does not change after construction.
        format->setCalendar(*calendar);
        auto& stored = formats[std::string(skeleton)];
        stored = std::move(format);
        return *stored;
    }
};

Calendar::Calendar(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
Calendar::Calendar(const Calendar& other) : impl_(other.impl_->clone()) {}
Calendar& Calendar::operator=(const Calendar& other) {
    if (this != &other) {
        impl_ = other.impl_->clone();
    }
    return *this;
}
// A moved-from Calendar has no Impl, so it may only be assigned to or destroyed.
Calendar::Calendar(Calendar&&) noexcept = default;
Calendar& Calendar::operator=(Calendar&&) noexcept = default;
Calendar::~Calendar() = default;

std::expected<Calendar, std::string> Calendar::create(std::string_view zoneId,
                                                      std::string_view localeId) {
    auto zone = knownZone(zoneId);
    if (!zone) {
        return std::unexpected("unknown time zone: " + std::string(zoneId));
    }
    const std::string id(localeId);
    icu::Locale locale(id.c_str());
    // This checks the form of the id, not whether ICU has data for that locale.
    if (locale.isBogus() || std::string_view(locale.getLanguage()).empty()) {
        return std::unexpected("unknown locale: " + id);
    }
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::Calendar> calendar(
        new icu::GregorianCalendar(zone.release(), locale, status));
    if (U_FAILURE(status)) {
        return std::unexpected("cannot make a calendar for " + std::string(zoneId) + " " + id);
    }
    return Calendar(std::make_unique<Impl>(locale, id, std::move(calendar)));
}

// A bad locale keeps the zone and falls back to es_ES. A bad zone fails the second try as well and
// ends at UTC with es_ES, even if the locale was good. The last result is taken unchecked, so ICU
// must know both.
Calendar Calendar::fixed(std::string_view zoneId, std::string_view localeId) {
    if (auto calendar = create(zoneId, localeId)) {
        return std::move(*calendar);
    }
    if (auto calendar = create(zoneId, "es_ES")) {
        return std::move(*calendar);
    }
    return std::move(*create("UTC", "es_ES"));
}

std::string Calendar::zoneId() const {
    icu::UnicodeString id;
    impl_->calendar->getTimeZone().getID(id);
    return toUtf8(id);
}

std::string Calendar::localeId() const {
    return impl_->localeId;
}

Calendar Calendar::withZone(std::string_view zoneId) const {
    return fixed(zoneId, impl_->localeId);
}

Weekday Calendar::firstWeekday() const {
    UErrorCode status = U_ZERO_ERROR;
    return impl_->calendar->getFirstDayOfWeek(status);
}

std::optional<Timestamp> Calendar::nextMatch(Timestamp after, Weekday weekday, int hour,
                                             int minute) const {
    // Out-of-range fields would roll over onto another day and weekday.
    if (!isValidWeekday(weekday) || !isWallTime(hour, minute)) {
        return std::nullopt;
    }
    const LocalTime start = impl_->local(after);
    // Days ahead, 0 to 6: from Saturday (7) to Monday (2) is (2 - 7 + 7) % 7 = 2.
    const int offset = (weekday - start.weekday + 7) % 7;
    // The candidate on the first matching day, else a week later; a third try only guards
    // against wall times that roll over.
    for (int week = 0; week < 3; ++week) {
        const Timestamp candidate = impl_->resolveOnDay(start, offset + 7 * week, hour, minute);
        // Strictly later, so passing a match back in yields the following week's. If today's time
        // has gone by, week 1 supplies the answer.
        if (candidate > after) {
            return candidate;
        }
    }
    return std::nullopt;
}

std::optional<Timestamp> Calendar::previousMatch(Timestamp before, Weekday weekday, int hour,
                                                 int minute) const {
    if (!isValidWeekday(weekday) || !isWallTime(hour, minute)) {
        return std::nullopt;
    }
    const LocalTime start = impl_->local(before);
    // Days back, 0 to 6: from Monday (2) to Saturday (7) is (2 - 7 + 7) % 7 = 2. The search
    // mirrors nextMatch and excludes its bound as well.
    const int offset = (start.weekday - weekday + 7) % 7;
    for (int week = 0; week < 3; ++week) {
        const Timestamp candidate = impl_->resolveOnDay(start, -offset - 7 * week, hour, minute);
        if (candidate < before) {
            return candidate;
        }
    }
    return std::nullopt;
}

std::optional<Timestamp> Calendar::settingTime(Timestamp day, int hour, int minute) const {
    if (!isWallTime(hour, minute)) {
        return std::nullopt;
    }
    // A time skipped by a clock change on that day comes out as the next valid one.
    return impl_->resolveOnDay(impl_->local(day), 0, hour, minute);
}

bool Calendar::isSameDay(Timestamp a, Timestamp b) const {
    // Compares local dates, so 23:59 and 00:01 two minutes later are different days.
    return localDayNumber(a) == localDayNumber(b);
}

Timestamp Calendar::startOfDay(Timestamp instant) const {
    // Where a clock change skips midnight, the result is the first valid time of that day, such as
    // 01:00.
    return impl_->resolveOnDay(impl_->local(instant), 0, 0, 0);
}

DateComponents Calendar::components(Timestamp instant) const {
    const LocalTime local = impl_->local(instant);
    // For 25530250 ms: hour 7, 25530250 / 60000 = 425 and 425 % 60 = 5 minutes, 30 whole seconds
    // plus 250 ms, so second is 30.25.
    const int millis = local.millisInDay;
    return DateComponents{
        .year = local.year,
        .month = local.month,
        .day = local.dayOfMonth,
        .weekday = local.weekday,
        .hour = millis / 3600000,
        .minute = millis / 60000 % 60,
        .second = millis / 1000 % 60 + millis % 1000 / millisPerSecond,
    };
}

int Calendar::dayDifference(Timestamp from, Timestamp to) const {
    // Counts local midnights crossed, not 24-hour spans: 23:50 to 00:10 is 1, and the reverse is
    // -1.
    return int(localDayNumber(to) - localDayNumber(from));
}

long long Calendar::localDayNumber(Timestamp instant) const {
    // Local days on the Julian day scale: 1970-01-01 is 2440588. Compare such numbers only within
    // the same zone.
    return impl_->local(instant).day + julianDayOfUnixEpoch;
}

double Calendar::utcOffset(Timestamp instant) const {
    return impl_->local(instant).offset / millisPerSecond;
}

Timestamp Calendar::addingDays(Timestamp instant, int days) const {
    impl_->setInstant(instant);
    UErrorCode status = U_ZERO_ERROR;
    // ICU keeps the local wall time when adding days, so one day can be 23 or 25 hours long.
    impl_->calendar->add(UCAL_DATE, days, status);
    return fromUDate(impl_->calendar->getTime(status));
}

Timestamp Calendar::addingMonths(Timestamp instant, int months) const {
    impl_->setInstant(instant);
    UErrorCode status = U_ZERO_ERROR;
    // A day missing from the target month is pinned to its last one: 31 January plus 1 month is 28
    // or 29 February.
    impl_->calendar->add(UCAL_MONTH, months, status);
    return fromUDate(impl_->calendar->getTime(status));
}

Timestamp Calendar::addingYears(Timestamp instant, int years) const {
    impl_->setInstant(instant);
    UErrorCode status = U_ZERO_ERROR;
    impl_->calendar->add(UCAL_YEAR, years, status);
    return fromUDate(impl_->calendar->getTime(status));
}

Timestamp Calendar::startOfWeek(Timestamp instant) const {
    const LocalTime local = impl_->local(instant);
    // The first weekday comes from the locale. With weeks starting on Monday (2), Sunday (1) goes
    // back (1 - 2 + 7) % 7 = 6 days.
    const int back = (local.weekday - firstWeekday() + 7) % 7;
    return impl_->resolveOnDay(local, -back, 0, 0);
}

Timestamp Calendar::startOfMonth(Timestamp instant) const {
    const LocalTime local = impl_->local(instant);
    return impl_->resolve(local.year, local.month, 1, 0, 0, 0);
}

std::optional<Timestamp> Calendar::makeInstant(int year, int month, int day, int hour, int minute,
                                               double second) const {
    // resolve would roll bad fields over silently, so they are rejected first. The range of second
    // is tested through a negation so that NaN fails too.
    if (month < 1 || month > 12 || day < 1 || !isWallTime(hour, minute) ||
        !(second >= 0 && second < 60)) {
        return std::nullopt;
    }
    impl_->calendar->clear();
    // The month's length is asked with day 1 set; setting day 31 in April would roll into May.
    // resolve then clears the calendar again.
    impl_->calendar->set(year, month - 1, 1);
    UErrorCode status = U_ZERO_ERROR;
    if (day > impl_->calendar->getActualMaximum(UCAL_DATE, status)) {
        return std::nullopt;
    }
    return impl_->resolve(year, month, day, hour, minute, second);
}

std::string Calendar::format(Timestamp instant, std::string_view skeleton) const {
    icu::SimpleDateFormat& format = impl_->formatFor(skeleton);
    icu::UnicodeString text;
    format.format(toUDate(instant), text);
    return toUtf8(text);
}

std::string Calendar::weekdayName(Timestamp instant, TextWidth width) const {
    return format(instant, width == TextWidth::wide ? "EEEE" : "EEE");
}

std::string Calendar::weekdayName(Weekday weekday, TextWidth width) const {
    if (!isValidWeekday(weekday)) {
        return {};
    }
    if (!impl_->symbols) {
        UErrorCode status = U_ZERO_ERROR;
        impl_->symbols = std::make_unique<icu::DateFormatSymbols>(impl_->locale, status);
    }
    int32_t count = 0;
    // ICU's array holds Sunday at 1 and leaves slot 0 unused, so the weekday serves directly as
    // index.
    const icu::UnicodeString* names =
        impl_->symbols->getWeekdays(count, icu::DateFormatSymbols::FORMAT,
                                    width == TextWidth::wide ? icu::DateFormatSymbols::WIDE
                                                             : icu::DateFormatSymbols::ABBREVIATED);
    return weekday < count ? toUtf8(names[weekday]) : std::string{};
}

std::string Calendar::dayOfMonthText(Timestamp instant) const {
    return format(instant, "d");
}

std::string Calendar::monthName(Timestamp instant, TextWidth width) const {
    // L asks for the month name as it stands alone, which in some languages differs from the form
    // used inside a date.
    return format(instant, width == TextWidth::wide ? "LLLL" : "LLL");
}

std::string Calendar::yearText(Timestamp instant) const {
    return format(instant, "y");
}

std::string Calendar::hourText(Timestamp instant) const {
    // j stands for the locale's preferred hour cycle, 12 or 24 hours.
    return format(instant, "j");
}

std::string Calendar::hourMinuteText(Timestamp instant) const {
    return format(instant, "jmm");
}

std::string Calendar::shortTime(Timestamp instant) const {
    if (!impl_->shortTimeFormat) {
        impl_->shortTimeFormat.reset(
            icu::DateFormat::createTimeInstance(icu::DateFormat::kShort, impl_->locale));
        // createTimeInstance starts with the default zone of the process; this puts the calendar's
        // own zone in its place.
        impl_->shortTimeFormat->setCalendar(*impl_->calendar);
    }
    icu::UnicodeString text;
    impl_->shortTimeFormat->format(toUDate(instant), text);
    return toUtf8(text);
}

std::string Calendar::abbreviatedDate(Timestamp instant) const {
    return format(instant, "yMMMd");
}

std::string Calendar::relativeTime(Timestamp target, Timestamp now) const {
    UErrorCode status = U_ZERO_ERROR;
    if (!impl_->relative) {
        impl_->relative = std::make_unique<icu::RelativeDateTimeFormatter>(impl_->locale, status);
    }
    // The largest unit that counts at least one, as a whole number of it; under a week, days
    // and hours also tell the next smaller unit ("dentro de 1 día y 23 horas").
    const double delta = target - now;
    const double magnitude = std::fabs(delta);
    struct Unit {
        double seconds;
        URelativeDateTimeUnit unit;
        icu::MeasureUnit* (*measure)(UErrorCode&);
    };
    // Largest first, because the loop stops at the first fit, and adjacent, because the two-unit
    // text takes its smaller unit from the next row. Months and years are fixed at 30 and 365
    // days.
    static constexpr Unit units[] = {
        {365 * 86400.0, UDAT_REL_UNIT_YEAR, icu::MeasureUnit::createYear},
        {30 * 86400.0, UDAT_REL_UNIT_MONTH, icu::MeasureUnit::createMonth},
        {7 * 86400.0, UDAT_REL_UNIT_WEEK, icu::MeasureUnit::createWeek},
        {86400.0, UDAT_REL_UNIT_DAY, icu::MeasureUnit::createDay},
        {3600.0, UDAT_REL_UNIT_HOUR, icu::MeasureUnit::createHour},
        {60.0, UDAT_REL_UNIT_MINUTE, icu::MeasureUnit::createMinute},
    };
    double count = std::trunc(delta);
    URelativeDateTimeUnit unit = UDAT_REL_UNIT_SECOND;
    const Unit* found = nullptr;
    for (const Unit& u : units) {
        if (magnitude >= u.seconds) {
            count = std::trunc(delta / u.seconds);
            unit = u.unit;
            found = &u;
            break;
        }
    }
    icu::UnicodeString text;
    // The sign picks past or future. trunc turns -0.5 into -0.0, which ICU would word as past, so
    // zero is passed as plain 0.0.
    impl_->relative->formatNumeric(count == 0 ? 0.0 : count, unit, text, status);
    if (found == nullptr || (unit != UDAT_REL_UNIT_DAY && unit != UDAT_REL_UNIT_HOUR)) {
        return toUtf8(text);
    }
    // The two units as the locale lists them, in place of the single one.
    const Unit& smaller = *(found + 1);
    const double whole = std::fabs(count);
    // 169200 s is 1 day, and the remaining 82800 / 3600 gives 23 hours. Anything below the smaller
    // unit is dropped, and with less than one of it the single text stands.
    const double rest = std::trunc((magnitude - whole * found->seconds) / smaller.seconds);
    if (rest < 1 || U_FAILURE(status)) {
        return toUtf8(text);
    }
    if (!impl_->measures) {
        impl_->measures =
            std::make_unique<icu::MeasureFormat>(impl_->locale, UMEASFMT_WIDTH_WIDE, status);
    }
    // A Measure takes ownership of its unit, so a new one is created for each.
    const icu::Measure one[] = {icu::Measure(whole, found->measure(status), status)};
    const icu::Measure two[] = {icu::Measure(whole, found->measure(status), status),
                                icu::Measure(rest, smaller.measure(status), status)};
    icu::UnicodeString single;
    icu::UnicodeString both;
    icu::FieldPosition ignored;
    impl_->measures->formatMeasures(one, 1, single, ignored, status);
    impl_->measures->formatMeasures(two, 2, both, ignored, status);
    // Replacing just the single-unit phrase keeps the locale's words around it, such as "dentro
    // de". If the phrase does not occur in the text, the single-unit text is returned.
    const int32_t at = text.indexOf(single);
    if (U_FAILURE(status) || single.isEmpty() || at < 0) {
        return toUtf8(text);
    }
    text.replace(at, single.length(), both);
    return toUtf8(text);
}

} // namespace albrisa
