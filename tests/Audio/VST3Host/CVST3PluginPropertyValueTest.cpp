// The VST3 slot value: stored paths and identifiers, loading from stored data (confined to the VST3 folder
// or bundles the user picked), the state kept while the plug-in is missing, and undo steps.

#include <stdlib.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Corvel/Audio/DSP/CProcessorIOMap.h"
#include "Corvel/Audio/VST3Host/CVST3PluginPropertyValue.h"
#include "Corvel/Runtime/CObjectsFactory.h"
#include "Corvel/Serialization/CMemDataObject.h"
#include "tests/Audio/VST3Host/VST3TestSupport.h"

namespace CVST3PluginPropertyValueTestUnit {
namespace {

using namespace Corvel::Audio::VST3Host;
using namespace VST3Test;
using Corvel::Serialization::CMemDataObject;

// Checks how one plug-in slot is written to stored data and read back. WriteSlot builds a stored
// slot by hand, DeSerialize turns it into a value that may hold a live adapter, Serialize writes
// it out again, and ReadText and ReadChunk pull single items out for comparison. The plug-ins
// folder is a static setting shared by all values, so the fixture sets it before each test and
// puts the default back afterwards. CIncrementalMemData differs from ordinary data in reporting
// itself as incremental, which the undo test relies on.
class CIncrementalMemData : public CMemDataObject
{
public:
  bool IsIncremental() const override { return true; }
};

// A missing item yields "<absent>", so a failed comparison can be told from an item stored as
// empty text. The text arrives in an array that the caller must release with delete[], so it is
// copied first.
std::string ReadText(CMemDataObject const& data, char const* name)
{
  char* text = nullptr;
  if (!data.ReadString(name, text))
    return "<absent>";
  std::string result(text != nullptr ? text : "");
  delete[] text;
  return result;
}

std::string ReadChunk(CMemDataObject const& state)
{
  unsigned char* bytes = nullptr;
  std::uint64_t size = 0;
  if (!state.ReadData64("chunk", bytes, size))
    return "<absent>";
  // Built with an explicit size because the chunk is binary: the bytes of a float such as 0.5
  // include zeros, which would end a C string early.
  std::string result(reinterpret_cast<char*>(bytes), static_cast<size_t>(size));
  delete[] bytes;
  return result;
}

// The state is filed under a name made of "plugin" and the 32 hex digits of the class, so a state
// can be matched to its class and not just to a path.
std::string PluginItem(Steinberg::FUID const& id)
{
  return std::string("plugin") + CVST3PluginPropertyValue::ToHexText(id).GetText();
}

TEST(VST3SlotPath, StoredPathIsRelativeToTheFolderAndWithoutExtension)
{
  struct SCase
  {
    char const* mPath;
    char const* mStored;
  } const cases[] = {
      {"/Library/Audio/Plug-Ins/VST3/Sub/Foo.vst3", "Sub/Foo"},
      {"/Library/Audio/Plug-Ins/VST3/Foo.vst3", "Foo"},
      {"/library/audio/plug-ins/vst3/Foo.vst3", "/library/audio/plug-ins/vst3/Foo"},  // another folder here
      {"/Other/Place/Foo.vst3", "/Other/Place/Foo"},
      {"/Library/Audio/Plug-Ins/VST3Extra/Foo.vst3", "/Library/Audio/Plug-Ins/VST3Extra/Foo"},
  };
  // The VST3Extra row shares the folder's leading text but is a different folder, so the match
  // must end at a path separator. The lower-case row shows the comparison is case-sensitive. In
  // both cases the full path is kept and just the extension is dropped.
  for (SCase const& row : cases)
    EXPECT_STREQ(row.mStored,
                 CVST3PluginPropertyValue::ToStoredPath(row.mPath, "/Library/Audio/Plug-Ins/VST3").GetText())
        << row.mPath;
}

TEST(VST3SlotPath, ClassIdentifierIs32UpperCaseHexDigitsInStoredOrder)
{
  // The four words all differ, so a swapped word or byte order would show up in the text.
  const Steinberg::FUID id(0x0123ABCD, 0x89EF4567, 0x00FF10A0, 0xDEADBEEF);
  EXPECT_STREQ("0123ABCD89EF456700FF10A0DEADBEEF", CVST3PluginPropertyValue::ToHexText(id).GetText());
  Steinberg::FUID parsed;
  // Parsing accepts lower case although writing gives upper case.
  ASSERT_TRUE(CVST3PluginPropertyValue::ParseHexText("0123abcd89ef456700ff10a0deadbeef", parsed));
  EXPECT_TRUE(parsed == id);
  // The rejected texts have 31 digits, 33 digits, 32 characters ending in a non-hex G, and none.
  for (char const* bad : {"0123ABCD89EF456700FF10A0DEADBEE", "0123ABCD89EF456700FF10A0DEADBEEF0",
                          "0123ABCD89EF456700FF10A0DEADBEEG", ""})
    EXPECT_FALSE(CVST3PluginPropertyValue::ParseHexText(bad, parsed)) << bad;
}

TEST(VST3SlotPath, AnEmptyFolderTextIsTheDefaultFolder)
{
  // The cast gives both list elements the same type; a bare nullptr beside a string literal would
  // not deduce.
  for (char const* folder : {static_cast<char const*>(nullptr), ""})
  {
    CVST3PluginPropertyValue::SetPluginsFolder(folder);
    EXPECT_STREQ("/usr/lib/vst3", CVST3PluginPropertyValue::GetPluginsFolder().GetText());
  }
  // A repeated slash is reduced to one, so the stored folder compares cleanly with paths spelled
  // the usual way.
  CVST3PluginPropertyValue::SetPluginsFolder("/x//vst3");
  EXPECT_STREQ("/x/vst3", CVST3PluginPropertyValue::GetPluginsFolder().GetText());
  // The folder is static and would otherwise leak into later tests.
  CVST3PluginPropertyValue::SetPluginsFolder(nullptr);
}

// Gives each test the test folder as plug-ins folder and freshly reset states for three bundles:
// two inside the folder, and Stray beside it, reached through "..".
class VST3SlotValueTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    CVST3PluginPropertyValue::SetPluginsFolder(VST3Folder().c_str());
    mGain = ResetVST3State(VST3Path("TestGain"));
    mFoo = ResetVST3State(VST3Path("Sub/Foo"));
    mStray = ResetVST3State(VST3Folder() + "/../Outside/Stray.vst3");
    // A fatal failure here makes the framework skip the test body, which uses these pointers
    // without checking them.
    ASSERT_NE(nullptr, mGain);
    ASSERT_NE(nullptr, mFoo);
    ASSERT_NE(nullptr, mStray);
  }
  void TearDown() override { CVST3PluginPropertyValue::SetPluginsFolder(nullptr); }

