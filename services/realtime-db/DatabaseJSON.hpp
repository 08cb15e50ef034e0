#pragma once
// Database data from JSON text, as the database holds it: objects become dictionaries with their keys
// in ascending byte order, arrays stay arrays, null members and elements are absent (the database stores
// no nulls), numbers stay integers or doubles. Nesting is bounded so that hostile input cannot exhaust
// the stack; the parse never throws.
//
// The memory the data takes is bounded too: the text is read twice, first to count the members of every
// container and the memory the data will take, then to build it with every list and dictionary made at
// its final size. A text whose data would take more than kMaxDataPerTextByte times its own size (or
// kMinDataBudget for a small one) is refused before anything is built, so that together with its text a
// read holds at most about ten times the bytes it took in.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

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
    static Parsed parse(std::string_view text);

    // The most memory the data read from a text of that many bytes may take.
    static std::size_t dataBudget(std::size_t textBytes);
    // "12.3 MB".
    static std::string megabytes(std::size_t bytes);

    // The same normal form for a value built in code: dictionaries re-ordered by key, nulls dropped.
    static ns::Value normalized(const ns::Value& value);
};

}  // namespace wyvo
