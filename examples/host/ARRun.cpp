#include "examples/host/ARRun.hpp"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "ar/bridge/WyvoManager.hpp"
#include "ar/common/WyvoConfig.hpp"
#include "ar/data/TokenService.hpp"
#include "ar/presentation/ARLocalizationViewController.hpp"
#include "ar/sdk/LocalizationSDK.hpp"
#include "ar/sdk/UserSDK.hpp"
#include "examples/host/HostClock.hpp"
#include "platform/arkit/ARCameraFeed.hpp"
#include "platform/arkit/ARFrameSequence.hpp"
#include "platform/arkit/ARWalkFrameSource.hpp"
#include "platform/arkit/ARWalkRecording.hpp"
#include "platform/foundation/Log.hpp"
#include "platform/foundation/RunLoop.hpp"
#include "platform/graphics/Image.hpp"
#include "platform/graphics/Renderer.hpp"
#include "platform/scene/SCNMatrix4.hpp"
#include "platform/ui/ControlDriver.hpp"
#include "platform/ui/NavigationController.hpp"
#include "platform/ui/Screen.hpp"
#include "platform/ui/Window.hpp"
#include "services/cloud-anchors/SimulatedCloudAnchorService.hpp"
#include "services/token-server/TokenServer.hpp"
#include "tools/ar-sample-gen/ARSampleGenerator.hpp"

namespace wyvo::host {

namespace {

constexpr double kFrameTime = 1.0 / 30;
// Real seconds the background work of one step may take, and the whole run.
constexpr int kStepSeconds = 20;
constexpr int kRunSeconds = 60;
// Camera seconds the opening may take to localize, the standing included.
constexpr double kLocalizeSeconds = 20;
// Camera seconds the close's dismissal may take.
constexpr double kCloseSeconds = 2;
// While the opening plays, the user's map position is shown this often (camera seconds), and the
// opening is watched at least this long.
constexpr double kPositionInterval = 2;
constexpr double kOpeningSeconds = 6;
// What the user searches for, how long the list shows before a row is picked, and how long the arrows may
// take to stand.
constexpr const char* kSearchText = "Nor";
constexpr double kReadingSeconds = 1;
constexpr double kArrowsSeconds = 5;
// The walk: the camera 1.4 m above the arrows at a walker's pace; the distance line is shown this often
// (camera seconds); after the walk the user stands a little, looking at the pin.
constexpr float kEyeHeight = 1.4f;
constexpr double kLookDownDegrees = 30;  // the phone held tilted down toward the floor ahead
constexpr double kPace = 1.2;
constexpr double kDistanceInterval = 5;
constexpr double kStandSeconds = 2;
// Camera seconds a walk may take at most.
constexpr double kWalkSeconds = 300;

// The console lines of the SDK that the run shows; the others (requests, positions) stay out.
const char* const kShownConsoleLines[] = {
    "Starting localization",
    "CloudAnchorLocalization cleaup completed",
    "Wyvo cleanup completed",
    "LocalizationSDK cleaup completed",
    "Deinit:",
};

// A walk with the phone tilted down: each frame's camera turned about its own x axis.
class TiltedWalk : public arkit::ARFrameSource {
  public:
    TiltedWalk(std::shared_ptr<arkit::ARWalkFrameSource> walk, double degrees) : walk_(std::move(walk)) {
        const float angle = float(-degrees * M_PI / 180);
        tilt_ = scn::matrix_identity_float4x4;
        tilt_.columns[1] = {0, std::cos(angle), std::sin(angle), 0};
        tilt_.columns[2] = {0, -std::sin(angle), std::cos(angle), 0};
    }
    std::optional<arkit::ARFrame> nextFrame() override {
        auto frame = walk_->nextFrame();
        if (frame) frame->camera.transform = scn::simd_mul(frame->camera.transform, tilt_);
        return frame;
    }

