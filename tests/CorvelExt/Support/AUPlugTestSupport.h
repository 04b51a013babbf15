#pragma once
// Support for the adapter tests: an instance of the adapter linked into the test program, opened through
// its entry as a host opens a deliverable, with the user's folders in a scratch home.

#include <string>

#include "CorvelExt/AUPlugin/CAUPlug.h"
#include "PluginsFilters/TolvaneMixer/TolvaneProductDefinition.h"
#include "Platform/AudioUnit/Host/CAUBundleHost.h"

namespace AUPlugTest {

// Points the user's home at a scratch folder for the whole test program (once).
void UseScratchHome();

// A host instance of the adapter; Plug() is the adapter object once open.
class CPlugHost : public Platform::AUHost::CAUHostInstance
{
public:
  explicit CPlugHost(OSType type = kAudioUnitType_MusicEffect)
    : Platform::AUHost::CAUHostInstance(&CorvelExt::AUPlugin::CAUPlugEntry, type)
  {
    UseScratchHome();
    // The codes a host reads from the deliverable's Info.plist: the product definition's.
    SetDescription(AudioComponentDescription{type, PluginsFilters::GetComponentSubType(),
                                             PluginsFilters::GetComponentManufacturer(), 0, 0});
  }
  CorvelExt::AUPlugin::CAUPlug& Plug()
  {
    return *static_cast<CorvelExt::AUPlugin::CAUPlug*>(static_cast<ComponentBase*>(Unit()->storage));
  }
};

} // namespace AUPlugTest
