// The deliverables found through the component registry: their bundle's list, a unit opened by its codes
// and its saved state, and a slot naming one when no component folder holds it.

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "Corvel/Audio/AUHost/CAUPluginAdapter.h"
#include "Corvel/Audio/AUHost/CAUPluginPropertyValue.h"
#include "Corvel/Serialization/CMemDataObject.h"
#include "Platform/ComponentManager/ComponentManager.h"

namespace DeliverableComponentsTestUnit {
namespace {

using namespace Corvel::Audio::AUHost;
using Corvel::Serialization::CMemDataObject;

// Serves both as the folder that direct bundle paths are built from and as the registry's search
// path, so both routes reach the same deliverables.
std::string const kBundles = CORVEL_TEST_DELIVERABLES;
constexpr OSType kMusicEffect = MakeFourCharCode("aumf");
constexpr OSType kMono = MakeFourCharCode("TvMo");
constexpr OSType kQuorvane = MakeFourCharCode("Qvra");

// Asks twice: first for the byte size, then for the IDs themselves. The count is bytes over the
// size of one ID, so 304 bytes give 76 four-byte IDs. A failed size query gives an empty list.
std::vector<AudioUnitParameterID> ParameterIDs(AudioUnit unit)
{
  UInt32 size = 0;
  Boolean writable = false;
  if (AudioUnitGetPropertyInfo(unit, kAudioUnitProperty_ParameterList, kAudioUnitScope_Global, 0, &size, &writable) !=
      noErr)
    return {};
  std::vector<AudioUnitParameterID> ids(size / sizeof(AudioUnitParameterID));
  AudioUnitGetProperty(unit, kAudioUnitProperty_ParameterList, kAudioUnitScope_Global, 0, ids.data(), &size);
  return ids;
}

// Values come in the order of ParameterIDs, so two units of the same component can be compared
// index by index. A failed read leaves 0 in that place.
std::vector<float> Values(AudioUnit unit)
{
  std::vector<float> values;
  for (AudioUnitParameterID id : ParameterIDs(unit)) {
    AudioUnitParameterValue value = 0.0f;
    AudioUnitGetParameter(unit, id, kAudioUnitScope_Global, 0, &value);
    values.push_back(value);
  }
  return values;
}

// The search path is an environment variable and so shared by the whole process. Both hooks change
// it before resetting the registry, so that a later lookup starts from the new value. TearDown
// also runs after a failed assertion, which keeps one test's path from reaching the next.
class CDeliverableComponentsTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    setenv(kComponentsPathVariable, kBundles.c_str(), 1);
    ResetComponentRegistry();
  }
  void TearDown() override
  {
    unsetenv(kComponentsPathVariable);
    ResetComponentRegistry();
  }
};

TEST_F(CDeliverableComponentsTest, MonoBundleListsOneEntry)
{
  // Reads the list straight from the bundle's folder, not by a lookup of the codes. The size is
  // asserted first because the checks below index entry 0.
  const auto entries = GetBundleComponents((kBundles + "/TolvaneMixerMono.component").c_str());
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_STREQ(entries[0].name.GetText(), "QV Tolvane Mixer 2 (Mono)");
  EXPECT_EQ(entries[0].componentType, kMusicEffect);
  EXPECT_EQ(entries[0].componentSubType, kMono);
  EXPECT_EQ(entries[0].componentManufacturer, kQuorvane);
}

