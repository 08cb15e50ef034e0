#pragma once
// Reading JSON text from outside (venue documents, replies, stored records). Every reader of the SDK goes
// through here or keeps a depth limit of its own: the parse refuses nesting deeper than a fixed limit
// before anything deep is built, so that hostile input cannot exhaust the stack of whoever walks the
// document afterwards (ns::Value conversion, copies, destruction).
#include <cstddef>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

namespace ns {

// Arrays and objects nested deeper than this are refused. The outermost container is level 1.
inline constexpr std::size_t kJSONMaxDepth = 64;

// The document, or nothing and the reason in `error` ("JSON nested deeper than 64 levels",
// "malformed JSON at byte 12: ..."). Never throws.
std::optional<nlohmann::ordered_json> parseJSON(std::string_view text, std::string* error = nullptr,
                                                std::size_t maxDepth = kJSONMaxDepth);

// The nesting depth of a document (0 for a scalar), counted without recursion.
std::size_t jsonDepth(const nlohmann::ordered_json& json);

}  // namespace ns
