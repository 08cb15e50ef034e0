#pragma once
// The host's map-service settings from which the indoor map starts. A shared object: changes made
// before the map starts are the ones it starts with.
#include <cstdint>
#include <memory>
#include <string>

namespace wyvo {

class WyvoConfig {
  public:
    WyvoConfig(std::string host, std::string clientID, std::string clientSecret, std::int64_t customerID,
               std::int64_t venueID)
        : host(std::move(host)),
          clientID(std::move(clientID)),
          clientSecret(std::move(clientSecret)),
          customerID(customerID),
          venueID(venueID) {}

    std::string host;
    std::string clientID;
    std::string clientSecret;  // never logged
    std::int64_t customerID;
    std::int64_t venueID;
};

}  // namespace wyvo
