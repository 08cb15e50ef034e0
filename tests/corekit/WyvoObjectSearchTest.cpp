#include <gtest/gtest.h>

#include "corekit/WyvoDestination.hpp"
#include "corekit/WyvoObjectSearch.hpp"

namespace wyvo {
namespace {

// An object whose class declares one text property, name.
struct Named : WyvoSearchable {
    explicit Named(std::string n) : name(std::move(n)) {}
    std::string name;
    WyvoProperties searchableProperties() const override { return {{"name", WyvoPropertyValue::ofText(name)}}; }
};

struct Bare : WyvoSearchable {
    WyvoProperties searchableProperties() const override { return {}; }
};

std::vector<std::string> names(const std::vector<std::shared_ptr<Named>>& found) {
    std::vector<std::string> out;
    for (const auto& f : found) out.push_back(f->name);
    return out;
}

float scoreOf(const std::string& value, std::optional<std::vector<std::string>> high = std::nullopt) {
    // Whole text and its only word: the score of one object with one property.
    auto h = high.value_or(std::vector<std::string>{});
    return 2 * WyvoObjectSearch::getScoreForString(value, "name", "caf", h);
}

TEST(ObjectSearch, scores_follow_position_length_and_rank) {
    EXPECT_FLOAT_EQ(scoreOf("Cafe"), 7.5f);
    EXPECT_FLOAT_EQ(scoreOf("Cafe", std::vector<std::string>{"name", "category"}), 13.5f);
    EXPECT_FLOAT_EQ(scoreOf("Main cafe"), 3.5555556f);
    EXPECT_FLOAT_EQ(scoreOf("Main cafe", std::vector<std::string>{"category"}), 3.5555556f);  // no match at 0
    EXPECT_FLOAT_EQ(scoreOf("Bakery"), 0);
    EXPECT_FLOAT_EQ(WyvoObjectSearch::getScoreForString("", "name", "caf", {}), 0);
    // Positions count UTF-16 units: "é" is one, so "Crème café" finds caf at 6 of 10.
    EXPECT_FLOAT_EQ(WyvoObjectSearch::getScoreForString("Crème café", "name", "CAF", {}), 1 + (1 - 6.0f / 10) + 3.0f / 10);
}

// Letter case is ignored in every script, and only letter case: a letter never matches a different letter.
// p, L and P are the match position, the value's length and the pattern's length in UTF-16 units, counted by hand.
TEST(ObjectSearch, ignores_letter_case_in_every_script) {
    struct Case {
        const char* value;
        const char* pattern;
        int p, L, P;  // p < 0: no match
    };
    const Case cases[] = {
        {"Żabka", "żabka", 0, 5, 5},
        {"żabka", "ŻABKA", 0, 5, 5},
        {"Łódź Deli", "łódź", 0, 9, 4},
        {"ŁÓDŹ DELI", "łódź deli", 0, 9, 9},
        {"Café Ñandú", "ÑANDÚ", 5, 10, 5},
        {"Ńandu", "ł", -1, 0, 0},     // ł and Ń are neighbours in the code chart, not case partners
        {"Žabljak", "ż", -1, 0, 0},   // Ž and ż likewise
        {"Ŀlama", "ŀ", 0, 5, 1},
        {"ΚΑΦΕΤΈΡΙΑ", "καφετέρια", 0, 9, 9},
        {"Οδός Αθηνάς", "ΟΔΌΣ", 0, 11, 4},      // final ς and Σ are the same letter
        {"ΑΘΗΝΑΣ", "αθηνας", 0, 6, 6},
        {"Αθήνα", "ά", -1, 0, 0},                // accents are not case
        {"Аптека Здоровье", "АПТЕКА", 0, 15, 6},
        {"Ёлка", "ёлка", 0, 4, 4},
        {"Ґанок", "ґанок", 0, 5, 5},
        {"Книжный ЎЗЕЛ", "ўзел", 8, 12, 4},
        {"Սուրճ", "ՍՈՒՐՃ", 0, 5, 5},
        {"\xF0\x90\x90\x80\xF0\x90\x90\x81", "\xF0\x90\x90\xA8", 0, 4, 2},  // Deseret, outside the BMP
        {"Coffee \xC3", "\xE3", -1, 0, 0},   // a stray byte is not a letter
        {"Coffee \xC3", "\xC3", 7, 8, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.value) + " / " + c.pattern);
        const float want = c.p < 0 ? 0.0f
                                   : (c.p == 0 ? 2.0f : 1.0f) + (1.0f - static_cast<float>(c.p) / c.L) +
                                         static_cast<float>(c.P) / c.L;
        EXPECT_FLOAT_EQ(WyvoObjectSearch::getScoreForString(c.value, "name", c.pattern, {}), want);
    }
    EXPECT_FLOAT_EQ(WyvoObjectSearch::getScoreForString("Łódź", "ΌΝΟΜΑ", "ł", {"όνομα"}), 3 + 1.0f / 4 + 2);

