/*
 * Finds the unit shapes that belong to a destination and hands them to a completion handler. For
 * each of the destination's locations, it parses that location's map and takes the base layer's
 * unit shapes. It keeps each shape whose "data-unit" metadata list holds an entry equal to the
 * destination id. A null destination, or no match at all, reports an error with an empty list
 * instead.
 */
#include <memory>
#include <vector>

#include "map-engine/controller/WyvoController.hpp"
#include "map-engine/rendering/Shape.hpp"

namespace wyvo {

void WyvoController::getUnitsFromDestination(const WyvoDestinationPtr& destination,
                                             const DestinationUnitsHandler& completionHandler) {
    // With no handler there is nobody to report to, so nothing is done.
    if (!completionHandler) return;
    if (!destination) {
        completionHandler({}, WyvoError::initWithErrorType(
                                  5, "Method msut take WyvoDestination object input.", std::nullopt));
        return;
    }
    std::vector<ShapeRef> units;
    for (const auto& location : destination->locations) {
        WyvoBaseLayerRef base;
        // base is read right after this call, so only a result delivered before
        // checkParseMapWithId returns is used; an error leaves it empty and the location is
        // skipped.
        checkParseMapWithId(location.mapId, [&](std::shared_ptr<WyvoBaseLayer> parsed, WyvoErrorPtr error) {
            if (!error) base = std::move(parsed);
        });
        const auto shapes = getUnitShapesFromBaseLayer(base);
        if (!shapes) continue;
        for (const auto& shape : *shapes) {
            if (!shape) continue;
            const ns::Value* list = shape->meta.find("data-unit");
            if (!list || !list->asArray()) continue;
            for (const ns::Value& entry : *list->asArray())
                if (entry.longLongValue() == destination->id) units.push_back(shape);
        }
    }
    if (units.empty()) {
        completionHandler(
            {}, WyvoError::initWithErrorType(6, "Units with given destination not found.", std::nullopt));
        return;
    }
    completionHandler(std::move(units), nullptr);
}

}  // namespace wyvo