  // A saved slot naming storedPath and class id, with a plug-in state whose component gain is gain.
  static void WriteSlot(CMemDataObject& slot, char const* storedPath, Steinberg::FUID const& id, float gain)
  {
    slot.WriteString("type", "vst3");
    slot.WriteString("path", storedPath);
    slot.WriteString("pluginID", CVST3PluginPropertyValue::ToHexText(id).GetText());
    slot.WriteBool("savedState", true);
    CMemDataObject state;
    state.WriteInt("version", 1);
    state.WriteBool("bypassed", false);
    // The chunk is the raw four bytes of the float, the form the tests later compare or copy back
    // into a float.
    state.WriteData("chunk", &gain, sizeof(gain));
    slot.WriteObject(PluginItem(id).c_str(), Corvel::Serialization::CMemDataObjectWriter(&state));
    // Differs from the "Test Gain" of the real plug-in, so a test can tell whether a name came
    // from the stored slot or from a loaded module.
    slot.WriteString("pluginName", "Saved Name");
  }

  TestVST3State* mGain = nullptr;
  TestVST3State* mFoo = nullptr;
  TestVST3State* mStray = nullptr;
};

TEST_F(VST3SlotValueTest, BundleInsideTheFolderIsSavedRelativeAndRestoredToTheSamePath)
{
  std::unique_ptr<CVST3PluginPropertyValue> value(new CVST3PluginPropertyValue());
  ASSERT_TRUE(value->LoadPlugin(VST3Path("Sub/Foo").c_str(), kGainCID));
  // Changed after loading, so Serialize must ask the running component for its state to save 0.75.
  mFoo->gain = 0.75f;
  CMemDataObject saved;
  ASSERT_TRUE(value->Serialize(saved));
  EXPECT_EQ("vst3", ReadText(saved, "type"));
  EXPECT_EQ("Sub/Foo", ReadText(saved, "path"));
  const std::string id = ReadText(saved, "pluginID");
  EXPECT_EQ(32u, id.size());
  EXPECT_EQ(std::string::npos, id.find_first_not_of("0123456789ABCDEF"));
  EXPECT_EQ(CVST3PluginPropertyValue::ToHexText(kGainCID).GetText(), id);
  EXPECT_EQ("Test Gain", ReadText(saved, "pluginName"));
  bool savedState = false;
  EXPECT_TRUE(saved.ReadBool("savedState", savedState));
  EXPECT_TRUE(savedState);
  CVST3StateData state;
  ASSERT_TRUE(saved.ReadObject(PluginItem(kGainCID).c_str(), state));
  // The first instance is gone before the restore, so the restored value has to create its own.
  value.reset();

  // Moves the gain away from the saved figure. The 0.75 found after the restore can then come from
  // nothing but the saved state.
  mFoo->gain = 1.0f;
  std::unique_ptr<CVST3PluginPropertyValue> restored(new CVST3PluginPropertyValue());
  ASSERT_TRUE(restored->DeSerialize(saved));
  EXPECT_EQ(VST3Path("Sub/Foo"), restored->GetPath().GetText());
  ASSERT_NE(nullptr, restored->GetAdapter());
  EXPECT_FLOAT_EQ(0.75f, mFoo->gain);
  // Once the state has been applied to a live plug-in, no separate copy is kept.
  EXPECT_EQ(nullptr, restored->GetSavedState());
}

