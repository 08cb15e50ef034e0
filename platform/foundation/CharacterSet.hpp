#pragma once
// Sets of Unicode code points, for splitting, trimming and scanning UTF-8 text.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace ns {

class CharacterSet {
  public:
    // The empty set.
    CharacterSet();

    static CharacterSet whitespace();            // space, tab, and other horizontal blanks (Zs)
    static CharacterSet whitespaceAndNewline();  // whitespace plus newlines
    static CharacterSet newlines();              // U+000A–U+000D, U+0085, U+2028, U+2029
    static CharacterSet decimalDigits();         // decimal digits of every script (Nd)
    static CharacterSet letters();               // L* and M* categories
    static CharacterSet alphanumerics();         // L*, M* and N* categories
    static CharacterSet punctuation();           // P* categories
    static CharacterSet symbols();               // S* categories
    // Exactly the characters of a UTF-8 string.
    static CharacterSet fromString(std::string_view characters);

    bool contains(char32_t c) const;
    CharacterSet inverted() const;
    CharacterSet unionWith(const CharacterSet& other) const;

  private:
    // ASCII members are answered from a table; other code points by a plain function when the set has one,
    // else by the general test. The named sets are made once and shared.
    struct Members {
        std::uint64_t ascii[2] = {0, 0};
        bool (*plain)(char32_t) = nullptr;
        std::function<bool(char32_t)> general;
        bool beyondAscii(char32_t c) const { return plain ? plain(c) : (general && general(c)); }
        bool has(char32_t c) const {
            if (c < 128) return (ascii[c >> 6] >> (c & 63)) & 1u;
            return beyondAscii(c);
        }
    };
    explicit CharacterSet(bool (*plain)(char32_t));
    explicit CharacterSet(std::function<bool(char32_t)> general);
    void fillAsciiTable(Members& members) const;
    std::shared_ptr<const Members> members_;
};

inline bool CharacterSet::contains(char32_t c) const {
    return members_->has(c);
}

// One step through UTF-8 text: the code point at `pos` and its length in bytes. A malformed byte is taken
// as one character U+FFFD of length 1, so every walk ends.
struct Utf8Char {
    char32_t value;
    std::size_t length;
};
Utf8Char decodeUtf8(std::string_view text, std::size_t pos);

}  // namespace ns
