#pragma once
// The AR-map store's front: loads the stored AR map of a floor by its id ("<venue>_<building>_<floor>")
// from the realtime database (see ARMapFirebaseDataSource.hpp for the records and the outcomes).
//
// configure(options) must run once per process before the first ARMapData is made; making one earlier
// stops the process with "Database app QXARSDK is not configured".
#include <optional>

#include "ar/data/ARMapRepository.hpp"
#include "platform/foundation/Value.hpp"

namespace wyvo {

class ARMapData {
  public:
    ARMapData();

    // The completion runs later, on the main queue.
    void getMap(const std::string& id, ARMapDataSource::Completion completion) const;

    static void configure(const std::optional<ns::Dict>& options);

    ARMapRepository mapRepository;

  private:
    enum class BACKEND { FIREBASE, IN_HOUSE };
    [[maybe_unused]] BACKEND backend = BACKEND::FIREBASE;
};

}  // namespace wyvo
