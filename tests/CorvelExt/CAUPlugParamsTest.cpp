// The adapter's parameters: host calls made by the parameter adapters, gesture notifications, the name
// field, and values from the host that are not numbers or lie outside 0..1.

#include <cmath>
#include <cstring>
#include <limits>
#include <string>

#include <gtest/gtest.h>

#include "Corvel/DataModel/Objects/CParamInfo.h"
#include "Support/AUPlugTestSupport.h"

namespace {

using CorvelExt::AUPlugin::CAUParamAdapter;
using CorvelExt::AUPlugin::CAUPlug;

int gSetParameterCalls = 0;

// The adapter's entry, counting the host's parameter writes.
OSStatus CountingEntry(ComponentParameters* params, void* storage)
{
  if (params && params->what == kAudioUnitSetParameterSelect)
    ++gSetParameterCalls;
  return CorvelExt::AUPlugin::CAUPlugEntry(params, storage);
}

class CCountingHost : public Platform::AUHost::CAUHostInstance
{
public:
  CCountingHost() : Platform::AUHost::CAUHostInstance(&CountingEntry) { AUPlugTest::UseScratchHome(); }
  CAUPlug& Plug() { return *static_cast<CAUPlug*>(static_cast<ComponentBase*>(Unit()->storage)); }
};

// The first input parameter after "Bypass" whose range allows two distinct values.
CAUParamAdapter& FirstRealParameter(CAUPlug& plug)
{
  return plug.GetInputParams().GetAdapter(1);
}

TEST(AUPlugParamsTest, SetValueToHostCallsTheHostOnlyForANewValue)
{
  CCountingHost host;
  ASSERT_EQ(noErr, host.Open());
  CAUParamAdapter& adapter = FirstRealParameter(host.Plug());
  const double value =
    adapter.GetValue() == adapter.GetInfo().GetMax() ? adapter.GetInfo().GetMin() : adapter.GetInfo().GetMax();
  ASSERT_NE(value, adapter.GetValue());
  gSetParameterCalls = 0;
  adapter.SetValueToHost(value);
  adapter.SetValueToHost(value);
  EXPECT_EQ(1, gSetParameterCalls);
  EXPECT_EQ(value, adapter.GetValue());
  adapter.SetValueToHost(std::numeric_limits<double>::quiet_NaN());
  EXPECT_EQ(1, gSetParameterCalls) << "a value that is not a number is not sent";
  EXPECT_EQ(value, adapter.GetValue());
}

TEST(AUPlugParamsTest, SetValueDuringAGestureNotifiesEvenWhenUnchanged)
{
  CCountingHost host;
  ASSERT_EQ(noErr, host.Open());
  CAUParamAdapter& adapter = FirstRealParameter(host.Plug());
  const double value = adapter.GetValue();
  adapter.SetValue(value);
  EXPECT_TRUE(host.GetEvents().empty()) << "no gesture: nothing to tell";

  adapter.BeginCapture();
  adapter.BeginCapture();  // a second begin is ignored
  adapter.SetValue(value);
  adapter.EndCapture();
  adapter.EndCapture();
  auto const& events = host.GetEvents();
  ASSERT_EQ(3u, events.size());
  EXPECT_EQ(kAudioUnitEvent_BeginParameterChangeGesture, events[0].type);
  EXPECT_EQ(kAudioUnitEvent_ParameterValueChange, events[1].type);
  EXPECT_EQ(kAudioUnitEvent_EndParameterChangeGesture, events[2].type);
  for (auto const& event : events)
    EXPECT_EQ(adapter.GetID(), event.id);
}

TEST(AUPlugParamsTest, ANameTooLongForTheNameFieldLeavesItEmpty)
{
  using Corvel::DataModel::Objects::CParamInfo;
  struct Case
  {
    size_t length;
    bool fits;
  };
  for (Case const& c : {Case{51, true}, Case{52, false}, Case{80, false}}) {
    const std::string name(c.length, 'n');
    CParamInfo info(Corvel::DataModel::Objects::kParamTypeReal, name.c_str(), "", "", nullptr, nullptr, 0.0, 1.0, 0.0);
    AudioUnitParameterInfo out{};
    std::memset(out.name, 'x', sizeof out.name);
    CAUPlug::FillParameterInfo(out, "", info, 0.25);
    ASSERT_NE(nullptr, out.cfNameString);
    EXPECT_EQ(name, out.cfNameString->mText) << "the name string holds it whole";
    EXPECT_EQ(c.fits ? name : std::string(), std::string(out.name)) << c.length;
    EXPECT_EQ(0.25f, out.defaultValue);
    CFRelease(out.cfNameString);
  }
}

TEST(AUPlugParamsTest, HostValuesThatAreNotNumbersAreRefusedAndOthersClamped)
{
  CCountingHost host;
  ASSERT_EQ(noErr, host.Open());
  CAUParamAdapter& adapter = FirstRealParameter(host.Plug());
  const double before = adapter.GetValue();
  for (float bad : {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                    -std::numeric_limits<float>::infinity()}) {
    EXPECT_EQ(kAudioUnitErr_InvalidParameterValue,
              AudioUnitSetParameter(host.Unit(), adapter.GetID(), kAudioUnitScope_Global, 0, bad, 0));
    EXPECT_EQ(before, adapter.GetValue());
  }
  // Later values still arrive, at either side of the range.
  ASSERT_EQ(noErr, AudioUnitSetParameter(host.Unit(), adapter.GetID(), kAudioUnitScope_Global, 0, 7.0f, 0));
  EXPECT_DOUBLE_EQ(adapter.FromNormalized(1.0), adapter.GetValue());
  AudioUnitParameterValue stored = 0.0f;
  ASSERT_EQ(noErr, AudioUnitGetParameter(host.Unit(), adapter.GetID(), kAudioUnitScope_Global, 0, &stored));
  EXPECT_EQ(1.0f, stored);
  ASSERT_EQ(noErr, AudioUnitSetParameter(host.Unit(), adapter.GetID(), kAudioUnitScope_Global, 0, -3.0f, 0));
  EXPECT_DOUBLE_EQ(adapter.FromNormalized(0.0), adapter.GetValue());

  // The adapter itself never stores a value that is not finite.
  adapter.SetNormalizedValue(std::numeric_limits<double>::quiet_NaN());
  EXPECT_TRUE(std::isfinite(adapter.GetValue()));
  adapter.SetValueToHost(std::numeric_limits<double>::infinity());
  EXPECT_TRUE(std::isfinite(adapter.GetValue()));
}

TEST(AUPlugParamsTest, HostWritesToOutputParametersAreIgnored)
{
  CCountingHost host;
  ASSERT_EQ(noErr, host.Open());
  CAUPlug& plug = host.Plug();
  ASSERT_GT(plug.GetOutputParams().GetCount(), 0);
  const AudioUnitParameterID id = AudioUnitParameterID(plug.GetInputParams().GetCount());
  AudioUnitParameterValue before = 0.0f;
  ASSERT_EQ(noErr, AudioUnitGetParameter(host.Unit(), id, kAudioUnitScope_Global, 0, &before));
  const double adapterBefore = plug.GetOutputParams().GetAdapter(0).GetValue();
  const AudioUnitParameterValue written = before == 1.0f ? 0.0f : 1.0f;
  EXPECT_EQ(noErr, AudioUnitSetParameter(host.Unit(), id, kAudioUnitScope_Global, 0, written, 0));
  AudioUnitParameterValue after = 0.0f;
  ASSERT_EQ(noErr, AudioUnitGetParameter(host.Unit(), id, kAudioUnitScope_Global, 0, &after));
  EXPECT_EQ(before, after);
  EXPECT_EQ(adapterBefore, plug.GetOutputParams().GetAdapter(0).GetValue());
}

} // namespace
