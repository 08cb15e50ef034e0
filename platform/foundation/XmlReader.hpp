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
#include <cstdint>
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
    const XmlParseError& error() const { return error_; }

  private:
    std::string_view text_;
    XmlParseError error_;
};

}  // namespace ns
