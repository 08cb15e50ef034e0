#include <gtest/gtest.h>

#include <atomic>
#include <cstddef>
#include <cstdio>
#include <string>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#define WYVO_TEST_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define WYVO_TEST_ASAN 1
#endif
#endif
#ifdef WYVO_TEST_ASAN
#include <sanitizer/allocator_interface.h>
#endif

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
        {"{\"wide\":[" +
             [] {
                 std::string items;
                 for (int i = 0; i < 100000; ++i) items += (i ? ",[0.5,1.5,2.5,3.5,4.5,5.5,6.5,7.5]" : "[1]");
                 return items;
             }() +
             "]}",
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

// `unit` repeated, comma-separated, inside `open` and `close`, up to about `bytes` of text.
std::string repeated(const std::string& unit, std::size_t bytes, const std::string& open = "[",
                     const std::string& close = "]") {
    std::string text = open;
    for (std::size_t i = 0; text.size() < bytes; ++i) text += (i ? "," : "") + unit;
    return text + close;
}

std::string records(std::size_t bytes) {
    std::string text = "[";
    for (int i = 0; text.size() < bytes; ++i) {
        text += (i ? "," : "") + std::string(R"({"id":)") + std::to_string(i) + R"(,"name":"Room )" +
                std::to_string(i) + R"(","x":120.5,"y":-40.25,"floor":"Level 1","shop":true})";
    }
    return text + "]";
}

std::string megabytes(std::size_t bytes) {
    char text[48];
    std::snprintf(text, sizeof text, "%.1f MB", static_cast<double>(bytes) / (1 << 20));
    return text;
}

template <class Json>
std::optional<Json> read(const std::string& text, std::string* error) {
    return ns::parseJSONAs<Json>(text, error);
}

TEST(JSONReading, refuses_a_text_whose_document_would_pass_ten_times_its_size_before_building_it) {
    // Containers cost tens of bytes each as a document, and "{}," or "[]," is three bytes of text.
    std::string wideObject = "{";
    for (int i = 0; wideObject.size() < (2u << 20); ++i)
        wideObject += (i ? ",\"" : "\"") + std::to_string(i) + "\":{}";
    wideObject += "}";
    const std::string tooLarge[] = {
        repeated("{}", 2u << 20),
        repeated("[]", 2u << 20),
        repeated("[1]", 400000, "{\"wide\":[", "]}"),
        wideObject,
        repeated("{}", 400000),  // below the floor of 1 MB for the data: still 5 times too much
    };
    for (const std::string& text : tooLarge) {
        SCOPED_TRACE(text.substr(0, 20) + " of " + std::to_string(text.size()) + " bytes");
        std::string error;
        EXPECT_FALSE(read<nlohmann::ordered_json>(text, &error));
        const std::string expected = "JSON too large to read: its data would take more than " +
                                     megabytes(ns::jsonDataBudget(text.size())) +
                                     " of memory, over 10 times the " + megabytes(text.size()) +
                                     " of its text";
        EXPECT_EQ(error, expected);
        error.clear();
        EXPECT_FALSE(read<nlohmann::json>(text, &error));
        EXPECT_EQ(error, expected);
    }
    EXPECT_EQ(ns::jsonDataBudget(10), std::size_t{1} << 20);
    EXPECT_EQ(ns::jsonDataBudget(std::size_t{3} << 20), std::size_t{30} << 20);

    // Documents of records, lists of numbers and small texts fit, in both kinds.
    const std::string fitting[] = {records(600000), repeated("0.125", 600000), repeated("[{}]", 100), "{}",
                                   repeated("\"a text of some length, longer than fits inside\"", 600000)};
    for (const std::string& text : fitting) {
        SCOPED_TRACE(text.substr(0, 40));
        std::string error;
        const auto ordered = read<nlohmann::ordered_json>(text, &error);
        ASSERT_TRUE(ordered) << error;
        EXPECT_EQ(*ordered, nlohmann::ordered_json::parse(text));
        const auto plain = read<nlohmann::json>(text, &error);
        ASSERT_TRUE(plain) << error;
        EXPECT_EQ(*plain, nlohmann::json::parse(text));
    }
}

TEST(JSONReading, running_out_of_memory_while_reading_ends_in_an_error) {
    const std::string text = records(200000);
    // Memory runs out at the first value, inside a member list, inside a text, and near the end.
    for (const std::size_t failPast :
         {std::size_t{1}, std::size_t{4000}, std::size_t{333333}, std::size_t{800000}}) {
        SCOPED_TRACE(failPast);
        std::string error;
        {
            ns::JSONMemoryFaultForTesting fault(failPast);
            EXPECT_FALSE(read<nlohmann::ordered_json>(text, &error));
            EXPECT_EQ(error, ns::kJSONOutOfMemory);
            error.clear();
            EXPECT_FALSE(read<nlohmann::json>(text, &error));
            EXPECT_EQ(error, ns::kJSONOutOfMemory);
        }
        EXPECT_TRUE(read<nlohmann::ordered_json>(text, &error)) << error;
    }
}

#ifdef WYVO_TEST_ASAN
// Allocations made on this thread while counting is on, seen through the sanitizer's allocator.
thread_local bool tCounting = false;
thread_local std::size_t tAllocations = 0;
void countAllocation(const volatile void*, std::size_t) {
    if (tCounting) ++tAllocations;
}
void ignoreRelease(const volatile void*) {}

template <class Json, class F>
std::size_t allocationsOf(F&& f) {
    static const bool installed =
        __sanitizer_install_malloc_and_free_hooks(countAllocation, ignoreRelease) != 0;
    EXPECT_TRUE(installed);
    tAllocations = 0;
    tCounting = true;
    f();
    tCounting = false;
    return tAllocations;
}
#endif

template <class Json>
void expectReleasedWithoutMemory() {
#ifdef WYVO_TEST_ASAN
    // What a reader has built when memory runs out: wide lists, nested objects, long texts.
    const std::string text = "[" + records(400000) + "," + repeated(repeated("[[]]", 40), 2000) +
                             ",{\"a\":{\"b\":" + nested(60) + "}}]";
    auto plainlyFreed = ns::parseJSONAs<Json>(text);
    auto released = ns::parseJSONAs<Json>(text);
    ASSERT_TRUE(plainlyFreed && released);
    // nlohmann's own destructor takes memory to free a document (the check that the count sees it) ...
    EXPECT_GT(allocationsOf<Json>([&] { plainlyFreed.reset(); }), 0u);
    // ... releasing it first takes none, nor does destroying what is left.
    EXPECT_EQ(allocationsOf<Json>([&] {
                  ns::releaseJSON(*released);
                  released.reset();
              }),
              0u);
#else
    GTEST_SKIP() << "counts allocations through the address sanitizer's hooks";
#endif
}

TEST(JSONReading, a_document_is_freed_without_taking_memory) {
    expectReleasedWithoutMemory<nlohmann::ordered_json>();
    expectReleasedWithoutMemory<nlohmann::json>();
}

}  // namespace
