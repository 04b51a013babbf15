// The three builds' top-level processors: their host lists, and audio rendered through them (flat band
// sum, band gain, mute and solo, click-free switching).

#include "PluginsFilters/TolvaneMixer/CTolvaneMixer.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <algorithm>
#include <functional>
#include <limits>
#include <memory>
#include <string>

#include "Corvel/Audio/DSP/IFilterUpkeep.h"
#include "Corvel/Audio/DSP/CFilterBypassManager.h"
#include "Corvel/Audio/DSP/CProcessorIOMap.h"
#include "PluginsFilters/TolvaneMixer/CDualTolvaneMixer.h"
#include "PluginsFilters/TolvaneMixer/CStereoTolvaneMixer.h"
#include "MixerChannelTestSupport.h"
#include "TolvaneTestSupport.h"

namespace CTolvaneMixerBuildsTestUnit {
namespace {

using namespace Corvel::Audio::DSP;
using TolvaneTest::CHost;
using TolvaneTest::CSignal;

constexpr double kRate = 48000.0;

struct CBuild
{
  char const* mName;
  std::function<IFilter*()> mMake;
  int mChannels;
  // Name of band b's (1-based) first channel gain.
  std::string (*mGainName)(int band);
};

std::string MonoGain(int band) { return "B" + std::to_string(band) + " Gain"; }
std::string DualGain(int band) { return "B" + std::to_string(band) + " Gain Ch1"; }

const CBuild kBuilds[] = {
    {"Mono", [] { return static_cast<IFilter*>(new PluginsFilters::CTolvaneMixer()); }, 1, MonoGain},
    {"Dual", [] { return static_cast<IFilter*>(new PluginsFilters::CDualTolvaneMixer()); }, 2, DualGain},
    {"Stereo", [] { return static_cast<IFilter*>(new PluginsFilters::CStereoTolvaneMixer()); }, 2, MonoGain},
};

std::string Name(Corvel::Containers::IConstVector<Corvel::DataModel::Objects::IConstParamInfo> const& infos, int i)
{
  char const* name = infos.GetItem(i).GetName();
  return name != nullptr ? name : "";
}

// ---------------------------------------------------------------------------------------------------------
// Host lists.

TEST(CTolvaneMixerListsTest, CountsPerBuild)
{
  const int expected[][4] = {{51, 24, 9, 28}, {92, 48, 11, 28}, {66, 48, 11, 28}};
  for (int i = 0; i < 3; ++i)
  {
    std::unique_ptr<IFilter> filter(kBuilds[i].mMake());
    EXPECT_EQ(expected[i][0], filter->GetInputParamInfos().GetCount()) << kBuilds[i].mName;
    EXPECT_EQ(expected[i][1], filter->GetOutputParamInfos().GetCount()) << kBuilds[i].mName;
    EXPECT_EQ(expected[i][2], filter->GetOutputCurveInfos().GetCount()) << kBuilds[i].mName;
    EXPECT_EQ(expected[i][3], filter->GetInputCustomPropertyInfos().GetCount()) << kBuilds[i].mName;
    EXPECT_EQ(0, filter->GetInputStringInfos().GetCount());
    auto const& analysis = filter->GetInputParamInfos().GetItem(expected[i][0] - 1);
    EXPECT_STREQ("Analysis", analysis.GetName()) << kBuilds[i].mName;
    EXPECT_EQ(1.0, analysis.GetDefault());
  }
}

TEST(CTolvaneMixerListsTest, MonoOrder)
{
  PluginsFilters::CTolvaneMixer mixer;
  auto const& inputs = mixer.GetInputParamInfos();
  EXPECT_EQ("Bands", Name(inputs, 0));
  EXPECT_EQ("B7 Reset Max", Name(inputs, 47));
  EXPECT_EQ("Gain", Name(inputs, 48));
  EXPECT_EQ(-60.0, inputs.GetItem(48).GetMin());
  EXPECT_EQ(60.0, inputs.GetItem(48).GetMax());
  EXPECT_EQ("Max Peak Reset", Name(inputs, 49));
  EXPECT_EQ(0.0, inputs.GetItem(49).GetDefault());
  EXPECT_EQ("Analysis", Name(inputs, 50));
  auto const& outputs = mixer.GetOutputParamInfos();
  EXPECT_EQ("B1 Peak", Name(outputs, 0));
  EXPECT_EQ("B7 Max Peak", Name(outputs, 20));
  EXPECT_EQ("Peak", Name(outputs, 21));
  EXPECT_EQ("Peak Hold", Name(outputs, 22));
  EXPECT_EQ("Peak Max", Name(outputs, 23));
  EXPECT_STREQ("B1 Audio Plug-in Slot 1", mixer.GetInputCustomPropertyInfos().GetItem(0).GetName());

  IProcessInfo const& io = mixer.GetProcessInfo();
  ASSERT_EQ(2, GetIOConfigurationsCount(io));
  bool mono = false;
  bool sideChain = false;
  for (int i = 0; i < 2; ++i)
  {
    IIOConfiguration const& c = GetIOConfiguration(io, i);
    mono = mono || (c.GetInputInfos().GetCount() == 1 && c.GetOutputInfos().GetCount() == 1);
    sideChain = sideChain || (c.GetInputInfos().GetCount() == 2 && c.GetOutputInfos().GetCount() == 1);
  }
  EXPECT_TRUE(mono);
  EXPECT_TRUE(sideChain);
}

TEST(CTolvaneMixerListsTest, DualOrder)
{
  PluginsFilters::CDualTolvaneMixer mixer;
  auto const& inputs = mixer.GetInputParamInfos();
  EXPECT_EQ("M/S", Name(inputs, 0));
  EXPECT_EQ(0.0, inputs.GetItem(0).GetDefault());
  EXPECT_EQ("Bands", Name(inputs, 1));
  EXPECT_EQ("B1 Gain Ch1", Name(inputs, 5));
  EXPECT_EQ("B7 Reset Max", Name(inputs, 83));
  EXPECT_EQ("Gain Ch1", Name(inputs, 84));
  EXPECT_EQ("Reset Max", Name(inputs, 90));
  EXPECT_EQ("Analysis", Name(inputs, 91));
  EXPECT_EQ("B1 Peak Ch1", Name(mixer.GetOutputParamInfos(), 0));
  EXPECT_EQ("Peak Ch1", Name(mixer.GetOutputParamInfos(), 42));

  // One "M/S" value switches the encoder (first item) and the decoder (last item) together; both start
  // settled off.
  CHost host(mixer, kRate, 64, 2, 2);
  auto& encoder = *mixer.GetItem(0).mBypassManager;
  auto& decoder = *mixer.GetItem(mixer.GetItemsCount() - 1).mBypassManager;
  EXPECT_FALSE(encoder.IsActive());
  EXPECT_FALSE(decoder.IsActive());
  EXPECT_EQ(CFilterBypassManagerBase::kStateSettled, encoder.GetState());
  host.Set("M/S", 1.0);
  EXPECT_TRUE(encoder.IsActive());
  EXPECT_TRUE(decoder.IsActive());
  host.Set("M/S", 0.0);
  EXPECT_FALSE(encoder.IsActive());
  EXPECT_FALSE(decoder.IsActive());
}

TEST(CTolvaneMixerListsTest, StereoOrder)
{
  PluginsFilters::CStereoTolvaneMixer mixer;
  auto const& inputs = mixer.GetInputParamInfos();
  EXPECT_EQ("B1 Spread", Name(inputs, 5));
  EXPECT_EQ("B7 Reset Max", Name(inputs, 61));
  EXPECT_EQ("Gain", Name(inputs, 62));
  EXPECT_EQ("Spread", Name(inputs, 63));
  EXPECT_EQ(-100.0, inputs.GetItem(63).GetMin());
  EXPECT_EQ(0.0, inputs.GetItem(63).GetMax());
  EXPECT_EQ(0.0, inputs.GetItem(63).GetDefault());
  EXPECT_STREQ("%", inputs.GetItem(63).GetUnit());
  EXPECT_EQ("Reset Max", Name(inputs, 64));
  EXPECT_EQ("Analysis", Name(inputs, 65));
  EXPECT_EQ(-100.0, inputs.GetItem(5).GetMin()) << "the bands keep the full spread range";
  EXPECT_EQ(100.0, inputs.GetItem(5).GetMax());
}

TEST(CTolvaneMixerListsTest, CloneStartsAtDefaults)
{
  PluginsFilters::CTolvaneMixer mixer;
  {
    CHost host(mixer, kRate, 64, 1, 1);
    host.Set("Gain", -12.0);
    host.Set("Analysis", 0.0);
    host.Set("Bands", 6.0);
    std::unique_ptr<IFilter> clone(mixer.Clone());
    CHost cloneHost(*clone, kRate, 64, 1, 1);
    const std::vector<float> x = TolvaneTest::Sine(2048, 3000.0, kRate, 0.5);
    const CSignal out = cloneHost.Render({x}, 2048);
    EXPECT_NEAR(TolvaneTest::Rms(x, 1024, 2048), TolvaneTest::Rms(out[0], 1024, 2048), 1e-3)
        << "the clone's output gain is at 0 dB";
    EXPECT_EQ(51, clone->GetInputParamInfos().GetCount());
  }
}

// ---------------------------------------------------------------------------------------------------------
// Rendered audio.

class CTolvaneMixerAudioTest : public ::testing::TestWithParam<int>
{
protected:
  CBuild const& Build() const { return kBuilds[GetParam()]; }
  // The impulse response from input channel c to output channel c.
  std::vector<float> ImpulseResponse(CHost& host, int channel, int length)
  {
    CSignal input(static_cast<std::size_t>(Build().mChannels), std::vector<float>(length, 0.0f));
    input[channel][0] = 1.0f;
    return host.Render(input, length)[channel];
  }
};

TEST_P(CTolvaneMixerAudioTest, UnityBandsSumToAnAllPass)
{
  const int length = 1 << 16;
  for (int slope : {4, 16})
  {
    std::unique_ptr<IFilter> filter(Build().mMake());
    CHost host(*filter, kRate, 512, Build().mChannels, Build().mChannels);
    host.Set("Bands", 7.0);
    for (int s = 1; s < 7; ++s)
      host.Set(("Slope " + std::to_string(s) + "-" + std::to_string(s + 1)).c_str(), slope);
    for (int c = 0; c < Build().mChannels; ++c)
    {
      filter->Reset();
      const std::vector<float> h = ImpulseResponse(host, c, length);
      EXPECT_NEAR(1.0, TolvaneTest::Energy(h), 1e-4) << Build().mName << " slope " << slope << " channel " << c;
      for (double f : TolvaneTest::LogFrequencies(10.0, 20000.0, 48))
        ASSERT_NEAR(0.0, TolvaneTest::MagnitudedB(h, f, kRate), 0.001)
            << Build().mName << " slope " << slope << " channel " << c << " at " << f << " Hz";
    }
  }
}

TEST_P(CTolvaneMixerAudioTest, BandGainLowersItsRegion)
{
  std::unique_ptr<IFilter> filter(Build().mMake());
  CHost host(*filter, kRate, 256, Build().mChannels, Build().mChannels);
  host.Set("Bands", 7.0);
  host.Set(Build().mGainName(3).c_str(), -6.0);  // band 3: 400 .. 2000 Hz
  const std::vector<float> h = ImpulseResponse(host, 0, 1 << 15);
  EXPECT_NEAR(-6.0, TolvaneTest::MagnitudedB(h, 900.0, kRate), 0.1);
  EXPECT_NEAR(0.0, TolvaneTest::MagnitudedB(h, 30.0, kRate), 0.05);
  EXPECT_NEAR(0.0, TolvaneTest::MagnitudedB(h, 12000.0, kRate), 0.05);
}

// Sines in bands 1 and 3 of four (splits 80, 400, 2000 Hz), switched between renders.
TEST_P(CTolvaneMixerAudioTest, MuteAndSoloOnTones)
{
  const int length = 24000;
  const std::vector<float> low = TolvaneTest::Sine(length, 40.0, kRate, 0.5);
  const std::vector<float> mid = TolvaneTest::Sine(length, 900.0, kRate, 0.5);
  auto level = [&](CHost& host, std::vector<float> const& x) {
    CSignal input(static_cast<std::size_t>(Build().mChannels), x);
    const CSignal out = host.Render(input, length);
    return 20.0 * std::log10(TolvaneTest::Rms(out[0], length / 2, length) / TolvaneTest::Rms(x, length / 2, length));
  };
  struct CCase
  {
    char const* mSwitches[2];
    double mLow;
    double mMid;
  };
  // Expected levels in dB; -100 means removed: below -40 dB (what leaks from the neighbouring bands' slopes).
  const CCase cases[] = {
      {{nullptr, nullptr}, 0.0, 0.0},
      {{"B3 Mute", nullptr}, 0.0, -100.0},
      {{"B3 Solo", nullptr}, -100.0, 0.0},
      {{"B1 Solo", "B3 Solo"}, 0.0, 0.0},
      {{"B3 Solo", "B3 Mute"}, -100.0, -100.0},
      {{"B3 Bypass", nullptr}, 0.0, 0.0},
      {{"B6 Solo", nullptr}, -100.0, -100.0},  // a solo above the active count silences every active band
  };
  for (CCase const& c : cases)
  {
    std::unique_ptr<IFilter> filter(Build().mMake());
    CHost host(*filter, kRate, 512, Build().mChannels, Build().mChannels);
    for (char const* name : c.mSwitches)
      if (name != nullptr)
        host.Set(name, 1.0);
    const double lowLevel = level(host, low);
    const double midLevel = level(host, mid);
    std::string label = std::string(Build().mName) + " " + (c.mSwitches[0] ? c.mSwitches[0] : "none") + " " +
                        (c.mSwitches[1] ? c.mSwitches[1] : "");
    if (c.mLow < -99.0)
      EXPECT_LT(lowLevel, -40.0) << label;
    else
      EXPECT_NEAR(c.mLow, lowLevel, 0.05) << label;
    if (c.mMid < -99.0)
      EXPECT_LT(midLevel, -40.0) << label;
    else
      EXPECT_NEAR(c.mMid, midLevel, 0.05) << label;
  }
}

// Every switch fades: the largest sample-to-sample change around it stays within what the signal's own
// slope and a 10 ms linear ramp between the two states allow (twice that, since "M/S" moves two coupled
// fades through intermediate mixes); switching at once would step by up to 0.45. The tone lies in band 1,
// which runs at -20 dB on the first channel, so every switch changes the output.
TEST_P(CTolvaneMixerAudioTest, SwitchesNeverStepTheOutput)
{
  const int length = 48000;
  const double amplitude = 0.5;
  const double frequency = 40.0;
  const std::vector<float> x = TolvaneTest::Sine(length, frequency, kRate, amplitude);
  std::vector<std::string> switches = {"B1 Bypass", "B1 Mute", "B2 Solo", "Analysis"};
  if (std::string(Build().mName) == "Dual")
    switches.push_back("M/S");
  for (std::string const& name : switches)
  {
    std::unique_ptr<IFilter> filter(Build().mMake());
    CHost host(*filter, kRate, 256, Build().mChannels, Build().mChannels);
    host.Set(Build().mGainName(1).c_str(), -20.0);
    const int index = host.Find(name.c_str());
    ASSERT_GE(index, 0) << name;
    const double initial = host.GetValues().GetParamsValues().GetValue(index);
    CSignal input(static_cast<std::size_t>(Build().mChannels), x);
    const CSignal out = host.Render(input, length, [&](int block) {
      if (block == 60)
        host.Set(index, initial > 0.5 ? 0.0 : 1.0);
      if (block == 120)
        host.Set(index, initial);
    });
    const double slope = 2.0 * 3.14159265358979323846 * frequency / kRate * amplitude;
    const double ramp = amplitude / (0.010 * kRate);
    for (int c = 0; c < Build().mChannels; ++c)
      EXPECT_LT(TolvaneTest::LargestStep(out[c], 4800, length), 2.0 * (slope + ramp))
          << Build().mName << " " << name << " channel " << c;
  }
}

// Damaged input (a NaN, an infinity, a burst near the float's limit) spoils at most its own block: the output
// is finite from the next block on and, once the filters have settled, equal to a clean render; the bands'
// "Peak" meters follow the tone again. A hosted plug-in with latency in band 1 makes the other bands run through
// their alignment lines, so damage held there is covered too.
TEST_P(CTolvaneMixerAudioTest, DamagedInputSpoilsOnlyItsBlock)
{
  const int block = 256;
  const int length = 96000;
  const int damagedBlock = 20;
  const int at = damagedBlock * block;
  struct CCase
  {
    char const* mName;
    std::function<void(std::vector<float>&)> mDamage;
  };
  const CCase cases[] = {
      {"NaN", [at](std::vector<float>& x) { x[at + 3] = std::numeric_limits<float>::quiet_NaN(); }},
      {"+inf", [at](std::vector<float>& x) { x[at + 100] = std::numeric_limits<float>::infinity(); }},
      {"3e38 burst",
       [at](std::vector<float>& x) {
         for (int n = 150; n < 182; ++n)
           x[at + n] = (n & 1) != 0 ? 3e38f : -3e38f;
       }},
  };
  const int channels = Build().mChannels;
  std::vector<float> tone = TolvaneTest::Sine(length, 60.0, kRate, 0.25);
  const std::vector<float> high = TolvaneTest::Sine(length, 3000.0, kRate, 0.25);
  for (int n = 0; n < length; ++n)
    tone[n] += high[n];

  // Renders the tone (damaged or not) in every channel; returns the output and the band meters.
  auto render = [&](std::function<void(std::vector<float>&)> const& damage, std::vector<double>& meters) {
    std::unique_ptr<IFilter> filter(Build().mMake());
    CHost host(*filter, kRate, block, channels, channels);
    host.Set("Bands", 4.0);
    CorvelTest::CRecordingPlugin* plugin = new CorvelTest::CRecordingPlugin(channels, channels);
    plugin->Processor().SetLatency(300);
    auto* value = new CorvelTest::CTestSlotValue();
    value->Load(plugin);
    IRefCountDynamicPropertyValue* item = NewSharedPropertyValue(value);
    host.GetValues().GetCustomProperties().SetValue(0, item);
    item->Release();
    host.GetValues().GetDirtyFlags(kPropertyCustomProperties).GetItem(0).SetDirty();
    filter->ApplyChanges(host.GetValues());
    host.GetValues().ClearDirtyFlags();
    EXPECT_EQ(300, filter->GetLatency());

    std::vector<float> x = tone;
    if (damage)
      damage(x);
    // Between blocks the host runs the DSP's upkeep (the hosted processor's reset after damage), as the plug-in
    // shell does off the audio thread.
    auto* upkeep = dynamic_cast<Corvel::Audio::DSP::IFilterUpkeep*>(filter.get());
    EXPECT_NE(nullptr, upkeep);
    const CSignal out = host.Render(CSignal(static_cast<std::size_t>(channels), x), length, [upkeep](int) {
      if (upkeep != nullptr && upkeep->IsUpkeepDue())
        upkeep->Upkeep();
    });
    filter->UpdateOutputValues();
    auto const& infos = filter->GetOutputParamInfos();
    meters.clear();
    for (int i = 0; i < infos.GetCount(); ++i)
    {
      const std::string name = Name(infos, i);
      if (name[0] == 'B' && name.find("Max") == std::string::npos && name.find("Hold") == std::string::npos)
        meters.push_back(filter->GetOutputParamValues().GetValue(i));
    }
    return out;
  };

  std::vector<double> cleanMeters;
  const CSignal clean = render(nullptr, cleanMeters);
  ASSERT_FALSE(cleanMeters.empty());
  for (CCase const& row : cases)
  {
    std::vector<double> meters;
    const CSignal out = render(row.mDamage, meters);
    for (int c = 0; c < channels; ++c)
    {
      int firstBad = -1;
      for (int n = (damagedBlock + 1) * block; n < length && firstBad < 0; ++n)
        if (!std::isfinite(out[c][n]))
          firstBad = n;
      EXPECT_EQ(-1, firstBad) << Build().mName << " " << row.mName << " channel " << c;
      double largest = 0.0;
      for (int n = length - 24000; n < length; ++n)
        largest = std::max(largest, static_cast<double>(std::fabs(out[c][n] - clean[c][n])));
      EXPECT_LT(largest, 1e-5) << Build().mName << " " << row.mName << " channel " << c;
    }
    ASSERT_EQ(cleanMeters.size(), meters.size());
    for (std::size_t i = 0; i < meters.size(); ++i)
      EXPECT_NEAR(cleanMeters[i], meters[i], 0.01) << Build().mName << " " << row.mName << " meter " << i;
  }
}

// A plug-in loaded after set-up whose 40,000 samples of latency exceed the alignment room made at set-up
// (the test plug-in reports the latency without delaying). In band 1 of two, band 2 must leave the core's
// alignment line 40,000 samples late; routed to output 1 only (two-channel builds, one band), output 2
// must leave the channel's alignment line 40,000 samples late. The lines grow when the change is applied
// between blocks, never while a block is processed.
TEST_P(CTolvaneMixerAudioTest, LatencyBeyondTheSetUpRoomStaysAligned)
{
  const int latency = 40000;
  const int channels = Build().mChannels;
  const int length = latency + 2048;
  // Renders an impulse in input channel `impulse` with the plug-in in band 1 (custom map: output 1 only).
  auto render = [&](int bands, bool outputOneOnly, int impulse) {
    std::unique_ptr<IFilter> filter(Build().mMake());
    CHost host(*filter, kRate, 512, channels, channels);
    host.Set("Bands", bands);
    CorvelTest::CRecordingPlugin* plugin = new CorvelTest::CRecordingPlugin(channels, channels);
    plugin->Processor().SetLatency(latency);
    auto* value = new CorvelTest::CTestSlotValue();
    value->Load(plugin);
    if (outputOneOnly)
    {
      CProcessorIOMap map;
      map.SetOutputsCount(1);
      map.SetOutputChannel(0, 0);
      value->SetIOMap(map);
    }
    IRefCountDynamicPropertyValue* item = NewSharedPropertyValue(value);
    host.GetValues().GetCustomProperties().SetValue(0, item);
    item->Release();
    host.GetValues().GetDirtyFlags(kPropertyCustomProperties).GetItem(0).SetDirty();
    filter->ApplyChanges(host.GetValues());
    host.GetValues().ClearDirtyFlags();
    EXPECT_EQ(latency, filter->GetLatency());
    CSignal input(static_cast<std::size_t>(channels), std::vector<float>(1, 0.0f));
    input[impulse][0] = 1.0f;
    return host.Render(input, length);
  };

  // Band 1 leaves at once (no real delay), band 2 exactly `latency` later; nothing in between.
  const CSignal bandsOut = render(2, false, 0);
  double between = 0.0;
  double late = 0.0;
  for (int n = 4000; n < latency; ++n)
    between += bandsOut[0][n] * bandsOut[0][n];
  for (int n = latency; n < length; ++n)
    late += bandsOut[0][n] * bandsOut[0][n];
  EXPECT_LT(between, 1e-9) << Build().mName;
  EXPECT_GT(late, 0.1) << Build().mName;

  if (channels == 2)
  {
    const CSignal out = render(1, true, 1);
    int peak = 0;
    for (int n = 1; n < length; ++n)
      if (std::fabs(out[1][n]) > std::fabs(out[1][peak]))
        peak = n;
    EXPECT_EQ(latency, peak) << Build().mName;
    EXPECT_NEAR(1.0, out[1][peak], 1e-6) << Build().mName;
  }
}

// Two plug-ins reporting 2e9 samples of latency: the band's latency saturates and the processor, its band
// bypass managers and alignment lines keep to their bounds (no overflow, no endless line) while it renders.
TEST_P(CTolvaneMixerAudioTest, NonsenseLatenciesAreBounded)
{
  const int channels = Build().mChannels;
  std::unique_ptr<IFilter> filter(Build().mMake());
  CHost host(*filter, kRate, 256, channels, channels);
  host.Set("Bands", 2.0);
  for (int slot : {0, 1})
  {
    CorvelTest::CRecordingPlugin* plugin = new CorvelTest::CRecordingPlugin(channels, channels);
    plugin->Processor().SetLatency(2000000000);
    auto* value = new CorvelTest::CTestSlotValue();
    value->Load(plugin);
    IRefCountDynamicPropertyValue* item = NewSharedPropertyValue(value);
    host.GetValues().GetCustomProperties().SetValue(slot, item);
    item->Release();
    host.GetValues().GetDirtyFlags(kPropertyCustomProperties).GetItem(slot).SetDirty();
  }
  filter->ApplyChanges(host.GetValues());
  host.GetValues().ClearDirtyFlags();
  EXPECT_EQ(INT_MAX, filter->GetLatency()) << Build().mName;
  host.Set("B1 Bypass", 1.0);
  const CSignal input(static_cast<std::size_t>(channels), TolvaneTest::Sine(1024, 440.0, kRate, 0.5));
  const CSignal out = host.Render(input, 1024);
  for (int c = 0; c < channels; ++c)
    for (float x : out[c])
      ASSERT_TRUE(std::isfinite(x)) << Build().mName;
}

// The plug-in's own bypass (a bypass manager around the whole processor, as the plug-in core runs it)
// fades over 10 ms although the processor reports no latency.
TEST(CTolvaneMixerBypassTest, PluginBypassFades)
{
  PluginsFilters::CTolvaneMixer mixer;
  CHost host(mixer, kRate, 256, 1, 1);
  host.Set("B1 Gain", -20.0);
  CFilterBypassManager bypass;
  bypass.Initialize(kRate, &mixer, 256);
  bypass.SetRampTime(10.0);
  const int length = 188 * 256;
  const std::vector<float> x = TolvaneTest::Sine(length, 40.0, kRate, 0.5);
  std::vector<float> y(length);
  CorvelTest::CChannelBuffers in(1, 256), out(1, 256);
  for (int start = 0, block = 0; start < length; start += 256, ++block)
  {
    if (block == 60 || block == 120)
      bypass.SetBypassed(block == 60);
    for (int n = 0; n < 256; ++n)
      in.At(0, n) = x[start + n];
    CProcessContext context;
    context.mInputs = in.Pointer();
    context.mOutputs = out.Pointer();
    context.mSampleCount = 256;
    bypass.Process(context);
    for (int n = 0; n < 256; ++n)
      y[start + n] = out.At(0, n);
  }
  const double slope = 2.0 * 3.14159265358979323846 * 40.0 / kRate * 0.5;
  const double ramp = 0.5 / (0.010 * kRate);
  EXPECT_LT(TolvaneTest::LargestStep(y, 4800, length), 1.05 * (slope + ramp));
  EXPECT_NEAR(0.5 / std::sqrt(2.0), TolvaneTest::Rms(y, 90 * 256, 118 * 256), 0.01) << "bypassed: the dry tone";
}

INSTANTIATE_TEST_SUITE_P(Builds, CTolvaneMixerAudioTest, ::testing::Values(0, 1, 2),
                         [](::testing::TestParamInfo<int> const& info) { return kBuilds[info.param].mName; });

} // namespace
} // namespace CTolvaneMixerBuildsTestUnit
