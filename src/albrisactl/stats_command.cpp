/*
 * Prints how a history of wake-ups looks over a chosen period, as one line of JSON. stats() checks
 * the period, loads the document, and picks the samples of that period once; every summary and
 * trend is computed from that same list, so their figures can be compared. The helpers above it
 * only turn the results into JSON, with null where there is no value.
 */
#include "albrisactl/command_line.h"
#include "albrisactl/commands.h"

#include "stats/wake_statistics.h"
#include "stats/wake_trend.h"

#include <CLI/CLI.hpp>
#include <nlohmann/json.hpp>

#include <cmath>
#include <iostream>
#include <memory>

namespace albrisa::ctl {

namespace {

using nlohmann::json;

// Whole seconds are written as an integer and others as a decimal number: 778000000.0 gives
// 778000000, and 778000000.5 stays as it is. The bound of 9e15 lies under 2^53, where whole
// doubles are still exact, and well inside long long.
json timestampJson(Timestamp t) {
    if (std::trunc(t.seconds) == t.seconds && std::fabs(t.seconds) < 9e15) {
        return static_cast<long long>(t.seconds);
    }
    return t.seconds;
}

// A missing summary becomes null instead of being dropped, so each measure keeps its key in the
// output.
json summaryJson(const std::optional<WakeSummary>& summary) {
    if (!summary) {
        return nullptr;
    }
    return {{"average", summary->average},
            {"p10", summary->p10},
            {"p50", summary->p50},
            {"p90", summary->p90},
            {"count", summary->count}};
}

json trendJson(const WakeTrend& trend) {
    json points = json::array();
    for (const WakePoint& point : trend.points) {
        json entry = {{"date", timestampJson(point.date)}, {"minute", point.minute}};
        // Only points that have a weekday get the key. The order of these assignments does not
        // show, as nlohmann::json sorts an object's keys.
        if (point.weekday) {
            entry["weekday"] = *point.weekday;
        }
        entry["count"] = point.count;
        points.push_back(std::move(entry));
    }
    // Both sides of the conditional are wrapped in json because they need a common type.
    return {{"resolution", resolutionName(trend.resolution)},
            {"average", trend.average ? json(*trend.average) : json(nullptr)},
            {"points", std::move(points)}};
}

// Holds the shared query options next to the period, so that one allocation covers everything the
// parser writes.
struct StatsArguments {
    QueryArguments query;
    std::string period;
};

// Samples, summaries and trends of the history over a period, as JSON.
int stats(const StatsArguments& arguments) {
    // Checked before documentQuery, so an unknown period is reported without reading the document
    // first.
    const auto period = statsPeriodFromRaw(arguments.period);
    if (!period) {
        return fail("stats: unknown period " + arguments.period + " (always, year, month or week)");
    }
    auto query = documentQuery("stats", arguments.query);
    if (!query) {
        return query.error();
    }
    const auto& state = query->state;
    const auto now = query->now;
    const auto& calendar = query->calendar;

    const std::vector<WakeSample> samples =
        WakeStatistics::samples(state.history, *period, now, calendar);
    json summaries = json::object();
    // Goes through the same measures as the trends below, so both objects have the same set of
    // measure names.
    for (const WakeMeasure measure : allWakeMeasures) {
        summaries[std::string(measureName(measure))] =
            summaryJson(WakeStatistics::summary(samples, measure));
    }
    json trends = json::object();
    // The result is nested by grouping and then by measure: each of the two groupings holds one
    // trend for every measure.
    for (const StatsGrouping grouping : {StatsGrouping::wholeWeek, StatsGrouping::byWeekday}) {
        json byMeasure = json::object();
        for (const WakeMeasure measure : allWakeMeasures) {
            byMeasure[std::string(measureName(measure))] =
                trendJson(WakeStatistics::trend(samples, measure, grouping, calendar));
        }
        trends[std::string(rawText(grouping))] = std::move(byMeasure);
    }
    const json result = {
        {"samples", samples.size()},
        {"summaries", std::move(summaries)},
        {"trends", std::move(trends)},
    };
    std::cout << result.dump() << '\n';
    return 0;
}

} // namespace

Command statsCommand(CLI::App& command) {
    // Must outlive this function, because parsing fills it later; the returned work keeps the last
    // share of it.
    auto arguments = std::make_shared<StatsArguments>();
    addQueryArguments(command, arguments->query);
    command
        .add_option("--period", arguments->period,
                    "Period of the history: always, year, month or week")
        ->type_name("P")
        ->required();
    return [arguments] { return stats(*arguments); };
}

} // namespace albrisa::ctl
