#pragma once
// The built-in ("legacy") presets of a DSP filter as presets of the plug-in. Each entry names the core
// that owns it and the preset's index in the DSP's list; built-in presets come first in the core's preset
// index space. The list is made once from the DSP's list and not refreshed.
//
// Loading built-in preset i: select it as the current preset; set "Bypass" (parameter 0) to 0 without a
// gesture; then by the preset's kind (the first field of a DSP built-in preset): 0 sets parameter k (from 1)
// to value k-1 of the preset, 1 draws parameter k uniformly in [minimum, maximum) for every non-zero value
// k-1; each change inside its own capture gesture. Without the plug-in's parameters only the selection is
// done.

#include "Corvel/Audio/DSP/ILegacyPresets.h"
#include "Corvel/Containers/IVector.h"
#include "Corvel/CoreUtilities/TDynamicCollection.h"
#include "Corvel/DataModel/Objects/CaptureObjectTypes.h"
#include "Corvel/Serialization/IPreset.h"

namespace Corvel {
namespace Audio {
namespace Plugin {

// What a built-in preset needs of the plug-in core that owns it.
class ILegacyPresetsOwner
{
public:
  // Selects the preset at index of the core's preset list.
  virtual void SetCurrentPresetIndex(int index) = 0;
  // The DSP's built-in presets; null without a DSP.
  virtual DSP::ILegacyPresets const* GetDSPLegacyPresets() const = 0;
  // The plug-in's input parameters as the adapter handed them ("Bypass" first); null until connected.
  virtual Containers::IVector<DataModel::Objects::ICaptureParam>* GetPluginInputParams() = 0;
  virtual ~ILegacyPresetsOwner() {}
};

class CAudioPluginLegacyPreset : public virtual IPreset
{
public:
  enum EKind
  {
    kValues = 0,
    kRandom = 1
  };

  CAudioPluginLegacyPreset() : mOwner(nullptr), mIndex(0) {}
  CAudioPluginLegacyPreset(ILegacyPresetsOwner* owner, int index) : mOwner(owner), mIndex(index) {}
  CAudioPluginLegacyPreset(CAudioPluginLegacyPreset const&) = default;
  CAudioPluginLegacyPreset& operator=(CAudioPluginLegacyPreset const&) = default;
  ~CAudioPluginLegacyPreset() override {}

  // The DSP preset's name; empty without an owner or for an index beyond the DSP's list.
  char const* GetName() const override;
  // Applies the preset; false (and nothing done) without an owner or for an index beyond the DSP's list.
  bool Load() override;

  int GetIndex() const { return mIndex; }

private:
  DSP::ILegacyPreset const* Find() const;

  ILegacyPresetsOwner* mOwner;
  int mIndex;
};

class CAudioPluginLegacyPresets : public CoreUtilities::TDynamicCollection<CAudioPluginLegacyPreset, IPreset>
{
public:
  // One entry per built-in preset of the owner's DSP at this time.
  explicit CAudioPluginLegacyPresets(ILegacyPresetsOwner* owner);
  ~CAudioPluginLegacyPresets() override {}
};

} // namespace Plugin
} // namespace Audio
} // namespace Corvel
