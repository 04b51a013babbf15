#pragma once
// Test fixture: a slot value of a test format over CAudioPluginPropertyValue. Load hands it a plug-in
// (usually a CTestAudioPlugin) as a format would after loading; the saved form is the common "ioMap"
// and "type" ("test") only. Header-only; register it with the type registry in a test when needed.

#include <cstring>

#include "Corvel/Audio/PluginHost/CAudioPluginPropertyValue.h"
#include "Corvel/Serialization/IDataStream.h"

namespace CorvelTest {

class CTestPluginPropertyValue : public Corvel::Audio::PluginHost::CAudioPluginPropertyValue
{
public:
  static constexpr char const* kClassID = "{3F0C8A52-7D1E-4B69-A2C4-91E5D7B3F608}";

  CTestPluginPropertyValue() = default;
  CTestPluginPropertyValue(CTestPluginPropertyValue const& other)
      : Corvel::Runtime::IDynamicObject(), Corvel::Serialization::ISerialize(), Corvel::Serialization::IDeSerialize(),
        Corvel::Serialization::ISerializable(), Corvel::Serialization::ITypeSerializable(),
        Corvel::DataModel::Objects::IDynamicPropertyValue(), Corvel::Audio::DSP::IAudioInit(),
        Corvel::Audio::Plugin::IPreferencesConnect(), Corvel::Audio::Plugin::IMetadataConnect(),
        Corvel::Audio::PluginHost::IAudioPluginPropertyValue(), CAudioPluginPropertyValue(other),
        mPreferences(other.mPreferences)
  {
  }

  // Takes plugin (owned from now on) as the loaded plug-in.
  void Load(Corvel::Audio::Plugin::IAudioPlugin* plugin) { SetLoadedPlugin(plugin); }

  void* QueryInterface(char const* identifier) override
  {
    if (identifier != nullptr && std::strcmp(identifier, kClassID) == 0)
      return this;
    return CAudioPluginPropertyValue::QueryInterface(identifier);
  }
  void const* QueryConstInterface(char const* identifier) const override
  {
    return const_cast<CTestPluginPropertyValue*>(this)->QueryInterface(identifier);
  }
  Corvel::DataModel::Objects::IDynamicPropertyValue* Clone() const override
  {
    return new CTestPluginPropertyValue(*this);
  }
  Corvel::Core::CCharString GetPluginName() const override
  {
    Corvel::Core::IRefCountItem<Corvel::Audio::Plugin::IAudioPlugin*>* const plugin = GetPlugin();
    return plugin != nullptr ? Corvel::Core::CCharString(plugin->GetValue()->GetProductInfo().GetName())
                             : Corvel::Core::CCharString("");
  }
  void ConnectPreferences(Corvel::Runtime::INamedObjectsFactory& preferences) override
  {
    mPreferences = &preferences;
  }
  void DisconnectPreferences() override { mPreferences = nullptr; }
  char const* GetClassID() const override { return kClassID; }
  bool Serialize(Corvel::Serialization::IWriteDataStream& stream) const override
  {
    bool result = stream.WriteObject("ioMap", GetIOMap());
    result &= stream.WriteString("type", "test");
    return result;
  }
  bool DeSerialize(Corvel::Serialization::IReadDataStream const& stream) override
  {
    Corvel::Audio::DSP::CProcessorIOMap map;
    const bool result = stream.ReadObject("ioMap", map);
    if (result)
      SetIOMap(map);
    return result;
  }

  Corvel::Runtime::INamedObjectsFactory* mPreferences = nullptr;
};

} // namespace CorvelTest