  private:
    std::shared_ptr<arkit::ARWalkFrameSource> walk_;
    scn::simd_float4x4 tilt_;
};

const char* stateName(const LocalizationState& state) {
    switch (state.kind()) {
        case LocalizationState::Kind::error: return "error";
        case LocalizationState::Kind::fetchingAnchors: return "fetchingAnchors";
        case LocalizationState::Kind::localizing: return "localizing";
        case LocalizationState::Kind::localized: return "localized";
        case LocalizationState::Kind::finished: return "finished";
    }
    return "?";
}

class ARRun {
  public:
    ARRun(const std::string& venueFolder, const std::string& arSamples, const ARSampleMap& map, std::string outDir)
        : arSamples_(arSamples),
          ids_(map),
          outDir_(std::move(outDir)),
          map_(WyvoManager::create(
              std::make_shared<WyvoConfig>(venueFolder, "example-client", "example-secret", 1, map.venueId))),
          cloudAnchors_(std::make_shared<SimulatedCloudAnchorService>(CloudAnchorScenario::load(arSamples + "/anchors.json"))),
          tokenServer_(cloudAnchors_->scenario().token),
          placement_(tools::ARSamplePlacement::load(arSamples + "/placement.json")),
          worldToMap_(*scn::SCNMatrix4Invert(scn::SCNMatrix4FromMat4(placement_.floorPose()))) {}

    ~ARRun() {
        // Whatever is still on its way must not reach this run.
        ns::GlobalQueue::shared().drain();
        ns::RunLoop::main().runUntilIdle();
        window_.reset();
        host_.reset();
        user_.reset();
        ns::GlobalQueue::shared().drain();
        ns::RunLoop::main().runUntilIdle();
        arkit::ARCameraFeed::shared()->setSource(nullptr);
        LocalizationSDK::setCloudAnchorService(nullptr);
        tokenServer_.stop();
        TokenService::setShared(TokenService{});
    }

    bool run() {
        TokenService service;
        service.port = tokenServer_.start();
        if (service.port <= 0) {
            say("the token service did not start");
            return false;
        }
        TokenService::setShared(service);
        UserSDK::configure(ns::Dict{{"googleAppID", "1:42:app:ab"},
                                    {"gcmSenderID", "42"},
                                    {"databaseURL", "file://" + arSamples_ + "/ar-maps.json"}});
        LocalizationSDK::setCloudAnchorService(cloudAnchors_);

        // The camera shows the recorded opening: a second of initializing, then the user stands by the
        // entrance's anchor and turns. Later walks are appended; an exhausted feed holds its last pose.
        feed_->append(std::make_shared<arkit::ARWalkRecording>(arkit::ARWalkRecording::load(arSamples_ + "/walk-opening.json")));
        arkit::ARCameraFeed::shared()->setSource(feed_);

        window_->setRootViewController(host_);
        window_->makeKeyAndVisible();
        user_ = UserSDK::create(map_);
        user_->startLocalization(ids_.venueId, ids_.buildingId, ids_.floorId, host_,
                                 [this](const LocalizationState& state) { heard(state); });

        // The start-up (token, session, the map's data, the stored AR map) before the first frame.
        if (!pumpUntil([this] { return saw(LocalizationState::Kind::localizing) || saw(LocalizationState::Kind::error); })) {
            say("the map and the stored AR map did not arrive in time");
            return false;
        }
        screen_ = presentedScreen();
        if (saw(LocalizationState::Kind::error) || screen_.expired()) return false;

        // The opening; every 2 s the user's place on the 2D map (the bridge's marker) beside where the
        // camera truly is.
        start_ = ns::RunLoop::main().now();
        const double start = start_;
        double nextPosition = start + kPositionInterval;
        const auto openingDone = [&] {
            if (ns::RunLoop::main().now() >= nextPosition - kFrameTime / 2) {
                printPosition(ns::RunLoop::main().now() - start);
                nextPosition += kPositionInterval;
            }
            return saw(LocalizationState::Kind::localized) && feed_->finishedCount() > 0 &&
                   ns::RunLoop::main().now() - start >= kOpeningSeconds - kFrameTime / 2;
        };
        if (!framesUntil(kLocalizeSeconds, openingDone)) {
            say(saw(LocalizationState::Kind::localized) ? "the opening did not end" : "no anchor resolved");
            return false;
        }
        if (const auto screen = screen_.lock()) {
            say("pins: " + std::to_string(screen->destinationPinsNode()->childNodes().size()));
            if (!writeScreen(*screen, "ar-localized.png") || !writePanel(*screen, "panel-localized.png")) return false;
        }
        if (!searchAndPick() || !walkTheArrows()) return false;

        return close();
    }