TEST_F(VST3SlotValueTest, PickedBundleOutsideTheFolderIsSavedAbsoluteWithoutExtension)
{
  // As an open dialog gives it: canonical.
  std::unique_ptr<char, decltype(&std::free)> canonical(
      ::realpath((VST3Folder() + "/../Outside/Outside.vst3").c_str(), nullptr), &std::free);
  // The path is resolved because VST3Folder() + "/../Outside" is not canonical, and the stored
  // text is compared with this exact spelling below.
  ASSERT_NE(nullptr, canonical);
  const std::string outside = canonical.get();
  std::unique_ptr<CVST3PluginPropertyValue> value(new CVST3PluginPropertyValue());
  ASSERT_TRUE(value->LoadPlugin(outside.c_str(), kGainCID));
  CMemDataObject saved;
  ASSERT_TRUE(value->Serialize(saved));
  // Five characters are cut, the length of ".vst3".
  EXPECT_EQ(outside.substr(0, outside.size() - 5), ReadText(saved, "path"));

  // This object never saw LoadPlugin, so the pick made through the first value must count beyond
  // that one object.
  std::unique_ptr<CVST3PluginPropertyValue> restored(new CVST3PluginPropertyValue());
  ASSERT_TRUE(restored->DeSerialize(saved));
  EXPECT_EQ(outside, restored->GetPath().GetText());
  EXPECT_NE(nullptr, restored->GetAdapter());  // the user picked it
}

