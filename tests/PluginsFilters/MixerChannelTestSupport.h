#pragma once
// Test support for the mixer channels: a slot value that hands a test plug-in to a channel, a plug-in
// whose processor records what reaches it (and mixes surplus inputs into output 0, as a side-chain plug-in
// would), and a property set that drives a channel's inputs.

#include <atomic>
#include <memory>

#include "Audio/DSP/FilterTestSupport.h"
#include "Audio/PluginHost/TestAudioPlugin.h"
#include "Corvel/Audio/DSP/CFilterProperties.h"
#include "Corvel/Audio/PluginHost/CAudioPluginPropertyValue.h"

namespace CorvelTest {

// A slot value of no particular format; Load hands it a plug-in (owned by the value from then on).
class CTestSlotValue : public Corvel::Audio::PluginHost::CAudioPluginPropertyValue
{
public:
  CTestSlotValue() = default;
  CTestSlotValue(CTestSlotValue const& other) : IDynamicObject(), CAudioPluginPropertyValue(other) {}

  void Load(Corvel::Audio::Plugin::IAudioPlugin* plugin) { SetLoadedPlugin(plugin); }

  Corvel::DataModel::Objects::IDynamicPropertyValue* Clone() const override { return new CTestSlotValue(*this); }
  Corvel::Core::CCharString GetPluginName() const override { return Corvel::Core::CCharString("Test"); }
  char const* GetClassID() const override { return "{7A0C51E2-6A44-4C3B-9F0B-2C4C3E0F5A11}"; }
  bool Serialize(Corvel::Serialization::IWriteDataStream&) const override { return true; }
  bool DeSerialize(Corvel::Serialization::IReadDataStream const&) override { return true; }
  void ConnectPreferences(Corvel::Runtime::INamedObjectsFactory&) override {}
  void DisconnectPreferences() override {}
};

// Output 0 = gain x (sum of input 0 and every input beyond the output count); other outputs = gain x their
// input. Records the stream counts of the last block.
class CRecordingProcessor : public CTestAudioProcessor
{
public:
  using CTestAudioProcessor::CTestAudioProcessor;

  void Process(Corvel::Audio::DSP::CProcessContext const& context) override
  {
    mLastInputs = context.mInputs != nullptr ? context.mInputs->GetCount() : -1;
    mLastOutputs = context.mOutputs != nullptr ? context.mOutputs->GetCount() : -1;
    CTestAudioProcessor::Process(context);
    if (context.mInputs == nullptr || context.mOutputs == nullptr || mLastOutputs < 1)
      return;
    Corvel::Audio::DSP::IAudioStream& out = context.mOutputs->GetItem(0);
    for (int c = mLastOutputs; c < mLastInputs; ++c)
    {
      Corvel::Audio::DSP::IAudioStream const& in = context.mInputs->GetItem(c);
      for (int i = 0; i < context.mSampleCount; ++i)
        out.GetData()[i * out.GetStride()] += static_cast<float>(in.GetConstData()[i * in.GetStride()] * GetGain());
    }
  }

  int mLastInputs = -2;
  int mLastOutputs = -2;
};

class CRecordingPlugin : public Corvel::Audio::Plugin::IAudioPlugin
{
public:
  CRecordingPlugin(int inputs, int outputs, int category = 2)
      : mProductInfo("Corvel Tests", "Recording Plug-In", "1.0", nullptr, nullptr, category),
        mProcessor(inputs, outputs)
  {
  }
  bool Serialize(Corvel::Serialization::IWriteDataStream&) const override { return true; }
  Corvel::Audio::DSP::IConstFilterProductInfo const& GetProductInfo() const override { return mProductInfo; }
  Corvel::Audio::Plugin::IAudioProcessor& GetProcessor() override { return mProcessor; }
  Corvel::Audio::Plugin::IPluginEditor* GetEditor() override { return nullptr; }
  Corvel::Containers::IVector<Corvel::Audio::Plugin::IPreset>& GetPresets() override { return mPresets; }
  bool DeSerialize(Corvel::Serialization::IReadDataStream const&) override { return true; }

  CRecordingProcessor& Processor() { return mProcessor; }

private:
  Corvel::Audio::DSP::CFilterProductInfo mProductInfo;
  CRecordingProcessor mProcessor;
  Corvel::CoreUtilities::TDynamicCollection<CTestPreset, Corvel::Audio::Plugin::IPreset> mPresets;
};

// A channel's inputs: a property set bound to the channel (defaults, all marked changed at first).
class CChannelInputs
{
public:
  explicit CChannelInputs(Corvel::Audio::DSP::IFilter& filter) : mFilter(filter) { mProperties.InitFromFilter(filter); }

  // Marks nothing, then sets parameter index to value and marks it.
  CChannelInputs& Set(int index, double value)
  {
    mProperties.ClearDirtyFlags();
    mProperties.GetParamsValues().SetValue(index, value);
    mProperties.GetDirtyFlags(Corvel::Audio::DSP::kPropertyParams).GetItem(index).SetDirty();
    return *this;
  }

  // Puts a new slot value holding plugin (owned by the value) into slot (0 .. 3) and marks it; returns the
  // value.
  CTestSlotValue* Load(int slot, Corvel::Audio::Plugin::IAudioPlugin* plugin)
  {
    CTestSlotValue* value = new CTestSlotValue();
    value->Load(plugin);
    Corvel::Audio::DSP::IRefCountDynamicPropertyValue* item = Corvel::Audio::DSP::NewSharedPropertyValue(value);
    mProperties.ClearDirtyFlags();
    mProperties.GetCustomProperties().SetValue(slot, item);
    item->Release();
    mProperties.GetDirtyFlags(Corvel::Audio::DSP::kPropertyCustomProperties).GetItem(slot).SetDirty();
    return value;
  }

  // Applies the set to the channel.
  void Apply() { mFilter.ApplyChanges(mProperties); }

  Corvel::Audio::DSP::CFilterProperties& Properties() { return mProperties; }

private:
  Corvel::Audio::DSP::IFilter& mFilter;
  Corvel::Audio::DSP::CFilterProperties mProperties;
};

// Sets a filter up at rate with blocks of up to blockSize, applying its defaults, in configuration (-1: the
// process info's own counts).
inline void SetUp(Corvel::Audio::DSP::IFilter& filter, double rate, int blockSize, int configuration)
{
  filter.Initialize(MakeSetup(blockSize, true, -1, -1, configuration), rate);
}

} // namespace CorvelTest
