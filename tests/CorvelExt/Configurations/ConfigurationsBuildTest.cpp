// The adapter's configuration choice and element names over a test product whose filter offers:
//   0 "Meter SC": 2 inputs on two 1-channel buses ("", "Side Chain"), no outputs
//   1 "Meter SC copy": the same again (scores equal to 0)
//   2 "Wide": 4 inputs on three buses (2, 1, 1 channels), no outputs
// so the host sees three input buses, and an output element without a bus.

#include <atomic>

#include <gtest/gtest.h>

#include "Audio/Plugin/CoreTestSupport.h"
#include "Corvel/Audio/DSP/CFilterProductInfo.h"
#include "Corvel/Audio/DSP/CIOConfiguration.h"
#include "Corvel/Audio/DSP/CPackageInfo.h"
#include "PluginsFilters/TolvaneMixer/TolvaneProductDefinition.h"
#include "Support/AUPlugTestSupport.h"
#include "Support/AllocationCounter.h"

namespace {

namespace DSP = Corvel::Audio::DSP;

// Runs the adapter around a test filter supplied through the product hooks, checking how it picks
// a configuration, names elements, reports latency and tail, calls listeners and passes audio
// through. The filter's configurations are fixed, but its latency and tail come from two global
// atomics, so a test stores a value and renders a block to make the adapter notice. The atomics
// outlive each host, so the test that changes them sets both to 0 again at its end.
DSP::CProcessInfo MakeProcessInfo()
{
  const DSP::CBusInfo sideChain[2] = {DSP::CBusInfo("", 0, 1), DSP::CBusInfo("Side Chain", 1, 1)};
  // The numbers are a bus's first channel and its channel count: the buses start at 0, 2 and 3 and
  // together cover the 4 inputs.
  const DSP::CBusInfo wide[3] = {DSP::CBusInfo("Main", 0, 2), DSP::CBusInfo("Aux 1", 2, 1),
                                 DSP::CBusInfo("Aux 2", 3, 1)};
  const DSP::CIOConfiguration configurations[3] = {
    DSP::CIOConfiguration(2, 0, "Meter SC", nullptr, nullptr, 2, 0, sideChain, nullptr),
    DSP::CIOConfiguration(2, 0, "Meter SC copy", nullptr, nullptr, 2, 0, sideChain, nullptr),
    DSP::CIOConfiguration(4, 0, "Wide", nullptr, nullptr, 3, 0, wide, nullptr)};
  return DSP::CProcessInfo(3, configurations, 0);
}

// The filter's latency and tail, set by the tests.
std::atomic<int> gLatency{0};
// In samples, like the latency; -1 stands for an endless tail.
std::atomic<int> gTail{0};

class CConfigurationsFilter : public CoreTest::CTestFilter
{
public:
  // Reads the global on each call, so a clone reports a newly stored value just as the original
  // does.
  int GetLatency() const override { return gLatency.load(); }
  int GetTailLength() const override { return gTail.load(); }
  CConfigurationsFilter() : mConfigurations(MakeProcessInfo()) {}
  // Builds the configurations afresh, so a clone has its own set and takes only the base class's
  // state from the other filter.
  CConfigurationsFilter(CConfigurationsFilter const& other)
    : CoreTest::CTestFilter(other), mConfigurations(MakeProcessInfo())
  {
  }
  Corvel::Audio::DSP::IFilter* Clone() const override { return new CConfigurationsFilter(*this); }
  DSP::IProcessInfo const& GetProcessInfo() const override { return mConfigurations; }

private:
  DSP::CProcessInfo mConfigurations;
};

DSP::CFilterProductInfo gProductInfo("Test Maker", "ConfigurationsTest", "1.2.3", "", "", 14, "Test");
Corvel::Audio::Plugin::CPackageInfo gPackageInfo("Test Maker", "Test Family", "Meter");

} // namespace

