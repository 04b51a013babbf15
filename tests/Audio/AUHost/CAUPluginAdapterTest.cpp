/*
 * Checks how Audio Unit components are found, opened, driven and saved through CAUPluginAdapter.
 * The component tests point the registry at a folder of prepared bundles and open units from there
 * by their four-character codes. State makes a round trip: a gain is set on the unit, Serialize
 * writes to an in-memory document, and DeSerialize is judged by reading gain and bypass back. The
 * tests outside that fixture need no bundles and use a configurable test unit, plain state items
 * or a type code alone.
 */
#include "Corvel/Audio/AUHost/CAUPluginAdapter.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "Audio/AUHost/Support/ProcessorTestSupport.h"
#include "Audio/AUHost/Support/TestAudioUnit.h"
#include "Corvel/Audio/PluginHost/StateSizeLimits.h"
#include "Corvel/Audio/AUHost/CAUStateData.h"
#include "Corvel/Serialization/CMemDataObject.h"
#include "Platform/ComponentManager/ComponentManager.h"

namespace CAUPluginAdapterTestUnit {
namespace {

using namespace Corvel::Audio::AUHost;
using CorvelTest::AUHostTest::OpenTestUnit;
using CorvelTest::AUHostTest::TestUnitSetup;
using Corvel::Serialization::CMemDataObject;

constexpr OSType kQvtu = MakeFourCharCode("Qvtu");
constexpr OSType kEffect = MakeFourCharCode("aufx");

std::string const kFixtures = CORVEL_TEST_AU_FIXTURES;

// A memory document that records the names written, in order.
class CRecordingData : public CMemDataObject
{
public:
  // The base write runs first, as the argument of Note, and its result is handed on, so the
  // document behaves like a plain CMemDataObject. Names are noted for bool, int and data writes
  // alone; an item written by another method would be stored but missing from mNames.
  bool WriteBool(char const* name, bool const& value) override { return Note(name, CMemDataObject::WriteBool(name, value)); }
  bool WriteInt(char const* name, int const& value) override { return Note(name, CMemDataObject::WriteInt(name, value)); }
  bool WriteData(char const* name, void const* data, std::uint64_t size) override
  {
    return Note(name, CMemDataObject::WriteData(name, data, size));
  }
  std::vector<std::string> mNames;

private:
  bool Note(char const* name, bool result)
  {
    // Noted even when the write failed, so the list shows what was attempted.
    mNames.push_back(name);
    return result;
  }
};

// Reports itself as incremental, so that a document with few items can be read as a partial change
// rather than as a complete state with items missing.
class CIncrementalData : public CMemDataObject
{
public:
  bool IsIncremental() const override { return true; }
};

float GainOf(CAUPluginAdapter& adapter)
{
  // No test sets a gain of -1, so a read that fails shows up as a wrong value in the comparison.
  AudioUnitParameterValue value = -1.0f;
  AudioUnitGetParameter(adapter.GetUnit(), 0, kAudioUnitScope_Global, 0, &value);
  return value;
}

void SetGain(CAUPluginAdapter& adapter, float value)
{
  // Goes straight to the unit, past the adapter. The last 0 is the frame offset, so the value
  // applies from the start of the buffer.
  AudioUnitSetParameter(adapter.GetUnit(), 0, kAudioUnitScope_Global, 0, value, 0);
}

class CAUComponentsTest : public ::testing::Test
{
protected:
  static void SetUpTestSuite()
  {
    // The variable is set before the reset so that a registry filled afterwards looks in the
    // fixture folder. The exact component counts further down depend on nothing else being
    // registered.
    setenv(kComponentsPathVariable, (kFixtures + "/Components").c_str(), 1);
    ResetComponentRegistry();
  }
  static void TearDownTestSuite()
  {
    // Undone in the same order, so that suites run later in this process do not meet the fixture
    // components.
    unsetenv(kComponentsPathVariable);
    ResetComponentRegistry();
  }

