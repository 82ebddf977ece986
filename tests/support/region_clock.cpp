/*
 * Reads a locale's hour cycle and day periods from ICU and checks a displayed time against them.
 * The check reduces the text to its digits and compares those first, then looks for the day
 * period, and returns the first mismatch as a message. Nothing is parsed as a time, so separators
 * and word order do not matter.
 */
#include "support/region_clock.h"

#include <unicode/dtfmtsym.h>
#include <unicode/dtptngen.h>
#include <unicode/locid.h>

#include <cctype>
#include <memory>

namespace albrisa::test {

namespace {

std::string twoDigits(int n) {
    return (n < 10 ? "0" : "") + std::to_string(n);
}

std::string utf8(const icu::UnicodeString& text) {
    std::string out;
    text.toUTF8String(out);
    return out;
}

} // namespace

RegionClock regionClock(const char* locale) {
    UErrorCode status = U_ZERO_ERROR;
    const icu::Locale region(locale);
    const std::unique_ptr<icu::DateTimePatternGenerator> patterns(
        icu::DateTimePatternGenerator::createInstance(region, status));
    const icu::DateFormatSymbols symbols(region, status);
    // ICU calls pass an earlier failure along, so one test covers both objects. A failure yields
    // the defaults: a 24-hour clock with empty periods.
    if (U_FAILURE(status)) {
        return {};
    }
    const UDateFormatHourCycle cycle = patterns->getDefaultHourCycle(status);
    int32_t count = 0;
    const icu::UnicodeString* periods = symbols.getAmPmStrings(count);
    RegionClock clock;
    clock.twelveHour = cycle == UDAT_HOUR_CYCLE_11 || cycle == UDAT_HOUR_CYCLE_12;
    if (count >= 2) {
        clock.am = utf8(periods[0]);
        clock.pm = utf8(periods[1]);
    }
    return clock;
}

std::string clockMismatch(const std::string& text, int hour, int minute, const char* locale) {
    const RegionClock clock = regionClock(locale);
    // On a 12-hour clock 0 and 12 both show as 12, and 15 shows as 3; a 24-hour clock keeps the
    // hour.
    const int shown = clock.twelveHour && hour % 12 == 0 ? 12 : clock.twelveHour ? hour % 12 : hour;
    const std::string minutes = minute < 0 ? "" : twoDigits(minute);
    std::string digits;
    for (const char c : text) {
        // For 15:05 on a 12-hour clock, "3:05 PM" leaves "305" and "03:05 PM" leaves "0305"; both
        // match. The cast is needed because UTF-8 bytes can be negative as char.
        if (std::isdigit(static_cast<unsigned char>(c))) {
            digits += c;
        }
    }
    const std::string quoted = "\"" + text + "\"";
    if (digits != std::to_string(shown) + minutes && digits != twoDigits(shown) + minutes) {
        return quoted + " does not show " + std::to_string(hour) + ":" + minutes + " on a " +
               (clock.twelveHour ? "12" : "24") + "-hour clock";
    }
    const std::string& period = hour < 12 ? clock.am : clock.pm;
    if (clock.twelveHour && text.find(period) == std::string::npos) {
        return quoted + " lacks the day period \"" + period + "\"";
    }
    // An empty string is found in any text, so without the empty checks a region lacking day
    // periods would always mismatch.
    if (!clock.twelveHour && ((!clock.am.empty() && text.find(clock.am) != std::string::npos) ||
                              (!clock.pm.empty() && text.find(clock.pm) != std::string::npos))) {
        return quoted + " writes a day period on a 24-hour clock";
    }
    return {};
}

} // namespace albrisa::test
