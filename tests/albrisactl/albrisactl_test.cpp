// Runs the albrisactl binary as a user would and checks what it prints and how it exits.
#include "model/state_document.h"
#include "support/fixture_path.h"
#include "support/temporary_directory.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

// Tests drive the command-line program as a separate process: a helper writes the input to a
// temporary file, forks, points the child's standard streams at files, waits for it and hands back
// its exit status or signal with both outputs. The tests then compare those outputs with what the
// linked model library gives, or with values worked out for a fixture document. The environment is
// copied from this process but with the locale and zone fixed, so results do not depend on the
// machine. Runs share no state except files that a test itself creates and passes by path.
extern char** environ;

namespace {

using albrisa::test::fileBytes;
using albrisa::test::TemporaryDirectory;
using nlohmann::json;
using namespace std::literals;

// A normal exit leaves signal at 0, and an end by signal leaves status at -1, so a test that
// expects a given status also fails when the run crashed or timed out.
struct Result {
    int status = -1; // the exit status; -1 when a signal ended the run
    int signal = 0;
    std::string out;
    std::string err;
};

const std::string workedExample =
    albrisa::test::sourcePath("tests/model/fixtures/worked_example.json").string();

// This process's environment without the zone and locale, which are pinned instead.
std::vector<std::string> pinnedEnvironment() {
    // The LANG prefix also drops LANGUAGE, while "TZ=" keeps its equals sign so that only that
    // variable goes and others such as TZDIR stay. Removing the old entries first leaves one value
    // for each name, as a duplicate would make the one in force depend on the reader.
    std::vector<std::string> variables;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        const std::string_view variable(*entry);
        if (!variable.starts_with("LC_") && !variable.starts_with("LANG") &&
            !variable.starts_with("TZ=")) {
            variables.emplace_back(variable);
        }
    }
    // LC_ALL outranks the other locale variables. The zone is deliberately not the one most tests
    // pass in --tz, so a calculation that used the process's zone instead of the option would give
    // other times.
    variables.emplace_back("LC_ALL=es_ES.UTF-8");
    variables.emplace_back("TZ=UTC");
    return variables;
}

// The result points into the strings' own buffers, so the vector must outlive it and must not be
// changed meanwhile: even a reallocation moves short strings, whose characters can lie inside the
// string object. The parameter is not const because execve takes pointers to mutable characters.
std::vector<char*> pointers(std::vector<std::string>& texts) {
    std::vector<char*> result;
    for (std::string& text : texts) {
        result.push_back(text.data());
    }
    // execve finds the end of both lists by this null pointer.
    result.push_back(nullptr);
    return result;
}

// Runs albrisactl with the arguments and standard input, within an address-space limit in bytes
// when one is given. A run that hangs is ended by SIGALRM after 30 seconds.
Result albrisactl(const std::vector<std::string>& args, std::string_view input = "",
                  rlim_t addressSpace = RLIM_INFINITY) {
    // Output goes to files and not to pipes, so the child cannot block on a full pipe while the
    // parent does nothing but wait for it.
    const TemporaryDirectory dir;
    dir.write("in", input);
    const std::string in = (dir.path() / "in").string();
    const std::string out = (dir.path() / "out").string();
    const std::string err = (dir.path() / "err").string();
    // The path serves both as the program to execute and as its argv[0]; the caller's arguments
    // follow it.
    std::vector<std::string> argTexts{ALBRISACTL_PATH};
    argTexts.insert(argTexts.end(), args.begin(), args.end());
    std::vector<std::string> environment = pinnedEnvironment();
    // Both pointer lists are built before the fork, so the child has nothing left to allocate and
    // goes straight from system calls to execve.
    const std::vector<char*> argv = pointers(argTexts);
    const std::vector<char*> envp = pointers(environment);

    const pid_t child = ::fork();
    if (child == 0) {
        ::dup2(::open(in.c_str(), O_RDONLY), STDIN_FILENO);
        ::dup2(::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600), STDOUT_FILENO);
        ::dup2(::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600), STDERR_FILENO);
        // Set in the child alone, so the test process keeps its own limit. It survives execve and
        // therefore also covers loading the program: a limit that is too small can end the run
        // before main starts.
        if (addressSpace != RLIM_INFINITY) {
            const rlimit limit{addressSpace, addressSpace};
            ::setrlimit(RLIMIT_AS, &limit);
        }
        ::alarm(30);
        ::execve(argv[0], argv.data(), envp.data());
        ::_exit(127);
    }
    // waitpid packs the exit status and the signal into one integer, which the macros below take
    // apart. The timeout shows up as SIGALRM in signal, and a failed execve as status 127.
    int raw = 0;
    ::waitpid(child, &raw, 0);
    Result result;
    if (WIFEXITED(raw)) {
        result.status = WEXITSTATUS(raw);
    } else if (WIFSIGNALED(raw)) {
        result.signal = WTERMSIG(raw);
    }
    // Read only after the child has ended, when both files are complete, and before the temporary
    // directory goes out of scope.
    result.out = fileBytes(out);
    result.err = fileBytes(err);
    return result;
}

