#pragma once
// What one read found at a path: the node's key and its value as plain data (a dictionary for a keyed
// node, an array for a list, numbers, strings, booleans; null when nothing is stored there).
#include <string>
#include <vector>

#include "platform/foundation/Value.hpp"

namespace wyvo {

class DataSnapshot {
  public:
    DataSnapshot(std::string key, ns::Value value) : key_(std::move(key)), value_(std::move(value)) {}

    // The last segment of the path that was read; "" for the root.
    const std::string& key() const { return key_; }
    bool exists() const { return !value_.isNull(); }
    const ns::Value& value() const { return value_; }

    // The child nodes in ascending byte order of their keys (list elements are keyed "0", "1", ...
    // and sort as text, so "10" comes before "2"). A node without children has none.
    std::vector<DataSnapshot> children() const;

  private:
    std::string key_;
    ns::Value value_;
};

}  // namespace wyvo
