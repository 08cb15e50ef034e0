#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <mutex>

#include "ar/data/AuthTokenModel.hpp"
#include "ar/data/Network.hpp"
#include "ar/data/NetworkLogger.hpp"
#include "ar/data/TokenService.hpp"
#include "platform/foundation/HttpTransport.hpp"
#include "platform/foundation/JSON.hpp"
#include "platform/foundation/Log.hpp"
#include "platform/foundation/RunLoop.hpp"
#include "tests/support/LoopbackServer.hpp"

namespace wyvo {
namespace {

using TokenResult = Result<AuthTokenModel, RequestError>;

TokenResult await(std::future<TokenResult> future) {
    // A bound against a hang, far above the 1 s transfer time-out the tests use.
    if (future.wait_for(std::chrono::seconds(30)) != std::future_status::ready) {
        ADD_FAILURE() << "no result";
        return TokenResult::failure(RequestError::unknown);
    }
    return future.get();
}

Endpoint get(const std::string& url) {
    return Endpoint(url, RequestMethod::get, std::nullopt, std::nullopt);
}

class NetworkTest : public ::testing::Test {
  protected:
    void SetUp() override { ns::RunLoop::main().resetForTesting(); }
    void TearDown() override { ns::GlobalQueue::shared().resetForTesting(); }
    Network network{1.0};
};

TEST(RequestMethodTest, raw_values_are_the_wire_texts_and_match_exactly) {
    const std::vector<std::pair<RequestMethod, std::string>> table = {{RequestMethod::delete_, "DELETE"},
                                                                      {RequestMethod::get, "GET"},
                                                                      {RequestMethod::patch, "PATCH"},
                                                                      {RequestMethod::post, "POST"},
                                                                      {RequestMethod::put, "PUT"}};
    for (const auto& [method, text] : table) {
        EXPECT_EQ(rawValue(method), text);
        EXPECT_EQ(requestMethodFromRawValue(text), method);
    }
    EXPECT_EQ(requestMethodFromRawValue("get"), std::nullopt);
    EXPECT_EQ(requestMethodFromRawValue("GET "), std::nullopt);
}

TEST(RequestErrorTest, messages_and_the_generic_description) {
    EXPECT_EQ(customMessage(RequestError::unauthorized), "Session expired");
    EXPECT_EQ(customMessage(RequestError::decode), "Decode error");
    for (auto e : {RequestError::invalidURL, RequestError::noResponse, RequestError::unexpectedStatusCode,
                   RequestError::unknown}) {
        EXPECT_EQ(customMessage(e), "Unknown error");
    }
    EXPECT_EQ(localizedDescription(RequestError::noResponse),
              "The operation couldn\u2019t be completed. (WyvoARKit.RequestError error 2.)");
    EXPECT_EQ(asError(RequestError::unknown).code, 5);
}

TEST(AuthTokenModelTest, is_coded_under_the_single_key_token) {
    EXPECT_EQ(nlohmann::json(AuthTokenModel{"abc"}).dump(), R"({"token":"abc"})");
    EXPECT_EQ(nlohmann::json::parse(R"({"token":"t","other":1})").get<AuthTokenModel>().token, "t");
    for (const char* bad : {R"({})", R"({"token":5})", R"({"token":null})", R"(["token"])", R"("token")"}) {
        EXPECT_THROW(nlohmann::json::parse(bad).get<AuthTokenModel>(), nlohmann::json::exception) << bad;
    }
}

TEST(NetworkableDecodeTest, replies_are_read_by_the_shared_json_reader_with_its_depth_limit) {
    // 63 levels below the reply's object: 64 in all, the most the shared reader takes.
    auto nestedReply = [](std::size_t levels) {
        return R"({"token":"t","extra":)" + std::string(levels, '[') + std::string(levels, ']') + "}";
    };
    auto within = Networkable::decodeReply<AuthTokenModel>(200, nestedReply(ns::kJSONMaxDepth - 1));
    ASSERT_TRUE(within);
    EXPECT_EQ(within.value().token, "t");
    for (std::size_t levels : {ns::kJSONMaxDepth, std::size_t{511}, std::size_t{100000}}) {
        auto deep = Networkable::decodeReply<AuthTokenModel>(200, nestedReply(levels));
        ASSERT_FALSE(deep) << levels;
        EXPECT_EQ(deep.error(), RequestError::decode) << levels;
    }
    EXPECT_FALSE(Networkable::parseJSON(nestedReply(ns::kJSONMaxDepth)));
    // Of a repeated member the last one counts, as for any JSON reader here.
    auto repeated = Networkable::decodeReply<AuthTokenModel>(200, R"({"token":"first","token":"last"})");
    ASSERT_TRUE(repeated);
    EXPECT_EQ(repeated.value().token, "last");
}

struct StatusCase {
    int status;
    std::string body;
    std::optional<std::string> token;  // the success, or
    RequestError error;                // the failure
    friend void PrintTo(const StatusCase& c, std::ostream* os) { *os << c.status << " " << c.body; }
};

class NetworkStatusTest : public NetworkTest, public ::testing::WithParamInterface<StatusCase> {};

TEST_P(NetworkStatusTest, maps_the_reply_to_a_result) {
    const StatusCase c = GetParam();
    testing::LoopbackHttpServer http;
    http.server().Get("/token", [&](const httplib::Request&, httplib::Response& res) {
        res.status = c.status;
        if (!c.body.empty()) res.set_content(c.body, "application/json");
    });
    http.start();
    TokenService service;
    service.port = http.port();

    ns::LogCapture capture;
    auto result = await(network.sendRequest<AuthTokenModel>(service.endpoint()));
    if (c.token) {
        ASSERT_TRUE(result) << "status " << c.status;
        EXPECT_EQ(result.value().token, *c.token);
    } else {
        ASSERT_FALSE(result) << "status " << c.status;
        EXPECT_EQ(result.error(), c.error) << "status " << c.status;
    }
    // Only the request is printed; the response dump is quiet.
    EXPECT_EQ(capture.lines().size(), 3u);
}

INSTANTIATE_TEST_SUITE_P(
    Replies, NetworkStatusTest,
    ::testing::Values(StatusCase{200, R"({"token":"abc"})", "abc", {}},
                      StatusCase{200, R"({})", std::nullopt, RequestError::decode},
                      StatusCase{200, R"({"token":5})", std::nullopt, RequestError::decode},
                      StatusCase{200, "not json", std::nullopt, RequestError::decode},
                      StatusCase{204, "", std::nullopt, RequestError::decode},
                      StatusCase{299, R"({"token":"late"})", "late", {}},
                      StatusCase{300, R"({"token":"x"})", std::nullopt, RequestError::unexpectedStatusCode},
                      StatusCase{401, R"({"token":"x"})", std::nullopt, RequestError::unauthorized},
                      StatusCase{403, "", std::nullopt, RequestError::unexpectedStatusCode},
                      StatusCase{500, "", std::nullopt, RequestError::unexpectedStatusCode}));

TEST_F(NetworkTest, an_invalid_url_fails_without_printing_or_sending_anything) {
    ns::LogCapture capture;
    for (const std::string& url : std::vector<std::string>{
             "", "http://exa mple.com/token", "http://[::1/token", "http://host:80a/", "http://host/%zz",
             ":no-scheme", "http://h\xc3\xa9.com/", "1http://x/token"}) {
        auto result = await(network.sendRequest<AuthTokenModel>(get(url)));
        ASSERT_FALSE(result) << url;
        EXPECT_EQ(result.error(), RequestError::invalidURL) << url;
    }
    EXPECT_TRUE(capture.lines().empty());
}

TEST_F(NetworkTest, failed_transfers_and_replies_that_are_not_http) {
    testing::RawSocketServer notHttp(std::string("SSH-2.0-OpenSSH_9.2\r\n"));
    testing::RawSocketServer silent(std::nullopt);
    const std::vector<std::pair<std::string, RequestError>> table = {
        {"http://127.0.0.1:" + std::to_string(testing::closedLoopbackPort()) + "/token",
         RequestError::unknown},
        {silent.url("/token"), RequestError::unknown},  // the 1 s time-out
        {notHttp.url("/token"), RequestError::noResponse},
        {"ftp://127.0.0.1/token", RequestError::unknown},
        {"/token", RequestError::unknown},
    };
    for (const auto& [url, expected] : table) {
        ns::LogCapture capture;
        auto result = await(network.sendRequest<AuthTokenModel>(get(url)));
        ASSERT_FALSE(result) << url;
        EXPECT_EQ(result.error(), expected) << url;
        EXPECT_EQ(capture.lines().size(), 3u) << "the request is printed before it is sent";
    }
}

TEST_F(NetworkTest, the_request_on_the_wire_carries_exactly_what_the_endpoint_says) {
    struct Seen {
        std::string method, body;
        httplib::Headers headers;
    };
    std::mutex mutex;
    std::vector<Seen> seen;
    testing::LoopbackHttpServer http;
    auto record = [&](const httplib::Request& req, httplib::Response& res) {
        std::lock_guard lock(mutex);
        seen.push_back({req.method, req.body, req.headers});
        res.set_content(R"({"token":"t"})", "application/json");
    };
    http.server().Get("/t", record);
    http.server().Post("/t", record);
    http.start();

    ASSERT_TRUE(await(network.sendRequest<AuthTokenModel>(get(http.url("/t")))));
    ASSERT_TRUE(await(network.sendRequest<AuthTokenModel>(
        Endpoint(http.url("/t"), RequestMethod::post, HTTPHeaderFields{{"X-Trace", "7"}},
                 std::vector<std::pair<std::string, std::string>>{{"a", "b"}}))));
    ASSERT_TRUE(await(network.sendRequest<AuthTokenModel>(
        Endpoint(http.url("/t"), RequestMethod::post, std::nullopt,
                 std::vector<std::pair<std::string, std::string>>{{"a", "\xff"}}))));

    std::lock_guard lock(mutex);
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0].method, "GET");
    EXPECT_EQ(seen[0].body, "");
    EXPECT_EQ(seen[0].headers.count("Content-Type"), 0u);
    EXPECT_EQ(seen[0].headers.count("Content-Length"), 0u);
    EXPECT_EQ(seen[0].headers.count("X-Trace"), 0u);
    EXPECT_EQ(seen[1].method, "POST");
    EXPECT_EQ(seen[1].body, R"({"a":"b"})");
    EXPECT_EQ(seen[1].headers.find("X-Trace")->second, "7");
    EXPECT_EQ(seen[2].body, "") << "a body that is not UTF-8 is not sent";
}

