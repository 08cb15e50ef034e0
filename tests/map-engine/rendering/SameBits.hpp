#pragma once
// Numbers compared in every bit: 0 differs from -0, and a NaN equals only the same NaN.
#include <bit>
#include <cstdint>

namespace wyvo::test {

inline bool sameBits(double a, double b) { return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b); }
inline bool sameBits(float a, float b) { return std::bit_cast<std::uint32_t>(a) == std::bit_cast<std::uint32_t>(b); }

}  // namespace wyvo::test
