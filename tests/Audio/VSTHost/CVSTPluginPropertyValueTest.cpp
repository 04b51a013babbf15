/*
 * Checks the property value that keeps a VST plug-in in a document slot: how it turns a plug-in's
 * path into a stored one and back, which stored paths it agrees to load, and what it keeps when no
 * plug-in can be loaded. Tests either load a plug-in and serialize it, or build a saved slot by
 * hand with WriteSlot, then deserialize into a fresh value and look at its adapter, its saved
 * state and the test plug-in's record. The fixture supplies the plug-in folder through a small
 * preferences factory and resets the shared plug-in records around each test.
 */
#include <stdlib.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "Corvel/Audio/VSTHost/CVSTPluginAdapter.h"
#include "Corvel/Audio/VSTHost/CVSTPluginPropertyValue.h"
#include "Corvel/DataModel/Objects/CCaptureString.h"
#include "Corvel/Runtime/CObjectsFactory.h"
#include "Corvel/Runtime/INamedObjectsFactory.h"
#include "Corvel/Serialization/CMemDataObject.h"
#include "tests/Audio/VSTHost/VSTTestSupport.h"

using namespace Corvel::Audio::VSTHost;
using Corvel::Serialization::CMemDataObject;
using CorvelTest::ResetVSTState;
using CorvelTest::TestVSTState;
using CorvelTest::VSTFolder;
using CorvelTest::VSTPath;

namespace {

// Preferences holding "vst_plugins_path" (or only its "_x64" form).
class CTestPreferences : public Corvel::Runtime::INamedObjectsFactory
{
public:
  // The name is kept as a bare pointer, so it must outlive this object; the string literals used
  // here do.
  CTestPreferences(std::string folder, char const* name = "vst_plugins_path") : mFolder(folder), mName(name) {}
  // Answers only when both the name and the interface match, and makes a new object on each call.
  // Asking for "vst_plugins_path" from an instance built for the "_x64" name gives null, which
  // lets a test offer just one of the two.
  void* CreateNamedObject(char const* name, char const* interfaceID) override
  {
    if (std::strcmp(name, mName) != 0 ||
        std::strcmp(interfaceID, Corvel::Runtime::TInterfaceIdentity<Corvel::DataModel::Objects::ICaptureString>::GetInterfaceID()) != 0)
      return nullptr;
    Corvel::DataModel::Objects::CCaptureString* text = new Corvel::DataModel::Objects::CCaptureString();
    text->SetValue(mFolder.c_str());
    // The cast to the interface must come before the conversion to void*: the receiver casts the
    // bare pointer straight back to ICaptureString, and the address of the whole object need not
    // be the same.
    return static_cast<Corvel::DataModel::Objects::ICaptureString*>(text);
  }
  std::string mFolder;
  char const* mName;
};

class VSTSlotValueTest : public ::testing::Test
{
protected:
  VSTSlotValueTest() : mPreferences(VSTFolder()) {}
  void SetUp() override
  {
    ResetVSTState(VSTPath("Foo"));
    ResetVSTState(VSTPath("Tools/Echo"));
    // This bundle lies beside the plug-in folder, not in it, and is reached through "..".
    mOutside = ResetVSTState(VSTFolder() + "/../Outside/Outside.vst");
    ASSERT_NE(nullptr, mOutside);
  }
  // Running the same resets again leaves no counts or changed settings behind for the next test.
  void TearDown() override { SetUp(); }
  std::unique_ptr<CVSTPluginPropertyValue> NewValue()
  {
    std::unique_ptr<CVSTPluginPropertyValue> value(new CVSTPluginPropertyValue());
    value->ConnectPreferences(mPreferences);
    return value;
  }
  // A saved slot naming storedPath, with a plug-in state of identifier id holding p0..p2.
  static void WriteSlot(CMemDataObject& slot, char const* storedPath, int id)
  {
    // The identifier is written twice, in the slot and inside the state, and also forms the name
    // of the state's item.
    slot.WriteString("type", "vst");
    slot.WriteString("path", storedPath);
    slot.WriteInt("pluginID", id);
    slot.WriteBool("savedState", true);
    CMemDataObject state;
    state.WriteInt("version", 2);
    state.WriteBool("bypassed", false);
    state.WriteInt("uniqueID", id);
    state.WriteDouble("p0", 0.1);
    // 0.625 is exact in both float and double, so tests can compare it with plain equality after
    // it has passed through the plug-in's float parameters; 0.1 and 0.3 would not survive that.
    state.WriteDouble("p1", 0.625);
    state.WriteDouble("p2", 0.3);
    state.WriteInt("programNumber", 1);
    state.WriteString("programName", "Kept");
    // The item name uses the identifier as an unsigned number: 77 gives "plugin77", and -1 would
    // give "plugin4294967295" rather than "plugin-1".
    slot.WriteObject(("plugin" + std::to_string(static_cast<unsigned int>(id))).c_str(),
                     Corvel::Serialization::CMemDataObjectWriter(&state));
    slot.WriteString("pluginName", "Saved Name");
  }

