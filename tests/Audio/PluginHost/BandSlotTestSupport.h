#pragma once
// Test support for plug-ins hosted in a band slot of a multiband processor: the settings a hosted value is
// initialised with and its installation in a slot of the host's values.

#include "Corvel/Audio/DSP/CFilterProperties.h"
#include "Corvel/Audio/DSP/IAudioInit.h"

namespace CorvelTest {

// rate, largest block and channels (in and out); the bus counts as not given.
inline Corvel::Audio::DSP::AudioInitSettings BandSlotSettings(double rate, int block, int channels)
{
  Corvel::Audio::DSP::AudioInitSettings settings;
  settings.mSampleRate = rate;
  settings.mMaxBlockSize = block;
  settings.mInputs = channels;
  settings.mOutputs = channels;
  return settings;
}

// Shares value (taken) into the custom property slot of values, marks it, lets core apply the values and
// clears their dirty flags.
template <class TCore, class TValues>
void InstallInBandSlot(TCore& core, TValues& values, int slot,
                       Corvel::DataModel::Objects::IDynamicPropertyValue* value)
{
  Corvel::Audio::DSP::IRefCountDynamicPropertyValue* item = Corvel::Audio::DSP::NewSharedPropertyValue(value);
  values.GetCustomProperties().SetValue(slot, item);
  item->Release();
  values.GetDirtyFlags(Corvel::Audio::DSP::kPropertyCustomProperties).GetItem(slot).SetDirty();
  core.ApplyChanges(values);
  values.ClearDirtyFlags();
}

} // namespace CorvelTest
