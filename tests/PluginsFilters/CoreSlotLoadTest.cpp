// A plug-in loaded into a band slot through the plug-in core while blocks run: the core hands the slot to
// the processor between blocks, so the alignment lines grow to the plug-in's latency even when it exceeds
// the room made at set-up.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Audio/DSP/FilterTestSupport.h"
#include "Audio/Plugin/CoreTestSupport.h"
#include "Audio/Plugin/PluginTestSupport.h"
#include "Corvel/Audio/DSP/CProcessorIOMap.h"
#include "PluginsFilters/TolvaneMixer/CDualTolvaneMixer.h"
#include "PluginsFilters/TolvaneMixer/CStereoTolvaneMixer.h"
#include "PluginsFilters/TolvaneMixer/CTolvaneMixer.h"
#include "MixerChannelTestSupport.h"

namespace CoreSlotLoadTestUnit {
namespace {

using namespace Corvel::Audio::DSP;

constexpr double kRate = 48000.0;
constexpr int kBlock = 512;
// Beyond the 32,768 samples of room the alignment lines get at set-up.
constexpr int kLatency = 40000;

struct CBuild
{
  char const* mName;
  std::function<IFilter*()> mMake;
  int mChannels;
};

const CBuild kBuilds[] = {
    {"Mono", [] { return static_cast<IFilter*>(new PluginsFilters::CTolvaneMixer()); }, 1},
    {"Dual", [] { return static_cast<IFilter*>(new PluginsFilters::CDualTolvaneMixer()); }, 2},
    {"Stereo", [] { return static_cast<IFilter*>(new PluginsFilters::CStereoTolvaneMixer()); }, 2},
};

// One build driven the way an adapter drives it: the core's ProcessBlock, blocks of kBlock.
class CRunningCore
{
public:
  CRunningCore(std::string const& folder, CBuild const& build)
      : mChannels(build.mChannels), mHost(folder, build.mMake())
  {
    mHost.Initialize(kBlock, kRate);
    // Configuration 0, side-chain inputs included (silent).
    IIOConfiguration const& configuration = mHost.mCore->GetFilter()->GetCurrentIOConfiguration();
    mIn.reset(new CorvelTest::CChannelBuffers(configuration.GetInputInfos().GetCount(), kBlock));
    mOut.reset(new CorvelTest::CChannelBuffers(configuration.GetOutputInfos().GetCount(), kBlock));
  }

  // Host-side value of the parameter called name.
  void Set(char const* name, double value)
  {
    auto const& infos = mHost.mCore->GetInputParamInfos();
    for (int i = 0; i < infos.GetCount(); ++i)
      if (infos.GetItem(i).GetName() != nullptr && std::strcmp(infos.GetItem(i).GetName(), name) == 0)
        mHost.Param(i).SetValue(value);
  }

  // Band 1's first slot gets a plug-in reporting kLatency samples (without delaying); outputOneOnly: it
  // feeds output 1 only.
  void LoadSlot(bool outputOneOnly)
  {
    auto* plugin = new CorvelTest::CRecordingPlugin(mChannels, mChannels);
    plugin->Processor().SetLatency(kLatency);
    auto* value = new CorvelTest::CTestSlotValue();
    value->Load(plugin);
    if (outputOneOnly)
    {
      CProcessorIOMap map;
      map.SetOutputsCount(1);
      map.SetOutputChannel(0, 0);
      value->SetIOMap(map);
    }
    mHost.mCore->GetInputCustomProperties().GetFactory(0).AdoptValue(value);
  }

  // length samples with an impulse at sample 0 of input channel `impulse` (-1: silence); between runs
  // before each block.
  std::vector<std::vector<float>> Render(int length, int impulse, std::function<void(int)> const& between = nullptr)
  {
    std::vector<std::vector<float>> output(mChannels, std::vector<float>(length, 0.0f));
    int block = 0;
    for (int start = 0; start < length; start += kBlock, ++block)
    {
      if (between)
        between(block);
      const int frames = std::min(kBlock, length - start);
      for (int c = 0; c < mIn->GetChannels(); ++c)
        std::fill(mIn->Channel(c).begin(), mIn->Channel(c).end(), 0.0f);
      for (int c = 0; c < mOut->GetChannels(); ++c)
        std::fill(mOut->Channel(c).begin(), mOut->Channel(c).end(), 0.0f);
      if (start == 0 && impulse >= 0)
        mIn->At(impulse, 0) = 1.0f;
      CProcessContext context;
      context.mInputs = mIn->Pointer();
      context.mOutputs = mOut->Pointer();
      context.mSampleCount = frames;
      mHost.mCore->ProcessBlock(context, false);
      for (int c = 0; c < mChannels; ++c)
        std::copy(mOut->Channel(c).begin(), mOut->Channel(c).begin() + frames, output[c].begin() + start);
    }
    return output;
  }

  int GetLatency() { return mHost.mCore->GetFilter()->GetLatency(); }

private:
  int mChannels;
  CoreTest::CTestHost mHost;
  std::unique_ptr<CorvelTest::CChannelBuffers> mIn;
  std::unique_ptr<CorvelTest::CChannelBuffers> mOut;
};

// Two bands, the plug-in loaded in band 1 between two blocks: band 2 leaves the core's alignment line
// kLatency samples late, nothing in between. One band in the two-channel builds, the plug-in feeding
// output 1 only: output 2 leaves the channel's alignment line kLatency samples late.
TEST(CoreSlotLoad, LatencyBeyondTheSetUpRoomEndsAligned)
{
  for (CBuild const& build : kBuilds)
  {
    const int length = kLatency + 2048;
    {
      PluginTest::TempFolder folder;
      CRunningCore core(folder.Path(), build);
      core.Set("Bands", 2.0);
      core.Render(4 * kBlock, -1, [&](int block) {
        if (block == 2)
          core.LoadSlot(false);
      });
      EXPECT_EQ(kLatency, core.GetLatency()) << build.mName;
      const auto out = core.Render(length, 0);
      double between = 0.0;
      double late = 0.0;
      for (int n = 4000; n < kLatency; ++n)
        between += out[0][n] * out[0][n];
      for (int n = kLatency; n < length; ++n)
        late += out[0][n] * out[0][n];
      EXPECT_LT(between, 1e-9) << build.mName;
      EXPECT_GT(late, 0.1) << build.mName;
    }
    if (build.mChannels == 2)
    {
      PluginTest::TempFolder folder;
      CRunningCore core(folder.Path(), build);
      core.Set("Bands", 1.0);
      core.Render(4 * kBlock, -1, [&](int block) {
        if (block == 2)
          core.LoadSlot(true);
      });
      const auto out = core.Render(length, 1);
      int peak = 0;
      for (int n = 1; n < length; ++n)
        if (std::fabs(out[1][n]) > std::fabs(out[1][peak]))
          peak = n;
      EXPECT_EQ(kLatency, peak) << build.mName;
      EXPECT_NEAR(1.0, out[1][peak], 1e-6) << build.mName;
    }
  }
}

} // namespace
} // namespace CoreSlotLoadTestUnit
