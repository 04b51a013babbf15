// The "load_plugin_action" of a plug-in slot: set-up over the slot skin fixture, slot state and editor
// window, edit tracking of hosted parameters, the parameter mapping step, learning and mapped parameters.
// In-process test plug-ins stand in for hosted ones; their parameters are moved as their editor would.

#include "Audio/PluginHost/LoadPluginActionTestSupport.h"

namespace CLoadAudioPluginActionTestUnit {
namespace {

using namespace LoadPluginActionTestSupport;

// ---- Set-up ----

TEST_F(LoadPluginAction, SlotIndexComesFromThePropertyIdentifier)
{
  // The slot number is the run of digits after the property name: "dsp.input_property12" gives 12,
  // both digits counted. No digits, a letter in their place or another name gives -1.
  struct SCase
  {
    char const* mId;
    int mSlot;
  } const cases[] = {{"dsp.input_property7", 7}, {"dsp.input_property", -1}, {"dsp.input_propertyX", -1},
                     {"dsp.input_property12", 12}, {"slot", -1}};
  for (SCase const& c : cases)
  {
    Containers::CNamedAttributes attributes;
    attributes.SetValue("plugin_property_id", c.mId);
    CTestAction action(mServices, attributes, mWindows);
    action.Connect(mConnection);
    EXPECT_EQ(c.mSlot, action.GetSlotIndex()) << c.mId;
  }
}

TEST_F(LoadPluginAction, WithoutASlotNumberThereIsNoLearningOrMapping)
{
  Containers::CNamedAttributes attributes = SlotAttributes();
  attributes.SetValue("plugin_property_id", "dsp.input_property");
  // Provides a slot property whose identifier carries no number, which the action can bind to like
  // a numbered one.
  mBuild.Load("<MODEL><PROPERTY id='dsp.input_property'/></MODEL>");
  CTestAction action(mServices, attributes, mWindows);
  action.Connect(mConnection);
  ASSERT_EQ(-1, action.GetSlotIndex());
  CorvelTest::CTestPluginPropertyValue value;
  value.Load(new CParamsPlugin("Delay", 3, true));
  Property("dsp.input_property").SetValue(value);
  // The plug-in itself still loads; what depends on the slot number is switched off, namely
  // learning and mapping.
  ASSERT_NE(nullptr, action.GetLoadedPlugin());
  action.SetLearnMode(true);
  EXPECT_TRUE(action.GetLearners().empty());
  // The entry's slot equals the action's index of -1. Comparing the two without first checking for
  // a valid slot would count this entry as mapped.
  SetTable({Entry(-1, 0)});
  EXPECT_TRUE(action.GetMappedParameters().empty());
  EXPECT_FALSE(action.SetParamMapping(0));
  // Clearing is refused too: with slot -1 it would otherwise match the blank entries of the table.
  EXPECT_FALSE(action.SetParamMapping(-1));
}

TEST_F(LoadPluginAction, DefaultSampleRateAndMappingListsInOrder)
{
  // Leaving the attribute out is accepted and logs nothing, unlike naming a parameter that does
  // not exist, which makes Connect fail.
  ASSERT_TRUE(Connect([](Containers::CNamedAttributes& attributes) { attributes.RemoveValue("sample_rate_param_id"); }));
  // front() is evaluated when the check fails, and then the list has at least one element; on
  // success the message is not built.
  EXPECT_TRUE(mBuild.mLog.Errors().empty()) << mBuild.mLog.Errors().front();
  std::vector<ICaptureParam*> const& controls = mAction->GetMappingControls();
  ASSERT_EQ(3u, controls.size());
  EXPECT_EQ(&Param("map0"), controls[0]);
  EXPECT_EQ(&Param("map1"), controls[1]);
  EXPECT_EQ(&Param("map2"), controls[2]);
}

TEST_F(LoadPluginAction, LookupFailuresAreReportedAndLeaveNullEntries)
{
  Connect([](Containers::CNamedAttributes& attributes) {
    attributes.SetValue("mapping_parameters_ids", "map0;nowhere;map2");
    // "slot_error" exists but is a parameter, not a string, which gives the "wrong object type"
    // report instead of the "does not exist" one.
    attributes.SetValue("plugin_name_string_id", "slot_error");
  });
  std::vector<std::string> const errors = mBuild.mLog.Errors();
  std::vector<std::string> const expected = {"slot_error: Unknown object identifier (wrong object type).",
                                             "nowhere: Unknown identifier (object does not exist)."};
  EXPECT_EQ(expected, errors);
  std::vector<ICaptureParam*> const& controls = mAction->GetMappingControls();
  ASSERT_EQ(3u, controls.size());
  // The unknown control keeps its place as null. Dropping it would shift "map2" to index 1, and
  // table entries would then drive the wrong control.
  EXPECT_EQ(nullptr, controls[1]);
  EXPECT_EQ(&Param("map2"), controls[2]);
}

TEST_F(LoadPluginAction, ConnectNeedsTheSlotTheSampleRateAndAlive)
{
  struct SCase
  {
    char const* mAttribute;
    char const* mValue;
    // The first row changes nothing essential and shows that the set-up connects. The slot and the
    // sample rate are required once named; the block size and the message string may be absent.
    bool mConnected;
  } const cases[] = {{"plugin_name_string_id", "slot_name", true},
                     {"plugin_property_id", "dsp.input_property9", false},
                     {"sample_rate_param_id", "no_rate", false},
                     {"max_block_size_param_id", "no_block", true},
                     {"message_string_id", "no_message", true}};
  for (SCase const& c : cases)
    EXPECT_EQ(c.mConnected, Connect([&](Containers::CNamedAttributes& a) { a.SetValue(c.mAttribute, c.mValue); }))
        << c.mAttribute;

  // "alive" is looked up by this fixed identifier rather than through an attribute, so the object
  // has to be removed from the model to make the lookup fail.
  mBuild.mModel.GetObjects().RemoveObject("alive");
  EXPECT_FALSE(Connect()) << "without alive";
}

TEST_F(LoadPluginAction, ASecondConnectReleasesTheFirstBindings)
{
  ASSERT_TRUE(Connect());
  CParamsPlugin& plugin = Load();
  // Connecting again without a Disconnect in between has to drop the old listeners and pick up the
  // plug-in that is already in the slot.
  ASSERT_TRUE(mAction->Connect(mConnection));
  EXPECT_EQ(&plugin, mAction->GetLoadedPlugin());
  // The listeners are not doubled: one name write per custom name change.
  int writes = 0;
  struct SCounter : Core::ICommand
  {
    int* mCount;
    void Execute() override { ++*mCount; }
  } counter;
  counter.mCount = &writes;
  String("slot_name").GetValueChangedEvent().AddListener(&counter);
  String("slot_custom_name").SetValue("Hall");
  EXPECT_EQ(1, writes);
  // The counter is a local object and the string outlives it, so the listener must be taken off
  // before the test ends.
  String("slot_name").GetValueChangedEvent().RemoveAllListenersOf(&counter);
  mAction->Disconnect();
  EXPECT_EQ(nullptr, mAction->GetLoadedPlugin());
}

TEST_F(LoadPluginAction, TheRegisteredFactoryBuildsTheFixtureActionOverTheSkin)
{
  struct SCount : Core::ICommand
  {
    int mCount = 0;
    void Execute() override { ++mCount; }
  } refresh;
  AppEngine::Testing::CModelBuild build;
  AppEngine::CGUISkinData skin(&build.mTimers, &build.mInvoker, &build.mLog);
  // The hosting library registered its maker when it was loaded.
  AppEngine::ICustomActionFactory* const factory =
      Audio::PluginHost::CreateLoadAudioPluginActionFactory(skin, &refresh, nullptr);
  ASSERT_NE(nullptr, factory);
  // The maker hands out the general interface; the concrete type is needed to reach the services
  // that the created actions use.
  auto* const actions = dynamic_cast<Audio::PluginHost::CLoadAudioPluginActionFactory*>(factory);
  ASSERT_NE(nullptr, actions);
  CLoadAudioPluginAction::IServices& services = actions->GetServices();
  // BeginChange captures the skin and EndChange releases it, so the two calls must be paired or
  // the skin stays captured.
  services.BeginChange();
  EXPECT_TRUE(skin.IsCaptured()) << "a change is a gesture of the skin";
  services.EndChange();
  EXPECT_FALSE(skin.IsCaptured());
  services.NotifyStateChanged();
  EXPECT_EQ(1, refresh.mCount);

  ASSERT_TRUE(build.mFactory->RegisterCustomActionType("load_plugin_action", factory, 1));
  // An object of the wrong type is put under the widget's name on purpose. It causes exactly one
  // error below, and the action connects all the same.
  build.mModel.GetObjects().AddObject("corvelUI.widget", new Runtime::CDynamicObject(), 1);
  // The slot's objects have to exist before the second document, whose action looks them up by
  // identifier.
  ASSERT_TRUE(build.Load(ReadFixture().c_str()));
  ASSERT_TRUE(build.Load(ReadFixture("slot_action.cvml").c_str()));
  std::vector<std::string> const errors = build.mLog.Errors();
  EXPECT_EQ((std::vector<std::string>{"corvelUI.widget: Unknown object identifier (wrong object type)."}), errors);
  ICaptureString* const name = build.Find<ICaptureString>("slot_name");
  ASSERT_NE(nullptr, name);
  EXPECT_STREQ("No Plug-in", name->GetValue()) << "connected to the slot";
}

// ---- Slot state ----

TEST_F(LoadPluginAction, TheNameFollowsTheSlot)
{
  ASSERT_TRUE(Connect());
  EXPECT_EQ("No Plug-in", Text("slot_name"));
  EXPECT_EQ(0.0, Param("slot_error").GetValue());
  // A missing plug-in differs from an empty slot: the error flag goes to 1 while the loaded flag
  // stays 0. Loading a real one afterwards resets the error.
  LoadMissing();
  EXPECT_EQ("Plug-In Missing!", Text("slot_name"));
  EXPECT_EQ(1.0, Param("slot_error").GetValue());
  EXPECT_EQ(0.0, Param("slot_loaded").GetValue());
  Load("Reverb");
  EXPECT_EQ("Reverb", Text("slot_name"));
  EXPECT_EQ(0.0, Param("slot_error").GetValue());
  EXPECT_EQ(1.0, Param("slot_loaded").GetValue());
}

TEST_F(LoadPluginAction, ACustomNameNamesTheSlotAndTheWindow)
{
  ASSERT_TRUE(Connect());
  Load("Reverb");
  Param("slot_show_editor").SetValue(1.0);
  ASSERT_NE(nullptr, mAction->Window());
  EXPECT_EQ("Slot 5: Reverb", mAction->Window()->Title());
  String("slot_custom_name").SetValue("Hall");
  EXPECT_EQ("Hall", Text("slot_name"));
  // The title joins the custom name and the plug-in's own name, while the slot label shows the
  // custom name alone. An empty custom name brings both back to the plug-in's name.
  EXPECT_EQ("Slot 5: Hall / Reverb", mAction->Window()->Title());
  String("slot_custom_name").SetValue("");
  EXPECT_EQ("Reverb", Text("slot_name"));
  EXPECT_EQ("Slot 5: Reverb", mAction->Window()->Title());
}

TEST_F(LoadPluginAction, BypassFollowsBothWays)
{
  ASSERT_TRUE(Connect());
  CParamsPlugin* const plugin = new CParamsPlugin("Reverb", 2, true);
  // Bypass is set before the plug-in enters the slot: on loading, the parameter takes over the
  // processor's state and does not overwrite it.
  plugin->mProcessor.SetBypass(true);
  Load(plugin);
  EXPECT_EQ(1.0, Param("slot_bypass").GetValue());
  Param("slot_bypass").SetValue(0.0);
  EXPECT_FALSE(plugin->mProcessor.GetBypass());
  Clear();
  EXPECT_EQ(0.0, Param("slot_bypass").GetValue());
}

TEST_F(LoadPluginAction, LoadingIntoAnOpenEditorReopensItInTheSamePlace)
{
  ASSERT_TRUE(Connect());
  Load("Reverb");
  Param("slot_show_editor").SetValue(1.0);
  CFakeEditorWindow* const window = mAction->Window();
  ASSERT_NE(nullptr, window);
  window->Drag(300, 200);
  // Dragging writes the position to the two parameters, and the window reopened for the next
  // plug-in is placed from them.
  EXPECT_EQ(300.0, Param("slot_h_position").GetValue());
  EXPECT_EQ(200.0, Param("slot_v_position").GetValue());

  CParamsPlugin& delay = Load("Delay");
  EXPECT_EQ(window, mAction->Window()) << "the window object is kept";
  EXPECT_EQ(1, mWindows.mCreated);
  ASSERT_EQ(3u, mWindows.mEditors.size()) << "open, close for the new plug-in, open again";
  // The null in the middle matters: the window lets go of the old plug-in's editor before it
  // receives the new one, so it does not hold on to an editor whose plug-in is being replaced.
  EXPECT_EQ(nullptr, mWindows.mEditors[1]);
  EXPECT_EQ(&delay.mEditor, mWindows.mEditors[2]);
  EXPECT_TRUE(window->IsVisible());
  EXPECT_EQ(300, window->mX);
  EXPECT_EQ(200, window->mY);
  EXPECT_EQ("Slot 5: Delay", window->Title());
}

TEST_F(LoadPluginAction, ClearingTheSlotForgetsTheWindowInOneUndoStep)
{
  ASSERT_TRUE(Connect());
  Load("Reverb");
  Param("slot_show_editor").SetValue(1.0);
  mAction->Window()->Drag(300, 200);
  // Changes of the three parameters, seen with the bracket they were made in.
  struct SWatch : Core::ICommand
  {
    CServices* mServices;
    int mInside = 0;
    int mOutside = 0;
    void Execute() override
    {
      // Tells the counting services that something changed, as the undo step expected below
      // depends on a change falling within the bracket.
      mServices->Changed();
      ++(mServices->mDepth > 0 ? mInside : mOutside);
    }
  } watch;
  watch.mServices = &mServices;
  for (char const* name : {"slot_h_position", "slot_v_position", "slot_show_editor"})
    Param(name).GetValueChangedEvent().AddListener(&watch);
  // Earlier steps such as the drag may have opened brackets, so the check looks for exactly one
  // more.
  int const brackets = mServices.mBrackets;

  Clear();
  EXPECT_EQ(nullptr, mAction->GetEditorWindow());
  EXPECT_EQ(1, mWindows.mDeleted);
  // 9999999 marks a position that is not stored, so the next plug-in's window is centred instead
  // of opening where the old one stood.
  EXPECT_EQ(9999999.0, Param("slot_h_position").GetValue());
  EXPECT_EQ(9999999.0, Param("slot_v_position").GetValue());
  EXPECT_EQ(0.0, Param("slot_show_editor").GetValue());
  // Three parameters, one change each, all inside the bracket.
  EXPECT_EQ(3, watch.mInside);
  EXPECT_EQ(0, watch.mOutside);
  EXPECT_EQ(brackets + 1, mServices.mBrackets);
  EXPECT_EQ(1, mServices.mUndoSteps);
  for (char const* name : {"slot_h_position", "slot_v_position", "slot_show_editor"})
    Param(name).GetValueChangedEvent().RemoveAllListenersOf(&watch);
}

TEST_F(LoadPluginAction, NoStoredPositionCentresTheWindow)
{
  struct SCase
  {
    double mX;
    double mY;
    // One missing coordinate is enough to centre: {9999999, 40} does not place the window at
    // height 40.
    bool mCentred;
  } const cases[] = {{9999999, 9999999, true}, {9999999, 40, true}, {40, 9999999, true}, {40, 60, false}};
  for (SCase const& c : cases)
  {
    ASSERT_TRUE(Connect());
    Load("Reverb");
    // The position must be set before the editor is shown, since it is read when the window opens.
    Param("slot_h_position").SetValue(c.mX);
    Param("slot_v_position").SetValue(c.mY);
    int const centred = mWindows.mCentered;
    Param("slot_show_editor").SetValue(1.0);
    ASSERT_NE(nullptr, mAction->Window());
    EXPECT_EQ(c.mCentred, mWindows.mCentered > centred) << c.mX << ", " << c.mY;
    if (!c.mCentred)
    {
      EXPECT_EQ(40, mAction->Window()->mX);
    }
    // Clearing removes the window and resets the stored position and the show flag, so the next
    // case opens a new window.
    Clear();
  }
}

TEST_F(LoadPluginAction, TheEditorWindowFollowsShowEditorAndAlive)
{
  ASSERT_TRUE(Connect());
  CParamsPlugin& plugin = Load("Reverb");
  Param("alive").SetValue(0.0);
  Param("slot_show_editor").SetValue(1.0);
  ASSERT_NE(nullptr, mAction->Window());
  // The window object is created at once, but it becomes visible when both parameters are on.
  EXPECT_FALSE(mAction->Window()->IsVisible()) << "not shown while the editor is not alive";
  Param("alive").SetValue(1.0);
  EXPECT_TRUE(mAction->Window()->IsVisible());
  EXPECT_EQ(&plugin.mEditor, mWindows.mEditors.back());
  // The user closes the window: show-editor goes to 0 as one step, the window object stays.
  mAction->Window()->Destroy();
  EXPECT_EQ(0.0, Param("slot_show_editor").GetValue());
  EXPECT_NE(nullptr, mAction->Window());
}

// ---- Edit tracking ----

TEST_F(LoadPluginAction, AGestureInTheHostedEditorIsOneNoticeAndOneUndoStep)
{
  struct SCase
  {
    char const* mName;
    bool mTrackUndo;
    bool mPosted;
    int mUndoSteps;
  } const cases[] = {{"track-undo on", true, false, 1},
                     {"track-undo off", false, false, 0},
                     {"track-undo on, from the plug-in's thread", true, true, 1},
                     {"track-undo off, from the plug-in's thread", false, true, 0}};
  for (SCase const& c : cases)
  {
    // Fresh counters for each case, since the notices and undo steps are compared as absolute
    // numbers.
    mServices = CServices();
    ASSERT_TRUE(Connect());
    CParamsPlugin& plugin = Load("Reverb");
    Param("track_undo").SetValue(c.mTrackUndo ? 1.0 : 0.0);
    // With mOnThread off, the invoker acts as if the caller were on another thread: the work is
    // queued and waits for Pump.
    mInvoker.mOnThread = !c.mPosted;
    std::vector<double> values;
    // Twenty values from 0.25 to 5.0 within one gesture; they must add up to a single notice.
    for (int i = 1; i <= 20; ++i)
      values.push_back(i * 0.25);
    plugin.Turn(1, values);
    // Switched back before pumping, so the queued work finds itself on the right thread and is not
    // queued again.
    mInvoker.mOnThread = true;
    mInvoker.Pump();
    EXPECT_EQ(1, mServices.mNotices) << c.mName;
    EXPECT_EQ(c.mUndoSteps, mServices.mUndoSteps) << c.mName;
    Clear();
  }
}

TEST_F(LoadPluginAction, AChangeOutsideAGestureIsANoticeWithoutUndoStep)
{
  ASSERT_TRUE(Connect());
  CParamsPlugin& plugin = Load("Reverb");
  // No capture surrounds these two changes. They share one notice and stay pending, because an
  // undo step is recorded when a gesture ends.
  plugin.mProcessor.Param(0).SetValue(2.0);
  plugin.mProcessor.Param(0).SetValue(3.0);
  EXPECT_EQ(1, mServices.mNotices);
  EXPECT_EQ(0, mServices.mUndoSteps);
  // The next gesture's end records the pending change.
  plugin.Turn(0, {});
  EXPECT_EQ(1, mServices.mUndoSteps);
}

TEST_F(LoadPluginAction, AGestureStartedBeforeThePostedRecordingKeepsThePendingChange)
{
  ASSERT_TRUE(Connect());
  CParamsPlugin& plugin = Load("Reverb");
  CParamsProcessor::CParam& param = plugin.mProcessor.Param(0);
  mInvoker.mOnThread = false;
  plugin.Turn(0, {4.0});  // the recording is posted
  param.BeginCapture();   // a new gesture begins before it runs
  mInvoker.mOnThread = true;
  mInvoker.Pump();
  // The posted recording finds a gesture in progress and leaves the change pending, so the end of
  // that gesture has to record it.
  EXPECT_EQ(0, mServices.mUndoSteps) << "not while a gesture is in progress";
  param.EndCapture();  // the gesture changes nothing
  EXPECT_EQ(1, mServices.mUndoSteps) << "the first change is one undo step";
}

// Through the skin widget of the plug-in editor: a gesture in the hosted editor pushes one state on the
// editor's undo history with track-undo on, none with it off.
class CCountingHistory : public Serialization::IHistoryManager
{
public:
  bool CanRedo() const override { return false; }
  bool CanUndo() const override { return mPushes > 0; }
  void Redo() override {}
  void Undo() override {}
  void PushState() override { ++mPushes; }
  void UpdateCurrentState() override {}
  void Clear() override {}
  bool IsRestoring() const override { return false; }
  // One provider serves the three events, as this class never fires them.
  Core::IEventProvider& GetRedoStateChangedEvent() override { return mEvent; }
  Core::IEventProvider& GetUndoStateChangedEvent() override { return mEvent; }
  Core::IEventProvider& GetHistoryChangedEvent() override { return mEvent; }
  int mPushes = 0;
  Core::CEventProvider mEvent;
};

TEST_F(LoadPluginAction, AGestureIsOneUndoStepOfTheSkinEditor)
{
  Platform::AppKit::SetHeadless(true);
  AppEngine::CGUISkinWidget widget;
  CCountingHistory history;
  widget.mHistoryManager = &history;
  // The editor's refresh command marks the skin's state changed.
  struct SRefresh : Core::ICommand
  {
    AppEngine::CGUISkinWidget* mWidget;
    // Passes the action's state change on to the widget, which is what links a hosted edit to the
    // undo history.
    void Execute() override { mWidget->mPendingChangeCommand.Execute(); }
  } refresh;
  refresh.mWidget = &widget;
  // Uses the real factory with its own services, so undo steps are counted on the history and not
  // by the fixture's counting services.
  Audio::PluginHost::CLoadAudioPluginActionFactory factory(widget.GetSkinUI(), &refresh, nullptr);
  std::unique_ptr<AppEngine::ICustomAction> action(factory.Create(SlotAttributes()));
  ASSERT_TRUE(action->Connect(mConnection));
  // Fills the fixture's slot property. The action built here listens to the same property,
  // although it is not the fixture's own action.
  CParamsPlugin& plugin = Load("Reverb", 2, true);
  plugin.Turn(0, {1.0, 2.0, 3.0, 4.0, 5.0, 6.0, 7.0, 8.0, 9.0, 10.0});
  // Ten values in one gesture give one push.
  EXPECT_EQ(1, history.mPushes);
  Param("track_undo").SetValue(0.0);
  plugin.Turn(1, {1.0, 2.0});
  EXPECT_EQ(1, history.mPushes) << "track-undo off";
  action->Disconnect();
}

// ---- Mapping step ----

TEST_F(LoadPluginAction, MappingTheSameParameterAgainUnmapsItAndRemapsToTheLowestFreeEntry)
{
  ASSERT_TRUE(Connect());
  Load("Reverb", 4, true);
  // Entry 0 belongs to another slot and must stay untouched. Parameter 3 takes entry 1, parameter
  // 1 takes entry 2, and mapping 3 again blanks entry 1 without moving the rest.
  SetTable({Entry(2, 7), Entry(-1, -1), Entry(-1, -1)});
  EXPECT_TRUE(mAction->SetParamMapping(3));
  EXPECT_EQ("{2,7}{5,3}{-1,-1}", Describe(Table()));
  EXPECT_TRUE(mAction->SetParamMapping(1));
  EXPECT_EQ("{2,7}{5,3}{5,1}", Describe(Table()));
  EXPECT_TRUE(mAction->SetParamMapping(3)) << "unmaps";
  EXPECT_EQ("{2,7}{-1,-1}{5,1}", Describe(Table()));
  SetTable({Entry(-1, -1), Entry(5, 1), Entry(5, 3)});
  // Two calls in a row: the first blanks entry 2, giving {-1,-1}{5,1}{-1,-1}; the second maps
  // again and finds entry 0 free first.
  EXPECT_TRUE(mAction->SetParamMapping(3));
  EXPECT_TRUE(mAction->SetParamMapping(3));
  EXPECT_EQ("{5,3}{5,1}{-1,-1}", Describe(Table())) << "the lowest free entry, not the old one";
}

TEST_F(LoadPluginAction, AssignmentsFailOnlyWithoutAFreeOrNewEntry)
{
  ASSERT_TRUE(Connect());
  Load("Reverb", 4, true);
  // Other slots hold as many entries as there are controls, so there is neither a blank entry to
  // take nor room to append one.
  SetTable({Entry(1, 0), Entry(2, 0), Entry(3, 0)});
  EXPECT_FALSE(mAction->SetParamMapping(0));
  EXPECT_EQ("{1,0}{2,0}{3,0}", Describe(Table())) << "unchanged";

  // Two entries for three controls leave room for one more. After that the table is full, and the
  // next assignment is refused.
  SetTable({Entry(1, 0), Entry(2, 0)});
  EXPECT_TRUE(mAction->SetParamMapping(0));
  EXPECT_EQ("{1,0}{2,0}{5,0}", Describe(Table())) << "appended";
  EXPECT_FALSE(mAction->SetParamMapping(1));
  EXPECT_EQ("{1,0}{2,0}{5,0}", Describe(Table()));
}

TEST_F(LoadPluginAction, MinusOneClearsOnlyThisSlot)
{
  ASSERT_TRUE(Connect());
  Load();
  SetTable({Entry(5, 0), Entry(4, 0), Entry(5, 2)});
  // -1 is a command, not a parameter: it blanks this slot's entries in place and leaves slot 4
  // alone.
  EXPECT_TRUE(mAction->SetParamMapping(-1));
  EXPECT_EQ("{-1,-1}{4,0}{-1,-1}", Describe(Table()));
}

TEST_F(LoadPluginAction, AnAssignmentMovesTheControlAndWritesTheMessageInOneGesture)
{
  ASSERT_TRUE(Connect());
  CParamsPlugin& plugin = Load("Reverb", 4, true);
  plugin.mProcessor.Param(2).SetValue(2.5);  // a quarter of 0 .. 10
  struct SGestures : Core::ICommand
  {
    int mCount = 0;
    void Execute() override { ++mCount; }
  } gestures;
  Property("params_map").GetBeginCaptureEvent().AddListener(&gestures);
  // The table starts empty, so parameter 2 goes to entry 0 and thereby to "map0".
  ASSERT_TRUE(mAction->SetParamMapping(2));
  EXPECT_EQ(1, gestures.mCount);
  EXPECT_DOUBLE_EQ(2.5, Param("map0").GetValue());
  // Shown numbers start at 1: parameter 2 is "Param 3" and control 0 is "Control 1".
  EXPECT_EQ("Param 3 mapped to Control 1", Text("message"));
  EXPECT_EQ("Param 3", Text("map0_name"));
  EXPECT_EQ(1.0, Param("map0_enabled").GetValue());
  ASSERT_TRUE(mAction->SetParamMapping(1));
  // The second assignment adds one capture of the table, so an assignment counts as one gesture
  // although it also writes names, flags and the message.
  EXPECT_EQ(2, gestures.mCount);
  Property("params_map").GetBeginCaptureEvent().RemoveAllListenersOf(&gestures);
}

// ---- Learning and mapped parameters ----

TEST_F(LoadPluginAction, LearnersAreDisarmedForMappedParameters)
{
  ASSERT_TRUE(Connect());
  CParamsPlugin& plugin = Load("Reverb", 2, true);
  SetTable({Entry(5, 0), Entry(5, 1)});
  mAction->SetLearnMode(true);
  ASSERT_EQ(2u, mAction->GetLearners().size());
  for (auto* learner : mAction->GetLearners())
    EXPECT_FALSE(learner->IsArmed());
  plugin.Turn(0, {1.0});
  mInvoker.Pump();
  EXPECT_EQ("{5,0}{5,1}", Describe(Table())) << "a touch changes nothing";
}

TEST_F(LoadPluginAction, ALearnerMapsTheFirstTouchedParameter)
{
  ASSERT_TRUE(Connect());
  CParamsPlugin& plugin = Load("Reverb", 3, true);
  mAction->SetLearnMode(true);
  plugin.Turn(2, {5.0});
  // The learner's work may wait in the invoker's queue, so the table is checked after pumping.
  mInvoker.Pump();
  EXPECT_EQ("{5,2}", Describe(Table()));
  EXPECT_FALSE(mAction->GetLearners()[2]->IsArmed());
  // Learning one parameter leaves the learners of the others armed, so several can be mapped one
  // after another.
  EXPECT_TRUE(mAction->GetLearners()[1]->IsArmed());
  EXPECT_EQ(0, mServices.mDepth) << "every change bracket closed";
}

TEST_F(LoadPluginAction, WithoutAFreeControlALearnerReportsAndStaysArmed)
{
  ASSERT_TRUE(Connect());
  CParamsPlugin& plugin = Load("Reverb", 3, true);
  SetTable({Entry(1, 0), Entry(2, 0), Entry(3, 0)});
  mAction->SetLearnMode(true);
  plugin.Turn(1, {5.0});
  mInvoker.Pump();
  EXPECT_EQ("Mapping failed: no control available.", Text("message"));
  // The failed attempt does not use up the learner: a later touch can succeed once an entry is
  // free.
  EXPECT_TRUE(mAction->GetLearners()[1]->IsArmed());
  EXPECT_EQ("{1,0}{2,0}{3,0}", Describe(Table()));
}

TEST_F(LoadPluginAction, AnEntryBeyondThePluginsParametersMapsNothing)
{
  ASSERT_TRUE(Connect());
  Load("Reverb", 32, true);
  // With 32 parameters the valid numbers are 0 to 31, so 40 is out of range and 31 is the last
  // valid one.
  SetTable({Entry(5, 40), Entry(5, 31)});
  ASSERT_EQ(1u, mAction->GetMappedParameters().size());
  // The list holds working mappings and is not indexed by table entry: its element 0 belongs to
  // entry 1 and drives "map1".
  EXPECT_EQ(&Param("map1"), mAction->GetMappedParameters()[0]->GetControl());
  EXPECT_EQ("Control 1", Text("map0_name"));
  EXPECT_EQ("Param 32", Text("map1_name"));
}

TEST_F(LoadPluginAction, AMappedParameterMovesItsControlInsideTheGesture)
{
  ASSERT_TRUE(Connect());
  CParamsPlugin& plugin = Load("Reverb", 4, true);
  // The blank entry 0 pushes the mapping to entry 1, which shows that the control follows the
  // entry's position and not the parameter number.
  SetTable({Entry(-1, -1), Entry(5, 3)});
  ICaptureParam& control = Param("map1");
  struct SEvent : Core::ICommand
  {
    std::vector<std::string>* mLog;
    char const* mName;
    void Execute() override { mLog->push_back(mName); }
  };
  std::vector<std::string> events;
  SEvent begin{}, value{}, end{};
  begin.mLog = value.mLog = end.mLog = &events;
  begin.mName = "begin";
  value.mName = "value";
  end.mName = "end";
  control.GetBeginCaptureEvent().AddListener(&begin);
  control.GetValueChangedEvent().AddListener(&value);
  control.GetEndCaptureEvent().AddListener(&end);
  plugin.Turn(3, {7.5});
  mInvoker.Pump();
  // The value must fall between begin and end; otherwise the control's change would not be part of
  // the gesture made in the hosted editor.
  EXPECT_EQ((std::vector<std::string>{"begin", "value", "end"}), events);
  EXPECT_DOUBLE_EQ(7.5, control.GetValue()) << "0.75 of both ranges";
  control.GetBeginCaptureEvent().RemoveAllListenersOf(&begin);
  control.GetValueChangedEvent().RemoveAllListenersOf(&value);
  control.GetEndCaptureEvent().RemoveAllListenersOf(&end);
}

TEST_F(LoadPluginAction, ClearingTheTableRestoresDefaultNames)
{
  ASSERT_TRUE(Connect());
  Load("Reverb", 4, true);
  SetTable({Entry(5, 0), Entry(5, 1), Entry(5, 2)});
  EXPECT_EQ("Param 2", Text("map1_name"));
  EXPECT_EQ(1.0, Param("map1_enabled").GetValue());
  // An empty table still has to reach the three controls: their names go back to the defaults and
  // their enabled flags to 0.
  SetTable({});
  EXPECT_TRUE(mAction->GetMappedParameters().empty());
  EXPECT_EQ("Control 1", Text("map0_name"));
  EXPECT_EQ("Control 2", Text("map1_name"));
  EXPECT_EQ("Control 3", Text("map2_name"));
  for (char const* name : {"map0_enabled", "map1_enabled", "map2_enabled"})
    EXPECT_EQ(0.0, Param(name).GetValue()) << name;
}

TEST_F(LoadPluginAction, TheGenericEditorIsBuiltOncePerPlugin)
{
  ASSERT_TRUE(Connect([](Containers::CNamedAttributes& attributes) {
    // The path leads to no file, yet a generic editor is expected: naming a skin is what asks for
    // one.
    attributes.SetValue("generic_editor_skin_path", "/nonexistent/generic.cvml");
  }));
  Load("Sampler", 3, false);
  Param("slot_show_editor").SetValue(1.0);
  Audio::Plugin::IPluginEditor* const first = mAction->GetGenericEditor();
  ASSERT_NE(nullptr, first);
  EXPECT_EQ(first, mWindows.mEditors.back());
  // Hiding and showing must keep the editor object, since it belongs to the plug-in and not to one
  // opening of the window.
  Param("slot_show_editor").SetValue(0.0);
  Param("slot_show_editor").SetValue(1.0);
  EXPECT_EQ(first, mAction->GetGenericEditor()) << "shown again: the same editor";
  EXPECT_EQ(first, mWindows.mEditors.back());

  Load("Synth", 2, false);
  // Checked for presence and not compared with the first editor, because a new object may be given
  // the address of a deleted one.
  EXPECT_NE(nullptr, mAction->GetGenericEditor()) << "a new plug-in gets its own";
  EXPECT_EQ(mAction->GetGenericEditor(), mWindows.mEditors.back());
  CParamsPlugin& own = Load("Reverb", 2, true);
  EXPECT_EQ(nullptr, mAction->GetGenericEditor()) << "a plug-in with an editor needs none";
  EXPECT_EQ(&own.mEditor, mWindows.mEditors.back());
}

TEST_F(LoadPluginAction, WithoutEditorOrGenericSkinTheWindowGetsNoEditor)
{
  ASSERT_TRUE(Connect());
  Load("Sampler", 3, false);
  Param("slot_show_editor").SetValue(1.0);
  EXPECT_EQ(nullptr, mAction->GetGenericEditor());
  ASSERT_FALSE(mWindows.mEditors.empty());
  EXPECT_EQ(nullptr, mWindows.mEditors.back());
  // The window object exists, but with a null editor it does not open, even though the show
  // parameter is 1.
  EXPECT_FALSE(mAction->Window()->mOpen);
}

// A posted command of a listener may run after the slot let the plug-in go: it must not touch the freed
// parameter (AddressSanitizer reports the read otherwise).
TEST_F(LoadPluginAction, QueuedHandlersOfAClearedSlotDoNothing)
{
  ASSERT_TRUE(Connect());
  CParamsPlugin& plugin = Load("Reverb", 4, true);
  // Sets up both kinds of listener: parameter 1 drives a control through its mapping, and
  // parameter 2 has an armed learner.
  SetTable({Entry(5, 1)});
  mAction->SetLearnMode(true);
  plugin.Turn(1, {3.0, 4.0});
  plugin.Turn(2, {6.0});
  // Makes sure that work really is waiting; with an empty queue the rest of the test would prove
  // nothing.
  ASSERT_FALSE(mInvoker.mQueue.empty());
  // From here on the reference to the plug-in must not be used, as the slot has let it go.
  Clear();
  EXPECT_EQ(nullptr, mAction->GetLoadedPlugin());
  mInvoker.Pump();
  // Had the learner for parameter 2 run, the table would have gained {5,2}.
  EXPECT_EQ("{5,1}", Describe(Table())) << "no learner ran";
}

} // namespace
} // namespace CLoadAudioPluginActionTestUnit
