#pragma once
// Immutable values that many layers hold alike (the colours and line settings of the shapes of one map
// class, the kind names of shapes), kept once and shared. A value is never changed once made: a layer
// that changes one gets another value, so changing one layer never changes the others. The values are
// std::shared_ptr<const T>, so layers made on a reading thread may be handed to the main thread.
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <utility>

namespace ca {

// True when the two numbers are equal in every bit (a negative zero is not a zero): what a layer draws
// with must read back exactly as it was set.
inline bool sameBits(double a, double b) {
    return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b);
}

// Values made on this thread, looked up before a new one is made, so that equal values set shape by
// shape while a map is read end up as one. A table of 64 slots: a value sits in one of the four slots
// from the one its hash picks, so a look-up compares a few hashes and at most a value or two; when all
// four are taken, the newest value takes the place of one of them in turn. `hash` must give equal values
// equal hashes; `same` tells whether two values are equal in every bit.
template <class T, class Hash, class Same>
std::shared_ptr<const T> sharedRecentValue(T&& value, Hash hash, Same same) {
    constexpr unsigned kSlotBits = 6;
    constexpr std::size_t kSlots = std::size_t{1} << kSlotBits, kWays = 4;
    struct Recent {
        std::array<std::size_t, kSlots> hashes{};
        std::array<std::shared_ptr<const T>, kSlots> values;
        std::size_t turn = 0;
    };
    thread_local Recent recent;
    const std::size_t h = hash(value);
    const std::size_t first =
        static_cast<std::size_t>((std::uint64_t{h} * 0x9E3779B97F4A7C15ull) >> (64 - kSlotBits));
    std::size_t free = kSlots;
    for (std::size_t way = 0; way < kWays; ++way) {
        const std::size_t slot = (first + way) % kSlots;
        const auto& kept = recent.values[slot];
        if (!kept) {
            if (free == kSlots) free = slot;
        } else if (recent.hashes[slot] == h && same(*kept, value)) {
            return kept;
        }
    }
    if (free == kSlots) free = (first + recent.turn++ % kWays) % kSlots;
    recent.hashes[free] = h;
    recent.values[free] = std::make_shared<const T>(std::move(value));
    return recent.values[free];
}

}  // namespace ca
