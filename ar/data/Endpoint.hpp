#pragma once
// One HTTP request as a caller describes it. Nothing is checked when it is made.
#include <cstddef>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "ar/data/RequestMethod.hpp"
#include "ar/data/URLRequest.hpp"

namespace wyvo {

struct Endpoint {
    // `header`: set on the request as a whole, in this order. `body`: sent as a flat JSON object of
    // string values, in this order.
    Endpoint(std::string url, RequestMethod method, std::optional<HTTPHeaderFields> header,
             std::optional<std::vector<std::pair<std::string, std::string>>> body)
        : url(std::move(url)), method(method), header(std::move(header)), body(std::move(body)) {}

    std::string url;
    RequestMethod method;
    std::optional<HTTPHeaderFields> header;
    std::optional<std::vector<std::pair<std::string, std::string>>> body;
    // A longer reply fails with RequestError::replyTooLarge as it passes this size; the transport's own
    // limit when unset.
    std::optional<std::size_t> maxReplyBytes;
};

}  // namespace wyvo
