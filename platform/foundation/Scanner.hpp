#pragma once
// A text scanner in the platform's manner: a position into the text, a set of characters skipped
// before each scan, and scans that advance only when they succeed.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/foundation/CharacterSet.hpp"

namespace ns {

class Scanner {
  public:
    explicit Scanner(std::string text);

    // Characters skipped before every scan (default: whitespace and newlines; nullopt: none).
    void setCharactersToBeSkipped(std::optional<CharacterSet> set);
    // Whether scanString/scanUpToString match letter case exactly. As on the platform, the default is
    // false: ASCII letters match either case.
    void setCaseSensitive(bool on) { caseSensitive_ = on; }
    bool caseSensitive() const { return caseSensitive_; }
    // Positions are byte offsets into the UTF-8 text; setScanLocation clamps to its length.
    std::size_t scanLocation() const { return pos_; }
    void setScanLocation(std::size_t pos);
    bool isAtEnd() const;  // true when only skippable characters remain
    // Where the next scan would start reading: the location after the characters to be skipped (the
    // location itself does not move).
    std::size_t skippedLocation() const { return afterSkipped(pos_); }
    const std::string& string() const { return text_; }
    // Starts over at the beginning of another text; the skip set and the case rule stay, and so does the
    // room the old text had (a scanner used for many short texts in turn allocates once).
    void resetText(std::string_view text);

    // Each scan skips the skip set, then reads; on failure the position is left where it was.
    // Numbers follow the rules of Number.hpp (sign, digits, fraction, exponent); integers that overflow give
    // the type's limit and consume all their digits. The string scans need at least one character.
    std::optional<double> scanDouble();
    std::optional<int> scanInt();
    // Hexadecimal digits with an optional "0x"/"0X" prefix (taken only when a hex digit follows it).
    // Overflow gives the type's maximum, as the platform does; all digits are consumed either way.
    std::optional<unsigned> scanHexInt();
    std::optional<unsigned long long> scanHexLongLong();
    std::optional<std::string> scanString(std::string_view literal);
    std::optional<std::string> scanCharactersFromSet(const CharacterSet& set);
    std::optional<std::string> scanUpToCharactersFromSet(const CharacterSet& set);
    // The two set scans as views into the scanner's text (valid while the text stays).
    std::optional<std::string_view> scanCharactersFromSetView(const CharacterSet& set);
    std::optional<std::string_view> scanUpToCharactersFromSetView(const CharacterSet& set);
    std::optional<std::string> scanUpToString(std::string_view stop);

  private:
    void skip();
    std::optional<std::string> scanWhile(const CharacterSet& set, bool wanted);
    std::optional<std::string_view> scanWhileView(const CharacterSet& set, bool wanted);
    std::size_t afterSkipped(std::size_t pos) const;
    std::string text_;
    std::size_t pos_ = 0;
    std::optional<CharacterSet> skip_;
    bool caseSensitive_ = false;
};

}  // namespace ns
