#pragma once
// Database data from JSON text, as the database holds it: objects become dictionaries with their keys
// in ascending byte order, arrays stay arrays, null members and elements are absent (the database stores
// no nulls), numbers stay integers or doubles. Nesting is bounded so that hostile input cannot exhaust
// the stack; the parse never throws.
//
// The memory the data takes is bounded too: the text is read once, counting the memory the data takes as
// it is built (every list and dictionary is made at its final size). A text whose data would take more
// than kMaxDataPerTextByte times its own size (or kMinDataBudget for a small one) is refused before that
// memory is taken, so that together with its text a read holds at most about ten times the bytes it took in.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/foundation/Value.hpp"

namespace wyvo {

struct DatabaseJSON {
    static constexpr std::size_t kMaxDepth = 64;
    static constexpr std::size_t kMaxDataPerTextByte = 9;
    static constexpr std::size_t kMinDataBudget = std::size_t{1} << 20;
    // The error of a parse that ran out of memory.
    static constexpr const char* kOutOfMemory = "data too large for the memory available";

    struct Parsed {
        ns::Value value;                   // null for the JSON null (an absent node) or on failure
        std::optional<std::string> error;  // why the text was refused, when it was
        bool tooLarge = false;             // refused for its size: past the memory bound, or out of memory
    };
    static Parsed parse(std::string_view text) { return parse(text, {}); }
    // Only the node at `path` (as valueAtPath finds it in the whole; null when there is none): the rest of
    // the text is checked but not built.
    static Parsed parse(std::string_view text, const std::vector<std::string>& path);

    // The most memory the data read from a text of that many bytes may take.
    static std::size_t dataBudget(std::size_t textBytes);
    // "12.3 MB".
    static std::string megabytes(std::size_t bytes);

    // The same normal form for a value built in code: dictionaries re-ordered by key, nulls dropped.
    static ns::Value normalized(const ns::Value& value);
};

}  // namespace wyvo
