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
    XmlReaderDelegate* delegate = nullptr;
    XmlAttributes attributes;   // reused between elements
    std::string name;           // reused between elements
    std::string refusedEntity;  // set when an external entity reference stopped the parse
};

void XMLCALL onStart(void* data, const XML_Char* name, const XML_Char** attributes) {
    auto& session = *static_cast<Session*>(data);
    // The pairs of the last element are written over, so that their texts keep their room and long
    // values (path data, point lists) are not allocated again for every element.
    std::size_t count = 0;
    for (const XML_Char** a = attributes; a && a[0] && a[1]; a += 2, ++count) {
        if (count < session.attributes.size()) {
            session.attributes[count].first.assign(a[0]);
            session.attributes[count].second.assign(a[1]);
        } else {
            session.attributes.emplace_back(a[0], a[1]);
        }
    }
    session.attributes.erase(session.attributes.begin() + static_cast<std::ptrdiff_t>(count),
                             session.attributes.end());
    session.name.assign(name);
    session.delegate->didStartElement(session.name, session.attributes);
}

void XMLCALL onEnd(void* data, const XML_Char* name) {
    auto& session = *static_cast<Session*>(data);
    session.name.assign(name);
    session.delegate->didEndElement(session.name);
}

void XMLCALL onCharacters(void* data, const XML_Char* text, int length) {
    if (length <= 0) return;
    auto& session = *static_cast<Session*>(data);
    session.delegate->foundCharacters(std::string_view(text, static_cast<std::size_t>(length)));
}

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
