/*
 * Simulates gestures in two steps. It first chooses which of a view's recognisers would act, then
 * for each one sets location and values, sets a state and calls sendAction, in the order a real
 * touch would produce them. actingRecognizers applies the enabled, kind, failure-requirement and
 * simultaneity rules. send pairs each state change with the action. settle puts every acting
 * recogniser back to possible at the end. Long presses queue their events on the main queue and
 * then advance the main run loop. Pans and rotations advance it before each step.
 */
#include "platform/ui/GestureDriver.hpp"

#include <functional>
#include <memory>
#include <vector>

#include "platform/foundation/RunLoop.hpp"
#include "platform/ui/GestureRecognizer.hpp"

namespace ui {

namespace {

// Whether a recogniser, as it is set now, recognises the gesture described by the predicate.
using Satisfies = std::function<bool(const GestureRecognizer&)>;

// A yes from either side's delegate is enough. When neither recogniser has a delegate, the pair
// never acts together.
bool simultaneous(GestureRecognizer& a, GestureRecognizer& b) {
    if (const auto d = a.delegate(); d && d->shouldRecognizeSimultaneouslyWithGestureRecognizer(a, b))
        return true;
    if (const auto d = b.delegate(); d && d->shouldRecognizeSimultaneouslyWithGestureRecognizer(b, a))
        return true;
    return false;
}

// The recognisers of the view that act on the gesture, in the order they were added.
std::vector<GestureRecognizerRef> actingRecognizers(const View& view, const Satisfies& satisfies) {
    auto recognises = [&](const GestureRecognizer& r) { return r.isEnabled() && satisfies(r); };
    std::vector<GestureRecognizerRef> acting;
    for (const GestureRecognizerRef& r : view.gestureRecognizers()) {
        if (!recognises(*r)) continue;
        // The recogniser is skipped when the one it waits for is enabled and satisfied by the same
        // gesture. This is checked whether or not that other recogniser is in this view's list.
        if (const auto required = r->failureRequirement(); required && recognises(*required)) continue;
        bool allowed = true;
        // The first candidate always joins. Each later one joins only if it is simultaneous with
        // every recogniser already acting. For example, B after A acts only when A's or B's
        // delegate allows the pair.
        for (const GestureRecognizerRef& other : acting) allowed = allowed && simultaneous(*r, *other);
        if (allowed) acting.push_back(r);
    }
    return acting;
}

void send(GestureRecognizer& recognizer, GestureRecognizerState state) {
    recognizer.setState(state);
    recognizer.sendAction();
}

// Discrete gestures go back to possible once reported; continuous ones once ended.
void settle(const std::vector<GestureRecognizerRef>& recognizers) {
    for (const auto& r : recognizers) r->setState(GestureRecognizerState::possible);
}

}  // namespace

void GestureDriver::tap(View& view, cg::Point point, int numberOfTaps) {
    if (numberOfTaps < 1 || !view.receivesTouches()) return;
    const auto acting = actingRecognizers(view, [numberOfTaps](const GestureRecognizer& r) {
        const auto* tap = dynamic_cast<const TapGestureRecognizer*>(&r);
        return tap && tap->numberOfTouchesRequired == 1 && tap->numberOfTapsRequired >= 1 &&
               tap->numberOfTapsRequired <= numberOfTaps;
    });
    for (const auto& r : acting) {
        // Integer division drops leftover taps. With numberOfTaps 3, a one-tap recogniser fires
        // three times and a two-tap one fires 3 / 2 = 1 time. A four-tap one never gets here,
        // because the predicate excluded it.
        const int times = numberOfTaps / static_cast<const TapGestureRecognizer&>(*r).numberOfTapsRequired;
        for (int i = 0; i < times; ++i) {
            r->setLocation(point);
            send(*r, GestureRecognizerState::ended);
        }
    }
    // Settled only after every send, so each action still sees the ended state while it runs.
    settle(acting);
}

void GestureDriver::longPress(View& view, cg::Point point, double duration) {
    // Written as !(duration > 0) so that NaN is rejected along with zero and negative durations.
    if (!(duration > 0) || !view.receivesTouches()) return;
    const auto acting = actingRecognizers(view, [duration](const GestureRecognizer& r) {
        const auto* press = dynamic_cast<const LongPressGestureRecognizer*>(&r);
        return press && press->minimumPressDuration <= duration;
    });
    for (const auto& r : acting) {
        const auto* press = static_cast<const LongPressGestureRecognizer*>(r.get());
        // Each began is queued at its recogniser's own minimum duration, which the predicate keeps
        // at or below duration. The single ended batch is queued at duration. The captured shared
        // pointers keep the recognisers alive until the callbacks run.
        ns::MainQueue::after(press->minimumPressDuration, [r, point] {
            r->setLocation(point);
            send(*r, GestureRecognizerState::began);
        });
    }
    ns::MainQueue::after(duration, [acting, point] {
        for (const auto& r : acting) {
            r->setLocation(point);
            send(*r, GestureRecognizerState::ended);
        }
        settle(acting);
    });
    // Advancing the main run loop by the full duration runs the queued callbacks before longPress
    // returns.
    ns::RunLoop::main().advance(duration);
}

void GestureDriver::pan(View& view, const std::vector<cg::Point>& points, double stepDuration) {
    if (points.size() < 2 || !view.receivesTouches()) return;
    const auto acting = actingRecognizers(
        view, [](const GestureRecognizer& r) { return dynamic_cast<const PanGestureRecognizer*>(&r); });
    auto each = [&](const std::function<void(PanGestureRecognizer&)>& f) {
        for (const auto& r : acting) f(static_cast<PanGestureRecognizer&>(*r));
    };
    // Translation and velocity are zeroed before began, so values left from an earlier gesture do
    // not carry over.
    each([&](PanGestureRecognizer& r) {
        r.setLocation(points.front());
        r.setTranslationInAttachedView({});
        r.setVelocityInAttachedView({});
        send(r, GestureRecognizerState::began);
    });
    for (std::size_t i = 1; i < points.size(); ++i) {
        ns::RunLoop::main().advance(stepDuration);
        // Worked example: points (0,0), (3,4), (3,10) at 1/60 s give a first step of (3,4) and a
        // velocity of (180,240). Each step is added to the translation the recogniser holds at
        // that moment, so a value set by a handler is kept and built on.
        const cg::Vector step{points[i].x - points[i - 1].x, points[i].y - points[i - 1].y};
        const cg::Vector velocity =
            stepDuration > 0 ? cg::Vector{step.dx / stepDuration, step.dy / stepDuration} : cg::Vector{};
        each([&](PanGestureRecognizer& r) {
            const cg::Vector t = r.translationInAttachedView();
            r.setTranslationInAttachedView({t.dx + step.dx, t.dy + step.dy});
            r.setVelocityInAttachedView(velocity);
            r.setLocation(points[i]);
            send(r, GestureRecognizerState::changed);
        });
    }
    // Ended carries the values of the last changed event; nothing new is set.
    each([&](PanGestureRecognizer& r) { send(r, GestureRecognizerState::ended); });
    settle(acting);
}

void GestureDriver::rotate(View& view, cg::Point point, const std::vector<double>& angles,
                           double stepDuration) {
    if (angles.empty() || !view.receivesTouches()) return;
    const auto acting = actingRecognizers(
        view, [](const GestureRecognizer& r) { return dynamic_cast<const RotationGestureRecognizer*>(&r); });
    auto each = [&](const std::function<void(RotationGestureRecognizer&)>& f) {
        for (const auto& r : acting) f(static_cast<RotationGestureRecognizer&>(*r));
    };
    each([&](RotationGestureRecognizer& r) {
        r.setLocation(point);
        r.setRotation(0);
        r.setVelocity(0);
        send(r, GestureRecognizerState::began);
    });
    double previous = 0;
    for (const double angle : angles) {
        ns::RunLoop::main().advance(stepDuration);
        // The angles are cumulative, so only differences are applied. {0.1, 0.3} adds 0.1 and then
        // 0.2 to the recogniser's rotation, which reads 0.3 unless a handler set it in between.
        const double step = angle - previous;
        previous = angle;
        each([&](RotationGestureRecognizer& r) {
            r.setRotation(r.rotation() + step);
            r.setVelocity(stepDuration > 0 ? step / stepDuration : 0);
            r.setLocation(point);
            send(r, GestureRecognizerState::changed);
        });
    }
    each([&](RotationGestureRecognizer& r) { send(r, GestureRecognizerState::ended); });
    settle(acting);
}

}  // namespace ui
