#pragma once

#include "model/timestamp.h"

#include <string>
#include <string_view>

namespace albrisa {

// Builds compact JSON text with the stored document's number rules: integers in decimal,
// timestamps as their shortest round-trip number text (no fraction when integral), strings as
// valid UTF-8.
class StateDocumentWriter {
public:
    explicit StateDocumentWriter(std::size_t expectedSize = 0) { text_.reserve(expectedSize); }

    void beginObject();
    void endObject();
    void beginArray();
    void endArray();
    // The member name of the next value inside an object. Names are plain ASCII.
    void key(std::string_view name);

    void value(bool flag);
    void value(int number);
    void value(Timestamp instant);
    // Control characters are escaped; bytes that are not valid UTF-8 become U+FFFD, so the
    // text is always readable JSON.
    void value(std::string_view text);
    void value(const char* text) { value(std::string_view(text)); }

    template <typename T> void member(std::string_view name, const T& v) {
        key(name);
        value(v);
    }

    std::string take() { return std::move(text_); }

private:
    void beforeValue();

    std::string text_;
    bool needsComma_ = false;
    bool afterKey_ = false;
};

// The number a timestamp is written as. JSON has no NaN or infinity, and writing null would make
// the whole document unreadable: NaN becomes the distant past and infinities the largest finite
// values.
double storableSeconds(Timestamp instant);

} // namespace albrisa
