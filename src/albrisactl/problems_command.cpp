/*
 * Prints the math problems that a challenge draws from a given seed, one per line with the answer
 * after a tab. The arguments arrive as text, and problems() parses and checks them all before it
 * prints anything, so a bad one gives an error and no partial list. The problems are then drawn in
 * order from one random generator, each later one also taking the previous prompt and a progress
 * fraction.
 */
#include "albrisactl/command_line.h"
#include "albrisactl/commands.h"

#include "challenge/problem_generator.h"

#include <CLI/CLI.hpp>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <iostream>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

namespace albrisa::ctl {

namespace {

// Decimal, or hexadecimal after "0x".
std::optional<std::uint64_t> parseSeed(std::string_view text) {
    // from_chars does not understand a "0x" prefix, so it is cut off here and chosen as the base:
    // "0x1F" leaves "1F" in base 16, which is 31.
    int base = 10;
    if (text.starts_with("0x") || text.starts_with("0X")) {
        text.remove_prefix(2);
        base = 16;
    }
    std::uint64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, base);
    // The whole text must be used, which refuses "12a" and " 12". A bare "0x" is empty by now, a
    // minus sign is not accepted for an unsigned type, and a number over 64 bits reports an error.
    if (text.empty() || error != std::errc() || end != text.data() + text.size()) {
        return std::nullopt;
    }
    return value;
}

// "0,0.25,1": finite, non-negative numbers separated by commas; an empty text is no fractions.
std::expected<std::vector<double>, std::string> parseFractions(std::string_view text) {
    std::vector<double> fractions;
    if (text.empty()) {
        return fractions;
    }
    // Each round takes the text up to the next comma; the round that finds none is the last.
    // "0,0.25,1" gives three rounds, while "0,,1" and "1," are refused because they contain an
    // empty item.
    while (true) {
        const std::size_t comma = text.find(',');
        const std::string_view item = text.substr(0, comma);
        double value = 0;
        const auto [end, error] = std::from_chars(item.data(), item.data() + item.size(), value);
        // from_chars also accepts "inf" and "nan", hence the test for a finite value.
        if (item.empty() || error != std::errc() || end != item.data() + item.size() ||
            !std::isfinite(value) || value < 0) {
            return std::unexpected("not a fraction: \"" + std::string(item) +
                                   "\" (a number of 0 or more)");
        }
        fractions.push_back(value);
        if (comma == std::string_view::npos) {
            return fractions;
        }
        text.remove_prefix(comma + 1);
    }
}

void print(const MathProblem& problem) {
    std::cout << problem.prompt << '\t' << problem.answer << '\n';
}

// All three stay as typed, so that problems() can quote a bad value in its own message instead of
// leaving that to the parser.
struct ProblemsArguments {
    std::string seed;
    std::string difficulty;
    std::string fractions;
};

// The first problem of a challenge, then one more for each progress fraction: prompt and answer.
int problems(const ProblemsArguments& arguments) {
    const auto seed = parseSeed(arguments.seed);
    if (!seed) {
        return fail("problems: not a 64-bit unsigned seed: " + arguments.seed);
    }
    std::optional<ChallengeDifficulty> difficulty;
    // Comparing the text first means stoll sees one known digit and cannot throw. "01" or "x"
    // leaves difficulty empty and reaches the error below.
    if (arguments.difficulty == "1" || arguments.difficulty == "2" || arguments.difficulty == "3") {
        difficulty = challengeDifficultyFromRaw(std::stoll(arguments.difficulty));
    }
    if (!difficulty) {
        return fail("problems: --difficulty must be 1, 2 or 3, not " + arguments.difficulty);
    }
    const auto fractions = parseFractions(arguments.fractions);
    if (!fractions) {
        return fail("problems: " + fractions.error());
    }

    // One generator serves the whole run, so a problem depends on those drawn before it and the
    // order of calls matters. The fractions "0,0.5" give three lines: the first problem and one
    // for each fraction.
    SeededRandom rng(*seed);
    MathProblem problem = firstProblem(*difficulty, rng);
    print(problem);
    for (const double fraction : *fractions) {
        // problem.prompt is the previous problem's here; it is replaced only once the call has
        // returned.
        problem = nextProblem(*difficulty, fraction, problem.prompt, rng);
        print(problem);
    }
    return 0;
}

} // namespace

Command problemsCommand(CLI::App& command) {
    // Shared with the returned work, because the options below store into it during parsing, after
    // this function has ended.
    auto arguments = std::make_shared<ProblemsArguments>();
    command.add_option("--seed", arguments->seed, "Seed, decimal or hexadecimal after 0x")
        ->type_name("N")
        ->required();
    command.add_option("--difficulty", arguments->difficulty, "Digits of the numbers: 1, 2 or 3")
        ->type_name("D")
        ->required();
    command
        .add_option("--fractions", arguments->fractions,
                    "Progress (0 to 1) before each further problem, separated by commas")
        ->type_name("F,...");
    return [arguments] { return problems(*arguments); };
}

} // namespace albrisa::ctl
