// One account for the whole skin: the memory of every script engine of a skin and its sub-skins together,
// dictionary keys included; the skin's share of the GUI thread's time after its load, with the timers of a
// skin over it disabled; the sub-skins a skin loads after its load without user input; every sub-skin, window
// and collection item of a skin holding that one account. Times are the test thread's CPU time (the snapshot
// runs the skin on it); memory is the account's own figure, and in Release the process's peak as well.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "Corvel/AngelScriptEngine/CASEngine.h"
#include "Corvel/AppEngineAngelScript/CASAppScriptEngine.h"
#include "Corvel/AppEngine/CSkinCollection.h"
#include "Corvel/AppEngine/SkinUI/CGUISkinWidget.h"
#include "Corvel/AppEngine/SkinUI/CGUISubSkinLightWidget.h"
#include "Corvel/AppEngine/SkinUI/CSkinUICollectionItemFactory.h"
#include "Corvel/Serialization/ModelState/FindModelObject.h"
#include "Corvel/Core/CSkinAccount.h"
#include "Support/TestData.h"
#include "System/TemporaryFolder.h"
#include "skin_snapshot/SkinSnapshot.h"

namespace SkinAccountSnapshotTestUnit {
namespace {

using namespace Corvel;
using namespace Corvel::AppEngine;

std::size_t const kMB = std::size_t(1) << 20;

// The peak resident size of the process since the last ResetPeakMemory, in bytes.
void ResetPeakMemory()
{
  std::ofstream("/proc/self/clear_refs") << "5";
}
std::size_t PeakMemory()
{
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);)
    if (line.rfind("VmHWM:", 0) == 0)
      return std::stoull(line.substr(6)) * 1024;
  return 0;
}

int CountOf(std::string const& text, std::string const& part)
{
  int count = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
    ++count;
  return count;
}

class SkinAccountSnapshot : public TemporaryFolderTest
{
protected:
  std::string Write(std::string const& name, std::string const& text)
  {
    std::ofstream(PathOf(name)) << text;
    return PathOf(name);
  }
  static Core::CSkinAccount& AccountOf(CSkinSnapshot& snapshot)
  {
    return *snapshot.GetWidget().GetSkinData().GetModel().GetAccount();
  }
  // On a loaded machine a run may pass its budget of 100 ms of wall-clock time, which is not what these tests
  // are about: the runs of the skin's own engine (when it has one) get 1 s.
  static void RelaxRunBudget(CSkinSnapshot& snapshot)
  {
    if (auto* const engine = dynamic_cast<AppEngineAngelScript::CASAppScriptEngine*>(
            snapshot.GetWidget().GetSkinData().GetModel().PeekScriptEngine()))
      engine->GetEngine().SetTimeBudgets(AngelScriptEngine::CASEngine::kLoadSeconds, 1.0);
  }
  // The load report, then every box shown since.
  static std::string ReportOf(CSkinSnapshot& snapshot)
  {
    std::string report = snapshot.GetReport();
    for (std::string const& alert : snapshot.TakeAlerts())
      report += alert + "\n";
    return report;
  }
};