TEST_F(CDeliverableComponentsTest, OpenedByCodesAndStateKeepsItsValues)
{
  std::unique_ptr<CAUPluginAdapter> adapter(CreatePlugin(kMusicEffect, kMono, kQuorvane));
  ASSERT_NE(adapter, nullptr);
  EXPECT_STREQ(adapter->GetProductInfo().GetName(), "QV Tolvane Mixer 2 (Mono)");
  EXPECT_STREQ(adapter->GetProductInfo().GetManufacturer(), "Quorvane Audio");
  EXPECT_EQ(adapter->GetProductInfo().GetCategory(), 2);
  EXPECT_EQ(adapter->GetProcessor().GetParams().GetCount(), 76);

  const std::vector<AudioUnitParameterID> ids = ParameterIDs(adapter->GetUnit());
  // Guards against an empty list, with which the loops below would pass without checking a single
  // parameter.
  ASSERT_GT(ids.size(), 5u);
  // Every parameter moved off its default, within its range.
  for (AudioUnitParameterID id : ids) {
    AudioUnitParameterInfo info{};
    UInt32 size = sizeof info;
    ASSERT_EQ(AudioUnitGetProperty(adapter->GetUnit(), kAudioUnitProperty_ParameterInfo, kAudioUnitScope_Global, id,
                                   &info, &size),
              noErr);
    // The name belongs to the caller only when the unit sets the release flag; releasing it
    // without the flag would drop a reference the unit still holds.
    if (info.cfNameString && (info.flags & kAudioUnitParameterFlag_CFNameRelease))
      CFRelease(info.cfNameString);
    // A point 30% up the range: -20 to 20 gives -8, and 0 to 1 gives 0.3, a value that a switch
    // cannot keep once it is settled.
    const float value = info.minValue + 0.3f * (info.maxValue - info.minValue);
    AudioUnitSetParameter(adapter->GetUnit(), id, kAudioUnitScope_Global, 0, value, 0);
  }
  // The unit's own restore settles stepped and boolean parameters; what it then holds must carry over.
  CMemDataObject raw;
  // This first round trip goes back into the same unit. The reference values and the state to
  // carry over are taken only afterwards, so neither holds an unsettled value such as 0.3 for a
  // switch.
  ASSERT_TRUE(adapter->Serialize(raw));
  ASSERT_TRUE(adapter->DeSerialize(raw));
  const std::vector<float> before = Values(adapter->GetUnit());
  CMemDataObject state;
  ASSERT_TRUE(adapter->Serialize(state));

  std::unique_ptr<CAUPluginAdapter> other(CreatePlugin(kMusicEffect, kMono, kQuorvane));
  ASSERT_NE(other, nullptr);
  // A fresh unit must differ from the saved values, or the comparison below would pass even if
  // DeSerialize did nothing.
  EXPECT_NE(Values(other->GetUnit()), before);
  ASSERT_TRUE(other->DeSerialize(state));
  const std::vector<float> after = Values(other->GetUnit());
  ASSERT_EQ(after.size(), before.size());
  // The tolerance grows with the value: 1e-5 at 0, about 2.1e-4 at 20. The size check above keeps
  // after[i] within bounds.
  for (size_t i = 0; i < before.size(); ++i)
    EXPECT_NEAR(after[i], before[i], 1e-5f * (1.0f + std::abs(before[i]))) << "parameter " << ids[i];
}

TEST_F(CDeliverableComponentsTest, WithoutComponentFoldersTheSlotIsMissingAndSavedBackUnchanged)
{
  CMemDataObject saved;
  {
    // The block destroys the loaded value, and its unit with it, before the registry changes; only
    // the saved document remains.
    CAUPluginPropertyValue value;
    ASSERT_TRUE(value.LoadPlugin(kMusicEffect, kMono, kQuorvane, "QV Tolvane Mixer 2 (Mono)"));
    ASSERT_TRUE(value.Serialize(saved));
  }
  setenv(kComponentsPathVariable, "", 1);
  ResetComponentRegistry();
  CAUPluginPropertyValue missing;
  // Restoring reports success although no unit could be opened. The null adapter marks the slot as
  // missing, while the name still comes from the saved state.
  EXPECT_TRUE(missing.DeSerialize(saved));
  EXPECT_EQ(missing.GetAdapter(), nullptr);
  EXPECT_STREQ(missing.GetPluginName().GetText(), "QV Tolvane Mixer 2 (Mono)");
  CMemDataObject again;
  ASSERT_TRUE(missing.Serialize(again));
  // The item's name is built from the three codes, so the same key finds the slot's state in both
  // documents.
  const Corvel::Core::CCharString key = CAUPluginPropertyValue::StateItemName(kMusicEffect, kMono, kQuorvane);
  unsigned char* first = nullptr;
  unsigned char* second = nullptr;
  std::uint64_t firstSize = 0, secondSize = 0;
  // ReadObject hands the item's stream to this reader, which passes the chunk out through two
  // pointers. Both must be set before the call, as they have no initial value.
  struct CChunk : Corvel::Serialization::IDeSerialize
  {
    unsigned char** data;
    std::uint64_t* size;
    bool DeSerialize(Corvel::Serialization::IReadDataStream const& stream) override
    {
      return stream.ReadData64("chunk", *data, *size);
    }
  } readFirst, readSecond;
  readFirst.data = &first;
  readFirst.size = &firstSize;
  readSecond.data = &second;
  readSecond.size = &secondSize;
  ASSERT_TRUE(saved.ReadObject(key.GetText(), readFirst));
  ASSERT_TRUE(again.ReadObject(key.GetText(), readSecond));
  ASSERT_EQ(firstSize, secondSize);
  // Strings built with an explicit size compare every byte, including zeros, where a C string
  // comparison would stop at the first zero.
  EXPECT_EQ(std::string(reinterpret_cast<char*>(first), firstSize),
            std::string(reinterpret_cast<char*>(second), secondSize));
  // ReadData64 leaves the buffers to the caller, who frees them as arrays.
  delete[] first;
  delete[] second;
}

} // namespace
} // namespace DeliverableComponentsTestUnit
