/*
 * Appends JSON text piece by piece to one string, with two flags that decide where commas go.
 * Values and opening brackets pass through beforeValue first; finished values and closing brackets
 * set needsComma_, so the next sibling gets its comma. Nesting is not tracked: the caller must
 * pair begin and end calls and give a key before each member of an object.
 */
#include "model/state_document_writer.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace albrisa {

namespace {

// Integral values below this magnitude are exact in a double and are written as integers.
constexpr double largestExactInteger = 9007199254740992.0; // 2^53

template <typename Number> void appendNumber(std::string& text, Number number) {
    char buffer[32];
    // The shortest text of a double has at most 24 characters, so the buffer holds any number
    // passed here. The text does not depend on the locale.
    const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, number);
    text.append(buffer, end);
}

// Length of the well-formed UTF-8 sequence at the start of `bytes`, or 0 when it is not one
// (overlong forms, surrogates and values past U+10FFFF are not well formed).
std::size_t utf8SequenceLength(std::string_view bytes) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
    const unsigned char lead = byte(0);
    std::size_t length = 0;
    // Bounds for the second byte only, narrowed below for some leads; later bytes may be anything
    // from 80 to BF.
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        // E0 80 80 would be an overlong U+0000, so the second byte starts at A0 here.
        low = lead == 0xE0 ? 0xA0 : 0x80;
        // ED A0 80 would be the surrogate U+D800, so after ED the second byte ends at 9F.
        high = lead == 0xED ? 0x9F : 0xBF;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        low = lead == 0xF0 ? 0x90 : 0x80;
        high = lead == 0xF4 ? 0x8F : 0xBF;
    } else {
        return 0;
    }
    // The size is tested first, so a sequence cut off by the end of the text is refused without
    // reading past it.
    if (bytes.size() < length || byte(1) < low || byte(1) > high) {
        return 0;
    }
    for (std::size_t i = 2; i < length; ++i) {
        if (byte(i) < 0x80 || byte(i) > 0xBF) {
            return 0;
        }
    }
    return length;
}

} // namespace

double storableSeconds(Timestamp instant) {
    const double s = instant.seconds;
    if (std::isnan(s)) {
        return Timestamp::distantPast().seconds;
    }
    if (std::isinf(s)) {
        return s > 0 ? std::numeric_limits<double>::max() : std::numeric_limits<double>::lowest();
    }
    return s;
}

void StateDocumentWriter::beforeValue() {
    // A value right after its key takes no comma, since key() has already written the one before
    // the member.
    if (afterKey_) {
        afterKey_ = false;
    } else if (needsComma_) {
        text_.push_back(',');
    }
}

void StateDocumentWriter::beginObject() {
    beforeValue();
    text_.push_back('{');
    needsComma_ = false;
}

void StateDocumentWriter::endObject() {
    text_.push_back('}');
    // Set even when the object was empty: it now counts as a finished value of its parent, so no
    // stack of flags is needed.
    needsComma_ = true;
}

void StateDocumentWriter::beginArray() {
    beforeValue();
    text_.push_back('[');
    needsComma_ = false;
}

void StateDocumentWriter::endArray() {
    text_.push_back(']');
    needsComma_ = true;
}

void StateDocumentWriter::key(std::string_view name) {
    if (needsComma_) {
        text_.push_back(',');
    }
    text_.push_back('"');
    // Appended without escaping, so a name must hold no quote, backslash or control character.
    text_.append(name);
    text_.append("\":");
    afterKey_ = true;
    needsComma_ = false;
}

void StateDocumentWriter::value(bool flag) {
    beforeValue();
    text_.append(flag ? "true" : "false");
    needsComma_ = true;
}

void StateDocumentWriter::value(int number) {
    beforeValue();
    appendNumber(text_, number);
    needsComma_ = true;
}

void StateDocumentWriter::value(Timestamp instant) {
    beforeValue();
    const double seconds = storableSeconds(instant);
    // The magnitude test also keeps the cast within long long. 100000.0 is written as 100000,
    // where the double form would give 1e+05.
    if (std::trunc(seconds) == seconds && std::fabs(seconds) < largestExactInteger) {
        appendNumber(text_, static_cast<long long>(seconds));
    } else {
        appendNumber(text_, seconds); // shortest text that reads back as the same double
    }
    needsComma_ = true;
}

void StateDocumentWriter::value(std::string_view text) {
    static constexpr char hexDigits[] = "0123456789abcdef";
    beforeValue();
    text_.push_back('"');
    for (std::size_t i = 0; i < text.size();) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c >= 0x80) {
            if (const std::size_t length = utf8SequenceLength(text.substr(i)); length > 0) {
                text_.append(text.substr(i, length));
                i += length;
            } else {
                text_.append("\xEF\xBF\xBD"); // U+FFFD REPLACEMENT CHARACTER
                // Only one byte is skipped, so text after a broken sequence survives: E2 82 41
                // gives two U+FFFD and then A.
                ++i;
            }
            continue;
        }
        switch (c) {
        case '"':
            text_.append("\\\"");
            break;
        case '\\':
            text_.append("\\\\");
            break;
        case '\b':
            text_.append("\\b");
            break;
        case '\f':
            text_.append("\\f");
            break;
        case '\n':
            text_.append("\\n");
            break;
        case '\r':
            text_.append("\\r");
            break;
        case '\t':
            text_.append("\\t");
            break;
        default:
            if (c < 0x20) {
                text_.append("\\u00");
                text_.push_back(hexDigits[c >> 4]);
                text_.push_back(hexDigits[c & 0x0F]);
            } else {
                text_.push_back(static_cast<char>(c));
            }
        }
        ++i;
    }
    text_.push_back('"');
    needsComma_ = true;
}

} // namespace albrisa
