#pragma once
// The settings of one database app: the two identifiers every app needs and the optional values a host
// may add. Which database the app talks to follows from `databaseURL` (see Database.hpp).
#include <cstddef>
#include <optional>
#include <string>

namespace wyvo {

struct DatabaseOptions {
    DatabaseOptions(std::string googleAppID, std::string gcmSenderID)
        : googleAppID(std::move(googleAppID)), gcmSenderID(std::move(gcmSenderID)) {}

    std::string googleAppID;
    std::string gcmSenderID;
    std::optional<std::string> apiKey;  // sent with every REST read when present
    std::optional<std::string> projectID;
    std::optional<std::string> databaseURL;  // absent: Database::defaultURL(app name)
    std::optional<std::string> storageBucket;

    // Upper bound of one REST read (connection and transfer), in seconds.
    double readTimeoutSeconds = 30;
    // Upper bound of the data one read takes in (a REST reply or a local document), in bytes. A larger
    // reply ends the read with DatabaseErrorCode::tooLarge.
    std::size_t maxReplyBytes = kDefaultMaxReplyBytes;
    static constexpr std::size_t kDefaultMaxReplyBytes = 64u << 20;
};

}  // namespace wyvo
