#pragma once
// A list of names read out of an options dictionary.
#include <string>
#include <string_view>
#include <vector>

#include "platform/foundation/Value.hpp"

namespace wyvo {

// The texts of the array under `key` (entries that are not text are left out) replace `names`; without an
// array under the key, `names` stays as it is.
inline void readNames(const ns::Dict& options, std::string_view key, std::vector<std::string>& names) {
    const ns::Value* value = options.find(key);
    if (!value || !value->asArray()) return;
    names.clear();
    for (const ns::Value& entry : *value->asArray())
        if (const std::string* name = entry.asString()) names.push_back(*name);
}

}  // namespace wyvo
