#pragma once
// The errors a database read can end with. All of them are ns::Error values of the domain
// "WyvoRealtimeDatabase"; the description says what went wrong in words a developer can act on.
#include <string>

#include "platform/foundation/Error.hpp"

namespace wyvo {

enum class DatabaseErrorCode {
    invalidPath = 1,         // a path segment breaks the key rules (see DatabaseReference.hpp)
    unsupportedURL = 2,      // the database address names no back end this client has
    unreachable = 3,         // no reply: connection refused, time-out, broken transfer
    httpStatus = 4,          // the server answered with a status outside 200...299
    malformedData = 5,       // not acceptable JSON, or a record read that is malformed
    documentUnreadable = 6,  // the local document cannot be read
    tooLarge = 7,            // the reply or document passes the size limit, or the memory available
};

struct DatabaseError {
    static constexpr const char* kDomain = "WyvoRealtimeDatabase";
    static ns::Error make(DatabaseErrorCode code, std::string description) {
        return {kDomain, static_cast<long long>(code), std::move(description)};
    }
};

}  // namespace wyvo