TEST_F(VST3SlotValueTest, StoredPathOutsideTheFolderIsNotLoadedAndItsStateIsKept)
{
  // Two spellings of the same escape, one absolute and one relative. The absolute one begins with
  // the folder's own text, so comparing prefixes without resolving ".." would let it through.
  for (std::string const& path : {VST3Folder() + "/../Outside/Stray", std::string("../Outside/Stray")})
  {
    CMemDataObject slot;
    WriteSlot(slot, path.c_str(), kGainCID, 0.5f);
    std::unique_ptr<CVST3PluginPropertyValue> value(new CVST3PluginPropertyValue());
    // A refused bundle is not a read error: the slot reads successfully and simply holds no
    // adapter.
    EXPECT_TRUE(value->DeSerialize(slot)) << path;
    EXPECT_EQ(nullptr, value->GetAdapter()) << path;
    EXPECT_EQ(0, mStray->entries) << path;  // its code never ran
    EXPECT_EQ(0, mStray->componentsAlive) << path;
    EXPECT_EQ("Saved Name", std::string(value->GetPluginName().GetText()));
    ASSERT_NE(nullptr, value->GetSavedState());

    // Saved back unchanged.
    CMemDataObject saved;
    ASSERT_TRUE(value->Serialize(saved));
    CVST3StateData before;
    CVST3StateData after;
    ASSERT_TRUE(slot.ReadObject(PluginItem(kGainCID).c_str(), before));
    ASSERT_TRUE(saved.ReadObject(PluginItem(kGainCID).c_str(), after));
    EXPECT_EQ(ReadChunk(before.GetData()), ReadChunk(after.GetData()));
    // Guards the comparison above. Two missing chunks would also compare equal as "<absent>", but
    // that text is eight characters long, while the stored float is four bytes.
    EXPECT_EQ(4u, ReadChunk(after.GetData()).size());
    EXPECT_EQ("Saved Name", ReadText(saved, "pluginName"));
  }
}

// Before a restore's slots load, each names the module file it would load: only a bundle the read would
// load, by the same folder rules.
TEST_F(VST3SlotValueTest, TheStoredModulesAreTheFilesOfTheBundlesARestoreWouldLoad)
{
  // Resolved because the reported module path is compared by its leading text, and a symbolic link
  // in the test folder would make equal places differ in spelling.
  std::unique_ptr<char, decltype(&std::free)> foo(::realpath(VST3Path("Sub/Foo").c_str(), nullptr), &std::free);
  ASSERT_NE(nullptr, foo);
  struct SCase
  {
    std::string mStored;
    std::string mBundle;  // empty: none
  } const cases[] = {
      {"Sub/Foo", foo.get()},
      {"../Outside/Stray", ""},
      {VST3Folder() + "/../Outside/Stray", ""},
      {"Nowhere/Gone", ""},
  };
  for (SCase const& row : cases)
  {
    CMemDataObject slot;
    WriteSlot(slot, row.mStored.c_str(), kGainCID, 0.5f);
    CVST3PluginPropertyValue value;
    std::vector<std::string> modules;
    // The value is freshly constructed and never deserialized: the answer comes from the stored
    // slot alone.
    value.GetStoredModules(slot, modules);
    if (row.mBundle.empty())
    {
      EXPECT_TRUE(modules.empty()) << row.mStored << ": " << (modules.empty() ? "" : modules[0]);
      continue;
    }
    ASSERT_EQ(1u, modules.size()) << row.mStored;
    // A find result of 0 means the module path starts with the bundle's Contents folder, so it
    // names a file inside the bundle and not the bundle itself.
    EXPECT_EQ(0u, modules[0].find(row.mBundle + "/Contents/")) << modules[0];
    EXPECT_EQ(0, access(modules[0].c_str(), R_OK)) << modules[0];
  }
  // Working out the module names must not run the code of the bundle outside the folder.
  EXPECT_EQ(0, mStray->entries);
}

