#pragma once
// CAudioPluginPropertyValue: the common base of the slot value classes of the three plug-in formats. It
// owns what does not depend on the format: the identifier queries, the audio set-up and the preparation of
// the processor, the channel map, the automatic channel mapper taken from the metadata, and the counted
// holder of the loaded plug-in. The formats add loading, naming, preferences and the saved form.
//
// Copies share the plug-in and the mapper (their holders count atomically, so the last release may come
// from any thread); the map is copied deeply. A published value is never changed in place.
//
// SetUpProcessor (nothing while no plug-in is loaded):
//   effective = mapper ? mapper->AdjustInitInfo(plug-in I/O description, settings) : settings
//   in/out    = effective counts, replaced by the custom map's non-negative counts,
//               limited to the plug-in description's own channel counts
//   index     = FindIOConfiguration(description, in, out, effective bus counts)
//   processor.Init({effective block size, index, in, out}, effective sample rate)
//
// No lock: SetUpProcessor runs on values that are not yet published, or with the host's set-up of the
// effect and the reading of its state.

#include "Corvel/Audio/DSP/IAudioInitConfig.h"
#include "Corvel/Audio/Plugin/IStoredModules.h"
#include "Corvel/Audio/PluginHost/IAudioPluginPropertyValue.h"
#include "Corvel/Core/RefCountItem.h"

namespace Corvel {
namespace Audio {
namespace PluginHost {

// Plain decimal digits of value, formatted in the C locale (no grouping, no sign).
Core::CCharString ToDecimalText(unsigned int value);

class CAudioPluginPropertyValue : public virtual IAudioPluginPropertyValue, public Plugin::IStoredModules
{
public:
  // "{5E522DDD-C426-466f-ACBD-6CBAA35C2FE6}": this base class itself.
  static constexpr char const* kInterfaceID = "{5E522DDD-C426-466f-ACBD-6CBAA35C2FE6}";
  static constexpr char const* kInterfaceName = "CAudioPluginPropertyValue";

  typedef Core::MTRefCountItem<Plugin::IAudioPlugin*, Core::OwnedPtr<Plugin::IAudioPlugin>> CPluginHolder;
  typedef Core::MTRefCountItem<DSP::IAudioInitConfig&, Core::OwnedPtr<DSP::IAudioInitConfig>> CInitConfigHolder;

  // Identifier table of the base: this class, IAudioPluginPropertyValue, IAudioInit, IPreferencesConnect,
  // IMetadataConnect (the object), IAudioPlugin (the loaded plug-in or null), CProcessorIOMap (the map
  // while custom, else null).
  void* QueryInterface(char const* identifier) override;
  void const* QueryConstInterface(char const* identifier) const override;
  ~CAudioPluginPropertyValue() override;
  // False for every other value.
  bool IsEqual(DataModel::Objects::IDynamicPropertyValue const& other) const override;
  Core::IRefCountItem<Plugin::IAudioPlugin*>* GetPlugin() const override { return mPlugin; }
  DSP::CProcessorIOMap const& GetIOMap() const override { return mIOMap; }
  void SetIOMap(DSP::CProcessorIOMap const& map) override;
  // Nothing: a format that can tell the module files its stored form loads adds them.
  void GetStoredModules(Serialization::IReadDataStream const& stream, std::vector<std::string>& modules) const override;
  // Takes "AudioInitConfig" (IAudioInitConfig) from metadata, replacing a previous mapper; no new set-up.
  void ConnectMetadata(Runtime::INamedObjectsFactory& metadata) override;
  void DisconnectMetadata() override;
  // New host settings: the processor is set up again unless they equal the stored ones.
  void Init(DSP::AudioInitSettings const& settings) override;

  // The value itself for this class's, IAudioPluginPropertyValue's and the three connection identifiers.
  Runtime::IDynamicObject* GetMember(char const* key) override;
  Runtime::IDynamicObject* GetMember(char const* key) const override;

  DSP::AudioInitSettings const& GetSettings() const { return mSettings; }
  // The connected automatic channel mapper, or null.
  DSP::IAudioInitConfig const* GetInitConfig() const;

protected:
  // Sample rate 0, block size 0, channels -1, buses 0; no plug-in, automatic map, no mapper.
  CAudioPluginPropertyValue();
  // Copies the settings and the map, shares the plug-in and the mapper.
  CAudioPluginPropertyValue(CAudioPluginPropertyValue const& other);
  CAudioPluginPropertyValue& operator=(CAudioPluginPropertyValue const&) = delete;

  // Takes a newly loaded plug-in (owned from now on, null: none) in a new holder with count 1, releasing
  // the previous one, and sets it up when a sample rate is known.
  void SetLoadedPlugin(Plugin::IAudioPlugin* plugin);
  // Prepares the loaded plug-in's processor for the stored settings and map (see the file comment).
  void SetUpProcessor();

private:
  DSP::AudioInitSettings mSettings;
  CPluginHolder* mPlugin;
  DSP::CProcessorIOMap mIOMap;
  CInitConfigHolder* mInitConfig;
};

} // namespace PluginHost
} // namespace Audio
} // namespace Corvel
