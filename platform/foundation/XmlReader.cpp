#include "platform/foundation/XmlReader.hpp"

// The system library is built with DTD support; its header declares the amplification limits only
// when told so.
#ifndef XML_DTD
#define XML_DTD
#endif
#include <expat.h>

#include <algorithm>
#include <climits>
#include <memory>

namespace ns {

namespace {

struct ParserDeleter {
    void operator()(XML_ParserStruct* parser) const { XML_ParserFree(parser); }
};

struct Session {
    XmlViewDelegate* delegate = nullptr;
    std::string refusedEntity;  // set when an external entity reference stopped the parse
};

void XMLCALL onStart(void* data, const XML_Char* name, const XML_Char** attributes) {
    static_cast<Session*>(data)->delegate->didStartElement(name, XmlAttributeViews(attributes));
}

void XMLCALL onEnd(void* data, const XML_Char* name) {
    static_cast<Session*>(data)->delegate->didEndElement(name);
}

void XMLCALL onCharacters(void* data, const XML_Char* text, int length) {
    if (length <= 0) return;
    static_cast<Session*>(data)->delegate->foundCharacters(
        std::string_view(text, static_cast<std::size_t>(length)));
}

// Hands the events on to a delegate that takes them as texts of its own.
class TextsDelegate final : public XmlViewDelegate {
  public:
    explicit TextsDelegate(XmlReaderDelegate& delegate) : delegate_(delegate) {}

    void didStartElement(std::string_view name, XmlAttributeViews attributes) override {
        // The pairs of the last element are written over, so that their texts keep their room and long
        // values (path data, point lists) are not allocated again for every element.
        std::size_t count = 0;
        for (const XmlAttributeViews::Attribute attribute : attributes) {
            if (count < attributes_.size()) {
                attributes_[count].first.assign(attribute.name);
                attributes_[count].second.assign(attribute.value);
            } else {
                attributes_.emplace_back(attribute.name, attribute.value);
            }
            ++count;
        }
        attributes_.erase(attributes_.begin() + static_cast<std::ptrdiff_t>(count), attributes_.end());
        name_.assign(name);
        delegate_.didStartElement(name_, attributes_);
    }
    void foundCharacters(std::string_view characters) override { delegate_.foundCharacters(characters); }
    void didEndElement(std::string_view name) override {
        name_.assign(name);
        delegate_.didEndElement(name_);
    }

  private:
    XmlReaderDelegate& delegate_;
    XmlAttributes attributes_;  // reused between elements
    std::string name_;          // reused between elements
};

// Nothing outside the text is ever read: a reference to an external entity ends the parse.
int XMLCALL onExternalEntity(XML_Parser parser, const XML_Char* /*context*/, const XML_Char* /*base*/,
                             const XML_Char* systemId, const XML_Char* publicId) {
    auto& session = *static_cast<Session*>(XML_GetUserData(parser));
    session.refusedEntity = systemId ? systemId : (publicId ? publicId : "");
    return XML_STATUS_ERROR;
}

}  // namespace

std::string XmlParseError::description() const {
    return "line " + std::to_string(line) + ", column " + std::to_string(column) + ": " + message;
}

Error XmlParseError::toError() const {
    return Error{kXmlErrorDomain, code, description()};
}

bool XmlReader::parse(XmlReaderDelegate& delegate) {
    TextsDelegate texts(delegate);
    return parse(static_cast<XmlViewDelegate&>(texts));
}

bool XmlReader::parse(XmlViewDelegate& delegate) {
    error_ = {};
    std::unique_ptr<XML_ParserStruct, ParserDeleter> parser(XML_ParserCreate("UTF-8"));
    if (!parser) {
        error_ = {static_cast<int>(XML_ERROR_NO_MEMORY), 0, 0, "out of memory"};
        return false;
    }
    Session session;
    session.delegate = &delegate;
    XML_Parser p = parser.get();
    XML_SetUserData(p, &session);
    XML_SetElementHandler(p, onStart, onEnd);
    XML_SetCharacterDataHandler(p, onCharacters);
    XML_SetParamEntityParsing(p, XML_PARAM_ENTITY_PARSING_NEVER);
    XML_SetExternalEntityRefHandler(p, onExternalEntity);
    XML_SetBillionLaughsAttackProtectionMaximumAmplification(p, kMaximumAmplification);
    XML_SetBillionLaughsAttackProtectionActivationThreshold(p, kAmplificationThreshold);

    // Fed in pieces so that texts beyond the int range of expat's length work too.
    constexpr std::size_t kChunk = std::size_t{1} << 20;
    std::size_t offset = 0;
    do {
        const std::size_t length = std::min(kChunk, text_.size() - offset);
        const bool last = offset + length == text_.size();
        if (XML_Parse(p, text_.data() + offset, static_cast<int>(length), last ? 1 : 0) != XML_STATUS_OK) {
            const XML_Error code = XML_GetErrorCode(p);
            error_.code = static_cast<int>(code);
            error_.line = XML_GetCurrentLineNumber(p);
            error_.column = XML_GetCurrentColumnNumber(p) + 1;
            if (code == XML_ERROR_EXTERNAL_ENTITY_HANDLING)
                error_.message = "external entity \"" + session.refusedEntity + "\" is not loaded";
            else if (const XML_LChar* text = XML_ErrorString(code))
                error_.message = text;
            else
                error_.message = "malformed document";
            return false;
        }
        offset += length;
    } while (offset < text_.size());
    return true;
}

}  // namespace ns
