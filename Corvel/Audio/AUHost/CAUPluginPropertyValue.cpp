/*
 * Keeps a hosted Audio Unit as a property value: its three codes, its name, and either the opened
 * plug-in or, when it could not be opened, a kept state. LoadPlugin switches between the two, and
 * Serialize writes whichever is there under the same item name, so a state can outlast a session
 * in which the unit did not load. DeSerialize must read the codes first, since they decide whether
 * a unit is loaded and under which name its state is found.
 */
#include "Corvel/Audio/AUHost/CAUPluginPropertyValue.h"

#include <cstring>

#include "Corvel/Audio/Plugin/SlotStateReport.h"
#include "Corvel/Audio/PluginHost/HeldPluginState.h"
#include "Corvel/Runtime/TStaticFactory.h"
#include "Corvel/Serialization/IDataStream.h"
#include "Platform/AudioUnit/Host/CAUBundleHost.h"
#include "Platform/ComponentManager/ComponentManager.h"
#include "Platform/CoreFoundation/CFBundle.h"

namespace Corvel {
namespace Audio {
namespace AUHost {

namespace {

// One level of restoring on this thread, counted process-wide (see CFBundleEnterNestedLoad).
class CNestedLoad
{
public:
  CNestedLoad() { CFBundleEnterNestedLoad(); }
  ~CNestedLoad() { CFBundleLeaveNestedLoad(); }
  // A copy would leave a level it had not entered, so copying is ruled out.
  CNestedLoad(CNestedLoad const&) = delete;
  CNestedLoad& operator=(CNestedLoad const&) = delete;
};

} // namespace

// The manufacturer comes before the sub-type, unlike in the parameters: type 1, sub-type 2 and
// manufacturer 3 give "plugin1_3_2". Serialize and DeSerialize both use this name, so changing it
// cuts off states already saved.
Core::CCharString CAUPluginPropertyValue::StateItemName(UInt32 type, UInt32 subType, UInt32 manufacturer)
{
  Core::CCharString name("plugin");
  name.Append(PluginHost::ToDecimalText(type), false);
  name.Append("_", false);
  name.Append(PluginHost::ToDecimalText(manufacturer), false);
  name.Append("_", false);
  name.Append(PluginHost::ToDecimalText(subType), false);
  return name;
}

CAUPluginPropertyValue::CAUPluginPropertyValue() : mPluginName("") {}

// The kept state is duplicated rather than shared, because each object deletes its own in the
// destructor.
CAUPluginPropertyValue::CAUPluginPropertyValue(CAUPluginPropertyValue const& other)
    : Runtime::IDynamicObject(), Serialization::ISerialize(), Serialization::IDeSerialize(),
      Serialization::ISerializable(), Serialization::ITypeSerializable(), DataModel::Objects::IDynamicPropertyValue(),
      DSP::IAudioInit(), Plugin::IPreferencesConnect(), Plugin::IMetadataConnect(),
      PluginHost::IAudioPluginPropertyValue(), CAudioPluginPropertyValue(other),
      mComponentType(other.mComponentType), mComponentSubType(other.mComponentSubType),
      mComponentManufacturer(other.mComponentManufacturer), mPluginName(other.mPluginName),
      mKeptState(other.mKeptState ? new CAUStateData(*other.mKeptState) : nullptr)
{
}

CAUPluginPropertyValue::~CAUPluginPropertyValue()
{
  delete mKeptState;
}

void* CAUPluginPropertyValue::QueryInterface(char const* identifier)
{
  // Identifiers are compared by content, not by address. A null or different one goes on to the
  // base class.
  if (identifier && std::strcmp(identifier, kClassID) == 0)
    return this;
  return CAudioPluginPropertyValue::QueryInterface(identifier);
}

void const* CAUPluginPropertyValue::QueryConstInterface(char const* identifier) const
{
  if (identifier && std::strcmp(identifier, kClassID) == 0)
    return this;
  return CAudioPluginPropertyValue::QueryConstInterface(identifier);
}

DataModel::Objects::IDynamicPropertyValue* CAUPluginPropertyValue::Clone() const
{
  return new CAUPluginPropertyValue(*this);
}

CAUPluginAdapter* CAUPluginPropertyValue::GetAdapter() const
{
  Core::IRefCountItem<Plugin::IAudioPlugin*>* const holder = GetPlugin();
  // IAudioPlugin is a virtual base of CAUPluginAdapter, so only dynamic_cast can go down to it.
  // The result is null without a holder or for a plug-in of another class.
  return holder ? dynamic_cast<CAUPluginAdapter*>(holder->GetValue()) : nullptr;
}

Core::CCharString CAUPluginPropertyValue::GetPluginName() const
{
  // An open unit gives its own product name. The stored name serves otherwise, and it is the one
  // Serialize writes.
  if (CAUPluginAdapter* adapter = GetAdapter())
    return Core::CCharString(adapter->GetProductInfo().GetName());
  return mPluginName;
}

bool CAUPluginPropertyValue::LoadPlugin(UInt32 componentType, UInt32 componentSubType, UInt32 componentManufacturer,
                                        char const* name, std::string* refusal)
{
  // The old plug-in and kept state are dropped before the new unit is opened, so a failed load
  // does not bring them back. The codes and name are stored in either case and are still there to
  // be saved.
  SetLoadedPlugin(nullptr);
  delete mKeptState;
  mKeptState = nullptr;
  mPluginName = name ? name : "";
  mComponentType = componentType;
  mComponentSubType = componentSubType;
  mComponentManufacturer = componentManufacturer;
  // Past the nesting limit no unit is opened and refusal stays untouched, so this case looks like
  // a failed load without a reason.
  CAUPluginAdapter* const adapter =
    CFBundleGetNestedLoadDepth() > kMaxNestedLoads
      ? nullptr
      : CreatePlugin(componentType, componentSubType, componentManufacturer, refusal);
  if (adapter) {
    SetLoadedPlugin(adapter);
    return true;
  }
  // An empty kept state gives DeSerialize a place to read the saved state into, from which
  // Serialize can write it out again.
  mKeptState = new CAUStateData();
  return false;
}

bool CAUPluginPropertyValue::Serialize(Serialization::IWriteDataStream& stream) const
{
  bool result = stream.WriteObject("ioMap", GetIOMap());
  result &= stream.WriteString("type", "au");
  result &= stream.WriteString("pluginName", mPluginName.GetText());
  result &= stream.WriteInt("pluginID.type", static_cast<int>(mComponentType));
  result &= stream.WriteInt("pluginID.subType", static_cast<int>(mComponentSubType));
  result &= stream.WriteInt("pluginID.manufacturer", static_cast<int>(mComponentManufacturer));
  CAUPluginAdapter* const adapter = GetAdapter();
  // True when there is a plug-in or a kept state, the same two cases in which a state item follows
  // below.
  stream.WriteBool("savedState", adapter || mKeptState);
  const Core::CCharString item = StateItemName(mComponentType, mComponentSubType, mComponentManufacturer);
  if (adapter)
    result &= stream.WriteObject(item.GetText(), *adapter);
  else if (mKeptState)
    result &= stream.WriteObject(item.GetText(), *mKeptState);
  return result;
}

bool CAUPluginPropertyValue::DeSerialize(Serialization::IReadDataStream const& stream)
{
  const bool incremental = stream.IsIncremental();
  // Restores nested deeper than kMaxNestedLoads on this thread load no unit (LoadPlugin).
  const CNestedLoad level;

  // Starts from the current map, which an incremental stream without "ioMap" leaves in place; a
  // full one then gets the default map. SetIOMap is called only for a real change.
  DSP::CProcessorIOMap map(GetIOMap());
  if (!stream.ReadObject("ioMap", map) && !incremental)
    map = DSP::CProcessorIOMap();
  if (map != GetIOMap())
    SetIOMap(map);

  char* text = nullptr;
  const bool typeRead = stream.ReadString("type", text);
  delete[] text;

  text = nullptr;
  const bool nameRead = stream.ReadString("pluginName", text);
  // Copied before the buffer from ReadString is freed; the name is needed again for the load and
  // the report.
  const Core::CCharString name(nameRead && text ? text : "");
  delete[] text;
  mPluginName = name;

  // Preset with the current codes, so one that is absent from the stream keeps its value and does
  // not force a reload.
  int type = static_cast<int>(mComponentType);
  int subType = static_cast<int>(mComponentSubType);
  int manufacturer = static_cast<int>(mComponentManufacturer);
  const bool typeCode = stream.ReadInt("pluginID.type", type);
  const bool subTypeCode = stream.ReadInt("pluginID.subType", subType);
  const bool manufacturerCode = stream.ReadInt("pluginID.manufacturer", manufacturer);
  // With unchanged codes the open unit stays and only its state is read anew. A failed load does
  // not affect the return value; its reason, if any, is reported.
  if (static_cast<UInt32>(type) != mComponentType || static_cast<UInt32>(subType) != mComponentSubType ||
      static_cast<UInt32>(manufacturer) != mComponentManufacturer) {
    std::string refusal;
    if (!LoadPlugin(static_cast<UInt32>(type), static_cast<UInt32>(subType), static_cast<UInt32>(manufacturer),
                    name.GetText(), &refusal) &&
        !refusal.empty()) {
      const std::string line = "Could not load the Audio Unit \"" + std::string(name.GetText()) + "\": " + refusal;
      Plugin::ReportSlotState(line.c_str(), stream.GetApplicativeContext());
    }
  }

  // An incremental stream may omit the flag, and its state item is then still looked for. A full
  // stream without it has its state skipped and the restore returns false.
  bool savedState = incremental;
  const bool savedStateRead = stream.ReadBool("savedState", savedState);
  bool result = typeRead && nameRead && typeCode && subTypeCode && manufacturerCode && savedStateRead;
  if (savedState) {
    const Core::CCharString item = StateItemName(mComponentType, mComponentSubType, mComponentManufacturer);
    // The state goes into the unit when one is open, else into the kept state. Only the kept state
    // also accepts the item name "plugin".
    if (CAUPluginAdapter* const adapter = GetAdapter())
      result &= PluginHost::ReadLoadedPluginState(stream, item.GetText(), *adapter);
    else if (mKeptState)
      result &= stream.ReadObject(item.GetText(), *mKeptState) || stream.ReadObject("plugin", *mKeptState);
  }
  return result || incremental;
}

// Adds the module a restore of this stream would load, without opening it. At a depth of
// kMaxNestedLoads nothing is added, as DeSerialize would then be past the limit and open no unit.
void CAUPluginPropertyValue::GetStoredModules(Serialization::IReadDataStream const& stream,
                                              std::vector<std::string>& modules) const
{
  int type = 0, subType = 0, manufacturer = 0;
  // DeSerialize loads one level deeper than the current one.
  if (!stream.ReadInt("pluginID.type", type) || !stream.ReadInt("pluginID.subType", subType) ||
      !stream.ReadInt("pluginID.manufacturer", manufacturer) || CFBundleGetNestedLoadDepth() + 1 > kMaxNestedLoads)
    return;
  // Built like the search in CreatePlugin, so both arrive at the same first match.
  const ComponentDescription description{static_cast<UInt32>(type), static_cast<UInt32>(subType),
                                         static_cast<UInt32>(manufacturer), 0, 0};
  const Component component = FindNextComponent(nullptr, &description);
  const std::string module =
      component != nullptr ? Platform::AUHost::CAUBundle::ModulePathOf(GetComponentBundlePath(component)) : "";
  if (!module.empty())
    modules.push_back(module);
}

} // namespace AUHost
} // namespace Audio
} // namespace Corvel

// The class is registered once for each of the two interfaces.
CORVEL_REGISTER_OBJECT_CLASS(Corvel::Audio::AUHost::CAUPluginPropertyValue,
                             Corvel::Audio::PluginHost::IAudioPluginPropertyValue);
CORVEL_REGISTER_OBJECT_CLASS(Corvel::Audio::AUHost::CAUPluginPropertyValue,
                             Corvel::DataModel::Objects::IDynamicPropertyValue);
