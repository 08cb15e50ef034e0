/*
 * Tests NetworkLogger, which builds text dumps of HTTP requests and responses and prints them only
 * when its verbose flag is true. requestDump and responseDump build the text. The log overloads
 * send an opening banner, the dump and an end banner as three lines that ns::LogCapture records.
 * The tables check the layout of each dump and that credential header fields, secret-named query,
 * form, JSON and multipart items, and tokens in URL fragments appear only as "<redacted>".
 * isSecretName and isCredentialField are checked against fixed lists of names, and every name in
 * the shared list must pass both.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "ar/data/Network.hpp"
#include "ar/data/NetworkLogger.hpp"
#include "ar/data/TokenService.hpp"
#include "platform/foundation/Log.hpp"

namespace wyvo {
namespace {

using ::testing::ElementsAre;

// Builds a URLRequest in which any part may be absent. The header fields default to none and the
// body to std::nullopt, so the dumps can be checked with missing URL, method or body.
URLRequest request(std::optional<std::string> url, std::optional<std::string> method,
                   HTTPHeaderFields headers = {}, std::optional<std::string> body = std::nullopt) {
    URLRequest r;
    r.url = std::move(url);
    r.httpMethod = std::move(method);
    r.allHTTPHeaderFields = std::move(headers);
    r.httpBody = std::move(body);
    return r;
}

// Both the default flag and an explicit false print nothing, so a call without the flag stays
// quiet for requests, responses and errors alike.
TEST(NetworkLoggerTest, the_quiet_form_prints_nothing) {
    ns::LogCapture capture;
    NetworkLogger::log(request("http://h/p", "GET"));
    NetworkLogger::log(request("http://h/p", "GET"), false);
    NetworkLogger::log(HTTPURLResponse{"http://h/p", 200, {}}, std::string("{}"), std::nullopt);
    NetworkLogger::log(std::nullopt, std::nullopt, ns::Error{"D", 1, "x"}, false);
    EXPECT_TRUE(capture.lines().empty());
}

// The request built from the token endpoint shows its layout: the full URL, blank lines, then
// method, path, "?" with the query (empty here), "HTTP/1.1" and a HOST line with the host only,
// the port dropped.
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

// The first URL line stays as given, while the request line shows the path and query
// percent-decoded. A URL that cannot be parsed, or no URL at all, leaves the path, query and host
// empty, but the "?" and "HOST:" still print.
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
    // Each dump must match its expected text exactly, spaces and line feeds included.
    for (const auto& [req, expected] : table) {
        EXPECT_EQ(NetworkLogger::requestDump(req), expected);
    }
}

// A response dump holds the URL, a blank line, "HTTP" with the status and the path with its query,
// a Host line, the header fields, a blank line and the body. With nothing given it is empty. With
// no URL and a body that is not UTF-8, only "HTTP 404 ?" and line feeds remain. An error adds one
// line with its domain, code and description.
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
         "\n{\"token\":\"<redacted>\"}\n"},
        {HTTPURLResponse{std::nullopt, 404, {}}, std::string("\xff"), std::nullopt, "HTTP 404 ?\n\n\n"},
        {std::nullopt, std::nullopt, error,
         "\nError in API RESPONSE: Error Domain=TransferErrorDomain Code=-1001 \"The request timed out.\"\n"},
    };
    for (const auto& c : table) {
        EXPECT_EQ(NetworkLogger::responseDump(c.response, c.data, c.error), c.expected);
    }
    // With the flag on and nothing to show, the incoming banner, an empty line and the end banner
    // are still printed.
    ns::LogCapture capture;
    NetworkLogger::log(std::nullopt, std::nullopt, std::nullopt, true);
    EXPECT_THAT(capture.lines(), ElementsAre("\n - - - - - - - - - - INCOMMING - - - - - - - - - - \n", "",
                                             "\n - - - - - - - - - -  END - - - - - - - - - - \n"));
}

// The names are matched without regard to case, as the lower-case forms such as
// "proxy-authorization" and "x-api-key" show.
TEST(NetworkLoggerTest, credential_fields) {
    for (const char* name : {"Authorization", "proxy-authorization", "Cookie", "Set-Cookie", "X-Auth-Token",
                             "x-api-key", "Client-Secret", "X-Password", "Session"}) {
        EXPECT_TRUE(NetworkLogger::isCredentialField(name)) << name;
    }
    for (const char* name : {"Accept", "Content-Type", "X-Trace", "Host", "User-Agent"}) {
        EXPECT_FALSE(NetworkLogger::isCredentialField(name)) << name;
    }
}

// The cases cover every place a secret can sit: header fields, query items, JSON members, forms,
// multipart parts and URL fragments.
TEST(NetworkLoggerTest, secrets_of_every_shape_stay_out_of_request_and_response_dumps) {
    // Each case is dumped as a request (its header fields and body sent) and as a response (received): the
    // secret texts must be nowhere in either dump, the other values still shown.
    const std::string multipart =
        "--XyZ\r\nContent-Disposition: form-data; name=\"user\"\r\n\r\nbob\r\n"
        "--XyZ\r\nContent-Disposition: form-data; name=\"password\"\r\n\r\nMULT1PW\r\n"
        "--XyZ\r\nContent-Disposition: form-data; name=\"avatar\"; filename=\"me.txt\"\r\nX-Auth: "
        "PARTH3AD\r\n"
        "\r\nhello\r\n--XyZ--\r\n";
    // The secret sits 100,000 arrays deep, so redaction must still reach a member at that depth
    // and finish with a dump.
    const std::string deep =
        std::string(100000, '[') + R"({"password":"D33P","id":7})" + std::string(100000, ']');
    struct Case {
        std::string what;
        std::string url;
        HTTPHeaderFields headers;
        std::optional<std::string> body;
        std::vector<std::string> secrets;  // never in a dump
        std::vector<std::string> shown;    // in both dumps
    };
    const std::vector<Case> table = {
        {"pass and credential header fields",
         "http://h/p",
         {{"X-Api-Pass", "HPASS"}, {"X-Credential", "HCRED"}, {"x-SESSION-id", "HSESS"}, {"Accept", "*/*"}},
         std::nullopt,
         {"HPASS", "HCRED", "HSESS"},
         {"X-Api-Pass: <redacted>", "X-Credential: <redacted>", "Accept: */*"}},
        {"passwd and pwd in the query, items split by ; as well as &",
         "http://h/p?user=bob&passwd=QPASSWD;pwd=QPWD;page=2&Refresh%5FToken=QTOKEN",
         {},
         std::nullopt,
         {"QPASSWD", "QPWD", "QTOKEN"},
         {"user=bob", "page=2", "passwd=<redacted>;pwd=<redacted>;page=2"}},
        {"a JSON member at any depth",
         "http://h/p",
         {{"Content-Type", "application/json"}},
         R"({"user":{"name":"bob","settings":[{"passwd":"JPASSWD"},{"Api_Key":{"v":"JKEY"}}]},"ok":true})",
         {"JPASSWD", "JKEY"},
         {R"("name":"bob")", R"("passwd":"<redacted>")", R"("Api_Key":"<redacted>")", R"("ok":true)"}},
        {"a JSON member nested 100,000 deep", "http://h/p", {}, deep, {"D33P"}, {R"("id":7)"}},
        {"a token reply",
         "http://h/token",
         {},
         R"({"token":"eyJT0K3N"})",
         {"eyJT0K3N"},
         {R"({"token":"<redacted>"})"}},
        {"a form, items split by ; as well as &",
         "http://h/p",
         {{"Content-Type", "application/x-www-form-urlencoded"}},
         "user=bob;password=FPASS&client_id=app",
         {"FPASS"},
         {"user=bob;password=<redacted>&client_id=app"}},
        {"a multipart field and part header field",
         "http://h/p",
         {{"Content-Type", "multipart/form-data; boundary=XyZ"}},
         multipart,
         {"MULT1PW", "PARTH3AD"},
         {"name=\"user\"\r\n\r\nbob\r\n", "name=\"password\"\r\n\r\n<redacted>\r\n", "\r\nhello\r\n--XyZ--"}},
        {"a multipart body without its content type",
         "http://h/p",
         {},
         multipart,
         {"MULT1PW", "PARTH3AD"},
         {"bob", "hello"}},
        {"a first line like a multipart boundary that names a secret",
         "http://h/p",
         {},
         "--password: B0UNDPW\r\n\r\nx\r\n--password: B0UNDPW--\r\n",
         {"B0UNDPW"},
         {}},
        {"a multipart body after a preamble",
         "http://h/p",
         {{"Content-Type", "multipart/form-data; boundary=\"XyZ\""}},
         "preamble\r\n" + multipart,
         {"MULT1PW", "PARTH3AD"},
         {"preamble", "bob", "hello"}},
        {"a URL whose fragment holds a token, in a Location field and in a JSON value",
         "http://h/login#id_token=UFR4G&state=s1",
         {{"Location", "https://app.example/cb?code=1#access_token=L0CFR4G&state=s2"}},
         R"({"next":"https://app.example/cb#access_token=B0DYFR4G&state=s3"})",
         {"UFR4G", "L0CFR4G", "B0DYFR4G"},
         {"state=s1", "Location: https://app.example/cb?code=1#access_token=<redacted>&state=s2",
          "state=s3"}},
    };
    // Each case is dumped as a request and as a response with the same header fields and body, so
    // both code paths must redact alike.
    for (const auto& c : table) {
        SCOPED_TRACE(c.what);
        URLRequest request;
        request.url = c.url;
        request.httpMethod = "POST";
        request.allHTTPHeaderFields = c.headers;
        request.httpBody = c.body;
        const std::string dumps[] = {
            NetworkLogger::requestDump(request),
            NetworkLogger::responseDump(HTTPURLResponse{c.url, 200, c.headers}, c.body, std::nullopt)};
        for (const std::string& dump : dumps) {
            // Cuts the dump to 2000 characters only in failure messages, since the deep case would
            // otherwise print hundreds of kilobytes. The search still runs over the full dump.
            const std::string shortDump = dump.size() > 2000 ? dump.substr(0, 2000) + "..." : dump;
            for (const auto& secret : c.secrets)
                EXPECT_EQ(dump.find(secret), std::string::npos) << secret << " in\n" << shortDump;
            for (const auto& shown : c.shown)
                EXPECT_NE(dump.find(shown), std::string::npos) << shown << " missing in\n" << shortDump;
        }
    }
}

// Each name in the first list must count both as a secret name and as a credential field. The
// second list holds ordinary names that must stay visible, among them "user", "Location" and
// "state", which appear beside hidden values above.
TEST(NetworkLoggerTest, one_rule_tells_the_names_that_hold_secrets) {
    for (const char* name :
         {"X-Api-Pass", "passwd", "PWD", "user_pwd", "client_secret", "refreshToken", "X-Credential",
          "Proxy-Authorization", "api-KEY", "X-Amz-Signature", "SESSIONID", "Set-Cookie"}) {
        EXPECT_TRUE(NetworkLogger::isSecretName(name)) << name;
        EXPECT_TRUE(NetworkLogger::isCredentialField(name)) << name;
    }
    for (const char* name :
         {"user", "username", "Accept", "Content-Type", "Location", "state", "id", "page"}) {
        EXPECT_FALSE(NetworkLogger::isSecretName(name)) << name;
    }
}

}  // namespace
}  // namespace wyvo