TEST_F(NetworkTest, every_request_is_printed_as_a_verbose_dump_with_credentials_hidden) {
    testing::LoopbackHttpServer http;
    http.server().Get("/token", [](const httplib::Request&, httplib::Response& res) {
        res.set_content(R"({"token":"abc"})", "application/json");
    });
    http.start();
    ns::LogCapture capture;
    Endpoint endpoint(
        http.url("/token?v=1"), RequestMethod::get,
        HTTPHeaderFields{
            {"Accept", "application/json"}, {"Authorization", "Bearer s3cr3t"}, {"X-Api-Key", "k"}},
        std::nullopt);
    ASSERT_TRUE(await(network.sendRequest<AuthTokenModel>(endpoint)));
    const std::string host = "127.0.0.1";
    EXPECT_THAT(capture.lines(),
                ::testing::ElementsAre(
                    NetworkLogger::kRequestBanner,
                    http.url("/token?v=1") + " \n\n\nGET /token?v=1 HTTP/1.1 \n\nHOST: " + host +
                        "\nAccept: application/json \nAuthorization: <redacted> \nX-Api-Key: <redacted> \n",
                    NetworkLogger::kEndBanner));
}

TEST_F(NetworkTest, the_scheme_is_matched_in_any_letter_case_and_a_refused_redirect_is_a_failed_transfer) {
    testing::LoopbackHttpServer http;
    http.server().Get("/token", [](const httplib::Request&, httplib::Response& res) {
        res.set_content(R"({"token":"abc"})", "application/json");
    });
    http.server().Get("/elsewhere", [](const httplib::Request&, httplib::Response& res) {
        res.set_redirect("ftp://127.0.0.1/token");
    });
    http.server().Get("/file", [](const httplib::Request&, httplib::Response& res) {
        res.set_redirect("file:///etc/passwd");
    });
    http.start();
    const std::string hostPart = http.url().substr(std::string("http").size());  // "://127.0.0.1:port"
    for (const std::string scheme : {"HTTP", "Http", "hTtP"}) {
        auto result = await(network.sendRequest<AuthTokenModel>(get(scheme + hostPart + "/token")));
        ASSERT_TRUE(result) << scheme;
        EXPECT_EQ(result.value().token, "abc");
    }
    for (const std::string path : {"/elsewhere", "/file"}) {
        auto result = await(network.sendRequest<AuthTokenModel>(get(http.url(path))));
        ASSERT_FALSE(result) << path;
        EXPECT_EQ(result.error(), RequestError::unknown) << path;
        const auto raw = ns::HttpTransport::get(http.url(path));
        EXPECT_EQ(raw.failure, ns::HttpFailure::redirectRefused) << path;
    }
}

