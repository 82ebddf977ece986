/*
 * Turns JSON text into the flat node list that JsonValue navigates, driven by the parser's events.
 * Scalars and texts are appended as they arrive. A container is appended with zero sizes when it
 * opens and completed when it closes, while a stack of open containers keeps the running counts.
 */
#include "model/json_tree.h"

#include <nlohmann/json.hpp>

#include <bit>
#include <limits>

namespace albrisa {

namespace {

using Json = nlohmann::json;

// Receives nlohmann::json's parsing events. The text is at most 4 GB, so every count fits 32 bits.
class DocumentTreeBuilder {
public:
    explicit DocumentTreeBuilder(DocumentTree& tree) : tree_(tree) {}

    bool null() { return add(JsonKind::null, 0); }
    bool boolean(bool value) { return add(JsonKind::boolean, value ? 1 : 0); }
    bool number_integer(std::int64_t value) {
        return add(JsonKind::signedInteger, std::bit_cast<std::uint64_t>(value));
    }
    bool number_unsigned(std::uint64_t value) { return add(JsonKind::unsignedInteger, value); }
    bool number_float(double value, const std::string&) {
        return add(JsonKind::floating, std::bit_cast<std::uint64_t>(value));
    }
    // A string value is counted but a key is not, so {"a":"b"} yields two string nodes and a
    // member count of 1.
    bool string(std::string& value) {
        count();
        return addText(value);
    }
    bool key(std::string& name) { return addText(name); }
    bool binary(Json::binary_t&) { return false; }
    bool start_object(std::size_t) { return open(JsonKind::object); }
    bool end_object() { return close(); }
    bool start_array(std::size_t) { return open(JsonKind::array); }
    bool end_array() { return close(); }
    bool parse_error(std::size_t, const std::string&, const Json::exception&) { return false; }

private:
    struct Open {
        // An index rather than a pointer, because the node vector may reallocate while the
        // container is open.
        std::uint32_t index;
        std::uint32_t count; // elements or members so far
    };

    // A value counts as one element or member of the innermost open container.
    void count() {
        if (!open_.empty()) {
            ++open_.back().count;
        }
    }

    bool add(JsonKind kind, std::uint64_t payload) {
        count();
        tree_.nodes.push_back({kind, 0, payload});
        return true;
    }

    bool addText(const std::string& text) {
        // The start offset is the buffer's length before the append below, so the node must be
        // built first.
        tree_.nodes.push_back({JsonKind::string, static_cast<std::uint32_t>(text.size()),
                               static_cast<std::uint64_t>(tree_.texts.size())});
        tree_.texts += text;
        return true;
    }

    bool open(JsonKind kind) {
        count();
        open_.push_back({static_cast<std::uint32_t>(tree_.nodes.size()), 0});
        tree_.nodes.push_back({kind, 0, 0});
        return true;
    }

    bool close() {
        const Open container = open_.back();
        open_.pop_back();
        JsonNode& node = tree_.nodes[container.index];
        // Everything appended since the opening lies inside. For [1,[2]] the outer array closes
        // with 4 nodes in the list, so its size is 4 - 0 - 1 = 3 while its payload is 2 elements.
        node.size = static_cast<std::uint32_t>(tree_.nodes.size() - container.index - 1);
        node.payload = container.count;
        return true;
    }

    DocumentTree& tree_;
    std::vector<Open> open_;
};

} // namespace

std::optional<DocumentTree> parseDocumentTree(std::string_view bytes) {
    if (bytes.size() > std::numeric_limits<std::uint32_t>::max()) {
        return std::nullopt;
    }
    DocumentTree tree;
    DocumentTreeBuilder builder(tree);
    // Parsing is strict by default, so text after the first value also fails, and the partial tree
    // is dropped.
    if (!Json::sax_parse(bytes, &builder)) {
        return std::nullopt;
    }
    return tree;
}

} // namespace albrisa
