#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "ar/data/Network.hpp"
#include "ar/data/NetworkLogger.hpp"
#include "ar/data/TokenService.hpp"
#include "platform/foundation/Log.hpp"

namespace wyvo {
namespace {

using ::testing::ElementsAre;

URLRequest request(std::optional<std::string> url, std::optional<std::string> method,
                   HTTPHeaderFields headers = {}, std::optional<std::string> body = std::nullopt) {
    URLRequest r;
    r.url = std::move(url);
    r.httpMethod = std::move(method);
    r.allHTTPHeaderFields = std::move(headers);
    r.httpBody = std::move(body);
    return r;
}

TEST(NetworkLoggerTest, the_quiet_form_prints_nothing) {
    ns::LogCapture capture;
    NetworkLogger::log(request("http://h/p", "GET"));
    NetworkLogger::log(request("http://h/p", "GET"), false);
    NetworkLogger::log(HTTPURLResponse{"http://h/p", 200, {}}, std::string("{}"), std::nullopt);
    NetworkLogger::log(std::nullopt, std::nullopt, ns::Error{"D", 1, "x"}, false);
    EXPECT_TRUE(capture.lines().empty());
}

TEST(NetworkLoggerTest, the_token_request_is_dumped_between_the_banners) {
    TokenService service;
    service.host = "tokens.local";
    auto req = Network::makeRequest(service.endpoint());
    ASSERT_TRUE(req);
    ns::LogCapture capture;
    NetworkLogger::log(*req, true);
    EXPECT_THAT(
        capture.lines(),
        ElementsAre("\n - - - - - - - - - - OUTGOING - - - - - - - - - - \n",
                    "http://tokens.local:3001/token \n\n\nGET /token? HTTP/1.1 \n\nHOST: tokens.local\n",
                    "\n - - - - - - - - - -  END - - - - - - - - - - \n"));
}

TEST(NetworkLoggerTest, request_dumps) {
    const std::vector<std::pair<URLRequest, std::string>> table = {
        // A query shows after the "?"; percent-encoded parts are shown decoded.
        {request("https://h.example:8443/a%20b?x=1&y=%C3%A9", "POST"),
         "https://h.example:8443/a%20b?x=1&y=%C3%A9 \n\n\nPOST /a b?x=1&y=\u00e9 HTTP/1.1 \n\nHOST: "
         "h.example\n"},
        // A URL that cannot be parsed: empty path, query and host.
        {request("http://exa mple.com/p?q", "GET"),
         "http://exa mple.com/p?q \n\n\nGET ? HTTP/1.1 \n\nHOST: \n"},
        {request(std::nullopt, std::nullopt), " \n\n\n ? HTTP/1.1 \n\nHOST: \n"},
        // Header fields in the order set, credentials hidden; the body after "\n ", without a line feed.
        {request("http://h/p", "PUT",
                 {{"Content-Type", "application/json"},
                  {"Cookie", "id=1"},
                  {"X-Session-Id", "s"},
                  {"Accept", "*/*"}},
                 std::string(R"({"a":"b"})")),
         "http://h/p \n\n\nPUT /p? HTTP/1.1 \n\nHOST: h\nContent-Type: application/json \nCookie: <redacted> "
         "\n"
         "X-Session-Id: <redacted> \nAccept: */* \n\n {\"a\":\"b\"}"},
        // A body that is not UTF-8 prints as nothing.
        {request("http://h/p", "POST", {}, std::string("\xff\xfe")),
         "http://h/p \n\n\nPOST /p? HTTP/1.1 \n\nHOST: h\n\n "},
    };
    for (const auto& [req, expected] : table) {
        EXPECT_EQ(NetworkLogger::requestDump(req), expected);
    }
}

TEST(NetworkLoggerTest, response_dumps) {
    const ns::Error error{"TransferErrorDomain", -1001, "The request timed out."};
    struct Case {
        std::optional<HTTPURLResponse> response;
        std::optional<std::string> data;
        std::optional<ns::Error> error;
        std::string expected;
    };
    const std::vector<Case> table = {
        {std::nullopt, std::nullopt, std::nullopt, ""},
        {HTTPURLResponse{
             "http://h:3001/token?a=1", 200, {{"Content-Type", "application/json"}, {"Set-Cookie", "s=1"}}},
         std::string(R"({"token":"t"})"), std::nullopt,
         "http://h:3001/token?a=1\n\nHTTP 200 /token?a=1\nHost: h\nContent-Type: "
         "application/json\nSet-Cookie: <redacted>\n"
         "\n{\"token\":\"t\"}\n"},
        {HTTPURLResponse{std::nullopt, 404, {}}, std::string("\xff"), std::nullopt, "HTTP 404 ?\n\n\n"},
        {std::nullopt, std::nullopt, error,
         "\nError in API RESPONSE: Error Domain=TransferErrorDomain Code=-1001 \"The request timed out.\"\n"},
    };
    for (const auto& c : table) {
        EXPECT_EQ(NetworkLogger::responseDump(c.response, c.data, c.error), c.expected);
    }
    ns::LogCapture capture;
    NetworkLogger::log(std::nullopt, std::nullopt, std::nullopt, true);
    EXPECT_THAT(capture.lines(), ElementsAre("\n - - - - - - - - - - INCOMMING - - - - - - - - - - \n", "",
                                             "\n - - - - - - - - - -  END - - - - - - - - - - \n"));
}

TEST(NetworkLoggerTest, credential_fields) {
    for (const char* name : {"Authorization", "proxy-authorization", "Cookie", "Set-Cookie", "X-Auth-Token",
                             "x-api-key", "Client-Secret", "X-Password", "Session"}) {
        EXPECT_TRUE(NetworkLogger::isCredentialField(name)) << name;
    }
    for (const char* name : {"Accept", "Content-Type", "X-Trace", "Host", "User-Agent"}) {
        EXPECT_FALSE(NetworkLogger::isCredentialField(name)) << name;
    }
}

}  // namespace
}  // namespace wyvo
