#pragma once
// Scene node categories, one bit each.
#include <optional>

namespace wyvo {

enum class CategoryBitMaskTypes : int {
    arNodes = 1,
    floor = 2,
    trajectory = 4,
    player = 8,
    mapNode = 16,
};

constexpr int rawValue(CategoryBitMaskTypes type) {
    return static_cast<int>(type);
}

// The case with this raw value; nothing for any other number.
constexpr std::optional<CategoryBitMaskTypes> categoryBitMaskType(int rawValue) {
    switch (rawValue) {
        case 1:
            return CategoryBitMaskTypes::arNodes;
        case 2:
            return CategoryBitMaskTypes::floor;
        case 4:
            return CategoryBitMaskTypes::trajectory;
        case 8:
            return CategoryBitMaskTypes::player;
        case 16:
            return CategoryBitMaskTypes::mapNode;
        default:
            return std::nullopt;
    }
}

}  // namespace wyvo