// What scripts make, in every engine of a skin, stays inside one 256 MB account: a timer adding two 4 MB
// dictionary keys a tick (keys are strings of Debian's add-on, outside the engine's memory functions), and
// twelve copies of a sub-skin each making 210 MB of strings in an engine of its own. The skin's scripts are
// stopped at the bound; the process stays under 400 MB (Release).
TEST_F(SkinAccountSnapshot, MemoryOfEveryEngineAndDictionaryKeyIsHeldToOneAccount)
{
  // Each key is the 4 MB text with its first two bytes made unique in place.
  Write("keys.as", "dictionary d; string big; int n = 0;\n"
                   "void grow() { if (big.length() == 0) big.resize(4 << 20);\n"
                   "  for (int i = 0; i < 2; ++i) { big[0] = n; big[1] = n >> 8; d.set(big, n); ++n; } }\n");
  Write("hold.as", "string@ s = make();\n"
                   "string@ make() { string@ t = string(); t.resize(210 << 20); return t; }\n");
  Write("hold.xml", "<SKIN width='2' height='2'><SCRIPT src='hold.as'/></SKIN>");
  std::string twelve = "<SKIN width='40' height='20'><ROW>";
  for (int i = 0; i < 12; ++i)
    twelve += "<CVML_WIDGET src='hold.xml'/>";
  twelve += "</ROW></SKIN>";
  // The timer ticks once a second of the snapshot's clock, until the account is full (32 ticks) or 40 times, the
  // thread idle between ticks as a host's would be.
  struct SRow
  {
    char const* mName;
    std::string mSkin;
    int mTicks;
  } const rows[] = {{"twelve sub-skins", twelve, 1},
                    {"dictionary keys from a timer",
                     "<SKIN width='20' height='20'><SCRIPT src='keys.as'/><TIMER id='t' refresh_time_ms='1000'/>"
                     "<ACTION type='Script' id='grow' script='grow();'/>"
                     "<ACTION_TRIGGER action_id='grow' event_id='t.elapsed'/></SKIN>",
                     40}};
  for (SRow const& row : rows)
  {
    SCOPED_TRACE(row.mName);
    ResetPeakMemory();
    CSkinSnapshot snapshot;
    snapshot.Load(Write("memory.xml", row.mSkin).c_str());
    // The keys' fresh pages take about 25 ms a tick.
    RelaxRunBudget(snapshot);
    // The bound under test is the memory's: the time share (the sanitizers' slower ticks can pass it) is
    // another test's.
    AccountOf(snapshot).EnableTimeShare(false);
    Core::CSkinAccount const& account = AccountOf(snapshot);
    for (int i = 0; i < row.mTicks && !account.IsMemoryExceeded(); ++i)
    {
      snapshot.Pump(1000);
      std::this_thread::sleep_for(std::chrono::milliseconds(60));
    }
    std::string const report = ReportOf(snapshot);
    EXPECT_FALSE(account.IsStopped()) << report;
    EXPECT_LE(account.GetMemoryPeak(), 256 * kMB + 16 * kMB) << report;
    EXPECT_GE(account.GetMemoryPeak(), 200 * kMB) << report;
    EXPECT_GE(CountOf(report, "Error: Script stopped: it allocated more than its memory budget of 256 MB"), 1)
        << report;
#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
    EXPECT_LT(PeakMemory(), 400 * kMB);
#endif
  }
}

// The number of loop steps of "spin" that take about seconds of this thread's CPU time in an engine.
int SpinStepsFor(double seconds)
{
  AngelScriptEngine::CASEngine engine;
  EXPECT_TRUE(engine.Init(nullptr));
  EXPECT_TRUE(engine.LoadScriptCode("spin", "void spin(int n) { double x = 0; for (int i = 0; i < n; ++i) x += i; }",
                                    nullptr));
  EXPECT_TRUE(engine.BuildScripts(nullptr));
  int const steps = 200000;
  std::unique_ptr<AngelScriptEngine::IASScript> const script(
      engine.CreateScript(("spin(" + std::to_string(steps) + ");").c_str(), nullptr, "calibrate", 0));
  EXPECT_NE(nullptr, script);
  double const started = Core::CSkinAccount::ThreadCpuSeconds();
  script->Execute(nullptr);
  double const taken = std::max(Core::CSkinAccount::ThreadCpuSeconds() - started, 1e-4);
  return static_cast<int>(steps * seconds / taken);
}

