#pragma once
// The AR-map store over the realtime database of the app "QXARSDK".
//
// The database holds a node "maps" whose children are AR-map records. A record's key begins with its map
// id ("<venue>_<building>_<floor>") and may go on with more characters; a load of an id reads "maps",
// takes the first key in ascending key order that is the id or continues it with anything but a decimal
// digit (so "1_2_3" matches "1_2_3" and "1_2_3_b", never "1_2_30_a"), then reads "maps/<key>".
//
// A record (other keys are ignored at every level):
//   "metaData"    required {"starting2DPoint": {"x": n, "y": n} (numbers only), "originRotationAngle": n}
//   "anchors"     required, a list of records {"id": text, "currentPosition": {"x": n, "y": n},
//                 "originTransform": [16 numbers, column after column]}; an entry lacking one of them is
//                 dropped; a list holding anything but records rejects the whole record; a transform of
//                 another length is kept as stored and named in a console line
//   "fullName", "displayName" text, "timestamp" number, each optional ("" / 0); one of another type (and
//                 "originRotationAngle" of another type) reads as its default and is named in a console line
// The position shifts are never read: they are always 0. Booleans are not numbers.
//
// The completion runs on the main queue:
//   the map, no error          the record was read
//   no map, malformedData      the record is malformed: "The AR map record "<key>" is malformed: " and the
//                              field that is wrong ("anchors" is not a list)
//   no map, mapUnavailable     no key matches, "maps" does not exist ("No data found." is printed), or
//                              the stored value is not a record ("No userMapping found" is printed after
//                              the completion ran)
//   no map, the read's error   a read failed (its description is printed first)
#include <optional>
#include <string_view>

#include "ar/data/ARMapDataSource.hpp"
#include "platform/foundation/Value.hpp"
#include "services/realtime-db/DatabaseReference.hpp"

namespace wyvo {

class ARMapFirebaseDataSource final : public ARMapDataSource {
  public:
    static constexpr const char* kAppName = "QXARSDK";

    // Configures the app "QXARSDK" from the host's options: "googleAppID" and "gcmSenderID" (required,
    // text), "apiKey", "projectID", "databaseURL", "storageBucket" (optional). Missing options, or a missing
    // required one, stop the process with "Missing required Firebase options: googleAppID and gcmSenderID".
    // A second configuration is ignored with the console line "Database app QXARSDK already configured;
    // ignoring".
    static void configure(const std::optional<ns::Dict>& options);

    // Stops the process with "Database app QXARSDK is not configured" when configure has not run.
    ARMapFirebaseDataSource();

    void loadMap(const std::string& id, Completion completion) const override;
    // Stores nothing.
    bool saveMap(const ARMap& map) const override;

    // The steps of a load, public for tests and fuzzing.
    static bool keyMatches(std::string_view key, std::string_view id);
    // Nothing for a record that is refused; `problem` then names the field and what is wrong with it.
    static std::optional<ARMap> convertDictToARMap(const ns::Dict& dictionary,
                                                   std::string* problem = nullptr);
    static std::optional<ARMapMetadata> convertDictToMeta(const ns::Dict& dictionary,
                                                          std::string* problem = nullptr);
    static std::optional<ARAnchorItemData> convertDictToAnchorItem(const ns::Dict& dictionary);

    const DatabaseReference rootRef;

  private:
    void getMapName(
        const std::string& id,
        std::function<void(std::optional<std::string>, std::optional<ns::Error>)> completion) const;
};

}  // namespace wyvo
