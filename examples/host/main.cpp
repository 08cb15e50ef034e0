// The example host: what an application embedding the SDK does, run on the sample data.
#include <cstdio>

int main() {
    std::printf("WyvoARKit %s\n", WYVO_VERSION);
    std::printf("Built so far:\n");
    std::printf("  - platform base: dynamic values, text and number rules, scanner, notifications,\n"
                "    run loop with timers on an injectable clock, background queue, log capture\n");
    std::printf("  - geometry: points, rects, affine transforms, paths with exact bounds and fill rules\n");
    std::printf("  - shape and icon styles, hexadecimal colours, render-kit utilities\n");
    return 0;
}
