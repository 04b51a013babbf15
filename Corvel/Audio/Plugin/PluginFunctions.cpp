#include "Corvel/Audio/Plugin/PluginFunctions.h"

#include "Corvel/Audio/Plugin/IMetadataConnect.h"
#include "Corvel/Audio/Plugin/IPreferencesConnect.h"

namespace Corvel {
namespace Audio {
namespace Plugin {

namespace {

template <class I>
I* Query(Runtime::IDynamicObject& object)
{
  return dynamic_cast<I*>(object.GetMember(I::kInterfaceID));
}

} // namespace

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
    if (DSP::IAudioInit* init = dynamic_cast<DSP::IAudioInit*>(object.GetMember(DSP::IAudioInit::kInterfaceID)))
    {
      const DSP::AudioInitSettings copy = *settings;
      init->Init(copy);
    }
  }
}

} // namespace Plugin
} // namespace Audio
} // namespace Corvel