// After the load a skin takes at most half of the GUI thread's time: a 1 ms timer whose script takes about
// 40 ms of CPU (it spins once "go" is set) is stopped within a second of the thread's CPU time, reported
// once, and its timer runs no more. So is a timer that sets a COLLECTION's count to 300 (items are sub-skins
// holding 62 sub-skins each: 18,900 loads in one run, 26 s of CPU before); its loads stop with the share.
TEST_F(SkinAccountSnapshot, ASkinOverItsShareOfTheGUIThreadIsStoppedAndItsTimersDisabled)
{
  Write("leaf.xml", "<SKIN width='1' height='1'/>");
  std::string outer = "<SKIN><ROW>";
  for (int i = 0; i < 62; ++i)
    outer += "<CVML_WIDGET src='leaf.xml'/>";
  Write("outer.xml", outer + "</ROW></SKIN>");
  Write("spin.as", "void spin(int n) { double x = 0; for (int i = 0; i < n; ++i) x += i; }");
  std::string const stopped = "Skin stopped: its scripts and sub-skin loads took more than half of the GUI "
                              "thread's time; its timers are disabled";
  // The thread's CPU time from the load to the stop.
  struct SRow
  {
    char const* mName;
    double mSeconds;
    std::string mSkin;
  } const rows[] = {
      {"1 ms timer, 40 ms script", 1.0,
       "<SKIN width='20' height='20'><SCRIPT src='spin.as'/><PARAM id='go' max='1'/>"
       "<TIMER id='t' refresh_time_ms='1'/><ACTION type='Script' id='spin' requires='go' script='if (go > 0) spin(" +
           std::to_string(SpinStepsFor(0.04)) +
           ");'/><ACTION_TRIGGER action_id='spin' event_id='t.elapsed'/></SKIN>"},
      {"timer growing a collection of sub-skins", 4.0,
       "<SKIN width='20' height='20'><PARAM id='n' max='300'/><TIMER id='t' refresh_time_ms='100'/>"
       "<ACTION type='Script' id='grow' requires='n' script='n = 300;'/>"
       "<ACTION_TRIGGER action_id='grow' event_id='t.elapsed'/>"
       "<ROW><COLLECTION id='c' count='0'><CVML_WIDGET src='outer.xml'/></COLLECTION></ROW>"
       "<PARAM_LINK from='n' to='c.count'/></SKIN>"}};
  for (SRow const& row : rows)
  {
    SCOPED_TRACE(row.mName);
    double const started = Core::CSkinAccount::ThreadCpuSeconds();
    CSkinSnapshot snapshot;
    ASSERT_TRUE(snapshot.Load(Write("share.xml", row.mSkin).c_str())) << snapshot.GetReport();
    Core::CSkinAccount& account = AccountOf(snapshot);
    std::string error;
    if (snapshot.Set("go", "1", error))
      RelaxRunBudget(snapshot);
    for (int i = 0; i < 100 && !account.IsStopped(); ++i)
      snapshot.Pump(10);
    double const taken = Core::CSkinAccount::ThreadCpuSeconds() - started;
    double const charged = account.GetChargedSeconds();
    // Stopped, its timer runs nothing more; the stop is reported on the way.
    snapshot.Pump(500);
    std::string const report = ReportOf(snapshot);
    EXPECT_TRUE(account.IsStopped()) << report;
    EXPECT_LT(taken, row.mSeconds) << report;
    EXPECT_LE(charged, Core::CSkinAccount::kShare * Core::CSkinAccount::kShareWindowSeconds);
    EXPECT_LE(account.GetUnpromptedSubSkinLoads(), Core::CSkinAccount::kMaxUnpromptedSubSkinLoads);
    EXPECT_EQ(charged, account.GetChargedSeconds());
    EXPECT_EQ(1, CountOf(report, stopped)) << report;
  }
}

