/*
 * Builds a view-cone definition from a dictionary: it starts from a fresh definition with every
 * default, then replaces a field only when its key is present and of a usable kind.
 */
#include "map-engine/controller/WyvoSurroundingDefinition.hpp"

#include <utility>

#include "map-engine/controller/OptionNames.hpp"

namespace wyvo {

namespace {

void readWholeNumber(const ns::Dict& dictionary, std::string_view key, int& field) {
    const ns::Value* value = dictionary.find(key);
    // A number or a number text is taken as a whole number. Any other kind, or a missing key,
    // leaves the field as it was.
    if (value && (value->isNumber() || value->isString())) field = value->intValue();
}

}  // namespace

std::shared_ptr<WyvoSurroundingDefinition> WyvoSurroundingDefinition::initWithDictionary(
    const ns::Dict& dictionary, WyvoMapPtr map) {
    auto definition = std::make_shared<WyvoSurroundingDefinition>();
    if (map) definition->map = std::move(map);
    if (const ns::Value* point = dictionary.find("point"); point && point->asArray()) {
        const ns::Array& xy = *point->asArray();
        // Only the first two entries count. A shorter array leaves the point at its default.
        if (xy.size() >= 2) definition->point = {xy[0].doubleValue(), xy[1].doubleValue()};
    }
    int gaze = 0;
    readWholeNumber(dictionary, "gazeDirection", gaze);
    definition->gazeDirection = static_cast<float>(gaze);
    readWholeNumber(dictionary, "visualLimitRight", definition->visualLimitRight);
    readWholeNumber(dictionary, "visualLimitLeft", definition->visualLimitLeft);
    readWholeNumber(dictionary, "visualRange", definition->visualRange);
    readNames(dictionary, "layersOfInterest", definition->layersOfInterest);
    readNames(dictionary, "visualObstacles", definition->visualObstacles);
    return definition;
}

}  // namespace wyvo
