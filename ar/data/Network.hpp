#pragma once
// The HTTP client: sends an Endpoint with libcurl on the global queue.
//
// The request: the endpoint's url (empty or not a URI reference: invalidURL, nothing printed or sent),
// its method, its header fields and nothing of the client's own, and, when the endpoint has a body, that
// body as a compact JSON object (a body that cannot be written as JSON, such as one holding text that is
// not UTF-8, is left out). Every request is printed as a verbose dump (NetworkLogger) just before it is
// sent. Only http and https URLs are transferred; any other URL ends with unknown, as does a transfer
// that fails (no connection, time-out). A reply that is not an HTTP response ends with noResponse. A reply
// longer than the endpoint's maxReplyBytes ends with replyTooLarge as it passes that size.
// Redirects are followed. The time-out covers the whole transfer: 60 s unless given.
#include <optional>

#include "ar/data/Networkable.hpp"

namespace wyvo {

class Network : public Networkable {
  public:
    static constexpr double kDefaultTimeoutInterval = 60;

    Network() = default;
    explicit Network(double timeoutInterval) : timeoutInterval_(timeoutInterval) {}
    ~Network() override = default;

    void send(const Endpoint& endpoint, ReplyHandler handler) override;

    // The request for an endpoint; nothing when its url is empty or not a URI reference.
    static std::optional<URLRequest> makeRequest(const Endpoint& endpoint,
                                                 double timeoutInterval = kDefaultTimeoutInterval);
    // Sends a request now, on the calling thread, and waits for the reply.
    static Result<NetworkReply, RequestError> transfer(const URLRequest& request);

  private:
    double timeoutInterval_ = kDefaultTimeoutInterval;
};

}  // namespace wyvo
