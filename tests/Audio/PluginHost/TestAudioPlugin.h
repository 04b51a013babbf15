/*
 * Lets a test play both sides of hosting: the host works through the plug-in interfaces, while the
 * test reaches the same objects by their concrete types. CTestAudioPlugin holds its processor,
 * product info and presets by value, so references to them end with it. A gain travels from
 * SetParamValue into the parameter and from there into an atomic, which Process and saving read;
 * loading goes back through SetParamValue. Process does not ask whether the processor is started.
 */
#pragma once
// Test fixture: an in-process hosted plug-in (IAudioPlugin with its IAudioProcessor) whose channel counts,
// configurations, latency, tail and gain are set by the test, and which counts what the host does to it.
// Processing: output channel c = input channel c x gain (silence without that input); while bypassed,
// the input is copied. One parameter, "Gain" (0 to 4, default 1), set with SetParamValue(0, gain).
// Header-only, so any test binary can use it.

#include <atomic>
#include <cmath>

#include "Corvel/Audio/DSP/CFilterProductInfo.h"
#include "Corvel/Audio/DSP/CProcessInfo.h"
#include "Corvel/Audio/DSP/IOConfigurations.h"
#include "Corvel/Audio/Plugin/IAudioPlugin.h"
#include "Corvel/CoreUtilities/TDynamicCollection.h"
#include "Corvel/DataModel/Objects/CCaptureParam.h"
#include "Corvel/Serialization/IDataStream.h"

namespace CorvelTest {

class CTestAudioProcessor : public Corvel::Audio::Plugin::IAudioProcessor
{
public:
  typedef Corvel::Audio::Plugin::ProcessorSetup ProcessorSetup;

  // One fixed layout of inputs and outputs.
  CTestAudioProcessor(int inputs, int outputs) : mInfo(inputs, outputs) { InitParams(); }
  // A layout with alternatives (configurations, default index).
  explicit CTestAudioProcessor(Corvel::Audio::DSP::IProcessInfo const& info) : mInfo(info) { InitParams(); }
  CTestAudioProcessor(CTestAudioProcessor const&) = delete;
  CTestAudioProcessor& operator=(CTestAudioProcessor const&) = delete;
  ~CTestAudioProcessor() override {}

  Corvel::Audio::DSP::IProcessInfo const& GetIOInfo() const override { return mInfo; }
  // Follows the index of the last Init. An index outside the list, such as -1 or one into an empty
  // list, falls back to mInfo itself, which stands for the fixed layout.
  Corvel::Audio::DSP::IIOConfiguration const& GetIOConfiguration() const override
  {
    const int index = mSetup.mConfigurationIndex;
    if (index >= 0 && index < mInfo.GetIOConfigurations().GetCount())
      return mInfo.GetIOConfigurations().GetItem(index);
    return mInfo;
  }
  int GetTailSamples() const override { return mTail; }
  int GetLatencySamples() const override { return mLatency; }
  void Init(ProcessorSetup const& setup, double sampleRate) override
  {
    // Stop and Start count only real changes of state. A first Init therefore adds one start and
    // no stop; a second one while started adds one of each.
    Stop();
    mSetup = setup;
    mSampleRate = sampleRate;
    ++mInitCount;
    Start();
  }
  void Start() override
  {
    if (mStarted)
      return;
    mStarted = true;
    ++mStartCount;
  }
  void Process(Corvel::Audio::DSP::CProcessContext const& context) override
  {
    // Counted before the check of the outputs, so a call without outputs shows up as well.
    ++mProcessCount;
    if (context.mOutputs == nullptr)
      return;
    // Read once, so one block has one gain even if the value changes meanwhile. Bypass only
    // replaces the factor by 1: an output without an input stays silent then too.
    const double gain = mBypass.load() ? 1.0 : mGain.load();
    const int inputs = context.mInputs != nullptr ? context.mInputs->GetCount() : 0;
    for (int c = 0; c < context.mOutputs->GetCount(); ++c)
    {
      Corvel::Audio::DSP::IAudioStream& out = context.mOutputs->GetItem(c);
      Corvel::Audio::DSP::IAudioStream const* in = c < inputs ? &context.mInputs->GetItem(c) : nullptr;
      float* outData = out.GetData();
      float const* inData = in != nullptr ? in->GetConstData() : nullptr;
      for (int i = 0; i < context.mSampleCount; ++i)
      {
        // Strides count floats between frames: at stride 2, frame 3 is read at index 6. Here in is
        // dereferenced only when inData is set, which implies that in is not null.
        const float x = inData != nullptr ? inData[i * in->GetStride()] : 0.0f;
        outData[i * out.GetStride()] = static_cast<float>(x * gain);
      }
      out.SetSilent(false);
    }
  }
  void Reserved() override {}
  void Stop() override
  {
    if (!mStarted)
      return;
    mStarted = false;
    ++mStopCount;
  }
  void SetBypass(bool bypassed) override { mBypass.store(bypassed); }
  bool GetBypass() const override { return mBypass.load(); }
  Corvel::Containers::IConstVector<CParam> const& GetParams() const override { return mParams; }
  Corvel::Containers::IVector<CParam>& GetParams() override { return mParams; }
  void SetParamValue(int index, double value) override
  {
    if (index < 0 || index >= mParams.GetCount())
      return;
    mParams.GetElement(index).SetValue(value);
    // Taking the value back from the parameter keeps mGain equal to what GetParams shows. Nothing
    // else writes mGain after construction, so setting the parameter item directly leaves the gain
    // used by Process unchanged.
    mGain.store(mParams.GetElement(index).GetValue());
  }

