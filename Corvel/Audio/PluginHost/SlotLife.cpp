/*
 * Drives a hosted plug-in through set-up and then a fixed run of processing, state, bypass and
 * editor calls. The set-up settles the channel counts first, because the plug-in's configuration
 * is looked up from them. The run assumes that set-up was done, and shares one process context and
 * one pair of stream collections among its blocks.
 */
#include "Corvel/Audio/PluginHost/SlotLife.h"

#include <algorithm>

#include "Corvel/Audio/DSP/CDynamicAudioStream.h"
#include "Corvel/Audio/DSP/IFilter.h"
#include "Corvel/Audio/DSP/IOConfigurations.h"
#include "Corvel/Audio/Plugin/IPluginEditor.h"
#include "Corvel/CoreUtilities/TDynamicCollection.h"
#include "Corvel/Serialization/CMemDataObject.h"

namespace Corvel {
namespace Audio {
namespace PluginHost {

void SetUpSlotProcessor(Plugin::IAudioProcessor& processor, DSP::AudioInitSettings const& settings,
                        DSP::IAudioInitConfig const* config, DSP::CProcessorIOMap const& map)
{
  DSP::IProcessInfo const& info = processor.GetIOInfo();
  const DSP::AudioInitSettings effective = config != nullptr ? config->AdjustInitInfo(info, settings) : settings;

  int inputs = effective.mInputs;
  int outputs = effective.mOutputs;
  if (map.IsCustom())
  {
    // A negative count leaves that side at the adjusted settings' value; zero is a real count and
    // replaces it.
    if (map.GetInputsCount() >= 0)
      inputs = map.GetInputsCount();
    if (map.GetOutputsCount() >= 0)
      outputs = map.GetOutputsCount();
  }
  // The plug-in's own channels are the upper limit: a map asking for 4 inputs on a plug-in with 2
  // gives 2.
  inputs = std::min(inputs, info.GetInputInfos().GetCount());
  outputs = std::min(outputs, info.GetOutputInfos().GetCount());

  Plugin::ProcessorSetup setup;
  setup.mMaxBlockSize = effective.mMaxBlockSize;
  setup.mConfigurationIndex =
      DSP::FindIOConfiguration(info, inputs, outputs, effective.mInputBusses, effective.mOutputBusses);
  setup.mInputs = inputs;
  setup.mOutputs = outputs;
  setup.mOffline = DSP::IsOffline(effective);
  processor.Init(setup, effective.mSampleRate);
}

void LiveAsASlot(Plugin::IAudioPlugin& plugin, SSlotLife const& life)
{
  auto step = [&life](char const* name) {
    if (life.mStep != nullptr)
      life.mStep(name);
  };
  const int frames = std::max(1, life.mMaxBlockSize);
  CoreUtilities::TDynamicCollection<DSP::CDynamicAudioStream, DSP::IAudioStream> inputs, outputs;
  inputs.SetSize(life.mChannels, false);
  outputs.SetSize(life.mChannels, false);
  for (int channel = 0; channel < life.mChannels; ++channel)
  {
    inputs.GetElement(channel).SetLength(frames);
    outputs.GetElement(channel).SetLength(frames);
  }
  DSP::CProcessContext context;
  context.mInputs = &inputs;
  context.mOutputs = &outputs;
  context.mSampleCount = frames;
  unsigned noise = 1;
  auto block = [&](bool silent) {
    for (int channel = 0; channel < life.mChannels; ++channel)
    {
      float* const data = inputs.GetElement(channel).GetData();
      for (int i = 0; i < frames; ++i)
      {
        // Unsigned wrap-around is well defined, and the fixed seed gives the same samples every
        // run. Read as signed and scaled, a value of 1073741824 becomes 0.25, and the range is
        // -0.5 to 0.5.
        noise = noise * 1664525u + 1013904223u;
        data[i] = silent ? 0.0f : static_cast<float>(static_cast<int>(noise)) * (0.5f / 2147483648.0f);
      }
    }
    plugin.GetProcessor().Process(context);
  };
  step("process");
  for (int i = 0; i < 8; ++i)
    block(i < 4);
  step("state");
  Serialization::CMemDataObject state;
  // The state is set back only when saving succeeded, so a partial one is never fed to the
  // plug-in.
  if (plugin.Serialize(state))
    plugin.DeSerialize(state);
  step("bypass");
  plugin.GetProcessor().SetBypass(true);
  block(false);
  plugin.GetProcessor().SetBypass(false);
  if (life.mEditorParent != nullptr)
    if (Plugin::IPluginEditor* const editor = plugin.GetEditor())
    {
      step("editor");
      // Idle and Close are called only on an editor that did open.
      if (editor->Open(life.mEditorParent))
      {
        editor->Idle();
        editor->Close();
      }
    }
}

} // namespace PluginHost
} // namespace Audio
} // namespace Corvel
