// Fuzz target: an XML property list (the host's Info.plist) read into dynamic values.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "ar/data/PropertyList.hpp"
#include "platform/foundation/Log.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    ns::LogCapture quiet;
    const auto parsed = wyvo::PropertyList::read(std::string_view(reinterpret_cast<const char*>(data), size));
    if (const ns::Dict* dict = parsed.value.asDict()) {
        (void)dict->find("BASE_URL");
        (void)dict->getString("ONE_SIGNAL_APP_ID");
    }
    return 0;
}
