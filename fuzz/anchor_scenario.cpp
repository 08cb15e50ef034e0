// Fuzz target: the simulated cloud-anchor service's scenario files (JSON).
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "services/cloud-anchors/CloudAnchorScenario.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    try {
        (void)wyvo::CloudAnchorScenario::fromJSON(std::string_view(reinterpret_cast<const char*>(data), size));
    } catch (const wyvo::CloudAnchorScenarioError&) {
        // refused with a clear message: what bad input should get
    }
    return 0;
}
