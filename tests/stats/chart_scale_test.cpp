/*
 * Checks how a set of values becomes the low end, high end and step of a chart axis. The spread of
 * the values picks the step, a third of a step is added on both sides, and the ends then move
 * outwards to multiples of the step.
 */
#include "stats/chart_scale.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace albrisa {
namespace {

TEST(ChartScale, RoundStepsWithAThirdOfAStepOfRoom) {
    struct Case {
        const char* name;
        std::vector<double> values;
        WakeMeasure measure;
        ChartScale expected;
    };
    const auto toOff = WakeMeasure::timeToOff;
    const auto clock = WakeMeasure::alarmTime;
    // For clock values 400 and 430 the step is 15, so the room is 5: 395 goes down to 390 and 435
    // is already a multiple. Durations stop at 0, as 0.2 and 12 show, while unfolded clock values
    // may start at -15.
    const Case cases[] = {
        {"no values", {}, toOff, {0, 60, 15}},
        {"no clock values", {}, WakeMeasure::offTime, {0, 60, 15}},
        {"durations 3 and 9", {3, 9}, toOff, {2, 10, 2}},
        {"clock 400 and 430", {400, 430}, clock, {390, 435, 15}},
        {"one short duration", {0.5}, toOff, {0, 1, 1}},
        {"durations near 0 never go below it", {0.2, 12}, toOff, {0, 15, 5}},
        {"spread of exactly four hours", {0, 240}, toOff, {0, 300, 60}},
        {"spread beyond four hours: whole hours", {0, 300}, toOff, {0, 360, 120}},
        {"spread of ten hours", {5, 605}, toOff, {0, 720, 180}},
        {"clock around midnight, unfolded", {-10, 10}, clock, {-15, 15, 15}},
        {"clock spread 60", {420, 480}, clock, {405, 495, 15}},
        {"clock spread 61", {420, 481}, clock, {390, 510, 30}},
        {"clock spread 180", {300, 480}, clock, {270, 510, 30}},
        {"clock spread 181", {300, 481}, clock, {240, 540, 60}},
        {"clock spread 480", {300, 780}, clock, {240, 840, 60}},
        {"clock spread 481", {300, 781}, clock, {240, 840, 120}},
        {"values that are not numbers are left out",
         {NAN, 400, 430, INFINITY},
         clock,
         {390, 435, 15}},
        {"only values that are not numbers", {NAN}, toOff, {0, 60, 15}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(WakeStatistics::chartScale(c.values, c.measure), c.expected);
    }
}

} // namespace
} // namespace albrisa
