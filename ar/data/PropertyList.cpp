/*
 * Builds a property list's value tree from XML events. The reader sends start, text and end
 * callbacks to PlistBuilder, which keeps a stack of open containers and the one open key or leaf
 * element, and gathers that element's text until its end tag. A finished value goes into the
 * container on top of the stack, or becomes the result when the stack is empty. The first failure
 * is kept and every later callback returns at once, so read can report it once the reader
 * finishes.
 */
#include "ar/data/PropertyList.hpp"

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/foundation/File.hpp"
#include "platform/foundation/XmlReader.hpp"

namespace wyvo {

namespace {

bool isBlank(std::string_view text) {
    return text.find_first_not_of(" \t\r\n") == std::string_view::npos;
}

std::string_view trimmed(std::string_view text) {
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos) return {};
    const auto last = text.find_last_not_of(" \t\r\n");
    return text.substr(first, last - first + 1);
}

// Each symbol adds 6 bits to the buffer, and a byte is emitted whenever 8 or more are held: "TWE="
// gives 77 after W and 97 after E, so "Ma"; fewer than 8 bits left over at the end are dropped.
std::optional<std::string> base64Decoded(std::string_view text) {
    std::string out;
    unsigned buffer = 0;
    int bits = 0;
    bool padding = false;
    for (char c : text) {
        int v;
        if (c >= 'A' && c <= 'Z')
            v = c - 'A';
        else if (c >= 'a' && c <= 'z')
            v = c - 'a' + 26;
        else if (c >= '0' && c <= '9')
            v = c - '0' + 52;
        else if (c == '+')
            v = 62;
        else if (c == '/')
            v = 63;
        else if (c == '=') {
            // Any number of '=' may follow the data; only a later symbol refuses it.
            padding = true;
            continue;
        } else if (c == ' ' || c == '\t' || c == '\r' || c == '\n')
            continue;
        else
            return std::nullopt;
        if (padding) return std::nullopt;  // data after the padding
        buffer = (buffer << 6) | static_cast<unsigned>(v);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            out += static_cast<char>((buffer >> bits) & 0xFF);
        }
    }
    return out;
}

class PlistBuilder final : public ns::XmlReaderDelegate {
  public:
    ns::Value result;
    bool haveResult = false;
    std::optional<std::string> error;
    std::vector<std::string> nonTextKeys;

    void didStartElement(const std::string& name, const ns::XmlAttributes&) override {
        if (error) return;
        if (name == "plist") {
            // A <plist> is accepted only once, before any value has opened.
            if (sawPlist_ || !stack_.empty() || leaf_) return fail("<plist> inside a value");
            sawPlist_ = true;
            return;
        }
        if (leaf_) return fail("<" + name + "> inside <" + *leaf_ + ">");
        // A document without a <plist> wrapper is read as its single bare value.
        if (!sawPlist_ && stack_.empty() && !haveResult) sawPlist_ = true;  // a bare top-level value
        // Once the top-level value has closed, any further element is refused.
        if (haveResult && stack_.empty()) return fail("more than one top-level value");
        if (name == "dict" || name == "array") {
            if (!expectingValue()) return;
            // Depth is checked before the push, so the 65th nested container fails.
            if (stack_.size() >= PropertyList::kMaxDepth) {
                return fail("containers nested deeper than " + std::to_string(PropertyList::kMaxDepth) +
                            " levels");
            }
            // A frame carries both a dict and an array, and isDict picks which one is filled.
            stack_.push_back(Frame{name == "dict", ns::Dict(), ns::Array(), std::nullopt});
            return;
        }
        if (name == "key") {
            if (stack_.empty() || !stack_.back().isDict) return fail("<key> outside a <dict>");
            // Two keys in a row leave the first without a value.
            if (stack_.back().pendingKey)
                return fail("<key> \"" + *stack_.back().pendingKey + "\" has no value");
        } else if (name == "string" || name == "integer" || name == "real" || name == "date" ||
                   name == "data" || name == "true" || name == "false") {
            if (!expectingValue()) return;
        } else {
            return fail("unknown element <" + name + ">");
        }
        // Keys and leaf values share leaf_ and text_, so text_ holds only this element's text.
        leaf_ = name;
        text_.clear();
    }

    void foundCharacters(std::string_view characters) override {
        if (error) return;
        if (leaf_) {
            // Text can arrive in several pieces, so it is appended.
            text_.append(characters);
        } else if (!isBlank(characters)) {
            // Whitespace between elements is allowed.
            fail("text outside a value");
        }
    }

