/*
 * Keeps the request's header fields in order while setting them by name, matching the name in any
 * letter case.
 */
#include "ar/data/URLRequest.hpp"

#include <algorithm>
#include <cctype>

namespace wyvo {

void URLRequest::setValue(std::string value, std::string_view field) {
    auto same = [&](const auto& entry) {
        return entry.first.size() == field.size() &&
               std::equal(field.begin(), field.end(), entry.first.begin(), [](char a, char b) {
                   return std::tolower(static_cast<unsigned char>(a)) ==
                          std::tolower(static_cast<unsigned char>(b));
               });
    };
    // Only the first field with a matching name is changed, and it keeps its spelling: setting
    // "content-type" over "Content-Type: a" leaves "Content-Type" with the new value.
    auto it = std::find_if(allHTTPHeaderFields.begin(), allHTTPHeaderFields.end(), same);
    if (it != allHTTPHeaderFields.end()) {
        it->second = std::move(value);
    } else {
        allHTTPHeaderFields.emplace_back(std::string(field), std::move(value));
    }
}

}  // namespace wyvo