  private:
    static void say(const std::string& line) {
        static std::mutex printing;
        std::lock_guard lock(printing);
        std::printf("  %s\n", line.c_str());
        std::fflush(stdout);
    }

    // The state callback the host passes: the SDK's console lines that came first, then the state.
    void heard(const LocalizationState& state) {
        std::lock_guard lock(mutex_);
        heard_.push_back(state.kind());
        flushConsoleLocked();
        std::string line = std::string("state: ") + stateName(state);
        if (state.error()) line += " (" + state.error()->description() + ")";
        if (!ns::isMainThread()) line += " (heard off the main thread)";
        say(line);
    }

    bool saw(LocalizationState::Kind kind) {
        std::lock_guard lock(mutex_);
        for (auto k : heard_) {
            if (k == kind) return true;
        }
        return false;
    }

    void flushConsole() {
        std::lock_guard lock(mutex_);
        flushConsoleLocked();
    }
    void flushConsoleLocked() {
        const auto lines = console_.lines();
        for (; consolePrinted_ < lines.size(); ++consolePrinted_) {
            for (const char* shown : kShownConsoleLines) {
                if (lines[consolePrinted_].rfind(shown, 0) == 0) {
                    say(lines[consolePrinted_]);
                    break;
                }
            }
        }
    }

    std::shared_ptr<ARLocalizationViewController> presentedScreen() const {
        const auto navigation = std::dynamic_pointer_cast<ui::NavigationController>(host_->presentedViewController());
        if (!navigation || navigation->viewControllers().empty()) return nullptr;
        return std::dynamic_pointer_cast<ARLocalizationViewController>(navigation->viewControllers().front());
    }

    // Lets the background work started so far finish, and the main queue run dry; false when that takes
    // longer than kStepSeconds of real time.
    bool settle() {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(kStepSeconds);
        while (ns::GlobalQueue::shared().drain() + ns::RunLoop::main().runUntilIdle() > 0) {
            if (std::chrono::steady_clock::now() > end) return false;
        }
        return true;
    }

    // Turns the main queue (no clock time passes) until `done` holds; false after kStepSeconds of real
    // time. For start-ups whose work is not all on the global queue.
    bool pumpUntil(const std::function<bool()>& done) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(kStepSeconds);
        while (!done()) {
            settle();
            if (std::chrono::steady_clock::now() > end) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }

    // One camera frame: the background work finishes, the clock moves a frame on (the session takes the
    // feed's next frame, the screen's timers fire), the main queue runs and the window is laid out; then
    // the host looks at the screen: an alert is printed and answered.
    bool step() {
        if (std::chrono::steady_clock::now() > runEnd_) return false;
        if (!settle()) return false;
        ns::RunLoop::main().advance(kFrameTime);
        if (!settle()) return false;
        window_->layoutIfNeeded();  // the display's pass: views placed by constraints get their frames
        flushConsole();
        answerAlert();
        return true;
    }

    // Frames until `done` holds, at most `seconds` of camera time.
    bool framesUntil(double seconds, const std::function<bool()>& done) {
        for (double t = 0; t < seconds; t += kFrameTime) {
            if (done()) return true;
            if (!step()) return false;
        }
        return done();
    }

    // An alert the screen shows is printed and its "OK" tapped.
    void answerAlert() {
        const auto screen = screen_.lock();
        const auto alert = screen ? screen->shownAlert() : nullptr;
        if (!alert || alert == answered_.lock()) return;  // an answered alert shows until its dismissal ends
        answered_ = alert;
        char time[32];
        std::snprintf(time, sizeof time, "%5.1f s: ", seconds());
        say(time + std::string("alert: ") + alert->title().value_or("") + (alert->message() ? " / " + *alert->message() : ""));
        if (alert->message() == std::optional<std::string>("Reached Destination")) {
            arrived_ = true;
            writeScreen(*screen, "ar-arrived.png");
        }
        ui::ControlDriver::tapAlertAction(*alert, "OK");
        settle();
    }