// The test product's hooks.
namespace PluginsFilters {
// Makes a new filter on each call, whereas the two info hooks below return the address of one
// static object that callers must not delete.
Corvel::Audio::DSP::IFilter* CreateFilter()
{
  return new CConfigurationsFilter();
}
Corvel::Audio::DSP::IConstFilterProductInfo* GetProductInfo()
{
  return &gProductInfo;
}
Corvel::Audio::Plugin::IPackageInfo* GetPackageInfo()
{
  return &gPackageInfo;
}
double GetOutputRefreshRate()
{
  return 50.0;
}
Corvel::Audio::Plugin::CAudioPluginOptions GetPluginOptions()
{
  return Corvel::Audio::Plugin::CAudioPluginOptions();
}
bool GetInputElementOption()
{
  return false;
}
char const* GetCocoaViewFactoryName()
{
  return "TestViewFactory";
}
char const* GetCocoaViewBundleName()
{
  return "TestView.bundle";
}
// The Audio Unit type for music effects, packed with its first character in the highest byte.
uint32_t GetComponentType()
{
  return 0x61756D66;  // 'aumf'
}
uint32_t GetComponentSubType()
{
  return 0x54657374;  // 'Test'
}
uint32_t GetComponentManufacturer()
{
  return 0x51767261;  // 'Qvra'
}
// A product without an editor.
Corvel::Audio::Plugin::ICustomPluginGUI* CreatePluginGUI()
{
  return nullptr;
}
} // namespace PluginsFilters

