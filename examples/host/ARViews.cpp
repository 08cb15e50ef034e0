/*
 * Shows the AR screen's small views for the active venue's ground floor, outside any AR session.
 * showARViews finds that floor and collects its destinations twice: once as sorted search-list
 * entries and once in venue order for a sample route. It then builds a phone-sized window and
 * presents the AR screen in a full-screen navigation controller. Over it go the map panel, the
 * instruction banner filled from that route, the tracking badge and the destination search with
 * one letter typed. The window is rendered once to a PNG, and the screen is torn down so the key
 * window is left unset for what runs next.
 */
#include "examples/host/ARViews.hpp"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

#include "ar/common/IndoorMapDestination.hpp"
#include "ar/common/NavigationInstruction.hpp"
#include "ar/presentation/ARErrorView.hpp"
#include "ar/presentation/BaseViewController.hpp"
#include "ar/presentation/DestinationListViewController.hpp"
#include "ar/presentation/NavigationInstructionsView.hpp"
#include "map-engine/controller/WyvoNavigation.hpp"
#include "platform/foundation/Log.hpp"
#include "platform/foundation/RunLoop.hpp"
#include "platform/graphics/Renderer.hpp"
#include "platform/ui/ControlDriver.hpp"
#include "platform/ui/LayoutConstraint.hpp"
#include "platform/ui/NavigationController.hpp"
#include "platform/ui/Screen.hpp"
#include "platform/ui/SearchController.hpp"
#include "platform/ui/Window.hpp"