    double seconds() const { return ns::RunLoop::main().now() - start_; }

    // The user types the search text, reads the rows and picks the first.
    bool searchAndPick() {
        auto screen = screen_.lock();
        const auto search = screen ? screen->searchController : nullptr;
        if (!search || !screen->searchResultsController) {
            say("no destination search on the screen");
            return false;
        }
        ui::ControlDriver::beginSearchEditing(*search);
        ui::ControlDriver::typeSearchText(*search, kSearchText);
        const auto rows = screen->searchResultsController->displayedDestinations();
        say("search \"" + std::string(kSearchText) + "\": " + std::to_string(rows.size()) + " rows");
        for (const auto& row : rows) say("  " + row.name.value_or("") + " (" + std::to_string(row.id) + ")");
        if (rows.empty()) return false;
        const auto list = screen->searchResultsController;
        screen.reset();
        framesUntil(kReadingSeconds, [] { return false; });
        if (!ui::ControlDriver::selectRow(*list->tableView(), ui::IndexPath::forRow(0, 0))) {
            say("the first row could not be picked");
            return false;
        }
        settle();
        screen = screen_.lock();
        if (!screen || !screen->navigatingToLbl) {
            say("no route title");
            return false;
        }
        say("title: " + screen->navigatingToLbl->text());
        return true;
    }

    // Once the arrows stand, the camera walks along them to the pin; the banner, the distance line, the
    // alerts and two pictures on the way.
    bool walkTheArrows() {
        const auto arrowsStand = [this] {
            const auto screen = screen_.lock();
            return screen && screen->navPathNode && screen->navPathNode->parentNode() &&
                   !screen->navPathNode->childNodes().empty();
        };
        if (!framesUntil(kArrowsSeconds, [&] {
                printBanner();
                return arrowsStand();
            })) {
            say("the route's arrows did not stand");
            return false;
        }
        std::vector<scn::simd_float3> points;
        {
            const auto screen = screen_.lock();
            const auto camera = screen->arCameraNode()->worldPosition();
            points.push_back({camera.x, camera.y, camera.z});
            for (const auto& arrow : screen->navPathNode->childNodes()) {
                const auto p = arrow->worldPosition();
                points.push_back({p.x, p.y + kEyeHeight, p.z});
            }
            if (screen->destinationNode) {
                const auto pin = screen->destinationNode->worldPosition();
                points.push_back({pin.x, points.back().y, pin.z});
            }
        }
        auto walk = std::make_shared<arkit::ARWalkFrameSource>(points, arkit::ARWalkOptions{kPace, 30.0, ns::RunLoop::main().now()});
        char line[160];
        std::snprintf(line, sizeof line, "%5.1f s: %zu arrows stand; walking %.1f m along them at %.1f m/s", seconds(),
                      points.size() - 2, walk->length(), kPace);
        say(line);
        const std::size_t middle = walk->frameCount() / 2;
        feed_->append(std::make_shared<TiltedWalk>(walk, kLookDownDegrees));

        std::size_t frames = 0;
        double nextDistance = seconds() + kDistanceInterval;
        bool drawn = false;
        const auto walked = [&] {
            printBanner();
            if (seconds() >= nextDistance - kFrameTime / 2) {
                nextDistance += kDistanceInterval;
                const auto screen = screen_.lock();
                if (screen && screen->navigationDistanceLbl && screen->destinationNode) {
                    std::snprintf(line, sizeof line, "%5.1f s: %s", seconds(), screen->navigationDistanceLbl->text().c_str());
                    say(line);
                }
            }
            // Mid-route, once the banner shows the arrival (the route's last step) with its flag.
            if (!drawn && frames++ >= middle && bannerShowsArrival()) {
                drawn = true;
                const auto screen = screen_.lock();
                if (!screen || !writeScreen(*screen, "ar-route.png") || !writePanel(*screen, "panel-route.png")) return true;
            }
            return feed_->finishedCount() == feed_->count();
        };
        if (!framesUntil(kWalkSeconds, walked)) return false;
        if (!drawn) {
            say("the banner never showed the arrival before the route ended");
            return false;
        }
        framesUntil(kStandSeconds, [] { return false; });
        if (!arrived_) say("the walk ended short of the destination");
        return arrived_;
    }

