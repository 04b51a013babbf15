/*
 * Negotiates channel and bus counts for a hosted plug-in and creates the objects that do so on
 * request by name. The factory keeps a private prototype and copies it for each matching request,
 * so the mappers it hands out share no state with it. A mapper starts from the proposed settings,
 * widens them and then lets the plug-in's own descriptions decide what becomes of a surplus.
 */
#include "Corvel/Audio/DSP/CAutoAudioIOMapper.h"

#include <cstring>

namespace Corvel {
namespace Audio {
namespace DSP {

char const* const IAudioInitConfig::kInterfaceID = "{A0BE585B-1E48-4115-926B-735420DD2024}";
char const* const CAutoAudioIOMappingFactory::kObjectName = "AudioInitConfig";

CAutoAudioIOMapper::CAutoAudioIOMapper(int inputsCount, int outputsCount)
    : mInputsCount(inputsCount), mOutputsCount(outputsCount)
{
}

CAutoAudioIOMapper::CAutoAudioIOMapper(CAutoAudioIOMapper const& other)
    : IAudioInitConfig(), mInputsCount(other.mInputsCount), mOutputsCount(other.mOutputsCount)
{
}

CAutoAudioIOMapper& CAutoAudioIOMapper::operator=(CAutoAudioIOMapper const& other)
{
  mInputsCount = other.mInputsCount;
  mOutputsCount = other.mOutputsCount;
  return *this;
}

CAutoAudioIOMapper::~CAutoAudioIOMapper()
{
}

AudioInitSettings CAutoAudioIOMapper::AdjustInitInfo(IProcessInfo const& plugin,
                                                     AudioInitSettings const& proposed) const
{
  // Fields not assigned below keep their proposed values; when in equals out, so do the bus
  // counts, unless the final 1 in / 2 out rule applies.
  AudioInitSettings result = proposed;
  const int in = proposed.mInputs > mInputsCount ? proposed.mInputs : mInputsCount;
  const int out = proposed.mOutputs > mOutputsCount ? proposed.mOutputs : mOutputsCount;
  result.mInputs = in;
  result.mOutputs = out;
  const int common = in < out ? in : out;
  const int pluginInputs = plugin.GetInputInfos().GetCount();
  const int pluginOutputs = plugin.GetOutputInfos().GetCount();
  if (out < in)
  {
    if (pluginInputs <= pluginOutputs)
    {
      // Own counts of 4/2 and a 2/2 proposal give in 4 and out 2, which this cuts back to 2
      // inputs.
      result.mInputs = common;
      result.mInputBusses = 1;
      result.mOutputBusses = 1;
    }
    else if (in > 0 && result.mInputBusses < 2)
    {
      result.mInputBusses = 2;
    }
  }
  else if (out > in)
  {
    if (pluginInputs >= pluginOutputs)
    {
      result.mInputs = common;
      result.mOutputs = common;
      result.mInputBusses = 1;
      result.mOutputBusses = 1;
    }
    else if (out >= 1 && result.mOutputBusses < 2)
    {
      // Whole division: 2 inputs and 6 outputs give 3 buses. The test keeps a zero input count out
      // of the divisor.
      result.mOutputBusses = in != 0 ? out / in : 2;
    }
  }
  // Tests the proposal, not the widened counts, and comes last to override the branches above:
  // even own counts of 8/8 end as 2/2.
  if (proposed.mInputs == 1 && proposed.mOutputs == 2)
  {
    result.mInputs = 2;
    result.mOutputs = 2;
    result.mInputBusses = 1;
    result.mOutputBusses = 1;
  }
  return result;
}

CAutoAudioIOMappingFactory::CAutoAudioIOMappingFactory(CAutoAudioIOMapper const* prototype)
    : mPrototype(prototype != nullptr ? new CAutoAudioIOMapper(*prototype) : nullptr)
{
}

CAutoAudioIOMappingFactory::~CAutoAudioIOMappingFactory()
{
  delete mPrototype;
}

void* CAutoAudioIOMappingFactory::CreateNamedObject(char const* name, char const* interfaceID)
{
  if (name == nullptr || interfaceID == nullptr)
    return nullptr;
  if (std::strcmp(interfaceID, IAudioInitConfig::kInterfaceID) != 0 || std::strcmp(name, kObjectName) != 0)
    return nullptr;
  // Converted to the interface pointer before becoming void*, since the virtual base may lie at
  // another address than the mapper itself.
  IAudioInitConfig* mapper = mPrototype != nullptr ? new CAutoAudioIOMapper(*mPrototype) : new CAutoAudioIOMapper(0, 0);
  return mapper;
}

Runtime::IClonableNamedObjectsFactory* CAutoAudioIOMappingFactory::Clone() const
{
  // The constructor copies the prototype, so each factory deletes its own.
  return new CAutoAudioIOMappingFactory(mPrototype);
}

} // namespace DSP
} // namespace Audio
} // namespace Corvel