namespace wyvo::host {

namespace {

// The flag the AR layer shows for an engine direction.
std::string flagFor(std::string direction) {
    // Directions are compared in lower case, so "Left" and "LEFT" get the same flag as "left"; any
    // direction not listed gets an empty flag.
    std::transform(direction.begin(), direction.end(), direction.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (direction == "left") return "\u2B05\uFE0F";
    if (direction == "right") return "\u27A1\uFE0F";
    if (direction == "up") return "\U0001F53C";
    if (direction == "down") return "\U0001F53D";
    if (direction == "arrive") return "\U0001F3C1";
    if (direction == "uturn") return "\u21AA\uFE0F";
    return "";
}

// Hands the search text to the list, as the AR screen does.
class ListUpdater : public ui::SearchResultsUpdating {
  public:
    explicit ListUpdater(std::shared_ptr<DestinationListViewController> list) : list_(std::move(list)) {}
    // Called by the search controller on each text change; a missing text is searched as the empty
    // string.
    void updateSearchResultsForSearchController(ui::SearchController& search) override {
        list_->search(search.searchBar()->text().value_or(""));
    }

  private:
    std::shared_ptr<DestinationListViewController> list_;
};

}  // namespace

bool showARViews(const WyvoControllerRef& controller, const std::string& outDir) {
    const auto venue = controller ? controller->activeVenue() : nullptr;
    const auto building = venue ? venue->buildings.getDefault() : nullptr;
    // With no venue, no building or no floor below, there is nothing to show: true is returned
    // with nothing printed and no picture written.
    if (!building) return true;
    WyvoFloorPtr ground = building->floors.getDefault();
    // The last floor with level 0 wins; with none, the building's default floor is used.
    for (const auto& floor : building->floors.getAll())
        if (floor->level == 0) ground = floor;
    if (!ground || !ground->map) return true;

    // The floor's destinations as the AR layer lists them, in the search list's order.
    std::vector<IndoorMapDestination> destinations;
    std::vector<WyvoDestinationPtr> onFloor;
    // A destination counts as on this floor when any of its waypoints lies on the floor's map;
    // null waypoints are skipped.
    for (const auto& d : venue->destinations.getAll()) {
        const bool here = std::any_of(d->waypoints.begin(), d->waypoints.end(),
                                      [&](const auto& w) { return w && w->mapId == ground->map->id; });
        if (!here) continue;
        // The list entries get zero coordinates; only the id and the name are used by the search
        // list.
        destinations.emplace_back(0.0f, 0.0f, 0.0f, d->id, d->name);
        onFloor.push_back(d);
    }
    // The stable sort keeps venue order among names that destinationNameLess ranks equal.
    std::stable_sort(destinations.begin(), destinations.end(), destinationNameLess);
    std::printf("Destinations on floor \"%s\" in search-list order:\n", ground->name.c_str());
    for (const auto& d : destinations)
        std::printf("  %-6lld %s\n", static_cast<long long>(d.id), d.name ? d.name->c_str() : "(no name)");

    // The first instruction of a route between the floor's first and last destination.
    std::optional<NavigationInstruction> first;
    // The route runs between the first and last on-floor destinations in venue order, not in the
    // sorted list's order, and needs a waypoint at each end.
    if (onFloor.size() >= 2 && !onFloor.front()->waypoints.empty() && !onFloor.back()->waypoints.empty()) {
        // The capture lives only for this block, so it covers just the wayfinding and instruction
        // building.
        ns::LogCapture quiet;
        const WyvoRoute route =
            venue->wayfind(onFloor.front()->waypoints.front(), onFloor.back()->waypoints.front(), 100);
        auto navigation = WyvoNavigation::initWithController(controller, ns::Dict{{"layersOfInterest", ns::Array{"Units"}}});
        navigation->setAngleThreshold(50);
        const auto steps = navigation->createInstructionsFromPaths(route);
        // Only the first step reaches the banner, under the fixed title "Head toward 1"; with no
        // steps, the banner keeps its empty state.
        if (!steps.empty()) first.emplace(flagFor(steps.front()->direction), "Head toward 1", steps.front()->text);
    }

    // The phone screen: the AR screen in its navigation controller over the host's own controller.
    ns::RunLoop::main().runUntilIdle();
    // The screen size sets the window and therefore the PNG: 390 × 844 pixels at scale 1.
    ui::Screen::main().setBounds(cg::Rect::make(0, 0, 390, 844));
    auto window = std::make_shared<ui::Window>(ui::Screen::main().bounds());
    auto hostController = std::make_shared<ui::ViewController>();
    window->setRootViewController(hostController);
    window->makeKeyAndVisible();
    auto screen = std::make_shared<BaseViewController>();
    auto nav = ui::NavigationController::make(screen);
    nav->setModalPresentationStyle(ui::ModalPresentationStyle::fullScreen);
    // Presenting without animation puts the AR screen over the host's controller at once, so no
    // run-loop time is needed before layout.
    hostController->present(nav, false);

    const auto& root = screen->view();
    root->setBackgroundColor(ui::Color::fromRGBA(0.30, 0.33, 0.36));  // where the camera picture goes
    auto appearance = std::make_shared<ui::NavigationBarAppearance>();
    appearance->backgroundColor = ui::Color::black().withAlpha(0.3);
    nav->navigationBar()->setStandardAppearance(appearance);
    nav->navigationBar()->setScrollEdgeAppearance(appearance);
    screen->navigationItem().setLeftBarButtonItem(ui::BarButtonItem::withSystemItem(ui::BarButtonSystemItem::close, {}));

    // The map panel's place at the bottom, with the banner across its top.
    auto panel = std::make_shared<ui::View>();
    panel->setBackgroundColor(ui::Color::fromRGBA(0.93, 0.94, 0.95));
    root->addSubview(panel);
    auto banner = NavigationInstructionsView::make();
    if (first) banner->updateNavigationInstruction(*first);
    panel->addSubview(banner);
    auto badge = std::make_shared<ARErrorView>();
    root->addSubview(badge);
    // Autoresizing translation is turned off so that only the constraints below place these three
    // views.
    for (const auto& v : {ui::ViewRef(panel), ui::ViewRef(banner), ui::ViewRef(badge)})
        v->setTranslatesAutoresizingMaskIntoConstraints(false);
    // The panel takes the bottom 45% of the root, for example 0.45 × 844 = 379.8 points, with the
    // 100-point banner along its top. The badge is 300 × 36, centred horizontally, with its centre
    // 150 points below the root's top.
    ui::LayoutConstraint::activateConstraints({
        panel->leadingAnchor().constraintEqualToAnchor(root->leadingAnchor()),
        panel->trailingAnchor().constraintEqualToAnchor(root->trailingAnchor()),
        panel->bottomAnchor().constraintEqualToAnchor(root->bottomAnchor()),
        panel->heightAnchor().constraintEqualToAnchor(root->heightAnchor(), 0.45),
        banner->leadingAnchor().constraintEqualToAnchor(panel->leadingAnchor()),
        banner->trailingAnchor().constraintEqualToAnchor(panel->trailingAnchor()),
        banner->topAnchor().constraintEqualToAnchor(panel->topAnchor()),
        banner->heightAnchor().constraintEqualToConstant(100),
        badge->centerYAnchor().constraintEqualToAnchor(root->topAnchor(), 150),
        badge->centerXAnchor().constraintEqualToAnchor(root->centerXAnchor()),
        badge->widthAnchor().constraintEqualToConstant(300),
        badge->heightAnchor().constraintEqualToConstant(36),
    });
    badge->setHidden(false);  // tracking is limited

    // The destination search with a few letters typed.
    auto list = std::make_shared<DestinationListViewController>(destinations);
    auto search = ui::SearchController::make(list);
    // The updater is held here and by the list's shared pointer, so it outlives the typing below.
    auto updater = std::make_shared<ListUpdater>(list);
    search->setSearchResultsUpdater(updater);
    search->setObscuresBackgroundDuringPresentation(false);
    search->searchBar()->setPlaceholder("Search");
    screen->navigationItem().setSearchController(search);
    screen->setDefinesPresentationContext(true);
    // The letter most names begin with (the first such in list order).
    std::string typed;
    // For each named destination, count the names that begin with its first character; the strict
    // ">" keeps the earliest letter on a tie. With "Nor", "Nike" and "Adidas", "N" counts 2 and
    // "A" counts 1, so "N" is typed. With no names, nothing is typed.
    std::size_t most = 0;
    for (const auto& d : destinations) {
        if (!d.name || d.name->empty()) continue;
        const std::string letter = d.name->substr(0, 1);
        const auto count = static_cast<std::size_t>(std::count_if(destinations.begin(), destinations.end(), [&](const auto& e) {
            return e.name && e.name->compare(0, letter.size(), letter) == 0;
        }));
        if (count > most) {
            most = count;
            typed = letter;
        }
    }
    window->layoutIfNeeded();
    // Editing must begin before text is typed, so that the updater is asked for results.
    ui::ControlDriver::beginSearchEditing(*search);
    ui::ControlDriver::typeSearchText(*search, typed);
    // Advancing by one transition lets the results list finish appearing before its rows are read.
    ns::RunLoop::main().advance(ui::ViewController::kTransitionDuration);
    std::printf("Search \"%s\": %zu rows\n", typed.c_str(), list->displayedDestinations().size());
    for (const auto& d : list->displayedDestinations()) std::printf("  %s\n", d.name.value_or("").c_str());

    // A second layout places the now-presented list, so that its visible cells exist for the
    // recolouring below.
    window->layoutIfNeeded();
    // The list lies over the camera picture as a light sheet, so the screen beneath stays in view.
    list->tableView()->setBackgroundColor(ui::Color::clear());
    for (const auto& cell : list->tableView()->visibleCells()) cell->setBackgroundColor(ui::Color::white().withAlpha(0.72));

    // The whole window is drawn at scale 1 over white.
    const cg::Image image = ca::Renderer::renderImage(*window->layer(), window->bounds(), 1, ca::Color::make(1, 1, 1));
    std::string error;
    const std::string path = outDir + "/ar-views.png";
    // An empty image fails here as well, usually with an empty error text.
    if (image.isEmpty() || !image.writePNG(path, &error)) {
        std::fprintf(stderr, "ar views: cannot write %s: %s\n", path.c_str(), error.c_str());
        return false;
    }
    std::printf("AR views: %s (%d x %d): banner \"%s\" \"%s\", badge shown, %zu rows listed\n", path.c_str(), image.width(),
                image.height(), first ? first->title().c_str() : "(no route)", first ? first->content().c_str() : "", list->displayedDestinations().size());
    hostController->dismiss(false);
    // Dismissing and resetting the key window leave no screen behind for a later run.
    ui::Window::resetKeyWindowForTesting();
    return true;
}

}  // namespace wyvo::host
