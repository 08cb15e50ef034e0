/*
 * Scans typed values from a stored string at a byte position. Each scan first skips the skip set
 * (whitespace and newlines by default, nothing when it is unset), then reads from there, and on
 * success moves the position past what it read. On failure it puts the position back where it was
 * before skipping, so a failed scan consumes nothing. ASCII bytes are tested against sets
 * directly, while other bytes are decoded as UTF-8. Numbers are read with the prefix parsers of
 * Number.hpp.
 */
#include "platform/foundation/Scanner.hpp"

#include <algorithm>
#include <climits>
#include <limits>

#include "platform/foundation/Number.hpp"

namespace ns {

namespace {

// Gives the value 0–15 of a hex digit in either case, and -1 for any other byte; callers use the
// sign to test for a digit.
int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Lowers only ASCII A–Z, so case-insensitive matching compares single bytes and leaves UTF-8
// multibyte bytes untouched.
char foldCase(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

}  // namespace

Scanner::Scanner(std::string text) : text_(std::move(text)), skip_(CharacterSet::whitespaceAndNewline()) {}

void Scanner::setCharactersToBeSkipped(std::optional<CharacterSet> set) {
    skip_ = std::move(set);
}

// A position past the end is clamped to the end, so later scans see no text and fail.
void Scanner::setScanLocation(std::size_t pos) {
    pos_ = std::min(pos, text_.size());
}

// Only reads the position, so isAtEnd can use it without moving the scanner.
std::size_t Scanner::afterSkipped(std::size_t pos) const {
    if (!skip_) return pos;
    while (pos < text_.size()) {
        const auto byte = static_cast<unsigned char>(text_[pos]);
        if (byte < 0x80) {  // ASCII: one byte, no decoding
            if (!skip_->contains(byte)) break;
            ++pos;
            continue;
        }
        // A non-ASCII character is tested as one whole code point, and the position steps over all
        // of its bytes.
        const Utf8Char ch = decodeUtf8(text_, pos);
        if (!skip_->contains(ch.value)) break;
        pos += ch.length;
    }
    return pos;
}

void Scanner::skip() {
    pos_ = afterSkipped(pos_);
}

// Also true when only skippable characters remain, e.g. "12  " after scanning 12.
bool Scanner::isAtEnd() const {
    return afterSkipped(pos_) >= text_.size();
}

std::optional<double> Scanner::scanDouble() {
    const std::size_t start = pos_;
    skip();
    double value = 0;
    const std::size_t length = parseDoublePrefix(std::string_view(text_).substr(pos_), value);
    if (length == 0) {
        // The position goes back to before the skip, so even the blanks stay unconsumed.
        pos_ = start;
        return std::nullopt;
    }
    pos_ += length;
    return value;
}

std::optional<int> Scanner::scanInt() {
    const std::size_t start = pos_;
    skip();
    long long value = 0;
    const std::size_t length = parseIntegerPrefix(std::string_view(text_).substr(pos_), value);
    if (length == 0) {
        pos_ = start;
        return std::nullopt;
    }
    pos_ += length;
    // The value is read as a long long and then clamped, so "99999999999" gives INT_MAX and still
    // consumes all of its digits.
    return static_cast<int>(std::clamp<long long>(value, INT_MIN, INT_MAX));
}

std::optional<unsigned long long> Scanner::scanHexLongLong() {
    const std::size_t start = pos_;
    skip();
    std::size_t pos = pos_;
    // The 0x or 0X prefix is taken only when a hex digit follows it, so "0x" alone scans as the
    // digit 0 and leaves the "x".
    if (pos + 2 < text_.size() && text_[pos] == '0' && (text_[pos + 1] == 'x' || text_[pos + 1] == 'X') &&
        hexDigit(text_[pos + 2]) >= 0) {
        pos += 2;
    }
    if (pos >= text_.size() || hexDigit(text_[pos]) < 0) {
        pos_ = start;
        return std::nullopt;
    }
    unsigned long long value = 0;
    bool overflow = false;
    for (; pos < text_.size() && hexDigit(text_[pos]) >= 0; ++pos) {
        // When the shift would lose high bits, the value saturates to the maximum, but every digit
        // is still consumed (e.g. 17 digits).
        if (value > (std::numeric_limits<unsigned long long>::max() >> 4)) overflow = true;
        value = (value << 4) | static_cast<unsigned>(hexDigit(text_[pos]));
    }
    pos_ = pos;
    return overflow ? std::numeric_limits<unsigned long long>::max() : value;
}

std::optional<unsigned> Scanner::scanHexInt() {
    const auto value = scanHexLongLong();
    if (!value) return std::nullopt;
    // Clamped like scanInt: "1FFFFFFFF" gives the unsigned maximum.
    return *value > std::numeric_limits<unsigned>::max() ? std::numeric_limits<unsigned>::max()
                                                         : static_cast<unsigned>(*value);
}

std::optional<std::string> Scanner::scanString(std::string_view literal) {
    const std::size_t start = pos_;
    skip();
    // An empty literal always fails. pos_ is at most the size here, so the subtraction cannot
    // wrap.
    if (literal.empty() || text_.size() - pos_ < literal.size()) {
        pos_ = start;
        return std::nullopt;
    }
    for (std::size_t i = 0; i < literal.size(); ++i) {
        const char a = text_[pos_ + i];
        const char b = literal[i];
        if (caseSensitive_ ? a != b : foldCase(a) != foldCase(b)) {
            pos_ = start;
            return std::nullopt;
        }
    }
    // The text is returned as it appears, which may differ in case from the literal when matching
    // ignores case.
    std::string matched = text_.substr(pos_, literal.size());
    pos_ += literal.size();
    return matched;
}

std::optional<std::string> Scanner::scanCharactersFromSet(const CharacterSet& set) {
    return scanWhile(set, true);
}

// Scans the characters that are (wanted true) or are not (false) in the set.
std::optional<std::string> Scanner::scanWhile(const CharacterSet& set, bool wanted) {
    const auto scanned = scanWhileView(set, wanted);
    if (!scanned) return std::nullopt;
    return std::string(*scanned);
}

// The returned view points into text_, so it is only valid until the text changes, e.g. by
// resetText. A run of zero characters fails.
std::optional<std::string_view> Scanner::scanWhileView(const CharacterSet& set, bool wanted) {
    const std::size_t start = pos_;
    skip();
    std::size_t pos = pos_;
    while (pos < text_.size()) {
        const auto byte = static_cast<unsigned char>(text_[pos]);
        if (byte < 0x80) {  // ASCII: one byte, no decoding
            if (set.contains(byte) != wanted) break;
            ++pos;
            continue;
        }
        const Utf8Char ch = decodeUtf8(text_, pos);
        if (set.contains(ch.value) != wanted) break;
        pos += ch.length;
    }
    if (pos == pos_) {
        pos_ = start;
        return std::nullopt;
    }
    const std::string_view scanned = std::string_view(text_).substr(pos_, pos - pos_);
    pos_ = pos;
    return scanned;
}

std::optional<std::string_view> Scanner::scanCharactersFromSetView(const CharacterSet& set) {
    return scanWhileView(set, true);
}

std::optional<std::string_view> Scanner::scanUpToCharactersFromSetView(const CharacterSet& set) {
    return scanWhileView(set, false);
}

// Keeps the skip set and the case setting. Views returned by earlier scans no longer point at
// valid text.
void Scanner::resetText(std::string_view text) {
    text_.assign(text);
    pos_ = 0;
}

std::optional<std::string> Scanner::scanUpToCharactersFromSet(const CharacterSet& set) {
    return scanWhile(set, false);
}

// Takes the text up to the first occurrence of stop, or to the end when stop is absent or empty.
// The stop itself is not consumed.
std::optional<std::string> Scanner::scanUpToString(std::string_view stop) {
    const std::size_t start = pos_;
    skip();
    std::size_t end = text_.size();
    if (!stop.empty()) {
        if (caseSensitive_) {
            // When find gives npos, the min makes it the text's end.
            end = std::min(text_.find(stop, pos_), text_.size());
        } else {
            const auto it =
                std::search(text_.begin() + static_cast<std::ptrdiff_t>(pos_), text_.end(), stop.begin(),
                            stop.end(), [](char a, char b) { return foldCase(a) == foldCase(b); });
            end = static_cast<std::size_t>(it - text_.begin());
        }
    }
    // Fails when nothing lies before the stop, e.g. scanning up to "," at ",a", or when the
    // position is already at the end.
    if (end == pos_) {
        pos_ = start;
        return std::nullopt;
    }
    std::string scanned = text_.substr(pos_, end - pos_);
    pos_ = end;
    return scanned;
}

}  // namespace ns
