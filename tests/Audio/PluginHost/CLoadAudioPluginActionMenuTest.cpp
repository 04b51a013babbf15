// The slot menu of the "load_plugin_action": entries per slot state, ticks and enabled states, and the
// small commands behind them. The AppKit stand-in's menu scripts record the shown entries and choose one.

#include "Audio/PluginHost/LoadPluginActionTestSupport.h"

#include "Corvel/Audio/AUHost/CAUPluginPropertyValue.h"
#include "Corvel/Audio/PluginHost/CMIDIRoutingTable.h"
#include "Corvel/Audio/VST3Host/CVST3PluginPropertyValue.h"
#include "Corvel/Audio/VSTHost/CVSTPluginPropertyValue.h"
#include "Platform/AppKit/PasteboardTestHooks.h"

namespace CLoadAudioPluginActionMenuTestUnit {
namespace {

using namespace LoadPluginActionTestSupport;
using Audio::PluginHost::CMIDIRoutingTable;
// The tests below write a route as source kind and index, destination kind and index, then
// channel. Route(0, 1, 1, 5, 3) leads input port 1 into slot 5 on channel 3, and Route(1, 5, 0, 1,
// 0) leads slot 5 to output port 1; channel 0 stands for all channels.
typedef CMIDIRoutingTable::MIDIConnection Route;

// Records the top-level entries of the shown menu, then chooses the entry at mPath (none when empty).
struct SMenuScript
{
  // One index per menu level, outermost first, with separators counted: {4, 2} is entry 2 of the
  // sub-menu under top-level entry 4.
  std::vector<int> mPath;
  // Read before the choice is made, so ticks and enabled states are those from before the command
  // ran; a test opens the menu again to see the effect.
  std::vector<Platform::AppKit::SMenuItemInfo> mShown;
  bool mChosen = false;
  int mRuns = 0;
};

void RunMenu(id window, void* context)
{
  SMenuScript& script = *static_cast<SMenuScript*>(context);
  ++script.mRuns;
  Platform::AppKit::GetMenuInfo(window, script.mShown);
  script.mChosen = !script.mPath.empty() && Platform::AppKit::ChooseMenuItem(window, script.mPath);
  // Covers an empty path as well as a path that leads to no entry: in both cases the menu is
  // closed without running a command.
  if (!script.mChosen)
    Platform::AppKit::DismissMenu(window);
}

class SlotMenu : public LoadPluginAction
{
protected:
  void SetUp() override
  {
    Platform::AppKit::SetHeadless(true);
    // The scripts live outside the fixture and hold raw pointers to objects on a test's stack, so
    // none may be left over from one test to the next.
    Platform::AppKit::ClearModalScripts();
    Platform::AppKit::ResetPasteboard();
  }
  void TearDown() override
  {
    Platform::AppKit::ClearModalScripts();
    Platform::AppKit::ResetPasteboard();
  }

