#pragma once
// A small JSON-over-HTTP client interface. sendRequest sends one request described by an Endpoint and
// gives a future of its result: the reply decoded as the response model T, or a RequestError.
//
// Implementations provide `send`, which delivers the HTTP reply (status, header fields, body) or a
// failure before any status is looked at; the status mapping and the decoding are the same for all:
//   200...299 and the body decodes as T  → the value
//   200...299 otherwise                   → decode
//   401                                   → unauthorized
//   any other status                      → unexpectedStatusCode
#include <concepts>
#include <functional>
#include <future>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <type_traits>

#include "ar/data/Endpoint.hpp"
#include "ar/data/RequestError.hpp"
#include "ar/data/Result.hpp"
#include "ar/data/URLRequest.hpp"

namespace wyvo {

// A record the client can decode: read from JSON through nlohmann's serializer (a from_json of its own).
template <class T>
concept Decodable = std::default_initializable<T> && requires(const nlohmann::json& json, T& value) {
    json.get_to(value);
};

struct NetworkReply {
    HTTPURLResponse response;
    std::string data;
};

class Networkable {
  public:
    using ReplyHandler = std::function<void(Result<NetworkReply, RequestError>)>;

    virtual ~Networkable() = default;

    // Sends the request; calls `handler` exactly once, on any thread, with the reply or the failure.
    virtual void send(const Endpoint& endpoint, ReplyHandler handler) = 0;

    // Sends the request; the future becomes ready with the result. Never throws.
    template <Decodable T>
    std::future<Result<T, RequestError>> sendRequest(const Endpoint& endpoint,
                                                     std::type_identity<T> responseModel = {}) {
        (void)responseModel;
        auto promise = std::make_shared<std::promise<Result<T, RequestError>>>();
        auto future = promise->get_future();
        send(endpoint, [promise](Result<NetworkReply, RequestError> reply) {
            if (!reply) {
                promise->set_value(Result<T, RequestError>::failure(reply.error()));
            } else {
                promise->set_value(decodeReply<T>(reply.value().response.statusCode, reply.value().data));
            }
        });
        return future;
    }

    // The result of a reply with that status and body.
    template <Decodable T>
    static Result<T, RequestError> decodeReply(long statusCode, std::string_view data) {
        if (statusCode == 401) return Result<T, RequestError>::failure(RequestError::unauthorized);
        if (statusCode < 200 || statusCode > 299) {
            return Result<T, RequestError>::failure(RequestError::unexpectedStatusCode);
        }
        auto json = parseJSON(data);
        if (!json) return Result<T, RequestError>::failure(RequestError::decode);
        try {
            T value{};
            json->get_to(value);
            return Result<T, RequestError>::success(std::move(value));
        } catch (const std::exception&) {
            return Result<T, RequestError>::failure(RequestError::decode);
        }
    }

    // JSON text as a document, or null when it is not valid JSON or nests deeper than the shared reader's
    // limit (ns::kJSONMaxDepth).
    static std::unique_ptr<nlohmann::json> parseJSON(std::string_view data);
};

}  // namespace wyvo
