#include "services/realtime-db/DataSnapshot.hpp"

#include <algorithm>

namespace wyvo {

std::vector<DataSnapshot> DataSnapshot::children() const {
    std::vector<DataSnapshot> out;
    if (const ns::Dict* dict = value_.asDict()) {
        for (const auto& [key, child] : *dict) {
            if (!child.isNull()) out.emplace_back(key, child);
        }
    } else if (const ns::Array* array = value_.asArray()) {
        for (std::size_t i = 0; i < array->size(); ++i) {
            if (!(*array)[i].isNull()) out.emplace_back(std::to_string(i), (*array)[i]);
        }
    }
    std::stable_sort(out.begin(), out.end(),
                     [](const DataSnapshot& a, const DataSnapshot& b) { return a.key() < b.key(); });
    return out;
}

}  // namespace wyvo
