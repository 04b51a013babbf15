#pragma once
// IAudioPluginPropertyValue: the value of a plug-in slot property when the slot is not empty: the plug-in
// it names, the loaded instance (when loading succeeded), the slot's channel map and the audio set-up.
// Facets are reached by identifier (exact string comparison):
//
//   QueryInterface / QueryConstInterface (void pointers): every facet, the loaded IAudioPlugin and the
//     custom CProcessorIOMap included (null while no plug-in is loaded / while the map is automatic);
//   GetMember (dynamic objects): the value itself for its own identifiers and for IAudioInit,
//     IPreferencesConnect and IMetadataConnect (to be seen through dynamic_cast); never the plug-in or map.
//
// The loaded plug-in is shared by every copy of a value and is not part of the value's constness: a
// reader holding a const value reaches the writable plug-in through GetPlugin.

#include "Corvel/Audio/DSP/CProcessorIOMap.h"
#include "Corvel/Audio/DSP/IAudioInit.h"
#include "Corvel/Audio/Plugin/IAudioPlugin.h"
#include "Corvel/Audio/Plugin/IMetadataConnect.h"
#include "Corvel/Audio/Plugin/IPreferencesConnect.h"
#include "Corvel/Core/CCharString.h"
#include "Corvel/Core/IRefCountItem.h"
#include "Corvel/DataModel/Objects/IDynamicPropertyValue.h"

namespace Corvel {
namespace Audio {
namespace PluginHost {

class IAudioPluginPropertyValue : public virtual DataModel::Objects::IDynamicPropertyValue,
                                  public virtual DSP::IAudioInit,
                                  public virtual Plugin::IPreferencesConnect,
                                  public virtual Plugin::IMetadataConnect
{
public:
  // "{1CB9A905-C305-400d-8779-1D74B17255AB}"; also the interface under which slot value classes register.
  static constexpr char const* kInterfaceID = "{1CB9A905-C305-400d-8779-1D74B17255AB}";
  static constexpr char const* kInterfaceName = "IAudioPluginPropertyValue";

  // The facet for identifier, or null (also for a null identifier).
  virtual void* QueryInterface(char const* identifier) = 0;
  virtual void const* QueryConstInterface(char const* identifier) const = 0;
  ~IAudioPluginPropertyValue() override {}
  // A new value of the same class, owned by the caller, sharing the plug-in.
  DataModel::Objects::IDynamicPropertyValue* Clone() const override = 0;
  // False for slot values: every assignment of a slot value counts as a change.
  bool IsEqual(DataModel::Objects::IDynamicPropertyValue const& other) const override = 0;
  // The display name: the loaded plug-in's product name, else what the format keeps.
  virtual Core::CCharString GetPluginName() const = 0;
  // The holder of the loaded plug-in, or null; AddRef it to keep the plug-in beyond the value.
  virtual Core::IRefCountItem<Plugin::IAudioPlugin*>* GetPlugin() const = 0;
  virtual DSP::CProcessorIOMap const& GetIOMap() const = 0;
  // Replaces the channel map; the plug-in is set up again when the map differs.
  virtual void SetIOMap(DSP::CProcessorIOMap const& map) = 0;
};

} // namespace PluginHost
} // namespace Audio
} // namespace Corvel
