#pragma once
// Test helper: switches the process to a locale whose decimal separator is a comma (for checking that
// number formatting and parsing stay in the C locale) and restores the previous locale afterwards.

#include <clocale>
#include <string>

namespace CorvelTest {

class CCommaDecimalLocale
{
public:
  CCommaDecimalLocale()
  {
    char const* previous = std::setlocale(LC_ALL, nullptr);
    mPrevious = previous != nullptr ? previous : "C";
    for (char const* name : {"de_DE.UTF-8", "de_DE.utf8", "de_DE", "fr_FR.UTF-8", "fr_FR.utf8", "fr_FR"})
    {
      if (std::setlocale(LC_ALL, name) != nullptr && std::localeconv()->decimal_point[0] == ',')
      {
        mActive = true;
        return;
      }
    }
    std::setlocale(LC_ALL, mPrevious.c_str());
  }
  ~CCommaDecimalLocale() { std::setlocale(LC_ALL, mPrevious.c_str()); }
  CCommaDecimalLocale(CCommaDecimalLocale const&) = delete;
  CCommaDecimalLocale& operator=(CCommaDecimalLocale const&) = delete;

  // True when a comma-decimal locale could be set.
  bool IsActive() const { return mActive; }

private:
  std::string mPrevious;
  bool mActive = false;
};

} // namespace CorvelTest