    void didEndElement(const std::string& name) override {
        if (error || name == "plist") return;
        if (name == "dict" || name == "array") {
            // Well-formed XML pairs this end tag with the start that pushed the frame; a start
            // that failed set the error, so this branch is not reached in that case.
            Frame frame = std::move(stack_.back());
            stack_.pop_back();
            // A dict that closes right after a key has no value for that key.
            if (frame.pendingKey) return fail("<key> \"" + *frame.pendingKey + "\" has no value");
            add(frame.isDict ? ns::Value(std::move(frame.dict)) : ns::Value(std::move(frame.array)));
            return;
        }
        leaf_.reset();
        if (name == "key") {
            // The key text is kept as written and waits for the next value.
            stack_.back().pendingKey = text_;
            return;
        }
        // String text is not trimmed.
        if (name == "string") return add(ns::Value(text_));
        if (name == "date") {
            noteNonText();
            return add(ns::Value(text_));
        }
        if (name == "true" || name == "false") {
            // <true/> and <false/> may hold whitespace only.
            if (!isBlank(text_)) return fail("text inside <" + name + "/>");
            return add(ns::Value(name == "true"));
        }
        if (name == "data") {
            auto bytes = base64Decoded(text_);
            if (!bytes) return fail("<data> is not base64");
            noteNonText();
            return add(ns::Value(std::move(*bytes)));
        }
        // from_chars takes no leading '+', so one is skipped: " +7 " gives 7.
        const std::string_view number = trimmed(text_);
        const char* first = number.data();
        const char* last = number.data() + number.size();
        if (name == "integer") {
            long long v = 0;
            if (!number.empty() && *first == '+') ++first;
            auto [end, ec] = std::from_chars(first, last, v);
            // The whole trimmed text must be consumed: "12abc" stops early and is refused, and a
            // value beyond long long gives an error code.
            if (number.empty() || ec != std::errc() || end != last)
                return fail("<integer> \"" + std::string(number) + "\"");
            return add(ns::Value(v));
        }
        // Every other element name was handled above, so this is <real>.
        double v = 0;
        if (!number.empty() && *first == '+') ++first;
        auto [end, ec] = std::from_chars(first, last, v);
        if (number.empty() || ec != std::errc() || end != last)
            return fail("<real> \"" + std::string(number) + "\"");
        add(ns::Value(v));
    }

  private:
    struct Frame {
        bool isDict;
        ns::Dict dict;
        ns::Array array;
        std::optional<std::string> pendingKey;
    };
    std::vector<Frame> stack_;
    std::optional<std::string> leaf_;  // the open value or key element
    std::string text_;
    bool sawPlist_ = false;

    // The value about to be added to the top-level dictionary came from <date> or <data>.
    void noteNonText() {
        // Only values directly in the top-level dictionary are noted, under their pending key.
        if (stack_.size() == 1 && stack_.back().isDict && stack_.back().pendingKey)
            nonTextKeys.push_back(*stack_.back().pendingKey);
    }

    void fail(std::string why) {
        if (!error) error = std::move(why);
    }

    // Inside a dict, a value may open only after its key.
    bool expectingValue() {
        if (!stack_.empty() && stack_.back().isDict && !stack_.back().pendingKey) {
            fail("a value without a <key> in a <dict>");
            return false;
        }
        return true;
    }

    void add(ns::Value value) {
        if (stack_.empty()) {
            result = std::move(value);
            haveResult = true;
            return;
        }
        Frame& top = stack_.back();
        if (top.isDict) {
            // The parent's pending key stays set while a child container is built, so the child's
            // end consumes it here.
            top.dict.set(std::move(*top.pendingKey), std::move(value));
            top.pendingKey.reset();
        } else {
            top.array.push_back(std::move(value));
        }
    }
};

}  // namespace

PropertyList::Parsed PropertyList::read(std::string_view document) {
    // The binary format is recognized by its "bplist" prefix alone.
    if (document.substr(0, 6) == "bplist") return {ns::Value(), "binary property lists are not supported", {}};
    PlistBuilder builder;
    ns::XmlReader reader(document);
    // A reader error takes precedence over the builder's reason, which takes precedence over a
    // missing value.
    if (!reader.parse(builder)) return {ns::Value(), "not well-formed XML: " + reader.error().description(), {}};
    if (builder.error) return {ns::Value(), builder.error, {}};
    // An empty <plist/> gives no value.
    if (!builder.haveResult) return {ns::Value(), std::string("no value in the property list"), {}};
    return {std::move(builder.result), std::nullopt, std::move(builder.nonTextKeys)};
}

PropertyList::Parsed PropertyList::readFile(const std::string& path) {
    std::string error;
    // The read is capped at kMaxFileBytes, and the reason left in error becomes the refusal.
    auto text = ns::readFile(path, &error, kMaxFileBytes);
    if (!text) return {ns::Value(), error, {}};
    return read(*text);
}

}  // namespace wyvo
