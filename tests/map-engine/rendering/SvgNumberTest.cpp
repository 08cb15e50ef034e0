// The quick reading of plain decimals gives the float ns::floatValue gives, bit for bit, on every kind of
// text: checked against ns::floatValue itself over awkward texts and a large spread of decimals.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "map-engine/rendering/SvgNumber.hpp"
#include "map-engine/rendering/WyvoSVGParser.hpp"
#include "platform/foundation/Number.hpp"

namespace wyvo {
namespace {

void expectSameAsPlatform(const std::string& text) {
    EXPECT_EQ(std::bit_cast<std::uint32_t>(svgFloatValue(text)),
              std::bit_cast<std::uint32_t>(ns::floatValue(text)))
        << "'" << text << "': " << svgFloatValue(text) << " vs " << ns::floatValue(text);
}

TEST(SvgNumber, reads_awkward_texts_as_the_platform_does) {
    const std::vector<std::string> texts = {
        "",
        "-",
        ".",
        "-.",
        "0",
        "-0",
        "-0.0",
        "+1",
        " 1",
        "1 ",
        "\t2.5",
        "1.",
        ".5",
        "-.5",
        "5.",
        "1..2",
        "1.2.3",
        "12px",
        "1e5",
        "1E-3",
        "0x10",
        "inf",
        "nan",
        "--1",
        "1-2",
        "0.1",
        "0.2",
        "0.3",
        "0.7",
        "16777215",
        "16777216",
        "16777217",
        "-16777215",
        "1677721.5",
        "1677721.6",
        "0.0000000001",
        "0.00000000001",
        "1.0000000001",
        "9999999999",
        "123456.7",
        "3.4028235e38",
        "1e39",
        "000001.25",
        "1234567.8",
        "0.16777215",
        "8388608.5",
        "8388607.5",
        "-8388607.5",
        "4194303.75",
        "9.999999",
        "99999.99",
        "0.000001",
        "0.0000005",
        "1.5\xc2\xa0",
        "\xe2\x80\x83"
        "7",
    };
    for (const std::string& text : texts) expectSameAsPlatform(text);
}

TEST(SvgNumber, reads_a_spread_of_decimals_as_the_platform_does) {
    std::mt19937_64 random(18);
    std::string text;
    for (int i = 0; i < 300000; ++i) {
        // Up to nine digits (past the quick limit), the point anywhere, either sign.
        const int length = 1 + static_cast<int>(random() % 9);
        text.clear();
        if (random() % 3 == 0) text += '-';
        const int point = static_cast<int>(random() % static_cast<std::uint64_t>(length + 1));
        for (int d = 0; d < length; ++d) {
            if (d == point && d > 0) text += '.';
            text += static_cast<char>('0' + random() % 10);
        }
        expectSameAsPlatform(text);
        if (HasFailure()) return;
    }
    // Every whole number near the quick limit with one and with ten decimals.
    for (std::uint32_t whole = (1u << 24) - 2000; whole < (1u << 24) + 2000; ++whole) {
        const std::string digits = std::to_string(whole);
        expectSameAsPlatform(digits.substr(0, digits.size() - 1) + "." + digits.substr(digits.size() - 1));
        expectSameAsPlatform("0." + std::string(10 - std::min<std::size_t>(10, digits.size()), '0') + digits);
        if (HasFailure()) return;
    }
}

// Id lists read each part as ns::intValue does, whether plain digits (read directly) or anything else.
TEST(SvgNumber, reads_id_parts_as_the_platform_does) {
    const std::vector<std::string> parts = {
        "0",  "7",  "007", "123456789", "999999999", "1234567890", "2147483647", "2147483648", "99999999999",
        "-5", "+5", "5x",  "x5",        "",          "1.9",        "\t3",        "0x1F"};
    for (const std::string& part : parts) {
        const ns::Array read = WyvoSVGParser::stringToArrayOfNumbers(part + "," + part);
        ASSERT_EQ(read.size(), 2u) << part;
        EXPECT_EQ(read[0], ns::Value(ns::intValue(part))) << part;
        EXPECT_TRUE(read[0].asString() == nullptr && !read[0].isDict()) << part;
        EXPECT_EQ(read[1], read[0]) << part;
    }
}

}  // namespace
}  // namespace wyvo
