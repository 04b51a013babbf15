// Real VST 2 plug-ins that keep state (Debian's dragonfly-reverb-vst and dpf-plugins-vst, installed by
// tools/setup.sh) in band 1's first slot of the stereo processor: one sample that is not a number in the
// input must not make them output NaN for good. The output is finite from the block after the damaged one,
// and after the processor's Reset. Around a damaged block the audio thread allocates nothing: the plug-in's
// reset waits for the core's upkeep, which the plug-in shell runs off the audio thread.

#include <unistd.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Corvel/Audio/VSTHost/CVSTPluginPropertyValue.h"
#include "PluginsFilters/TolvaneMixer/CStereoMixerChannel.h"
#include "PluginsFilters/TolvaneMixer/CStereoTolvaneMixer.h"
#include "PluginsFilters/TolvaneMixer/CTolvaneMixer.h"
#include "PluginsFilters/TolvaneMixer/TTolvaneMixerCore.h"
#include "Support/AllocationCounter.h"
#include "tests/Audio/PluginHost/BandSlotTestSupport.h"
#include "tests/PluginsFilters/TolvaneTestSupport.h"

namespace DamagedSamplesInBandSlotTestUnit {
namespace {

using namespace Corvel::Audio;

typedef PluginsFilters::TTolvaneMixerCore<PluginsFilters::CStereoMixerChannel> CStereoCore;

constexpr double kRate = 48000.0;
constexpr int kBlock = 512;
constexpr int kLength = 24000;  // 0.5 s
constexpr int kDamaged = 12000;  // the sample that is not a number, at 0.25 s

TolvaneTest::CSignal Sine(bool damaged)
{
  TolvaneTest::CSignal signal(2, std::vector<float>(kLength));
  for (int n = 0; n < kLength; ++n)
    signal[0][n] = signal[1][n] = static_cast<float>(0.5 * std::sin(2.0 * M_PI * 440.0 * n / kRate));
  if (damaged)
    signal[0][kDamaged] = std::numeric_limits<float>::quiet_NaN();
  return signal;
}

// The number of samples from first on that are not finite, over both channels.
int NotFinite(TolvaneTest::CSignal const& signal, int first)
{
  int count = 0;
  for (auto const& channel : signal)
    for (size_t n = static_cast<size_t>(first); n < channel.size(); ++n)
      count += std::isfinite(channel[n]) ? 0 : 1;
  return count;
}

double Energy(TolvaneTest::CSignal const& signal, int first)
{
  double sum = 0.0;
  for (auto const& channel : signal)
    for (size_t n = static_cast<size_t>(first); n < channel.size(); ++n)
      sum += static_cast<double>(channel[n]) * channel[n];
  return sum;
}

class DamagedSamplesInBandSlot : public ::testing::TestWithParam<char const*>
{
};

TEST_P(DamagedSamplesInBandSlot, OutputIsFiniteFromTheBlockAfterTheDamagedOneAndAfterReset)
{
  const std::string path = GetParam();
  ASSERT_EQ(0, ::access(path.c_str(), R_OK))
    << path << " is missing: tools/setup.sh installs Debian's dragonfly-reverb-vst and dpf-plugins-vst";
  CStereoCore core(PluginsFilters::GetTolvaneMultibandConfig({0}));
  TolvaneTest::CHost host(core, kRate, kBlock, 2, 2);
  VSTHost::CVSTPluginPropertyValue* value = new VSTHost::CVSTPluginPropertyValue();
  ASSERT_TRUE(value->Load(path.c_str(), 0)) << path;
  value->Init(CorvelTest::BandSlotSettings(kRate, kBlock, 2));
  CorvelTest::InstallInBandSlot(core, host.GetValues(), 0, value);
  ASSERT_TRUE(core.GetBand(0).GetSlot(0).IsLoaded());

  const TolvaneTest::CSignal damaged = host.Render(Sine(true), kLength);
  const int nextBlock = (kDamaged / kBlock + 1) * kBlock;
  EXPECT_EQ(0, NotFinite(damaged, nextBlock)) << path << ": from the block after the damaged one";
  EXPECT_EQ(0, NotFinite(damaged, 0) - NotFinite(damaged, kDamaged / kBlock * kBlock)) << "before the damage";

  core.Reset();
  const TolvaneTest::CSignal clean = host.Render(Sine(false), kLength);
  EXPECT_EQ(0, NotFinite(clean, 0)) << path << ": after Reset";
  EXPECT_GT(Energy(clean, kLength / 2), 1.0) << path << ": the band still sounds";
}

// After set-up, blocks above full scale (Max Peak above 0 dB: the meters' upper decibel table) with a damaged
// block among them, each followed by the output values' update, allocate nothing on the rendering thread
// (Dragonfly Room Reverb made 62 allocations in its stop and start there). Until the upkeep has reset the
// plug-in its slot passes silence; afterwards the band sounds again.
TEST(DamagedSamplesInBandSlotAllocation, TheRenderingThreadAllocatesNothingAroundADamagedBlock)
{
  const std::string path = "/usr/lib/lxvst/DragonflyRoomReverb-vst.so";
  ASSERT_EQ(0, ::access(path.c_str(), R_OK)) << path << " is missing: tools/setup.sh installs dragonfly-reverb-vst";
  CStereoCore core(PluginsFilters::GetTolvaneMultibandConfig({0}));
  TolvaneTest::CHost host(core, kRate, kBlock, 2, 2);
  host.Set("Bands", 1.0);
  VSTHost::CVSTPluginPropertyValue* value = new VSTHost::CVSTPluginPropertyValue();
  ASSERT_TRUE(value->Load(path.c_str(), 0)) << path;
  value->Init(CorvelTest::BandSlotSettings(kRate, kBlock, 2));
  CorvelTest::InstallInBandSlot(core, host.GetValues(), 0, value);
  ASSERT_TRUE(core.GetBand(0).GetSlot(0).IsLoaded());

  CorvelTest::CChannelBuffers in(2, kBlock), out(2, kBlock);
  DSP::CProcessContext context;
  context.mInputs = in.Pointer();
  context.mOutputs = out.Pointer();
  context.mSampleCount = kBlock;
  int position = 0;
  double energy = 0.0;
  auto block = [&](double amplitude, bool damaged) {
    for (int n = 0; n < kBlock; ++n, ++position)
      in.At(0, n) = in.At(1, n) = static_cast<float>(amplitude * std::sin(2.0 * M_PI * 440.0 * position / kRate));
    if (damaged)
      in.At(0, kBlock / 2) = std::numeric_limits<float>::quiet_NaN();
    core.Process(context);
    core.UpdateOutputValues();
    energy = 0.0;
    for (int c = 0; c < 2; ++c)
      for (int n = 0; n < kBlock; ++n)
        energy += static_cast<double>(out.At(c, n)) * out.At(c, n);
  };
  for (int b = 0; b < 8; ++b)
    block(0.5, false);
  long allocations = 0;
  {
    CorvelTest::CAllocationCounter counter;
    for (int b = 0; b < 24; ++b)
      block(2.0, b == 8);
    allocations = counter.Count();
  }
  EXPECT_EQ(0, allocations);
  EXPECT_EQ(0.0, energy) << "the slot passes silence until its reset is done";
  ASSERT_TRUE(core.IsUpkeepDue());
  core.Upkeep();  // off the audio thread, as the plug-in shell does
  EXPECT_FALSE(core.IsUpkeepDue());
  for (int b = 0; b < 24; ++b)
    block(0.5, false);
  EXPECT_GT(energy, 1.0) << "the band sounds again";
}

INSTANTIATE_TEST_SUITE_P(DebianPlugins, DamagedSamplesInBandSlot,
                         ::testing::Values("/usr/lib/lxvst/DragonflyRoomReverb-vst.so",
                                           "/usr/lib/vst/MaFreeverb-vst.so", "/usr/lib/vst/3BandEQ-vst.so"),
                         [](::testing::TestParamInfo<char const*> const& info) {
                           const std::string path = info.param;
                           std::string name = path.substr(path.rfind('/') + 1);
                           name = name.substr(0, name.find('-'));
                           return name;
                         });

} // namespace
} // namespace DamagedSamplesInBandSlotTestUnit
