#pragma once
// A small blocking HTTP client (libcurl): GET and POST with header fields, time limits, the status, the
// reply's header fields and body, and an error text when no reply came. It writes nothing to the log,
// so credentials in header fields never reach it. Safe to use from several threads at once.
#include <cstddef>
#include <string>
#include <utility>
#include <vector>

namespace ns {

struct HttpRequest {
    std::string method = "GET";  // "GET" or "POST"
    std::string url;             // http:// or https:// only
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;                    // sent with POST
    double timeoutSeconds = 30;          // whole transfer
    double connectTimeoutSeconds = 10;   // connection set-up
    std::size_t maxBodyBytes = 256u << 20;  // a longer reply fails
};

struct HttpResponse {
    long status = 0;  // 0 when no reply came
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;
    std::string error;  // empty when a reply came

    bool ok() const { return error.empty() && status >= 200 && status < 300; }
    // The first header field of that name (any letter case), or "".
    std::string header(const std::string& name) const;
};

class HttpTransport {
public:
    static HttpResponse perform(const HttpRequest& request);
    static HttpResponse get(const std::string& url, std::vector<std::pair<std::string, std::string>> headers = {},
                            double timeoutSeconds = 30);
    static HttpResponse post(const std::string& url, std::string body,
                             std::vector<std::pair<std::string, std::string>> headers = {}, double timeoutSeconds = 30);
    // "Basic " and the base64 of "user:password", for an Authorization header field.
    static std::string basicAuthorization(const std::string& user, const std::string& password);
};

}  // namespace ns
