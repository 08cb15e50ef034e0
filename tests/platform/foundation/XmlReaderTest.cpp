/*
 * Tests XmlReader, an expat-based reader that walks a document and calls a delegate for element
 * starts, text and element ends. A view-based delegate receives the same events as string views.
 * Recorder flattens the events into strings, so sequences compare with ElementsAre. The tests
 * cover document order, long text across feeding pieces, and errors with line, column, message and
 * code. They also cover document types whose external parts are never loaded, refusal of entity
 * amplification, running a reader again, and equality of the text and view paths.
 */
#include <expat.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/foundation/XmlReader.hpp"

namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;

// Writes every event as one line: "<name a=1 b=2", "text", ">name"; adjacent character chunks are
// joined so that the chunking of the reader plays no part.
struct Recorder : ns::XmlReaderDelegate {
    std::vector<std::string> events;
    // chunks counts the foundCharacters calls.
    std::size_t chunks = 0;

    void didStartElement(const std::string& name, const ns::XmlAttributes& attributes) override {
        std::string line = "<" + name;
        for (const auto& [key, value] : attributes) line += " " + key + "=" + value;
        events.push_back(line);
    }
    void foundCharacters(std::string_view text) override {
        ++chunks;
        // A last line starting with a quote is text, so the new chunk goes before its closing
        // quote and the chunks join.
        if (!events.empty() && events.back().rfind("\"", 0) == 0)
            events.back().insert(events.back().size() - 1, text);
        else
            events.push_back("\"" + std::string(text) + "\"");
    }
    void didEndElement(const std::string& name) override { events.push_back(">" + name); }
};

// A new reader is built per call, and the error is copied out only when asked.
bool parse(std::string_view text, Recorder& recorder, ns::XmlParseError* error = nullptr) {
    ns::XmlReader reader(text);
    const bool ok = reader.parse(recorder);
    if (error) *error = reader.error();
    return ok;
}

TEST(XmlReader, reports_elements_attributes_and_text_in_document_order) {
    Recorder r;
    ASSERT_TRUE(
        parse("<?xml version=\"1.0\"?>\n"
              "<!-- a comment -->\n"
              "<svg xmlns:ink=\"urn:x\" viewBox=\"0 0 10 10\" id='a'>"
              "<ink:g ink:label=\"L\">\t<rect x=\"1\" y='2'/></ink:g>"
              "<style><![CDATA[.a{fill:#FFF;}]]> &amp;&lt;&#65;</style><?pi ignored?></svg>",
              r));
    // The XML declaration, comment and processing instruction give no events. xmlns attributes
    // arrive as ordinary attributes, and prefixed names stay whole. The CDATA, entity and
    // character references end up in one joined text, with &#65; read as A.
    EXPECT_THAT(r.events, ElementsAre("<svg xmlns:ink=urn:x viewBox=0 0 10 10 id=a", "<ink:g ink:label=L",
                                      "\"\t\"", "<rect x=1 y=2", ">rect", ">ink:g", "<style",
                                      "\".a{fill:#FFF;} &<A\"", ">style", ">svg"));
}

TEST(XmlReader, delivers_long_text_whole_across_chunks) {
    std::string body(3 << 20, 'x');  // larger than the reader's feeding piece
    // A newline at the 1 MiB mark must not split the text event.
    body[1 << 20] = '\n';
    Recorder r;
    ASSERT_TRUE(parse("<a>" + body + "</a>", r));
    // Only three events are expected: the start, one joined text and the end.
    ASSERT_EQ(r.events.size(), 3u);
    EXPECT_EQ(r.events[1], "\"" + body + "\"");
}

