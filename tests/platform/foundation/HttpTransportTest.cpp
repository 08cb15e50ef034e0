/*
 * Exercises HttpTransport against local loopback servers. It covers GET, POST and other methods
 * with header fields and bodies, and replies with a failing status that are not ok yet carry no
 * error text. Failures are sorted into HttpFailure values with error strings, and body limits are
 * checked both against the declared Content-Length and against the bytes that arrive. It also
 * tests the Basic authorization value builder.
 */
#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>

#include "platform/foundation/HttpTransport.hpp"
#include "tests/support/LoopbackServer.hpp"

namespace ns {
namespace {

TEST(HttpTransport, gets_and_posts_with_header_fields_status_and_body) {
    wyvo::testing::LoopbackHttpServer s;
    s.server().Get("/hello", [](const httplib::Request& req, httplib::Response& res) {
        res.set_header("X-Echo", req.get_header_value("X-Token"));
        res.set_content("hi " + req.get_header_value("Authorization"), "text/plain");
    });
    s.server().Post("/echo", [](const httplib::Request& req, httplib::Response& res) {
        res.status = 201;
        res.set_content(req.body, "application/json");
    });
    s.start();

    // The server echoes X-Token back as X-Echo and puts the Authorization value into the body
    // after "hi ".
    auto r = HttpTransport::get(s.url("/hello"), {{"X-Token", "abc"}, {"Authorization", HttpTransport::basicAuthorization("id", "secret")}});
    EXPECT_TRUE(r.ok()) << r.error;
    EXPECT_EQ(r.status, 200);
    EXPECT_EQ(r.body, "hi Basic aWQ6c2VjcmV0");
    // Header lookup ignores case: "x-echo" finds X-Echo.
    EXPECT_EQ(r.header("x-echo"), "abc");

    auto p = HttpTransport::post(s.url("/echo"), R"({"a":1})", {{"Content-Type", "application/json"}});
    EXPECT_TRUE(p.ok());
    EXPECT_EQ(p.status, 201);
    EXPECT_EQ(p.body, R"({"a":1})");

    // No route answers 404: the request went through, so error stays empty, but ok() is false,
    // unlike the 200 and 201 replies above.
    auto missing = HttpTransport::get(s.url("/nothing"));
    EXPECT_EQ(missing.status, 404);
    EXPECT_TRUE(missing.error.empty());
    EXPECT_FALSE(missing.ok());
}

TEST(HttpTransport, sends_any_method_with_its_body) {
    wyvo::testing::LoopbackHttpServer s;
    auto echo = [](const httplib::Request& req, httplib::Response& res) {
        res.set_content(req.method + " " + req.body, "text/plain");
    };
    s.server().Put("/r", echo);
    s.server().Patch("/r", echo);
    s.server().Delete("/r", echo);
    s.start();
    for (const char* method : {"PUT", "PATCH", "DELETE"}) {
        HttpRequest r;
        r.method = method;
        r.url = s.url("/r");
        r.body = "{\"a\":\"b\"}";
        // perform sends r.method as given, with its body, for methods that have no shortcut of
        // their own.
        const auto reply = HttpTransport::perform(r);
        EXPECT_EQ(reply.status, 200) << method;
        EXPECT_EQ(reply.body, std::string(method) + " {\"a\":\"b\"}");
    }
}

TEST(HttpTransport, reports_failures_as_error_text) {
    wyvo::testing::LoopbackHttpServer s;
    s.server().Get("/big", [](const httplib::Request&, httplib::Response& res) { res.set_content(std::string(5000, 'x'), "text/plain"); });
    s.start();
    HttpRequest big;
    big.url = s.url("/big");
    // The 5000-byte body exceeds the 1000-byte limit: the reply gets an error and tooLarge, and
    // the body is dropped, not cut short.
    big.maxBodyBytes = 1000;
    auto r = HttpTransport::perform(big);
    EXPECT_EQ(r.error, "Reply too large");
    EXPECT_EQ(r.failure, HttpFailure::tooLarge);
    EXPECT_TRUE(r.body.empty());

    const std::string closed = s.url("/x");
    // The URL is taken before the stop, so it names a port that no longer accepts connections.
    s.server().stop();
    const auto refused = HttpTransport::get(closed);
    EXPECT_FALSE(refused.error.empty());
    EXPECT_EQ(refused.failure, HttpFailure::cannotConnect);

    // This server answers with text that is not an HTTP status line.
    wyvo::testing::RawSocketServer notHttp(std::string("hello there\r\n\r\n"));
    EXPECT_EQ(HttpTransport::get(notHttp.url("/")).failure, HttpFailure::notHttpReply);

    for (const char* url : {"ftp://example.org/x", "file:///etc/passwd", "http://h/\r\nX: y"})
        EXPECT_EQ(HttpTransport::get(url).error, "Unsupported URL") << url;
    // No server listens on port 1, so this error can come only from checking the header name, not
    // from connecting.
    EXPECT_EQ(HttpTransport::get("http://127.0.0.1:1/", {{"Bad\r\nName", "v"}}).error, "Invalid header field");
    HttpRequest bad;
    // A method holding CR LF would inject request text, so it is refused as invalidRequest.
    bad.method = "GET /x HTTP/1.1\r\n";
    bad.url = "http://127.0.0.1:1/";
    EXPECT_EQ(HttpTransport::perform(bad).failure, HttpFailure::invalidRequest);
}

// Answers GET /huge with a Content-Length of `declared` bytes, sends the first few and then holds the
// connection, sending nothing more, until the server is destroyed.
class HoldingServer {
  public:
    // The provider sends 3 bytes, then blocks until the destructor sets done_; returning false
    // then ends the connection.
    explicit HoldingServer(std::size_t declared) {
        s_.server().Get("/huge", [this, declared](const httplib::Request&, httplib::Response& res) {
            res.set_content_provider(declared, "application/octet-stream",
                                     [this](std::size_t, std::size_t, httplib::DataSink& sink) {
                                         sink.write("abc", 3);
                                         std::unique_lock lock(mutex_);
                                         released_.wait(lock, [this] { return done_; });
                                         return false;  // ends the connection
                                     });
        });
        s_.start();
    }
    // done_ is set under the lock and then notified, so the blocked provider wakes and can return
    // before the server stops.
    ~HoldingServer() {
        {
            std::lock_guard lock(mutex_);
            done_ = true;
        }
        released_.notify_all();
        s_.stop();
    }
    std::string url() const { return s_.url("/huge"); }

