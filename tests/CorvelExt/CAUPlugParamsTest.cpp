// The adapter's parameters: host calls made by the parameter adapters, value and gesture notifications
// (each change once, unchanged values and the host's own values never), the name field, and values from the
// host that are not numbers or lie outside 0..1.

#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include <unistd.h>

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

// The parameter events sent to the host from position first on (property changes left out).
std::vector<std::pair<UInt32, AudioUnitParameterID>> ParamEvents(CCountingHost const& host, size_t first)
{
  std::vector<std::pair<UInt32, AudioUnitParameterID>> events;
  auto const& all = host.GetEvents();
  for (size_t i = first; i < all.size(); ++i)
    if (all[i].type != kAudioUnitEvent_PropertyChange)
      events.emplace_back(all[i].type, all[i].id);
  return events;
}

// Every change that does not come from the host (an editor drag, a script or link, MIDI learn) reaches the
// host's listeners as one value change, inside a gesture or not; an unchanged value tells nothing; the
// host's own writes, its bypass included, are never sent back to it.
TEST(AUPlugParamsTest, EachChangeMadeInThePlugInIsNotifiedOnceAndHostValuesAreNotEchoed)
{
  CCountingHost host;
  ASSERT_EQ(noErr, host.Open());
  CAUParamAdapter& adapter = FirstRealParameter(host.Plug());
  const AudioUnitParameterID id = adapter.GetID();
  const double start = adapter.GetValue();
  const double other = start == adapter.GetInfo().GetMax() ? adapter.GetInfo().GetMin() : adapter.GetInfo().GetMax();
  typedef std::vector<std::pair<UInt32, AudioUnitParameterID>> Events;
  const Events none;
  const Events value = {{kAudioUnitEvent_ParameterValueChange, id}};
  const Events gesture = {{kAudioUnitEvent_BeginParameterChangeGesture, id},
                          {kAudioUnitEvent_EndParameterChangeGesture, id}};
  const Events edit = {{kAudioUnitEvent_BeginParameterChangeGesture, id},
                       {kAudioUnitEvent_ParameterValueChange, id},
                       {kAudioUnitEvent_EndParameterChangeGesture, id}};

  size_t mark = host.GetEvents().size();
  adapter.SetValue(start);
  EXPECT_EQ(none, ParamEvents(host, mark)) << "unchanged, no gesture";

  mark = host.GetEvents().size();
  adapter.SetValue(other);
  adapter.SetValue(other);
  EXPECT_EQ(value, ParamEvents(host, mark)) << "a script's change: once";

  mark = host.GetEvents().size();
  adapter.BeginCapture();
  adapter.BeginCapture();  // a second begin is ignored
  adapter.SetValue(other);
  adapter.EndCapture();
  adapter.EndCapture();
  EXPECT_EQ(gesture, ParamEvents(host, mark)) << "unchanged in a gesture";

  mark = host.GetEvents().size();
  adapter.BeginCapture();
  adapter.SetValue(start);
  adapter.EndCapture();
  EXPECT_EQ(edit, ParamEvents(host, mark)) << "a drag";

  mark = host.GetEvents().size();
  const auto normalized = static_cast<AudioUnitParameterValue>(adapter.ToNormalized(other));
  ASSERT_EQ(noErr, AudioUnitSetParameter(host.Unit(), id, kAudioUnitScope_Global, 0, normalized, 0));
  EXPECT_EQ(other, adapter.GetValue());
  UInt32 bypass = 1;
  ASSERT_EQ(noErr, AudioUnitSetProperty(host.Unit(), kAudioUnitProperty_BypassEffect, kAudioUnitScope_Global, 0,
                                        &bypass, sizeof bypass));
  EXPECT_EQ(1.0, host.Plug().GetInputParams().GetAdapter(0).GetValue());
  EXPECT_EQ(none, ParamEvents(host, mark)) << "the host's own values";
}

