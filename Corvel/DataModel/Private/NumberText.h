#pragma once
// Number printing for the value/text converters: checking of value formats that come from skins, and
// printing in the C locale into a bounded buffer, whatever locale the host process has set.

namespace Corvel {
namespace DataModel {
namespace Private {

// Size of a printed number, terminator included.
constexpr int kNumberTextSize = 512;

// The format used when a value format is refused.
constexpr char const* kDefaultValueFormat = "%.2f";

// Returns whether format is a safe value format: any text ("%%" for a percent sign) around exactly one
// floating-point conversion (f, F, e, E, g, G, a, A; optional l) with the flags "-+ #0", a width and a
// precision of at most two digits each. No "*", no positional argument, no other conversion.
bool IsValidValueFormat(char const* format);

// Prints value with format (which IsValidValueFormat accepts) in the C locale into buffer, cut at
// kNumberTextSize - 1 characters.
void PrintNumber(char (&buffer)[kNumberTextSize], char const* format, double value);

} // namespace Private
} // namespace DataModel
} // namespace Corvel
