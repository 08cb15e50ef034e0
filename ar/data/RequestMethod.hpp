#pragma once
// The HTTP methods of an endpoint. Two methods are equal when their texts are.
#include <optional>
#include <string>
#include <string_view>

namespace wyvo {

enum class RequestMethod {
    delete_,  // "DELETE" (the name `delete` is taken by the language)
    get,      // "GET"
    patch,    // "PATCH"
    post,     // "POST"
    put,      // "PUT"
};

// The method's text on the wire.
std::string rawValue(RequestMethod method);
// The method of exactly that text (case-sensitive), or nothing.
std::optional<RequestMethod> requestMethodFromRawValue(std::string_view rawValue);

}  // namespace wyvo