  static std::unique_ptr<CAUPluginAdapter> Open(char const (&subType)[5], OSType type = kEffect)
  {
    // The raw pointer from CreatePlugin is owned by the caller of Open from here on, and a null
    // result stays null for the test to assert. The parameter is a reference to five characters,
    // so a literal that is not four letters plus its terminator does not compile.
    return std::unique_ptr<CAUPluginAdapter>(CreatePlugin(type, MakeFourCharCode(subType), kQvtu));
  }
};

TEST_F(CAUComponentsTest, BundleListsItsRegisteredHostedComponentsInOrder)
{
  struct Expected
  {
    char const* type;
    char const* subType;
    char const* name;
  };
  const Expected expected[] = {
    {"aufx", "TuFx", "Effect"},      {"aumu", "TuMu", "Test Units"}, {"aumf", "TuPl", "Plain Name"},
    {"aumi", "TuLc", "Leading"},     {"augn", "TuGn", "Spaced"},
  };
  const auto entries = GetBundleComponents((kFixtures + "/Components/TestUnits.component").c_str());
  ASSERT_EQ(entries.size(), std::size(expected));  // 'auou' skipped
  for (size_t i = 0; i < entries.size(); ++i) {
    EXPECT_EQ(entries[i].componentType, FourCharCodeFromText(expected[i].type)) << i;
    EXPECT_EQ(entries[i].componentSubType, FourCharCodeFromText(expected[i].subType)) << i;
    EXPECT_EQ(entries[i].componentManufacturer, kQvtu) << i;
    EXPECT_STREQ(entries[i].name.GetText(), expected[i].name) << i;
  }

  // Outside the folders: only the entry whose codes some registered bundle lists.
  const auto outside = GetBundleComponents((kFixtures + "/Outside/Unregistered.component").c_str());
  ASSERT_EQ(outside.size(), 1u);
  EXPECT_EQ(outside[0].componentSubType, MakeFourCharCode("TuFx"));
  EXPECT_STREQ(outside[0].name.GetText(), "Effect");

  // With no name of its own to show, the component is listed under the bundle's file name without
  // the extension.
  const auto noName = GetBundleComponents((kFixtures + "/Components/NoName.component").c_str());
  ASSERT_EQ(noName.size(), 1u);
  EXPECT_STREQ(noName[0].name.GetText(), "NoName");

  // The trailing slash must not change which bundle is found. The expected code has two letters:
  // 'a' fills the top byte, 'b' the next, and the lower two bytes are zero, which gives
  // 0x61620000.
  const auto codes = GetBundleComponents((kFixtures + "/Components/Codes.component/").c_str());
  ASSERT_EQ(codes.size(), 1u);
  EXPECT_EQ(codes[0].componentSubType, (UInt32('a') << 24) | (UInt32('b') << 16));

  for (char const* path : {"", "/nonexistent/X.component"})
    EXPECT_TRUE(GetBundleComponents(path).empty()) << path;
  EXPECT_TRUE(GetBundleComponents(nullptr).empty());
  EXPECT_STREQ(GetDefaultComponentsFolder(), "/Library/Audio/Plug-ins/Components");
}

TEST_F(CAUComponentsTest, RegistryFindsAndDescribesComponents)
{
  EXPECT_EQ(CountComponents(nullptr), 8);  // six of TestUnits (with 'auou'), NoName, Codes
  // Zero fields match any value, so this counts by type alone. The three are TuFx and the
  // components of NoName and Codes, because the other five of TestUnits have other types.
  const ComponentDescription effects{kEffect, 0, 0, 0, 0};
  EXPECT_EQ(CountComponents(&effects), 3);
  const ComponentDescription missing{kEffect, MakeFourCharCode("ZZZZ"), kQvtu, 0, 0};
  EXPECT_EQ(FindNextComponent(nullptr, &missing), nullptr);

  const ComponentDescription effect{kEffect, MakeFourCharCode("TuFx"), kQvtu, 0, 0};
  Component component = FindNextComponent(nullptr, &effect);
  ASSERT_NE(component, nullptr);
  // The search goes on after the component passed in, so null here means that these codes name one
  // component and no second one.
  EXPECT_EQ(FindNextComponent(component, &effect), nullptr);
  Handle name = NewHandle(0);
  ComponentDescription described{};
  ASSERT_EQ(GetComponentInfo(component, &described, name, nullptr, nullptr), noErr);
  EXPECT_EQ(described.componentSubType, MakeFourCharCode("TuFx"));
  // The handle holds a Pascal string: the first byte is the length and the text follows it. The
  // length is read as unsigned because a plain char may be signed, which would make a length above
  // 127 negative.
  EXPECT_EQ(std::string(*name + 1, static_cast<unsigned char>((*name)[0])), "Quorvane Test: Effect");
  DisposeHandle(name);
  EXPECT_EQ(GetComponentInfo(nullptr, &described, nullptr, nullptr, nullptr), paramErr);

  ComponentInstance instance = OpenComponent(component);
  ASSERT_NE(instance, nullptr);
  EXPECT_NE(instance->hostServices, nullptr);  // the listener service
  EXPECT_EQ(CloseComponent(instance), noErr);
}

TEST_F(CAUComponentsTest, CreatePluginSplitsMakerAndName)
{
  struct Case
  {
    char const* type;
    char const* subType;
    char const* name;
    char const* maker;
    int category;
  };
  // "Quorvane Test: Effect" is split at the colon into maker and name. A text without a colon is
  // all name, and one with nothing before the colon stays whole, as ": Leading", with an empty
  // maker. The bundle listing treats the same units differently: it gives "Leading" for TuLc, and
  // "Test Units" for TuMu, whose product name is empty here.
  const Case cases[] = {
    {"aufx", "TuFx", "Effect", "Quorvane Test", 2}, {"aumf", "TuPl", "Plain Name", "", 2},
    {"aumi", "TuLc", ": Leading", "", 12},          {"augn", "TuGn", "Spaced", "Maker", 11},
    {"aumu", "TuMu", "", "", 10},
  };
  for (Case const& row : cases) {
    std::unique_ptr<CAUPluginAdapter> adapter(
      CreatePlugin(FourCharCodeFromText(row.type), FourCharCodeFromText(row.subType), kQvtu));
    ASSERT_NE(adapter, nullptr) << row.subType;
    EXPECT_STREQ(adapter->GetProductInfo().GetName(), row.name) << row.subType;
    EXPECT_STREQ(adapter->GetProductInfo().GetManufacturer(), row.maker) << row.subType;
    EXPECT_EQ(adapter->GetProductInfo().GetCategory(), row.category) << row.subType;
    EXPECT_EQ(adapter->GetEditor(), nullptr);
  }
  // Zero codes would match any component in a registry search, so this shows that they are refused
  // instead of opening the first one found.
  EXPECT_EQ(CreatePlugin(0, 0, 0), nullptr);
  EXPECT_EQ(CreatePlugin(kEffect, MakeFourCharCode("ZZZZ"), kQvtu), nullptr);
}

// A gain unit on the Audio Unit base classes that does not bypass itself offers no bypass property, so the
// host's own bypass line gives the dry signal.
TEST_F(CAUComponentsTest, ABypassedGainUnitOnTheBaseClassesGivesTheDrySignal)
{
  using namespace CorvelTest::AUHostTest;
  std::unique_ptr<CAUPluginAdapter> adapter = Open("TuFx");
  ASSERT_NE(nullptr, adapter);
  SetGain(*adapter, 0.5f);
  Corvel::Audio::Plugin::IAudioProcessor& processor = adapter->GetProcessor();
  Corvel::Audio::Plugin::ProcessorSetup setup;
  setup.mMaxBlockSize = 64;
  processor.Init(setup, 44100.0);
  processor.Start();
  CStreams inputs, outputs;
  Corvel::Audio::DSP::CProcessContext context;
  // The third pass shows that the gain comes back when bypass is switched off again.
  for (bool bypass : {false, true, false}) {
    processor.SetBypass(bypass);
    EXPECT_EQ(bypass, processor.GetBypass());
    FillRamp(inputs, 1, 64);
    // Zeroed on each pass, so that samples left from the block before cannot satisfy the check.
    FillValue(outputs, 1, 64, 0.0f);
    context.mInputs = &inputs;
    context.mOutputs = &outputs;
    context.mSampleCount = 64;
    processor.Process(context);
    // Both gains are powers of two, so the products are exact in float and the samples can be
    // compared for equality without a tolerance.
    const float gain = bypass ? 1.0f : 0.5f;
    for (int i = 0; i < 64; ++i)
      ASSERT_EQ(inputs.GetElement(0).GetData()[i] * gain, outputs.GetElement(0).GetData()[i])
          << "bypassed " << bypass << " frame " << i;
  }
  processor.Stop();
}

TEST(CAUCategoryTest, CategoryByComponentType)
{
  struct Case
  {
    char const* type;
    int category;
  };
  // 'xxxx' is not a known type and gets the same 14 as 'auou', so 14 is also the fallback.
  const Case cases[] = {{"aufx", 2}, {"aumf", 2}, {"aumu", 10}, {"augn", 11},
                        {"aumi", 12}, {"aupn", 13}, {"auou", 14}, {"xxxx", 14}};
  for (Case const& row : cases)
    EXPECT_EQ(ToCategoryCode(FourCharCodeFromText(row.type)), row.category) << row.type;
}

// The unit numbers its presets 5, 6 and 7: each keeps its number and name, and loading one chooses it.
TEST_F(CAUComponentsTest, FactoryPresetsKeepTheUnitsNumbersAndNames)
{
  auto adapter = Open("TuFx");
  ASSERT_NE(adapter, nullptr);
  auto& presets = adapter->GetPresets();
  ASSERT_EQ(presets.GetCount(), 3);
  char const* const names[] = {"Five", "Six", "Seven"};
  // Index and number differ: index 0 holds preset number 5 and index 2 holds number 7.
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(adapter->GetPreset(i).GetNumber(), 5 + i);
    EXPECT_STREQ(presets.GetItem(i).GetName(), names[i]) << i;
  }
  ASSERT_TRUE(presets.GetItem(2).Load());
  // The unit itself is asked, not the adapter, so the answer shows that Load reached it. The start
  // value -1 is none of the unit's numbers, so the 7 has to come from the property.
  AUPreset present{-1, nullptr};
  UInt32 size = sizeof present;
  ASSERT_EQ(AudioUnitGetProperty(adapter->GetUnit(), kAudioUnitProperty_PresentPreset, kAudioUnitScope_Global, 0,
                                 &present, &size),
            noErr);
  EXPECT_EQ(present.presetNumber, 7);
  // The caller owns the returned name and has to release it. CFRelease must not be given null,
  // hence the test.
  if (present.presetName)
    CFRelease(present.presetName);
}

TEST_F(CAUComponentsTest, StateItemsInOrderAndRestoredIntoTheSameComponent)
{
  auto adapter = Open("TuFx");
  ASSERT_NE(adapter, nullptr);
  SetGain(*adapter, 0.5f);
  adapter->GetProcessor().SetBypass(true);
  CRecordingData state;
  ASSERT_TRUE(adapter->Serialize(state));
  // The order is compared as well as the names: the component codes stand before the chunk.
  EXPECT_EQ(state.mNames, (std::vector<std::string>{"version", "bypassed", "auId.type", "auId.subType",
                                                    "auId.manufacturer", "chunk"}));
  int version = 0;
  EXPECT_TRUE(state.ReadInt("version", version));
  EXPECT_EQ(version, 1);
  unsigned char* chunk = nullptr;
  std::uint64_t size = 0;
  ASSERT_TRUE(state.ReadData64("chunk", chunk, size));
  // Asserted first because the next check reads eight bytes, the marker that opens a binary
  // property list. The array from ReadData64 belongs to the caller, who frees it with delete[].
  ASSERT_GE(size, 8u);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(chunk), 8), "bplist00");
  delete[] chunk;

  auto same = Open("TuFx");
  ASSERT_TRUE(same->DeSerialize(state));
  EXPECT_FLOAT_EQ(GainOf(*same), 0.5f);
  EXPECT_TRUE(same->GetProcessor().GetBypass());

  // Another component's state is refused; its class info stays.
  auto other = Open("TuPl", MakeFourCharCode("aumf"));
  // Differs from the 0.5 in the saved state, so an unchanged 1.5 afterwards shows that the refused
  // gain did not reach the unit.
  SetGain(*other, 1.5f);
  EXPECT_FALSE(other->DeSerialize(state));
  EXPECT_FLOAT_EQ(GainOf(*other), 1.5f);

  // A chunk that is not a property list is skipped.
  CMemDataObject damaged;
  damaged.WriteBool("bypassed", false);
  // The eight marker bytes are right and the seven after them are not a property list, so a look
  // at the marker alone would not be enough to turn this chunk down.
  damaged.WriteData("chunk", "bplist00garbage", 15);
  EXPECT_FALSE(same->DeSerialize(damaged));
  EXPECT_FLOAT_EQ(GainOf(*same), 0.5f);
  CIncrementalData partial;
  partial.WriteData("chunk", "x", 1);
  // Accepted although version and codes are missing and the single byte is no property list: an
  // incremental document is not held to the items of a complete state.
  EXPECT_TRUE(same->DeSerialize(partial));

  // A complete state without "chunk" (left out when it was saved) is taken, with a line: the unit keeps its
  // own settings.
  CMemDataObject leftOut;
  // The codes are copied from a real state of the same component, so the missing chunk is what
  // this case tests and not a mismatch of components.
  for (char const* name : {"version", "auId.type", "auId.subType", "auId.manufacturer"}) {
    int value = 0;
    ASSERT_TRUE(state.ReadInt(name, value)) << name;
    leftOut.WriteInt(name, value);
  }
  leftOut.WriteBool("bypassed", false);
  // Not the 0.5 of the saved state, so finding 0.75 afterwards shows that the restore left the
  // unit's gain alone, while the bypass item was still applied.
  SetGain(*same, 0.75f);
  testing::internal::CaptureStderr();
  EXPECT_TRUE(same->DeSerialize(leftOut));
  const std::string line = testing::internal::GetCapturedStderr();
  EXPECT_NE(line.find("is restored without its chunk, which was left out when the state was saved: it starts from "
                      "its own settings.\n"),
            std::string::npos)
      << line;
  EXPECT_FLOAT_EQ(GainOf(*same), 0.75f);
  EXPECT_FALSE(same->GetProcessor().GetBypass());
}