// A stored path inside a default VST3 folder (here ~/.vst3) loads whatever folder is set.
TEST_F(VST3SlotValueTest, StoredPathInADefaultFolderLoads)
{
  // A writable array, because mkdtemp replaces the X characters in place.
  char pattern[] = "/tmp/vst3-home-XXXXXX";
  ASSERT_NE(nullptr, mkdtemp(pattern));
  const std::string home = pattern;
  // The link makes Outside the .vst3 folder of the temporary home, so the same Stray bundle that
  // the tests above see refused is now expected to load.
  ASSERT_EQ(0, symlink((VST3Folder() + "/../Outside").c_str(), (home + "/.vst3").c_str()));
  char const* const previous = std::getenv("HOME");
  // Copied before setenv, which may invalidate the pointer getenv returned.
  const std::string kept = previous != nullptr ? previous : "";
  setenv("HOME", home.c_str(), 1);

  CMemDataObject slot;
  WriteSlot(slot, (home + "/.vst3/Stray").c_str(), kGainCID, 0.5f);
  std::unique_ptr<CVST3PluginPropertyValue> value(new CVST3PluginPropertyValue());
  EXPECT_TRUE(value->DeSerialize(slot));
  EXPECT_NE(nullptr, value->GetAdapter());
  // The plug-in is released before the link it was loaded through is removed.
  value.reset();

  // A HOME that was unset must become unset again, not empty.
  if (previous != nullptr)
    setenv("HOME", kept.c_str(), 1);
  else
    unsetenv("HOME");
  // unlink removes the link and leaves the real Outside folder alone; rmdir then succeeds because
  // the directory is empty.
  unlink((home + "/.vst3").c_str());
  rmdir(home.c_str());
}

TEST_F(VST3SlotValueTest, MissingPluginKeepsItsStateUntilItLoads)
{
  CMemDataObject slot;
  WriteSlot(slot, "Nowhere/Gone", kGainCID, 0.125f);
  std::unique_ptr<CVST3PluginPropertyValue> value(new CVST3PluginPropertyValue());
  EXPECT_TRUE(value->DeSerialize(slot));
  EXPECT_EQ(nullptr, value->GetAdapter());
  // The stored relative path is completed with the folder and extension even though nothing exists
  // there.
  EXPECT_EQ(VST3Folder() + "/Nowhere/Gone.vst3", value->GetPath().GetText());

  CMemDataObject saved;
  ASSERT_TRUE(value->Serialize(saved));
  EXPECT_EQ("Nowhere/Gone", ReadText(saved, "path"));
  CVST3StateData state;
  ASSERT_TRUE(saved.ReadObject(PluginItem(kGainCID).c_str(), state));
  float gain = 0.0f;
  // The size is checked first, because the copy below reads exactly that many bytes.
  ASSERT_EQ(sizeof(gain), ReadChunk(state.GetData()).size());
  std::memcpy(&gain, ReadChunk(state.GetData()).data(), sizeof(gain));
  EXPECT_FLOAT_EQ(0.125f, gain);

  // Installed later (the same class): the kept state is applied.
  ASSERT_TRUE(value->LoadPlugin(VST3Path("TestGain").c_str(), kGainCID));
  EXPECT_FLOAT_EQ(0.125f, mGain->gain);
  // The kept copy is given up once the plug-in has taken it, so it cannot be applied again over
  // later changes.
  EXPECT_EQ(nullptr, value->GetSavedState());
}

TEST_F(VST3SlotValueTest, RestoringTheSamePluginDoesNotReload)
{
  std::unique_ptr<CVST3PluginPropertyValue> value(new CVST3PluginPropertyValue());
  ASSERT_TRUE(value->LoadPlugin(VST3Path("TestGain").c_str(), kGainCID));
  // Remembered so that the check after the restore can show that the very same instance is still
  // in use.
  CVST3PluginAdapter* const adapter = value->GetAdapter();
  CMemDataObject slot;
  WriteSlot(slot, "TestGain", kGainCID, 0.375f);
  EXPECT_TRUE(value->DeSerialize(slot));
  EXPECT_EQ(adapter, value->GetAdapter());
  EXPECT_FLOAT_EQ(0.375f, mGain->gain);
  // The counter was reset in SetUp, so 1 stands for the LoadPlugin above and the restore added
  // nothing, although the gain did change.
  EXPECT_EQ(1, mGain->componentInitializes);
}