  CTestPreferences mPreferences;
  TestVSTState* mOutside = nullptr;
};

TEST(VSTSlotValuePaths, StoredForm)
{
  struct Case
  {
    char const* path;
    char const* folder;
    char const* stored;
  };
  // A path inside the folder loses the folder and the extension; one outside loses only the
  // extension. The extension is matched in either letter case, as ".VST" shows, although folders
  // are not. Only the last one goes, so the dot in "vst.d" stays. Backslashes count as slashes:
  // "\VST\Sub\Foo.vst" lies in "/VST" and becomes "Sub/Foo".
  const Case cases[] = {
      {"/Library/Audio/Plug-ins/VST/Echo.vst", "/Library/Audio/Plug-ins/VST", "Echo"},
      {"/Library/Audio/Plug-ins/VST/Tools/Echo.vst", "/Library/Audio/Plug-ins/VST", "Tools/Echo"},
      // Another letter case is another folder on this platform: the path stays whole.
      {"/library/audio/plug-ins/vst/Tools/Echo.VST", "/Library/Audio/Plug-ins/VST", "/library/audio/plug-ins/vst/Tools/Echo"},
      {"/plugins/MYVST/HalfGain.so", "/plugins/myvst", "/plugins/MYVST/HalfGain"},
      {"/opt/vst.d/Foo.vst", "/Library/Audio/Plug-ins/VST", "/opt/vst.d/Foo"},
      {"\\VST\\Sub\\Foo.vst", "/VST", "Sub/Foo"},
  };
  for (Case const& c : cases)
    EXPECT_STREQ(c.stored, CVSTPluginPropertyValue::ToStoredPath(c.path, c.folder).GetText()) << c.path;
}

TEST_F(VSTSlotValueTest, FolderPreference)
{
  // With no preferences connected the folder is the platform's default.
  CVSTPluginPropertyValue value;
  EXPECT_STREQ("/usr/lib/vst", value.GetPluginsFolder().GetText());
  // This factory returns null for the plain name, so the folder can only come from the "_x64" one.
  // The doubled slash in the text is reduced to one.
  CTestPreferences x64("/x64//VST", "vst_plugins_path_x64");
  value.ConnectPreferences(x64);
  EXPECT_STREQ("/x64/VST", value.GetPluginsFolder().GetText());
  // A second connect is ignored while the first is held; DisconnectPreferences has to come before
  // another factory can take effect.
  value.ConnectPreferences(mPreferences);  // one is held already
  EXPECT_STREQ("/x64/VST", value.GetPluginsFolder().GetText());
  value.DisconnectPreferences();
  EXPECT_STREQ("/usr/lib/vst", value.GetPluginsFolder().GetText());
  // An empty text is no preference.
  CTestPreferences empty("");
  value.ConnectPreferences(empty);
  EXPECT_STREQ("/usr/lib/vst", value.GetPluginsFolder().GetText());
}

// A stored path inside a default VST folder (here ~/.vst) loads whatever the preference names.
TEST_F(VSTSlotValueTest, StoredPathsInADefaultFolderLoad)
{
  // mkdtemp writes the generated name over the X characters, so this must be a writable array and
  // not a pointer to a literal.
  char pattern[] = "/tmp/vst-home-XXXXXX";
  ASSERT_NE(nullptr, mkdtemp(pattern));
  const std::string home = pattern;
  // The link makes ~/.vst lead to the Outside folder, so the stored path begins with a default
  // folder while the preference still names another one.
  ASSERT_EQ(0, symlink((VSTFolder() + "/../Outside").c_str(), (home + "/.vst").c_str()));
  char const* const previous = std::getenv("HOME");
  // The text is copied because setenv may invalidate the pointer from getenv. Afterwards that
  // pointer is only compared with null, to tell an unset HOME from an empty one.
  const std::string kept = previous != nullptr ? previous : "";
  setenv("HOME", home.c_str(), 1);

  TestVSTState* stray = ResetVSTState(VSTFolder() + "/../Outside/Stray.vst");
  ASSERT_NE(nullptr, stray);
  CMemDataObject slot;
  WriteSlot(slot, (home + "/.vst/Stray").c_str(), 0x54657374);
  std::unique_ptr<CVSTPluginPropertyValue> value = NewValue();
  value->DeSerialize(slot);
  EXPECT_NE(nullptr, value->GetAdapter());
  // The plug-in is released while HOME and the link it was loaded through are still in place.
  value.reset();

  if (previous != nullptr)
    setenv("HOME", kept.c_str(), 1);
  else
    unsetenv("HOME");
  // rmdir removes only an empty directory, so the link has to go first.
  unlink((home + "/.vst").c_str());
  rmdir(home.c_str());
}

TEST_F(VSTSlotValueTest, SavesRelativeToTheFolderAndReloads)
{
  std::unique_ptr<CVSTPluginPropertyValue> value = NewValue();
  ASSERT_TRUE(value->Load(VSTPath("Tools/Echo").c_str(), 0));
  EXPECT_STREQ("Test Effect", value->GetPluginName().GetText());
  CMemDataObject saved;
  EXPECT_TRUE(value->Serialize(saved));
  char* text = nullptr;
  // ReadString allocates the text it hands back, and the caller frees it with delete[] before
  // reusing the pointer.
  ASSERT_TRUE(saved.ReadString("path", text));
  EXPECT_STREQ("Tools/Echo", text);
  delete[] text;
  ASSERT_TRUE(saved.ReadString("type", text));
  EXPECT_STREQ("vst", text);
  delete[] text;
  bool savedState = false;
  EXPECT_TRUE(saved.ReadBool("savedState", savedState));
  EXPECT_TRUE(savedState);
  EXPECT_TRUE(saved.HasItem(("plugin" + std::to_string(value->GetPluginID())).c_str()));

  std::unique_ptr<CVSTPluginPropertyValue> restored = NewValue();
  EXPECT_TRUE(restored->DeSerialize(saved));
  ASSERT_NE(nullptr, restored->GetAdapter());
  // The full path is rebuilt from the preference folder, the stored "Tools/Echo" and the
  // extension.
  EXPECT_EQ(VSTPath("Tools/Echo"), restored->GetPath().GetText());
  EXPECT_EQ(value->GetPluginID(), restored->GetPluginID());

  // Same path and identifier: the plug-in in place stays.
  CVSTPluginAdapter* const inPlace = restored->GetAdapter();
  // An unchanged adapter pointer shows that reading the slot again did not reload the plug-in.
  EXPECT_TRUE(restored->DeSerialize(saved));
  EXPECT_EQ(inPlace, restored->GetAdapter());
}

TEST_F(VSTSlotValueTest, StoredPathsOutsideThePluginFoldersAreNotLoaded)
{
  // A bundle the user never picked.
  TestVSTState* stray = ResetVSTState(VSTFolder() + "/../Outside/Stray.vst");
  ASSERT_NE(nullptr, stray);
  const std::string outside = VSTFolder() + "/../Outside/Stray";
  // The same bundle is named in both forms a document can hold: relative, climbing out of the
  // folder with "..", and absolute.
  char const* const paths[] = {"../Outside/Stray", outside.c_str()};
  for (char const* path : paths)
  {
    CMemDataObject slot;
    WriteSlot(slot, path, 0x54657374);
    std::unique_ptr<CVSTPluginPropertyValue> value = NewValue();
    value->DeSerialize(slot);
    EXPECT_EQ(nullptr, value->GetAdapter()) << path;
    EXPECT_NE(nullptr, value->GetSavedState()) << path;
    // An open count of zero shows that the plug-in was never started, not merely closed again
    // after a check. The state from the slot is still kept.
    EXPECT_EQ(0, stray->openCount) << path;
  }
  // Picked by the user, the same bundle loads.
  std::unique_ptr<CVSTPluginPropertyValue> picked = NewValue();
  // This must stay after the loop: a plug-in the user picked can come back from a document in the
  // same process, as the next test shows, so an earlier pick could let the paths above load.
  EXPECT_TRUE(picked->Load((outside + ".vst").c_str(), 0));
}

// A plug-in the user picked outside the folders (a bundle, or a plain ".so") is saved by its path and
// comes back when the document is read again in the same process.
TEST_F(VSTSlotValueTest, UserPickedPluginsOutsideTheFoldersRestoreInTheSameProcess)
{
  for (std::string const name : {"Outside.vst", "PlainOutside.so"})
  {
    const std::string path = VSTFolder() + "/../Outside/" + name;
    ASSERT_NE(nullptr, ResetVSTState(path)) << name;
    std::unique_ptr<CVSTPluginPropertyValue> picked = NewValue();
    ASSERT_TRUE(picked->Load(path.c_str(), 0)) << name;
    CMemDataObject saved;
    ASSERT_TRUE(picked->Serialize(saved));
    // The first value is gone before the slot is read, so the restore cannot lean on a plug-in
    // that is still held by it.
    picked.reset();

    std::unique_ptr<CVSTPluginPropertyValue> restored = NewValue();
    EXPECT_TRUE(restored->DeSerialize(saved)) << name;
    ASSERT_NE(nullptr, restored->GetAdapter()) << name;
    char* stored = nullptr;
    ASSERT_TRUE(saved.ReadString("path", stored));
    // The stored form drops the extension; reading it back finds "<path>.vst", else "<path>.so".
    EXPECT_EQ(std::string::npos, std::string(stored).find(".so")) << stored;
    delete[] stored;
  }
}

// This platform's plain plug-in inside the folder is stored relative to it and restores.
TEST_F(VSTSlotValueTest, PlainPluginInTheFolderRestoresFromItsStoredPath)
{
  ASSERT_NE(nullptr, ResetVSTState(VSTFolder() + "/Linux/Plain.so"));
  CMemDataObject slot;
  // The stored path has no extension, so the lookup has to find "Plain.so" by itself.
  WriteSlot(slot, "Linux/Plain", 0x54657374);
  std::unique_ptr<CVSTPluginPropertyValue> value = NewValue();
  EXPECT_TRUE(value->DeSerialize(slot));
  ASSERT_NE(nullptr, value->GetAdapter());
  EXPECT_EQ(VSTFolder() + "/Linux/Plain.so", value->GetPath().GetText());
  CMemDataObject saved;
  ASSERT_TRUE(value->Serialize(saved));
  char* stored = nullptr;
  ASSERT_TRUE(saved.ReadString("path", stored));
  EXPECT_STREQ("Linux/Plain", stored);
  delete[] stored;
}

TEST_F(VSTSlotValueTest, MissingPluginKeepsItsStateForSaving)
{
  CMemDataObject slot;
  WriteSlot(slot, "Tools/Missing", 77);
  std::unique_ptr<CVSTPluginPropertyValue> value = NewValue();
  // A missing plug-in is not a failed read: the result is true, the adapter stays null, and the
  // name comes from the slot.
  EXPECT_TRUE(value->DeSerialize(slot));
  EXPECT_EQ(nullptr, value->GetAdapter());
  EXPECT_STREQ("Saved Name", value->GetPluginName().GetText());

  // Saving from a clone also checks that Clone carries the kept state, path and name along when
  // there is no adapter to share.
  std::unique_ptr<CVSTPluginPropertyValue> copy(dynamic_cast<CVSTPluginPropertyValue*>(value->Clone()));
  CMemDataObject saved;
  EXPECT_TRUE(copy->Serialize(saved));
  char* text = nullptr;
  ASSERT_TRUE(saved.ReadString("path", text));
  EXPECT_STREQ("Tools/Missing", text);
  delete[] text;
  bool savedState = false;
  EXPECT_TRUE(saved.ReadBool("savedState", savedState));
  EXPECT_TRUE(savedState);
  CVSTStateData before;
  CVSTStateData after;
  ASSERT_TRUE(slot.ReadObject("plugin77", before));
  ASSERT_TRUE(saved.ReadObject("plugin77", after));
  // WriteSlot puts eight items in the state: version, bypassed, uniqueID, p0 to p2, programNumber
  // and programName. An equal count after saving shows that none was lost or added.
  EXPECT_EQ(8, before.GetData().GetItemsCount());
  EXPECT_EQ(before.GetData().GetItemsCount(), after.GetData().GetItemsCount());
  double p1 = 0.0;
  EXPECT_TRUE(after.GetData().ReadDouble("p1", p1));
  EXPECT_EQ(0.625, p1);
}

TEST_F(VSTSlotValueTest, OlderPluginItemNameIsRead)
{
  CMemDataObject slot;
  WriteSlot(slot, "Foo", 0x54657374);
  CVSTStateData state;
  // 1415934836 is 0x54657374 in decimal. The state is moved from its numbered item to one named
  // just "plugin", and must still be found and applied.
  ASSERT_TRUE(slot.ReadObject("plugin1415934836", state));
  slot.RemoveItem("plugin1415934836");
  slot.WriteObject("plugin", state);
  std::unique_ptr<CVSTPluginPropertyValue> value = NewValue();
  EXPECT_TRUE(value->DeSerialize(slot));
  ASSERT_NE(nullptr, value->GetAdapter());
  EXPECT_EQ(0.625f, CorvelTest::GetVSTState(VSTPath("Foo"))->params[1]);
}

TEST_F(VSTSlotValueTest, RelocateAppliesTheKeptStateOnlyToTheSamePlugin)
{
  CMemDataObject slot;
  WriteSlot(slot, "Gone/Foo", 0x54657374);
  std::unique_ptr<CVSTPluginPropertyValue> value = NewValue();
  // No plug-in exists at this path, so the value holds only the saved state, which is where
  // Relocate starts from.
  value->DeSerialize(slot);
  ASSERT_EQ(nullptr, value->GetAdapter());

  TestVSTState* echo = ResetVSTState(VSTPath("Tools/Echo"));
  // The identifier is changed before Relocate loads the plug-in, so 999 is what gets compared with
  // the saved 0x54657374.
  echo->config.uniqueID = 999;
  EXPECT_FALSE(value->Relocate(VSTPath("Tools/Echo").c_str()));
  EXPECT_EQ(nullptr, value->GetAdapter());
  EXPECT_NE(nullptr, value->GetSavedState());
  // The plug-in has to be opened to learn its identifier; on a mismatch it is closed again and the
  // saved state stays for another attempt.
  EXPECT_EQ(1, echo->closeCount);

  EXPECT_TRUE(value->Relocate(VSTPath("Foo").c_str()));
  ASSERT_NE(nullptr, value->GetAdapter());
  // Once applied to the matching plug-in, the kept state is dropped. Parameter 1 then holds the
  // saved 0.625 and the program is the saved 1.
  EXPECT_EQ(nullptr, value->GetSavedState());
  TestVSTState* foo = CorvelTest::GetVSTState(VSTPath("Foo"));
  EXPECT_EQ(0.625f, foo->params[1]);
  EXPECT_EQ(1, foo->program);
}

TEST_F(VSTSlotValueTest, ShellPluginIdentifierBecomesThePluginID)
{
  ResetVSTState(VSTPath("Shell"));
  std::unique_ptr<CVSTPluginPropertyValue> value = NewValue();
  // The second argument picks one plug-in out of the shell. GetPluginID reports that number, and
  // it is what a saved slot would be matched by.
  EXPECT_TRUE(value->Load(VSTPath("Shell").c_str(), 42));
  EXPECT_EQ(42, value->GetPluginID());
  // A copy shares the plug-in.
  std::unique_ptr<CVSTPluginPropertyValue> copy(dynamic_cast<CVSTPluginPropertyValue*>(value->Clone()));
  EXPECT_EQ(value->GetAdapter(), copy->GetAdapter());
  // Sharing one adapter does not make two values equal.
  EXPECT_FALSE(copy->IsEqual(*value));
}

TEST(VSTSlotValueRegistry, CreatedByClassIdentifier)
{
  // The object comes back as void*, so it must be cast to exactly the interface that was asked for
  // by identifier.
  void* object = Corvel::Runtime::CreateObject(CVSTPluginPropertyValue::kClassID,
                                               Corvel::DataModel::Objects::IDynamicPropertyValue::kInterfaceID);
  ASSERT_NE(nullptr, object);
  std::unique_ptr<Corvel::DataModel::Objects::IDynamicPropertyValue> value(
      static_cast<Corvel::DataModel::Objects::IDynamicPropertyValue*>(object));
  EXPECT_STREQ(CVSTPluginPropertyValue::kClassID, value->GetClassID());
}

} // namespace

