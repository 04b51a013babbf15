/*
 * Answers a plug-in's question for the host's name by converting the UTF-8 constant into the
 * interface's fixed UTF-16 buffer.
 */
#include "Corvel/Audio/VST3Host/CVST3HostApplication.h"

#include "Corvel/Audio/VST3Host/Private/VST3Strings.h"

namespace Corvel {
namespace Audio {
namespace VST3Host {

Steinberg::tresult CVST3HostApplication::getName(Steinberg::String128 name)
{
  Private::UTF8ToUTF16(kHostName, name, 128);
  return Steinberg::kResultOk;
}

} // namespace VST3Host
} // namespace Audio
} // namespace Corvel
