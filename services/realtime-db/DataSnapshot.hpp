#pragma once
// What one read found at a path: the node's key and its value as plain data (a dictionary for a keyed
// node, an array for a list, numbers, strings, booleans; null when nothing is stored there).
//
// A snapshot is a view: the data of a read is held once, shared by the snapshot and every child taken
// from it, so walking the children of a large node copies nothing. Children are made one at a time as a
// walk reaches them, and a look-up by key makes none but the one it finds.
#include <cstddef>
#include <iterator>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/foundation/Value.hpp"

namespace wyvo {

class DataSnapshot {
  public:
    class Children;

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
    // this snapshot's data; each is made when the walk reaches it.
    Children children() const;
    // The child at `key`: a member by its key, a list element by its decimal index ("0", "12"). When there
    // is none, a snapshot keyed `key` that does not exist.
    DataSnapshot childSnapshot(std::string_view key) const;

  private:
    DataSnapshot(std::string key, std::shared_ptr<const ns::Value> data, const ns::Value* node)
        : key_(std::move(key)), data_(std::move(data)), node_(node) {}

    std::string key_;
    std::shared_ptr<const ns::Value> data_;  // everything the read found
    const ns::Value* node_;                  // this node inside data_
};

// The children of a node as a range walked in key order. Reading an iterator's key() makes no snapshot;
// dereferencing it makes the one child it stands on.
class DataSnapshot::Children {
  public:
    class iterator {
      public:
        using iterator_category = std::input_iterator_tag;
        using value_type = DataSnapshot;
        using difference_type = std::ptrdiff_t;
        using pointer = void;
        using reference = DataSnapshot;

        iterator() = default;
        // The key of the child it stands on; valid until the iterator moves.
        std::string_view key() const;
        DataSnapshot operator*() const;
        iterator& operator++();
        iterator operator++(int) {
            iterator before = *this;
            ++*this;
            return before;
        }
        bool operator==(const iterator& other) const { return at_ == other.at_; }

      private:
        friend class Children;
        iterator(const Children* range, std::size_t at);
        const ns::Value* child() const;
        void settle();  // from at_ on, to the first child that is not null, or the end
        void step();    // to the next position in key order, or the end

        std::shared_ptr<const ns::Value> data_;
        const ns::Value* node_ = nullptr;
        std::shared_ptr<const std::vector<std::size_t>> order_;
        std::size_t at_ = kEnd;  // dictionary: the rank in key order; list: the element's index
        std::string indexText_;  // list: the decimal text of at_
        static constexpr std::size_t kEnd = static_cast<std::size_t>(-1);
    };

    iterator begin() const { return iterator(this, 0); }
    iterator end() const { return iterator(); }
    // How many children there are (a count: none is made).
    std::size_t size() const;
    bool empty() const { return begin() == end(); }

  private:
    friend class DataSnapshot;
    Children(std::shared_ptr<const ns::Value> data, const ns::Value* node);

    std::shared_ptr<const ns::Value> data_;
    const ns::Value* node_;
    // A dictionary whose keys are not in ascending order (one made in code): the positions in key order.
    std::shared_ptr<const std::vector<std::size_t>> order_;
};

}  // namespace wyvo