    // The banner shows the route's last instruction, the arrival, with its finish flag.
    bool bannerShowsArrival() const {
        const auto screen = screen_.lock();
        const auto banner = screen && screen->indoorMapView ? screen->indoorMapView->navigationInstructionView() : nullptr;
        return banner && !banner->isHidden() && banner->flagLabel()->text() == "\U0001F3C1";
    }

    // The banner's instruction, when it changed.
    void printBanner() {
        const auto screen = screen_.lock();
        const auto banner = screen && screen->indoorMapView ? screen->indoorMapView->navigationInstructionView() : nullptr;
        if (!banner || banner->isHidden()) return;
        const std::string text = "[" + banner->flagLabel()->text() + "] " + banner->titleLabel()->text() + ": " +
                                 banner->directionLabel()->text();
        if (text == banner_) return;
        banner_ = text;
        char time[32];
        std::snprintf(time, sizeof time, "%5.1f s: ", seconds());
        say(time + std::string("banner: ") + text);
    }

    // Where the camera truly is on the 2D map: its place in the session's world taken back through the
    // floor's pose, in map pixels from the start point.
    cg::Point truth() const {
        const auto screen = screen_.lock();
        const auto camera = screen && screen->arCameraNode() ? screen->arCameraNode()->worldPosition() : scn::SCNVector3{};
        const auto p = scn::SCNMatrix4TransformPoint(worldToMap_, camera);
        return {placement_.starting2DPoint.x - placement_.pixelsPerMetre * p.x,
                placement_.starting2DPoint.y - placement_.pixelsPerMetre * p.z};
    }

    void printPosition(double seconds) {
        char line[200];
        const auto real = truth();
        if (const auto marker = map_->getUserPosition()) {
            const double gap = std::hypot(marker->x - real.x, marker->y - real.y) / placement_.pixelsPerMetre;
            std::snprintf(line, sizeof line, "%5.1f s: on the map (%.1f, %.1f), truly (%.1f, %.1f): %.2f m apart%s",
                          seconds, marker->x, marker->y, real.x, real.y, gap,
                          saw(LocalizationState::Kind::localized) ? "" : " (not localized yet)");
        } else {
            std::snprintf(line, sizeof line, "%5.1f s: not on the map yet, truly (%.1f, %.1f)", seconds, real.x, real.y);
        }
        say(line);
    }

    bool writePNG(const ca::Layer& layer, const cg::Rect& bounds, const std::string& name) {
        const cg::Image image = ca::Renderer::renderImage(layer, bounds, 1, ca::Color::make(1, 1, 1));
        const std::string path = outDir_ + "/" + name;
        std::string error;
        if (image.isEmpty() || !image.writePNG(path, &error)) {
            say(path + ": " + (error.empty() ? "cannot be drawn" : error));
            return false;
        }
        say(path + " (" + std::to_string(image.width()) + " x " + std::to_string(image.height()) + ")");
        return true;
    }
    // The whole screen as the user sees it: the AR view's nodes over its backdrop, the bars, the panel.
    bool writeScreen(const ARLocalizationViewController&, const std::string& name) {
        window_->layoutIfNeeded();
        return writePNG(*window_->layer(), window_->bounds(), name);
    }
    // The 2D map panel alone.
    bool writePanel(const ARLocalizationViewController& screen, const std::string& name) {
        if (!screen.indoorMapView) {
            say("no map panel to draw");
            return false;
        }
        window_->layoutIfNeeded();
        const auto& panel = *screen.indoorMapView;
        return writePNG(*window_->layer(), panel.convertRectToView(panel.bounds(), window_.get()), name);
    }

    // The close button; the screen goes with its dismissal.
    bool close() {
        ui::BarButtonItemRef item;
        if (const auto screen = screen_.lock()) item = screen->navigationItem().leftBarButtonItem();
        if (!item || !ui::ControlDriver::tapBarButtonItem(*item)) {
            say("the close button could not be tapped");
            return false;
        }
        framesUntil(kCloseSeconds, [this] { return screen_.expired(); });
        flushConsole();
        if (!screen_.expired()) say("the screen is still there after its dismissal");
        return saw(LocalizationState::Kind::finished) && screen_.expired();
    }

