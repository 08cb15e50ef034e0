#pragma once
// Reading XML property lists (the format of an Info.plist) into dynamic values:
//   <dict> → ns::Dict (keys in document order; a repeated key keeps its first place and takes the last value)
//   <array> → ns::Array, <string> → text, <integer> → integer, <real> → double, <true/>, <false/> → booleans,
//   <date> → its text, <data> → the decoded bytes (base64).
// The document is refused, with a reason, when it is not well-formed XML, when an element is unknown or
// misplaced, when a number does not parse, when text stands outside a value, or when containers nest
// deeper than 64 levels. Binary property lists are not read.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/foundation/Value.hpp"

namespace wyvo {

struct PropertyList {
    struct Parsed {
        ns::Value value;                   // the top-level value (null when refused)
        std::optional<std::string> error;  // why the document was refused
        // Keys of the top-level dictionary whose values were <date> or <data>: held as text, but not text
        // settings.
        std::vector<std::string> nonTextKeys;
    };
    static constexpr std::size_t kMaxDepth = 64;
    // A property list file may hold this much.
    static constexpr std::size_t kMaxFileBytes = std::size_t{16} << 20;

    static Parsed read(std::string_view document);
    // The file's contents read as above; a file that cannot be read, or that holds more than kMaxFileBytes,
    // is refused with the reason.
    static Parsed readFile(const std::string& path);
};

}  // namespace wyvo
