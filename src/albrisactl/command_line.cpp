#include "command_line.h"

#include "model/state_document.h"
#include "platform/system_calendar.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <iterator>
#include <regex>
#include <sstream>

namespace albrisa::ctl {

std::optional<std::string> ParsedArguments::option(const std::string& name) const {
    if (const auto it = options.find(name); it != options.end()) {
        return it->second;
    }
    return std::nullopt;
}

std::expected<ParsedArguments, std::string>
parseArguments(Arguments args, std::initializer_list<const char*> known) {
    ParsedArguments parsed;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg.size() > 2 && arg.starts_with("--")) {
            const std::string name = arg.substr(2);
            bool isKnown = false;
            for (const char* k : known) {
                isKnown = isKnown || name == k;
            }
            if (!isKnown) {
                return std::unexpected("unknown option " + arg);
            }
            if (i + 1 >= args.size()) {
                return std::unexpected("option " + arg + " needs a value");
            }
            parsed.options[name] = args[++i];
        } else {
            parsed.positional.push_back(arg);
        }
    }
    return parsed;
}

std::expected<Timestamp, std::string> parseTime(const std::string& text) {
    double seconds = 0;
    const char* end = text.data() + text.size();
    if (auto [ptr, ec] = std::from_chars(text.data(), end, seconds);
        ec == std::errc() && ptr == end && std::isfinite(seconds)) {
        return Timestamp{seconds};
    }
    static const std::regex iso(
        R"((\d{4})-(\d{2})-(\d{2})T(\d{2}):(\d{2})(?::(\d{2}(?:\.\d+)?))?(Z|[+-]\d{2}:?\d{2}))");
    std::smatch m;
    if (!std::regex_match(text, m, iso)) {
        return std::unexpected("not a time: " + text +
                               " (seconds since 2001-01-01 UTC or ISO 8601 with an offset)");
    }
    const int year = std::stoi(m[1]);
    const int month = std::stoi(m[2]);
    const int day = std::stoi(m[3]);
    const int hour = std::stoi(m[4]);
    const int minute = std::stoi(m[5]);
    const double second = m[6].matched ? std::stod(m[6]) : 0.0;
    const auto utc = Calendar::fixed("UTC").makeInstant(year, month, day, hour, minute, second);
    if (!utc) {
        return std::unexpected("not a valid date and time: " + text);
    }
    double offset = 0;
    if (const std::string zone = m[7]; zone != "Z") {
        const int sign = zone[0] == '-' ? -1 : 1;
        const std::string digits = zone.substr(1);
        const int hours = std::stoi(digits.substr(0, 2));
        const int minutes = std::stoi(digits.substr(digits.size() - 2));
        offset = sign * (hours * 3600.0 + minutes * 60.0);
    }
    return *utc - offset;
}

std::expected<Calendar, std::string> calendarForZone(const std::string& zone) {
    const std::string locale =
        spanishLocaleFor(std::getenv("LC_ALL"), std::getenv("LC_TIME"), std::getenv("LANG"));
    return Calendar::create(zone, locale);
}

std::expected<std::string, std::string> readInput(const std::optional<std::string>& path) {
    if (!path || *path == "-") {
        return std::string(std::istreambuf_iterator<char>(std::cin), {});
    }
    std::ifstream file(*path, std::ios::binary);
    if (!file) {
        return std::unexpected("cannot open " + *path);
    }
    return std::string(std::istreambuf_iterator<char>(file), {});
}

std::string timestampText(Timestamp t) {
    if (std::trunc(t.seconds) == t.seconds && std::fabs(t.seconds) < 1e15) {
        return std::to_string(static_cast<long long>(t.seconds));
    }
    char buffer[64];
    const auto [ptr, ec] = std::to_chars(buffer, buffer + sizeof buffer, t.seconds);
    return std::string(buffer, ptr);
}

std::expected<DocumentQuery, int> documentQuery(const std::string& command,
                                                const ParsedArguments& parsed) {
    if (parsed.positional.size() > 1) {
        return std::unexpected(fail(command + ": at most one document"));
    }
    const auto nowText = parsed.option("now");
    const auto zone = parsed.option("tz");
    if (!nowText || !zone) {
        return std::unexpected(fail(command + ": --now T and --tz ZONE are required"));
    }
    const auto now = parseTime(*nowText);
    if (!now) {
        return std::unexpected(fail(command + ": " + now.error()));
    }
    auto calendar = calendarForZone(*zone);
    if (!calendar) {
        return std::unexpected(fail(command + ": " + calendar.error()));
    }
    const auto bytes = readInput(parsed.positional.empty()
                                     ? std::nullopt
                                     : std::optional<std::string>(parsed.positional.front()));
    if (!bytes) {
        return std::unexpected(fail(command + ": " + bytes.error()));
    }
    auto state = decodeStateDocument(*bytes);
    if (!state) {
        std::cerr << "unreadable\n";
        return std::unexpected(2);
    }
    return DocumentQuery{std::move(*state), *now, std::move(*calendar)};
}

int fail(const std::string& message) {
    std::cerr << "albrisactl: " << message << '\n';
    return 2;
}

} // namespace albrisa::ctl
