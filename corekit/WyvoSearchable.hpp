#pragma once
// What object search reads of an object: the properties its own class declares, by name.
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace wyvo {

struct WyvoPropertyValue {
    enum class Kind { Other, Text, Array };
    Kind kind = Kind::Other;
    std::string text;                               // Kind::Text
    std::vector<std::optional<std::string>> array;  // Kind::Array: text elements, nullopt for other kinds

    static WyvoPropertyValue other() { return {}; }
    static WyvoPropertyValue ofText(std::string t) { return {Kind::Text, std::move(t), {}}; }
    static WyvoPropertyValue ofOptionalText(const std::optional<std::string>& t) {
        return t ? ofText(*t) : other();
    }
    static WyvoPropertyValue ofArray(std::vector<std::optional<std::string>> a) { return {Kind::Array, {}, std::move(a)}; }
    static WyvoPropertyValue ofTexts(const std::vector<std::string>& texts) {
        std::vector<std::optional<std::string>> a(texts.begin(), texts.end());
        return ofArray(std::move(a));
    }
};

using WyvoProperties = std::vector<std::pair<std::string, WyvoPropertyValue>>;

class WyvoSearchable {
public:
    virtual ~WyvoSearchable() = default;
    // The properties declared by the object's own class (not its base classes), in declaration order.
    virtual WyvoProperties searchableProperties() const = 0;
};

}  // namespace wyvo
