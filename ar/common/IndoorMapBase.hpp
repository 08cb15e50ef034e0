#pragma once
// The field sets that the indoor-map records share, as concepts: a record fits IndoorMapBase when it
// has an id and an optional name, and IndoorMapObjectsBase when it also has a position in AR metres,
// custom fields and SVG text.
#include <concepts>
#include <cstdint>
#include <limits>
#include <map>
#include <optional>
#include <string>

namespace wyvo {

// Map-service ids (destinations, floors, buildings).
using IndoorMapId = std::int64_t;
// Custom fields of a map object.
using IndoorMapExtensors = std::map<std::string, std::string>;

template <class T>
concept IndoorMapBase = requires(T t) {
    { t.id } -> std::same_as<IndoorMapId&>;
    { t.name } -> std::same_as<std::optional<std::string>&>;
};

template <class T>
concept IndoorMapObjectsBase = IndoorMapBase<T> && requires(T t) {
    { t.x } -> std::same_as<float&>;
    { t.y } -> std::same_as<float&>;
    { t.z } -> std::same_as<float&>;
    { t.extensors } -> std::same_as<std::optional<IndoorMapExtensors>&>;
    { t.svg } -> std::same_as<std::optional<std::string>&>;
};

// The id as a 32-bit signed integer, or nothing when it lies outside that range (an id is never
// truncated where an int is needed).
constexpr std::optional<std::int32_t> checkedInt32(IndoorMapId id) {
    if (id < std::numeric_limits<std::int32_t>::min() || id > std::numeric_limits<std::int32_t>::max())
        return std::nullopt;
    return static_cast<std::int32_t>(id);
}

}  // namespace wyvo
