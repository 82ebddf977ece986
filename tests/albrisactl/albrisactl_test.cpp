// Runs the albrisactl binary as a user would and checks what it prints and how it exits.
#include "model/state_document.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

using nlohmann::json;
namespace fs = std::filesystem;

struct Result {
    int status = -1;
    std::string out;
    std::string err;
};

std::string quoted(const std::string& text) {
    std::string result = "'";
    for (char c : text) {
        result += c == '\'' ? std::string("'\\''") : std::string(1, c);
    }
    return result + "'";
}

std::string slurp(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

const fs::path sourceDir = ALBRISA_TEST_SOURCE_DIR;
const std::string workedExample = (sourceDir / "tests/model/fixtures/worked_example.json").string();

// Runs albrisactl with the arguments and standard input; the zone and locale of the machine do
// not leak in.
Result albrisactl(const std::vector<std::string>& args, const std::string& input = "") {
    const fs::path dir =
        fs::temp_directory_path() /
        ("albrisactl-test-" + std::to_string(::getpid()) + "-" + std::to_string(std::rand()));
    fs::create_directories(dir);
    std::ofstream(dir / "in", std::ios::binary) << input;
    std::string command = "LC_ALL=es_ES.UTF-8 TZ=UTC " + quoted(ALBRISACTL_PATH);
    for (const std::string& arg : args) {
        command += " " + quoted(arg);
    }
    command += " <" + quoted((dir / "in").string()) + " >" + quoted((dir / "out").string()) +
               " 2>" + quoted((dir / "err").string());
    const int raw = std::system(command.c_str());
    Result result{WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, slurp(dir / "out"), slurp(dir / "err")};
    fs::remove_all(dir);
    return result;
}

TEST(Albrisactl, DecodePrintsTheCanonicalDocumentFromAFileOrStandardInput) {
    const auto expected = albrisa::decodeStateDocument(slurp(workedExample));
    ASSERT_TRUE(expected);
    const std::string canonical = albrisa::encodeStateDocument(*expected) + "\n";

    const Result fromFile = albrisactl({"decode", workedExample});
    EXPECT_EQ(fromFile.status, 0) << fromFile.err;
    EXPECT_EQ(fromFile.out, canonical);

    const Result fromInput = albrisactl({"decode", "-"}, slurp(workedExample));
    EXPECT_EQ(fromInput.status, 0);
    EXPECT_EQ(fromInput.out, canonical);
}

TEST(Albrisactl, BadInputExitsTwoWithAMessage) {
    struct Case {
        std::vector<std::string> args;
        std::string input;
        std::string message;
    };
    const std::vector<Case> cases{
        {{"decode"}, "{\"history\": [{}]}", "unreadable"},
        {{"plan", "-", "--now", "0", "--tz", "Europe/Madrid"}, "[]", "unreadable"},
        {{"plan", workedExample, "--now", "0", "--tz", "Mars/Olympus"}, "", "Mars/Olympus"},
        {{"plan", workedExample, "--tz", "Europe/Madrid"}, "", "--now"},
        {{"plan", workedExample, "--now", "ayer", "--tz", "UTC"}, "", "ayer"},
        {{"decode", "/nonexistent/state.json"}, "", "/nonexistent/state.json"},
        {{"stats", workedExample, "--period", "decade", "--now", "0", "--tz", "UTC"}, "", "decade"},
        {{"sounds", "--from", "2026-02-30", "--days", "3", "--tz", "UTC"}, "", "2026-02-30"},
        {{"problems", "--seed", "7", "--difficulty", "4"}, "", "difficulty"},
        {{"snooze"}, "", "snooze"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.front() + " " + c.message);
        const Result result = albrisactl(c.args, c.input);
        EXPECT_EQ(result.status, 2);
        EXPECT_NE(result.err.find(c.message), std::string::npos) << result.err;
        EXPECT_TRUE(result.out.empty()) << result.out;
    }
}

TEST(Albrisactl, PlanExplainsTheWorkedExampleWeek) {
    // Monday 5 January 2026 was dismissed; at 06:00 the next alarm is Tuesday's 07:30.
    const Result monday = albrisactl(
        {"plan", workedExample, "--now", "2026-01-05T06:00+01:00", "--tz", "Europe/Madrid"});
    ASSERT_EQ(monday.status, 0) << monday.err;
    const json plan = json::parse(monday.out);
    ASSERT_EQ(plan["plans"].size(), 5u);
    for (std::size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(plan["plans"][i]["weekday"], int(i) + 2);
    }
    EXPECT_EQ(plan["plans"][0]["skipped"], 789284700);
    EXPECT_EQ(plan["plans"][0]["fireDate"], 789889500);
    EXPECT_FALSE(plan["plans"][1].contains("skipped"));
    EXPECT_EQ(plan["nextFireDate"], 789373800);
    EXPECT_EQ(plan["nextDismissedOccurrence"], 789284700);
    EXPECT_TRUE(plan["activeOverride"].is_null());
    EXPECT_TRUE(plan["activeSession"].is_null());
    EXPECT_TRUE(plan["dismissableOccurrence"].is_null());

    // Tuesday at 06:00, an hour and a half before it, the alarm may be dismissed; at 07:31
    // its wake is in progress.
    const Result early =
        albrisactl({"plan", workedExample, "--now", "789370200", "--tz", "Europe/Madrid"});
    EXPECT_EQ(json::parse(early.out)["dismissableOccurrence"], 789373800);
    const Result ringing = albrisactl(
        {"plan", workedExample, "--now", "2026-01-06T07:31+01:00", "--tz", "Europe/Madrid"});
    const json session = json::parse(ringing.out)["activeSession"];
    EXPECT_EQ(session["occurrence"], 789373800);
    EXPECT_EQ(session["isTest"], false);
}

TEST(Albrisactl, StatsSummariseTheHistory) {
    const Result result = albrisactl({"stats", workedExample, "--period", "always", "--now",
                                      "2026-01-10T12:00+01:00", "--tz", "Europe/Madrid"});
    ASSERT_EQ(result.status, 0) << result.err;
    const json stats = json::parse(result.out);
    EXPECT_EQ(stats["samples"], 1);
    EXPECT_EQ(stats["summaries"]["alarmTime"]["average"], 405.0);
    EXPECT_EQ(stats["summaries"]["offTime"]["average"], 407.0);
    EXPECT_EQ(stats["summaries"]["timeToOff"]["average"], 2.0);
    EXPECT_TRUE(stats["trends"].contains("wholeWeek"));
    EXPECT_TRUE(stats["trends"].contains("byWeekday"));
}

TEST(Albrisactl, SoundsGiveEachDayOneSoundOfTheCatalogue) {
    const Result result =
        albrisactl({"sounds", "--from", "2026-12-16", "--days", "14", "--tz", "Europe/Madrid",
                    "--resources", (sourceDir / "resources").string()});
    ASSERT_EQ(result.status, 0) << result.err;
    std::istringstream lines(result.out);
    std::string line;
    std::vector<std::string> files;
    while (std::getline(lines, line)) {
        std::vector<std::string> fields;
        std::istringstream columns(line);
        for (std::string field; std::getline(columns, field, '\t');) {
            fields.push_back(field);
        }
        ASSERT_EQ(fields.size(), 4u) << line;
        files.push_back(fields[2]);
    }
    ASSERT_EQ(files.size(), 14u);
    EXPECT_TRUE(result.out.starts_with("2026-12-16\t"));
    for (std::size_t i = 1; i < files.size(); ++i) {
        EXPECT_NE(files[i], files[i - 1]);
    }
}

TEST(Albrisactl, ProblemsAreTheSameForTheSameSeed) {
    const std::vector<std::string> args{"problems", "--seed",      "2026",       "--difficulty",
                                        "2",        "--fractions", "0.1,0.5,0.9"};
    const Result first = albrisactl(args);
    ASSERT_EQ(first.status, 0) << first.err;
    EXPECT_EQ(albrisactl(args).out, first.out);
    EXPECT_EQ(std::count(first.out.begin(), first.out.end(), '\n'), 4);
    EXPECT_EQ(std::count(first.out.begin(), first.out.end(), '\t'), 4);
}

} // namespace
