// The stereo deliverable, found through the component registry, hosted in a band slot of the product's
// stereo processor (in process): flat at unity, its own band gain heard at the output, and the slot with the
// unit's state kept by the whole plug-in state.

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "Audio/AUHost/Deliverable/DeliverableTestSupport.h"
#include "Corvel/Audio/AUHost/CAUPluginPropertyValue.h"
#include "Corvel/Serialization/CXmlDataObject.h"
#include "PluginsFilters/TolvaneMixer/CStereoTolvaneMixer.h"
#include "Platform/ComponentManager/ComponentManager.h"
#include "tests/Audio/Plugin/CoreTestSupport.h"
#include "tests/Audio/Plugin/PluginTestSupport.h"
#include "tests/Audio/PluginHost/BandSlotTestSupport.h"
#include "tests/PluginsFilters/TolvaneTestSupport.h"

namespace DeliverableInBandTestUnit {
namespace {

using namespace Corvel::Audio;
using CorvelTest::AUHostTest::FindParameter;
using CorvelTest::AUHostTest::SetFromText;

constexpr double kRate = 48000.0;
constexpr int kBlock = 256;
// 8192 samples make 32 whole blocks of 256, about 171 ms at 48 kHz.
constexpr int kLength = 8192;
constexpr int kSlot = 0;  // band 1, slot 1

class CDeliverableInBandTest : public CorvelTest::AUHostTest::CDeliverablesTest
{
};

// Levels are judged against a second mixer with the same settings and an empty slot, so whatever
// the mixer itself does to the signal cancels out and only the hosted unit's effect is left.
TEST_F(CDeliverableInBandTest, FlatAtUnityAndItsBandGainHeard)
{
  const TolvaneTest::CSignal impulse{TolvaneTest::Impulse(kLength), TolvaneTest::Impulse(kLength)};
  PluginsFilters::CStereoTolvaneMixer reference;
  TolvaneTest::CHost referenceHost(reference, kRate, kBlock, 2, 2);
  referenceHost.Set("Bands", 1.0);
  const TolvaneTest::CSignal expected = referenceHost.Render(impulse, kLength);

  PluginsFilters::CStereoTolvaneMixer mixer;
  TolvaneTest::CHost host(mixer, kRate, kBlock, 2, 2);
  host.Set("Bands", 1.0);
  auto* value = new AUHost::CAUPluginPropertyValue();
  ASSERT_TRUE(value->LoadPlugin(MakeFourCharCode("aumf"), MakeFourCharCode("TvSt"), MakeFourCharCode("Qvra"),
                                "QV Tolvane Mixer 2 (Stereo)"));
  // Fetched before the value goes into the slot and used afterwards to turn the unit's parameters,
  // so the slot has to keep this very instance alive. The test itself does not delete value.
  AudioUnit unit = value->GetAdapter()->GetUnit();
  // The value gets the same rate, block size and channel count as the host before it is installed,
  // so it is ready when the first block arrives.
  value->Init(CorvelTest::BandSlotSettings(kRate, kBlock, 2));
  CorvelTest::InstallInBandSlot(mixer, host.GetValues(), kSlot, value);

  const TolvaneTest::CSignal unity = host.Render(impulse, kLength);
  for (double f : {20.0, 100.0, 1000.0, 5000.0, 15000.0, 20000.0})
    for (int c = 0; c < 2; ++c)
      EXPECT_NEAR(TolvaneTest::MagnitudedB(unity[c], f, kRate), TolvaneTest::MagnitudedB(expected[c], f, kRate), 0.001)
        << f << " Hz, channel " << c;

  // A negative result means that the name was not found, while 0 is a valid ID; hence the checks
  // for at least 0.
  const long bands = FindParameter(unit, "Bands");
  const long gain = FindParameter(unit, "B1 Gain");
  ASSERT_GE(bands, 0);
  ASSERT_GE(gain, 0);
  // With one band, that band's gain acts on the whole spectrum, so the same drop is expected at
  // all three frequencies below. Setting by text spares the test from knowing the raw parameter
  // scale.
  ASSERT_TRUE(SetFromText(unit, bands, "1"));
  ASSERT_TRUE(SetFromText(unit, gain, "-6"));
  host.Render(impulse, kLength);  // the hosted unit's parameter smoothing settles
  const TolvaneTest::CSignal lower = host.Render(impulse, kLength);
  // The difference of two dB levels is the gain between them: -6 dB is a factor of about 0.501.
  for (double f : {100.0, 1000.0, 10000.0})
    for (int c = 0; c < 2; ++c)
      EXPECT_NEAR(TolvaneTest::MagnitudedB(lower[c], f, kRate) - TolvaneTest::MagnitudedB(expected[c], f, kRate), -6.0,
                  0.01)
        << f << " Hz, channel " << c;
}

TEST_F(CDeliverableInBandTest, WholePluginStateKeepsTheSlotAndItsUnit)
{
  PluginTest::TempFolder folder;
  Corvel::Serialization::CXmlDataObject document("Preset");
  // Holds the raw value read back from the unit, not the -6 that was typed, so the final
  // comparison works on any scale. It and the ID outlive the block because the second host needs
  // both.
  AudioUnitParameterValue saved = 0.0f;
  long gain = -1;
  {
    // The block ends the first host before the second one starts, so the state can reach the
    // second only through the document.
    CoreTest::CTestHost host(folder.Path(), new PluginsFilters::CStereoTolvaneMixer());
    std::unique_ptr<AUHost::CAUPluginPropertyValue> value(new AUHost::CAUPluginPropertyValue());
    ASSERT_TRUE(value->LoadPlugin(MakeFourCharCode("aumf"), MakeFourCharCode("TvSt"), MakeFourCharCode("Qvra"),
                                  "QV Tolvane Mixer 2 (Stereo)"));
    AudioUnit unit = value->GetAdapter()->GetUnit();
    gain = FindParameter(unit, "B1 Gain");
    ASSERT_GE(gain, 0);
    ASSERT_TRUE(SetFromText(unit, gain, "-6"));
    AudioUnitGetParameter(unit, static_cast<AudioUnitParameterID>(gain), kAudioUnitScope_Global, 0, &saved);
    host.mCore->GetInputCustomProperties().GetFactory(kSlot).SetValue(*value);
    // The original is destroyed before the state is written, so Serialize has to work from what
    // the slot itself holds.
    value.reset();
    ASSERT_TRUE(host.mCore->Serialize(document));
  }

  CoreTest::CTestHost other(folder.Path(), new PluginsFilters::CStereoTolvaneMixer());
  ASSERT_TRUE(other.mCore->DeSerialize(document));
  // GetValue returns an object that the caller owns. The slot pointer below only borrows from it,
  // and the cast gives null if the slot holds another kind of value.
  std::unique_ptr<Corvel::DataModel::Objects::IDynamicPropertyValue> restored(
    other.mCore->GetInputCustomProperties().GetFactory(kSlot).GetValue());
  auto* slot = dynamic_cast<AUHost::CAUPluginPropertyValue*>(restored.get());
  ASSERT_NE(slot, nullptr);
  // A slot can be restored with its name and codes but no open unit, so the adapter is checked
  // before its unit is read.
  ASSERT_NE(slot->GetAdapter(), nullptr);
  EXPECT_EQ(slot->GetComponentSubType(), MakeFourCharCode("TvSt"));
  AudioUnitParameterValue value = 0.0f;
  AudioUnitGetParameter(slot->GetAdapter()->GetUnit(), static_cast<AudioUnitParameterID>(gain), kAudioUnitScope_Global,
                        0, &value);
  // The parameter ID found in the first instance is used again here, as both are units of the same
  // component.
  EXPECT_NEAR(value, saved, 1e-6f);
  EXPECT_NE(value, 0.5f);  // not the default
}

} // namespace
} // namespace DeliverableInBandTestUnit