// A unit whose class info cannot be read, or is larger than a saved state keeps, is saved without its chunk
// and with its other items, and one line saying why: the save goes on. One at the bound is saved whole.
TEST(CAUPluginAdapterStateTest, AClassInfoThatCannotBeReadOrKeptIsLeftOutAloneWithALine)
{
  using Corvel::Audio::PluginHost::kMaxSavedPluginDataSize;
  struct SCase
  {
    char const* mName;
    OSStatus mError;
    size_t mBytes;
    // Holds a part of the expected line, searched for in the output. The oversized case leaves out
    // the number in front of " bytes", which is the real chunk size and not mBytes.
    std::string mLine;  // empty: saved whole
  } const cases[] = {
      {"unreadable", kAudioUnitErr_InvalidProperty, 0,
       "The state of the plug-in \"Test\" is saved without its chunk: its class info cannot be read (status " +
           std::to_string(kAudioUnitErr_InvalidProperty) + ").\n"},
      {"oversized", noErr, size_t(kMaxSavedPluginDataSize),
       " bytes are more than a saved state keeps (" + std::to_string(kMaxSavedPluginDataSize) + " bytes).\n"},
      {"under the bound", noErr, size_t(kMaxSavedPluginDataSize) - 4096, ""},
  };
  for (SCase const& row : cases) {
    TestUnitSetup setup;
    setup.mPairs = {{2, 2}};
    setup.mClassInfoError = row.mError;
    setup.mClassInfoBytes = row.mBytes;
    AudioUnit unit = OpenTestUnit(setup);
    ASSERT_NE(nullptr, unit) << row.mName;
    CAUPluginAdapter adapter(unit, "Test", "", kEffect, 1, 2);
    CRecordingData state;
    testing::internal::CaptureStderr();
    // True in all three cases: a chunk that is left out does not make the save fail.
    EXPECT_TRUE(adapter.Serialize(state)) << row.mName;
    std::string const output = testing::internal::GetCapturedStderr();
    std::vector<std::string> names = {"version", "bypassed", "auId.type", "auId.subType", "auId.manufacturer"};
    if (row.mLine.empty())
      names.push_back("chunk");
    EXPECT_EQ(names, state.mNames) << row.mName;
    if (row.mLine.empty())
      EXPECT_EQ("", output) << row.mName;
    else
      EXPECT_NE(std::string::npos, output.find(row.mLine)) << row.mName << ": " << output;
    // Equal first and last positions mean that the phrase occurs at most once. With no line at all
    // both are npos, which is equal too.
    EXPECT_EQ(output.find("is saved without"), output.rfind("is saved without")) << row.mName << ": " << output;
  }
}

