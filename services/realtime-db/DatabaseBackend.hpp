#pragma once
// Where a database's data lives. A back end answers one read of a path with the value stored there
// (null when nothing is) or an error. It may answer on any thread, inside the call or later, but exactly
// once; DatabaseReference moves the answer to the main queue.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/Error.hpp"
#include "platform/foundation/Value.hpp"

namespace wyvo {

struct DatabaseReadResult {
    ns::Value value;                 // in the normal form of DatabaseJSON
    std::optional<ns::Error> error;  // set when the read failed; `value` is then null
};

class DatabaseBackend {
  public:
    virtual ~DatabaseBackend() = default;
    // `path` holds valid keys (an empty path is the root).
    virtual void read(const std::vector<std::string>& path, std::function<void(DatabaseReadResult)> done) = 0;
};

// The value at `path` inside `root`: members of dictionaries by key, elements of arrays by a decimal
// index; null when any step is missing.
ns::Value valueAtPath(const ns::Value& root, const std::vector<std::string>& path);
// The same, taking the node out of `root` instead of copying it.
ns::Value valueAtPath(ns::Value&& root, const std::vector<std::string>& path);

}  // namespace wyvo
