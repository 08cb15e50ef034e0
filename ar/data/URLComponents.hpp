#pragma once
// A URL text split into its parts, accepted only when it is a URI reference by RFC 3986 (ASCII only,
// "%" followed by two hexadecimal digits, no blanks); the empty text is refused.
//   scheme://user@host:port/path?query#fragment
// The percent-encoded parts are kept as written; host(), path() and query() decode them (a decoded text
// that is not UTF-8 reads as empty).
#include <optional>
#include <string>
#include <string_view>

namespace wyvo {

struct URLComponents {
    static std::optional<URLComponents> parse(std::string_view text);

    std::optional<std::string> scheme;              // as written ("HTTP" stays "HTTP")
    std::optional<std::string> percentEncodedUser;  // the user information before "@"
    std::optional<std::string> percentEncodedHost;  // present when the text has an authority ("//")
    std::optional<std::string> port;                // the digits after the host's ":" (may be empty)
    std::string percentEncodedPath;
    std::optional<std::string> percentEncodedQuery;
    std::optional<std::string> percentEncodedFragment;

    std::optional<std::string> host() const;
    std::string path() const;
    std::optional<std::string> query() const;

    // "%41" → "A". Nothing when a "%" is not followed by two hexadecimal digits.
    static std::optional<std::string> percentDecoded(std::string_view text);
};

// True when every byte sequence of the text is well-formed UTF-8.
bool isValidUTF8(std::string_view text);

}  // namespace wyvo
