// The stereo deliverable hosting itself: a state that puts TolvaneMixerStereo in one of its own band slots
// is restored into an instance of the deliverable, whose slot then opens a second instance of the same
// module. Loading, rendering and the round trip run under a watchdog; the two instances' parameters stay
// apart.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "Audio/AUHost/Deliverable/DeliverableTestSupport.h"
#include "Audio/AUHost/Support/ProcessorTestSupport.h"
#include "Corvel/Audio/AUHost/CAUPluginAdapter.h"
#include "Corvel/Audio/AUHost/CAUPluginPropertyValue.h"
#include "Corvel/Serialization/CXmlDataObject.h"
#include "PluginsFilters/TolvaneMixer/CStereoTolvaneMixer.h"
#include "Platform/ComponentManager/ComponentManager.h"
#include "tests/Audio/Plugin/CoreTestSupport.h"
#include "tests/Audio/Plugin/PluginTestSupport.h"

namespace DeliverableSelfHostingTestUnit {
namespace {

using namespace Corvel::Audio;
using namespace CorvelTest::AUHostTest;

constexpr double kRate = 48000.0;
constexpr int kBlock = 512;
constexpr int kLength = 1 << 14;
constexpr int kSlot = 0;  // band 1, slot 1
constexpr char const* kStateKey = "QVA_PluginState";

const UInt32 kType = MakeFourCharCode("aumf");
const UInt32 kStereo = MakeFourCharCode("TvSt");
const UInt32 kMaker = MakeFourCharCode("Qvra");

// Ends the process when the guarded work has not finished in time (a restore that hangs cannot be undone).
class CWatchdog
{
public:
  explicit CWatchdog(std::chrono::seconds limit)
      : mThread([this, limit] {
          std::unique_lock<std::mutex> lock(mLock);
          if (!mDone.wait_for(lock, limit, [this] { return mFinished; })) {
            std::fprintf(stderr, "self-hosting did not finish within %lld s\n", static_cast<long long>(limit.count()));
            std::_Exit(1);
          }
        })
  {
  }
  ~CWatchdog()
  {
    {
      std::lock_guard<std::mutex> guard(mLock);
      mFinished = true;
    }
    mDone.notify_all();
    mThread.join();
  }

private:
  std::mutex mLock;
  std::condition_variable mDone;
  bool mFinished = false;
  std::thread mThread;
};

// The plug-in core's state document with slot 1 of band 1 holding the stereo deliverable whose "Bands" is 1
// and "B1 Gain" -6 dB.
std::string StateWithSelfInSlot(std::string const& root)
{
  CoreTest::CTestHost host(root, new PluginsFilters::CStereoTolvaneMixer());
  std::unique_ptr<AUHost::CAUPluginPropertyValue> value(new AUHost::CAUPluginPropertyValue());
  if (!value->LoadPlugin(kType, kStereo, kMaker, "QV Tolvane Mixer 2 (Stereo)"))
    return std::string();
  AudioUnit unit = value->GetAdapter()->GetUnit();
  if (!SetFromText(unit, FindParameter(unit, "Bands"), "1") || !SetFromText(unit, FindParameter(unit, "B1 Gain"), "-6"))
    return std::string();
  host.mCore->GetInputCustomProperties().GetFactory(kSlot).SetValue(*value);
  value.reset();
  Corvel::Serialization::CXmlDataObject document("Preset", 0);
  char* text = nullptr;
  if (!host.mCore->WriteState(document) || !document.Print(text) || !text)
    return std::string();
  std::string result(text);
  delete[] text;
  return result;
}

CFPropertyListRef ClassInfo(AudioUnit unit)
{
  CFPropertyListRef info = nullptr;
  UInt32 size = sizeof info;
  AudioUnitGetProperty(unit, kAudioUnitProperty_ClassInfo, kAudioUnitScope_Global, 0, &info, &size);
  return info;
}

OSStatus SetClassInfo(AudioUnit unit, CFPropertyListRef info)
{
  return AudioUnitSetProperty(unit, kAudioUnitProperty_ClassInfo, kAudioUnitScope_Global, 0, &info, sizeof info);
}

// The unit's class info with its plug-in state document replaced by text.
CFPropertyListRef ClassInfoWithState(AudioUnit unit, std::string const& text)
{
  CFPropertyListRef info = ClassInfo(unit);
  if (!info)
    return nullptr;
  CFDataRef data = CFDataCreate(kCFAllocatorDefault, reinterpret_cast<UInt8 const*>(text.c_str()),
                                static_cast<CFIndex>(text.size() + 1));
  CFStringRef key = CFStringCreateWithCString(kCFAllocatorDefault, kStateKey, kCFStringEncodingUTF8);
  CFDictionarySetValue(const_cast<CFMutableDictionaryRef>(static_cast<CFDictionaryRef>(info)), key, data);
  CFRelease(key);
  CFRelease(data);
  return info;
}

// The level (dB) of the plug-in's stereo impulse response at frequency, left channel.
double ResponsedB(AUHost::CAUPluginAdapter& plugin, double frequency)
{
  AUHost::CAUAudioProcessor& processor = plugin.GetAUProcessor();
  auto const& configurations = processor.GetIOInfo().GetIOConfigurations();
  int index = -1;
  for (int i = 0; i < configurations.GetCount() && index < 0; ++i)
    if (configurations.GetItem(i).GetInputBusInfos().GetCount() == 1 &&
        configurations.GetItem(i).GetInputInfos().GetCount() == 2 &&
        configurations.GetItem(i).GetOutputInfos().GetCount() == 2)
      index = i;
  if (index < 0)
    return NAN;
  Plugin::ProcessorSetup setup;
  setup.mMaxBlockSize = kBlock;
  setup.mConfigurationIndex = index;
  processor.Init(setup, kRate);
  std::vector<float> response;
  CStreams inputs;
  CStreams outputs;
  DSP::CProcessContext context;
  context.mInputs = &inputs;
  context.mOutputs = &outputs;
  // Twice: the first pass lets parameter smoothing settle.
  for (int pass = 0; pass < 2; ++pass) {
    response.clear();
    for (int done = 0; done < kLength; done += kBlock) {
      FillValue(inputs, 2, kBlock, 0.0f);
      FillValue(outputs, 2, kBlock, 0.0f);
      if (done == 0) {
        inputs.GetElement(0).GetData()[0] = 1.0f;
        inputs.GetElement(1).GetData()[0] = 1.0f;
      }
      context.mSampleCount = kBlock;
      processor.Process(context);
      response.insert(response.end(), outputs.GetElement(0).GetData(), outputs.GetElement(0).GetData() + kBlock);
    }
  }
  double re = 0.0;
  double im = 0.0;
  const double step = 2.0 * M_PI * frequency / kRate;
  for (size_t n = 0; n < response.size(); ++n) {
    re += response[n] * std::cos(step * double(n));
    im -= response[n] * std::sin(step * double(n));
  }
  return 10.0 * std::log10(re * re + im * im);
}

double ParameterValue(AudioUnit unit, long id)
{
  AudioUnitParameterValue value = 0.0f;
  AudioUnitGetParameter(unit, static_cast<AudioUnitParameterID>(id), kAudioUnitScope_Global, 0, &value);
  return value;
}

class CDeliverableSelfHostingTest : public CorvelTest::AUHostTest::CDeliverablesTest
{
protected:
  static std::unique_ptr<AUHost::CAUPluginAdapter> OpenStereo()
  {
    return std::unique_ptr<AUHost::CAUPluginAdapter>(AUHost::CreatePlugin(kType, kStereo, kMaker));
  }
  static bool SetOwn(AUHost::CAUPluginAdapter& plugin, char const* name, char const* text)
  {
    return SetFromText(plugin.GetUnit(), FindParameter(plugin.GetUnit(), name), text);
  }
};

TEST_F(CDeliverableSelfHostingTest, StateHostingItselfLoadsRendersAndRoundTrips)
{
  PluginTest::TempFolder folder;
  const std::string state = StateWithSelfInSlot(folder.Path());
  ASSERT_FALSE(state.empty());
  ASSERT_NE(std::string::npos, state.find(std::to_string(kStereo))) << "the slot names the stereo deliverable";

  CWatchdog watchdog(std::chrono::seconds(10));
  std::unique_ptr<AUHost::CAUPluginAdapter> reference = OpenStereo();
  std::unique_ptr<AUHost::CAUPluginAdapter> outer = OpenStereo();
  ASSERT_TRUE(reference && outer);
  CFPropertyListRef info = ClassInfoWithState(outer->GetUnit(), state);
  ASSERT_NE(nullptr, info);
  ASSERT_EQ(noErr, SetClassInfo(outer->GetUnit(), info));
  CFRelease(info);

  // The outer instance's own band is flat; the one in its slot lowers band 1 by 6 dB.
  for (auto* plugin : {reference.get(), outer.get()})
    ASSERT_TRUE(SetOwn(*plugin, "Bands", "1"));
  const long gain = FindParameter(outer->GetUnit(), "B1 Gain");
  ASSERT_GE(gain, 0);
  const double flat = ResponsedB(*reference, 1000.0);
  EXPECT_NEAR(ResponsedB(*outer, 1000.0) - flat, -6.0, 0.01);

  // Its own gain is its own: -3 dB more, not the inner instance's value changed.
  const double ownDefault = ParameterValue(outer->GetUnit(), gain);
  ASSERT_TRUE(SetOwn(*outer, "B1 Gain", "-3"));
  EXPECT_NE(ownDefault, ParameterValue(outer->GetUnit(), gain));
  EXPECT_NEAR(ResponsedB(*outer, 1000.0) - flat, -9.0, 0.01);

  // Round trip: a third instance restored from the outer's class info hears both gains again.
  CFPropertyListRef saved = ClassInfo(outer->GetUnit());
  ASSERT_NE(nullptr, saved);
  std::unique_ptr<AUHost::CAUPluginAdapter> restored = OpenStereo();
  ASSERT_TRUE(restored);
  ASSERT_EQ(noErr, SetClassInfo(restored->GetUnit(), saved));
  CFRelease(saved);
  EXPECT_EQ(ParameterValue(outer->GetUnit(), gain), ParameterValue(restored->GetUnit(), gain));
  EXPECT_NEAR(ResponsedB(*restored, 1000.0) - flat, -9.0, 0.01);

  restored.reset();
  outer.reset();
  reference.reset();
}

} // namespace
} // namespace DeliverableSelfHostingTestUnit