// The offline bit of the host's set-up reaches the plug-in: asked for the process level when it is turned on,
// it hears 4 (offline) only while the host renders offline, 0 otherwise.
TEST_F(VSTSlotValueTest, TheProcessLevelIsOfflineOnlyWhileTheHostRendersOffline)
{
  TestVSTState* state = ResetVSTState(VSTPath("Foo"));
  ASSERT_NE(nullptr, state);
  std::unique_ptr<CVSTPluginPropertyValue> value = NewValue();
  ASSERT_TRUE(value->Load(VSTPath("Foo").c_str(), 0));
  Corvel::Audio::DSP::AudioInitSettings settings;
  settings.mSampleRate = 48000.0;
  settings.mMaxBlockSize = 512;
  // Going through the pair twice covers both switches, live to offline and back, so a level left
  // over from the pass before would show.
  for (bool offline : {true, false, true, false}) {
    settings.mLastWord = offline ? Corvel::Audio::DSP::kAudioInitOffline : 0u;
    // The count is taken anew in each pass: Init must switch the plug-in on again every time,
    // because the recorded level is the answer it got while being resumed.
    const int32_t resumed = state->mainsChangedCount;
    value->Init(settings);
    EXPECT_GT(state->mainsChangedCount, resumed) << "set up again";
    EXPECT_EQ(offline ? 4 : 0, state->resumeProcessLevel) << (offline ? "offline" : "live");
    Platform::VST2::AEffect* effect = value->GetAdapter()->GetEffect();
    // Asking directly through the callback checks that the answer still holds once Init has
    // returned.
    EXPECT_EQ(offline ? 4 : 0,
              HostCallback(effect, Platform::VST2::audioMasterGetCurrentProcessLevel, 0, 0, nullptr, 0.0f));
  }
}
