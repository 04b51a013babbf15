#pragma once
// A hosted plug-in taken through a band slot's calls, shared by the slot value, the module check program's
// worker and the damage campaigns, so that what the check does with a module is what the slot does:
//
//   SetUpSlotProcessor  the slot's set-up of the processor (CAudioPluginPropertyValue's file comment)
//   LiveAsASlot         blocks of silence, then of noise, processed; the state saved and set back; a
//                       bypassed block; the editor opened, given an idle call and closed in editorParent
//                       when one is given
//
// Threads: one thread, the slot's.

#include "Corvel/Audio/DSP/IAudioInit.h"
#include "Corvel/Audio/DSP/IAudioInitConfig.h"
#include "Corvel/Audio/DSP/CProcessorIOMap.h"
#include "Corvel/Audio/Plugin/IAudioPlugin.h"

namespace Corvel {
namespace Audio {
namespace PluginHost {

// Sets processor up for the settings as a slot does: the mapper's adjustment (config, when given), the
// custom map's counts, the plug-in's own channel counts, and its configuration for those counts.
void SetUpSlotProcessor(Plugin::IAudioProcessor& processor, DSP::AudioInitSettings const& settings,
                        DSP::IAudioInitConfig const* config, DSP::CProcessorIOMap const& map);

struct SSlotLife
{
  // Frames per block and the channels of the band (the streams handed to Process).
  int mMaxBlockSize = 512;
  int mChannels = 2;
  // The native view or window the plug-in's editor opens in; null: no editor step.
  void* mEditorParent = nullptr;
  // Called with each step's name ("process", "state", "bypass", "editor") before it is taken.
  void (*mStep)(char const* name) = nullptr;
};

// The life after the set-up (see the file comment); the processor must be set up for life's block size.
void LiveAsASlot(Plugin::IAudioPlugin& plugin, SSlotLife const& life);

} // namespace PluginHost
} // namespace Audio
} // namespace Corvel
