#pragma once
// Why an HTTP request gave no result. Like any error that supplies no text of its own, its localized
// description is the platform's generic text; replyTooLarge says what happened in words.
#include <string>

#include "platform/foundation/Error.hpp"

namespace wyvo {

enum class RequestError {
    decode,                // 2xx, but the body is not the response model
    invalidURL,            // the endpoint's url is empty or not a URI reference
    noResponse,            // the reply is not an HTTP response
    unauthorized,          // status 401
    unexpectedStatusCode,  // any other status outside 200...299
    unknown,               // the transfer failed (no connection, time-out, a scheme other than http(s), ...)
    replyTooLarge,         // the reply passed the size the request allows; its transfer stopped there
};

// "Session expired" for unauthorized, "Decode error" for decode, "Reply too large" for replyTooLarge,
// "Unknown error" for the rest.
std::string customMessage(RequestError error);
// "The operation couldn’t be completed. (WyvoARKit.RequestError error N.)", N the case number; for
// replyTooLarge "The reply is too large: it passed the size the request allows (WyvoARKit.RequestError
// error 6.)".
std::string localizedDescription(RequestError error);
// As a general error: domain "WyvoARKit.RequestError", the case number as code, the generic text.
ns::Error asError(RequestError error);

}  // namespace wyvo
