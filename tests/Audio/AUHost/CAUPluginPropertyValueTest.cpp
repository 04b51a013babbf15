/*
 * Checks the slot value that holds one Audio Unit: it loads a unit by its codes, writes a slot
 * state with the unit's own state nested inside, and restores from it. When the unit cannot be
 * loaded, the slot keeps the saved state, so that a later save can write it out again. One test
 * makes restores nest: the class info built here carries a level, the fixture unit calls back with
 * it, and that call restores a further slot until the cap stops the chain. The nested calls report
 * through a shared list of records.
 */
#include "Corvel/Audio/AUHost/CAUPluginPropertyValue.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "Corvel/Serialization/CMemDataObject.h"
#include "Platform/ComponentManager/ComponentManager.h"

namespace CAUPluginPropertyValueTestUnit {
// Declared ahead of the unnamed namespace because a test inside it makes the first call, while the
// body needs helpers and records defined there. In the enclosing namespace, the test and the C
// entry point share this one function.
void CorvelAUHostTestNestBody(int level);
namespace {

using namespace Corvel::Audio::AUHost;
using Corvel::Serialization::CMemDataObject;
using Corvel::Serialization::CMemDataObjectWriter;

constexpr OSType kQvtu = MakeFourCharCode("Qvtu");
constexpr OSType kEffect = MakeFourCharCode("aufx");
constexpr OSType kTuFx = MakeFourCharCode("TuFx");

class CIncrementalData : public CMemDataObject
{
public:
  bool IsIncremental() const override { return true; }
};

float GainOf(CAUPluginAdapter& adapter)
{
  AudioUnitParameterValue value = -1.0f;
  AudioUnitGetParameter(adapter.GetUnit(), 0, kAudioUnitScope_Global, 0, &value);
  return value;
}

// A unit state (as the adapter writes it) whose chunk is the property list of dictionary items.
void WriteUnitState(CMemDataObject& state, UInt32 type, UInt32 subType, CFDictionaryRef classInfo)
{
  state.WriteInt("version", 1);
  state.WriteBool("bypassed", false);
  state.WriteInt("auId.type", static_cast<int>(type));
  state.WriteInt("auId.subType", static_cast<int>(subType));
  state.WriteInt("auId.manufacturer", static_cast<int>(kQvtu));
  // The Create call returns data that this function owns. Its byte pointer lives no longer than
  // the data does, so the release has to follow the write.
  CFDataRef chunk = CFPropertyListCreateData(nullptr, classInfo, kCFPropertyListBinaryFormat_v1_0, 0, nullptr);
  state.WriteData("chunk", CFDataGetBytePtr(chunk), static_cast<std::uint64_t>(CFDataGetLength(chunk)));
  CFRelease(chunk);
}

// A slot state naming the fixture effect, whose unit state is the class info {"nest": level}.
void WriteNestedSlot(CMemDataObject& slot, int level)
{
  CFMutableDictionaryRef info =
    CFDictionaryCreateMutable(nullptr, 0, &kCFTypeDictionaryKeyCallBacks, &kCFTypeDictionaryValueCallBacks);
  CFStringRef key = CFStringCreateWithCString(nullptr, "nest", kCFStringEncodingUTF8);
  CFNumberRef number = CFNumberCreate(nullptr, kCFNumberSInt32Type, &level);
  // The standard type callbacks make the dictionary retain key and number, so the two releases
  // below give up this function's references and leave the dictionary's in place.
  CFDictionarySetValue(info, key, number);
  CFRelease(number);
  CFRelease(key);
  CMemDataObject unit;
  WriteUnitState(unit, kEffect, kTuFx, info);
  CFRelease(info);
  slot.WriteString("type", "au");
  slot.WriteString("pluginName", "Nested");
  slot.WriteInt("pluginID.type", static_cast<int>(kEffect));
  slot.WriteInt("pluginID.subType", static_cast<int>(kTuFx));
  slot.WriteInt("pluginID.manufacturer", static_cast<int>(kQvtu));
  slot.WriteBool("savedState", true);
  // The unit state is nested under a name built from the three codes. The writer is given the
  // address of unit, which therefore has to be alive during this call.
  slot.WriteObject(CAUPluginPropertyValue::StateItemName(kEffect, kTuFx, kQvtu).GetText(), CMemDataObjectWriter(&unit));
}

// Has to be at least kMaxNestedLoads + 2, so that the test can see both the level that is refused
// and one after it that is not reached.
constexpr int kNestLevels = 10;
// What one level saw. The first field is set before its restore starts, the other two after the
// restore has returned, with all deeper levels finished inside it.
struct CNestRecord
{
  bool reached = false;
  bool loaded = false;
  bool keptChunk = false;
};
// Kept at namespace scope because the C entry point receives a level and nothing else, so nested
// calls have no other way to report to the test. Each level writes the record at its own index.
std::vector<CNestRecord> gNest(kNestLevels);

class CAUSlotValueTest : public ::testing::Test
{
protected:
  static void SetUpTestSuite()
  {
    // The macro has to be a string literal, since it is joined with the next one at compile time.
    // The reset comes second, so that a registry filled afterwards uses this folder.
    setenv(kComponentsPathVariable, CORVEL_TEST_AU_FIXTURES "/Components", 1);
    ResetComponentRegistry();
  }
  static void TearDownTestSuite()
  {
    unsetenv(kComponentsPathVariable);
    ResetComponentRegistry();
  }
};

TEST_F(CAUSlotValueTest, StateKeyOrdersTypeManufacturerSubType)
{
  // 'aufx' is 0x61756678, or 1635083896 in decimal. Subtype 1 and manufacturer 2 end up as _2_1,
  // the reverse of the argument order. Stored slots are looked up by this name, so a changed order
  // would no longer find their unit state.
  EXPECT_STREQ(CAUPluginPropertyValue::StateItemName(kEffect, 1, 2).GetText(), "plugin1635083896_2_1");

  CAUPluginPropertyValue missing;
  // The load fails, yet the slot remembers the codes: the item it writes below is named after
  // them.
  EXPECT_FALSE(missing.LoadPlugin(kEffect, 1, 2, "Gone"));
  CMemDataObject saved;
  missing.Serialize(saved);
  EXPECT_TRUE(saved.HasItem("plugin1635083896_2_1"));

  CAUPluginPropertyValue loaded;
  ASSERT_TRUE(loaded.LoadPlugin(kEffect, kTuFx, kQvtu, "Effect"));
  CMemDataObject written;
  ASSERT_TRUE(loaded.Serialize(written));
  EXPECT_TRUE(written.HasItem(CAUPluginPropertyValue::StateItemName(kEffect, kTuFx, kQvtu).GetText()));
  EXPECT_STREQ(loaded.GetPluginName().GetText(), "Effect");
  // A value does not count as equal even to itself.
  EXPECT_FALSE(loaded.IsEqual(loaded));
}

// Before a restore's slots load, each names the module file it would load: the module of the registered
// component its codes name, nothing for codes no component has.
TEST_F(CAUSlotValueTest, TheStoredModuleIsTheModuleOfTheComponentTheCodesName)
{
  struct SCase
  {
    OSType mSubType;
    bool mRegistered;
  } const cases[] = {{kTuFx, true}, {MakeFourCharCode("None"), false}};
  for (SCase const& row : cases) {
    CMemDataObject slot;
    slot.WriteString("type", "au");
    slot.WriteInt("pluginID.type", static_cast<int>(kEffect));
    slot.WriteInt("pluginID.subType", static_cast<int>(row.mSubType));
    slot.WriteInt("pluginID.manufacturer", static_cast<int>(kQvtu));
    CAUPluginPropertyValue value;
    std::vector<std::string> modules;
    value.GetStoredModules(slot, modules);
    if (!row.mRegistered) {
      EXPECT_TRUE(modules.empty()) << modules.size();
      continue;
    }
    ASSERT_EQ(1u, modules.size());
    // Position 0 means that the path begins with the fixture folder, not just that it contains it.
    EXPECT_EQ(0u, modules[0].find(CORVEL_TEST_AU_FIXTURES "/Components/")) << modules[0];
    EXPECT_NE(std::string::npos, modules[0].find(".component/Contents/MacOS/")) << modules[0];
    EXPECT_EQ(0, access(modules[0].c_str(), R_OK)) << modules[0];
    EXPECT_EQ(nullptr, value.GetAdapter()) << "nothing is loaded";
  }
}

TEST_F(CAUSlotValueTest, RestoreKeepsOrReplacesTheInstance)
{
  CAUPluginPropertyValue value;
  ASSERT_TRUE(value.LoadPlugin(kEffect, kTuFx, kQvtu, "Effect"));
  // Kept to compare identity. It is valid while the value holds this instance, so it is not used
  // once the other unit has been loaded below.
  CAUPluginAdapter* const first = value.GetAdapter();
  AudioUnitSetParameter(first->GetUnit(), 0, kAudioUnitScope_Global, 0, 0.25f, 0);
  CMemDataObject saved;
  ASSERT_TRUE(value.Serialize(saved));
  AudioUnitSetParameter(first->GetUnit(), 0, kAudioUnitScope_Global, 0, 1.0f, 0);

  EXPECT_TRUE(value.DeSerialize(saved));
  EXPECT_EQ(value.GetAdapter(), first);  // equal codes keep the instance
  EXPECT_FLOAT_EQ(GainOf(*first), 0.25f);

  // The state under "plugin" alone is read too.
  CMemDataObject fallback;
  fallback.WriteString("type", "au");
  fallback.WriteString("pluginName", "Effect");
  fallback.WriteInt("pluginID.type", static_cast<int>(kEffect));
  fallback.WriteInt("pluginID.subType", static_cast<int>(kTuFx));
  fallback.WriteInt("pluginID.manufacturer", static_cast<int>(kQvtu));
  fallback.WriteBool("savedState", true);
  CMemDataObject unitState;
  // The gain is 0.25 here, put back by the restore above. The later 1.75 and 1.0 change the unit
  // but not this state, so reading 0.25 at the end means that the item "plugin" was found and
  // applied.
  value.GetAdapter()->Serialize(unitState);
  AudioUnitSetParameter(first->GetUnit(), 0, kAudioUnitScope_Global, 0, 1.75f, 0);
  fallback.WriteObject("plugin", CMemDataObjectWriter(&unitState));
  AudioUnitSetParameter(first->GetUnit(), 0, kAudioUnitScope_Global, 0, 1.0f, 0);
  EXPECT_TRUE(value.DeSerialize(fallback));
  EXPECT_FLOAT_EQ(GainOf(*first), 0.25f);

  // Other codes load the other unit first.
  CAUPluginPropertyValue other;
  ASSERT_TRUE(other.LoadPlugin(MakeFourCharCode("aumf"), MakeFourCharCode("TuPl"), kQvtu, "Plain Name"));
  CMemDataObject otherState;
  ASSERT_TRUE(other.Serialize(otherState));
  EXPECT_TRUE(value.DeSerialize(otherState));
  ASSERT_NE(value.GetAdapter(), nullptr);
  // Both the slot's own codes and those of the loaded unit have to follow the state.
  EXPECT_EQ(value.GetComponentSubType(), MakeFourCharCode("TuPl"));
  EXPECT_EQ(value.GetAdapter()->GetComponentSubType(), MakeFourCharCode("TuPl"));
  EXPECT_STREQ(value.GetPluginName().GetText(), "Plain Name");
}

TEST_F(CAUSlotValueTest, MissingUnitKeepsNameCodesAndState)
{
  CMemDataObject saved;
  saved.WriteString("type", "au");
  saved.WriteString("pluginName", "Not Installed");
  saved.WriteInt("pluginID.type", static_cast<int>(kEffect));
  saved.WriteInt("pluginID.subType", static_cast<int>(MakeFourCharCode("Gone")));
  saved.WriteInt("pluginID.manufacturer", static_cast<int>(kQvtu));
  saved.WriteBool("savedState", true);
  CMemDataObject unitState;
  unitState.WriteInt("version", 1);
  unitState.WriteBool("bypassed", true);
  unitState.WriteInt("auId.type", static_cast<int>(kEffect));
  unitState.WriteInt("auId.subType", static_cast<int>(MakeFourCharCode("Gone")));
  unitState.WriteInt("auId.manufacturer", static_cast<int>(kQvtu));
  // Not a property list. With no unit to take it, the chunk has to pass through the slot byte for
  // byte, whatever it contains.
  unitState.WriteData("chunk", "opaque bytes", 12);
  const Corvel::Core::CCharString key = CAUPluginPropertyValue::StateItemName(kEffect, MakeFourCharCode("Gone"), kQvtu);
  saved.WriteObject(key.GetText(), CMemDataObjectWriter(&unitState));

  CAUPluginPropertyValue value;
  // True although no unit could be loaded: keeping the state counts as a successful restore.
  EXPECT_TRUE(value.DeSerialize(saved));
  EXPECT_EQ(value.GetAdapter(), nullptr);
  EXPECT_STREQ(value.GetPluginName().GetText(), "Not Installed");
  EXPECT_EQ(value.GetComponentSubType(), MakeFourCharCode("Gone"));
  ASSERT_NE(value.GetKeptState(), nullptr);

  CMemDataObject again;
  ASSERT_TRUE(value.Serialize(again));
  bool savedState = false;
  EXPECT_TRUE(again.ReadBool("savedState", savedState));
  EXPECT_TRUE(savedState);
  CAUStateData keptItems;
  ASSERT_TRUE(again.ReadObject(key.GetText(), keptItems));
  unsigned char* chunk = nullptr;
  std::uint64_t size = 0;
  ASSERT_TRUE(keptItems.GetData().ReadData64("chunk", chunk, size));
  EXPECT_EQ(std::string(reinterpret_cast<char*>(chunk), size), "opaque bytes");
  delete[] chunk;
  // Version, bypassed, three codes and the chunk make six, so nothing was dropped or added on the
  // way.
  EXPECT_EQ(keptItems.GetData().GetItemsCount(), 6);

  // Clones: a missing value's clone owns a copy of the kept state.
  std::unique_ptr<CAUPluginPropertyValue> clone(dynamic_cast<CAUPluginPropertyValue*>(value.Clone()));
  ASSERT_NE(clone->GetKeptState(), nullptr);
  EXPECT_NE(clone->GetKeptState(), value.GetKeptState());
  EXPECT_EQ(clone->GetKeptState()->GetData().GetItemsCount(), 6);

  // No "pluginName": empty name.
  CMemDataObject unnamed;
  unnamed.WriteString("type", "au");
  unnamed.WriteBool("savedState", false);
  // The value still holds "Not Installed" from above, so the empty name shows that a state without
  // one clears the old name. The result is false, but the name changes anyway.
  EXPECT_FALSE(value.DeSerialize(unnamed));
  EXPECT_STREQ(value.GetPluginName().GetText(), "");
}

TEST_F(CAUSlotValueTest, CloneOfLoadedValueSharesTheInstance)
{
  CAUPluginPropertyValue value;
  ASSERT_TRUE(value.LoadPlugin(kEffect, kTuFx, kQvtu, "Effect"));
  std::unique_ptr<CAUPluginPropertyValue> clone(dynamic_cast<CAUPluginPropertyValue*>(value.Clone()));
  // A loaded unit is shared, unlike a kept state: a parameter changed through one value is changed
  // for the other too. With a unit present there is no kept state to copy.
  EXPECT_EQ(clone->GetAdapter(), value.GetAdapter());
  EXPECT_EQ(clone->GetKeptState(), nullptr);
}

TEST_F(CAUSlotValueTest, NestedRestoresStopAtTheCap)
{
  // Clears what an earlier run in this process left, before the first level writes its record.
  gNest.assign(kNestLevels, CNestRecord());
  CorvelAUHostTestNestBody(0);
  for (int level = 0; level < kNestLevels; ++level) {
    // With a cap of N, levels 0 to N - 1 load their unit. Level N is still reached, because the
    // unit of level N - 1 calls back, but it loads nothing, so there is no unit to call level N +
    // 1.
    const bool withinCap = level < CAUPluginPropertyValue::kMaxNestedLoads;
    EXPECT_EQ(gNest[level].reached, level <= CAUPluginPropertyValue::kMaxNestedLoads) << level;
    EXPECT_EQ(gNest[level].loaded, withinCap) << level;
    if (gNest[level].reached && !withinCap) {
      EXPECT_TRUE(gNest[level].keptChunk) << level;  // the deeper slot keeps its state
    }
  }
  // Every nested load has to be counted down again on the way out, including those around the
  // refused level.
  EXPECT_EQ(CFBundleGetNestedLoadDepth(), 0);
}

} // namespace

// Restores the slot of level (a fresh slot value), recording what happened.
void CorvelAUHostTestNestBody(int level)
{
  // Ends the chain quietly at the size of gNest, so that nesting without a working cap would fail
  // the expectations instead of writing past the list.
  if (level < 0 || level >= kNestLevels)
    return;
  CMemDataObject slot;
  // The slot carries the number of the next level. The unit restored from it passes that number to
  // the C entry point, so the next level runs before DeSerialize below returns.
  WriteNestedSlot(slot, level + 1);
  CAUPluginPropertyValue value;
  gNest[level].reached = true;
  value.DeSerialize(slot);
  // Runs after the deeper levels have returned, so these two fields are filled in from the
  // innermost level outwards.
  gNest[level].loaded = value.GetAdapter() != nullptr;
  gNest[level].keptChunk = value.GetKeptState() && value.GetKeptState()->GetData().HasItem("chunk");
}

} // namespace CAUPluginPropertyValueTestUnit

// Called by the fixture unit when its class info is restored with {"nest": level}.
extern "C" __attribute__((visibility("default"))) void CorvelAUHostTestNest(int level)
{
  // C linkage keeps the symbol's name unmangled, and default visibility keeps it exportable when
  // other symbols are hidden, so that a separately loaded bundle can find it by name.
  CAUPluginPropertyValueTestUnit::CorvelAUHostTestNestBody(level);
}
