#pragma once
// IAudioPlugin: one loaded hosted plug-in instance (VST 2, VST3 or Audio Unit): its own state, product
// information, processor, editor view and factory presets. Owned by a counted holder shared by every copy
// of the slot value that loaded it:
//
//   Core::MTRefCountItem<IAudioPlugin*, Core::OwnedPtr<IAudioPlugin> >  (CPluginHolder)
//
// The last Release, on whichever thread drops it, deletes the plug-in.

#include "Corvel/Audio/DSP/IFilterProductInfo.h"
#include "Corvel/Audio/Plugin/IAudioProcessor.h"
#include "Corvel/Audio/Plugin/IPluginEditor.h"
#include "Corvel/Audio/Plugin/IPreset.h"
#include "Corvel/Containers/IVector.h"
#include "Corvel/Core/RefCountItem.h"
#include "Corvel/Serialization/ISerializable.h"

namespace Corvel {
namespace Audio {
namespace Plugin {

class IAudioPlugin : public virtual Serialization::ISerializable
{
public:
  // "{E900AD5C-B0A3-480f-A963-328411029EE6}": the loaded plug-in of a slot value.
  static constexpr char const* kInterfaceID = "{E900AD5C-B0A3-480f-A963-328411029EE6}";
  static constexpr char const* kInterfaceName = "IAudioPlugin";

  // Writes the plug-in's own state (format-specific keys).
  bool Serialize(Serialization::IWriteDataStream& stream) const override = 0;
  ~IAudioPlugin() override {}
  // Name, manufacturer, version, category of the plug-in, filled when it was opened.
  virtual DSP::IConstFilterProductInfo const& GetProductInfo() const = 0;
  virtual IAudioProcessor& GetProcessor() = 0;
  // Null when the plug-in has no editor view usable here.
  virtual IPluginEditor* GetEditor() = 0;
  // The factory presets; may be empty.
  virtual Containers::IVector<IPreset>& GetPresets() = 0;
  // Restores what Serialize wrote.
  bool DeSerialize(Serialization::IReadDataStream const& stream) override = 0;
};

// The holder of a loaded plug-in: created with count 1 by the value that loads it, shared by its copies.
typedef Core::MTRefCountItem<IAudioPlugin*, Core::OwnedPtr<IAudioPlugin>> CPluginHolder;
typedef Core::IRefCountItem<IAudioPlugin*> IPluginHolder;

} // namespace Plugin
} // namespace Audio
} // namespace Corvel