TEST(NetworkLoggerSecrets, the_request_dump_hides_secrets_wherever_they_stand) {
    URLRequest request;
    request.url = "https://alice:pa55word@api.example/v1/login?user=bob&access_token=T0KEN&Signature=S1G&"
                  "x-api-key=K3Y&page=2&client%5Fsecret=SECR3T#top";
    request.httpMethod = "POST";
    request.setValue("Bearer B3ARER", "Authorization");
    request.httpBody =
        R"({"username":"bob","password":"PW0RD","nested":{"refreshToken":"R3FRESH","note":"keep"},"list":[{"apiKey":"AK3Y"}]})";
    const std::string dump = NetworkLogger::requestDump(request);
    for (const char* secret : {"alice", "pa55word", "T0KEN", "S1G", "K3Y", "SECR3T", "B3ARER", "PW0RD", "R3FRESH", "AK3Y"}) {
        EXPECT_EQ(dump.find(secret), std::string::npos) << secret << " in\n" << dump;
    }
    for (const char* kept : {"api.example", "/v1/login", "user=bob", "page=2", "\"username\":\"bob\"", "\"note\":\"keep\"",
                             "access_token=<redacted>", "client_secret=<redacted>", "\"password\":\"<redacted>\""}) {
        EXPECT_NE(dump.find(kept), std::string::npos) << kept << " missing in\n" << dump;
    }
    EXPECT_EQ(dump.rfind("https://<redacted>@api.example/v1/login?user=bob&access_token=<redacted>&", 0), 0u) << dump;

    // Nothing to hide: the dump is as before, body text included byte for byte.
    URLRequest plain;
    plain.url = "http://h/p?x=1";
    plain.httpMethod = "POST";
    plain.httpBody = R"({"a": "b"})";
    EXPECT_EQ(NetworkLogger::requestDump(plain), "http://h/p?x=1 \n\n\nPOST /p?x=1 HTTP/1.1 \n\nHOST: h\n\n {\"a\": \"b\"}");
    // A URL that cannot be parsed still has its secrets hidden.
    EXPECT_EQ(NetworkLogger::redactedURL("http://u:p@exa mple/p?token=a%26b&q=1"),
              "http://<redacted>@exa mple/p?token=<redacted>&q=1");
}

