/*
 * Looks up a factory preset's name in a hosted Audio Unit and makes that preset the unit's present
 * one, both by the same number. The unit is a plain handle that is copied and not released here,
 * so it has to outlive the presets made from it.
 */
#include "Corvel/Audio/AUHost/CAUPreset.h"

namespace Corvel {
namespace Audio {
namespace AUHost {

CAUPreset& CAUPreset::operator=(CAUPreset const& other)
{
  mNumber = other.mNumber;
  mUnit = other.mUnit;
  mName = other.mName;
  return *this;
}

char const* CAUPreset::GetName() const
{
  CFArrayRef presets = nullptr;
  UInt32 size = sizeof presets;
  if (mUnit && AudioUnitGetProperty(mUnit, kAudioUnitProperty_FactoryPresets, kAudioUnitScope_Global, 0, &presets,
                                    &size) == noErr && presets) {
    for (CFIndex i = 0; i < CFArrayGetCount(presets); ++i) {
      auto preset = static_cast<AUPreset const*>(CFArrayGetValueAtIndex(presets, i));
      if (preset && preset->presetNumber == mNumber) {
        mName = preset->presetName ? preset->presetName->mText.c_str() : "";
        break;
      }
    }
    // The entries read in the loop belong to this array, so it is released once the search is
    // over.
    CFRelease(presets);
  }
  return mName.GetText();
}

bool CAUPreset::Load()
{
  if (!mUnit)
    return false;
  const AUPreset preset{mNumber, nullptr};
  return AudioUnitSetProperty(mUnit, kAudioUnitProperty_PresentPreset, kAudioUnitScope_Global, 0, &preset,
                              sizeof preset) == noErr;
}

} // namespace AUHost
} // namespace Audio
} // namespace Corvel
