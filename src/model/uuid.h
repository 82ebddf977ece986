#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace albrisa {

// A 128-bit identifier; text form is the canonical 36 characters, upper-case hexadecimal.
class Uuid {
public:
    Uuid() = default;
    explicit Uuid(const std::array<std::uint8_t, 16>& bytes) : bytes_(bytes) {}

    // A version-4 identifier made from 16 random bytes (their version and variant bits are set).
    static Uuid version4(std::array<std::uint8_t, 16> randomBytes);
    // Accepts the canonical 8-4-4-4-12 form in either case; anything else is absent.
    static std::optional<Uuid> parse(std::string_view text);

    std::string toString() const;
    const std::array<std::uint8_t, 16>& bytes() const { return bytes_; }

    friend bool operator==(const Uuid&, const Uuid&) = default;
    friend auto operator<=>(const Uuid&, const Uuid&) = default;

private:
    std::array<std::uint8_t, 16> bytes_{};
};

} // namespace albrisa
