// A test VST 2 plug-in hosted in a band slot of the mono multiband processor.

#include <memory>

#include <gtest/gtest.h>

#include "Corvel/Audio/DSP/CFilterProperties.h"
#include "Corvel/Audio/VSTHost/CVSTPluginPropertyValue.h"
#include "PluginsFilters/TolvaneMixer/CMixerChannel.h"
#include "PluginsFilters/TolvaneMixer/CTolvaneMixer.h"
#include "PluginsFilters/TolvaneMixer/TTolvaneMixerCore.h"
#include "PluginsFilters/TolvaneTestSupport.h"
#include "tests/Audio/PluginHost/BandSlotTestSupport.h"
#include "tests/Audio/VSTHost/VSTTestSupport.h"

namespace VSTPluginInBandTestUnit {
namespace {

using namespace Corvel::Audio;
using CorvelTest::ResetVSTState;
using CorvelTest::VSTPath;

typedef PluginsFilters::TTolvaneMixerCore<PluginsFilters::CMixerChannel> CMonoCore;

constexpr double kRate = 48000.0;
constexpr int kBlock = 256;

TEST(VSTPluginInBand, ProcessesWithItsLatencyCompensatedAcrossTheBands)
{
  // The reset comes before the gain is set because it puts the plug-in's record back to its
  // defaults. The pointer stays usable for the whole test, since the bundle stays loaded.
  CorvelTest::TestVSTState* state = ResetVSTState(VSTPath("Latent"));
  ASSERT_NE(nullptr, state);
  state->config.gain = 1.0f;

  // Three bands without the plug-in, for reference.
  const int length = 2048;
  CMonoCore referenceCore(PluginsFilters::GetTolvaneMultibandConfig({0}));
  TolvaneTest::CHost referenceHost(referenceCore, kRate, kBlock, 1, 1);
  // Both hosts get this same value, so the two renders differ by nothing but the plug-in.
  referenceHost.Set(0, 3.0);
  const TolvaneTest::CSignal reference = referenceHost.Render({TolvaneTest::Impulse(length)}, length);

  CMonoCore core(PluginsFilters::GetTolvaneMultibandConfig({0}));
  TolvaneTest::CHost host(core, kRate, kBlock, 1, 1);
  host.Set(0, 3.0);

  // The plug-in in band 2, slot 1.
  VSTHost::CVSTPluginPropertyValue* value = new VSTHost::CVSTPluginPropertyValue();
  ASSERT_TRUE(value->Load(VSTPath("Latent").c_str(), 0));
  value->Init(CorvelTest::BandSlotSettings(kRate, kBlock, 1));
  // Slots are numbered through all bands, four to a band and counted from zero: band index 1 * 4 +
  // slot index 0 = 4.
  const int slot = 1 * 4 + 0;
  CorvelTest::InstallInBandSlot(core, host.GetValues(), slot, value);

  EXPECT_EQ(64, core.GetLatency());
  const TolvaneTest::CSignal delayed = host.Render({TolvaneTest::Impulse(length)}, length);
  EXPECT_GT(state->processCalls, 0);
  EXPECT_EQ(kBlock, state->blockSize);
  // The bands without the plug-in have to be delayed by the same 64 samples; otherwise their share
  // of the impulse would show up here, ahead of the plug-in's band.
  for (int n = 0; n < 64; ++n)
    ASSERT_NEAR(0.0, delayed[0][n], 2e-6) << n;
  // Sample 64 is compared with reference sample 0 and sample 2047 with 1983, so the last 64
  // reference samples go unchecked.
  for (int n = 64; n < length; ++n)
    ASSERT_NEAR(reference[0][n - 64], delayed[0][n], 2e-6) << n;
}

} // namespace
} // namespace VSTPluginInBandTestUnit
