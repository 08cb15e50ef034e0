#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>

#include "ar/data/AuthTokenModel.hpp"
#include "ar/data/Network.hpp"
#include "ar/data/TokenService.hpp"
#include "platform/foundation/Log.hpp"
#include "platform/foundation/RunLoop.hpp"
#include "tests/support/LoopbackServer.hpp"

namespace wyvo {
namespace {

using TokenResult = Result<AuthTokenModel, RequestError>;

class TokenReplyTest : public ::testing::Test {
  protected:
    void SetUp() override { ns::RunLoop::main().resetForTesting(); }
    void TearDown() override {
        ns::GlobalQueue::shared().resetForTesting();
        TokenService::setShared(TokenService{});
    }

    // The token request to the loopback server, as the AR layer sends it, for a reply of `size` bytes.
    TokenResult fetch(int port, std::size_t size) {
        TokenService service;
        service.port = port;
        service.path = "/token?size=" + std::to_string(size);
        TokenService::setShared(service);
        auto future =
            network.sendRequest(TokenService::shared().endpoint(), std::type_identity<AuthTokenModel>{});
        // A bound against a hang, far above the 5 s transfer time-out.
        if (future.wait_for(std::chrono::seconds(60)) != std::future_status::ready) {
            ADD_FAILURE() << "no result";
            return TokenResult::failure(RequestError::unknown);
        }
        return future.get();
    }

    Network network{5.0};
    ns::LogCapture quiet;  // the request and response dumps
};

std::string tokenReply(std::size_t bytes) {
    std::string reply = R"({"token":"t0k3n","padding":")";
    reply.append(bytes > reply.size() + 2 ? bytes - reply.size() - 2 : 0, 'x');
    return reply + "\"}";
}

TEST_F(TokenReplyTest, a_reply_within_the_limit_is_read_and_a_longer_one_refused_before_it_is_read_whole) {
    // Served in pieces of 64 KB up to 64 MB, counting what the client took.
    constexpr std::size_t kPiece = std::size_t{64} << 10;
    constexpr std::size_t kServed = std::size_t{64} << 20;
    std::atomic<std::size_t> taken{0};
    testing::LoopbackHttpServer http;
    http.server().Get("/token", [&](const httplib::Request& req, httplib::Response& res) {
        const std::size_t size = std::stoul(req.get_param_value("size"));
        if (size <= kPiece) {
            res.set_content(tokenReply(size), "application/json");
            return;
        }
        res.set_content_provider(
            size, "application/json", [&, size](std::size_t offset, std::size_t, httplib::DataSink& sink) {
                const std::string piece = offset == 0 ? tokenReply(kPiece).substr(0, kPiece - 2)
                                                      : std::string(std::min(kPiece, size - offset), 'x');
                if (!sink.write(piece.data(), std::min(piece.size(), size - offset))) return false;
                taken += piece.size();
                return true;
            });
    });
    http.start();
    const int port = http.port();

    // A real token reply, and one padded up to the limit, are read.
    for (const std::size_t size : {std::size_t{40}, TokenService::kMaxReplyBytes}) {
        const TokenResult result = fetch(port, size);
        ASSERT_TRUE(result) << size;
        EXPECT_EQ(result.value().token, "t0k3n");
    }

    // One byte more is refused, and so is a reply of 64 MB: its transfer stops at the limit.
    for (const std::size_t size : {TokenService::kMaxReplyBytes + 1, kServed}) {
        taken = 0;
        const TokenResult result = fetch(port, size);
        ASSERT_FALSE(result) << size;
        EXPECT_EQ(result.error(), RequestError::replyTooLarge);
    }
    // What the server could hand over before the client hung up: the limit and the loopback buffers.
    EXPECT_LT(taken.load(), kServed / 4);
    EXPECT_EQ(
        localizedDescription(RequestError::replyTooLarge),
        "The reply is too large: it passed the size the request allows (WyvoARKit.RequestError error 6.)");
    EXPECT_EQ(customMessage(RequestError::replyTooLarge), "Reply too large");
}

}  // namespace
}  // namespace wyvo