TEST_F(VST3SlotValueTest, UndoStepWithOnlyTheMapChangesOnlyTheMap)
{
  std::unique_ptr<CVST3PluginPropertyValue> value(new CVST3PluginPropertyValue());
  ASSERT_TRUE(value->LoadPlugin(VST3Path("TestGain").c_str(), kGainCID));
  CVST3PluginAdapter* const adapter = value->GetAdapter();
  // A gain that appears nowhere in the step, so any reset or reapplied state would be noticed.
  mGain->gain = 0.625f;
  Corvel::Audio::DSP::CProcessorIOMap map;
  map.SetInputsCount(1);
  map.SetInputChannel(0, 1);
  // The step holds just the map. Because the data reports itself as incremental, the missing path,
  // class and state mean "unchanged" rather than "empty".
  CIncrementalMemData step;
  step.WriteObject("ioMap", map);
  EXPECT_TRUE(value->DeSerialize(step));
  EXPECT_TRUE(value->GetIOMap() == map);
  EXPECT_EQ(adapter, value->GetAdapter());
  EXPECT_EQ(VST3Path("TestGain"), value->GetPath().GetText());
  EXPECT_TRUE(value->GetPluginClassID() == kGainCID);
  EXPECT_STREQ("Test Gain", value->GetPluginName().GetText());
  EXPECT_FLOAT_EQ(0.625f, mGain->gain);
}

TEST_F(VST3SlotValueTest, LoadingAnotherClassDropsTheKeptStateAndRelocateNeedsTheClass)
{
  CMemDataObject slot;
  WriteSlot(slot, "Nowhere/Gone", kGainCID, 0.125f);
  std::unique_ptr<CVST3PluginPropertyValue> value(new CVST3PluginPropertyValue());
  EXPECT_TRUE(value->DeSerialize(slot));
  // Relocate takes no class: it looks for the class the slot already names, so the kept state
  // still fits and is applied.
  ASSERT_TRUE(value->Relocate(VST3Path("TestGain").c_str()));
  EXPECT_FLOAT_EQ(0.125f, mGain->gain);
  EXPECT_EQ(VST3Path("TestGain"), value->GetPath().GetText());

  // Same bundle, other class: the slot must switch to the new class even though the path has not
  // changed.
  ASSERT_TRUE(value->LoadPlugin(VST3Path("TestGain").c_str(), kSingleCID));
  EXPECT_STREQ("Test Single", value->GetPluginName().GetText());
  // A bundle without the class changes nothing.
  CVST3PluginAdapter* const adapter = value->GetAdapter();
  EXPECT_FALSE(value->Relocate((VST3Folder() + "/Missing.vst3").c_str()));
  EXPECT_EQ(adapter, value->GetAdapter());

  std::unique_ptr<CVST3PluginPropertyValue> copy(dynamic_cast<CVST3PluginPropertyValue*>(value->Clone()));
  ASSERT_NE(nullptr, copy);
  // The clone refers to the same adapter instead of creating a second instance, yet does not
  // compare equal to its source.
  EXPECT_EQ(adapter, copy->GetAdapter());
  EXPECT_FALSE(copy->IsEqual(*value));
}

TEST(VST3SlotValueRegistry, CreatedByClassIdentifier)
{
  void* object = Corvel::Runtime::CreateObject(CVST3PluginPropertyValue::kClassID,
                                               Corvel::DataModel::Objects::IDynamicPropertyValue::kInterfaceID);
  ASSERT_NE(nullptr, object);
  // CreateObject returns a void pointer to the interface that was asked for, so it must be cast to
  // exactly that type; casting to the concrete class could give a wrong address.
  std::unique_ptr<Corvel::DataModel::Objects::IDynamicPropertyValue> value(
      static_cast<Corvel::DataModel::Objects::IDynamicPropertyValue*>(object));
  EXPECT_STREQ(CVST3PluginPropertyValue::kClassID, value->GetClassID());
}

} // namespace
} // namespace CVST3PluginPropertyValueTestUnit
