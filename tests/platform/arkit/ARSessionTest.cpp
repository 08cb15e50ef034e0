/*
 * Tests drive ARSession with a ManualClock on the main run loop. Advancing the clock fires the
 * session's 30 Hz timer, and each tick takes the next frame from an ARCameraFeed. On each tick the
 * delegate hears any tracking change before the frame. SetUp resets the loop and installs a clock
 * at time 100, and TearDown resets the loop and the shared feed, so no timer or source carries
 * into the next test. Recorder turns every callback into a line of text, so a test can compare the
 * whole order of events as a list of strings.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/arkit/ARCoachingOverlayView.hpp"
#include "platform/arkit/ARFrameSequence.hpp"
#include "platform/arkit/ARSCNView.hpp"
#include "platform/arkit/ARSession.hpp"
#include "platform/arkit/ARWalkFrameSource.hpp"
#include "platform/arkit/ARWalkRecording.hpp"
#include "platform/foundation/RunLoop.hpp"

namespace arkit {
namespace {

// Puts the camera's translation at x, 1.5 m up, so frames can be told apart by the x the Recorder
// prints.
ARFrame frameAt(float x, ARTrackingState state = ARTrackingState::normal,
                ARTrackingStateReason reason = ARTrackingStateReason::none) {
    ARFrame f;
    f.camera.transform.columns[3] = {x, 1.5f, 0, 1};
    f.camera.trackingState = state;
    f.camera.trackingStateReason = reason;
    return f;
}

// Writes down what it hears, with the point of view's x when a view is watched.
struct Recorder : ARSessionDelegate {
    // events holds both kinds of callback in arrival order; timestamps gets one entry per frame
    // only, so its size counts frames.
    std::vector<std::string> events;
    std::vector<double> timestamps;
    std::shared_ptr<ARSCNView> view;
    // Prints the state and reason as integers; in these tests limited/initializing prints 1/1,
    // limited/excessiveMotion 1/2 and normal/none 2/0.
    void session(const std::shared_ptr<ARSession>&, const ARCamera& camera) override {
        events.push_back("tracking " + std::to_string(int(camera.trackingState)) + "/" +
                         std::to_string(int(camera.trackingStateReason)));
    }
    void session(const std::shared_ptr<ARSession>&, const ARFrame& frame) override {
        // int() truncates, so a frame at x 29.0 prints "frame 29".
        std::string line = "frame " + std::to_string(int(frame.camera.transform.columns[3].x));
        // With a view set, this shows where the view's camera node stood when the frame was heard.
        if (view) line += " camera " + std::to_string(int(view->pointOfView()->position().x));
        events.push_back(line);
        timestamps.push_back(frame.timestamp);
    }
};

class ARSessionTest : public ::testing::Test {
  protected:
    // Reset before installing the clock, so no timer left from an earlier test fires during this
    // test's advances.
    void SetUp() override {
        ns::RunLoop::main().resetForTesting();
        ns::RunLoop::main().setClock(clock);
    }
    void TearDown() override {
        ns::RunLoop::main().resetForTesting();
        // One test sets a source on ARCameraFeed::shared(); resetting it keeps that source out of
        // later tests.
        ARCameraFeed::resetForTesting();
    }
    // Starting at 100 lets timestamps be checked as 100 plus the elapsed ticks.
    std::shared_ptr<ns::ManualClock> clock = std::make_shared<ns::ManualClock>(100);
};

TEST_F(ARSessionTest, one_second_gives_thirty_frames_each_tracking_change_first_and_pause_stops) {
    std::vector<ARFrame> frames;
    // Frames 0 and 1 are limited/initializing, frame 2 is limited/excessiveMotion and frame 3
    // onward is normal, which gives three tracking changes.
    for (int i = 0; i < 40; ++i) {
        const bool limited = i < 3;
        frames.push_back(frameAt(float(i), limited ? ARTrackingState::limited : ARTrackingState::normal,
                                 i < 2   ? ARTrackingStateReason::initializing
                                 : i < 3 ? ARTrackingStateReason::excessiveMotion
                                         : ARTrackingStateReason::none));
    }
    auto feed = std::make_shared<ARCameraFeed>();
    feed->setSource(std::make_shared<ARWalkRecording>(frames));
    auto session = std::make_shared<ARSession>(feed);
    auto delegate = std::make_shared<Recorder>();
    session->setDelegate(delegate);
    session->setDelegateQueue(ARDelegateQueue::main);
    session->run(ARWorldTrackingConfiguration::make());
    EXPECT_TRUE(session->isRunning());
    // run only starts the timer; no frame exists until the loop advances.
    EXPECT_FALSE(session->currentFrame());

    ns::RunLoop::main().advance(1.0);
    // One second at 1/30 s a tick gives 30 ticks, which play frames 0 to 29.
    ASSERT_EQ(delegate->timestamps.size(), 30u);
    // The reason changing within `limited` is a change too; a state that stays is not reported again.
    const std::vector<std::string> opening = {"tracking 1/1", "frame 0", "frame 1", "tracking 1/2",
                                              "frame 2",      "tracking 2/0", "frame 3"};
    EXPECT_EQ(std::vector<std::string>(delegate->events.begin(), delegate->events.begin() + 7), opening);
    // 33 events: 30 frames plus 3 tracking reports.
    EXPECT_EQ(delegate->events.size(), 33u);
    // Stamped with the clock's time, 1/30 s apart.
    for (std::size_t k = 0; k < 30; ++k) EXPECT_NEAR(delegate->timestamps[k], 100 + (k + 1) / 30.0, 1e-9);
    ASSERT_TRUE(session->currentFrame());
    EXPECT_EQ(session->currentFrame()->camera.transform.columns[3].x, 29);

    session->pause();
    EXPECT_FALSE(session->isRunning());
    // A paused session's timer no longer fires, so a further second adds no frames.
    ns::RunLoop::main().advance(1.0);
    EXPECT_EQ(delegate->timestamps.size(), 30u);

    // Running again goes on where the feed was.
    session->run(ARWorldTrackingConfiguration::make());
    ns::RunLoop::main().advance(1.0 / 30);
    ASSERT_EQ(delegate->timestamps.size(), 31u);
    // Frame 30 follows frame 29, so the feed kept its place across the pause.
    EXPECT_EQ(delegate->events.back(), "frame 30");
}

TEST_F(ARSessionTest, an_exhausted_feed_holds_its_last_pose_and_an_empty_one_gives_nothing) {
    auto feed = std::make_shared<ARCameraFeed>();
    auto session = std::make_shared<ARSession>(feed);
    auto delegate = std::make_shared<Recorder>();
    session->setDelegate(delegate);
    session->run(ARWorldTrackingConfiguration::make());
    // With no source the feed yields nothing: no frame and no tracking callback.
    ns::RunLoop::main().advance(0.5);
    EXPECT_TRUE(delegate->events.empty());
    EXPECT_FALSE(session->currentFrame());

    // A source set while the session runs is picked up on the next tick.
    feed->setSource(std::make_shared<ARWalkRecording>(std::vector<ARFrame>{frameAt(4), frameAt(7)}));
    ns::RunLoop::main().advance(0.2);  // six ticks
    // After frame 7 the recording is exhausted, so the remaining four of the six ticks repeat
    // frame 7.
    const std::vector<std::string> expected = {"tracking 2/0", "frame 4", "frame 7", "frame 7",
                                               "frame 7",      "frame 7", "frame 7"};
    EXPECT_EQ(delegate->events, expected);
    // The repeated frame is stamped with the current time, 100 + 0.5 + 0.2 = 100.7.
    EXPECT_NEAR(session->currentFrame()->timestamp, clock->now(), 1e-9);
}

TEST_F(ARSessionTest, delegate_is_weak_and_a_gone_session_delivers_nothing) {
    auto feed = std::make_shared<ARCameraFeed>();
    feed->setSource(std::make_shared<ARWalkFrameSource>(std::vector<scn::simd_float3>{{0, 0, 0}, {3, 0, 0}}));
    auto session = std::make_shared<ARSession>(feed);
    std::weak_ptr<Recorder> weakDelegate;
    {
        auto delegate = std::make_shared<Recorder>();
        weakDelegate = delegate;
        session->setDelegate(delegate);
    }
    // The session holds its delegate weakly, so leaving the scope frees it and delegate() reads
    // null.
    EXPECT_TRUE(weakDelegate.expired());
    EXPECT_EQ(session->delegate(), nullptr);
    session->run(ARWorldTrackingConfiguration::make());
    ns::RunLoop::main().advance(0.1);  // nobody to tell: no crash
    // Frames are still produced with no delegate listening.
    EXPECT_TRUE(session->currentFrame());

    // A session that is let go stops: its timer holds it weakly.
    auto delegate = std::make_shared<Recorder>();
    session->setDelegate(delegate);
    session->setDelegateQueue(ARDelegateQueue::main);
    ns::RunLoop::main().advance(1.0 / 30);
    const auto heard = delegate->events.size();
    // Only the frame is heard: the tracking state has not changed since the earlier ticks, so it
    // is not reported again.
    EXPECT_EQ(heard, 1u);
    std::weak_ptr<ARSession> weakSession = session;
    // The run loop's timer holds the session only weakly, so dropping this last strong reference
    // frees it.
    session.reset();
    EXPECT_TRUE(weakSession.expired());
    ns::RunLoop::main().advance(1.0);
    // A freed session delivers nothing more, however long the loop runs.
    EXPECT_EQ(delegate->events.size(), heard);
}

TEST_F(ARSessionTest, the_view_moves_its_camera_before_the_delegate_hears_the_frame) {
    // The view's session reads the shared feed, so the source is set there.
    ARCameraFeed::shared()->setSource(
        std::make_shared<ARWalkRecording>(std::vector<ARFrame>{frameAt(2), frameAt(5)}));
    auto view = std::make_shared<ARSCNView>(cg::Rect{{0, 0}, {390, 844}});
    EXPECT_EQ(view->session()->feed(), ARCameraFeed::shared());
    ASSERT_TRUE(view->pointOfView());
    // The camera node is not part of the scene's tree.
    EXPECT_EQ(view->pointOfView()->parentNode(), nullptr);
    EXPECT_TRUE(view->scene()->rootNode()->childNodes().empty());
    EXPECT_EQ(view->preferredFramesPerSecond(), 60);

    auto delegate = std::make_shared<Recorder>();
    delegate->view = view;
    view->session()->setDelegate(delegate);
    view->session()->setDelegateQueue(ARDelegateQueue::main);
    view->session()->run(ARWorldTrackingConfiguration::make());
    // Each frame line shows the camera already at that frame's x, so the view moves pointOfView
    // before the delegate is called.
    ns::RunLoop::main().advance(2.0 / 30);
    const std::vector<std::string> expected = {"tracking 2/0", "frame 2 camera 2", "frame 5 camera 5"};
    EXPECT_EQ(delegate->events, expected);

    // A view that is gone leaves its session's delegate undisturbed.
    auto session = view->session();
    delegate->view.reset();
    view.reset();
    ns::RunLoop::main().advance(1.0 / 30);
    // Frame 5 repeats with no camera suffix, since delegate->view was reset.
    EXPECT_EQ(delegate->events.back(), "frame 5");
}

TEST(ARFrameSequenceTest, plays_sources_in_turn_and_takes_one_appended_while_playing) {
    auto first = std::make_shared<ARWalkRecording>(std::vector<ARFrame>{frameAt(1), frameAt(2)});
    // The null entry is left out of the count, which is 2: the first recording and the empty one.
    ARFrameSequence sequence({first, nullptr, std::make_shared<ARWalkRecording>()});
    EXPECT_EQ(sequence.count(), 2u);
    EXPECT_EQ(sequence.nextFrame()->camera.transform.columns[3].x, 1);
    // Appended while the first source still has frames, it plays after those already queued.
    sequence.append(std::make_shared<ARWalkRecording>(std::vector<ARFrame>{frameAt(3)}));
    EXPECT_EQ(sequence.nextFrame()->camera.transform.columns[3].x, 2);
    EXPECT_EQ(sequence.nextFrame()->camera.transform.columns[3].x, 3);  // the empty source is passed over
    EXPECT_FALSE(sequence.nextFrame());
    // Three sources have finished: the first, the empty one and the appended one.
    EXPECT_EQ(sequence.finishedCount(), 3u);
    // Exhausted, then given more: it plays on.
    sequence.append(std::make_shared<ARWalkRecording>(std::vector<ARFrame>{frameAt(4)}));
    EXPECT_EQ(sequence.nextFrame()->camera.transform.columns[3].x, 4);
}

TEST(ARCoachingOverlayViewTest, hidden_until_active) {
    auto overlay = std::make_shared<ARCoachingOverlayView>();
    EXPECT_FALSE(overlay->isActive());
    EXPECT_TRUE(overlay->isHidden());
    // A new overlay is inactive and hidden, and activates automatically by default.
    EXPECT_TRUE(overlay->activatesAutomatically());
    overlay->setActive(true, true);
    EXPECT_TRUE(overlay->isActive());
    EXPECT_FALSE(overlay->isHidden());
    // lastChangeAnimated records the second argument to setActive.
    EXPECT_TRUE(overlay->lastChangeAnimated());
    overlay->setActive(false, false);
    EXPECT_TRUE(overlay->isHidden());
}

}  // namespace
}  // namespace arkit
