#include <gtest/gtest.h>

#include "tests/support/LoopbackServer.hpp"
#include "platform/foundation/HttpTransport.hpp"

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

    auto r = HttpTransport::get(s.url("/hello"), {{"X-Token", "abc"}, {"Authorization", HttpTransport::basicAuthorization("id", "secret")}});
    EXPECT_TRUE(r.ok()) << r.error;
    EXPECT_EQ(r.status, 200);
    EXPECT_EQ(r.body, "hi Basic aWQ6c2VjcmV0");
    EXPECT_EQ(r.header("x-echo"), "abc");

    auto p = HttpTransport::post(s.url("/echo"), R"({"a":1})", {{"Content-Type", "application/json"}});
    EXPECT_TRUE(p.ok());
    EXPECT_EQ(p.status, 201);
    EXPECT_EQ(p.body, R"({"a":1})");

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
    big.maxBodyBytes = 1000;
    auto r = HttpTransport::perform(big);
    EXPECT_EQ(r.error, "Reply too large");
    EXPECT_EQ(r.failure, HttpFailure::tooLarge);
    EXPECT_TRUE(r.body.empty());

    const std::string closed = s.url("/x");
    s.server().stop();
    const auto refused = HttpTransport::get(closed);
    EXPECT_FALSE(refused.error.empty());
    EXPECT_EQ(refused.failure, HttpFailure::cannotConnect);

    wyvo::testing::RawSocketServer notHttp(std::string("hello there\r\n\r\n"));
    EXPECT_EQ(HttpTransport::get(notHttp.url("/")).failure, HttpFailure::notHttpReply);

    for (const char* url : {"ftp://example.org/x", "file:///etc/passwd", "http://h/\r\nX: y"})
        EXPECT_EQ(HttpTransport::get(url).error, "Unsupported URL") << url;
    EXPECT_EQ(HttpTransport::get("http://127.0.0.1:1/", {{"Bad\r\nName", "v"}}).error, "Invalid header field");
    HttpRequest bad;
    bad.method = "GET /x HTTP/1.1\r\n";
    bad.url = "http://127.0.0.1:1/";
    EXPECT_EQ(HttpTransport::perform(bad).failure, HttpFailure::invalidRequest);
}

TEST(HttpTransport, base64_of_credentials) {
    EXPECT_EQ(HttpTransport::basicAuthorization("a", ""), "Basic YTo=");
    EXPECT_EQ(HttpTransport::basicAuthorization("ab", ""), "Basic YWI6");
    EXPECT_EQ(HttpTransport::basicAuthorization("abc", "d"), "Basic YWJjOmQ=");
}

}  // namespace
}  // namespace ns
