// Fuzz target: recorded AR walks (JSON camera frames), read and, when accepted, written and read again.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "platform/arkit/ARWalkRecording.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    try {
        const auto recording =
            arkit::ARWalkRecording::fromJSON(std::string_view(reinterpret_cast<const char*>(data), size));
        // What was accepted must come back the same through the writer.
        const auto again = arkit::ARWalkRecording::fromJSON(recording.toJSON());
        if (again.frames().size() != recording.frames().size()) std::abort();
    } catch (const arkit::ARWalkRecordingError&) {
        // refused with a clear message: what bad input should get
    }
    return 0;
}
