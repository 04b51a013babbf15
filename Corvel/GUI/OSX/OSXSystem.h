#pragma once
// Small platform services: platform strings to framework strings, and loading the application object.

#include "Corvel/Core/CCharString.h"
#include "Platform/CoreFoundation/CoreFoundation.h"

namespace Corvel {
namespace GUI {
namespace Private {

// UTF-8 copy of string; false (out emptied) for a null string or a failed conversion.
bool OSXCFStringToString(CFStringRef string, Core::CCharString& out);
void OSXApplicationLoad();

} // namespace Private
} // namespace GUI
} // namespace Corvel
