#include "services/realtime-db/DataSnapshot.hpp"

#include <algorithm>

namespace wyvo {

const ns::Value& DataSnapshot::value() const {
    static const ns::Value null;
    return node_ ? *node_ : null;
}

std::vector<DataSnapshot> DataSnapshot::children() const {
    std::vector<DataSnapshot> out;
    if (!node_) return out;
    if (const ns::Dict* dict = node_->asDict()) {
        out.reserve(dict->size());
        for (const auto& [key, child] : *dict) {
            if (!child.isNull()) out.push_back(DataSnapshot(key, data_, &child));
        }
    } else if (const ns::Array* array = node_->asArray()) {
        out.reserve(array->size());
        for (std::size_t i = 0; i < array->size(); ++i) {
            if (!(*array)[i].isNull()) out.push_back(DataSnapshot(std::to_string(i), data_, &(*array)[i]));
        }
    }
    std::stable_sort(out.begin(), out.end(),
                     [](const DataSnapshot& a, const DataSnapshot& b) { return a.key() < b.key(); });
    return out;
}

}  // namespace wyvo