TEST(NetworkLoggerSecrets,
     secrets_in_bodies_the_json_reader_refuses_in_signing_headers_and_in_fragments_are_hidden) {
    const std::string deep = std::string(70, '[') + std::string(70, ']');
    struct Case {
        std::string what;
        std::string url;
        HTTPHeaderFields headers;
        std::optional<std::string> body;
        std::vector<std::string> secrets;  // never in the dump
        std::vector<std::string> shown;    // in the dump
    };
    const std::vector<Case> table = {
        {"JSON nested too deeply",
         "http://h/t",
         {},
         R"({"deep":)" + deep + R"(,"client_secret":"S3CR3T","id":"app"})",
         {"S3CR3T"},
         {R"("client_secret":"<redacted>")", R"("id":"app")"}},
        {"JSON with trailing text",
         "http://h/t",
         {},
         R"({"password": "PW0RD", "user": "bob"} and more)",
         {"PW0RD"},
         {R"("password": "<redacted>")", R"("user": "bob")", "and more"}},
        {"a secret member holding a list, a number and an escaped name",
         "http://h/t",
         {},
         R"({"apiKey": [1, "AK3Y", {"x": "]"}], "refresh_token": 4242, "client\u005fsecret": "ESC4PED",})",
         {"AK3Y", "4242", "ESC4PED"},
         {R"("apiKey": "<redacted>")", R"("refresh_token": "<redacted>")"}},
        {"a form",
         "http://h/t",
         {},
         "grant_type=client_credentials&client_secret=F0RM&client_id=app",
         {"F0RM"},
         {"grant_type=client_credentials&client_secret=<redacted>&client_id=app"}},
        {"a secret outside any quotes",
         "http://h/t",
         {},
         R"({client_secret: UNQU0TED})",
         {"UNQU0TED"},
         {"<body not shown: 25 bytes>"}},
        {"an unclosed secret member",
         "http://h/t",
         {},
         R"({"x": 1, "token": "UNCL0SED)",
         {"UNCL0SED"},
         {R"("token": "<redacted>")"}},
        {"plain text", "http://h/t", {}, "hello, world", {}, {"\n hello, world"}},
        {"signing and key headers",
         "http://h/t",
         {{"X-Amz-Signature", "S1GNED"}, {"X-Access-Key", "ACC3SS"}, {"Accept", "*/*"}},
         std::nullopt,
         {"S1GNED", "ACC3SS"},
         {"X-Amz-Signature: <redacted> ", "X-Access-Key: <redacted> ", "Accept: */* "}},
        {"a fragment",
         "https://h/cb?state=1#access_token=FR4G&token_type=bearer&expires_in=3600",
         {},
         std::nullopt,
         {"FR4G"},
         {"#access_token=<redacted>&token_type=<redacted>&expires_in=3600", "state=1"}},
    };
    for (const auto& c : table) {
        SCOPED_TRACE(c.what);
        URLRequest request;
        request.url = c.url;
        request.httpMethod = "POST";
        for (const auto& [name, value] : c.headers) request.setValue(value, name);
        request.httpBody = c.body;
        const std::string dump = NetworkLogger::requestDump(request);
        for (const auto& secret : c.secrets)
            EXPECT_EQ(dump.find(secret), std::string::npos) << secret << " in\n" << dump;
        for (const auto& shown : c.shown)
            EXPECT_NE(dump.find(shown), std::string::npos) << shown << " missing in\n" << dump;
    }
    // The response dump hides the same header fields and fragment values.
    const std::string response = NetworkLogger::responseDump(
        HTTPURLResponse{"http://h/t#id_token=R3SP", 200, {{"X-Access-Key", "K3Y"}}}, std::nullopt,
        std::nullopt);
    EXPECT_EQ(response.find("R3SP"), std::string::npos) << response;
    EXPECT_EQ(response.find("K3Y"), std::string::npos) << response;
}

TEST(TokenServiceTest, defaults_to_plain_http_on_port_3001_and_can_be_set) {
    const TokenService defaults;
    EXPECT_EQ(defaults.url(), "http://127.0.0.1:3001/token");
    const Endpoint e = defaults.endpoint();
    EXPECT_EQ(e.method, RequestMethod::get);
    EXPECT_FALSE(e.header);
    EXPECT_FALSE(e.body);

    TokenService secure{"https", "tokens.example.com", 8443, "/token"};
    TokenService::setShared(secure);
    EXPECT_EQ(TokenService::shared().url(), "https://tokens.example.com:8443/token");
    TokenService::setShared(TokenService{});
    TokenService loopback6;
    loopback6.host = "::1";
    EXPECT_EQ(loopback6.url(), "http://[::1]:3001/token");
}

}  // namespace
}  // namespace wyvo
