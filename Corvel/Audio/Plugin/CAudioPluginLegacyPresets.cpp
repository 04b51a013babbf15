/*
 * Applies a DSP's built-in presets to the plug-in's input parameters. A list entry holds just an
 * owner and an index, so GetName and Load look the preset up again through Find on each call. Load
 * selects the entry, clears parameter 0 and then edits the others from the preset's values.
 */
#include "Corvel/Audio/Plugin/CAudioPluginLegacyPresets.h"

#include <algorithm>

#include "Corvel/Audio/Plugin/CAudioPluginCreationInfo.h"
#include "Corvel/Audio/Plugin/PluginFunctions.h"
#include "Corvel/Math/CRandomGenerator.h"

namespace Corvel {
namespace Audio {
namespace Plugin {

void InitPluginSettings(CAudioPluginCreationInfo& info)
{
  info = CAudioPluginCreationInfo();
}

DSP::ILegacyPreset const* CAudioPluginLegacyPreset::Find() const
{
  if (mOwner == nullptr)
    return nullptr;
  DSP::ILegacyPresets const* presets = mOwner->GetDSPLegacyPresets();
  if (presets == nullptr || mIndex < 0 || mIndex >= presets->GetCount())
    return nullptr;
  return &presets->GetPreset(mIndex);
}

char const* CAudioPluginLegacyPreset::GetName() const
{
  DSP::ILegacyPreset const* preset = Find();
  char const* name = preset != nullptr ? preset->GetName() : nullptr;
  return name != nullptr ? name : "";
}

bool CAudioPluginLegacyPreset::Load()
{
  DSP::ILegacyPreset const* preset = Find();
  // A preset that was found implies that mOwner is not null, which the calls below rely on.
  if (preset == nullptr)
    return false;
  mOwner->SetCurrentPresetIndex(mIndex);
  Containers::IVector<DataModel::Objects::ICaptureParam>* params = mOwner->GetPluginInputParams();
  if (params == nullptr || params->GetCount() == 0)
    return true;
  params->GetItem(0).SetValue(0.0);

  Containers::IConstValueVector<double> const& values = preset->GetValues();
  // Parameter 0 has no value in the preset, so the two lists are shifted by one: with 5 parameters
  // and 3 values, last is min(4, 3) = 3, parameters 1 to 3 take values 0 to 2, and parameter 4 is
  // left alone.
  const int last = std::min(params->GetCount() - 1, values.GetCount());
  // The number returned is compared with EKind; a kind other than those two edits nothing further,
  // and Load still returns true.
  const int kind = preset->IsHidden();
  if (kind == kValues)
  {
    for (int k = 1; k <= last; ++k)
      SetParamAsEdit(params->GetItem(k), values.GetValue(k - 1));
  }
  else if (kind == kRandom)
  {
    Math::CRandomGenerator random;
    random.Seed();
    for (int k = 1; k <= last; ++k)
    {
      if (values.GetValue(k - 1) == 0.0)
        continue;
      DataModel::Objects::ICaptureParam& param = params->GetItem(k);
      const double value = random.GetDouble(param.GetInfo().GetMin(), param.GetInfo().GetMax());
      SetParamAsEdit(param, value);
    }
  }
  return true;
}

CAudioPluginLegacyPresets::CAudioPluginLegacyPresets(ILegacyPresetsOwner* owner)
{
  DSP::ILegacyPresets const* presets = owner != nullptr ? owner->GetDSPLegacyPresets() : nullptr;
  // A null owner gives an empty list.
  const int count = presets != nullptr ? presets->GetCount() : 0;
  SetSize(count, true);
  for (int i = 0; i < count; ++i)
    GetElement(i) = CAudioPluginLegacyPreset(owner, i);
}

} // namespace Plugin
} // namespace Audio
} // namespace Corvel
