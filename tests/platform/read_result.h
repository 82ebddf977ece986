/*
 * Wraps the outcome of a store read so that a test can check it in one EXPECT_EQ and get a legible
 * message when it differs. readFrom() does the read and the other three functions build the value
 * to expect.
 */
#pragma once

#include "platform/key_value_store.h"

#include <expected>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>

namespace albrisa {

// What a read gave, in a form GoogleTest can compare and print.
struct ReadResult {
    // An error, a success without a value and a success with one stay distinct, so an empty string
    // never equals absence.
    std::expected<std::optional<std::string>, StoreError> result;

    friend bool operator==(const ReadResult&, const ReadResult&) = default;

    friend void PrintTo(const ReadResult& read, std::ostream* out) {
        if (!read.result) {
            *out << "unavailable";
        } else if (!*read.result) {
            *out << "absent";
        } else {
            // The first star opens the expected and the second the optional; both were tested
            // above.
            const std::string& value = **read.result;
            *out << value.size() << " bytes \"" << value.substr(0, 80)
                 << (value.size() > 80 ? "...\"" : "\"");
        }
    }
};

inline ReadResult readFrom(KeyValueStore& store, std::string_view key) {
    return {store.read(key)};
}
inline ReadResult holds(std::string value) {
    return {std::optional(std::move(value))};
}
inline ReadResult absent() {
    return {std::optional<std::string>()};
}
inline ReadResult unavailable() {
    return {std::unexpected(StoreError::unavailable)};
}

} // namespace albrisa
