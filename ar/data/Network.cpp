/*
 * Turns an Endpoint into a URLRequest and performs it with the platform HTTP transport, mapping
 * transport failures onto RequestError. send copies the endpoint and the time-out into a task on
 * the global queue. That task builds the request, logs it, transfers it and hands the result to
 * the handler on the same worker thread. Only successful replies are logged as responses; failures
 * reach the handler without a response dump.
 */
#include "ar/data/Network.hpp"

#include <nlohmann/json.hpp>

#include "ar/data/NetworkLogger.hpp"
#include "ar/data/URLComponents.hpp"
#include "platform/foundation/HttpTransport.hpp"
#include "platform/foundation/RunLoop.hpp"
#include "platform/foundation/Text.hpp"

namespace wyvo {

namespace {

using Outcome = Result<NetworkReply, RequestError>;

}  // namespace

std::optional<URLRequest> Network::makeRequest(const Endpoint& endpoint, double timeoutInterval) {
    if (!URLComponents::parse(endpoint.url)) return std::nullopt;
    URLRequest request;
    request.url = endpoint.url;
    request.timeoutInterval = timeoutInterval;
    request.httpMethod = rawValue(endpoint.method);
    request.maxReplyBytes = endpoint.maxReplyBytes;
    if (endpoint.header) {
        // Fields are applied in the endpoint's order, so for a repeated name, setValue decides
        // which value the request keeps.
        for (const auto& [name, value] : *endpoint.header) request.setValue(value, name);
    }
    if (endpoint.body) {
        // ordered_json keeps insertion order; a repeated key overwrites the value in its first
        // position, so [a=1, b=2, a=3] dumps as {"a":"3","b":"2"}.
        nlohmann::ordered_json object = nlohmann::ordered_json::object();
        for (const auto& [key, value] : *endpoint.body) object[key] = value;
        try {
            request.httpBody = object.dump();
        } catch (const nlohmann::json::exception&) {
            // Not writable as JSON (text that is not UTF-8): the request goes out without a body.
        }
    }
    return request;
}

Result<NetworkReply, RequestError> Network::transfer(const URLRequest& request) {
    const auto components = URLComponents::parse(request.url.value_or(""));
    const std::string scheme = components ? ns::lowercase(components->scheme.value_or("")) : std::string();
    if (scheme != "http" && scheme != "https") return Outcome::failure(RequestError::unknown);

    ns::HttpRequest http;
    http.method = request.httpMethod.value_or("GET");
    http.url = *request.url;
    http.headers = request.allHTTPHeaderFields;
    http.body = request.httpBody.value_or("");
    http.timeoutSeconds = request.timeoutInterval;
    http.connectTimeoutSeconds = request.timeoutInterval;
    if (request.maxReplyBytes) http.maxBodyBytes = *request.maxReplyBytes;
    const ns::HttpResponse reply = ns::HttpTransport::perform(http);

    // Tested before the generic error, which a size abort also sets, so an oversized reply is
    // reported as replyTooLarge rather than unknown.
    if (reply.failure == ns::HttpFailure::tooLarge) return Outcome::failure(RequestError::replyTooLarge);
    if (!reply.error.empty()) {
        return Outcome::failure(reply.failure == ns::HttpFailure::notHttpReply ? RequestError::noResponse
                                                                               : RequestError::unknown);
    }
    if (reply.status <= 0) return Outcome::failure(RequestError::noResponse);
    NetworkReply out{HTTPURLResponse{request.url, reply.status, reply.headers}, reply.body};
    NetworkLogger::log(out.response, out.data, std::nullopt);
    return Outcome::success(std::move(out));
}

void Network::send(const Endpoint& endpoint, ReplyHandler handler) {
    // The task captures copies and no pointer to this Network, so the client may be destroyed
    // before it runs; the handler is called on the queue's thread.
    ns::GlobalQueue::shared().async([endpoint, handler = std::move(handler), timeout = timeoutInterval_] {
        auto request = makeRequest(endpoint, timeout);
        if (!request) {
            handler(Outcome::failure(RequestError::invalidURL));
            return;
        }
        NetworkLogger::log(*request, true);
        handler(transfer(*request));
    });
}

}  // namespace wyvo
