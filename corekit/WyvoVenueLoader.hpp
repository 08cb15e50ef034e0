#pragma once
// Reads a venue bundle: venue.json with the map, icon and picture files it names beside it.
// The format is described in docs/venue-format.md.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "corekit/WyvoActiveVenue.hpp"
#include "corekit/WyvoError.hpp"

namespace wyvo {

class WyvoVenueLoader {
public:
    // Gives the bytes of a file of the bundle by its relative path, or nothing when it is missing.
    using FileReader = std::function<std::optional<std::string>(const std::string& relativePath)>;

    struct Result {
        WyvoActiveVenuePtr venue;
        WyvoErrorPtr error;
    };

    // Reads the venue document and the files it names. resourceBase is put before the relative paths of
    // resources (logos, pictures) so that they can be opened later; it is usually the bundle's folder.
    // Structural faults give an error; a bad item (a dangling id, a missing icon) is left out and logged.
    static Result load(const std::string& venueJson, const FileReader& read, const std::string& resourceBase);

    // Reads a bundle from a folder.
    static Result loadFolder(const std::string& folder);

    // The relative paths of every file the document names (for fetching a bundle); an error text when
    // the document cannot be read.
    static std::vector<std::string> referencedFiles(const std::string& venueJson, std::string* error);

    // True for a relative path that stays inside the bundle ("maps/1.svg"; not "/x", "../x", "a\\b").
    static bool isSafeRelativePath(const std::string& path);
};

}  // namespace wyvo