namespace {

TEST(AUPlugConfigurationsTest, EqualScoresChooseTheFirstListedAndSpareElementsAreNamed)
{
  AUPlugTest::CPlugHost host;
  ASSERT_EQ(noErr, host.Open());
  UInt32 inputs = 0, outputs = 0;
  ASSERT_EQ(noErr, host.GetElementCount(kAudioUnitScope_Input, inputs));
  ASSERT_EQ(noErr, host.GetElementCount(kAudioUnitScope_Output, outputs));
  EXPECT_EQ(3u, inputs) << "the most buses of any configuration";
  EXPECT_EQ(1u, outputs) << "at least one";
  std::vector<AUChannelInfo> pairs;
  ASSERT_EQ(noErr, host.GetSupportedChannels(pairs));
  ASSERT_EQ(3u, pairs.size());
  // Configuration 0 has 2 inputs and no outputs. The output count is filled in from the 2 inputs
  // first, then the input count shrinks to the first bus's 1 channel, giving 1 and 2. The opposite
  // order would give 1 and 1.
  EXPECT_EQ(1, pairs[0].inChannels);
  EXPECT_EQ(2, pairs[0].outChannels) << "no outputs takes the inputs' count (before the bus's channels)";
  EXPECT_EQ(2, pairs[2].inChannels) << "the first bus's channels";

  ASSERT_EQ(noErr, AudioUnitInitialize(host.Unit()));
  // Nothing but their place in the list separates 0 and 1, so this pins the tie to the lower
  // index.
  EXPECT_EQ(0, host.Plug().FindBestIOConfiguration()) << "\"Meter SC\" and its copy score the same";
  std::string name;
  // Elements 0 and 1 take their names from the chosen configuration's buses, an empty name
  // included. Element 2 exists only because "Wide" has a third bus, so here it gets a placeholder.
  ASSERT_EQ(noErr, host.GetElementName(kAudioUnitScope_Input, 0, name));
  EXPECT_EQ("", name);
  ASSERT_EQ(noErr, host.GetElementName(kAudioUnitScope_Input, 1, name));
  EXPECT_EQ("Side Chain", name);
  ASSERT_EQ(noErr, host.GetElementName(kAudioUnitScope_Input, 2, name));
  EXPECT_EQ("Not Used", name);
  ASSERT_EQ(noErr, host.GetElementName(kAudioUnitScope_Output, 0, name));
  EXPECT_EQ("Main", name);
  int in = 0, out = 0;
  // These are the configuration's own totals, without the filling in that made pair 0 read 1 and
  // 2.
  host.Plug().GetConfigurationChannelCounts(0, in, out);
  EXPECT_EQ(2, in);
  EXPECT_EQ(0, out);
}

TEST(AUPlugConfigurationsTest, ALayoutOfTheWrongChannelCountIsRefused)
{
  // The path is static and so shared by all units in the process. Declared before the host, this
  // object sets it before the unit opens and replaces it after the host is gone, even when an
  // ASSERT leaves the test early.
  struct Scope
  {
    Scope() { CorvelExt::AUPlugin::CAUPlug::SetHostExecutablePathForTesting("/Applications/Live"); }
    ~Scope() { CorvelExt::AUPlugin::CAUPlug::SetHostExecutablePathForTesting(""); }
  } live;
  AUPlugTest::CPlugHost host;
  ASSERT_EQ(noErr, host.Open());
  AudioChannelLayout layout{};
  // Bus 1 has one channel in every configuration, so a two-channel tag can't fit whichever one is
  // in use.
  layout.mChannelLayoutTag = kAudioChannelLayoutTag_Stereo;
  EXPECT_EQ(kAudioUnitErr_InvalidPropertyValue,
            AudioUnitSetProperty(host.Unit(), kAudioUnitProperty_AudioChannelLayout, kAudioUnitScope_Input, 1, &layout,
                                 sizeof layout));
}

// Handed to OnLatency as its refCon. plug must be set before the listener is added, because the
// listener dereferences it.
struct CLatencyLog
{
  int announcements = 0;
  uint64_t blocksSeen = 0;  // blocks the DSP had run when the announcement came
  CorvelExt::AUPlugin::CAUPlug* plug = nullptr;
};

void OnLatency(void* refCon, AudioUnit, AudioUnitPropertyID id, AudioUnitScope, AudioUnitElement)
{
  auto* log = static_cast<CLatencyLog*>(refCon);
  if (id != kAudioUnitProperty_Latency)
    return;
  ++log->announcements;
  // Read during the call itself, which fixes the order of events: 2 for a change found in the
  // second block, where an announcement ahead of the processing would show 1.
  log->blocksSeen = log->plug->GetBlockStats().blocks.load();
}

TEST(AUPlugConfigurationsTest, ALatencyChangeIsAnnouncedAfterTheBlockAndAnInfiniteTailReadsADayAndASecond)
{
  // Stored before the unit opens, so the first block finds no change to announce.
  gLatency = 0;
  gTail = 0;
  AUPlugTest::CPlugHost host;
  ASSERT_EQ(noErr, host.Open());
  ASSERT_EQ(noErr, host.ConnectInputs([](UInt32, UInt32, UInt32 frames, Float32* samples) {
    for (UInt32 i = 0; i < frames; ++i)
      samples[i] = 0.5f;
  }));
  ASSERT_EQ(noErr, AudioUnitInitialize(host.Unit()));
  CLatencyLog log;
  log.plug = &host.Plug();
  ASSERT_EQ(noErr, AudioUnitAddPropertyListener(host.Unit(), kAudioUnitProperty_Latency, &OnLatency, &log));
  std::vector<std::vector<Float32>> out;
  ASSERT_EQ(noErr, host.RenderBlock(0, 128, out));
  EXPECT_EQ(0, log.announcements);

  gLatency = 441;
  EXPECT_EQ(0, log.announcements) << "nothing before the block";
  ASSERT_EQ(noErr, host.RenderBlock(0, 128, out));
  EXPECT_EQ(1, log.announcements);
  EXPECT_EQ(2u, log.blocksSeen) << "announced once the block's processing is over";
  Float64 latency = 0.0;
  ASSERT_EQ(noErr, host.GetFloat64Property(kAudioUnitProperty_Latency, latency));
  // 441 samples at 44100 Hz are 0.01 seconds.
  EXPECT_DOUBLE_EQ(441.0 / 44100.0, latency);
  ASSERT_EQ(noErr, host.RenderBlock(0, 128, out));
  EXPECT_EQ(1, log.announcements) << "unchanged: no announcement";

  gTail = -1;
  ASSERT_EQ(noErr, host.RenderBlock(0, 128, out));
  Float64 tail = 0.0;
  ASSERT_EQ(noErr, host.GetFloat64Property(kAudioUnitProperty_TailTime, tail));
  // An endless tail is reported as a finite number: 24 * 3600 + 1 seconds.
  EXPECT_EQ(86401.0, tail);
  gTail = 4410;
  ASSERT_EQ(noErr, host.RenderBlock(0, 128, out));
  ASSERT_EQ(noErr, host.GetFloat64Property(kAudioUnitProperty_TailTime, tail));
  EXPECT_DOUBLE_EQ(0.1, tail);
  gLatency = 0;
  gTail = 0;
}

// Only takes up places in the listener table.
void IgnoreProperty(void*, AudioUnit, AudioUnitPropertyID, AudioUnitScope, AudioUnitElement) {}

// The announcement runs on the render thread after a block: it allocates nothing, and the listeners it
// reads from are bounded.
TEST(AUPlugConfigurationsTest, AnnouncingAChangeAllocatesNothingAndListenersAreBounded)
{
  AUPlugTest::CPlugHost host;
  ASSERT_EQ(noErr, host.Open());
  int heard = 0;
  // Kept in a variable because removal further down must pass the same function and user data as
  // the registration.
  AudioUnitPropertyListenerProc const count = [](void* refCon, AudioUnit, AudioUnitPropertyID, AudioUnitScope,
                                                 AudioUnitElement) { ++*static_cast<int*>(refCon); };
  ASSERT_EQ(noErr, AudioUnitAddPropertyListener(host.Unit(), kAudioUnitProperty_Latency, count, &heard));
  {
    // The counter's scope holds just the announcement, leaving out what registering the listener
    // may allocate.
    CorvelTest::CAllocationCounter allocations;
    host.Plug().PropertyChanged(kAudioUnitProperty_Latency, kAudioUnitScope_Global, 0);
    EXPECT_EQ(0, allocations.Count());
  }
  EXPECT_EQ(1, heard);

  // Starts at 1 for the latency listener. The loop adds the same function and data until refused,
  // so repeats must each take a place; the limit of 1000 ends the test if no refusal comes.
  int added = 1;
  while (AudioUnitAddPropertyListener(host.Unit(), kAudioUnitProperty_TailTime, &IgnoreProperty, nullptr) == noErr)
    ASSERT_LT(++added, 1000);
  EXPECT_LE(added, 64) << "the host side may hold listeners of its own";
  EXPECT_GE(added, 60);
  ASSERT_EQ(noErr, AudioUnitRemovePropertyListenerWithUserData(host.Unit(), kAudioUnitProperty_Latency, count,
                                                               &heard));
  // The removal freed one place, so the call that was refused at the end of the loop now succeeds.
  EXPECT_EQ(noErr, AudioUnitAddPropertyListener(host.Unit(), kAudioUnitProperty_TailTime, &IgnoreProperty, nullptr));
  host.Plug().PropertyChanged(kAudioUnitProperty_Latency, kAudioUnitScope_Global, 0);
  EXPECT_EQ(1, heard) << "removed";
}

TEST(AUPlugConfigurationsTest, WithoutOutputChannelsTheInputIsCopiedToTheOutput)
{
  AUPlugTest::CPlugHost host;
  ASSERT_EQ(noErr, host.Open());
  ASSERT_EQ(noErr, host.ConnectInputs([](UInt32 bus, UInt32 channel, UInt32 frames, Float32* samples) {
    // Bus 0 carries a ramp from 0.001 to 0.064, raised by 1 for each further channel, and the
    // other buses a flat 0.5. A sample from the wrong bus or channel therefore can't pass for the
    // expected one.
    for (UInt32 i = 0; i < frames; ++i)
      samples[i] = bus == 0 ? 0.001f * float(i + 1) + float(channel) : 0.5f;
  }));
  ASSERT_EQ(noErr, AudioUnitInitialize(host.Unit()));
  std::vector<std::vector<Float32>> out;
  ASSERT_EQ(noErr, host.RenderBlock(0, 64, out));
  // Without this the loops below would pass with no channels to compare.
  ASSERT_FALSE(out.empty());
  // The main bus has one channel in the chosen configuration, so every output channel must hold
  // the ramp of channel 0: sample 0 is 0.001 everywhere, not 1.001 in a second channel.
  for (size_t c = 0; c < out.size(); ++c)
    for (UInt32 i = 0; i < 64; ++i)
      ASSERT_FLOAT_EQ(0.001f * float(i + 1), out[c][i]) << "channel " << c << " repeats the main input's only buffer";
}

} // namespace