// Once its account stops a skin, its collection builds no more items: a timer setting the count of a
// collection to 300 (items are sub-skins holding 62 sub-skins each) leaves the items after the stop unbuilt.
TEST_F(SkinAccountSnapshot, AStoppedSkinsCollectionBuildsNoMoreItems)
{
  Write("leaf.xml", "<SKIN width='1' height='1'/>");
  std::string outer = "<SKIN><ROW>";
  for (int i = 0; i < 62; ++i)
    outer += "<CVML_WIDGET src='leaf.xml'/>";
  Write("outer.xml", outer + "</ROW></SKIN>");
  std::string const skin = Write(
      "grow.xml", "<SKIN width='20' height='20'><PARAM id='n' max='300'/><TIMER id='t' refresh_time_ms='100'/>"
                  "<ACTION type='Script' id='grow' requires='n' script='n = 300;'/>"
                  "<ACTION_TRIGGER action_id='grow' event_id='t.elapsed'/>"
                  "<ROW><COLLECTION id='c' count='0'><CVML_WIDGET src='outer.xml'/></COLLECTION></ROW>"
                  "<PARAM_LINK from='n' to='c.count'/></SKIN>");
  double const started = Core::CSkinAccount::ThreadCpuSeconds();
  CSkinSnapshot snapshot;
  ASSERT_TRUE(snapshot.Load(skin.c_str())) << snapshot.GetReport();
  Core::CSkinAccount& account = AccountOf(snapshot);
  for (int i = 0; i < 100 && !account.IsStopped(); ++i)
    snapshot.Pump(10);
  snapshot.Pump(500);
  double const taken = Core::CSkinAccount::ThreadCpuSeconds() - started;
  ASSERT_TRUE(account.IsStopped()) << ReportOf(snapshot);
  CSkinCollectionBase* const collection = dynamic_cast<CSkinCollectionBase*>(
      FindModelObject<DataModel::IConstCollection>(snapshot.GetWidget().GetSkinData().GetModel().GetObjects(), "c", false));
  ASSERT_NE(nullptr, collection);
  ASSERT_NE(nullptr, collection->GetItemFactory());
  int built = 0;
  for (int i = 0; i < collection->GetItemFactory()->GetCount(); ++i)
    built += collection->GetItemFactory()->GetItem(i) != nullptr ? 1 : 0;
  EXPECT_EQ(300, collection->GetCount());
  // The items built before the stop: the share stops the skin after at most 3 s of charged time.
  EXPECT_LT(built, 150) << "of 300 items; " << taken << " s of CPU";
  RecordProperty("items_built", built);
  RecordProperty("cpu_ms", static_cast<int>(taken * 1000));
}

// Loads a user causes are not held to the count of loads after the load: a knob that resizes a collection of
// sub-skins between 0 and 300 items keeps working past 1,000 loads.
TEST_F(SkinAccountSnapshot, AUsersKnobResizingACollectionKeepsWorking)
{
  std::filesystem::copy(CorvelTest::TestDataFolder() + "/AppEngine/skins/paramcontrols/knob.png", PathOf("knob.png"));
  Write("leaf.xml", "<SKIN width='1' height='1'/>");
  // The knob at (40, 200)-(80, 240); 60 pixels of a drag cover its range.
  std::string const skin = Write(
      "knob.xml", "<SKIN width='120' height='420'><MODEL><PARAM id='k' min='0' max='300' default='0'/></MODEL>"
                  "<COLUMN h_align='left' v_align='top' h_margin='40' v_margin='200'>"
                  "<IMAGE_PARAM_KNOB id='knob' param_id='k' images_count='11' image='knob.png'/>"
                  "<ROW><COLLECTION id='c' count='0'><CVML_WIDGET src='leaf.xml'/></COLLECTION></ROW></COLUMN>"
                  "<MODEL><PARAM_LINK from='k' to='c.count'/></MODEL></SKIN>");
  CSkinSnapshot snapshot;
  ASSERT_TRUE(snapshot.Load(skin.c_str(), 0, 0, {"k"})) << snapshot.GetReport();
  Core::CSkinAccount& account = AccountOf(snapshot);
  // One drag from 0 to 300 items and back four times, then to 300: 1,500 loads.
  std::string drag = "move 60 215\ndown 60 215\n";
  for (int i = 0; i < 4; ++i)
    drag += "move 60 115\nmove 60 315\n";
  drag += "move 60 115\nup 60 115\n";
  std::istringstream events(drag);
  std::ostringstream out;
  std::string error;
  ASSERT_TRUE(snapshot.ReplayEvents(events, out, error)) << error;
  snapshot.Pump(100);
  EXPECT_EQ("k 300 \"300.0\"", snapshot.Print("k"));
  EXPECT_EQ(300, account.GetSubSkinsAlive()) << ReportOf(snapshot);
  EXPECT_EQ(0, account.GetUnpromptedSubSkinLoads());
}

