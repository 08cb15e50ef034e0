#pragma once
// The venue's lookup collections: every element in venue order, look-up by id, a default element,
// and the look-ups by map, floor, waypoint, map id and resource type that some record kinds offer.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <unordered_map>
#include <vector>

namespace wyvo {

namespace detail {
template <class T>
std::optional<std::int64_t> recordId(const T& record) {
    if constexpr (std::is_same_v<std::remove_cvref_t<decltype(record.id)>, std::optional<std::int64_t>>)
        return record.id;
    else
        return static_cast<std::int64_t>(record.id);
}
}  // namespace detail

template <class T>
class WyvoCollection {
public:
    using Ptr = std::shared_ptr<T>;

    WyvoCollection() = default;
    explicit WyvoCollection(std::vector<Ptr> items, std::optional<std::int64_t> defaultId = std::nullopt) {
        for (auto& item : items) add(std::move(item));
        defaultId_ = defaultId;
    }

    // Appends an element; an element whose id is already held is refused (false).
    bool add(Ptr item) {
        if (!item) return false;
        auto id = detail::recordId(*item);
        if (id) {
            if (index_.count(*id)) return false;
            index_.emplace(*id, items_.size());
        }
        items_.push_back(std::move(item));
        return true;
    }
    void setDefaultId(std::optional<std::int64_t> id) { defaultId_ = id; }
    std::optional<std::int64_t> defaultId() const { return defaultId_; }

    const std::vector<Ptr>& getAll() const { return items_; }
    std::size_t getCount() const { return items_.size(); }
    bool empty() const { return items_.empty(); }

    Ptr getById(std::int64_t id) const {
        auto it = index_.find(id);
        return it == index_.end() ? nullptr : items_[it->second];
    }

    // The declared default element, else the first; nullptr when the collection is empty.
    Ptr getDefault() const {
        if (defaultId_) {
            if (auto p = getById(*defaultId_)) return p;
        }
        return items_.empty() ? nullptr : items_.front();
    }

    // Buildings: the floor (of any building) that shows the map, or nullptr.
    template <class M, class U = T>
    auto getFloorByMap(const std::shared_ptr<M>& map) const -> decltype(std::declval<U&>().floors.getDefault()) {
        if (!map) return nullptr;
        for (const auto& building : items_) {
            for (const auto& floor : building->floors.getAll()) {
                if (floor->map && floor->map->id == map->id) return floor;
            }
        }
        return nullptr;
    }

    // Floors: those that show the map. Map labels: those with a placement on the map.
    // Destinations: those with a waypoint on the map.
    template <class M>
    std::vector<Ptr> getByMap(const std::shared_ptr<M>& map) const {
        std::vector<Ptr> out;
        if (!map) return out;
        for (const auto& item : items_) {
            if (matchesMap(*item, map->id)) out.push_back(item);
        }
        return out;
    }

    // Destinations (or any kind with waypoints): those reached at the waypoint (compared by id).
    template <class W>
    std::vector<Ptr> getByWaypoint(const std::shared_ptr<W>& waypoint) const {
        std::vector<Ptr> out;
        if (!waypoint || !waypoint->id) return out;
        for (const auto& item : items_) {
            for (const auto& w : item->waypoints) {
                if (w && w->id == waypoint->id) {
                    out.push_back(item);
                    break;
                }
            }
        }
        return out;
    }

    // Destinations: those with at least one waypoint on the floor's map.
    template <class F>
    std::vector<Ptr> getByFloor(const std::shared_ptr<F>& floor) const {
        std::vector<Ptr> out;
        if (!floor || !floor->map) return out;
        return getByMap(floor->map);
    }

    // Map-label placements: those on the map with this id.
    std::vector<Ptr> getByMapId(std::int64_t mapId) const {
        std::vector<Ptr> out;
        for (const auto& item : items_) {
            if (item->mapId == mapId) out.push_back(item);
        }
        return out;
    }

    // Resources: those of the type (exact text).
    std::vector<Ptr> getByResourceType(const std::string& type) const {
        std::vector<Ptr> out;
        for (const auto& item : items_) {
            if (item->resourceType == type) out.push_back(item);
        }
        return out;
    }

private:
    template <class U>
    static bool matchesMap(const U& item, std::int64_t mapId) {
        if constexpr (requires { item.map; }) {
            return item.map && item.map->id == mapId;
        } else if constexpr (requires { item.mapLabelInstances; }) {
            return !item.mapLabelInstances.getByMapId(mapId).empty();
        } else if constexpr (requires { item.waypoints.front()->mapId; }) {
            for (const auto& w : item.waypoints) {
                if (w && w->mapId == mapId) return true;
            }
            return false;
        } else {
            return item.mapId == mapId;
        }
    }

    std::vector<Ptr> items_;
    std::unordered_map<std::int64_t, std::size_t> index_;
    std::optional<std::int64_t> defaultId_;
};

}  // namespace wyvo
