#include "command_line.h"

#include "model/alarm_plan.h"
#include "model/state_document.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <iostream>

namespace albrisa::ctl {

namespace {

using nlohmann::json;

json timestampJson(std::optional<Timestamp> t) {
    if (!t) {
        return nullptr;
    }
    if (std::trunc(t->seconds) == t->seconds && std::fabs(t->seconds) < 9e15) {
        return static_cast<long long>(t->seconds);
    }
    return t->seconds;
}

} // namespace

int planCommand(Arguments args) {
    const auto parsed = parseArguments(args, {"now", "tz"});
    if (!parsed) {
        return fail("plan: " + parsed.error());
    }
    if (parsed->positional.size() > 1) {
        return fail("plan: at most one document");
    }
    const auto nowText = parsed->option("now");
    const auto zone = parsed->option("tz");
    if (!nowText || !zone) {
        return fail("plan: --now T and --tz ZONE are required");
    }
    const auto now = parseTime(*nowText);
    if (!now) {
        return fail("plan: " + now.error());
    }
    const auto calendar = calendarForZone(*zone);
    if (!calendar) {
        return fail("plan: " + calendar.error());
    }
    const auto bytes = readInput(parsed->positional.empty()
                                     ? std::nullopt
                                     : std::optional<std::string>(parsed->positional.front()));
    if (!bytes) {
        return fail("plan: " + bytes.error());
    }
    const auto state = decodeStateDocument(*bytes);
    if (!state) {
        std::cerr << "unreadable\n";
        return 2;
    }

    json planList = json::array();
    for (const auto& [weekday, plan] : plans(*state, *now, *calendar)) {
        json entry = {{"weekday", weekday},
                      {"hour", plan.time.hour},
                      {"minute", plan.time.minute},
                      {"fireDate", timestampJson(plan.fireDate)}};
        if (plan.skipped) {
            entry["skipped"] = timestampJson(plan.skipped);
        }
        planList.push_back(std::move(entry));
    }
    json session = nullptr;
    if (const auto active = activeSession(*state, *now, *calendar)) {
        session = {{"occurrence", timestampJson(active->occurrence)}, {"isTest", active->isTest}};
    }
    const json result = {
        {"plans", std::move(planList)},
        {"activeOverride", timestampJson(activeOverride(*state, *now))},
        {"nextFireDate", timestampJson(nextFireDate(*state, *now, *calendar))},
        {"nextDismissedOccurrence",
         timestampJson(nextDismissedOccurrence(*state, *now, *calendar))},
        {"activeSession", std::move(session)},
        {"dismissableOccurrence", timestampJson(dismissableOccurrence(*state, *now, *calendar))},
    };
    std::cout << result.dump() << '\n';
    return 0;
}

} // namespace albrisa::ctl
