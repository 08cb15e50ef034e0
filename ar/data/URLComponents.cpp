/*
 * Splits and checks a URI reference. parse peels off the scheme, then the authority after "//",
 * then the fragment after the first "#", then the query after the first "?", and keeps the rest as
 * the path. validPart checks each part against that part's own allowed characters, so every "%" in
 * a kept part is followed by two hexadecimal digits. host(), path() and query() percent-decode the
 * kept text and drop any result that is not UTF-8.
 */
#include "ar/data/URLComponents.hpp"

namespace wyvo {

namespace {

bool isAlpha(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}
bool isDigit(char c) {
    return c >= '0' && c <= '9';
}
bool isHex(char c) {
    return isDigit(c) || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
}
bool isUnreserved(char c) {
    return isAlpha(c) || isDigit(c) || c == '-' || c == '.' || c == '_' || c == '~';
}
bool isSubDelim(char c) {
    switch (c) {
        case '!':
        case '$':
        case '&':
        case '\'':
        case '(':
        case ')':
        case '*':
        case '+':
        case ',':
        case ';':
        case '=':
            return true;
        default:
            return false;
    }
}

// Every character is allowed by `allowed` or starts a well-formed "%XX".
template <class Allowed>
bool validPart(std::string_view text, Allowed allowed) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '%') {
            // A "%" needs two more characters. In "a%4" the "%" at index 1 gives 1 + 2 = 3, which
            // is not below the size 3, so the text is refused. After a good check the two digits
            // are skipped.
            if (i + 2 >= text.size() || !isHex(text[i + 1]) || !isHex(text[i + 2])) return false;
            i += 2;
        } else if (!allowed(c)) {
            return false;
        }
    }
    return true;
}

bool isPchar(char c) {
    return isUnreserved(c) || isSubDelim(c) || c == ':' || c == '@';
}

bool validScheme(std::string_view s) {
    if (s.empty() || !isAlpha(s[0])) return false;
    for (char c : s) {
        if (!isAlpha(c) && !isDigit(c) && c != '+' && c != '-' && c != '.') return false;
    }
    return true;
}

bool validAuthority(std::string_view authority, URLComponents& out) {
    // The last "@" ends the user information. Since "@" is not allowed inside it, "a@b@c" is
    // refused.
    const std::size_t at = authority.rfind('@');
    if (at != std::string_view::npos) {
        const std::string_view user = authority.substr(0, at);
        if (!validPart(user, [](char c) { return isUnreserved(c) || isSubDelim(c) || c == ':'; }))
            return false;
        out.percentEncodedUser = std::string(user);
        authority.remove_prefix(at + 1);
    }
    std::string_view host;
    std::string_view rest;
    // A bracketed host keeps its brackets in percentEncodedHost, and "[]" is refused. A literal
    // starting with "v" or "V" allows unreserved, sub-delimiter and ":" characters; any other
    // literal allows only hex digits, ":" and ".".
    if (!authority.empty() && authority.front() == '[') {
        const std::size_t close = authority.find(']');
        if (close == std::string_view::npos || close == 1) return false;
        host = authority.substr(0, close + 1);
        const std::string_view literal = authority.substr(1, close - 1);
        const bool future = literal.front() == 'v' || literal.front() == 'V';
        for (char c : literal) {
            const bool ok =
                future ? (isUnreserved(c) || isSubDelim(c) || c == ':') : (isHex(c) || c == ':' || c == '.');
            if (!ok) return false;
        }
        rest = authority.substr(close + 1);
    } else {
        // A registered name ends at the first ":". What follows must be ":" and digits only, so
        // "h:8:9" is refused and "h:" keeps an empty port.
        const std::size_t colon = authority.find(':');
        host = authority.substr(0, colon);
        rest = colon == std::string_view::npos ? std::string_view() : authority.substr(colon);
        if (!validPart(host, [](char c) { return isUnreserved(c) || isSubDelim(c); })) return false;
    }
    if (!rest.empty()) {
        if (rest.front() != ':') return false;
        rest.remove_prefix(1);
        for (char c : rest) {
            if (!isDigit(c)) return false;
        }
        out.port = std::string(rest);
    }
    out.percentEncodedHost = std::string(host);
    return true;
}

std::string decodedOrEmpty(std::string_view text) {
    // Gives "" both for a bad "%" and for decoded bytes that are not UTF-8, so a caller cannot
    // tell these from an empty part.
    auto decoded = URLComponents::percentDecoded(text);
    return decoded && isValidUTF8(*decoded) ? *decoded : std::string();
}

}  // namespace