TEST(Albrisactl, DecodePrintsTheCanonicalDocumentFromAFileOrStandardInput) {
    // The expected text comes from the library's own decoder and encoder, so this checks that the
    // command passes the document through them unaltered and adds one newline, not that the
    // encoding itself is right.
    const auto expected = albrisa::decodeStateDocument(fileBytes(workedExample));
    ASSERT_TRUE(expected);
    const std::string canonical = albrisa::encodeStateDocument(*expected) + "\n";

    const Result fromFile = albrisactl({"decode", workedExample});
    EXPECT_EQ(fromFile.status, 0) << fromFile.err;
    EXPECT_EQ(fromFile.out, canonical);

    const Result fromInput = albrisactl({"decode", "-"}, fileBytes(workedExample));
    EXPECT_EQ(fromInput.status, 0);
    EXPECT_EQ(fromInput.out, canonical);
}

TEST(Albrisactl, HelpListsEveryCommandAndItsOptions) {
    struct Case {
        std::vector<std::string> args;
        std::vector<std::string> mentions;
    };
    const std::vector<std::string> everyCommand{"decode",   "plan",  "sounds",
                                                "problems", "stats", "help"};
    const std::vector<std::string> query{"FILE", "--now", "--tz"};
    // Help must win over everything else on the line: in the case with "ayer", --now has a value
    // that is an error without --help, yet the run must exit 0 with nothing on standard error.
    const std::vector<Case> cases{
        {{"--help"}, everyCommand},
        {{"-h"}, everyCommand},
        {{"help"}, everyCommand},
        {{"decode", "--help"}, {"FILE"}},
        {{"plan", "--help"}, query},
        {{"help", "plan"}, query},
        {{"plan", "-", "--now", "ayer", "--help"}, query},
        {{"stats", "--help"}, {"FILE", "--now", "--tz", "--period"}},
        {{"sounds", "--help"}, {"--from", "--days", "--tz", "--resources"}},
        {{"problems", "--help"}, {"--seed", "--difficulty", "--fractions"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.front() + " " + c.args.back());
        const Result result = albrisactl(c.args);
        EXPECT_EQ(result.status, 0);
        EXPECT_EQ(result.err, "");
        EXPECT_NE(result.out.find("Usage: albrisactl"), std::string::npos) << result.out;
        for (const std::string& mention : c.mentions) {
            EXPECT_NE(result.out.find(mention), std::string::npos) << mention;
        }
    }
}

TEST(Albrisactl, BadInputExitsTwoWithAMessage) {
    const TemporaryDirectory dir;
    const std::string directory = dir.path().string();
    const std::string fifo = (dir.path() / "fifo").string();
    // Opening a FIFO for reading waits until there is a writer, and here there is none. The
    // command has to refuse it without waiting, or the run ends by SIGALRM with status -1 and not
    // 2.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string tooLarge = (dir.path() / "large.json").string();
    // One byte over the limit: 16777215 spaces and the two bytes of {} make 16777217. Leading
    // spaces are valid JSON, so size is the only reason to refuse this document.
    const std::string largeDocument =
        std::string(albrisa::maximumStateDocumentSize - 1, ' ') + "{}";
    albrisa::test::writeFileBytes(tooLarge, largeDocument);
    const std::string afterNul = (dir.path() / "nul.json").string();
    // The sv suffix keeps the bytes from the NUL onwards, which a plain literal would lose when
    // read as a C string. What precedes the NUL is a complete document, so a reader that stopped
    // there would wrongly accept the file.
    albrisa::test::writeFileBytes(afterNul, "{\"settings\":{\"isEnabled\":true}}\0 x"sv);
    // Well formed apart from its 50,000 fraction digits, so the length of the fraction is what
    // gets it refused.
    const std::string longFraction = "2026-01-05T06:45:00." + std::string(50'000, '1') + "Z";

    struct Case {
        std::vector<std::string> args;
        std::string input;
        std::string message;
        // Left empty for errors in a value or a file, which must print a single line; when set,
        // three lines are expected.
        std::string usage = {}; // for a usage error, the command whose usage line follows
    };
    std::vector<Case> cases{
        {{"decode"}, "{\"history\": [{}]}", "unreadable"},
        {{"plan", "-", "--now", "0", "--tz", "Europe/Madrid"}, "[]", "unreadable"},
        {{"plan", workedExample, "--now", "0", "--tz", "Mars/Olympus"}, "", "Mars/Olympus"},
        {{"plan", workedExample, "--tz", "Europe/Madrid"}, "", "--now", "albrisactl plan"},
        {{"plan", workedExample, "--now", "ayer", "--tz", "UTC"}, "", "ayer"},
        {{"plan", workedExample, "--now", longFraction, "--tz", "UTC"}, "", "not a time"},
        {{"plan", workedExample, "--now", "2026-01-05T06:45+99:99", "--tz", "UTC"},
         "",
         "not a valid offset"},
        {{"plan", workedExample, workedExample, "--now", "0", "--tz", "UTC"},
         "",
         "not expected",
         "albrisactl plan"},
        {{"plan", workedExample, "-", "--now", "0", "--tz", "UTC"},
         "",
         "not expected",
         "albrisactl plan"},
        {{"plan", workedExample, "--now", "0", "--tz", "UTC", "--bogus"},
         "",
         "plan: unknown option --bogus",
         "albrisactl plan"},
        // Unknown, not the missing --now, is what is wrong with what was typed.
        {{"plan", workedExample, "--bogus", "--tz", "UTC"},
         "",
         "plan: unknown option --bogus",
         "albrisactl plan"},
        {{"decode", "/nonexistent/state.json"},
         "",
         "cannot open /nonexistent/state.json: no such file"},
        {{"decode", directory}, "", "cannot open " + directory + ": is a directory"},
        {{"decode", "/dev/zero"}, "", "cannot open /dev/zero: not a regular file"},
        {{"decode", fifo}, "", "cannot open " + fifo + ": not a regular file"},
        {{"decode", tooLarge}, "", "more than 16777216 bytes"},
        {{"decode", "-"}, largeDocument, "standard input has more than 16777216 bytes"},
        {{"decode", afterNul}, "", "unreadable"},
        {{"stats", workedExample, "--period", "decade", "--now", "0", "--tz", "UTC"}, "", "decade"},
        {{"sounds", "--from", "2026-02-30", "--days", "3", "--tz", "UTC"}, "", "2026-02-30"},
        {{"problems", "--seed", "7", "--difficulty", "4"}, "", "difficulty"},
        {{"problems", "--seed"}, "", "--seed", "albrisactl problems"},
        {{"snooze"}, "", "unknown subcommand snooze", "albrisactl"},
        {{"--bogus"}, "", "unknown option --bogus", "albrisactl"},
        {{"help", "snooze"}, "", "snooze", "albrisactl"},
        {{}, "", "subcommand", "albrisactl"},
    };
    // Root reads any file whatever its permissions.
    if (::geteuid() != 0) {
        const std::string locked = (dir.path() / "locked.json").string();
        albrisa::test::writeFileBytes(locked, "{}");
        ASSERT_EQ(::chmod(locked.c_str(), 0), 0);
        cases.push_back({{"decode", locked}, "", "cannot open " + locked + ": permission denied"});
    }
    for (const Case& c : cases) {
        // The empty check matters for the case without arguments, where front() would be
        // undefined.
        SCOPED_TRACE((c.args.empty() ? "" : c.args.front()) + " " + c.message);
        const Result result = albrisactl(c.args, c.input);
        EXPECT_EQ(result.status, 2);
        EXPECT_NE(result.err.find(c.message), std::string::npos) << result.err;
        EXPECT_TRUE(result.out.empty()) << result.out;
        if (c.usage.empty()) {
            EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1) << result.err;
            continue;
        }
        // As GNU tools print a usage error: the error, the usage line and where the help is.
        std::vector<std::string> lines;
        std::istringstream err(result.err);
        for (std::string line; std::getline(err, line);) {
            lines.push_back(line);
        }
        // An assertion that stops the test, because the lines are indexed next.
        ASSERT_EQ(lines.size(), 3U) << result.err;
        EXPECT_TRUE(lines[0].starts_with("albrisactl: ")) << lines[0];
        EXPECT_TRUE(lines[1].starts_with("Usage: " + c.usage + " [OPTIONS]")) << lines[1];
        EXPECT_EQ(lines[2], "Try '" + c.usage + " --help' for more information.");
    }
}

// Running out of memory while reading a document ends as "unreadable", never in an abort. The
// address-space limit grows a MiB at a time from where a tiny document just decodes, so some
// runs run out in the middle of reading the large one.
TEST(Albrisactl, RunningOutOfMemoryWhileReadingIsUnreadable) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "AddressSanitizer cannot run under an address-space limit";
#endif
    const TemporaryDirectory dir;
    // A single history entry, repeated below to make a document that is large but valid.
    const std::string wake = R"({"occurrence":789284700,"completedAt":789284820,"solved":14,)"
                             R"("mistakes":2,"isTest":false,"sound":"Amanecer"})";
    std::string document = R"({"history":[)" + wake;
    // The comma goes before each further entry, so closing the brackets afterwards gives valid
    // JSON. An entry with its comma is 108 bytes, which makes some 37,000 entries, and the total
    // stays well below the size limit, so size cannot be why the document is refused.
    while (document.size() < 4'000'000) {
        document += "," + wake;
    }
    document += "]}";
    const std::string large = (dir.path() / "large.json").string();
    const std::string small = (dir.path() / "small.json").string();
    albrisa::test::writeFileBytes(large, document);
    albrisa::test::writeFileBytes(small, "{}");
    const auto decode = [](const std::string& file, rlim_t mebibytes) {
        // Shifting by 20 turns MiB into the bytes that the limit is given in.
        return albrisactl({"decode", file}, "", mebibytes << 20);
    };

    rlim_t tooLittle = 1;
    rlim_t enough = 4096;
    // The search below relies on its upper bound working, so that is checked first; the lower
    // bound of 1 MiB is assumed to fail and is never run.
    ASSERT_EQ(decode(small, enough).status, 0);
    while (enough - tooLittle > 1) {
        // Bisection: enough always decodes the small file, and the range halves until the two are
        // neighbours. The first middle is (1 + 4096) / 2 = 2048; success there makes enough 2048,
        // failure makes tooLittle 2048. About a dozen runs settle it. The conditional below
        // selects which variable is assigned.
        const rlim_t middle = (tooLittle + enough) / 2;
        (decode(small, middle).status == 0 ? enough : tooLittle) = middle;
    }

    int unreadable = 0;
    for (rlim_t limit = enough; limit < enough + 1024; ++limit) {
        SCOPED_TRACE(std::to_string(limit) + " MiB");
        const Result result = decode(large, limit);
        // An uncaught allocation failure would abort the program and appear here as a signal.
        ASSERT_EQ(result.signal, 0) << result.err;
        // The first limit under which the large document decodes ends the climb, as more memory
        // would show nothing new.
        if (result.status == 0) {
            break;
        }
        ASSERT_EQ(result.status, 2) << result.err;
        // Memory may also run out around the reading, with a message of its own.
        ASSERT_TRUE(result.err == "unreadable\n" || result.err == "albrisactl: out of memory\n")
            << result.err;
        unreadable += result.err == "unreadable\n" ? 1 : 0;
    }
    // Without this the test could pass with every failure falling outside the reading, leaving the
    // case it is about untried.
    EXPECT_GT(unreadable, 0);
}

