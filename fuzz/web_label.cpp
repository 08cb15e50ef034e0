// Fuzz target: a label document (a logo or map-label picture) read by a web label from a file, shown in
// its web view and drawn; and the view-box size of the same text read as a label's SVG.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

#include "map-engine/rendering/WyvoLabel.hpp"
#include "platform/foundation/Log.hpp"
#include "platform/foundation/RunLoop.hpp"
#include "platform/ui/GraphicsContextRecorder.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    ns::LogCapture quiet;
    const std::string text(reinterpret_cast<const char*>(data), size);
    (void)wyvo::WyvoLabel::viewBoxSize(text, size % 2 == 0);

    const auto path = std::filesystem::temp_directory_path() / ("wyvo-fuzz-label-" + std::to_string(getpid()) + ".svg");
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
    auto label = wyvo::WyvoLabel::initWithFrame(cg::Rect::make(0, 0, 60, 120), 1, {1}, std::nullopt, nullptr,
                                                path.string(), text, std::optional<ui::Font>{}, 30.0, true);
    label->loadWebLabel([](bool) {});
    label->extractViewBoxFromString("");
    ns::RunLoop::main().runUntilIdle();
    if (label->webLabel) {
        ui::GraphicsContextRecorder recorder;
        label->webLabel->displayInContext(recorder);
    }
    std::error_code ec;
    std::filesystem::remove(path, ec);
    return 0;
}
