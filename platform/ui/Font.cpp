/*
 * Asks fontconfig whether it lists a family by building a pattern that holds only the family name
 * and listing the fonts that match it. fontWithName runs that check on the family part of a full
 * name before making the font.
 */
#include "platform/ui/Font.hpp"

#include <fontconfig/fontconfig.h>

#include <memory>
#include <mutex>
#include <string>

#include "platform/graphics/CairoContext.hpp"

namespace ui {

bool Font::familyIsInstalled(std::string_view family) {
    if (family.empty()) return false;
    static std::mutex mutex;  // fontconfig's default configuration is shared
    std::lock_guard lock(mutex);
    const std::string name(family);
    // Each fontconfig object is held with its destroy function, so every return path frees what
    // was created.
    std::unique_ptr<FcPattern, decltype(&FcPatternDestroy)> pattern(FcPatternCreate(), &FcPatternDestroy);
    std::unique_ptr<FcObjectSet, decltype(&FcObjectSetDestroy)> objects(FcObjectSetBuild(FC_FAMILY, nullptr),
                                                                         &FcObjectSetDestroy);
    if (!pattern || !objects) return false;
    FcPatternAddString(pattern.get(), FC_FAMILY, reinterpret_cast<const FcChar8*>(name.c_str()));
    // Family names in a pattern match whatever their letter case.
    std::unique_ptr<FcFontSet, decltype(&FcFontSetDestroy)> fonts(
        FcFontList(nullptr, pattern.get(), objects.get()), &FcFontSetDestroy);
    // A failed query and an empty list both read as not installed.
    return fonts && fonts->nfont > 0;
}

std::optional<Font> Font::fontWithName(std::string_view name, double pointSize) {
    // Only the family part given by cg::fontRequestForName is checked. The font keeps the whole
    // name, style suffix included.
    if (name.empty() || !familyIsInstalled(cg::fontRequestForName(name).family)) return std::nullopt;
    return Font(std::string(name), pointSize);
}

}  // namespace ui
