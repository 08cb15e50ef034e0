#pragma once
// Ranks objects by how well their text properties match a search text. The map controller offers these
// as its class operations of the same names.
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

#include "corekit/WyvoSearchable.hpp"

namespace wyvo {

class WyvoObjectSearch {
public:
    // Score of one text value against the pattern, 0 for no match. The pattern is taken literally and
    // matched without regard to letter case in any script (Unicode simple case folding, one letter for one,
    // so "ß" does not match "ss"); positions and lengths count UTF-16 units.
    static float getScoreForString(const std::string& value, const std::string& property, const std::string& pattern,
                                   const std::vector<std::string>& highRankProperties);

    // The best-matching objects, best first (ties keep the input order). The text is trimmed of spaces
    // and tabs; an empty text gives none. maxResults: 3 when absent, negative counts as 0.
    static std::vector<std::shared_ptr<const WyvoSearchable>> getObjectsInArray(
        const std::vector<std::shared_ptr<const WyvoSearchable>>& objects, const std::string& text,
        const std::optional<std::vector<std::string>>& highRankProperties, std::optional<long long> maxResults);

    // The same over a typed array, giving the same objects back with their type.
    template <class T>
        requires std::is_base_of_v<WyvoSearchable, T>
    static std::vector<std::shared_ptr<T>> getObjectsInArray(const std::vector<std::shared_ptr<T>>& objects,
                                                             const std::string& text,
                                                             const std::optional<std::vector<std::string>>& highRankProperties,
                                                             std::optional<long long> maxResults) {
        std::vector<std::size_t> order = rank(asBase(objects), text, highRankProperties, maxResults);
        std::vector<std::shared_ptr<T>> out;
        for (auto i : order) out.push_back(objects[i]);
        return out;
    }

private:
    template <class T>
    static std::vector<const WyvoSearchable*> asBase(const std::vector<std::shared_ptr<T>>& objects) {
        std::vector<const WyvoSearchable*> out;
        for (const auto& o : objects) out.push_back(o.get());
        return out;
    }
    // Indexes of the kept objects, best first.
    static std::vector<std::size_t> rank(const std::vector<const WyvoSearchable*>& objects, const std::string& text,
                                         const std::optional<std::vector<std::string>>& highRankProperties,
                                         std::optional<long long> maxResults);
};

}  // namespace wyvo
