#pragma once

#include "model/calendar.h"

#include <string>

namespace albrisa {

// The Spanish locale for the user's region, from the first set of LC_ALL, LC_TIME and LANG:
// "es_MX" for "es_MX.UTF-8" or "en_MX", "es_ES" when no region is known.
std::string spanishLocaleFor(const char* lcAll, const char* lcTime, const char* lang);

// The system's current zone (TZ or /etc/localtime, read now) with the Spanish locale of the
// environment. A zone change is followed by calling it again.
Calendar currentCalendar();

} // namespace albrisa
