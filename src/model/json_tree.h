#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace albrisa {

// A JSON document is parsed into a flat tree: its values in document order, each array or object
// followed by everything inside it, and all texts in one buffer. Building it needs no recursion
// however deep the nesting, and destroying it frees two buffers without allocating, so running
// out of memory while parsing can be caught (nlohmann::json's own tree allocates while being
// destroyed, which ends the process when that happens during unwinding).

enum class JsonKind : std::uint8_t {
    null,
    boolean,
    signedInteger,
    unsignedInteger,
    floating,
    string, // also an object member's name
    array,
    object,
};

struct JsonNode {
    JsonKind kind = JsonKind::null;
    // Strings: bytes; arrays and objects: the nodes inside, at any depth.
    std::uint32_t size = 0;
    // Booleans and numbers: their bits; strings: where the text starts in `texts`; arrays:
    // elements; objects: members.
    std::uint64_t payload = 0;
};

struct DocumentTree {
    std::vector<JsonNode> nodes;
    std::string texts;
};

// One value of a parsed document.
class JsonValue {
public:
    JsonValue(const DocumentTree& tree, std::uint32_t index) : tree_(&tree), index_(index) {}

    bool isNull() const { return kind() == JsonKind::null; }
    bool isBoolean() const { return kind() == JsonKind::boolean; }
    bool isNumber() const {
        return kind() == JsonKind::signedInteger || kind() == JsonKind::unsignedInteger ||
               kind() == JsonKind::floating;
    }
    bool isString() const { return kind() == JsonKind::string; }
    bool isArray() const { return kind() == JsonKind::array; }
    bool isObject() const { return kind() == JsonKind::object; }
    JsonKind kind() const { return node().kind; }

    bool boolean() const { return node().payload != 0; }
    std::int64_t signedInteger() const { return std::bit_cast<std::int64_t>(node().payload); }
    std::uint64_t unsignedInteger() const { return node().payload; }
    double floating() const { return std::bit_cast<double>(node().payload); }
    // Any number as a double.
    double number() const {
        switch (kind()) {
        case JsonKind::signedInteger:
            return static_cast<double>(signedInteger());
        case JsonKind::unsignedInteger:
            return static_cast<double>(unsignedInteger());
        default:
            return floating();
        }
    }
    std::string_view text() const {
        return std::string_view(tree_->texts).substr(node().payload, node().size);
    }
    // Elements of an array, members of an object.
    std::size_t size() const { return node().payload; }

    // Steps over arrays' elements, or objects' members as their name's node.
    class Iterator {
    public:
        Iterator(const DocumentTree& tree, std::uint32_t index, std::uint32_t step)
            : tree_(&tree), index_(index), step_(step) {}
        JsonValue operator*() const { return JsonValue(*tree_, index_); }
        Iterator& operator++() {
            for (std::uint32_t i = 0; i < step_; ++i) {
                index_ = JsonValue(*tree_, index_).next();
            }
            return *this;
        }
        bool operator==(const Iterator& other) const { return index_ == other.index_; }

    private:
        const DocumentTree* tree_;
        std::uint32_t index_;
        std::uint32_t step_; // nodes per element: 1 in arrays, 2 (name and value) in objects
    };

    struct Range {
        Iterator first;
        Iterator last;
        Iterator begin() const { return first; }
        Iterator end() const { return last; }
    };

    // An array's elements; nothing for other values.
    Range elements() const { return range(1); }

    // An object's member names, in document order; each one's value() follows it.
    Range memberNames() const { return range(2); }
    JsonValue value() const { return JsonValue(*tree_, index_ + 1); }

    // The last member with the name (as JSON readers do with repeated names), or absent.
    std::optional<JsonValue> find(std::string_view name) const {
        std::optional<JsonValue> found;
        for (const JsonValue memberName : memberNames()) {
            if (memberName.text() == name) {
                found = memberName.value();
            }
        }
        return found;
    }

private:
    const JsonNode& node() const { return tree_->nodes[index_]; }

    // The node after this value and everything inside it.
    std::uint32_t next() const {
        const bool isContainer = isArray() || isObject();
        return index_ + 1 + (isContainer ? node().size : 0);
    }

    Range range(std::uint32_t step) const {
        if ((step == 1 && !isArray()) || (step == 2 && !isObject())) {
            return {Iterator(*tree_, index_, step), Iterator(*tree_, index_, step)};
        }
        return {Iterator(*tree_, index_ + 1, step), Iterator(*tree_, next(), step)};
    }

    const DocumentTree* tree_;
    std::uint32_t index_;
};

// The tree of one JSON text, or absent when it is not exactly one JSON value. Throws only
// std::bad_alloc, leaving nothing behind that allocates when freed.
std::optional<DocumentTree> parseDocumentTree(std::string_view bytes);

} // namespace albrisa
