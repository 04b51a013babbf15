/*
 * Keeps a slot's processor prepared for the current host settings and channel map. Init, SetIOMap
 * and SetLoadedPlugin each store their part and then run SetUpProcessor, which waits until a
 * plug-in and a positive sample rate are both there, so the three may come in any order.
 * ConnectMetadata stores a mapper without a set-up, so it takes effect with the next of those
 * calls that runs one. Plug-in and mapper sit in counted holders: a copy adds a reference, the
 * destructor gives it back.
 */
#include "Corvel/Audio/PluginHost/CAudioPluginPropertyValue.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "Corvel/Audio/DSP/IOConfigurations.h"
#include "Corvel/Audio/PluginHost/SlotLife.h"

namespace Corvel {
namespace Audio {
namespace PluginHost {

namespace {

// Compares the text, since equal identifiers from different modules may have different addresses.
// Neither pointer may be null; the callers test first.
bool Is(char const* identifier, char const* expected)
{
  return std::strcmp(identifier, expected) == 0;
}

} // namespace

Core::CCharString ToDecimalText(unsigned int value)
{
  // snprintf with a program-literal format; %u has no grouping in any locale.
  char text[16];
  // The longest 32-bit value, 4294967295, takes ten digits and a terminator, so 16 characters are
  // enough.
  std::snprintf(text, sizeof(text), "%u", value);
  return Core::CCharString(text);
}

CAudioPluginPropertyValue::CAudioPluginPropertyValue() : mPlugin(nullptr), mInitConfig(nullptr) {}

CAudioPluginPropertyValue::CAudioPluginPropertyValue(CAudioPluginPropertyValue const& other)
    : Runtime::IDynamicObject(), Serialization::ISerialize(), Serialization::IDeSerialize(),
      Serialization::ISerializable(), Serialization::ITypeSerializable(), DataModel::Objects::IDynamicPropertyValue(),
      DSP::IAudioInit(), Plugin::IPreferencesConnect(), Plugin::IMetadataConnect(), IAudioPluginPropertyValue(),
      Plugin::IStoredModules(), mSettings(other.mSettings), mPlugin(other.mPlugin), mIOMap(other.mIOMap),
      mInitConfig(other.mInitConfig)
{
  // The initializer copied raw pointers; without these references the destructors of both values
  // would release the same count.
  if (mPlugin != nullptr)
    mPlugin->AddRef();
  if (mInitConfig != nullptr)
    mInitConfig->AddRef();
}

CAudioPluginPropertyValue::~CAudioPluginPropertyValue()
{
  if (mPlugin != nullptr)
    mPlugin->Release();
  if (mInitConfig != nullptr)
    mInitConfig->Release();
}

// The result is untyped, so the branches for this object first cast to the exact type the
// identifier names: with several bases the addresses differ, and the caller casts straight back.
void* CAudioPluginPropertyValue::QueryInterface(char const* identifier)
{
  if (identifier == nullptr)
    return nullptr;
  if (Is(identifier, kInterfaceID))
    return static_cast<CAudioPluginPropertyValue*>(this);
  if (Is(identifier, IAudioPluginPropertyValue::kInterfaceID))
    return static_cast<IAudioPluginPropertyValue*>(this);
  if (Is(identifier, DSP::IAudioInit::kInterfaceID))
    return static_cast<DSP::IAudioInit*>(this);
  if (Is(identifier, Plugin::IPreferencesConnect::kInterfaceID))
    return static_cast<Plugin::IPreferencesConnect*>(this);
  if (Is(identifier, Plugin::IMetadataConnect::kInterfaceID))
    return static_cast<Plugin::IMetadataConnect*>(this);
  if (Is(identifier, Plugin::IAudioPlugin::kInterfaceID))
    return mPlugin != nullptr ? mPlugin->GetValue() : nullptr;
  if (Is(identifier, DSP::CProcessorIOMap::kInterfaceID))
    return mIOMap.IsCustom() ? &mIOMap : nullptr;
  return nullptr;
}

void const* CAudioPluginPropertyValue::QueryConstInterface(char const* identifier) const
{
  return const_cast<CAudioPluginPropertyValue*>(this)->QueryInterface(identifier);
}

// Also accepts the class identifier of the concrete format, but not those of the plug-in or the
// map, which this object hands out through QueryInterface.
Runtime::IDynamicObject* CAudioPluginPropertyValue::GetMember(char const* key)
{
  if (key == nullptr)
    return nullptr;
  if (Is(key, kInterfaceID) || Is(key, IAudioPluginPropertyValue::kInterfaceID) ||
      Is(key, DSP::IAudioInit::kInterfaceID) || Is(key, Plugin::IPreferencesConnect::kInterfaceID) ||
      Is(key, Plugin::IMetadataConnect::kInterfaceID) || Is(key, GetClassID()))
    return static_cast<IAudioPluginPropertyValue*>(this);
  return nullptr;
}

Runtime::IDynamicObject* CAudioPluginPropertyValue::GetMember(char const* key) const
{
  return const_cast<CAudioPluginPropertyValue*>(this)->GetMember(key);
}

bool CAudioPluginPropertyValue::IsEqual(DataModel::Objects::IDynamicPropertyValue const&) const
{
  // Not even the value itself compares equal, so a comparison cannot make a new value look
  // unchanged.
  return false;
}

void CAudioPluginPropertyValue::GetStoredModules(Serialization::IReadDataStream const&, std::vector<std::string>&) const
{
}

void CAudioPluginPropertyValue::SetIOMap(DSP::CProcessorIOMap const& map)
{
  if (map == mIOMap)
    return;
  mIOMap = map;
  SetUpProcessor();
}

void CAudioPluginPropertyValue::ConnectMetadata(Runtime::INamedObjectsFactory& metadata)
{
  // Dropped first, so metadata without the object leaves no mapper instead of the previous one.
  DisconnectMetadata();
  void* const object = metadata.CreateNamedObject("AudioInitConfig", DSP::IAudioInitConfig::kInterfaceID);
  if (object != nullptr)
    mInitConfig = new CInitConfigHolder(static_cast<DSP::IAudioInitConfig*>(object));
}

void CAudioPluginPropertyValue::DisconnectMetadata()
{
  if (mInitConfig != nullptr)
    mInitConfig->Release();
  mInitConfig = nullptr;
}

void CAudioPluginPropertyValue::Init(DSP::AudioInitSettings const& settings)
{
  if (settings == mSettings)
    return;
  mSettings = settings;
  SetUpProcessor();
}

DSP::IAudioInitConfig const* CAudioPluginPropertyValue::GetInitConfig() const
{
  return mInitConfig != nullptr ? &mInitConfig->GetValue() : nullptr;
}

void CAudioPluginPropertyValue::SetLoadedPlugin(Plugin::IAudioPlugin* plugin)
{
  // Copies of this value that share the previous holder keep that plug-in alive.
  if (mPlugin != nullptr)
    mPlugin->Release();
  mPlugin = plugin != nullptr ? new CPluginHolder(plugin) : nullptr;
  SetUpProcessor();
}

// The negated comparison also turns away NaN, which a test for <= 0 would let through.
void CAudioPluginPropertyValue::SetUpProcessor()
{
  // Without a sample rate the host is not set up yet: the set-up waits for Init with a real rate.
  if (mPlugin == nullptr || !(mSettings.mSampleRate > 0.0))
    return;
  SetUpSlotProcessor(mPlugin->GetValue()->GetProcessor(), mSettings,
                     mInitConfig != nullptr ? &mInitConfig->GetValue() : nullptr, mIOMap);
}

} // namespace PluginHost
} // namespace Audio
} // namespace Corvel