// The account of each skin data of a skin, found by walking it: the skin's, each sub-skin's, each window's
// content's and each item's of the collection "c".
struct SSkinTree
{
  std::vector<Core::CSkinAccount*> mAccounts;
  std::set<CGUISkinData*> mSeen;

  void Walk(CGUISkinData& data)
  {
    if (!mSeen.insert(&data).second)
      return;
    mAccounts.push_back(data.GetModel().GetAccount().get());
    for (GUI::ILightWidget* widget : data.GetLightWidgets())
      if (CGUISubSkinLightWidget* const sub = dynamic_cast<CGUISubSkinLightWidget*>(widget))
        Walk(sub->GetSubSkinData());
    auto* const collection = dynamic_cast<CSkinCollectionBase*>(
        FindModelObject<DataModel::IConstCollection>(data.GetModel().GetObjects(), "c", false));
    if (collection == nullptr || collection->GetItemFactory() == nullptr)
      return;
    for (int i = 0; i < collection->GetItemFactory()->GetCount(); ++i)
      if (auto* const item = dynamic_cast<CSkinUICollectionItem*>(collection->GetItemFactory()->GetItem(i)))
        Walk(item->GetSkinData());
  }
};

// A sub-skin, a window's content and a collection item reach the one account of their top-level skin: the
// memory their scripts hold (8 MB in the skin, 16 MB in each part's engine) and the area of their windows (a
// CVML_WINDOW of 30 x 10 pixels, a WINDOW of 100 x 50 in each part, which opens after the part's build) add up
// in it, and each part's skin data holds that very account. A second top-level skin of the same
// file holds an account of its own, which the first one's figures do not reach.
TEST_F(SkinAccountSnapshot, EveryPartOfASkinReachesTheSkinsOneAccount)
{
  Write("hold8.as", "string@ s = make();\n"
                    "string@ make() { string@ t = string(); t.resize(8 << 20); return t; }\n");
  Write("hold16.as", "string@ s = make();\n"
                     "string@ make() { string@ t = string(); t.resize(16 << 20); return t; }\n");
  Write("part.xml", "<SKIN width='30' height='10'><SCRIPT src='hold16.as'/>"
                    "<WINDOW visible='true' width='100' height='50'/></SKIN>");
  std::string const subSkin = "<CVML_WIDGET src='part.xml'/>";
  std::string const window = "<CVML_WINDOW visible='true' src='part.xml'/>";
  std::string const item = "<ROW><COLLECTION id='c' count='1'>" + subSkin + "</COLLECTION></ROW>";
  struct SRow
  {
    char const* mName;
    std::string mParts;
    // The skin datas of the skin (its own included), the parts' engines, the area of the windows.
    std::size_t mSkins;
    std::size_t mEngines;
    long long mWindowPixels;
  } const rows[] = {{"sub-skin", subSkin, 2, 1, 5000},
                    {"window", window, 2, 1, 300 + 5000},
                    {"collection item", item, 3, 1, 5000},
                    {"all three", subSkin + window + item, 5, 3, 15300}};
  for (SRow const& row : rows)
  {
    SCOPED_TRACE(row.mName);
    std::string const skin =
        Write("one.xml", "<SKIN width='40' height='20'><SCRIPT src='hold8.as'/>" + row.mParts + "</SKIN>");
    CSkinSnapshot first;
    ASSERT_TRUE(first.Load(skin.c_str())) << first.GetReport();
    CSkinSnapshot second;
    ASSERT_TRUE(second.Load(skin.c_str())) << second.GetReport();
    first.Pump(100);
    second.Pump(100);
    std::size_t const held = (8 + 16 * row.mEngines) * kMB;
    for (CSkinSnapshot* const snapshot : {&first, &second})
    {
      SCOPED_TRACE(snapshot == &first ? "first skin" : "second skin");
      Core::CSkinAccount& account = AccountOf(*snapshot);
      SSkinTree tree;
      tree.Walk(snapshot->GetWidget().GetSkinData());
      ASSERT_EQ(row.mSkins, tree.mAccounts.size()) << ReportOf(*snapshot);
      for (std::size_t i = 0; i < tree.mAccounts.size(); ++i)
        EXPECT_EQ(&account, tree.mAccounts[i]) << "skin data " << i;
      EXPECT_GE(account.GetMemoryUsed(), held);
      EXPECT_LT(account.GetMemoryUsed(), held + 8 * kMB);
      EXPECT_EQ(row.mWindowPixels, Core::CSkinAccount::kWindowsAreaPixels - account.GetWindowsAreaLeft());
    }
    EXPECT_NE(&AccountOf(first), &AccountOf(second));
  }
}

