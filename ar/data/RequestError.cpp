/*
 * Turns a RequestError into a short message, a platform-style description and a general error, all
 * keyed by one domain name and the case's number.
 */
#include "ar/data/RequestError.hpp"

namespace wyvo {

namespace {
constexpr const char* kDomain = "WyvoARKit.RequestError";
}

std::string customMessage(RequestError error) {
    switch (error) {
        case RequestError::decode:
            return "Decode error";
        case RequestError::unauthorized:
            return "Session expired";
        case RequestError::replyTooLarge:
            return "Reply too large";
        default:
            return "Unknown error";
    }
}

std::string localizedDescription(RequestError error) {
    if (error == RequestError::replyTooLarge) {
        return "The reply is too large: it passed the size the request allows (" + std::string(kDomain) +
               " error " + std::to_string(static_cast<int>(error)) + ".)";
    }
    // The number is the enumerator's position: invalidURL gives "error 1" and replyTooLarge "error
    // 6".
    return "The operation couldn\u2019t be completed. (" + std::string(kDomain) + " error " +
           std::to_string(static_cast<int>(error)) + ".)";
}

ns::Error asError(RequestError error) {
    return {kDomain, static_cast<long long>(error), localizedDescription(error)};
}

}  // namespace wyvo
