#pragma once
// A streaming XML reader in the platform's manner, on expat.
//
// The text is read as UTF-8 (an encoding named in the XML declaration is not honoured) in one
// synchronous pass: the delegate hears every element start with its name as written (prefixes kept, no
// namespace processing) and its attributes in document order, character data in chunks of any size
// (CDATA sections arrive as plain characters), and every element end. Comments, processing instructions
// and the document type play no part.
//
// Hardened for outside input: no external DTD subset or external parameter entity is ever read; a
// reference to an external general entity stops the parse with an error; entity expansion is bounded by
// expat's amplification limits, so a "billion laughs" document is refused.
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/foundation/Error.hpp"

namespace ns {

// Attribute name and value, in document order.
using XmlAttributes = std::vector<std::pair<std::string, std::string>>;

class XmlReaderDelegate {
  public:
    virtual ~XmlReaderDelegate() = default;
    virtual void didStartElement(const std::string& /*name*/, const XmlAttributes& /*attributes*/) {}
    virtual void foundCharacters(std::string_view /*characters*/) {}
    virtual void didEndElement(const std::string& /*name*/) {}
};

// An element's attributes as the parser holds them: name and value views in document order, valid only
// during the call that receives them.
class XmlAttributeViews {
  public:
    struct Attribute {
        std::string_view name;
        std::string_view value;
    };
    class iterator {
      public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = Attribute;
        using difference_type = std::ptrdiff_t;
        using pointer = void;
        using reference = Attribute;

        iterator() = default;
        Attribute operator*() const { return {pair_[0], pair_[1]}; }
        iterator& operator++() {
            pair_ += 2;
            return *this;
        }
        iterator operator++(int) {
            iterator before = *this;
            ++*this;
            return before;
        }
        bool operator==(const iterator& other) const { return pair_ == other.pair_; }

      private:
        friend class XmlAttributeViews;
        explicit iterator(const char* const* pair) : pair_(pair) {}
        const char* const* pair_ = nullptr;
    };

    // `pairs`: name, value, name, value, ..., ending in a null name (as expat hands them over).
    explicit XmlAttributeViews(const char* const* pairs) : pairs_(pairs) {
        if (pairs_)
            while (pairs_[2 * count_]) ++count_;
    }
    iterator begin() const { return iterator(pairs_); }
    iterator end() const { return iterator(pairs_ + 2 * count_); }
    std::size_t size() const { return count_; }
    bool empty() const { return count_ == 0; }

  private:
    const char* const* pairs_ = nullptr;
    std::size_t count_ = 0;
};

// The same events with the element's name and attributes as views into the parser's own buffers, valid
// only during the call: for readers that keep few of the texts they hear, which then copy nothing else.
class XmlViewDelegate {
  public:
    virtual ~XmlViewDelegate() = default;
    virtual void didStartElement(std::string_view /*name*/, XmlAttributeViews /*attributes*/) {}
    virtual void foundCharacters(std::string_view /*characters*/) {}
    virtual void didEndElement(std::string_view /*name*/) {}
};

// Why a parse failed: expat's error code, the position (line and column both count from 1) and a
// message.
struct XmlParseError {
    int code = 0;
    std::uint64_t line = 0;
    std::uint64_t column = 0;
    std::string message;

    // "line 3, column 7: mismatched tag"
    std::string description() const;
    // The same as a platform error of domain kXmlErrorDomain with the expat code.
    Error toError() const;
};

inline constexpr const char* kXmlErrorDomain = "XMLParserErrorDomain";

class XmlReader {
  public:
    // Expat's default amplification limits, set explicitly so they stay on whatever the library's
    // defaults become: expansion may not exceed this factor of the input once it passes the threshold.
    static constexpr float kMaximumAmplification = 100.0f;
    static constexpr unsigned long long kAmplificationThreshold = 8ull * 1024 * 1024;

    explicit XmlReader(std::string_view text) : text_(text) {}

    // Reads the whole text, calling the delegate as it goes. True when the document is well-formed;
    // otherwise false, with error() telling why (the delegate may have heard part of the document).
    bool parse(XmlReaderDelegate& delegate);
    bool parse(XmlViewDelegate& delegate);
    const XmlParseError& error() const { return error_; }

  private:
    std::string_view text_;
    XmlParseError error_;
};

}  // namespace ns