TEST(Albrisactl, PlanExplainsTheWorkedExampleWeek) {
    // Monday 5 January 2026 was dismissed; at 06:00 the next alarm is Tuesday's 07:30.
    const Result monday = albrisactl(
        {"plan", workedExample, "--now", "2026-01-05T06:00+01:00", "--tz", "Europe/Madrid"});
    ASSERT_EQ(monday.status, 0) << monday.err;
    const json plan = json::parse(monday.out);
    ASSERT_EQ(plan["plans"].size(), 5u);
    // Weekdays count from Sunday as 1, so the five plans run from Monday, 2, to Friday, 6.
    for (std::size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(plan["plans"][i]["weekday"], int(i) + 2);
    }
    // Times are seconds since the start of 2001 in UTC. The skipped one is Monday 06:45 in Madrid,
    // and the fire date is 604800 seconds later, the same time a week on.
    EXPECT_EQ(plan["plans"][0]["skipped"], 789284700);
    EXPECT_EQ(plan["plans"][0]["fireDate"], 789889500);
    EXPECT_FALSE(plan["plans"][1].contains("skipped"));
    EXPECT_EQ(plan["nextFireDate"], 789373800);
    EXPECT_EQ(plan["nextDismissedOccurrence"], 789284700);
    // These keys must be present with a null value, since reading a missing key of a const json
    // object is undefined; an absent "skipped" is therefore tested with contains.
    EXPECT_TRUE(plan["activeOverride"].is_null());
    EXPECT_TRUE(plan["activeSession"].is_null());
    EXPECT_TRUE(plan["dismissableOccurrence"].is_null());

    // Tuesday at 06:00, an hour and a half before it, the alarm may be dismissed; at 07:31
    // its wake is in progress.
    const Result early =
        albrisactl({"plan", workedExample, "--now", "789370200", "--tz", "Europe/Madrid"});
    // 789373800 less 789370200 is 3600 seconds, so the alarm is still ahead and is the one that
    // may be dismissed.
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
    // Times of day are minutes after midnight: 405 is 6 × 60 + 45, or 06:45, and 407 is 06:47, two
    // minutes later. With a single sample each average is that sample, so exact comparison of the
    // doubles holds.
    EXPECT_EQ(stats["summaries"]["alarmTime"]["average"], 405.0);
    EXPECT_EQ(stats["summaries"]["offTime"]["average"], 407.0);
    EXPECT_EQ(stats["summaries"]["timeToOff"]["average"], 2.0);
    EXPECT_TRUE(stats["trends"].contains("wholeWeek"));
    EXPECT_TRUE(stats["trends"].contains("byWeekday"));
}