// One undo of one switch, or a preset load that changes one value, tells the host about that parameter
// alone: one gesture and one value change.
TEST(AUPlugParamsTest, AnUndoOrAPresetLoadNotifiesOnlyTheParametersItChanges)
{
  CCountingHost host;
  ASSERT_EQ(noErr, host.Open());
  CAUPlug& plug = host.Plug();
  auto find = [&plug](char const* name) -> CAUParamAdapter& {
    for (int i = 0; i < plug.GetInputParams().GetCount(); ++i)
      if (std::string(plug.GetInputParams().GetAdapter(i).GetInfo().GetName()) == name)
        return plug.GetInputParams().GetAdapter(i);
    ADD_FAILURE() << "no parameter " << name;
    return plug.GetInputParams().GetAdapter(0);
  };
  CAUParamAdapter& mute = find("B1 Mute");
  CAUParamAdapter& gain = find("B2 Gain");
  auto edit = [](CAUParamAdapter& adapter) {
    return std::vector<std::pair<UInt32, AudioUnitParameterID>>{
      {kAudioUnitEvent_BeginParameterChangeGesture, adapter.GetID()},
      {kAudioUnitEvent_ParameterValueChange, adapter.GetID()},
      {kAudioUnitEvent_EndParameterChangeGesture, adapter.GetID()}};
  };

  auto& history = plug.GetCore().GetUndoHistory();
  history.PushState();
  mute.BeginCapture();
  mute.SetValue(1.0);
  mute.EndCapture();
  history.PushState();
  ASSERT_TRUE(history.CanUndo());
  size_t mark = host.GetEvents().size();
  history.Undo();
  EXPECT_EQ(0.0, mute.GetValue());
  EXPECT_EQ(edit(mute), ParamEvents(host, mark)) << "undo";

  char folder[] = "/tmp/au-params-preset-XXXXXX";
  ASSERT_NE(nullptr, mkdtemp(folder));
  const std::string preset = std::string(folder) + "/p.preset";
  ASSERT_TRUE(plug.GetCore().SavePresetFile(preset.c_str()));
  gain.SetValue(-6.0);
  mark = host.GetEvents().size();
  EXPECT_TRUE(plug.GetCore().LoadPresetFile(preset.c_str()));
  EXPECT_EQ(0.0, gain.GetValue());
  EXPECT_EQ(edit(gain), ParamEvents(host, mark)) << "preset load";
  std::remove(preset.c_str());
  rmdir(folder);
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

// A value set in the plug-in (a script, a link, MIDI, a preset, a state) outside a parameter's range or
// between its steps is stored as the host is told it: clamped to the range, on the steps of its type.
TEST(AUPlugParamsTest, ValuesSetInThePlugInAreKeptInsideTheRangeAndOnTheSteps)
{
  CCountingHost host;
  ASSERT_EQ(noErr, host.Open());
  CAUPlug& plug = host.Plug();
  auto find = [&plug](std::string const& name) -> CAUParamAdapter* {
    for (int i = 0; i < plug.GetInputParams().GetCount(); ++i)
      if (name == plug.GetInputParams().GetAdapter(i).GetInfo().GetName())
        return &plug.GetInputParams().GetAdapter(i);
    return nullptr;
  };
  struct Case
  {
    char const* name;
    double written;
    double stored;  // NaN: the maximum
  } const cases[] = {
    {"Freq 1-2", -5.0, 20.0},  {"Freq 1-2", 1e9, NAN},   {"B1 Gain", 1000.0, 60.0}, {"B1 Gain", -1e300, -60.0},
    {"Bands", 3.7, 4.0},       {"Bands", 0.0, 1.0},      {"Slope 1-2", 2.6, 3.0},   {"Slope 1-2", 2.4, 2.0},
    {"B1 Mute", 0.7, 1.0},     {"B1 Mute", 0.5, 0.0},
  };
  for (Case const& c : cases) {
    CAUParamAdapter* adapter = find(c.name);
    ASSERT_NE(nullptr, adapter) << c.name;
    const double stored = std::isnan(c.stored) ? adapter->GetInfo().GetMax() : c.stored;
    adapter->SetValue(adapter->GetInfo().GetDefault());
    adapter->SetValue(c.written);
    EXPECT_EQ(stored, adapter->GetValue()) << c.name << " = " << c.written;
    AudioUnitParameterValue told = -1.0f;
    ASSERT_EQ(noErr, AudioUnitGetParameter(host.Unit(), adapter->GetID(), kAudioUnitScope_Global, 0, &told));
    EXPECT_EQ(static_cast<AudioUnitParameterValue>(adapter->ToNormalized(stored)), told) << c.name;
  }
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

// The identifier of the parameter the host lists under name, or -1.
long FindParameter(AudioUnit unit, std::string const& name)
{
  for (AudioUnitParameterID id = 0;; ++id) {
    AudioUnitParameterInfo info{};
    UInt32 size = sizeof info;
    if (AudioUnitGetProperty(unit, kAudioUnitProperty_ParameterInfo, kAudioUnitScope_Global, id, &info, &size) !=
        noErr)
      return -1;
    const std::string listed = info.cfNameString ? info.cfNameString->mText : "";
    if (info.cfNameString)
      CFRelease(info.cfNameString);
    if (listed == name)
      return long(id);
  }
}

TEST(AUPlugParamsTest, TheHostReadsTheMetersThePlugInComputes)
{
  CCountingHost host;
  ASSERT_EQ(noErr, host.Open());
  const double amplitude = std::pow(10.0, -5.0 / 20.0);
  // A 1 kHz tone faded in over 0.1 s, so that the crossover's onset transient stays below the tone.
  long frame = 0;
  ASSERT_EQ(noErr, host.ConnectInputs([&](UInt32 bus, UInt32, UInt32 frames, Float32* out) {
    for (UInt32 i = 0; i < frames; ++i) {
      const double t = double(frame + long(i)) / 44100.0;
      const double fade = t < 0.1 ? 0.5 - 0.5 * std::cos(M_PI * t / 0.1) : 1.0;
      out[i] = bus == 0 ? Float32(fade * amplitude * std::sin(2.0 * M_PI * 1000.0 * t)) : 0.0f;
    }
    if (bus == 0)
      frame += long(frames);
  }));
  ASSERT_EQ(noErr, AudioUnitInitialize(host.Unit()));
  std::vector<std::vector<Float32>> out;
  for (int block = 0; block < 44100 / 512; ++block)
    ASSERT_EQ(noErr, host.RenderBlock(0, 512, out));
  CAUPlug& plug = host.Plug();
  for (char const* name : {"OUT:Peak", "OUT:Peak Hold", "OUT:Peak Max"}) {
    const long id = FindParameter(host.Unit(), name);
    ASSERT_GE(id, plug.GetInputParams().GetCount()) << name;
    AudioUnitParameterValue normalized = 0.0f;
    ASSERT_EQ(noErr, AudioUnitGetParameter(host.Unit(), AudioUnitParameterID(id), kAudioUnitScope_Global, 0,
                                           &normalized));
    CAUParamAdapter& adapter = plug.GetOutputParams().GetAdapter(int(id) - plug.GetInputParams().GetCount());
    EXPECT_NEAR(-5.0, adapter.FromNormalized(normalized), 0.1) << name;
    // A host write to the meter is still ignored.
    ASSERT_EQ(noErr, AudioUnitSetParameter(host.Unit(), AudioUnitParameterID(id), kAudioUnitScope_Global, 0, 1.0f, 0));
    AudioUnitParameterValue after = 0.0f;
    ASSERT_EQ(noErr,
              AudioUnitGetParameter(host.Unit(), AudioUnitParameterID(id), kAudioUnitScope_Global, 0, &after));
    EXPECT_EQ(normalized, after) << name;
  }
}

} // namespace
