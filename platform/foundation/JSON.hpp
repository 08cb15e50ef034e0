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
//
// The memory a document takes is bounded: the reader counts it as it builds (every container, member slot,
// long text and the room a growing list keeps) and refuses a text whose document would take more than
// kJSONMaxDataPerTextByte times its size (or kJSONMinDataBudget for a small text), before that memory is
// taken. Running out of memory while reading ends in an error as well: the partial document is freed
// without taking memory.
#include <cstddef>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

namespace ns {

// Arrays and objects nested deeper than this are refused. The outermost container is level 1.
inline constexpr std::size_t kJSONMaxDepth = 64;

// The memory a document may take: this many times the bytes of its text, and at least kJSONMinDataBudget.
inline constexpr std::size_t kJSONMaxDataPerTextByte = 10;
inline constexpr std::size_t kJSONMinDataBudget = std::size_t{1} << 20;
// The error of a read that ran out of memory.
inline constexpr const char* kJSONOutOfMemory = "JSON document too large for the memory available";

// The most memory the document read from a text of that many bytes may take.
std::size_t jsonDataBudget(std::size_t textBytes);

// The document, or nothing and the reason in `error` ("JSON nested deeper than 64 levels",
// "malformed JSON: [json.exception.parse_error.101] ...", "JSON too large to read: its data would take
// more than 10.0 MB of memory, over 10 times the 1.0 MB of its text", kJSONOutOfMemory). Never throws.
// Instantiated for nlohmann::json and nlohmann::ordered_json.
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

// Empties the containers of a document (a container is left empty, a scalar as it is) without taking memory,
// as nlohmann's destructor would not: for freeing a document where memory may have run out. It goes one
// call deeper for each level of nesting, so it is meant for documents within the reader's depth limit.
void releaseJSON(nlohmann::ordered_json& json) noexcept;
void releaseJSON(nlohmann::json& json) noexcept;

// For tests: while one lives, the reader on this thread throws std::bad_alloc as the memory its document
// takes passes `failPastBytes`, as if the memory ran out there.
class JSONMemoryFaultForTesting {
  public:
    explicit JSONMemoryFaultForTesting(std::size_t failPastBytes);
    ~JSONMemoryFaultForTesting();
    JSONMemoryFaultForTesting(const JSONMemoryFaultForTesting&) = delete;
    JSONMemoryFaultForTesting& operator=(const JSONMemoryFaultForTesting&) = delete;

  private:
    std::size_t before_;
};

// The nesting depth of a document (0 for a scalar), counted without recursion.
std::size_t jsonDepth(const nlohmann::ordered_json& json);

}  // namespace ns
