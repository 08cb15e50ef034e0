#pragma once
// Makes synthetic venue bundles of any size: one building, F floors of double-loaded corridors with R
// rooms each, stairs at both ends and an elevator, destinations, amenities, map labels and a style
// template. The same settings always give the same bundle.
#include <cstdint>
#include <map>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

namespace wyvo::tools {

struct VenueSettings {
    std::int64_t venueId = 1;
    std::string name = "Generated Venue";
    int floors = 3;
    int roomsPerFloor = 30;
    bool decorate = true;  // logos, map labels, named shops; off for very large venues
    int labelType = 0;         // 0: unit labels in their label boxes, 1: at their waypoints
    bool clustering = false;   // unit labels cluster at low zoom
};

struct GeneratedVenue {
    nlohmann::ordered_json venue;              // the venue.json document
    std::map<std::string, std::string> files;  // relative path → contents (maps, icons, logos, labels)
    std::size_t waypointCount = 0;

    std::string venueJson() const { return venue.dump(1); }
    // The contents of a bundle file by its relative path; nothing when there is no such file.
    std::optional<std::string> file(const std::string& relativePath) const {
        const auto it = files.find(relativePath);
        if (it == files.end()) return std::nullopt;
        return it->second;
    }
    // Writes the bundle into folder (created when missing): folder/venue.json and the files.
    bool writeTo(const std::string& folder) const;
};

GeneratedVenue generateVenue(const VenueSettings& settings);

}  // namespace wyvo::tools
