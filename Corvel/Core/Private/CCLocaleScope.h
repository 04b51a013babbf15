#pragma once
// CCLocaleScope switches the calling thread to the C locale for its lifetime (uselocale), so that the C
// library's number formatting and parsing give the same results whatever locale the process has set.

#include <locale.h>

namespace Corvel {
namespace Core {
namespace Private {

class CCLocaleScope
{
public:
  CCLocaleScope() : mPrevious(uselocale(CLocale())) {}
  ~CCLocaleScope()
  {
    if (mPrevious != locale_t(0))
      uselocale(mPrevious);
  }
  CCLocaleScope(CCLocaleScope const&) = delete;
  CCLocaleScope& operator=(CCLocaleScope const&) = delete;

private:
  // The process-wide C locale object, created once and never freed.
  static locale_t CLocale()
  {
    static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", locale_t(0));
    return cLocale;
  }

  locale_t mPrevious;
};

} // namespace Private
} // namespace Core
} // namespace Corvel
