/*
 * Tests the destination list that serves as a search controller's results screen: how typed text
 * narrows and redraws the list, how a picked row reaches the callback and closes the search, and
 * how destinationNameLess orders names. The fixture makes a plain screen the key window's root,
 * lets it define the presentation context, gives it the search controller, and puts the search bar
 * on the window so the driver can touch it. The five destinations spell "Café" in two Unicode
 * forms and with a leading space, and add "Caffè" and one with no name.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ar/presentation/DestinationListViewController.hpp"
#include "platform/foundation/RunLoop.hpp"
#include "platform/ui/ControlDriver.hpp"
#include "platform/ui/Screen.hpp"
#include "platform/ui/SearchController.hpp"
#include "platform/ui/Window.hpp"

namespace {

using wyvo::IndoorMapDestination;
using wyvo::IndoorMapId;

// The first three fields are zero; only the id and the name matter to these tests.
IndoorMapDestination destination(IndoorMapId id, std::optional<std::string> name) {
    return {0, 0, 0, id, std::move(name)};
}

std::vector<IndoorMapId> ids(const std::vector<IndoorMapDestination>& list) {
    std::vector<IndoorMapId> out;
    for (const auto& d : list) out.push_back(d.id);
    return out;
}

class DestinationListTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ns::RunLoop::main().resetForTesting();
        ns::RunLoop::main().setClock(clock);
        window->setRootViewController(screen);
        window->makeKeyAndVisible();
        screen->setDefinesPresentationContext(true);
        screen->navigationItem().setSearchController(search);
        window->addSubview(search->searchBar());  // a bar on screen for the finger
    }
    void TearDown() override {
        ui::Window::resetKeyWindowForTesting();
        ns::RunLoop::main().resetForTesting();
    }
    // Walks every row of section 0, checks that its cell shows the displayed destination's name
    // (empty when nameless), and returns the ids in row order, so the table and
    // displayedDestinations must agree row for row.
    std::vector<IndoorMapId> shown() {
        std::vector<IndoorMapId> out;
        const auto table = list->tableView();
        for (int r = 0; r < table->numberOfRowsInSection(0); ++r) {
            const auto cell = table->cellForRowAtIndexPath({0, r});
            EXPECT_NE(cell, nullptr);
            EXPECT_EQ(cell->textLabel()->text(), list->displayedDestinations()[static_cast<std::size_t>(r)].name.value_or(""));
            out.push_back(list->displayedDestinations()[static_cast<std::size_t>(r)].id);
        }
        return out;
    }

    std::shared_ptr<ns::ManualClock> clock = std::make_shared<ns::ManualClock>();
    std::shared_ptr<ui::Window> window = std::make_shared<ui::Window>(ui::Screen::main().bounds());
    std::shared_ptr<ui::ViewController> screen = std::make_shared<ui::ViewController>();
    // Ids 1 and 2 are the composed and decomposed forms of the same name, 3 has a leading space, 4
    // differs after "Caf", and 5 has no name.
    std::shared_ptr<wyvo::DestinationListViewController> list = std::make_shared<wyvo::DestinationListViewController>(
        std::vector<IndoorMapDestination>{destination(1, "Caf\u00e9"), destination(2, "Cafe\u0301"),
                                          destination(3, " Caf\u00e9"), destination(4, "Caff\u00e8"),
                                          destination(5, std::nullopt)});
    std::shared_ptr<ui::SearchController> search = ui::SearchController::make(list);
};

TEST_F(DestinationListTest, search_matches_whole_character_prefixes_in_the_same_case) {
    EXPECT_EQ(list->nibName(), "DestinationListViewController");
    struct Case {
        std::string text;
        std::vector<IndoorMapId> expected;
    };
    // Matching is by whole characters and respects case. "Café" finds both of its forms, while
    // "Cafe" finds neither, because in id 2 the e and its accent make one character. "caf" finds
    // nothing, a match must start at the first character, and the leading space counts. Empty text
    // turns the search off and shows all five.
    for (const Case& c : std::vector<Case>{
             {"", {1, 2, 3, 4, 5}},
             {"Caf", {1, 2, 4}},
             {"caf", {}},
             {"af\u00e9", {}},
             {"Caf\u00e9", {1, 2}},
             {"Cafe\u0301", {1, 2}},
             {"Cafe", {}},
             {" C", {3}},
             {"Caf", {1, 2, 4}},
         }) {
        list->search(c.text);
        EXPECT_EQ(list->isSearchActive(), !c.text.empty()) << c.text;
        EXPECT_EQ(shown(), c.expected) << c.text;
    }
    // An empty search shows everything again but keeps the last results, undisplayed.
    list->search("");
    // The last non-empty search was "Caf", so its results 1, 2 and 4 remain.
    EXPECT_EQ(ids(list->searchResults()), (std::vector<IndoorMapId>{1, 2, 4}));
    EXPECT_EQ(shown(), (std::vector<IndoorMapId>{1, 2, 3, 4, 5}));
}

TEST_F(DestinationListTest, the_search_drives_the_list_and_a_pick_gives_the_kth_match_then_closes) {
    std::vector<IndoorMapId> picked;
    list->setDidSelect([&](IndoorMapId id) { picked.push_back(id); });
    ASSERT_TRUE(ui::ControlDriver::beginSearchEditing(*search));
    ns::RunLoop::main().advance(0.3);
    EXPECT_TRUE(list->view()->isHidden());  // nothing typed yet
    list->search("");                       // as the screen forwards it
    EXPECT_FALSE(list->view()->isHidden());
    list->search("Caf");
    // Row 2 of the "Caf" results is the third match, id 4, and the callback gets it before the
    // search closes.
    ASSERT_TRUE(ui::ControlDriver::selectRow(*list->tableView(), {0, 2}));
    EXPECT_EQ(picked, std::vector<IndoorMapId>{4});
    ns::RunLoop::main().advance(0.3);
    // After the dismissal the search is inactive and nothing is presented over the screen.
    EXPECT_FALSE(search->isActive());
    EXPECT_EQ(screen->presentedViewController(), nullptr);
}

// With no callback set, a pick still ends the search.
TEST_F(DestinationListTest, without_a_callback_a_pick_only_closes_the_list) {
    ASSERT_TRUE(ui::ControlDriver::beginSearchEditing(*search));
    ns::RunLoop::main().advance(0.3);
    list->search("");
    ASSERT_TRUE(ui::ControlDriver::selectRow(*list->tableView(), {0, 4}));  // the nameless row
    ns::RunLoop::main().advance(0.3);
    EXPECT_FALSE(search->isActive());
}

TEST(DestinationOrderTest, nameless_first_code_point_order_equal_forms_keep_list_order) {
    std::vector<IndoorMapDestination> list{destination(1, "b"), destination(2, "Cafe\u0301"), destination(3, "A"),
                                           destination(4, std::nullopt), destination(5, "Caf\u00e9"),
                                           destination(6, "")};
    // Nameless sorts before the empty name, and the rest follow code point order, so "A" precedes
    // the "Cafe" names and lowercase "b" comes last; ids 2 and 5 keep their input order.
    std::stable_sort(list.begin(), list.end(), wyvo::destinationNameLess);
    EXPECT_EQ(ids(list), (std::vector<IndoorMapId>{4, 6, 3, 2, 5, 1}));
}

}  // namespace
