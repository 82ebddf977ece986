/*
 * Prints what the alarm model concludes from a state document at one moment, as a single line of
 * JSON. planCommand declares the options and returns the work; when run, plan() loads the state,
 * time and calendar through documentQuery and passes those same three values to the model's
 * functions, so the parts of the answer describe the same moment. It only converts and prints: the
 * rules themselves live in the model.
 */
#include "albrisactl/command_line.h"
#include "albrisactl/commands.h"

#include "model/alarm_plan.h"

#include <CLI/CLI.hpp>
#include <nlohmann/json.hpp>

#include <cmath>
#include <iostream>
#include <memory>

namespace albrisa::ctl {

namespace {

using nlohmann::json;

// No time becomes null. A whole number of seconds is written as an integer, so 800000000.0 prints
// as 800000000 and not with ".0", while 0.5 keeps its fraction. Below 9e15, which is under 2^53, a
// double holds each whole number exactly, so the cast loses nothing.
json timestampJson(std::optional<Timestamp> t) {
    if (!t) {
        return nullptr;
    }
    if (std::trunc(t->seconds) == t->seconds && std::fabs(t->seconds) < 9e15) {
        return static_cast<long long>(t->seconds);
    }
    return t->seconds;
}

// The weekly alarms, override, active session and dismissable occurrence at a time, as JSON.
int plan(const QueryArguments& arguments) {
    auto query = documentQuery("plan", arguments);
    // The error is itself the exit status, and nothing is printed on standard output.
    if (!query) {
        return query.error();
    }
    const AlbrisaState& state = query->state;
    const Timestamp now = query->now;
    const Calendar& calendar = query->calendar;

    json planList = json::array();
    for (const auto& [weekday, plan] : plans(state, now, calendar)) {
        json entry = {{"weekday", weekday},
                      {"hour", plan.time.hour},
                      {"minute", plan.time.minute},
                      {"fireDate", timestampJson(plan.fireDate)}};
        // The key is left out when nothing is skipped, whereas activeSession below is always
        // written, as null when there is none.
        if (plan.skipped) {
            entry["skipped"] = timestampJson(plan.skipped);
        }
        planList.push_back(std::move(entry));
    }
    json session = nullptr;
    if (const auto active = activeSession(state, now, calendar)) {
        session = {{"occurrence", timestampJson(active->occurrence)}, {"isTest", active->isTest}};
    }
    const json result = {
        {"plans", std::move(planList)},
        {"activeOverride", timestampJson(activeOverride(state, now))},
        {"nextFireDate", timestampJson(nextFireDate(state, now, calendar))},
        {"nextDismissedOccurrence", timestampJson(nextDismissedOccurrence(state, now, calendar))},
        {"activeSession", std::move(session)},
        {"dismissableOccurrence", timestampJson(dismissableOccurrence(state, now, calendar))},
    };
    std::cout << result.dump() << '\n';
    return 0;
}

} // namespace

Command planCommand(CLI::App& command) {
    // Parsing fills these arguments after this function has returned, so they live on the heap and
    // the returned work shares their ownership. A local variable would leave the options writing
    // to a dead object.
    auto arguments = std::make_shared<QueryArguments>();
    addQueryArguments(command, *arguments);
    return [arguments] { return plan(*arguments); };
}

} // namespace albrisa::ctl
