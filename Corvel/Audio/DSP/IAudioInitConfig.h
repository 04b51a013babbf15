#pragma once
// IAudioInitConfig: adjusts the audio set-up record a plug-in slot proposes before it initialises its
// hosted plug-in (channel counts and the bus layout to ask for). Slot values obtain one by name,
// "AudioInitConfig", from the factory their owner publishes, and own it.

#include "Corvel/Audio/DSP/IAudioInit.h"
#include "Corvel/Audio/DSP/IProcessInfo.h"

namespace Corvel {
namespace Audio {
namespace DSP {

class IAudioInitConfig
{
public:
  // "{A0BE585B-1E48-4115-926B-735420DD2024}"
  static char const* const kInterfaceID;

  // Returns proposed adjusted to the plug-in whose I/O description is plugin; proposed is not changed.
  virtual AudioInitSettings AdjustInitInfo(IProcessInfo const& plugin, AudioInitSettings const& proposed) const = 0;
  virtual ~IAudioInitConfig() {}
};

} // namespace DSP
} // namespace Audio
} // namespace Corvel
