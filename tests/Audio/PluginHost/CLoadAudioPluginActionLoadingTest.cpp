// Loading, relocating and reconfiguring a slot's plug-in through the "load_plugin_action": file panels
// and alerts are answered by the AppKit stand-in's scripts, the VST 2 test plug-ins are the real ones.

#include "Corvel/Audio/PluginHost/CLoadAudioPluginAction.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include "AppEngine/ModelBuildTestSupport.h"
#include "Audio/PluginHost/TestAudioPlugin.h"
#include "Audio/PluginHost/TestPluginPropertyValue.h"
#include "Corvel/AppEngine/ModelObjectQuery.h"
#include "Corvel/AppEngine/SkinUI/CGUISkinData.h"
#include "Corvel/Audio/DSP/CProcessorIOMap.h"
#include "Corvel/Audio/DSP/IAudioInit.h"
#include "Corvel/Audio/PluginHost/CLoadAudioPluginActionFactory.h"
#include "Corvel/Audio/PluginHost/CParamsMappingTable.h"
#include "Corvel/Audio/PluginHost/LoadAudioPluginActionFactory.h"
#include "Corvel/Audio/VSTHost/CVSTPluginPropertyValue.h"
#include "Corvel/Containers/CNamedAttributes.h"
#include "Corvel/Core/CEventProvider.h"
#include "Corvel/GUI/CPlainContainers.h"
#include "Corvel/Runtime/CDynamicObject.h"
#include "Platform/AppKit/AppKit.h"
#include "Platform/AppKit/FilePanels.h"
#include "Support/TestData.h"
#include "tests/Audio/VSTHost/VSTTestSupport.h"

