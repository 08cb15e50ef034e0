#pragma once
// What one read found at a path: the node's key and its value as plain data (a dictionary for a keyed
// node, an array for a list, numbers, strings, booleans; null when nothing is stored there).
//
// A snapshot is a view: the data of a read is held once, shared by the snapshot and every child taken
// from it, so walking the children of a large node copies nothing.
#include <memory>
#include <string>
#include <vector>

#include "platform/foundation/Value.hpp"

namespace wyvo {

class DataSnapshot {
  public:
    DataSnapshot(std::string key, ns::Value value)
        : DataSnapshot(std::move(key), std::make_shared<const ns::Value>(std::move(value))) {}
    // A snapshot of a whole shared value.
    DataSnapshot(std::string key, std::shared_ptr<const ns::Value> data)
        : key_(std::move(key)), data_(std::move(data)), node_(data_.get()) {}

    // The last segment of the path that was read; "" for the root.
    const std::string& key() const { return key_; }
    bool exists() const { return node_ && !node_->isNull(); }
    const ns::Value& value() const;

    // The child nodes in ascending byte order of their keys (list elements are keyed "0", "1", ...
    // and sort as text, so "10" comes before "2"). A node without children has none. The children share
    // this snapshot's data.
    std::vector<DataSnapshot> children() const;

  private:
    DataSnapshot(std::string key, std::shared_ptr<const ns::Value> data, const ns::Value* node)
        : key_(std::move(key)), data_(std::move(data)), node_(node) {}

    std::string key_;
    std::shared_ptr<const ns::Value> data_;  // everything the read found
    const ns::Value* node_;                  // this node inside data_
};

}  // namespace wyvo
