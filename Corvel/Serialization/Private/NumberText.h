#pragma once
// Number texts of the data objects: integers in decimal, floating-point values with a given number of
// significant digits by the %g rules. std::to_chars ignores the process locale, so the texts are the C
// locale's whatever locale the host has set.

#include <charconv>
#include <cstddef>
#include <system_error>
#include <type_traits>

namespace Corvel {
namespace Serialization {
namespace Private {

// Room for any number text FormatNumber writes, with its terminating zero.
const int kNumberTextCapacity = 64;

// Writes value into buffer with a terminating zero (precision is used for floating-point values only);
// false when it does not fit.
template <class T>
bool FormatNumber(T value, int precision, char* buffer, std::size_t capacity)
{
  std::to_chars_result result;
  if constexpr (std::is_floating_point<T>::value)
    result = std::to_chars(buffer, buffer + capacity - 1, value, std::chars_format::general, precision);
  else
    result = std::to_chars(buffer, buffer + capacity - 1, value);
  if (result.ec != std::errc())
    return false;
  *result.ptr = '\0';
  return true;
}

} // namespace Private
} // namespace Serialization
} // namespace Corvel