TEST(Albrisactl, SoundsGiveEachDayOneSoundOfTheCatalogue) {
    const Result result =
        albrisactl({"sounds", "--from", "2026-12-16", "--days", "14", "--tz", "Europe/Madrid",
                    "--resources", albrisa::test::sourcePath("resources").string()});
    ASSERT_EQ(result.status, 0) << result.err;
    std::istringstream lines(result.out);
    std::string line;
    std::vector<std::string> files;
    while (std::getline(lines, line)) {
        std::vector<std::string> fields;
        std::istringstream columns(line);
        // getline yields no field after a final tab, so a line whose last column is empty counts
        // three fields and fails the check below.
        for (std::string field; std::getline(columns, field, '\t');) {
            fields.push_back(field);
        }
        ASSERT_EQ(fields.size(), 4u) << line;
        files.push_back(fields[2]);
    }
    ASSERT_EQ(files.size(), 14u);
    EXPECT_TRUE(result.out.starts_with("2026-12-16\t"));
    // Only neighbouring days must differ; a sound may come back later within the fourteen days.
    for (std::size_t i = 1; i < files.size(); ++i) {
        EXPECT_NE(files[i], files[i - 1]);
    }
}

TEST(Albrisactl, ProblemsAreTheSameForTheSameSeed) {
    const std::vector<std::string> args{"problems", "--seed",      "2026",       "--difficulty",
                                        "2",        "--fractions", "0.1,0.5,0.9"};
    const Result first = albrisactl(args);
    ASSERT_EQ(first.status, 0) << first.err;
    // The second run is a new process, so equal output shows that the problems follow from the
    // arguments and from nothing left over or random.
    EXPECT_EQ(albrisactl(args).out, first.out);
    EXPECT_EQ(std::count(first.out.begin(), first.out.end(), '\n'), 4);
    EXPECT_EQ(std::count(first.out.begin(), first.out.end(), '\t'), 4);
}

} // namespace