  private:
    wyvo::testing::LoopbackHttpServer s_;
    std::mutex mutex_;
    std::condition_variable released_;
    bool done_ = false;
};

TEST(HttpTransport, a_reply_that_declares_more_than_the_limit_is_refused_before_its_body_is_read) {
    // With the request's default limit, a declared 1073741824 bytes is refused as soon as the
    // header fields arrive.
    HoldingServer server(std::size_t{1} << 30);  // a declared 1 GiB, of which 3 bytes come
    HttpRequest request;
    request.url = server.url();
    request.timeoutSeconds = 20;  // only a guard against a hang: the refusal comes with the header fields
    const auto refused = HttpTransport::perform(request);
    EXPECT_EQ(refused.failure, HttpFailure::tooLarge) << refused.error;
    EXPECT_EQ(refused.error, "Reply too large");
    EXPECT_TRUE(refused.body.empty());

    // A HEAD reply declares the body a GET would have; none comes, and nothing is refused.
    request.method = "HEAD";
    const auto head = HttpTransport::perform(request);
    EXPECT_TRUE(head.ok()) << head.error;
    EXPECT_EQ(head.header("Content-Length"), std::to_string(std::size_t{1} << 30));

    // A declared length within the limit is read.
    wyvo::testing::LoopbackHttpServer exact;
    exact.server().Get("/exact", [](const httplib::Request&, httplib::Response& res) {
        res.set_content(std::string(1000, 'x'), "text/plain");
    });
    exact.start();
    HttpRequest fits;
    fits.url = exact.url("/exact");
    // A body exactly as long as maxBodyBytes is accepted: the limit is inclusive.
    fits.maxBodyBytes = 1000;
    const auto read = HttpTransport::perform(fits);
    EXPECT_TRUE(read.ok()) << read.error;
    EXPECT_EQ(read.body, std::string(1000, 'x'));
}

TEST(HttpTransport, base64_of_credentials) {
    // The joined user:password inputs "a:", "ab:" and "abc:d" are 2, 3 and 5 bytes long. Base64
    // therefore gives one "=" pad, no pad, and one pad after 8 characters; an empty password still
    // keeps its colon.
    EXPECT_EQ(HttpTransport::basicAuthorization("a", ""), "Basic YTo=");
    EXPECT_EQ(HttpTransport::basicAuthorization("ab", ""), "Basic YWI6");
    EXPECT_EQ(HttpTransport::basicAuthorization("abc", "d"), "Basic YWJjOmQ=");
}

}  // namespace
}  // namespace ns
