// The test VST3 module hosted in a band slot of the stereo multiband processor: it processes audio there,
// and its slot (with the plug-in's state) survives a save and restore of the whole plug-in state.

#include <cmath>
#include <memory>

#include <gtest/gtest.h>

#include "Corvel/Audio/DSP/CFilterProperties.h"
#include "Corvel/Audio/VST3Host/CVST3PluginPropertyValue.h"
#include "Corvel/Serialization/CXmlDataObject.h"
#include "PluginsFilters/TolvaneMixer/CStereoTolvaneMixer.h"
#include "tests/Audio/Plugin/CoreTestSupport.h"
#include "tests/Audio/PluginHost/BandSlotTestSupport.h"
#include "tests/Audio/VST3Host/VST3TestSupport.h"
#include "tests/PluginsFilters/TolvaneTestSupport.h"

namespace {

using namespace Corvel::Audio;
using namespace VST3Test;

constexpr double kRate = 48000.0;
constexpr int kBlock = 256;
// Band 2, slot 1.
constexpr int kSlot = 1 * 4 + 0;

// The caller owns the returned value. A failed load gives null and frees the object here, so each
// test asserts on the pointer before using it.
VST3Host::CVST3PluginPropertyValue* NewLoadedValue()
{
  VST3Host::CVST3PluginPropertyValue* value = new VST3Host::CVST3PluginPropertyValue();
  if (!value->LoadPlugin(VST3Path("TestGain").c_str(), kGainCID))
  {
    delete value;
    return nullptr;
  }
  return value;
}

// Two mixers with equal settings get the same impulse, one with its slot left empty. Comparing
// against that render, rather than against the impulse, keeps the mixer's own filtering out of the
// result.
TEST(VST3PluginInBand, ProcessesTheBandItSits)
{
  // The record lives inside the loaded module, so writing state->gain later changes the gain of
  // the plug-in already sitting in the slot.
  TestVST3State* state = ResetVST3State(VST3Path("TestGain"));
  ASSERT_NE(nullptr, state);
  const int length = 2048;

  PluginsFilters::CStereoTolvaneMixer reference;
  TolvaneTest::CHost referenceHost(reference, kRate, kBlock, 2, 2);
  referenceHost.Set(0, 3.0);
  const TolvaneTest::CSignal expected =
      referenceHost.Render({TolvaneTest::Impulse(length), TolvaneTest::Impulse(length)}, length);

  PluginsFilters::CStereoTolvaneMixer mixer;
  TolvaneTest::CHost host(mixer, kRate, kBlock, 2, 2);
  host.Set(0, 3.0);
  std::unique_ptr<VST3Host::CVST3PluginPropertyValue> value(NewLoadedValue());
  ASSERT_NE(nullptr, value);
  // The value is initialised with the host's own rate, block size and channel count before it goes
  // into the slot.
  value->Init(CorvelTest::BandSlotSettings(kRate, kBlock, 2));
  // release() gives up the pointer, so the test must not delete the value after this call.
  CorvelTest::InstallInBandSlot(mixer, host.GetValues(), kSlot, value.release());

  // At unity gain the band is unchanged.
  state->gain = 1.0f;
  const TolvaneTest::CSignal unity = host.Render({TolvaneTest::Impulse(length), TolvaneTest::Impulse(length)}, length);
  // A plug-in that never ran would also leave the band unchanged, so the call count is what proves
  // that audio passed through it.
  EXPECT_GT(state->processCalls, 0);
  for (int c = 0; c < 2; ++c)
    for (int n = 0; n < length; ++n)
      ASSERT_NEAR(expected[c][n], unity[c][n], 2e-6) << c << " " << n;

  // Silencing the plug-in removes its band only: the output changes but keeps the other bands.
  state->gain = 0.0f;
  const TolvaneTest::CSignal muted = host.Render({TolvaneTest::Impulse(length), TolvaneTest::Impulse(length)}, length);
  double difference = 0.0;
  double energy = 0.0;
  for (int n = 0; n < length; ++n)
  {
    difference += std::fabs(muted[0][n] - expected[0][n]);
    energy += std::fabs(muted[0][n]);
  }
  // The two sums work as a pair: the first fails if muting had no effect, the second if it
  // silenced the whole output. Both add absolute values, so samples of opposite sign cannot
  // cancel.
  EXPECT_GT(difference, 1e-3);
  EXPECT_GT(energy, 1e-3);
}

// One mixer saves its state and a second, freshly built one loads it. The inner scope destroys the
// first mixer, so the restored plug-in cannot be the saved one.
TEST(VST3PluginInBand, SlotAndPluginStateSurviveTheWholePluginState)
{
  VST3Host::CVST3PluginPropertyValue::SetPluginsFolder(VST3Folder().c_str());
  TestVST3State* state = ResetVST3State(VST3Path("TestGain"));
  ASSERT_NE(nullptr, state);
  PluginTest::TempFolder folder;
  Corvel::Serialization::CXmlDataObject document("Preset");
  {
    CoreTest::CTestHost host(folder.Path(), new PluginsFilters::CStereoTolvaneMixer());
    std::unique_ptr<VST3Host::CVST3PluginPropertyValue> value(NewLoadedValue());
    ASSERT_NE(nullptr, value);
    state->gain = 0.375f;
    state->controllerExtra = 11;
    host.mCore->GetInputCustomProperties().GetFactory(kSlot).SetValue(*value);
    // The test's own value is gone before saving, so the document has to be written from what the
    // slot holds.
    value.reset();
    ASSERT_TRUE(host.mCore->Serialize(document));
  }
  // The record belongs to the module and outlives the first mixer. Without these other values the
  // checks below would pass even if nothing had been restored.
  state->gain = 1.0f;
  state->controllerExtra = 0;

  CoreTest::CTestHost other(folder.Path(), new PluginsFilters::CStereoTolvaneMixer());
  ASSERT_TRUE(other.mCore->DeSerialize(document));
  std::unique_ptr<Corvel::DataModel::Objects::IDynamicPropertyValue> restored(
      other.mCore->GetInputCustomProperties().GetFactory(kSlot).GetValue());
  // The cast gives null if the slot came back with another kind of value.
  VST3Host::CVST3PluginPropertyValue* slot = dynamic_cast<VST3Host::CVST3PluginPropertyValue*>(restored.get());
  ASSERT_NE(nullptr, slot);
  EXPECT_EQ(VST3Path("TestGain"), slot->GetPath().GetText());
  ASSERT_NE(nullptr, slot->GetAdapter());
  EXPECT_FLOAT_EQ(0.375f, state->gain);
  EXPECT_EQ(11, state->controllerExtra);
  // The folder is a static setting, so it is cleared again for the tests that follow.
  VST3Host::CVST3PluginPropertyValue::SetPluginsFolder(nullptr);
}

} // namespace
