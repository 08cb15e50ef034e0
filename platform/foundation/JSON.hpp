#pragma once
// Reading JSON text from outside (venue documents, replies, stored records, scenario and walk files). Every
// reader of the SDK goes through here or keeps a depth limit of its own: the parse refuses nesting deeper
// than a fixed limit before anything deep is built, so that hostile input cannot exhaust the stack of
// whoever walks the document afterwards (ns::Value conversion, copies, destruction).
//
// The reader streams: it counts the depth as containers open and builds the document as it goes, so the
// time grows linearly with the text, however many members an object or elements an array holds. The
// document is what nlohmann's own parser makes of the text: key order kept for ordered documents, and of
// a repeated key the last value wins (in the place of the first).
#include <cstddef>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

namespace ns {

// Arrays and objects nested deeper than this are refused. The outermost container is level 1.
inline constexpr std::size_t kJSONMaxDepth = 64;

// The document, or nothing and the reason in `error` ("JSON nested deeper than 64 levels",
// "malformed JSON: [json.exception.parse_error.101] ..."). Never throws. Instantiated for
// nlohmann::json and nlohmann::ordered_json.
template <class Json>
std::optional<Json> parseJSONAs(std::string_view text, std::string* error = nullptr,
                                std::size_t maxDepth = kJSONMaxDepth);

extern template std::optional<nlohmann::json> parseJSONAs<nlohmann::json>(std::string_view, std::string*,
                                                                          std::size_t);
extern template std::optional<nlohmann::ordered_json> parseJSONAs<nlohmann::ordered_json>(std::string_view,
                                                                                          std::string*,
                                                                                          std::size_t);

// The same, keeping the key order of every object.
inline std::optional<nlohmann::ordered_json> parseJSON(std::string_view text, std::string* error = nullptr,
                                                       std::size_t maxDepth = kJSONMaxDepth) {
    return parseJSONAs<nlohmann::ordered_json>(text, error, maxDepth);
}

// The nesting depth of a document (0 for a scalar), counted without recursion.
std::size_t jsonDepth(const nlohmann::ordered_json& json);

}  // namespace ns
