/*
 * Tests Dict, a string-keyed map of Value that keeps insertion order, and Value itself. Dict tests
 * cover order through set, remove and merge. They also check that small and large dictionaries,
 * searched in different ways, agree with a plain vector of pairs used as the reference. Other
 * tests cover lenient typed getters that return zero values for missing or mismatched keys, and
 * copies that are independent down to nested values. Value tests check numeric equality across
 * kinds and a JSON round trip through nlohmann::ordered_json that keeps key order.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <nlohmann/json.hpp>
#include <string>
#include <utility>
#include <vector>

#include "platform/foundation/Value.hpp"

namespace {

TEST(DictTest, keeps_first_insertion_order_through_set_remove_and_merge) {
    ns::Dict d{{"b", 1}, {"a", "x"}, {"c", true}};
    d.set("a", 2.5);  // overwrite keeps the position
    d.set("d", nullptr);
    EXPECT_EQ(d.keys(), (std::vector<std::string>{"b", "a", "c", "d"}));
    EXPECT_TRUE(d.contains("d"));
    EXPECT_TRUE(d.get("d").isNull());

    // remove reports whether the key was present, so a second removal returns false.
    EXPECT_TRUE(d.remove("b"));
    EXPECT_FALSE(d.remove("b"));
    d.set("b", 3);  // back at the end
    EXPECT_EQ(d.keys(), (std::vector<std::string>{"a", "c", "d", "b"}));
    EXPECT_EQ(d.getInt("b"), 3);  // the index still finds moved entries

    // merge overwrites existing keys in place and appends new ones at the end, in the order of the
    // merged dictionary.
    d.merge(ns::Dict{{"e", 5}, {"c", "over"}, {"a", 1}});
    EXPECT_EQ(d.keys(), (std::vector<std::string>{"a", "c", "d", "b", "e"}));
    EXPECT_EQ(d.getString("c"), "over");
    EXPECT_EQ(d.getInt("a"), 1);
    // Merging a dictionary into itself only rewrites each key with its own value, so the size
    // stays 5.
    d.merge(d);
    EXPECT_EQ(d.size(), 5u);
}

TEST(DictTest, small_and_large_dictionaries_find_set_and_remove_alike) {
    // Small dictionaries are searched in order, larger ones through an index: both must agree with a
    // plain reference (a list of pairs) through every change, copies included.
    for (int size : {1, 5, 8, 9, 10, 40}) {
        ns::Dict d;
        std::vector<std::pair<std::string, int>> reference;
        for (int i = 0; i < size; ++i) {
            d.set("k" + std::to_string(i), i);
            reference.emplace_back("k" + std::to_string(i), i);
        }
        // Every third key from k0 is removed, so k0 is always absent.
        for (int i = 0; i < size; i += 3) {
            EXPECT_TRUE(d.remove("k" + std::to_string(i)));
            std::erase_if(reference, [&](const auto& e) { return e.first == "k" + std::to_string(i); });
        }
        // k1 is never removed, since 1 is not a multiple of 3, and is overwritten in place. With
        // size 1 it never existed, so it is appended at the end.
        d.set("k1", 100);
        for (auto& e : reference) {
            if (e.first == "k1") e.second = 100;
        }
        if (std::none_of(reference.begin(), reference.end(), [](const auto& e) { return e.first == "k1"; }))
            reference.emplace_back("k1", 100);
        // Both a copy-constructed and a copy-assigned dictionary are checked against the same
        // reference.
        const ns::Dict copy = d;
        ns::Dict assigned;
        assigned = copy;
        for (const ns::Dict* dict : {static_cast<const ns::Dict*>(&d), &copy, static_cast<const ns::Dict*>(&assigned)}) {
            ASSERT_EQ(dict->size(), reference.size()) << size;
            std::size_t i = 0;
            // Iteration gives the entries in insertion order, matching the reference position by
            // position.
            for (const auto& [key, value] : *dict) {
                EXPECT_EQ(key, reference[i].first) << size;
                EXPECT_EQ(value.intValue(), reference[i].second) << size;
                EXPECT_EQ(dict->getInt(key), reference[i].second) << size << " " << key;
                ++i;
            }
            EXPECT_FALSE(dict->contains("k0")) << size;
            EXPECT_FALSE(dict->contains("absent")) << size;
        }
        d.set("late", 1);  // the copy is independent of its source, index included
        EXPECT_FALSE(copy.contains("late"));
        EXPECT_TRUE(d.contains("late"));
    }
}

TEST(DictTest, typed_getters_convert_leniently_and_give_zero_values_for_missing_keys) {
    const ns::Dict d{{"int", 7},
                     {"double", 2.75},
                     {"string", " 12.5px"},
                     {"yes", "YES"},
                     {"flag", true},
                     {"big", 1e12},
                     {"nan", NAN},
                     {"list", ns::Array{1, "two"}},
                     {"child", ns::Dict{{"k", "v"}}}};
    // 2.75 is truncated to 2.
    EXPECT_EQ(d.getInt("double"), 2);
    // The leading number of " 12.5px" is read, so getInt gives 12 and getFloat gives 12.5.
    EXPECT_EQ(d.getInt("string"), 12);
    // 1e12 does not fit in an int and is clamped to INT_MAX; NaN reads as 0.
    EXPECT_EQ(d.getInt("big"), INT_MAX);
    EXPECT_EQ(d.getInt("nan"), 0);
    EXPECT_EQ(d.getInt("flag"), 1);
    EXPECT_FLOAT_EQ(d.getFloat("string"), 12.5f);
    EXPECT_DOUBLE_EQ(d.getDouble("int"), 7);
    EXPECT_TRUE(d.getBool("yes"));
    // A nonzero double reads as true.
    EXPECT_TRUE(d.getBool("double"));
    EXPECT_EQ(d.getString("int"), "7");
    EXPECT_EQ(d.getString("double"), "2.75");
    // A bool turns into "1", not "true".
    EXPECT_EQ(d.getString("flag"), "1");
    EXPECT_EQ(d.getArray("list").size(), 2u);
    EXPECT_EQ(d.getDict("child").getString("k"), "v");

    EXPECT_EQ(d.getInt("missing"), 0);
    EXPECT_EQ(d.getFloat("missing"), 0);
    EXPECT_FALSE(d.getBool("missing"));
    EXPECT_EQ(d.getString("missing"), "");
    EXPECT_TRUE(d.getArray("missing").empty());
    EXPECT_TRUE(d.getDict("missing").empty());
    EXPECT_TRUE(d.getArray("child").empty());  // a different kind reads as empty too
    EXPECT_EQ(d.getString("list"), "");
}

// Small and large dictionaries find their keys the same way: a run of sets, removals, copies and moves is
// checked step by step against a plain list of pairs, across the size where a dictionary starts hashing.
TEST(DictTest, lookups_agree_with_a_plain_list_while_growing_and_shrinking) {
    std::vector<std::pair<std::string, int>> reference;
    ns::Dict d;
    // The checker compares size, each value, key order and two absent keys. The long absent key
    // ends in 0, which name never produces because it uses i + 1.
    const auto check = [&](const ns::Dict& dict, const std::string& step) {
        ASSERT_EQ(dict.size(), reference.size()) << step;
        std::vector<std::string> keys;
        for (const auto& [k, v] : reference) {
            keys.push_back(k);
            EXPECT_EQ(dict.getInt(k), v) << step << " " << k;
        }
        EXPECT_EQ(dict.keys(), keys) << step;
        EXPECT_FALSE(dict.contains("absent")) << step;
        EXPECT_FALSE(dict.contains("key-long-enough-to-leave-small-string-storage-0")) << step;
    };
    // The set helper mirrors the dictionary: an existing key is updated in place, a new one is
    // appended.
    const auto set = [&](const std::string& k, int v) {
        d.set(k, v);
        const auto it =
            std::find_if(reference.begin(), reference.end(), [&](const auto& e) { return e.first == k; });
        if (it != reference.end()) {
            it->second = v;
        } else {
            reference.emplace_back(k, v);
        }
    };
    // The remove helper expects the return value to match whether the reference held the key.
    const auto remove = [&](const std::string& k) {
        const auto it =
            std::find_if(reference.begin(), reference.end(), [&](const auto& e) { return e.first == k; });
        EXPECT_EQ(d.remove(k), it != reference.end()) << k;
        if (it != reference.end()) reference.erase(it);
    };
    // Every third key is the long string, so long and short keys are mixed. For example, name(0)
    // is "...-1", name(1) is "k1" and name(3) is "...-4".
    const auto name = [](int i) {
        return i % 3 == 0 ? "key-long-enough-to-leave-small-string-storage-" + std::to_string(i + 1)
                          : "k" + std::to_string(i);
    };
    for (int i = 0; i < 20; ++i) {
        set(name(i), i);
        check(d, "grow " + std::to_string(i));
    }
    set(name(4), 400);  // overwrites keep their place
    remove(name(0));
    remove(name(19));
    remove("absent");
    check(d, "after removals");
    // This removes name(0) to name(13). name(0) is already gone and returns false. Of the twenty
    // keys, only 14 to 18 remain.
    for (int i = 0; i < 14; ++i) remove(name(i));  // back below the hashing size
    check(d, "shrunk");
    set(name(2), 2);
    check(d, "shrunk and grown");

    // Changing the copy must leave the original as it was.
    ns::Dict copy = d;
    copy.set("only-in-copy", 1);
    check(d, "original of a copy");
    ns::Dict assigned;
    assigned = d;
    check(assigned, "assigned");
    ns::Dict moved = std::move(assigned);
    check(moved, "moved");
    EXPECT_TRUE(assigned.empty());  // NOLINT(bugprone-use-after-move): a moved-from dictionary is empty
    assigned.set("again", 1);
    EXPECT_EQ(assigned.getInt("again"), 1);
    // After clear, the dictionary is empty and can be filled again.
    d.clear();
    reference.clear();
    check(d, "cleared");
    set(name(7), 7);
    check(d, "set after clear");
}

TEST(DictTest, copies_are_independent_down_to_nested_values) {
    ns::Dict original{{"style", ns::Dict{{"fill", "#fff"}}}, {"list", ns::Array{1}}};
    ns::Dict copy = original;
    // find and asDict/asArray give mutable access to the copy's nested values. The original's
    // nested values must not change.
    copy.find("style")->asDict()->set("fill", "#000");
    copy.find("list")->asArray()->push_back(2);
    copy.set("new", 1);
    EXPECT_EQ(original.getDict("style").getString("fill"), "#fff");
    EXPECT_EQ(original.getArray("list").size(), 1u);
    EXPECT_FALSE(original.contains("new"));
    EXPECT_NE(copy, original);
}

TEST(ValueTest, numbers_compare_by_value_across_kinds) {
    // Numbers compare by value, so 1 equals 1.0 and true equals 1. A string or null never equals a
    // number.
    EXPECT_EQ(ns::Value(1), ns::Value(1.0));
    EXPECT_EQ(ns::Value(true), ns::Value(1));
    EXPECT_NE(ns::Value(1), ns::Value("1"));
    EXPECT_NE(ns::Value(), ns::Value(0));
    // The largest unsigned 64-bit value is held as a Double.
    EXPECT_EQ(ns::Value(18446744073709551615ull).kind(), ns::Value::Kind::Double);
}

TEST(ValueTest, json_round_trip_keeps_kinds_and_key_order) {
    const auto json = nlohmann::ordered_json::parse(
        R"({"z":1,"a":[true,null,2.5,"s",{"y":{},"x":[]}],"m":-3,"u":18446744073709551615})");
    const ns::Dict d = ns::Dict::fromJSON(json);
    // ordered_json keeps the document's key order, and fromJSON keeps it too.
    EXPECT_EQ(d.keys(), (std::vector<std::string>{"z", "a", "m", "u"}));
    EXPECT_EQ(d.get("z").kind(), ns::Value::Kind::Integer);
    EXPECT_EQ(d.get("a").asArray()->at(2).kind(), ns::Value::Kind::Double);
    // The unsigned maximum comes back as a Double, so the dump prints 1.8446744073709552e+19.
    EXPECT_EQ(d.get("u").kind(), ns::Value::Kind::Double);
    EXPECT_EQ(d.toJSON().dump(),
              R"({"z":1,"a":[true,null,2.5,"s",{"y":{},"x":[]}],"m":-3,"u":1.8446744073709552e+19})");

    // A JSON array given to Dict::fromJSON gives an empty dictionary.
    EXPECT_TRUE(ns::Dict::fromJSON(nlohmann::ordered_json::array()).empty());
    // Infinity has no JSON form and becomes null.
    EXPECT_TRUE(ns::Value(INFINITY).toJSON().is_null());
}

}  // namespace
