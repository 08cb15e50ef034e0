#pragma once
// An HTTP request as the HTTP client builds it and the network logger prints it, and the HTTP response
// that comes back. Header fields keep the order in which they were set.
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace wyvo {

using HTTPHeaderFields = std::vector<std::pair<std::string, std::string>>;

struct URLRequest {
    std::optional<std::string> url;         // the URL in absolute text form
    std::optional<std::string> httpMethod;  // "GET", "POST", ...
    HTTPHeaderFields allHTTPHeaderFields;
    std::optional<std::string> httpBody;       // bytes
    double timeoutInterval = 60;               // seconds
    std::optional<std::size_t> maxReplyBytes;  // a longer reply fails as it passes this size

    // Sets one header field: a field of the same name (any letter case) keeps its place and takes the
    // value; a new name is appended.
    void setValue(std::string value, std::string_view field);
};

struct HTTPURLResponse {
    std::optional<std::string> url;
    long statusCode = 0;
    HTTPHeaderFields allHeaderFields;
};

}  // namespace wyvo
