/*
 * Walks a path of keys down a value tree for both valueAtPath forms: one copies the node found,
 * the other moves it out of the given root.
 */
#include "services/realtime-db/DatabaseBackend.hpp"

#include <limits>

namespace wyvo {

namespace {

// A decimal index without sign or leading zeros, within the size_t range.
std::optional<std::size_t> arrayIndex(const std::string& key) {
    if (key.empty() || (key.size() > 1 && key[0] == '0')) return std::nullopt;
    std::size_t n = 0;
    for (char c : key) {
        if (c < '0' || c > '9') return std::nullopt;
        const std::size_t digit = static_cast<std::size_t>(c - '0');
        // Checked before multiplying: a key whose value would pass the size_t maximum counts as no
        // index.
        if (n > (std::numeric_limits<std::size_t>::max() - digit) / 10) return std::nullopt;
        n = n * 10 + digit;
    }
    return n;
}

}  // namespace

namespace {

const ns::Value* nodeAtPath(const ns::Value& root, const std::vector<std::string>& path) {
    const ns::Value* node = &root;
    for (const auto& key : path) {
        if (const ns::Dict* dict = node->asDict()) {
            node = dict->find(key);
        } else if (const ns::Array* array = node->asArray()) {
            const auto index = arrayIndex(key);
            node = index && *index < array->size() ? &(*array)[*index] : nullptr;
        } else {
            // A number, string or boolean has no children, so any further key makes the path
            // missing.
            node = nullptr;
        }
        if (!node) return nullptr;
    }
    return node;
}

}  // namespace

ns::Value valueAtPath(const ns::Value& root, const std::vector<std::string>& path) {
    const ns::Value* node = nodeAtPath(root, path);
    return node ? *node : ns::Value();
}

ns::Value valueAtPath(ns::Value&& root, const std::vector<std::string>& path) {
    const ns::Value* node = nodeAtPath(root, path);
    if (!node) return ns::Value();
    // node points into root, which this overload takes as a non-const rvalue, so the node is moved
    // out instead of copied.
    ns::Value out = std::move(*const_cast<ns::Value*>(node));
    return out;
}

}  // namespace wyvo