TEST(CAUStateDataTest, WritesBackExactlyWhatItRead)
{
  CRecordingData saved;
  saved.WriteInt("version", 1);
  saved.WriteBool("bypassed", true);
  saved.WriteInt("auId.type", static_cast<int>(kEffect));
  saved.WriteInt("auId.subType", 7);
  saved.WriteInt("auId.manufacturer", static_cast<int>(kQvtu));  // no "chunk"

  CAUStateData kept;
  // False reports an incomplete state, but its items are kept all the same, as the copy written
  // below shows.
  EXPECT_FALSE(kept.DeSerialize(saved));
  CAUStateData copy(kept);
  CRecordingData written;
  ASSERT_TRUE(copy.Serialize(written));
  // Taken from the copy, so one comparison covers the copy constructor, the set of items and their
  // order.
  EXPECT_EQ(written.mNames, saved.mNames);
  int value = 0;
  bool bypassed = false;
  EXPECT_TRUE(written.ReadInt("auId.subType", value));
  EXPECT_EQ(value, 7);
  EXPECT_TRUE(written.ReadBool("bypassed", bypassed));
  EXPECT_TRUE(bypassed);
  EXPECT_FALSE(written.HasItem("chunk"));

  // A complete state replaces the items; a later state without "version" drops it.
  saved.WriteData("chunk", "abc", 3);
  EXPECT_TRUE(kept.DeSerialize(saved));
  CMemDataObject newer;
  newer.WriteBool("bypassed", false);
  // False again while "bypassed" is taken: the result tells whether the state was complete, not
  // whether its items were kept.
  EXPECT_FALSE(kept.DeSerialize(newer));
  EXPECT_FALSE(kept.GetData().HasItem("version"));
  EXPECT_TRUE(kept.GetData().HasItem("bypassed"));
}

} // namespace
} // namespace CAUPluginAdapterTestUnit
