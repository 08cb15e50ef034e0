#pragma once
// Reading numbers from text and printing them, by the platform's lenient rules, always in the C locale.
//
// Reading: leading whitespace and newlines are skipped, then an optional sign, digits, a fraction and an
// exponent are taken; whatever follows is ignored. Text without a number reads as 0. Nothing here throws.
#include <cstddef>
#include <string>
#include <string_view>

namespace ns {

// Integer part only ("12.7" → 12); clamped to the int range.
int intValue(std::string_view text);
// As intValue, over the long long range.
long long longLongValue(std::string_view text);
// Overflow gives ±infinity, underflow 0. "inf" and "nan" are not numbers here.
double doubleValue(std::string_view text);
float floatValue(std::string_view text);
// True when the text (after blanks, an optional sign and zeros) starts with Y, y, T, t or a digit 1–9.
bool boolValue(std::string_view text);

// printf "%f": six fixed decimals ("0.100000"); "nan", "inf", "-inf" for the non-finite values.
std::string formatF(double value);
// The text of a number as the platform prints it: integers without a fraction ("3"), otherwise the
// shortest text that reads back to the same double ("0.5", "0.1"); exponent form ("1e+20", "1e-05")
// outside 1e-4 ≤ |value| < 1e17.
std::string numberDescription(double value);
// The platform's float text, printf "%0.7g" in the C locale: seven significant digits, trailing zeros
// dropped ("100.5", "40", "0.3333333", "1.234568e+07"); "nan", "inf", "-inf" for the non-finite values.
std::string floatDescription(float value);

// Building blocks for Scanner: read a number at the very start of `text` (no blanks skipped). They return
// the bytes taken, 0 when no number starts there (then `out` is 0).
std::size_t parseDoublePrefix(std::string_view text, double& out);
std::size_t parseFloatPrefix(std::string_view text, float& out);
std::size_t parseIntegerPrefix(std::string_view text, long long& out);  // clamped to long long

}  // namespace ns
