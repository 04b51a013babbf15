/*
 * Copies Core Foundation strings out as UTF-8 and loads the AppKit application object.
 */
#include "Corvel/GUI/OSX/OSXSystem.h"

#include <vector>

#include "Platform/AppKit/AppKit.h"

namespace Corvel {
namespace GUI {
namespace Private {

bool OSXCFStringToString(CFStringRef string, Core::CCharString& out)
{
  if (string == nullptr)
    return false;
  // The length counts UTF-16 units, which can take several bytes each, so the buffer has the
  // worst-case size plus one byte for the terminator.
  std::vector<char> buffer(static_cast<size_t>(
      CFStringGetMaximumSizeForEncoding(CFStringGetLength(string), kCFStringEncodingUTF8) + 1));
  if (!CFStringGetCString(string, buffer.data(), static_cast<CFIndex>(buffer.size()), kCFStringEncodingUTF8))
  {
    out = Core::CCharString();
    return false;
  }
  out = Core::CCharString(buffer.data());
  return true;
}

void OSXApplicationLoad()
{
  NSApplicationLoad();
}

} // namespace Private
} // namespace GUI
} // namespace Corvel
