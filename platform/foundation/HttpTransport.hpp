#pragma once
// A small blocking HTTP client (libcurl): any method with header fields and a body, time limits, the status, the
// reply's header fields and body, and an error text when no reply came. It writes nothing to the log,
// so credentials in header fields never reach it. Safe to use from several threads at once.
#include <cstddef>
#include <string>
#include <utility>
#include <vector>

namespace ns {

struct HttpRequest {
    std::string method = "GET";  // an HTTP method token: "GET", "POST", "PUT", "DELETE", ...
    std::string url;             // http:// or https:// only (any letter case); redirects follow these only
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;                    // sent when not empty, and always with POST
    double timeoutSeconds = 30;          // whole transfer
    double connectTimeoutSeconds = 10;   // connection set-up
    std::size_t maxBodyBytes = 256u << 20;  // a longer reply fails; one that declares a longer body (its
                                            // Content-Length) fails before any of it is read
};

// Why no reply came.
enum class HttpFailure {
    none,
    invalidRequest,  // bad method, URL (not http/https) or header field; nothing was sent
    cannotConnect,   // name look-up or connection failed
    timedOut,
    notHttpReply,    // the peer answered, but not in HTTP
    tooLarge,        // the reply passed maxBodyBytes, or the memory available
    redirectRefused, // a redirect to a scheme other than http or https
    other,
};

struct HttpResponse {
    long status = 0;  // 0 when no reply came
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;
    std::string error;  // empty when a reply came
    HttpFailure failure = HttpFailure::none;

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
