/*
 * Maps each request method to its HTTP verb and back through one table, searched in order.
 */
#include "ar/data/RequestMethod.hpp"

#include <array>
#include <utility>

namespace wyvo {

namespace {

constexpr std::array<std::pair<RequestMethod, std::string_view>, 5> kMethods{{
    {RequestMethod::delete_, "DELETE"},
    {RequestMethod::get, "GET"},
    {RequestMethod::patch, "PATCH"},
    {RequestMethod::post, "POST"},
    {RequestMethod::put, "PUT"},
}};

}  // namespace

std::string rawValue(RequestMethod method) {
    for (const auto& [m, text] : kMethods) {
        if (m == method) return std::string(text);
    }
    // A method not in the table gives empty text.
    return {};
}

std::optional<RequestMethod> requestMethodFromRawValue(std::string_view rawValue) {
    for (const auto& [m, text] : kMethods) {
        // Matching is exact and case-sensitive, so "get" finds nothing.
        if (text == rawValue) return m;
    }
    return std::nullopt;
}

}  // namespace wyvo