// Windows of a sub-skin, a window's content and a collection item follow their content's size after the build
// and take it from the skin's one account like the skin's own windows: three windows of a part, grown from the
// part's timer to 8000 x 8000 pixels (their content's width, then height): one grows, the others keep their
// size and are named once each in the skin's report. (A window's content opens no window of its own: those of
// the "window" row are sized, never shown.)
TEST_F(SkinAccountSnapshot, WindowsOfAPartGrownAfterTheBuildTakeTheirAreaFromTheSkinsAccount)
{
  std::string part = "<SKIN width='30' height='10'><PARAM id='n' min='16' max='8000' default='16'/>"
                     "<TIMER id='t' refresh_time_ms='50'/>"
                     "<ACTION type='Script' id='grow' requires='n' script='n = 8000;'/>"
                     "<ACTION_TRIGGER action_id='grow' event_id='t.elapsed'/>";
  for (int i = 0; i < 3; ++i)
  {
    std::string const id = "w" + std::to_string(i);
    part += "<WINDOW id='" + id + "' visible='true' width='16' height='16'/><PARAM_LINK from='n' to='" + id +
            ".content.width'/><PARAM_LINK from='n' to='" + id + ".content.height'/>";
  }
  Write("part.xml", part + "</SKIN>");
  std::string const item = "<ROW><COLLECTION id='c' count='1'><CVML_WIDGET src='part.xml'/></COLLECTION></ROW>";
  struct SRow
  {
    char const* mName;
    std::string mParts;
    bool mShown;  // the part's windows open
  } const rows[] = {{"sub-skin", "<CVML_WIDGET src='part.xml'/>", true},
                    {"window", "<CVML_WINDOW visible='true' src='part.xml'/>", false},
                    {"collection item", item, true}};
  for (SRow const& row : rows)
  {
    SCOPED_TRACE(row.mName);
    std::string const skin = Write("one.xml", "<SKIN width='40' height='20'>" + row.mParts + "</SKIN>");
    CSkinSnapshot snapshot;
    ASSERT_TRUE(snapshot.Load(skin.c_str())) << snapshot.GetReport();
    snapshot.GetWidget().GetSkinData().GetModel().GetAccount()->EnableTimeShare(false);
    snapshot.Pump(500);
    std::string const report = ReportOf(snapshot);
    EXPECT_EQ(2, CountOf(report, "WINDOW: a window of 8000 x 8000 pixels would take the skin's windows past "
                                 "67108864 pixels in all; it keeps its size of 8000 x 16."))
        << report;
    if (!row.mShown)
      continue;
    SSkinTree tree;
    tree.Walk(snapshot.GetWidget().GetSkinData());
    std::vector<std::string> sizes;
    for (CGUISkinData* const data : tree.mSeen)
      if (data != &snapshot.GetWidget().GetSkinData())
        for (GUI::IChildCreate* const child : data->GetChildObjects())
          if (GUI::IWindow* const window = dynamic_cast<GUI::IWindow*>(child))
            if (window->IsCreated())
              sizes.push_back(std::to_string(window->GetSize().mWidth) + " x " +
                              std::to_string(window->GetSize().mHeight));
    std::sort(sizes.begin(), sizes.end());
    EXPECT_EQ((std::vector<std::string>{"8000 x 16", "8000 x 16", "8000 x 8000"}), sizes);
  }
}

} // namespace
} // namespace SkinAccountSnapshotTestUnit