// Reads one sequence per step. The lead byte gives the number of continuation bytes and the
// smallest code point that length may encode. Each continuation byte adds six bits. The result is
// refused when it is overlong, above U+10FFFF or a surrogate. For example, C0 80 decodes to 0,
// which is below 0x80, so it is refused.
bool isValidUTF8(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size()) {
        const auto c = static_cast<unsigned char>(text[i]);
        std::size_t extra = 0;
        unsigned min = 0;
        unsigned cp = 0;
        if (c < 0x80) {
            ++i;
            continue;
        } else if ((c & 0xE0) == 0xC0) {
            extra = 1, min = 0x80, cp = c & 0x1F;
        } else if ((c & 0xF0) == 0xE0) {
            extra = 2, min = 0x800, cp = c & 0x0F;
        } else if ((c & 0xF8) == 0xF0) {
            extra = 3, min = 0x10000, cp = c & 0x07;
        } else {
            return false;
        }
        // The sequence's last byte is at i + extra, and that index must lie inside the text.
        if (i + extra >= text.size()) return false;
        for (std::size_t k = 1; k <= extra; ++k) {
            const auto d = static_cast<unsigned char>(text[i + k]);
            if ((d & 0xC0) != 0x80) return false;
            cp = (cp << 6) | (d & 0x3F);
        }
        if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
        i += extra + 1;
    }
    return true;
}

std::optional<std::string> URLComponents::percentDecoded(std::string_view text) {
    // Letters are folded to lower case by setting bit 0x20, so "%4a" and "%4A" both give 4 * 16 +
    // 10 = 74, the byte "J".
    auto hexValue = [](char c) { return isDigit(c) ? c - '0' : (c | 0x20) - 'a' + 10; };
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            out += text[i];
            continue;
        }
        if (i + 2 >= text.size() || !isHex(text[i + 1]) || !isHex(text[i + 2])) return std::nullopt;
        out += static_cast<char>(hexValue(text[i + 1]) * 16 + hexValue(text[i + 2]));
        i += 2;
    }
    return out;
}

std::optional<URLComponents> URLComponents::parse(std::string_view text) {
    if (text.empty()) return std::nullopt;
    URLComponents out;
    std::string_view rest = text;

    // Only a ":" that comes before any "/", "?" or "#" can end a scheme. In "a/b:c" the "/" comes
    // first, so the whole text is a path.
    const std::size_t stop = rest.find_first_of(":/?#");
    if (stop != std::string_view::npos && rest[stop] == ':') {
        const std::string_view scheme = rest.substr(0, stop);
        // Not a scheme: a relative reference may not have a ":" in its first segment.
        if (!validScheme(scheme)) return std::nullopt;
        out.scheme = std::string(scheme);
        rest.remove_prefix(stop + 1);
    }
    // The authority runs to the next "/", "?" or "#", or else to the end of the text.
    if (rest.substr(0, 2) == "//") {
        rest.remove_prefix(2);
        const std::size_t end = rest.find_first_of("/?#");
        if (!validAuthority(rest.substr(0, end), out)) return std::nullopt;
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end);
    }
    // The fragment is cut off before the query is searched for, so in "p#x?y" the "?" belongs to
    // the fragment.
    const std::size_t hash = rest.find('#');
    if (hash != std::string_view::npos) {
        const std::string_view fragment = rest.substr(hash + 1);
        if (!validPart(fragment, [](char c) { return isPchar(c) || c == '/' || c == '?'; }))
            return std::nullopt;
        out.percentEncodedFragment = std::string(fragment);
        rest = rest.substr(0, hash);
    }
    const std::size_t question = rest.find('?');
    if (question != std::string_view::npos) {
        const std::string_view query = rest.substr(question + 1);
        if (!validPart(query, [](char c) { return isPchar(c) || c == '/' || c == '?'; })) return std::nullopt;
        out.percentEncodedQuery = std::string(query);
        rest = rest.substr(0, question);
    }
    if (!validPart(rest, [](char c) { return isPchar(c) || c == '/'; })) return std::nullopt;
    out.percentEncodedPath = std::string(rest);
    return out;
}

std::optional<std::string> URLComponents::host() const {
    if (!percentEncodedHost) return std::nullopt;
    return decodedOrEmpty(*percentEncodedHost);
}

std::string URLComponents::path() const {
    return decodedOrEmpty(percentEncodedPath);
}

std::optional<std::string> URLComponents::query() const {
    if (!percentEncodedQuery) return std::nullopt;
    return decodedOrEmpty(*percentEncodedQuery);
}

}  // namespace wyvo
