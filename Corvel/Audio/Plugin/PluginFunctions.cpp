/*
 * These functions keep no state between calls: they name the clipboard type of a preset, settle
 * channel counts, write a parameter as one edit and hand an object its context. The context goes
 * through interfaces looked up by identifier, so an object receives only the parts it answers for.
 * SetObjectContext works in a fixed order, with Init last, so that metadata, preferences and
 * sample rate are already in place when the object initialises.
 */
#include "Corvel/Audio/Plugin/PluginFunctions.h"

#include <string>

#include "Corvel/Audio/Plugin/CGUIConnections.h"
#include "Corvel/Audio/Plugin/IMetadataConnect.h"
#include "Corvel/Audio/Plugin/IPreferencesConnect.h"
#include "Corvel/Audio/Plugin/ISampleRateConnect.h"

namespace Corvel {
namespace Audio {
namespace Plugin {

namespace {

template <class I>
I* Query(Runtime::IDynamicObject& object)
{
  // A null member stays null through the cast and a member of another type becomes null, so
  // callers have one result to test.
  return dynamic_cast<I*>(object.GetMember(I::kInterfaceID));
}

// Appending a null pointer to a std::string is undefined, so a missing name becomes an empty part.
// The underscores stay: a package with only the product name "X" gives "Preset__X_".
char const* TextOrEmpty(char const* text)
{
  return text != nullptr ? text : "";
}

} // namespace

void PresetClipboardTypeName(IPluginGUIConnections const& connections, Core::CCharString& out)
{
  std::string name = "Preset_";
  if (IPackageInfo const* const package = connections.GetPackageInfo())
  {
    name += TextOrEmpty(package->GetManufacturer());
    name += '_';
    name += TextOrEmpty(package->GetProductName());
    name += '_';
    name += TextOrEmpty(package->GetVariant());
  }
  else if (DSP::IConstFilterProductInfo const* const product = connections.GetProductInfo())
  {
    name += TextOrEmpty(product->GetManufacturer());
    name += '_';
    name += TextOrEmpty(product->GetShortName());
    name += '_';
  }
  out = name.c_str();
}

void NormalizeChannelCounts(int& inputs, int& outputs)
{
  if (inputs == 0 && outputs == 0)
  {
    inputs = 2;
    outputs = 2;
  }
  else if (inputs == 0)
    inputs = outputs;
  else if (outputs == 0)
    outputs = inputs;
}

void GetChannelCounts(DSP::IIOConfiguration const& configuration, int& inputs, int& outputs)
{
  inputs = configuration.GetInputInfos().GetCount();
  outputs = configuration.GetOutputInfos().GetCount();
  NormalizeChannelCounts(inputs, outputs);
}

bool SetParamAsEdit(DataModel::Objects::ICaptureParam& param, double value)
{
  DataModel::Objects::IConstParamInfo const& info = param.GetInfo();
  // Limiting comes before the comparison: with a range of 0 to 1 and a current value of 1, a
  // request for 1.5 becomes 1 and makes no edit.
  value = DataModel::Objects::LimitParamValue(info.GetType(), value, info.GetMin(), info.GetMax());
  if (param.GetValue() == value)
    return false;
  // Read before BeginCapture, since afterwards a gesture opened here could not be told from one
  // the user already holds.
  const bool wasCaptured = param.IsCaptured();
  param.BeginCapture();
  param.SetValue(value);
  if (!wasCaptured)
    param.EndCapture();
  return true;
}

void SetObjectContext(Runtime::IDynamicObject& object, DataModel::Objects::IConstCustomPropertyInfo const* info,
                      Runtime::INamedObjectsFactory* preferences, DSP::AudioInitSettings const* settings)
{
  if (info != nullptr && info->GetObjectsFactory() != nullptr)
  {
    if (IMetadataConnect* metadata = Query<IMetadataConnect>(object))
      metadata->ConnectMetadata(*info->GetObjectsFactory());
  }
  if (preferences != nullptr)
  {
    if (IPreferencesConnect* connect = Query<IPreferencesConnect>(object))
      connect->ConnectPreferences(*preferences);
  }
  if (settings != nullptr)
  {
    if (ISampleRateConnect* rate = Query<ISampleRateConnect>(object))
    {
      if (rate->GetSampleRate() != settings->mSampleRate)
        rate->SetSampleRate(settings->mSampleRate);
    }
    if (DSP::IAudioInit* init = dynamic_cast<DSP::IAudioInit*>(object.GetMember(DSP::IAudioInit::kInterfaceID)))
    {
      // The copy lives only until this block ends, so the object must not keep a reference to it
      // after Init.
      const DSP::AudioInitSettings copy = *settings;
      init->Init(copy);
    }
  }
}

} // namespace Plugin
} // namespace Audio
} // namespace Corvel
