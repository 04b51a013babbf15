#pragma once
// AudioInitSettings: the host's audio set-up that the plug-in shell and the slot action hand to plug-in
// slot values (sample rate, block size, channel and bus counts). The record belongs to the DSP framework;
// the hosting code names it here.

#include "Corvel/Audio/DSP/IAudioInit.h"

namespace Corvel {
namespace Audio {
namespace Plugin {

using DSP::AudioInitSettings;

} // namespace Plugin
} // namespace Audio
} // namespace Corvel
