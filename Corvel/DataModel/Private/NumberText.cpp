/*
 * Checks a printf format and prints one double with it into a fixed buffer. PrintNumber runs each
 * format through IsValidValueFormat first, so that snprintf meets exactly one conversion for its
 * one double argument.
 */
#include "Corvel/DataModel/Private/NumberText.h"

#include <clocale>
#include <cstdio>
#include <cstring>
#include <locale.h>

#include "Corvel/Core/Private/CCLocaleScope.h"

namespace Corvel {
namespace DataModel {
namespace Private {

namespace {

constexpr int kMaxFieldDigits = 2;

bool IsDigit(char c)
{
  return c >= '0' && c <= '9';
}

// Skips at most kMaxFieldDigits digits; false when there are more.
bool SkipField(char const*& p)
{
  int digits = 0;
  while (IsDigit(*p))
  {
    // The third digit fails, so "%12f" passes and "%123f" does not.
    if (++digits > kMaxFieldDigits)
      return false;
    ++p;
  }
  return true;
}

} // namespace

bool IsValidValueFormat(char const* format)
{
  if (format == nullptr)
    return false;
  int conversions = 0;
  for (char const* p = format; *p != '\0'; ++p)
  {
    if (*p != '%')
      continue;
    ++p;
    // p stands on the second percent sign here, and the loop's own step moves past it.
    if (*p == '%')
      continue;
    if (++conversions > 1)
      return false;
    while (*p != '\0' && std::strchr("-+ #0", *p) != nullptr)
      ++p;
    if (!SkipField(p))
      return false;
    if (*p == '.')
    {
      ++p;
      if (!SkipField(p))
        return false;
    }
    if (*p == 'l')
      ++p;
    // strchr also finds the terminator, so without the first test "%5" would pass and the loop
    // would step beyond the end.
    if (*p == '\0' || std::strchr("fFeEgGaA", *p) == nullptr)
      return false;
  }
  return conversions == 1;
}

void PrintNumber(char (&buffer)[kNumberTextSize], char const* format, double value)
{
  buffer[0] = '\0';
  if (!IsValidValueFormat(format))
    format = kDefaultValueFormat;
  // Must stay alive across the snprintf call, whose decimal separator follows the locale.
  Core::Private::CCLocaleScope cLocale;
#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
#endif
  const int length = std::snprintf(buffer, sizeof(buffer), format, value);
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif
  if (length < 0)
    buffer[0] = '\0';
}

} // namespace Private
} // namespace DataModel
} // namespace Corvel
