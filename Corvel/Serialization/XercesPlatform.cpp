#include "Corvel/Serialization/XercesPlatform.h"

#include <xercesc/util/PlatformUtils.hpp>

namespace Corvel {
namespace Serialization {
namespace {

class CXercesInitializer
{
public:
  CXercesInitializer()
  {
    try
    {
      xercesc::XMLPlatformUtils::Initialize();
      mInitialized = true;
    }
    catch (...)
    {
    }
  }
  ~CXercesInitializer()
  {
    if (mInitialized)
      xercesc::XMLPlatformUtils::Terminate();
  }
  bool IsInitialized() const { return mInitialized; }

private:
  bool mInitialized = false;
};

} // namespace

bool EnsureXercesInitialized()
{
  // A function-local static: constructed once, thread-safely, on first use.
  static CXercesInitializer sInitializer;
  return sInitializer.IsInitialized();
}

} // namespace Serialization
} // namespace Corvel