  // Opens the menu and chooses path (nothing when empty); answers what was shown.
  SMenuScript Open(std::vector<int> const& path = {})
  {
    SMenuScript script;
    script.mPath = path;
    Platform::AppKit::PushModalScript(&RunMenu, &script);
    {
      // The action refuses to run outside user input, so the call has to sit inside a gesture
      // scope.
      System::CUserGestureScope click;
      mAction->Execute();
    }
    // An EXPECT rather than an ASSERT, because a fatal assertion cannot be used in a function that
    // returns a value.
    EXPECT_EQ(1, script.mRuns) << "the menu was not shown";
    // Drops the script if the menu never came up; it points at the local object that goes away on
    // return.
    Platform::AppKit::ClearModalScripts();
    return script;
  }
  static std::vector<std::string> Titles(SMenuScript const& script)
  {
    std::vector<std::string> titles;
    for (auto const& item : script.mShown)
      titles.push_back(item.mSeparator ? "-" : item.mTitle);
    return titles;
  }
  // A missing title records a failure and yields a default item, so the calling test runs on and
  // may report follow-up failures.
  static Platform::AppKit::SMenuItemInfo Item(SMenuScript const& script, std::string const& title)
  {
    for (auto const& item : script.mShown)
      if (item.mTitle == title)
        return item;
    ADD_FAILURE() << "no entry " << title;
    return Platform::AppKit::SMenuItemInfo();
  }
  // The index counts separators, so it can be used directly as the first element of a path for
  // Open. A missing title records a failure and gives -1.
  static int IndexOf(SMenuScript const& script, std::string const& title)
  {
    for (std::size_t i = 0; i < script.mShown.size(); ++i)
      if (script.mShown[i].mTitle == title)
        return static_cast<int>(i);
    ADD_FAILURE() << "no entry " << title;
    return -1;
  }
  std::vector<Route> Routes()
  {
    std::vector<Route> routes;
    // A property that holds some other type of value also gives an empty list, so an empty result
    // does not prove that a routing table is present.
    if (auto const* table = dynamic_cast<CMIDIRoutingTable const*>(&Property("midi_routing").GetValue()))
      routes.assign(table->begin(), table->end());
    return routes;
  }
  // Replaces the whole table; routes set earlier do not survive.
  void SetRoutes(std::vector<Route> const& routes)
  {
    CMIDIRoutingTable table;
    for (Route const& route : routes)
      table.AddConnection(route);
    Property("midi_routing").SetValue(table);
  }
};

TEST_F(SlotMenu, EntriesPerSlotState)
{
  struct SCase
  {
    char const* mName;
    int mFill; // 0 empty, 1 VST 2, 2 VST3, 3 AU (missing), 4 loaded
    bool mWithMapping;
    std::vector<std::string> mTitles;
  } const cases[] = {
      {"empty", 0, true,
       {"Load VST...", "Load VST3...", "Load AU...", "Paste", "Paste with Map", "-", "Track Undo"}},
      {"empty without mapping property", 0, false,
       {"Load VST...", "Load VST3...", "Load AU...", "Paste", "-", "Track Undo"}},
      {"missing VST 2",
       1,
       true,
       {"More Info", "Relocate...", "Bypass", "-", "Load VST...", "Load VST3...", "Load AU...", "Paste",
        "Paste with Map", "No Plug-in", "-", "Track Undo"}},
      {"missing VST3",
       2,
       true,
       {"More Info", "Relocate...", "Bypass", "-", "Load VST...", "Load VST3...", "Load AU...", "Paste",
        "Paste with Map", "No Plug-in", "-", "Track Undo"}},
      {"missing AU",
       3, true,
       {"More Info", "Bypass", "-", "Load VST...", "Load VST3...", "Load AU...", "Paste", "Paste with Map",
        "No Plug-in", "-", "Track Undo"}},
      {"loaded", 4, true,
       {"Show Editor", "Bypass", "Presets", "Cut", "Copy", "Center Editor", "-", "Load VST...", "Load VST3...",
        "Load AU...", "Paste", "Paste with Map", "No Plug-in", "-", "Params Map", "MIDI Input", "MIDI Output",
        "Audio I/O...", "-", "Rename...", "Track Undo"}},
  };
  for (SCase const& c : cases)
  {
    // Leaving out the mapping attribute is what removes "Paste with Map" from the second case; the
    // other entries stay the same.
    ASSERT_TRUE(Connect([&](Containers::CNamedAttributes& attributes) {
      if (!c.mWithMapping)
        attributes.RemoveValue("param_mapping_property_id");
    })) << c.mName;
    ICaptureCustomProperty& slot = Property("dsp.input_property5");
    // A default-constructed value gives the slot a plug-in format but no plug-in, which the menu
    // treats as missing. The AU case differs from the other two in having no "Relocate..." entry.
    if (c.mFill == 1)
      slot.SetValue(Audio::VSTHost::CVSTPluginPropertyValue());
    else if (c.mFill == 2)
      slot.SetValue(Audio::VST3Host::CVST3PluginPropertyValue());
    else if (c.mFill == 3)
      slot.SetValue(Audio::AUHost::CAUPluginPropertyValue());
    else if (c.mFill == 4)
      Load();
    SMenuScript const script = Open();
    EXPECT_EQ(c.mTitles, Titles(script)) << c.mName;
    if (c.mFill >= 1 && c.mFill <= 3)
    {
      EXPECT_FALSE(Item(script, "Bypass").mEnabled) << c.mName;
    }
    // The next case relies on an empty slot, and the old action must not go on listening to it.
    Clear();
    mAction.reset();
  }
}

TEST_F(SlotMenu, WithoutSlotOrWidgetNothingIsShown)
{
  ASSERT_TRUE(Connect());
  // Without attributes the action has no slot identifier to bind to.
  Containers::CNamedAttributes attributes;
  CTestAction unbound(mServices, attributes, mWindows);
  unbound.Connect(mConnection);
  SMenuScript script;
  Platform::AppKit::PushModalScript(&RunMenu, &script);
  {
    // The gesture is granted here so that the absent menu can be put down to the missing slot and
    // not to the rule about user input. Open is not used because it expects a menu to appear.
    System::CUserGestureScope click;
    unbound.Execute();
  }
  EXPECT_EQ(0, script.mRuns);
  Platform::AppKit::ClearModalScripts();
}

// Run outside the user's input, as a skin's timer runs it on each tick, the slot's menu does not pop up: the
// first run is one line of the skin's report, later ones add none; a click then shows the menu.
TEST_F(SlotMenu, OutsideTheUsersInputTheMenuDoesNotPopUpAndTheRefusalIsOneLine)
{
  ASSERT_TRUE(Connect());
  Load();
  // Cleared after loading, so that the counts below cover nothing but the runs of the action.
  mBuild.mLog.Clear();
  SMenuScript script;
  // One script per tick: had a run popped up a menu, the script would have answered and counted
  // it.
  for (int tick = 0; tick < 20; ++tick)
    Platform::AppKit::PushModalScript(&RunMenu, &script);
  for (int tick = 0; tick < 20; ++tick)
    mAction->Execute();
  EXPECT_EQ(0, script.mRuns) << "menus from the timer";
  Platform::AppKit::ClearModalScripts();
  EXPECT_EQ(std::vector<std::string>{"load_plugin_action: only a click, a key or a menu choice runs it; it did not "
                                     "run."},
            mBuild.mLog.Errors());
  // Counts the log's entries of whatever kind, while the check above looks at the errors; together
  // they show that the refusal left no second line.
  EXPECT_EQ(1u, mBuild.mLog.mEntries.size());
  EXPECT_EQ(1, Open().mRuns) << "the click";
  EXPECT_EQ(1u, mBuild.mLog.mEntries.size()) << "no line for the click";
}

TEST_F(SlotMenu, PresetsDisabledWithoutPresetsAndBypassTicksAndToggles)
{
  ASSERT_TRUE(Connect());
  CParamsPlugin& plugin = Load();
  SMenuScript script = Open();
  EXPECT_FALSE(Item(script, "Presets").mEnabled);
  EXPECT_TRUE(Item(script, "Presets").mHasSubmenu);
  EXPECT_TRUE(Item(script, "Bypass").mEnabled);
  EXPECT_FALSE(Item(script, "Bypass").mChecked);
  // The index stays valid for the later calls, since toggling bypass changes the tick but not the
  // list of entries.
  int const bypass = IndexOf(script, "Bypass");

  Open({bypass});
  EXPECT_TRUE(plugin.GetProcessor().GetBypass());
  EXPECT_EQ(1.0, Param("slot_bypass").GetValue());
  // A fresh menu is needed here, as the items recorded by the choosing call still show the old
  // tick.
  EXPECT_TRUE(Item(Open(), "Bypass").mChecked);
  Open({bypass});
  EXPECT_FALSE(plugin.GetProcessor().GetBypass());
  EXPECT_EQ(0.0, Param("slot_bypass").GetValue());
}

TEST_F(SlotMenu, TrackUndoStartsTickedAndChoosingItWritesZero)
{
  ASSERT_TRUE(Connect());
  SMenuScript script = Open();
  ASSERT_TRUE(Item(script, "Track Undo").mChecked);
  // Loading and connecting may already have opened change brackets, so the count is compared
  // before and after the choice.
  int const brackets = mServices.mBrackets;
  Open({IndexOf(script, "Track Undo")});
  EXPECT_EQ(0.0, Param("track_undo").GetValue());
  EXPECT_FALSE(mAction->GetTrackUndoFlag());
  EXPECT_FALSE(Item(Open(), "Track Undo").mChecked);
  EXPECT_EQ(brackets, mServices.mBrackets) << "the flag is not an edit of the effect";
}

TEST_F(SlotMenu, NoPluginClearsTheSlotItsMappingsAndName)
{
  ASSERT_TRUE(Connect());
  Load();
  SetTable({Entry(5, 1), Entry(2, 0)});
  String("slot_custom_name").SetValue("Hall");
  // The inner call opens the menu just to find the index and dismisses it; the outer call opens it
  // a second time and chooses.
  Open({IndexOf(Open(), "No Plug-in")});
  EXPECT_EQ(nullptr, mAction->GetLoadedPlugin());
  EXPECT_EQ(nullptr, dynamic_cast<Audio::PluginHost::IAudioPluginPropertyValue const*>(
                         &Property("dsp.input_property5").GetValue()));
  // The slot's entry is blanked in place rather than erased, so slot 2 keeps its position in the
  // table and with it its control.
  EXPECT_EQ("{-1,-1}{2,0}", Describe(Table()));
  EXPECT_EQ("", Text("slot_custom_name"));
}

TEST_F(SlotMenu, ParamsMapEntriesRunTheMappingCommands)
{
  ASSERT_TRUE(Connect());
  Load("Reverb", 4, true);
  int const map = IndexOf(Open(), "Params Map");
  EXPECT_FALSE(Item(Open(), "Params Map").mChecked);
  // Parameter entries follow "Map All Params", learn mode, "Reset All Assignments" and a separator.
  Open({map, 4 + 2});
  EXPECT_EQ("{5,2}", Describe(Table()));
  EXPECT_TRUE(Item(Open(), "Params Map").mChecked);
  // Mapping all parameters fills the table in parameter order: parameter 2 moves from entry 0 to
  // entry 2, and the fourth parameter is left out because there are three controls.
  Open({map, 0});
  EXPECT_EQ("{5,0}{5,1}{5,2}", Describe(Table()));
  // Resetting keeps the three entries and blanks them; the table does not shrink.
  Open({map, 2});
  EXPECT_EQ("{-1,-1}{-1,-1}{-1,-1}", Describe(Table()));
  Open({map, 1});
  EXPECT_TRUE(mAction->GetLearnMode());
  EXPECT_FALSE(mAction->GetLearners().empty());
  Open({map, 1});
  EXPECT_FALSE(mAction->GetLearnMode());
}

TEST_F(SlotMenu, ParamsMapEntryTextsNameTheControlOrItsNumber)
{
  ASSERT_TRUE(Connect([](Containers::CNamedAttributes& attributes) {
    attributes.SetValue("mapping_parameters_ids", "map0;nowhere;map2");
  }));
  Load("Reverb", 4, true);
  // Control 1 is not bound, entry 3 lies beyond the controls; of two entries for parameter 2 the later wins.
  SetTable({Entry(5, 0), Entry(5, 1), Entry(5, 2), Entry(5, 2), Entry(2, 3)});
  // Parameter 1 sits on a bound control and shows its name. Parameter 2 sits on the unbound
  // control 1 and shows the number. Parameter 3 is in entries 2 and 3 and shows 3. Entry(2, 3)
  // belongs to slot 2, so "Param 4" counts as unmapped.
  std::vector<std::pair<std::string, bool>> const expected = {
      {"Param 1 (Control 1)", true}, {"Param 2 (Assign # 1)", true}, {"Param 3 (Assign # 3)", true}, {"Param 4", false}};
  EXPECT_EQ(expected, mAction->GetParamsMapEntries());
}

TEST_F(SlotMenu, ParamsMapIsDisabledWithoutParameters)
{
  ASSERT_TRUE(Connect());
  Load("Empty", 0, true);
  EXPECT_FALSE(Item(Open(), "Params Map").mEnabled);
}

TEST_F(SlotMenu, ChannelThreeReplacesAnAllChannelRoute)
{
  ASSERT_TRUE(Connect());
  Load();
  SetRoutes({Route(0, 1, 1, 5, 0)});
  SMenuScript const script = Open();
  EXPECT_TRUE(Item(script, "MIDI Input").mChecked);
  EXPECT_FALSE(Item(script, "MIDI Output").mChecked);
  int const input = IndexOf(script, "MIDI Input");
  // "None", "All Inputs", separator, then one sub-menu per port: "None", "All Channels", separator, 1..16.
  Open({input, 3 + 1, 3 + 2});
  std::vector<Route> const expected = {Route(0, 1, 1, 5, 3)};
  EXPECT_EQ(expected, Routes());
  // Channel 3 is set now: its entry removes it.
  Open({input, 3 + 1, 3 + 2});
  EXPECT_TRUE(Routes().empty());
  // "All Inputs" writes one route per input port, here ports 0 and 1, on channel 0.
  Open({input, 1});
  std::vector<Route> const all = {Route(0, 0, 1, 5, 0), Route(0, 1, 1, 5, 0)};
  EXPECT_EQ(all, Routes());
  Open({input, 0});
  EXPECT_TRUE(Routes().empty());
}

TEST_F(SlotMenu, MIDIOutputHasOneEntryPerOutputPort)
{
  ASSERT_TRUE(Connect([](Containers::CNamedAttributes& attributes) {
    // Four input ports against two output ports: a menu built from the wrong list would offer
    // entries that the check on 3 + 2 below would find.
    attributes.SetValue("midi_input_ports", "In A;In B;In C;In D");
  }));
  Load();
  SetRoutes({});
  int const output = IndexOf(Open(), "MIDI Output");
  Open({output, 3 + 1});
  std::vector<Route> const one = {Route(1, 5, 0, 1, 0)};
  EXPECT_EQ(one, Routes());
  EXPECT_FALSE(Open({output, 3 + 2}).mChosen) << "only two output ports";
  EXPECT_EQ(one, Routes());
  // Port 1 is already connected, so "all" adds just port 0 and the count is two, not three.
  Open({output, 1});
  EXPECT_EQ(2u, Routes().size());
  int const changes = mServices.mBrackets;
  Open({output, 1});
  EXPECT_EQ(changes, mServices.mBrackets) << "nothing added, nothing written";
  // Choosing a connected port takes its route away; port 0 stays.
  Open({output, 3 + 1});
  std::vector<Route> const left = {Route(1, 5, 0, 0, 0)};
  EXPECT_EQ(left, Routes());
}

} // namespace
} // namespace CLoadAudioPluginActionMenuTestUnit
