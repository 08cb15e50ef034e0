#pragma once
// Database data from JSON text, as the database holds it: objects become dictionaries with their keys
// in ascending byte order, arrays stay arrays, null members and elements are absent (the database stores
// no nulls), numbers stay integers or doubles. Nesting is bounded so that hostile input cannot exhaust
// the stack; the parse never throws.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "platform/foundation/Value.hpp"

namespace wyvo {

struct DatabaseJSON {
    static constexpr std::size_t kMaxDepth = 64;
    // The error of a parse that ran out of memory.
    static constexpr const char* kOutOfMemory = "data too large for the memory available";

    struct Parsed {
        ns::Value value;                   // null for the JSON null (an absent node) or on failure
        std::optional<std::string> error;  // why the text was refused, when it was
    };
    static Parsed parse(std::string_view text);

    // The same normal form for a value built in code: dictionaries re-ordered by key, nulls dropped.
    static ns::Value normalized(const ns::Value& value);
};

}  // namespace wyvo