namespace CLoadAudioPluginActionLoadingTestUnit {
namespace {

using namespace Corvel;
using Audio::PluginHost::CLoadAudioPluginAction;
using Audio::PluginHost::CParamsMappingTable;
using Audio::VSTHost::CVSTPluginPropertyValue;
using DataModel::Objects::ICaptureCustomProperty;
using DataModel::Objects::ICaptureString;

// Identifier under which CConnection offers its widget as a member of the widget object.
char const* const kWidgetMemberId = "{38101C8C-BF9A-4DC9-A467-2ED34D14D7CB}";
// The identifier that the Foo test plug-in reports. Missing values are given the same one, so that
// Foo is accepted as their replacement when relocating.
std::int32_t const kFooID = 0x54657374;

// A file that cannot be opened gives an empty text and no error here. The fixture constructor
// checks whether the model could be loaded from it.
std::string ReadFixture()
{
  std::ifstream file(CorvelTest::TestDataFolder() +
                     "/Audio/PluginHost/LoadPluginAction/slot.cvml");
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

// Builds the path only and does not check that the bundle exists.
std::string VSTBundle(char const* name) { return std::string(CORVEL_TEST_VST_FOLDER) + "/" + name + ".vst"; }

Containers::CNamedAttributes SlotAttributes()
{
  // Ties the action's attributes to the object IDs in the fixture model. The slot is input
  // property 5, the number that SetMapping also uses, and the three semicolon-separated IDs are
  // its mapping controls.
  static char const* const kAttributes[][2] = {
      {"plugin_property_id", "dsp.input_property5"},
      {"plugin_name_string_id", "slot_name"},
      {"plugin_custom_name_string_id", "slot_custom_name"},
      {"plugin_show_editor_param_id", "slot_show_editor"},
      {"plugin_loaded_param_id", "slot_loaded"},
      {"vst_path_string_id", "vst_path"},
      {"param_mapping_property_id", "params_map"},
      {"mapping_parameters_ids", "map0;map1;map2"},
  };
  Containers::CNamedAttributes attributes;
  for (auto const& attribute : kAttributes)
    attributes.SetValue(attribute[0], attribute[1]);
  return attributes;
}

// Host services that do nothing: changes are not grouped, no preferences are offered, and
// rendering counts as live unless mOffline is set.
class CServices : public CLoadAudioPluginAction::IServices
{
public:
  void BeginChange() override {}
  void EndChange() override {}
  void NotifyStateChanged() override {}
  bool IsOfflineRender() override { return mOffline; }
  Runtime::INamedObjectsFactory* GetPreferences() override { return nullptr; }

  bool mOffline = false;
};

// Stands in for the editor window and keeps just the state the tests ask for: whether it was
// opened, whether it is visible, and the events the action can listen to.
class CFakeWindow : public CLoadAudioPluginAction::IEditorWindow
{
public:
  bool SetEditor(Audio::Plugin::IPluginEditor* editor, Audio::DSP::IConstFilterProductInfo const*, void*) override
  {
    // The plug-in's own editor, or none (then the generic editor stands in when a skin is named).
    mOpen = true;
    // True only if the plug-in brought its own editor. The window counts as open in both cases.
    return editor != nullptr;
  }
  void SetTitlePrefix(char const*) override {}
  void SetVisible(bool visible) override { mVisible = visible; }
  bool IsVisible() override { return mVisible; }
  void BringToFront() override {}
  void SetParent(void*) override {}
  void GetPosition(int& x, int& y) override { x = y = 0; }
  void SetPosition(int, int) override {}
  void Center() override {}
  // The flags are cleared before the event is sent, so a listener already sees a closed window.
  // The object itself is not deleted here.
  void Destroy() override
  {
    mOpen = mVisible = false;
    mClosed.Notify();
  }
  Core::IEventProvider& GetClosedEvent() override { return mClosed; }
  Core::IEventProvider& GetMovedEvent() override { return mMoved; }

  bool mOpen = false;
  bool mVisible = false;
  Core::CEventProvider mClosed;
  Core::CEventProvider mMoved;
};

// The action with the choice dialog and the I/O window answered by the test.
class CTestAction : public CLoadAudioPluginAction
{
public:
  using CLoadAudioPluginAction::CLoadAudioPluginAction;
  // Disconnects while this class is still whole. In the base class destructor, virtual calls would
  // no longer reach the overrides below.
  ~CTestAction() override { Disconnect(); }
  // The cast holds because CreateEditorWindow below makes nothing but CFakeWindow. Without a
  // window the result is null.
  CFakeWindow* Window() const { return static_cast<CFakeWindow*>(GetEditorWindow()); }

  // Choice dialog.
  std::vector<std::string> mChoiceTitles;
  // Names and message are those of the last dialog, while the titles pile up. The number of titles
  // therefore tells how often the dialog was shown.
  std::vector<std::string> mChoiceNames;
  std::string mChoiceMessage;
  bool mChoiceAccept = true;
  int mChoiceIndex = 0;
  // I/O window: accepted with the inputs count set to mIOInputs (unchanged when -2).
  std::vector<std::string> mIOTitles;
  std::vector<int> mIOChannels;
  bool mIOAccept = true;
  // -2 marks "leave the map alone", because -1 is itself a count that an I/O map can hold.
  int mIOInputs = -2;

protected:
  IEditorWindow* CreateEditorWindow() override { return new CFakeWindow; }
  bool RunChoiceDialog(char const* title, char const* message, std::vector<std::string> const& names,
                       int& index) override
  {
    mChoiceTitles.push_back(title);
    mChoiceMessage = message;
    mChoiceNames = names;
    // The index is set even when the dialog is declined, so the action has to go by the return
    // value and not by the index.
    index = mChoiceIndex;
    return mChoiceAccept;
  }
  bool RunIOWindow(Audio::DSP::CProcessorIOMap& map, Audio::Plugin::IAudioProcessor&, int channels,
                   char const* title) override
  {
    mIOTitles.push_back(title);
    mIOChannels.push_back(channels);
    // The map is changed even when the window is then cancelled. This lets a test show that the
    // action drops the edited map if the answer is false.
    if (mIOInputs != -2)
      map.SetInputsCount(mIOInputs);
    return mIOAccept;
  }
};

// Connects the action to the test model. Objects are found by name in the model, except for the
// widget, which this class supplies itself.
class CConnection : public AppEngine::IAppModelConnect
{
public:
  explicit CConnection(AppEngine::Testing::CModelBuild& build) : mBuild(build)
  {
    // The object owns the member wrapper, but the wrapper merely points to mWidget. Since mWidget
    // is declared before mWidgetObject, it is destroyed after it and the pointer stays valid.
    mWidgetObject.AddMember(new Core::TOwnership<Runtime::IDynamicObject>(
                                new AppEngine::TInterfaceMember<GUI::IWidget>(&mWidget),
                                Core::TOwnership<Runtime::IDynamicObject>::kOwned),
                            kWidgetMemberId);
  }
  Runtime::IDynamicObject* FindObject(char const* name) override
  {
    if (std::string(name) == "corvelUI.widget")
      return &mWidgetObject;
    // A name that is in neither place is the model's to answer; this class adds no check of its
    // own.
    return mBuild.mModel.GetObjects().FindObject(name);
  }
  System::IThreadInvoker* GetThreadInvoker() override { return nullptr; }
  // The timers belong to the build, so the action and the model share one set of them.
  System::ITimerProvider* GetTimerProvider() override { return &mBuild.mTimers; }

  AppEngine::Testing::CModelBuild& mBuild;
  GUI::CCustomWidget mWidget;
  Runtime::CDynamicObject mWidgetObject;
};

// Alerts seen by the scripts: title (message text) and text (informative text).
struct SAlerts
{
  std::vector<std::pair<std::string, std::string>> mShown;
};

// Pushed by AnswerAlert once for each box a test expects. The texts are taken before the click,
// while the window is still up.
void RecordAlert(id window, void* context)
{
  Platform::AppKit::SAlertInfo info;
  if (Platform::AppKit::GetAlertInfo(window, info))
    static_cast<SAlerts*>(context)->mShown.emplace_back(info.mMessageText, info.mInformativeText);
  Platform::AppKit::ClickAlertButton(window, 0);
}

// Each test loads the fixture model, connects an action to it, queues the answers to panels and
// boxes, and then runs a command. Answers have to be queued before the command, because the
// command asks for them while it runs.
class LoadPluginCommands : public ::testing::Test
{
protected:
  LoadPluginCommands() : mConnection(mBuild)
  {
    Platform::AppKit::SetHeadless(true);
    Platform::AppKit::ClearModalScripts();
    Platform::AppKit::ResetFilePanelInfo();
    EXPECT_TRUE(mBuild.Load(ReadFixture().c_str())) << "fixture";
  }
  ~LoadPluginCommands() override
  {
    // The action goes first, while the model, the connection and the services it refers to still
    // exist.
    mAction.reset();
    Platform::AppKit::ClearModalScripts();
  }

  bool Connect()
  {
    // The log is set before connecting, so that it also receives what Connect reports. Calling
    // this again replaces the earlier action.
    mAction.reset(new CTestAction(mServices, SlotAttributes()));
    mAction->SetLog(&mBuild.mLog);
    return mAction->Connect(mConnection);
  }
  // A null path means that the panel is cancelled.
  void AnswerFile(char const* path) { Platform::AppKit::PushFilePanelAnswer(path); }
  // Boxes and file panels are answered from separate queues, so only the order within each of them
  // matters.
  void AnswerAlert() { Platform::AppKit::PushModalScript(RecordAlert, &mAlerts); }

  // These helpers dereference what Find gives without a check, so the ID has to exist in the
  // fixture model.
  ICaptureCustomProperty& Slot() { return *mBuild.Find<ICaptureCustomProperty>("dsp.input_property5"); }
  ICaptureString& String(char const* name) { return *mBuild.Find<ICaptureString>(name); }
  // Null when the slot holds no VST 2 value, which the tests use as the sign that nothing was
  // loaded.
  CVSTPluginPropertyValue const* SlotVST() { return dynamic_cast<CVSTPluginPropertyValue const*>(&Slot().GetValue()); }

  // A VST 2 slot value whose plug-in (Foo's identifier) is missing from path.
  void SetMissingVST(char const* path)
  {
    CVSTPluginPropertyValue value;
    // A path and an identifier without a plug-in: that is what a slot looks like when its plug-in
    // could not be found.
    value.SetPlugin(nullptr, path, kFooID);
    Slot().SetValue(value);
  }
  void SetMapping(std::vector<int> const& params)
  {
    // One entry for each control, in order. For example {1, 0} maps control 0 to parameter 1 and
    // control 1 to parameter 0, both for slot 5.
    CParamsMappingTable table(static_cast<int>(params.size()));
    for (std::size_t j = 0; j < params.size(); ++j)
      table[static_cast<int>(j)] = CParamsMappingTable::PluginParamIndex(5, params[j]);
    mBuild.Find<ICaptureCustomProperty>("params_map")->SetValue(table);
  }
  // Counts the controls of all slots that have a parameter; a free one has a negative index. A
  // property without a table counts as 0.
  int MappedCount()
  {
    int count = 0;
    if (auto const* table = dynamic_cast<CParamsMappingTable const*>(
            &mBuild.Find<ICaptureCustomProperty>("params_map")->GetValue()))
      for (int j = 0; j < table->GetSize(); ++j)
        count += (*table)[j].paramIndex >= 0 ? 1 : 0;
    return count;
  }

  // Order matters: the connection refers to the build, and the action uses all the members above
  // it. Members are destroyed from the bottom up, so the action never outlives what it uses.
  AppEngine::Testing::CModelBuild mBuild;
  CConnection mConnection;
  CServices mServices;
  SAlerts mAlerts;
  std::unique_ptr<CTestAction> mAction;
};

// ---- Loading ----

TEST_F(LoadPluginCommands, LoadDialogsUseTheFormatsFoldersAndFilters)
{
  ASSERT_TRUE(Connect());
  // One row for each format, with the command as a pointer to member, so that all three run
  // through the same checks.
  struct SCase
  {
    char const* mName;
    void (CLoadAudioPluginAction::*mCommand)();
    char const* mTitle;
    char const* mFolder;
    std::vector<std::string> mTypes;
  } const cases[] = {
      {"VST", &CLoadAudioPluginAction::LoadVST, "Open VST Plug-In (64-bit)", "/usr/lib/vst", {"vst", "so"}},
      {"VST3", &CLoadAudioPluginAction::LoadVST3, "Open VST3 Plug-In (64-bit)", "/usr/lib/vst3", {"vst3"}},
      {"AU", &CLoadAudioPluginAction::LoadAU, "Open Audio Unit (64-bit)", nullptr, {"component"}},
  };
  for (SCase const& c : cases)
  {
    // Forgets the previous panel. Otherwise a command that opened none would be checked against
    // the one before it.
    Platform::AppKit::ResetFilePanelInfo();
    AnswerFile(nullptr);
    (mAction.get()->*c.mCommand)();
    Platform::AppKit::SFilePanelInfo info;
    ASSERT_TRUE(Platform::AppKit::GetLastFilePanelInfo(info)) << c.mName;
    EXPECT_EQ(c.mTitle, info.mTitle) << c.mName;
    // The Audio Unit row names no folder, so there is nothing to compare, and a null C string must
    // not be compared with a std::string.
    if (c.mFolder != nullptr)
    {
      EXPECT_EQ(c.mFolder, info.mDirectory) << c.mName;
    }
    EXPECT_EQ(c.mTypes, info.mTypes) << c.mName;
    EXPECT_FALSE(info.mTreatsPackagesAsDirectories) << c.mName;
    // Cancelled: nothing changes.
    EXPECT_EQ(nullptr, mAction->GetLoadedPlugin()) << c.mName;
    EXPECT_EQ(nullptr, SlotVST()) << c.mName;
  }

  // The VST folder string, when set, is where the VST dialog opens.
  String("vst_path").SetValue(CORVEL_TEST_VST_FOLDER);
  // Cancelled again, since only the folder the panel opened in is of interest.
  AnswerFile(nullptr);
  mAction->LoadVST();
  Platform::AppKit::SFilePanelInfo info;
  ASSERT_TRUE(Platform::AppKit::GetLastFilePanelInfo(info));
  EXPECT_EQ(CORVEL_TEST_VST_FOLDER, info.mDirectory);
}

TEST_F(LoadPluginCommands, ALoadClearsMappingsAndCustomNameAndOpensTheEditor)
{
  ASSERT_TRUE(Connect());
  // Two mappings and a name belong to the slot's previous content. Both have to go, because
  // parameter numbers mean nothing for a different plug-in.
  SetMapping({1, 0});
  String("slot_custom_name").SetValue("Mine");
  ASSERT_EQ(2, MappedCount());
  AnswerFile(VSTBundle("Foo").c_str());
  mAction->LoadVST();
  ASSERT_NE(nullptr, mAction->GetLoadedPlugin());
  ASSERT_NE(nullptr, SlotVST());
  EXPECT_EQ(kFooID, SlotVST()->GetPluginID());
  EXPECT_TRUE(mAction->mChoiceTitles.empty()) << "one plug-in: no choice";
  EXPECT_EQ(0, MappedCount());
  EXPECT_STREQ("", String("slot_custom_name").GetValue());
  ASSERT_NE(nullptr, mAction->Window());
  EXPECT_TRUE(mAction->Window()->mOpen);
  // The parameter behind the editor button follows the window, so the user interface shows it as
  // open.
  EXPECT_EQ(1.0, mBuild.Find<DataModel::Objects::ICaptureParam>("slot_show_editor")->GetValue());
  EXPECT_TRUE(mAlerts.mShown.empty());
}

// The editor's action factory follows the host's offline rendering: a plug-in picked while the host renders
// offline is set up offline from its first set-up (asked for the process level when it is turned on, it
// hears 4), one picked while it renders live hears 0.
TEST_F(LoadPluginCommands, APlugInPickedWhileTheHostRendersOfflineIsSetUpOffline)
{
  // Declared before the factory, which gets its address and reads the flag whenever the action
  // asks. The flag therefore has to outlive both.
  std::atomic<bool> offline{false};
  AppEngine::CGUISkinData skin(&mBuild.mTimers, &mBuild.mInvoker, &mBuild.mLog);
  std::unique_ptr<AppEngine::ICustomActionFactory> factory(
      Audio::PluginHost::CreateLoadAudioPluginActionFactory(skin, nullptr, nullptr, &offline));
  auto* const actions = dynamic_cast<Audio::PluginHost::CLoadAudioPluginActionFactory*>(factory.get());
  ASSERT_NE(nullptr, actions);
  // Does not use the Connect helper, because the services under test are the factory's and not the
  // fixture's mServices.
  mAction.reset(new CTestAction(actions->GetServices(), SlotAttributes()));
  mAction->SetLog(&mBuild.mLog);
  ASSERT_TRUE(mAction->Connect(mConnection));
  // Goes to live and back to offline, so that a flag read just once, at the first load, would be
  // noticed.
  for (bool value : {true, false, true}) {
    offline.store(value);
    // Clears what the plug-in recorded, so that the process level checked below comes from this
    // load and not from the round before.
    CorvelTest::TestVSTState* const state = CorvelTest::ResetVSTState(VSTBundle("Foo"));
    ASSERT_NE(nullptr, state);
    AnswerFile(VSTBundle("Foo").c_str());
    mAction->LoadVST();
    ASSERT_NE(nullptr, mAction->GetLoadedPlugin());
    EXPECT_EQ(value ? 4 : 0, state->resumeProcessLevel) << (value ? "offline" : "live");
    EXPECT_EQ(value, Audio::DSP::IsOffline(SlotVST()->GetSettings()));
  }
  // The skin, the factory and the flag are locals of this test and end before the fixture does, so
  // the action must not be left to the fixture's destructor.
  mAction.reset();
}

TEST_F(LoadPluginCommands, APlainSharedObjectLoadsAsAVSTPlugin)
{
  ASSERT_TRUE(Connect());
  // A single shared object and no bundle folder. The value keeps the path exactly as it was
  // picked.
  std::string const path = std::string(CORVEL_TEST_VST_FOLDER) + "/Linux/Plain.so";
  AnswerFile(path.c_str());
  mAction->LoadVST();
  ASSERT_NE(nullptr, mAction->GetLoadedPlugin());
  ASSERT_NE(nullptr, SlotVST());
  EXPECT_EQ(path, SlotVST()->GetPath().GetText());
}

TEST_F(LoadPluginCommands, AShellOffersItsPluginsAndACancelledChoiceChangesNothing)
{
  ASSERT_TRUE(Connect());
  // A mapping that has to survive the cancelled choice: the slot is cleared only once a plug-in
  // has really been chosen.
  SetMapping({1});
  mAction->mChoiceAccept = false;
  AnswerFile(VSTBundle("Shell").c_str());
  mAction->LoadVST();
  ASSERT_EQ(std::vector<std::string>{"VST Plug-In Shell - Select"}, mAction->mChoiceTitles);
  EXPECT_EQ((std::vector<std::string>{"Alpha", "Beta", "Gamma"}), mAction->mChoiceNames);
  EXPECT_EQ("Please select the plug-in to insert:", mAction->mChoiceMessage);
  EXPECT_EQ(nullptr, SlotVST());
  EXPECT_EQ(1, MappedCount());

  mAction->mChoiceAccept = true;
  // Index 1 is the second name, Beta, whose identifier in the shell is 102.
  mAction->mChoiceIndex = 1;
  AnswerFile(VSTBundle("Shell").c_str());
  mAction->LoadVST();
  ASSERT_NE(nullptr, SlotVST());
  EXPECT_EQ(102, SlotVST()->GetPluginID());
  ASSERT_NE(nullptr, mAction->GetLoadedPlugin());
}

TEST_F(LoadPluginCommands, AnAudioUnitBundleListingNothingFailsWithABox)
{
  ASSERT_TRUE(Connect());
  // A writable array, because mkdtemp replaces the X characters in place.
  char folder[] = "/tmp/h66bLoadingXXXXXX";
  ASSERT_NE(nullptr, ::mkdtemp(folder));
  std::string const bundle = std::string(folder) + "/Nothing.component";
  // An empty folder with the right extension: it can be picked in the panel but contains no
  // plug-in to offer.
  ASSERT_EQ(0, ::mkdir(bundle.c_str(), 0755));
  AnswerFile(bundle.c_str());
  AnswerAlert();
  mAction->LoadAU();
  ASSERT_EQ(1u, mAlerts.mShown.size());
  EXPECT_EQ("Error Loading the Plug-In", mAlerts.mShown[0].first);
  EXPECT_EQ("Could not load \"Nothing\"\n\nPlease check that this is a compatible 64-bit Audio Unit plug-in.",
            mAlerts.mShown[0].second);
  EXPECT_EQ(nullptr, mAction->GetLoadedPlugin());
  ::rmdir(bundle.c_str());
  ::rmdir(folder);
}

// ---- Relocating and "More Info" ----

TEST_F(LoadPluginCommands, AFailedRelocationAsksAgainAndASuccessKeepsMappingsAndName)
{
  ASSERT_TRUE(Connect());
  SetMissingVST("/nowhere/Gone.vst");
  SetMapping({2});
  String("slot_custom_name").SetValue("Mine");
  // The answers are used in this order: the first file fails, the box reports it, and the panel
  // opens again and gets Foo. Were the command to give up after the box, no plug-in would be
  // loaded below.
  AnswerFile("/nowhere/Else.vst");
  AnswerAlert();
  AnswerFile(VSTBundle("Foo").c_str());
  mAction->RelocateVST();
  ASSERT_EQ(1u, mAlerts.mShown.size());
  EXPECT_EQ("Error Relocating the Plug-In", mAlerts.mShown[0].first);
  EXPECT_EQ("Could not reload \"Gone (64-bit)\" from this file.\n\nPlease select a compatible plug-in.",
            mAlerts.mShown[0].second);
  Platform::AppKit::SFilePanelInfo info;
  ASSERT_TRUE(Platform::AppKit::GetLastFilePanelInfo(info));
  // Read from the second panel, which still names the plug-in being looked for and not the file
  // that failed.
  EXPECT_EQ("Locate Gone (64-bit)", info.mTitle);
  ASSERT_NE(nullptr, mAction->GetLoadedPlugin());
  // Unlike a load, relocating puts the same plug-in back, so its parameter numbers are still valid
  // and mapping and name are kept.
  EXPECT_EQ(1, MappedCount());
  EXPECT_STREQ("Mine", String("slot_custom_name").GetValue());
  EXPECT_EQ(nullptr, mAction->Window()) << "relocating does not open the editor";

  // Cancelled: the loaded value stays.
  AnswerFile(nullptr);
  mAction->RelocateVST3();
  EXPECT_NE(nullptr, mAction->GetLoadedPlugin());
}

TEST_F(LoadPluginCommands, MoreInfoNamesTheMissingPlugin)
{
  ASSERT_TRUE(Connect());
  SetMissingVST("/nowhere/Gone.vst");
  AnswerAlert();
  // The slot has no plug-in whose editor could be shown, so the call ends in the report.
  mAction->ShowEditorOrReport(true, true);
  ASSERT_EQ(1u, mAlerts.mShown.size());
  EXPECT_EQ("Error Loading Gone", mAlerts.mShown[0].first);
  EXPECT_EQ("Could not load the following plug-in:\n/nowhere/Gone.vst\n\nPlease check that your VST plug-in is "
            "properly installed and 64-bit compatible.\n\nYou may also want to verify your vst plug-ins "
            "directory in the preferences.",
            mAlerts.mShown[0].second);

  // A loaded plug-in is not reported.
  CorvelTest::CTestPluginPropertyValue loaded;
  loaded.Load(new CorvelTest::CTestAudioPlugin(2, 2));
  Slot().SetValue(loaded);
  // No answer is queued this time, and the number of boxes has to stay at 1.
  mAction->ShowEditorOrReport(true, true);
  EXPECT_EQ(1u, mAlerts.mShown.size());
}

// ---- Audio I/O ----

TEST_F(LoadPluginCommands, AnIOWindowAcceptedUnchangedRecreatesNothing)
{
  ASSERT_TRUE(Connect());
  AnswerFile(VSTBundle("Foo").c_str());
  mAction->LoadVST();
  // Kept for its address: the same pointer afterwards shows that no new instance was made.
  Audio::Plugin::IAudioPlugin* const before = mAction->GetLoadedPlugin();
  ASSERT_NE(nullptr, before);
  String("slot_custom_name").SetValue("Lead");
  mAction->ShowIOWindow();
  // The title is made from the slot's custom name, here Lead, followed by "Audio I/O".
  ASSERT_EQ(std::vector<std::string>{"Lead Audio I/O"}, mAction->mIOTitles);
  EXPECT_EQ(std::vector<int>{2}, mAction->mIOChannels);
  EXPECT_EQ(before, mAction->GetLoadedPlugin());

  // Changed but cancelled: nothing either.
  mAction->mIOInputs = 1;
  mAction->mIOAccept = false;
  mAction->ShowIOWindow();
  EXPECT_EQ(before, mAction->GetLoadedPlugin());
  // The window did change the map to one input before it was cancelled, but that copy never
  // reached the slot.
  EXPECT_FALSE(SlotVST()->GetIOMap().IsCustom());
}

TEST_F(LoadPluginCommands, AChangedIOMapGivesANewInstanceWithTheSameStateAndTheNewMap)
{
  ASSERT_TRUE(Connect());
  AnswerFile(VSTBundle("Foo").c_str());
  mAction->LoadVST();
  Audio::Plugin::IAudioPlugin* const before = mAction->GetLoadedPlugin();
  ASSERT_NE(nullptr, before);
  // Sets a value on the old instance that the new one can only have if the state was carried over.
  before->GetProcessor().GetParams().GetItem(0).SetValue(0.25);
  mAction->mIOInputs = 1;
  mAction->ShowIOWindow();
  Audio::Plugin::IAudioPlugin* const after = mAction->GetLoadedPlugin();
  ASSERT_NE(nullptr, after);
  // From here on the old pointer is only compared and no longer followed, since the slot now holds
  // a different instance.
  EXPECT_NE(before, after);
  ASSERT_NE(nullptr, SlotVST());
  EXPECT_EQ(1, SlotVST()->GetIOMap().GetInputsCount());
  EXPECT_EQ(kFooID, SlotVST()->GetPluginID());
  EXPECT_NEAR(0.25, after->GetProcessor().GetParams().GetItem(0).GetValue(), 1e-6);
}

TEST_F(LoadPluginCommands, TheIOWindowEndsQuietlyWithoutTheChannelCounts)
{
  AppEngine::Testing::CModelBuild build;
  // A model with just the slot and a sample rate. The parameters for the channel counts are left
  // out on purpose, as are most of the IDs in SlotAttributes, so the result of Connect is not
  // checked.
  ASSERT_TRUE(build.Load("<MODEL><PROPERTY id='dsp.input_property5'/><PARAM id='dsp.sample_rate' "
                         "default='44100' max='384000'/></MODEL>"));
  CConnection connection(build);
  mAction.reset(new CTestAction(mServices, SlotAttributes()));
  mAction->SetLog(&build.mLog);
  mAction->Connect(connection);
  CorvelTest::CTestPluginPropertyValue loaded;
  loaded.Load(new CorvelTest::CTestAudioPlugin(2, 2));
  // A loaded plug-in is needed, or the I/O window would stay away simply because the slot is
  // empty.
  build.Find<ICaptureCustomProperty>("dsp.input_property5")->SetValue(loaded);
  ASSERT_NE(nullptr, mAction->GetLoadedPlugin());
  mAction->ShowIOWindow();
  // RunIOWindow was not called, as it records a title every time.
  EXPECT_TRUE(mAction->mIOTitles.empty());
  Audio::DSP::AudioInitSettings const settings = mAction->GetAudioInitSettings();
  // Counts that cannot be found stay at -1, while the sample rate is still taken from the
  // parameter's default of 44100.
  EXPECT_EQ(-1, settings.mInputs);
  EXPECT_EQ(-1, settings.mOutputs);
  EXPECT_EQ(44100.0, settings.mSampleRate);
  // The action refers to the local build and connection, which are gone before the fixture's
  // destructor runs. It therefore has to disconnect here.
  mAction.reset();
}

} // namespace
} // namespace CLoadAudioPluginActionLoadingTestUnit
