/*
 * Keeps an undo log of environment changes. set() records a variable's old value, or nullopt when
 * it was unset, before it changes anything, and the destructor puts the entries back.
 */
#include "support/scoped_environment.h"

#include <algorithm>
#include <cstdlib>
#include <ranges>

namespace albrisa::test {

namespace {

void assign(const char* name, const char* value) {
    if (value != nullptr) {
        setenv(name, value, 1);
    } else {
        unsetenv(name);
    }
}

} // namespace

ScopedEnvironment::ScopedEnvironment(
    std::initializer_list<std::pair<const char*, const char*>> values) {
    for (const auto& [name, value] : values) {
        set(name, value);
    }
}

ScopedEnvironment::~ScopedEnvironment() {
    // Newest first, so a variable changed twice ends with its first saved value.
    for (const auto& [name, value] : std::views::reverse(saved_)) {
        assign(name.c_str(), value ? value->c_str() : nullptr);
    }
}

void ScopedEnvironment::set(const char* name, const char* value) {
    const char* old = std::getenv(name);
    // Copied before assign(), since changing the environment can invalidate the pointer from
    // getenv. An empty old value stays distinct from an unset one.
    saved_.emplace_back(name, old != nullptr ? std::optional<std::string>(old) : std::nullopt);
    assign(name, value);
}

} // namespace albrisa::test