    std::string arSamples_;
    ARSampleMap ids_;
    std::string outDir_;
    std::shared_ptr<WyvoManager> map_;
    std::shared_ptr<SimulatedCloudAnchorService> cloudAnchors_;
    TokenServer tokenServer_;
    tools::ARSamplePlacement placement_;  // where the floor truly lies
    scn::SCNMatrix4 worldToMap_;
    std::shared_ptr<arkit::ARFrameSequence> feed_ = std::make_shared<arkit::ARFrameSequence>();
    std::shared_ptr<ui::Window> window_ = std::make_shared<ui::Window>(ui::Screen::main().bounds());
    std::shared_ptr<ui::ViewController> host_ = std::make_shared<ui::ViewController>();
    std::shared_ptr<UserSDK> user_;
    std::weak_ptr<ARLocalizationViewController> screen_;
    std::weak_ptr<ui::AlertController> answered_;
    double start_ = 0;    // the clock when the first frame was taken
    std::string banner_;  // the banner's text last printed
    bool arrived_ = false;
    const std::chrono::steady_clock::time_point runEnd_ = std::chrono::steady_clock::now() + std::chrono::seconds(kRunSeconds);

    ns::LogCapture console_;  // the SDK's console; the lines worth showing are printed in order
    std::size_t consolePrinted_ = 0;
    std::mutex mutex_;
    std::vector<LocalizationState::Kind> heard_;
};

}  // namespace

std::string arSamplesBeside(const std::string& venueFolder) {
    std::error_code error;
    std::filesystem::path venue = std::filesystem::weakly_canonical(venueFolder, error);
    if (error) venue = std::filesystem::absolute(venueFolder, error).lexically_normal();
    if (!venue.has_filename()) venue = venue.parent_path();  // a trailing separator
    return (venue.parent_path() / "ar").string();
}

std::optional<ARSampleMap> arSamplesOfVenue(const std::string& arSamplesFolder, std::int64_t venueId,
                                            std::string& why) {
    const std::string file = (std::filesystem::path(arSamplesFolder) / "placement.json").string();
    std::string mapId;
    try {
        mapId = tools::ARSamplePlacement::load(file).mapId;
    } catch (const std::exception& e) {
        why = file + ": " + e.what();
        return std::nullopt;
    }
    // "<venue>_<building>_<floor>", each a whole decimal number.
    std::int64_t ids[3] = {};
    std::size_t at = 0;
    for (std::size_t k = 0; k < 3; ++k) {
        const std::size_t end = k < 2 ? mapId.find('_', at) : mapId.size();
        const char* first = mapId.data() + at;
        const char* last = mapId.data() + std::min(end, mapId.size());
        const auto [stop, failure] = std::from_chars(first, last, ids[k]);
        if (end == std::string::npos || first == last || failure != std::errc() || stop != last) {
            why = file + ": the map id \"" + mapId + "\" is not <venue>_<building>_<floor>";
            return std::nullopt;
        }
        at = end + 1;
    }
    if (ids[0] != venueId) {
        why = file + " is of venue " + std::to_string(ids[0]) + " (map id \"" + mapId + "\"), the venue folder's is " +
              std::to_string(venueId);
        return std::nullopt;
    }
    return ARSampleMap{ids[0], ids[1], ids[2]};
}

bool runARLocalization(const std::string& venueFolder, const std::string& arSamplesFolder, const ARSampleMap& map,
                       const std::string& outDir) {
    std::printf("AR run: venue %lld, building %lld, floor %lld, through UserSDK and the AR screen\n",
                static_cast<long long>(map.venueId), static_cast<long long>(map.buildingId),
                static_cast<long long>(map.floorId));
    std::printf("  AR samples: %s\n", arSamplesFolder.c_str());
    const HostClock clock;  // frames and timers take no real time
    try {
        ARRun run(venueFolder, arSamplesFolder, map, outDir);
        const bool ok = run.run();
        if (!ok) std::printf("  the AR run did not finish\n");
        return ok;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "AR run: %s\n", e.what());
        return false;
    }
}

}  // namespace wyvo::host
