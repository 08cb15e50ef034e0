#pragma once
// Drives the gesture recognisers attached to a view as fingers on the screen would: taps, double taps,
// long presses, pans and two-finger rotations. Points are given in the view's own coordinates; the
// recognisers convert them into other views (through zoom and rotation) with locationInView.
//
// Which recognisers act:
// - only enabled recognisers of the gesture's kind that the gesture satisfies (a tap recogniser needs a
//   one-finger sequence of its number of taps; a long press needs its minimum duration);
// - a recogniser that must wait for another to fail does not act when that other one recognises the
//   same gesture (a double tap therefore gives no single tap);
// - of several recognisers that would act, the first added acts, and each later one only when it may
//   recognise together with every one that already acts (either delegate answers yes).
//
// A view that cannot take touches (it or an ancestor is hidden, nearly transparent or takes no touches)
// hears nothing.
//
// Time moves on the main run loop (RunLoop::advance), so install a ManualClock. Taps take no time; a long
// press takes its duration; pans and rotations take `stepDuration` between two events. Main thread only.
#include <vector>

#include "platform/graphics/Geometry.hpp"
#include "platform/ui/View.hpp"

namespace ui {

class GestureDriver {
  public:
    // Seconds between two events of a pan or a rotation.
    static constexpr double kStepDuration = 1.0 / 60;

    // `numberOfTaps` quick taps with one finger at the point. A recogniser that needs n taps recognises
    // once for every n taps of the sequence (state ended while its action runs).
    static void tap(View& view, cg::Point point, int numberOfTaps = 1);
    static void doubleTap(View& view, cg::Point point) { tap(view, point, 2); }

    // One finger held still at the point for `duration` seconds. A long-press recogniser whose minimum
    // duration is reached begins when it is reached and ends when the finger lifts; tap recognisers see
    // nothing either way.
    static void longPress(View& view, cg::Point point, double duration);

    // One finger down at the first point, moved through the others and lifted at the last: began at the
    // first point (translation zero), changed at every later point, ended at the last. Translation and
    // velocity are kept in the recogniser; a handler that resets the translation gets later moves added
    // to what it set. Fewer than two points: no gesture.
    static void pan(View& view, const std::vector<cg::Point>& points, double stepDuration = kStepDuration);

    // Two fingers turning about the point: began with rotation zero, one change for each angle of
    // `angles` (radians turned since the start, so each event adds the step from the previous angle to
    // the recogniser's rotation), then ended. An empty list: no gesture.
    static void rotate(View& view, cg::Point point, const std::vector<double>& angles,
                       double stepDuration = kStepDuration);
};

}  // namespace ui
