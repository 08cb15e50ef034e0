// The canvas's items, components and the user's marker: placing them on a map, moving items along
// straight lines and routes across floors, and following the user.
#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>

#include "map-engine/rendering/WyvoCanvas.hpp"
#include "platform/foundation/NotificationCenter.hpp"
#include "platform/foundation/RunLoop.hpp"
#include "platform/ui/ViewAnimation.hpp"

namespace wyvo {

namespace {

// Every move here runs on a linear curve, so the item's speed stays even from start to end.
constexpr auto kLinear = ui::ViewAnimationOptions::curveLinear;

// A move's time: anything but a finite time of 0 or more is no time at all.
double sanitizedTime(double seconds) {
    return std::isfinite(seconds) && seconds > 0 ? seconds : 0;
}

// Distance over speed; a speed that is not finite and above 0 moves at once.
double timeFor(float distance, float speed) {
    // `!(speed > 0)` also rejects NaN, which fails every comparison. Example: a distance of 30 at
    // speed 10 gives 3 seconds, while speed 0 or infinity gives 0.
    if (!std::isfinite(speed) || !(speed > 0)) return 0;
    return sanitizedTime(distance / speed);  // single precision, as the move is specified
}

float distanceBetween(cg::Point a, cg::Point b) {
    return static_cast<float>(std::hypot(b.x - a.x, b.y - a.y));
}

// A container made by addItem holds its item as its first subview, so only that first subview is
// compared.
bool holdsItem(const ui::View& container, const WyvoMovingObject& item) {
    const auto& subviews = container.subviews();
    return !subviews.empty() && subviews.front().get() == &item;
}

// Removes every entry that points at the view, matched by pointer identity, and keeps the order of
// the rest.
template <class List>
void eraseView(List& list, const ui::View* view) {
    list.erase(std::remove_if(list.begin(), list.end(), [view](const auto& v) { return v.get() == view; }),
               list.end());
}

}  // namespace

// Finds the named sub-layer of the map, or creates and attaches one, so two calls with one name
// share a layer; a null map gives null.
MapLayerRef WyvoCanvas::subLayerOf(const WyvoBaseLayerRef& map, const std::string& name) {
    if (!map) return nullptr;
    if (auto layer = map->getLayerWithName(name)) return layer;
    auto layer = map->generateNewMapLayerWithName(name);
    map->addNewMapLayer(layer);
    return layer;
}

// Searches the item containers one by one; gives null when none holds the item or when the holding
// view is not a WyvoItemView.
WyvoItemViewRef WyvoCanvas::containerOfItem(const WyvoMovingObject& item) const {
    for (const auto& view : itemsArray_)
        if (view && holdsItem(*view, item)) return std::dynamic_pointer_cast<WyvoItemView>(view);
    return nullptr;
}

// Answers whether the container taken off was hidden, so addItem can carry the flag over; false
// when the item had no container or one the canvas does not list.
bool WyvoCanvas::takeOffContainerOf(const WyvoMovingObject& item) {
    // The item's container is its superview; a new item has none, so placing one costs no search.
    const auto container = item.superview();
    if (!container) return false;
    const auto listed = std::find(itemsArray_.begin(), itemsArray_.end(), container);
    if (listed == itemsArray_.end()) return false;  // not one of ours
    itemsArray_.erase(listed);
    container->removeFromSuperview();
    return container->isHidden();
}

// Each item keeps a generation that updateItem raises; a timer or completion carrying an older
// generation finds it no longer current and does nothing.
bool WyvoCanvas::isCurrentMove(const WyvoMovingObjectRef& item, std::uint64_t generation) const {
    if (!item) return false;
    const auto it = moveGenerations_.find(item);
    return it != moveGenerations_.end() && it->second.generation == generation;
}

// Keeps one pending step per item: storing the command replaces any step still waiting, and the
// timer runs the step only while canvas and item live, the generation is current and a step is
// still pending.
void WyvoCanvas::scheduleStep(double seconds, WyvoUpdateItemCommand command,
                              void (WyvoCanvas::*step)(WyvoUpdateItemCommand)) {
    const auto item = command.movable;
    const std::uint64_t generation = command.generation;
    moveGenerations_[item].nextStep = std::move(command);
    // Weak pointers keep a waiting timer from keeping the canvas or the item alive;
    // shared_from_this needs the canvas to be owned by a shared pointer.
    const std::weak_ptr<WyvoCanvas> weak = std::static_pointer_cast<WyvoCanvas>(shared_from_this());
    const std::weak_ptr<WyvoMovingObject> weakItem = item;
    item->setAnimateTimer(ns::RunLoop::main().scheduleTimer(seconds, false, [weak, weakItem, generation, step](ns::Timer&) {
        auto canvas = weak.lock();
        auto item = weakItem.lock();
        if (!canvas || !item || !canvas->isCurrentMove(item, generation)) return;
        auto& move = canvas->moveGenerations_[item];
        if (!move.nextStep) return;
        // The step is taken out and its slot cleared before the call, because the step may
        // schedule the next one into the same slot.
        WyvoUpdateItemCommand next = std::move(*move.nextStep);
        move.nextStep.reset();
        ((*canvas).*step)(std::move(next));
    }));
}

// Items ---------------------------------------------------------------------------------------------------

void WyvoCanvas::addItem(const WyvoAddItemCommand& command) {
    const auto& item = command.movable;
    if (!item || !command.layer) return;
    // An item placed again, or carried to another floor, leaves the container it was in; one that was
    // hidden stays hidden in its new container.
    const bool hidden = takeOffContainerOf(*item);
    // The container starts at the item's size with origin 0, and is centred on the point only
    // after it joins the sub-layer.
    auto container = std::make_shared<WyvoItemView>(cg::Rect{{0, 0}, item->frame().size});
    if (hidden) container->setHidden(true);
    container->addSubview(item);  // the item rebuilds its layers and pops in
    container->rotateWithMap = item->rotateWithMap;
    container->scaleWithMap = item->scaleWithMap;
    item->setParentView(container);
    // An item that does not turn with the map keeps a fixed turn from its orientation in degrees:
    // 90 becomes pi/2 radians.
    if (!item->rotateWithMap)
        container->setTransform(cg::AffineTransform::makeRotation(item->orientation() * std::numbers::pi / 180));
    // The container is listed before the rotation and scale pass runs.
    itemsArray_.push_back(container);
    handleItemRotationAndScale();

    const auto subLayer = subLayerOf(command.layer, command.subLayer);
    // The optional flags change the sub-layer only when given; otherwise the sub-layer keeps its
    // own settings.
    if (command.interactive) subLayer->setInteractive(*command.interactive);
    if (command.visible) subLayer->setHidden(!*command.visible);
    subLayer->addSubview(container);
    container->setCenter(command.point);
    // The item's own position is kept apart from the container's centre; route legs measure their
    // distance from it.
    item->setPosition(command.point);
}

void WyvoCanvas::updateItem(const WyvoUpdateItemCommand& command) {
    const auto& item = command.movable;
    if (!item) return;
    // Cancels the item's waiting step before the new move starts.
    if (const auto& timer = item->animateTimer()) timer->invalidate();
    item->setAnimateTimer(nullptr);
    // Entries whose item has gone are dropped here, so the generations map does not grow with
    // discarded items.
    for (auto it = moveGenerations_.begin(); it != moveGenerations_.end();)
        it = it->first.expired() ? moveGenerations_.erase(it) : std::next(it);
    auto& current = moveGenerations_[item];
    // Raising the generation stops every step and completion of an earlier move, even when the
    // item has no container and the method returns just below.
    const std::uint64_t generation = ++current.generation;
    current.nextStep.reset();

    auto container = containerOfItem(*item);
    if (!container) return;
    WyvoUpdateItemCommand move = command;
    move.view = container;
    move.generation = generation;
    // With a delay of 0 the move starts from a run-loop timer, not within this call.
    scheduleStep(0, std::move(move), &WyvoCanvas::animateItems);
}

void WyvoCanvas::animateItems(WyvoUpdateItemCommand command) {
    const auto item = command.movable;
    if (!isCurrentMove(item, command.generation)) return;
    float duration = command.duration;
    // -1 means the item moves at its own speed; a duration that is not finite or is below -1
    // becomes 0, an instant move.
    if (!std::isfinite(duration) || duration < -1) duration = 0;

    // A route needs a nonzero duration and at least one waypoint; otherwise the item moves
    // straight to command.point.
    if (duration != 0 && !command.wayfindData.empty()) {
        std::size_t start = 0;
        // snapToGrid starts from the first waypoint and snapToWaypoint from the second; an item
        // with neither does not move along the route, and no finish is reported.
        if (item->snapToGrid()) {
            start = 0;
        } else if (item->snapToWaypoint()) {
            start = command.wayfindData.size() > 1 ? 1 : 0;  // a one-point route has no second point
        } else {
            return;
        }
        // Every leg uses one speed: a total distance of 120 over a duration of 4 gives 30 per
        // second, so each leg takes its own length over 30.
        command.speed = duration == -1 ? item->speed() : command.totalDistance / duration;
        command.index = start;
        const WyvoPoint& first = command.wayfindData[start];
        command.point = {first.x, first.y};
        scheduleStep(0, std::move(command), &WyvoCanvas::startAnimationLoop);
        return;
    }

    // A straight move.
    const double time = duration == -1 ? timeFor(command.totalDistance, item->speed()) : sanitizedTime(duration);
    command.view = containerOfItem(*item);  // an item placed again since has a new one
    const auto container = command.view;
    // For a straight move with duration -1, a totalDistance of 50 at item speed 10 takes 5
    // seconds; totalDistance comes from the command, not from the item's position.
    const cg::Point target = command.point;
    const std::weak_ptr<WyvoCanvas> weak = std::static_pointer_cast<WyvoCanvas>(shared_from_this());
    ui::View::animateWithDuration(
        time, 0, kLinear,
        [&] {
            if (container) container->setCenter(target);
            item->setPosition(target);
        },
        [weak, command](bool /*finished*/) mutable {
            auto canvas = weak.lock();
            if (!canvas || !canvas->isCurrentMove(command.movable, command.generation)) return;
            // When the move ends, an item whose map differs from the command's map changes floor
            // at the target, and then the finish is reported; a stale completion does neither.
            if (command.map && command.movable->mapId() != command.map->id)
                canvas->changeFloor(command, command.map->id, command.point);
            canvas->reportFinishedMove(command.movable);
        });
}

void WyvoCanvas::startAnimationLoop(WyvoUpdateItemCommand command) {
    const auto item = command.movable;
    // Stops on a stale generation or on an index past the route's end.
    if (!isCurrentMove(item, command.generation) || command.index >= command.wayfindData.size()) return;
    const WyvoPoint target = command.wayfindData[command.index];
    const cg::Point point{target.x, target.y};
    // A step aiming at another map changes floor first, so that the step's time runs from where the item
    // then stands: the floor change itself takes none, wherever the lift stands on either map.
    if (target.mapId() != item->mapId()) changeFloor(command, target.mapId(), point);
    // A leg's time runs from where the item stands: from (0,0) to (30,40) at speed 25, the 50
    // units take 2 seconds.
    const double time = timeFor(distanceBetween(item->position(), point), command.speed);
    command.view = containerOfItem(*item);  // an item placed again since has a new one

    // The next leg is scheduled to start when this leg's time is up, so legs chain through timers
    // rather than through completions.
    const std::size_t next = command.index + 1;
    const bool last = next >= command.wayfindData.size();
    const std::weak_ptr<WyvoCanvas> weak = std::static_pointer_cast<WyvoCanvas>(shared_from_this());
    if (!last) {
        WyvoUpdateItemCommand following = command;
        following.index = next;
        following.point = {command.wayfindData[next].x, command.wayfindData[next].y};
        scheduleStep(time, std::move(following), &WyvoCanvas::startAnimationLoop);
    }
    const auto container = command.view;
    const std::uint64_t generation = command.generation;
    ui::View::animateWithDuration(
        time, 0, kLinear,
        [&] {
            if (container) container->setCenter(point);
            item->setPosition(point);
        },
        [weak, item, generation, last](bool /*finished*/) {
            // Only the last leg's completion reports the finish, and only for the current move.
            if (!last) return;
            auto canvas = weak.lock();
            if (canvas && canvas->isCurrentMove(item, generation)) canvas->reportFinishedMove(item);
        });
}

void WyvoCanvas::changeFloor(WyvoUpdateItemCommand& command, std::int64_t mapId, cg::Point point) {
    const auto& item = command.movable;
    // The map id and position change first, even when the target map is not among the loaded maps.
    item->setMapId(mapId);
    item->setPosition(point);
    // The maps are keyed by the map id written as text.
    const auto found = command.allMaps.find(std::to_string(mapId));
    // Without the map, the item loses its container; later legs then move only its position, since
    // containerOfItem finds nothing.
    if (found == command.allMaps.end() || !found->second) {
        takeOffContainerOf(*item);  // off screen; the move goes on
        return;
    }
    // The item's container leaves the map it was on. No flags: the new sub-layer keeps its own hidden
    // and interactive settings.
    addItem(WyvoAddItemCommand{item, found->second, point, item->layerName(), std::nullopt, std::nullopt});
    // The command carries the new container so the rest of the step animates it.
    command.view = containerOfItem(*item);
}

// Searches only the sub-layer named by the item's layerName; any subview that is the item, or a
// container holding it, is taken off and dropped from itemsArray_.
void WyvoCanvas::removeItem(const WyvoRemoveItemCommand& command) {
    const auto& item = command.movable;
    if (!item || !command.layer) return;
    const auto subLayer = command.layer->getLayerWithName(item->layerName());
    if (!subLayer) return;
    // Works on a copy of the subviews, since removing views changes the layer's list during the
    // loop.
    const auto subviews = subLayer->subviews();
    for (const auto& view : subviews) {
        if (view.get() != item.get() && !holdsItem(*view, *item)) continue;
        eraseView(itemsArray_, view.get());
        view->removeFromSuperview();
    }
}

void WyvoCanvas::reportFinishedMove(const WyvoMovingObjectRef& object) {
    const auto delegate = mapDelegate();
    // Without a delegate that takes the callback nothing is reported, and the notification is not
    // posted either.
    if (!object || !delegate || !delegate->implementsMovingObjectAnimationComplete()) return;
    delegate->movingObjectAnimationComplete(object);
    ns::NotificationCenter::defaultCenter().post(kAnimationMovingObjectNotification, {}, nullptr,
                                                 {{"MovingObject", object}});
}

// Components -------------------------------------------------------------------------------------------

void WyvoCanvas::addComponent(const WyvoAddComponentCommand& command) {
    const auto& view = command.view;
    if (!view || !command.layer) return;
    // A view placed again leaves its old container, which goes too.
    const auto existing = componentsArray_;
    // The loop runs over a copy because eraseView shrinks componentsArray_ as it goes.
    for (const auto& container : existing) {
        if (!container || view->superview() != container) continue;
        container->removeFromSuperview();
        eraseView(componentsArray_, container.get());
    }
    auto container = std::make_shared<WyvoItemView>(cg::Rect{{0, 0}, view->frame().size});
    container->addSubview(view);
    container->rotateWithMap = command.shouldRotate;
    container->scaleWithMap = command.shouldScale;
    componentsArray_.push_back(container);
    // The container is listed before the rotation and scale pass runs.
    handleComponentRotationAndScale(true);
    const auto subLayer = subLayerOf(command.layer, command.subLayer);
    const cg::Point point = command.point;
    const std::weak_ptr<WyvoCanvas> weak = std::static_pointer_cast<WyvoCanvas>(shared_from_this());
    // Attaching to the sub-layer waits for the main queue, and by then a later add may have taken
    // the container off the list.
    ns::MainQueue::async([weak, subLayer, container, point] {
        // A later add of the same view, before this ran, has replaced the container: it stays off.
        const auto canvas = weak.lock();
        if (!canvas) return;
        const auto& listed = canvas->componentsArray_;
        if (std::find(listed.begin(), listed.end(), container) == listed.end()) return;
        subLayer->addSubview(container);
        container->setCenter(point);
    });
}

void WyvoCanvas::removeComponent(const WyvoRemoveComponentCommand& command) {
    if (!command.view || !command.layer) return;
    // Only the sub-layer named kComponentsLayerName is searched, whatever sub-layer the component
    // was added to.
    const auto layer = command.layer->getLayerWithName(kComponentsLayerName);
    if (!layer) return;
    const std::weak_ptr<WyvoCanvas> weak = std::static_pointer_cast<WyvoCanvas>(shared_from_this());
    const auto view = command.view;
    ns::MainQueue::async([weak, layer, view] {
        auto canvas = weak.lock();
        const auto subviews = layer->subviews();
        for (const auto& container : subviews) {
            const auto& inner = container->subviews();
            if (std::find(inner.begin(), inner.end(), view) == inner.end()) continue;
            // The view leaves its container even when the canvas has gone; the list is pruned only
            // while the canvas lives.
            if (canvas) eraseView(canvas->componentsArray_, container.get());
            container->removeFromSuperview();
        }
    });
}

// The user's marker --------------------------------------------------------------------------------------

void WyvoCanvas::updateUserLocation(const WyvoUpdateUserLocationCommand& command) {
    const auto user = command.userLocation;
    if (!user) return;
    userLocation_ = user;
    const float confidence = command.confidence.value_or(0);
    // A command without a map keeps the marker on its current map.
    const std::int64_t mapId = command.map ? command.map->id : user->mapId();

    double time = 0;
    // The marker glides only within its own map and from a position other than the origin;
    // otherwise it jumps, and its map id changes now. Example: 20 units at speed 4 take 5 seconds;
    // speed 0 gives an infinite time, which sanitizedTime turns into 0.
    if (user->mapId() == mapId && user->position() != cg::Point{0, 0}) {
        time = sanitizedTime(std::fabs(distanceBetween(user->position(), command.position) / user->speed()));
    } else {
        user->setMapId(mapId);
    }
    handleUserLocationRotationAndScale();

    const std::weak_ptr<WyvoCanvas> weak = std::static_pointer_cast<WyvoCanvas>(shared_from_this());
    ns::MainQueue::async([weak, command, user, confidence, mapId, time] {
        auto canvas = weak.lock();
        if (!canvas) return;
        // The orientation is set before the animation, and is 0 when none is given.
        user->setOrientation(command.orientation.value_or(0));
        ui::View::animateWithDuration(
            time, 0, kLinear | ui::ViewAnimationOptions::allowUserInteraction,
            [&] {
                user->setPosition(command.position);
                user->setConfidenceRadius(confidence);
                user->setMapId(mapId);
                // showUserLocationOnLayer queues the add again, so the marker joins its layer
                // after this block has run.
                canvas->showUserLocationOnLayer(command.layer);
                const auto& base = canvas->baseView_;
                if (!user->tracking() || !base) return;
                const cg::AffineTransform t = base->transform();
                // The base view's current turn is read from its transform and passed to
                // setAnchorPoint in degrees.
                const double rotation = std::atan2(t.b, t.a);
                canvas->setAnchorPoint(command.position, base, static_cast<float>(rotation * kDegreesPerRadian));
                // With an orientation, the map turns the other way so the user's heading points
                // up: 90 gives a rotation of -pi/2 and a canvas angle of -90.
                if (command.orientation) {
                    base->setTransform(
                        cg::AffineTransform::makeRotation(*command.orientation * std::numbers::pi / -180));
                    canvas->setCanvasAngle(-*command.orientation);
                    canvas->handleSVGIconsRotationAndScaleWithSpeed(0.1);
                }
            },
            [weak, user, orientation = command.orientation](bool /*finished*/) {
                auto canvas = weak.lock();
                if (!canvas) return;
                canvas->reportFinishedMove(user);
                // Only a tracked user with an orientation reruns the rotation and scale passes and
                // tells the delegate of the turn.
                if (!user->tracking() || !orientation) return;
                canvas->handleAllRotationAndScale();
                canvas->executeRotationsScale();
                if (auto delegate = canvas->mapDelegate())
                    delegate->canvasScrollViewDidRotateByDegrees(*canvas, *orientation);
            });
    });
}

// Creates the user-location sub-layer only once per layer, with user interaction off.
void WyvoCanvas::showUserLocationOnLayer(const WyvoBaseLayerRef& layer) {
    if (!layer) return;
    auto subLayer = layer->getLayerWithName(kUserLocationLayerName);
    if (!subLayer) {
        subLayer = layer->generateNewMapLayerWithName(std::string(kUserLocationLayerName));
        subLayer->setUserInteractionEnabled(false);
        layer->addNewMapLayer(subLayer);
    }
    const std::weak_ptr<WyvoCanvas> weak = std::static_pointer_cast<WyvoCanvas>(shared_from_this());
    // The marker added is whatever userLocation_ holds when the queued block runs.
    ns::MainQueue::async([weak, subLayer] {
        auto canvas = weak.lock();
        if (canvas && canvas->userLocation_) subLayer->addSubview(canvas->userLocation_);
    });
}

void WyvoCanvas::setPosition(cg::Point point) {
    if (!userLocation_) return;
    userLocation_->setPosition(point);
    // When tracking, the content scrolls to centre the point: point (100,50) at zoom 2 in a 300 by
    // 200 view gives an offset of (50, 0).
    if (!userLocation_->tracking()) return;
    const double zoom = zoomScale();
    const cg::Size size = bounds().size;
    setContentOffset({point.x * zoom - size.width / 2, point.y * zoom - size.height / 2});
}

}  // namespace wyvo