    std::vector<std::shared_ptr<Named>> items = {std::make_shared<Named>("Ńandu"), std::make_shared<Named>("Łódź Deli"),
                                                 std::make_shared<Named>("Żabka")};
    EXPECT_EQ(names(WyvoObjectSearch::getObjectsInArray(items, "łódź", std::nullopt, 5)),
              std::vector<std::string>{"Łódź Deli"});
    EXPECT_EQ(names(WyvoObjectSearch::getObjectsInArray(items, " ŻABKA ", std::nullopt, 5)),
              std::vector<std::string>{"Żabka"});
}

TEST(ObjectSearch, ranks_and_limits_results) {
    std::vector<std::shared_ptr<Named>> five = {std::make_shared<Named>("Main cafe"), std::make_shared<Named>("Cafe"),
                                                std::make_shared<Named>("Bakery"), std::make_shared<Named>("Cafeteria"),
                                                std::make_shared<Named>("Old cafe"), std::make_shared<Named>("The cafe")};
    EXPECT_EQ(names(WyvoObjectSearch::getObjectsInArray(five, "caf", std::nullopt, std::nullopt)),
              (std::vector<std::string>{"Cafe", "Cafeteria", "Old cafe"}));
    EXPECT_EQ(WyvoObjectSearch::getObjectsInArray(five, "caf", std::nullopt, 10).size(), 5u);
    EXPECT_TRUE(WyvoObjectSearch::getObjectsInArray(five, "caf", std::nullopt, -2).empty());
    EXPECT_TRUE(WyvoObjectSearch::getObjectsInArray(five, "   \t ", std::nullopt, std::nullopt).empty());
    EXPECT_TRUE(WyvoObjectSearch::getObjectsInArray(five, "", std::nullopt, std::nullopt).empty());
}

TEST(ObjectSearch, takes_the_text_literally) {
    std::vector<std::shared_ptr<Named>> items = {std::make_shared<Named>("abc"), std::make_shared<Named>("a.c (north)"),
                                                 std::make_shared<Named>("[x")};
    EXPECT_EQ(names(WyvoObjectSearch::getObjectsInArray(items, "a.c", std::nullopt, 5)), std::vector<std::string>{"a.c (north)"});
    EXPECT_EQ(names(WyvoObjectSearch::getObjectsInArray(items, "(north", std::nullopt, 5)), std::vector<std::string>{"a.c (north)"});
    EXPECT_EQ(names(WyvoObjectSearch::getObjectsInArray(items, "[", std::nullopt, 5)), std::vector<std::string>{"[x"});
}

TEST(ObjectSearch, skips_empty_words_and_keeps_input_order_on_ties) {
    std::vector<std::shared_ptr<Named>> items = {std::make_shared<Named>("Blue Door"), std::make_shared<Named>("Blue Door"),
                                                 std::make_shared<Named>("Red Door")};
    auto found = WyvoObjectSearch::getObjectsInArray(items, "blue  door", std::nullopt, 5);
    ASSERT_EQ(found.size(), 3u);
    EXPECT_EQ(found[0], items[0]);
    EXPECT_EQ(found[1], items[1]);
    EXPECT_EQ(found[2], items[2]);
    // An empty word would match every value at its start; skipped, it adds nothing.
    std::vector<std::shared_ptr<Named>> other = {std::make_shared<Named>("Green Hall")};
    EXPECT_TRUE(WyvoObjectSearch::getObjectsInArray(other, "blue  door", std::nullopt, 5).empty());
}

TEST(ObjectSearch, reads_text_and_array_properties_and_skips_objects_without_any) {
    auto shop = std::make_shared<WyvoDestination>();
    shop->name = "Sprout Grocer";
    shop->keywords = {"vegetables", "fruit"};
    auto office = std::make_shared<WyvoDestination>();
    office->name = "Polaris Software";
    office->category = "Office";
    std::vector<std::shared_ptr<const WyvoSearchable>> all = {std::make_shared<Bare>(), shop, office};
    auto found = WyvoObjectSearch::getObjectsInArray(all, "fruit", std::nullopt, std::nullopt);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0], shop);
    found = WyvoObjectSearch::getObjectsInArray(all, "office", std::vector<std::string>{"category"}, std::nullopt);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0], office);
}

}  // namespace
}  // namespace wyvo
