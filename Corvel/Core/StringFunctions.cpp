/*
 * Works on raw zero-terminated texts, turning null input into a defined result in most helpers.
 * The searches take their bounds from SafeStrLen and answer with an index or -1. The parsers hold
 * the thread in the C locale just around the library call and return the characters consumed,
 * where 0 means out is untouched. WildcardMatch scans forward and remembers only the last star for
 * retries.
 */
#include "Corvel/Core/StringFunctions.h"

#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "Corvel/Core/Private/CCLocaleScope.h"

namespace Corvel {
namespace Core {

int SafeStrLen(char const* s) { return s != nullptr ? static_cast<int>(std::strlen(s)) : 0; }

bool StrEqual(char const* a, char const* b)
{
  if (a != nullptr && b != nullptr)
    return std::strcmp(a, b) == 0;
  // Null and an empty text are different here, although SafeStrLen gives 0 for both.
  return a == nullptr && b == nullptr;
}

void ToUpperFirst(char* s)
{
  if (s != nullptr && s[0] != '\0')
    s[0] = ToUpperAscii(s[0]);
}

void ToUpper(char* s)
{
  if (s == nullptr)
    return;
  for (; *s != '\0'; ++s)
    *s = ToUpperAscii(*s);
}

int StrFindChar(char const* s, char c, int start)
{
  if (s == nullptr)
    return -1;
  const int length = SafeStrLen(s);
  if (start > length)
    return -1;
  // The bound includes index length, so searching for the zero character gives the text's length.
  for (int i = start < 0 ? 0 : start; i <= length; ++i)
    if (s[i] == c)
      return i;
  return -1;
}

int StrFind(char const* s, char const* needle, int start)
{
  if (SafeStrLen(s) <= start || needle == nullptr)
    return -1;
  if (start < 0)
    start = 0;
  char const* found = std::strstr(s + start, needle);
  return found != nullptr ? static_cast<int>(found - s) : -1;
}

int StrSpanExcluding(char const* s, char const* set, int start)
{
  if (SafeStrLen(s) <= start)
    return -1;
  if (start < 0)
    start = 0;
  // Counted from start, unlike StrFind's result: "ab,cd" with set "," and start 1 gives 1.
  return static_cast<int>(std::strcspn(s + start, set != nullptr ? set : ""));
}

int StrReverseFindChar(char const* s, char c, int start)
{
  if (s == nullptr)
    return -1;
  const int length = SafeStrLen(s);
  const int from = (start > length || start < 1) ? length : start;
  for (int i = from; i >= 0; --i)
    if (s[i] == c)
      return i;
  return -1;
}

int StrToInt(char const* s, int& out, int base)
{
  // strtol may leave end unset for a base it rejects, and the subtraction below needs it.
  if (s == nullptr || (base != 0 && (base < 2 || base > 36)))
    return 0;
  char* end = nullptr;
  long value;
  {
    Private::CCLocaleScope cLocale;
    value = std::strtol(s, &end, base);
  }
  const int consumed = static_cast<int>(end - s);
  // Out-of-range numbers saturate instead of wrapping: "3000000000" gives INT_MAX, never a negative.
  if (consumed > 0)
    out = value > INT_MAX ? INT_MAX : (value < INT_MIN ? INT_MIN : static_cast<int>(value));
  return consumed;
}

int StrToDouble(char const* s, double& out)
{
  if (s == nullptr)
    return 0;
  char* end = nullptr;
  double value;
  {
    // Under a decimal-comma locale strtod would stop "1.5" after the 1.
    Private::CCLocaleScope cLocale;
    value = std::strtod(s, &end);
  }
  const int consumed = static_cast<int>(end - s);
  if (consumed > 0)
    out = value;
  return consumed;
}

bool WildcardMatch(char const* text, char const* pattern, bool caseSensitive, char terminator)
{
  if (text == nullptr)
    text = "";
  if (pattern == nullptr)
    pattern = "";
  auto ends = [terminator](char c) { return c == '\0' || c == terminator; };
  auto same = [caseSensitive](char a, char b) {
    return caseSensitive ? a == b : ToLowerAscii(a) == ToLowerAscii(b);
  };

  int s = 0;
  int p = 0;
  int m = -1; // pattern position behind the last star
  int b = -1; // text position from which that star is retried
  for (;;)
  {
    if (ends(text[s]))
    {
      while (pattern[p] == '*' && !ends(pattern[p]))
        ++p;
      if (ends(pattern[p]))
        return true;
      // A failed pass restarts behind the last star, first at b itself, then one character later
      // each time. "aaab" against "*aab" fails at s = 4, fails again from 0 and matches from 1.
      if (b < 0 || ends(text[b]))
        return false;
      p = m;
      s = b;
      b = b + 1;
      continue;
    }
    const char t = text[s];
    for (;;)
    {
      const char c = pattern[p];
      if (!ends(c) && same(t, c))
      {
        ++p;
        ++s;
        break;
      }
      if (c == '*' && !ends(c))
      {
        if (ends(pattern[p + 1]))
          return true;
        m = p + 1;
        b = s;
        p = p + 1;
        continue; // compare t again
      }
      if (m < 0)
        return false;
      // After a partial match t may itself begin a new one: for "aab" and "*ab" the second a fails
      // against b, but moves p to 2.
      if (p != m)
      {
        p = m;
        if (same(t, pattern[m]))
          p = m + 1;
      }
      ++s;
      break;
    }
  }
}

// Looks as far as the zero, whatever terminator WildcardMatch is given.
bool HasWildcard(char const* s) { return s != nullptr && std::strchr(s, '*') != nullptr; }

} // namespace Core
} // namespace Corvel
