#include <gtest/gtest.h>

#include <string>

#include "platform/foundation/JSON.hpp"
#include "platform/foundation/Value.hpp"

namespace {

std::string nested(std::size_t levels, char open = '[', char close = ']', const std::string& inner = "1") {
    return std::string(levels, open) + inner + std::string(levels, close);
}

std::string nestedObjects(std::size_t levels) {
    std::string text;
    for (std::size_t i = 0; i < levels; ++i) text += "{\"a\":";
    return text + "1" + std::string(levels, '}');
}

TEST(JSONReading, refuses_nesting_past_the_limit_and_keeps_what_is_within_it) {
    struct Case {
        std::string text;
        bool accepted;
    };
    const Case cases[] = {
        {nested(ns::kJSONMaxDepth), true},
        {nestedObjects(ns::kJSONMaxDepth), true},
        {nested(ns::kJSONMaxDepth + 1), false},
        {nestedObjects(ns::kJSONMaxDepth + 1), false},
        {nested(50000), false},  // would overflow a worker thread's stack if built and walked
        {nestedObjects(50000), false},
        {"{\"wide\":[" + [] {
             std::string items;
             for (int i = 0; i < 100000; ++i) items += (i ? ",[1]" : "[1]");
             return items;
         }() + "]}",
         true},
    };
    for (const auto& c : cases) {
        std::string error;
        const auto doc = ns::parseJSON(c.text, &error);
        EXPECT_EQ(doc.has_value(), c.accepted) << c.text.substr(0, 40);
        if (c.accepted) {
            ASSERT_TRUE(doc);
            EXPECT_LE(ns::jsonDepth(*doc), ns::kJSONMaxDepth);
            EXPECT_NO_THROW((void)ns::Value::fromJSON(*doc));
        } else {
            EXPECT_EQ(error, "JSON nested deeper than 64 levels");
        }
    }
    std::string error;
    EXPECT_FALSE(ns::parseJSON("{\"a\": [1, 2", &error));
    EXPECT_EQ(error.rfind("malformed JSON: ", 0), 0u) << error;
}

TEST(JSONReading, builds_what_nlohmanns_own_parser_builds_in_both_key_orders) {
    // Repeated keys (last value, first place), objects past the size where repeated keys are hashed,
    // every kind of scalar, escapes and the number edges.
    std::string wide = "{";
    for (int i = 0; i < 40; ++i) wide += "\"k" + std::to_string(i % 25) + "\":" + std::to_string(i) + ",";
    wide += "\"k3\":{\"k3\":[1,{\"a\":1,\"a\":2}]}}";
    const std::string documents[] = {
        wide,
        R"({"b":1,"a":2,"b":3,"c":{"x":null,"x":true}})",
        R"([1,-2,3.5e-3,18446744073709551615,-9223372036854775808,1e308,0.1,"\u00e9\ud83d\ude00\n",false,null,[],{}])",
        R"("just text")",
        " 42 ",
        R"({"":{"":[[],[{}]]},"z":"","y":[{"a":[{"b":[{}]}]}]})",
    };
    for (const std::string& text : documents) {
        SCOPED_TRACE(text);
        const auto ordered = ns::parseJSON(text);
        ASSERT_TRUE(ordered);
        EXPECT_EQ(ordered->dump(), nlohmann::ordered_json::parse(text).dump());
        const auto plain = ns::parseJSONAs<nlohmann::json>(text);
        ASSERT_TRUE(plain);
        EXPECT_EQ(*plain, nlohmann::json::parse(text));
    }
    // Refused alike, with nlohmann's reason.
    for (const std::string text : {"", "[1,]", "{\"a\" 1}", "[1] [2]", "1e999", "\"\\x\"", "[\"\xff\"]"}) {
        SCOPED_TRACE(text);
        std::string error;
        EXPECT_FALSE(ns::parseJSON(text, &error));
        EXPECT_EQ(error.rfind("malformed JSON: [json.exception.", 0), 0u) << error;
        EXPECT_FALSE(nlohmann::ordered_json::accept(text));
    }
}

TEST(JSONReading, value_conversion_refuses_documents_built_deeper_than_the_limit) {
    // A document made in code is not checked by the parser; the conversion itself stops.
    nlohmann::ordered_json deep = 1;
    for (std::size_t i = 0; i < ns::kJSONMaxDepth + 1; ++i) deep = nlohmann::ordered_json::array({deep});
    EXPECT_EQ(ns::jsonDepth(deep), ns::kJSONMaxDepth + 1);
    EXPECT_THROW((void)ns::Value::fromJSON(deep), std::invalid_argument);
    nlohmann::ordered_json object = nlohmann::ordered_json::object();
    object["x"] = deep;
    EXPECT_THROW((void)ns::Dict::fromJSON(object), std::invalid_argument);
    EXPECT_NO_THROW((void)ns::Value::fromJSON(deep[0]));  // exactly the limit
}

}  // namespace