  void SetLatency(int samples) { mLatency = samples; }
  void SetTail(int samples) { mTail = samples; }
  double GetGain() const { return mGain.load(); }

  // What the host did.
  bool IsStarted() const { return mStarted; }
  ProcessorSetup const& GetSetup() const { return mSetup; }
  double GetSampleRate() const { return mSampleRate; }
  int GetInitCount() const { return mInitCount; }
  int GetStartCount() const { return mStartCount; }
  int GetStopCount() const { return mStopCount; }
  int GetProcessCount() const { return mProcessCount.load(); }

private:
  // A parameter that lives in a collection: default-constructible, copies the value only.
  class CGainParam : public Corvel::DataModel::Objects::CCaptureParam
  {
  public:
    CGainParam()
    {
      GetParamInfo().SetName("Gain");
      GetParamInfo().SetMax(4.0);
      GetParamInfo().SetMin(0.0);
      GetParamInfo().SetDefault(1.0);
      SetValue(1.0);
    }
    // Delegating to the default constructor gives the copy its own name and range before the value
    // is set; nothing else is taken from other.
    CGainParam(CGainParam const& other) : CGainParam() { SetValue(other.GetValue()); }
    CGainParam& operator=(CGainParam const& other)
    {
      SetValue(other.GetValue());
      return *this;
    }
  };

  void InitParams() { mParams.SetSize(1, false); }

  Corvel::Audio::DSP::CProcessInfo mInfo;
  Corvel::CoreUtilities::TDynamicCollection<CGainParam, CParam> mParams;
  ProcessorSetup mSetup;
  double mSampleRate = 0.0;
  int mLatency = 0;
  int mTail = 0;
  // The initial value must match the 1.0 that CGainParam sets, since nothing copies it over before
  // the first SetParamValue. Atomic, as are mBypass and mProcessCount, so a test may use them
  // while another thread is in Process.
  std::atomic<double> mGain{1.0};
  std::atomic<bool> mBypass{false};
  bool mStarted = false;
  int mInitCount = 0;
  int mStartCount = 0;
  int mStopCount = 0;
  std::atomic<int> mProcessCount{0};
};

class CTestPreset : public Corvel::Audio::Plugin::IPreset
{
public:
  CTestPreset() = default;
  char const* GetName() const override { return "Test Preset"; }
  bool Load() override
  {
    ++mLoadCount;
    return true;
  }
  int mLoadCount = 0;
};

class CTestAudioPlugin : public Corvel::Audio::Plugin::IAudioPlugin
{
public:
  // destroyed, when given, is incremented when the plug-in is deleted.
  CTestAudioPlugin(int inputs, int outputs, std::atomic<int>* destroyed = nullptr)
      : mProductInfo("Corvel Tests", "Test Plug-In", "1.0", nullptr, nullptr, 2),
        mProcessor(inputs, outputs), mDestroyed(destroyed)
  {
  }
  CTestAudioPlugin(Corvel::Audio::DSP::IProcessInfo const& info, std::atomic<int>* destroyed = nullptr)
      : mProductInfo("Corvel Tests", "Test Plug-In", "1.0", nullptr, nullptr, 2), mProcessor(info),
        mDestroyed(destroyed)
  {
  }
  ~CTestAudioPlugin() override
  {
    // The counter has to outlive the plug-in. It lets a test see that the host deleted the object,
    // and how often, once the object itself is gone.
    if (mDestroyed != nullptr)
      ++*mDestroyed;
  }

  // Writes "gain".
  bool Serialize(Corvel::Serialization::IWriteDataStream& stream) const override
  {
    // Saves the set gain, not the effective one: a bypassed processor with gain 2 still writes 2.
    const double gain = mProcessor.GetGain();
    return stream.WriteDouble("gain", gain);
  }
  Corvel::Audio::DSP::IConstFilterProductInfo const& GetProductInfo() const override { return mProductInfo; }
  Corvel::Audio::Plugin::IAudioProcessor& GetProcessor() override { return mProcessor; }
  Corvel::Audio::Plugin::IPluginEditor* GetEditor() override { return nullptr; }
  Corvel::Containers::IVector<Corvel::Audio::Plugin::IPreset>& GetPresets() override { return mPresets; }
  bool DeSerialize(Corvel::Serialization::IReadDataStream const& stream) override
  {
    double gain = 0.0;
    // A missing or non-finite value is refused before anything is touched, so a failed load keeps
    // the old gain.
    if (!stream.ReadDouble("gain", gain) || !std::isfinite(gain))
      return false;
    // Goes through the parameter, so GetParams and mGain agree after a load.
    mProcessor.SetParamValue(0, gain);
    return true;
  }

  CTestAudioProcessor& GetTestProcessor() { return mProcessor; }
  Corvel::Audio::DSP::CFilterProductInfo& GetTestProductInfo() { return mProductInfo; }
  Corvel::CoreUtilities::TDynamicCollection<CTestPreset, Corvel::Audio::Plugin::IPreset>& GetTestPresets()
  {
    return mPresets;
  }

private:
  Corvel::Audio::DSP::CFilterProductInfo mProductInfo;
  CTestAudioProcessor mProcessor;
  Corvel::CoreUtilities::TDynamicCollection<CTestPreset, Corvel::Audio::Plugin::IPreset> mPresets;
  std::atomic<int>* mDestroyed;
};

} // namespace CorvelTest
