#pragma once
// CAUPluginPropertyValue: the value of a band channel's plug-in slot that hosts an Audio Unit, named by its
// three component codes. Loads the unit through CreatePlugin, saves and restores it with the slot, and keeps
// the unit's saved state (CAUStateData) while the unit is not installed, so that saving writes it back.
//
// Saved form: "ioMap", "type" = "au", "pluginName", "pluginID.type", "pluginID.subType",
// "pluginID.manufacturer", "savedState", then the unit's state under "plugin<type>_<manufacturer>_<subType>"
// (unsigned decimal codes); "plugin" alone is read as a fallback.
//
// Nesting: a restored unit may restore slots of its own (a deliverable hosting a deliverable). On one thread
// at most kMaxNestedLoads restores load a unit; a deeper slot stays missing and keeps its state.
//
// Main thread only.

#include "Corvel/Audio/AUHost/CAUPluginAdapter.h"
#include "Corvel/Audio/AUHost/CAUStateData.h"
#include "Corvel/Audio/PluginHost/CAudioPluginPropertyValue.h"

namespace Corvel {
namespace Audio {
namespace AUHost {

class CAUPluginPropertyValue : public PluginHost::CAudioPluginPropertyValue
{
public:
  static constexpr char const* kClassID = "{79935EFF-4C1D-46F0-8D57-A07A821A3345}";
  static constexpr char const* kInterfaceID = kClassID;
  static constexpr char const* kInterfaceName = "CAUPluginPropertyValue";
  static constexpr int kMaxNestedLoads = 4;

  CAUPluginPropertyValue();
  // Shares the loaded unit; copies codes, name and a kept state.
  CAUPluginPropertyValue(CAUPluginPropertyValue const& other);
  CAUPluginPropertyValue& operator=(CAUPluginPropertyValue const&) = delete;
  ~CAUPluginPropertyValue() override;

  void* QueryInterface(char const* identifier) override;
  void const* QueryConstInterface(char const* identifier) const override;
  DataModel::Objects::IDynamicPropertyValue* Clone() const override;
  // The loaded unit's product name, else the stored name.
  Core::CCharString GetPluginName() const override;
  void ConnectPreferences(Runtime::INamedObjectsFactory&) override {}
  void DisconnectPreferences() override {}
  char const* GetClassID() const override { return kClassID; }
  bool Serialize(Serialization::IWriteDataStream& stream) const override;
  bool DeSerialize(Serialization::IReadDataStream const& stream) override;
  // The module file of the registered component the stored codes name, when DeSerialize would load it.
  void GetStoredModules(Serialization::IReadDataStream const& stream, std::vector<std::string>& modules) const override;

  // Drops the current unit and kept state, stores codes and name, and loads the unit; without it, the value
  // is missing with an empty kept state. True when a unit is loaded. A refused unit's reason goes to refusal
  // when given and known (CreatePlugin).
  bool LoadPlugin(UInt32 componentType, UInt32 componentSubType, UInt32 componentManufacturer, char const* name,
                  std::string* refusal = nullptr);

  UInt32 GetComponentType() const { return mComponentType; }
  UInt32 GetComponentSubType() const { return mComponentSubType; }
  UInt32 GetComponentManufacturer() const { return mComponentManufacturer; }
  CAUStateData const* GetKeptState() const { return mKeptState; }
  // The loaded unit, or null.
  CAUPluginAdapter* GetAdapter() const;
  // The key of the unit's state object: "plugin" + type + "_" + manufacturer + "_" + sub-type.
  static Core::CCharString StateItemName(UInt32 type, UInt32 subType, UInt32 manufacturer);

private:
  UInt32 mComponentType = 0;
  UInt32 mComponentSubType = 0;
  UInt32 mComponentManufacturer = 0;
  Core::CCharString mPluginName;
  CAUStateData* mKeptState = nullptr;
};

} // namespace AUHost
} // namespace Audio
} // namespace Corvel
