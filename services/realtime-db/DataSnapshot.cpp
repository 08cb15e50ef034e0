/*
 * Implements snapshot look-ups and the walk over a node's children without copying the shared
 * data. A Children range records the node and, for a dictionary whose keys are out of order, a
 * sorted list of entry positions. Its iterator holds the same shared data and moves with step and
 * then settle, skipping null children. Dictionary entries are visited by rank in key order; list
 * elements are visited in the order of their decimal texts, which nextInTextOrder computes
 * arithmetically instead of sorting strings.
 */
#include "services/realtime-db/DataSnapshot.hpp"

#include <algorithm>
#include <charconv>
#include <numeric>

namespace wyvo {

namespace {

// A decimal index without sign or leading zeros.
bool parseIndex(std::string_view key, std::size_t& index) {
    // Rejects "" and "07". from_chars must also consume every character, so "3a" fails while "7"
    // gives index 7.
    if (key.empty() || (key.size() > 1 && key[0] == '0')) return false;
    const auto [end, error] = std::from_chars(key.data(), key.data() + key.size(), index);
    return error == std::errc() && end == key.data() + key.size();
}

// The index after `i` when the indices 0 ... last are taken in ascending order of their decimal texts
// ("0", "1", "10", "100", "11", ..., "2", ...), or nothing after the final one.
std::size_t nextInTextOrder(std::size_t i, std::size_t last, std::size_t end) {
    if (i == 0) return last >= 1 ? 1 : end;
    if (i <= last / 10) return i * 10;  // "i" is followed by "i0"
    // No longer text begins with "i": the next one up, dropping trailing nines and what passes the last.
    while (i % 10 == 9 || i + 1 > last) {
        i /= 10;
        if (i == 0) return end;
    }
    return i + 1;
}

}  // namespace

const ns::Value& DataSnapshot::value() const {
    // A snapshot whose node is missing answers with this one static null value instead of
    // dereferencing a null pointer.
    static const ns::Value null;
    return node_ ? *node_ : null;
}

DataSnapshot::Children DataSnapshot::children() const {
    return Children(data_, node_);
}

DataSnapshot DataSnapshot::childSnapshot(std::string_view key) const {
    const ns::Value* child = nullptr;
    if (const ns::Dict* dict = node_ ? node_->asDict() : nullptr) {
        child = dict->find(key);
    } else if (const ns::Array* array = node_ ? node_->asArray() : nullptr) {
        std::size_t index = 0;
        if (parseIndex(key, index) && index < array->size()) child = &(*array)[index];
    }
    // A stored null counts as absent, and the returned snapshot then drops the shared data and
    // holds nothing.
    if (child && child->isNull()) child = nullptr;
    return DataSnapshot(std::string(key), child ? data_ : nullptr, child);
}

DataSnapshot::Children::Children(std::shared_ptr<const ns::Value> data, const ns::Value* node)
    : data_(std::move(data)), node_(node) {
    const ns::Dict* dict = node_ ? node_->asDict() : nullptr;
    if (!dict) return;
    // The database keeps its dictionaries in key order; one made in code may not be.
    const auto byKey = [](const ns::Dict::Entry& a, const ns::Dict::Entry& b) { return a.first < b.first; };
    // A sorted dictionary needs no order table; the iterator then uses the rank as the entry
    // position directly.
    if (std::is_sorted(dict->begin(), dict->end(), byKey)) return;
    auto order = std::make_shared<std::vector<std::size_t>>(dict->size());
    std::iota(order->begin(), order->end(), std::size_t{0});
    std::sort(order->begin(), order->end(), [dict](std::size_t a, std::size_t b) {
        return dict->begin()[a].first < dict->begin()[b].first;
    });
    order_ = std::move(order);
}

std::size_t DataSnapshot::Children::size() const {
    std::size_t count = 0;
    if (const ns::Dict* dict = node_ ? node_->asDict() : nullptr) {
        // Null entries are not counted, matching the walk, which skips them.
        for (const auto& entry : *dict) count += entry.second.isNull() ? 0 : 1;
    } else if (const ns::Array* array = node_ ? node_->asArray() : nullptr) {
        for (const auto& element : *array) count += element.isNull() ? 0 : 1;
    }
    return count;
}

DataSnapshot::Children::iterator::iterator(const Children* range, std::size_t at)
    : data_(range->data_), node_(range->node_), order_(range->order_), at_(at) {
    settle();
}

const ns::Value* DataSnapshot::Children::iterator::child() const {
    if (const ns::Dict* dict = node_->asDict()) {
        return &dict->begin()[order_ ? (*order_)[at_] : at_].second;
    }
    return &(*node_->asArray())[at_];
}

void DataSnapshot::Children::iterator::settle() {
    std::size_t count = 0;
    if (const ns::Dict* dict = node_ ? node_->asDict() : nullptr) {
        count = dict->size();
    } else if (const ns::Array* array = node_ ? node_->asArray() : nullptr) {
        count = array->size();
    }
    // Also covers the end iterator, since kEnd exceeds any count; it keeps step from running on an
    // empty list, where size - 1 would wrap.
    if (at_ >= count) {
        at_ = kEnd;
        return;
    }
    while (at_ != kEnd && child()->isNull()) step();
    if (at_ != kEnd && node_->isArray()) {
        char text[24];
        // The key text is built here so that key() can hand out a view into indexText_, which is
        // why that view lasts only until the iterator moves.
        const auto end = std::to_chars(text, text + sizeof text, at_).ptr;
        indexText_.assign(text, end);
    }
}

void DataSnapshot::Children::iterator::step() {
    if (const ns::Dict* dict = node_->asDict()) {
        at_ = at_ + 1 < dict->size() ? at_ + 1 : kEnd;
    } else {
        at_ = nextInTextOrder(at_, node_->asArray()->size() - 1, kEnd);
    }
}

std::string_view DataSnapshot::Children::iterator::key() const {
    if (const ns::Dict* dict = node_->asDict()) return dict->begin()[order_ ? (*order_)[at_] : at_].first;
    return indexText_;
}

DataSnapshot DataSnapshot::Children::iterator::operator*() const {
    return DataSnapshot(std::string(key()), data_, child());
}

DataSnapshot::Children::iterator& DataSnapshot::Children::iterator::operator++() {
    step();
    settle();
    return *this;
}

}  // namespace wyvo
