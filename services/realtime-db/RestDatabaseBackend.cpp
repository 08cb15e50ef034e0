/*
 * Builds the GET address for a database path and turns what the HTTP transport returns into either
 * a value or a DatabaseError. read() assembles the request on the calling thread, then runs the
 * blocking transfer on the global queue, so `done` is called from that queue's work and not inside
 * read(). decodeResponse handles only the transport's own size failure and passes every other
 * outcome to decodeReply. decodeReply checks, in order, for no reply, a non-2xx status, a body too
 * large to parse, and malformed JSON.
 */
#include "services/realtime-db/RestDatabaseBackend.hpp"

#include "platform/foundation/HttpTransport.hpp"
#include "platform/foundation/RunLoop.hpp"
#include "platform/foundation/Text.hpp"
#include "services/realtime-db/DatabaseError.hpp"
#include "services/realtime-db/DatabaseJSON.hpp"

namespace wyvo {

RestDatabaseBackend::RestDatabaseBackend(std::string baseURL, std::optional<std::string> apiKey,
                                         double timeoutSeconds, std::size_t maxReplyBytes)
    : baseURL_(std::move(baseURL)),
      apiKey_(std::move(apiKey)),
      timeoutSeconds_(timeoutSeconds),
      maxReplyBytes_(maxReplyBytes) {
    while (!baseURL_.empty() && baseURL_.back() == '/') baseURL_.pop_back();
}

// Each path segment is percent-encoded on its own and the segments are joined with '/'. For
// {"users", "u1"} the result is base + "/users/u1.json".
std::string RestDatabaseBackend::urlFor(const std::vector<std::string>& path) const {
    std::string url = baseURL_ + "/";
    for (std::size_t i = 0; i < path.size(); ++i) {
        // A separator goes only between segments, so an empty path gives base + "/.json", which is
        // the root.
        if (i > 0) url += '/';
        url += ns::percentEncode(path[i]);
    }
    url += ".json";
    // The key is encoded like the segments, so characters in it cannot end the query.
    if (apiKey_) url += "?key=" + ns::percentEncode(*apiKey_);
    return url;
}

DatabaseReadResult RestDatabaseBackend::decodeReply(long status, const std::string& body,
                                                    const std::string& transferError) {
    // Status 0 counts as no reply even when the transport gave no error text; the message then
    // says "no reply".
    if (!transferError.empty() || status == 0) {
        return {ns::Value(),
                DatabaseError::make(DatabaseErrorCode::unreachable,
                                    "The database could not be reached: " +
                                        (transferError.empty() ? std::string("no reply") : transferError))};
    }
    if (status < 200 || status > 299) {
        std::string text = "The database answered with HTTP status " + std::to_string(status);
        // The body of a failed reply is parsed only to look for a string "error". If it is not a
        // JSON object, or it lacks that string, the message carries the status alone.
        auto parsed = DatabaseJSON::parse(body);
        if (const ns::Dict* dict = parsed.value.asDict()) {
            if (const ns::Value* reason = dict->find("error"); reason && reason->isString()) {
                text += ": " + *reason->asString();
            }
        }
        return {ns::Value(), DatabaseError::make(DatabaseErrorCode::httpStatus, std::move(text))};
    }
    auto parsed = DatabaseJSON::parse(body);
    // Size is checked before the general parse error so that an oversized body gets the tooLarge
    // code rather than malformedData. The out-of-memory case reports the body's length in bytes.
    if (parsed.tooLarge) {
        return {ns::Value(),
                DatabaseError::make(DatabaseErrorCode::tooLarge,
                                    *parsed.error == DatabaseJSON::kOutOfMemory
                                        ? "The database reply is too large for the memory available (" +
                                              std::to_string(body.size()) + " bytes)"
                                        : "The database reply is too large to read: " + *parsed.error)};
    }
    if (parsed.error) {
        return {ns::Value(),
                DatabaseError::make(DatabaseErrorCode::malformedData,
                                    "The database sent data that is not valid: " + *parsed.error)};
    }
    // Success carries the parsed value and no error.
    return {std::move(parsed.value), std::nullopt};
}

// The lambda captures the request, the size limit and the callback by value and holds no pointer
// to the backend.
void RestDatabaseBackend::read(const std::vector<std::string>& path,
                               std::function<void(DatabaseReadResult)> done) {
    ns::HttpRequest request;
    request.url = urlFor(path);
    request.headers = {{"Accept", "application/json"}};
    request.timeoutSeconds = timeoutSeconds_;
    // The same time-out bounds both the connection and the whole transfer.
    request.connectTimeoutSeconds = timeoutSeconds_;
    request.maxBodyBytes = maxReplyBytes_;
    ns::GlobalQueue::shared().async([request = std::move(request), limit = maxReplyBytes_, done = std::move(done)] {
        done(decodeResponse(ns::HttpTransport::perform(request), limit));
    });
}

// A transport tooLarge whose error text is exactly "Reply too large" means the body passed
// maxBodyBytes, and the message names that limit. Any other text is reported as a memory shortage.
DatabaseReadResult RestDatabaseBackend::decodeResponse(const ns::HttpResponse& response, std::size_t maxReplyBytes) {
    if (response.failure == ns::HttpFailure::tooLarge) {
        return {ns::Value(), DatabaseError::make(DatabaseErrorCode::tooLarge,
                                                 response.error == "Reply too large"
                                                     ? "The database reply is too large: more than " +
                                                           std::to_string(maxReplyBytes) + " bytes"
                                                     : "The database reply is too large for the memory available")};
    }
    return decodeReply(response.status, response.body, response.error);
}

}  // namespace wyvo
