#pragma once
// An HTTP client for tests: it answers every request at once with the reply or failure it was given
// and keeps the requests it was sent.
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "ar/data/Networkable.hpp"

namespace wyvo::testing {

class FakeNetworkable : public Networkable {
  public:
    void replyWith(long statusCode, std::string body) {
        std::lock_guard lock(mutex_);
        failure_.reset();
        reply_ = NetworkReply{HTTPURLResponse{std::nullopt, statusCode, {}}, std::move(body)};
    }
    void failWith(RequestError error) {
        std::lock_guard lock(mutex_);
        failure_ = error;
    }

    void send(const Endpoint& endpoint, ReplyHandler handler) override {
        std::unique_lock lock(mutex_);
        requests_.push_back(endpoint);
        auto outcome = failure_ ? Result<NetworkReply, RequestError>::failure(*failure_)
                                : Result<NetworkReply, RequestError>::success(reply_);
        lock.unlock();
        handler(std::move(outcome));
    }

    std::vector<Endpoint> requests() const {
        std::lock_guard lock(mutex_);
        return requests_;
    }

  private:
    mutable std::mutex mutex_;
    NetworkReply reply_{HTTPURLResponse{std::nullopt, 200, {}}, R"({"token": "token-1"})"};
    std::optional<RequestError> failure_;
    std::vector<Endpoint> requests_;
};

}  // namespace wyvo::testing