TEST(XmlReader, refuses_malformed_documents_with_position_and_message) {
    struct Case {
        std::string text;
        std::uint64_t line, column;
        std::string message;
    };
    // Columns count from 1. "<a x=1/>" fails at column 6, the unquoted value. An empty text has no
    // element at all.
    const std::vector<Case> cases = {
        {"", 1, 1, "no element found"},
        {"<a>\n  <b></a>", 2, 8, "mismatched tag"},
        {"<a x=1/>", 1, 6, "not well-formed (invalid token)"},
        {"<a/><b/>", 1, 5, "junk after document element"},
        {"<a>\xff\xfe</a>", 1, 4, "not well-formed (invalid token)"},
        {"<a>&nope;</a>", 1, 4, "undefined entity"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        Recorder r;
        ns::XmlParseError error;
        EXPECT_FALSE(parse(c.text, r, &error));
        EXPECT_EQ(error.line, c.line);
        EXPECT_EQ(error.column, c.column);
        EXPECT_EQ(error.message, c.message);
        // description formats the error as "line L, column C: message".
        EXPECT_EQ(error.description(), "line " + std::to_string(c.line) + ", column " +
                                           std::to_string(c.column) + ": " + c.message);
        // toError carries the XML domain and the same nonzero code.
        const ns::Error e = error.toError();
        EXPECT_EQ(e.domain, ns::kXmlErrorDomain);
        EXPECT_EQ(e.code, error.code);
        EXPECT_NE(e.code, 0);
    }
}

TEST(XmlReader, reads_a_document_type_without_loading_anything_outside_the_text) {
    // An external DTD subset is named but never fetched; internal entities work.
    Recorder r;
    ASSERT_TRUE(
        parse("<!DOCTYPE svg PUBLIC \"-//W3C//DTD SVG 1.1//EN\" "
              "\"http://www.w3.org/Graphics/SVG/1.1/DTD/svg11.dtd\" [<!ENTITY who \"map\">]>"
              "<svg>&who;</svg>",
              r));
    EXPECT_THAT(r.events, ElementsAre("<svg", "\"map\"", ">svg"));

    // An external parameter entity is not read either.
    Recorder p;
    // The parameter entity is declared and referenced, yet parsing succeeds with only the
    // document's own content.
    EXPECT_TRUE(parse("<!DOCTYPE a [<!ENTITY % ext SYSTEM \"file:///etc/passwd\"> %ext;]><a>ok</a>", p));
    EXPECT_THAT(p.events, ElementsAre("<a", "\"ok\"", ">a"));
}

TEST(XmlReader, refuses_a_reference_to_an_external_entity) {
    Recorder r;
    ns::XmlParseError error;
    EXPECT_FALSE(parse(
        "<!DOCTYPE svg [<!ENTITY xxe SYSTEM \"file:///etc/hostname\">]>\n<svg><style>&xxe;</style></svg>", r,
        &error));
    EXPECT_EQ(error.code, XML_ERROR_EXTERNAL_ENTITY_HANDLING);
    EXPECT_EQ(error.message, "external entity \"file:///etc/hostname\" is not loaded");
    EXPECT_EQ(error.line, 2u);
    // Events before the reference are delivered, then parsing stops.
    EXPECT_THAT(r.events, ElementsAre("<svg", "<style"));
}

TEST(XmlReader, refuses_a_billion_laughs_document) {
    // Each level repeats the previous one ten times, so lol9 would expand to 10^9 "lol", about
    // three billion characters.
    std::string doc = "<!DOCTYPE lolz [<!ENTITY lol \"lol\">";
    doc += "<!ENTITY lol1 \"&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;\">";
    for (int i = 2; i <= 9; ++i) {
        const std::string prev = "&lol" + std::to_string(i - 1) + ";";
        doc += "<!ENTITY lol" + std::to_string(i) + " \"";
        for (int k = 0; k < 10; ++k) doc += prev;
        doc += "\">";
    }
    doc += "]><lolz>&lol9;</lolz>";
    Recorder r;
    ns::XmlParseError error;
    EXPECT_FALSE(parse(doc, r, &error));
    // expat stops with its amplification-limit error.
    EXPECT_EQ(error.code, XML_ERROR_AMPLIFICATION_LIMIT_BREACH);
    EXPECT_THAT(error.message, HasSubstr("amplification"));
    // Refused long before the three billion characters would have been made.
    std::size_t delivered = 0;
    for (const auto& e : r.events) delivered += e.size();
    // The recorded text stays below 64 MiB.
    EXPECT_LT(delivered, 64u << 20);
}

TEST(XmlReader, can_be_run_again_and_forgets_the_previous_error) {
    Recorder r1;
    ns::XmlReader bad("<a>");
    // An unclosed element fails with a message.
    EXPECT_FALSE(bad.parse(r1));
    EXPECT_THAT(bad.error().message, Not(IsEmpty()));

    Recorder r2;
    ns::XmlReader good("<a/>");
    EXPECT_TRUE(good.parse(r2));
    // Parsing the same reader twice delivers its events twice. After a success the error code is
    // 0.
    EXPECT_TRUE(good.parse(r2));
    EXPECT_EQ(good.error().code, 0);
    EXPECT_THAT(r2.events, ElementsAre("<a", ">a", "<a", ">a"));
}

// The same lines as Recorder, from the events with views into the parser's buffers; the views are copied
// at once, as they do not outlive the call.
struct ViewRecorder : ns::XmlViewDelegate {
    std::vector<std::string> events;

    void didStartElement(std::string_view name, ns::XmlAttributeViews attributes) override {
        std::string line = "<" + std::string(name);
        std::size_t count = 0;
        for (const auto& [key, value] : attributes) {
            line += " " + std::string(key) + "=" + std::string(value);
            ++count;
        }
        // The attribute range's size and empty agree with what iteration yields.
        EXPECT_EQ(count, attributes.size());
        EXPECT_EQ(attributes.empty(), count == 0);
        events.push_back(line);
    }
    void foundCharacters(std::string_view text) override {
        if (!events.empty() && events.back().rfind("\"", 0) == 0)
            events.back().insert(events.back().size() - 1, text);
        else
            events.push_back("\"" + std::string(text) + "\"");
    }
    void didEndElement(std::string_view name) override { events.push_back(">" + std::string(name)); }
};

TEST(XmlReader, hands_views_of_the_same_events_and_errors_as_texts) {
    const std::string longValue(3 << 20, 'v');  // spans the reader's feeding pieces
    // The documents cover a document type with defaults and an entity, a 3 MiB attribute, a
    // mismatched tag, a duplicate attribute, an external entity and an empty text.
    const std::vector<std::string> documents = {
        "<svg xmlns:ink=\"urn:x\" viewBox=\"0 0 10 10\" id='a'><ink:g ink:label=\"L\">\t<rect x=\"1\" y='2'/>"
        "</ink:g><style><![CDATA[.a{fill:#FFF;}]]> &amp;&lt;&#65;</style><?pi ignored?></svg>",
        "<!DOCTYPE a [<!ENTITY e \"[&#x42;]\"><!ATTLIST a k CDATA \"dflt\" x CDATA \"9\">]>"
        "<a x=\"1&amp;&e;\" q=\"\n\t2\"/>",
        "<a one=\"" + longValue + "\" two=\"\">t</a>",
        "<a><b></a>",
        "<a x=\"1\" x=\"2\"/>",
        "<!DOCTYPE a [<!ENTITY xxe SYSTEM \"file:///etc/hostname\">]><a><b/>&xxe;</a>",
        "",
    };
    for (const std::string& document : documents) {
        SCOPED_TRACE(document.substr(0, 120));
        Recorder texts;
        ViewRecorder views;
        ns::XmlReader first(document), second(document);
        // Two readers over the same document must agree on success, events, error code and
        // description.
        EXPECT_EQ(first.parse(texts), second.parse(views));
        EXPECT_EQ(views.events, texts.events);
        EXPECT_EQ(second.error().code, first.error().code);
        EXPECT_EQ(second.error().description(), first.error().description());
    }

    // Attributes given defaults by the document type come after the written ones, values normalized.
    ViewRecorder views;
    ns::XmlReader reader(documents[1]);
    ASSERT_TRUE(reader.parse(views));
    // x keeps its written value, with &amp; and the entity expanded to "[B]". The newline and tab
    // in q become two spaces. k gets its default and is appended last, while x's default 9 is
    // ignored.
    EXPECT_THAT(views.events, ElementsAre("<a x=1&[B] q=  2 k=dflt", ">a"));
}

}  // namespace
