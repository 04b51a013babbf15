// The skin-hosting widget, headless on the manual clock: loading and the load report, the saved state
// ("version" 2, "state"), edit tracking and undo, change notifications, the posted-command queue and its
// period, window opacity and the Control-click action.

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "AppEngine/PlatformActionTestSupport.h"
#include "AppEngine/SkinUI/SkinUITestSupport.h"
#include "Corvel/AppEngine/SkinUI/CGUISkinWidget.h"
#include "Corvel/DataModel/Objects/CAction.h"
#include "Corvel/Serialization/CIncrementalMemDataObject.h"
#include "Corvel/Serialization/CMemDataObject.h"
#include "Corvel/Serialization/IHistoryManager.h"
#include "Platform/AppKit/AppKit.h"
#include "Platform/CoreFoundation/CFRunLoop.h"
#include "System/TemporaryFolder.h"

namespace CGUISkinWidgetTestUnit {
namespace {

using namespace Corvel;
using namespace Corvel::AppEngine;
using namespace Corvel::AppEngine::Testing;
namespace CF = Platform::CoreFoundation;

// The two parameters differ in what is saved: "keep" is persistent and "temp" is only exposed. The
// tests use the pair to tell saved values and real edits from passing ones. Neither states a
// default, and "keep" goes back to 0 on a reset.
char const* const kSkin =
    "<SKIN><MODEL><PARAM id='keep' persistent='true' max='10'/><PARAM id='temp' max='10' exposed='true'/></MODEL>"
    "<TEST_KNOB param_id='keep' width='40' height='30'/></SKIN>";

// Counts its runs and, if given a counter, its deletions. The deletion counter lies outside the
// object, so it can still be read once the command is gone, but it has to outlive the command.
struct SCount : Core::ICommand
{
  explicit SCount(int* deletes = nullptr) : mDeletes(deletes) {}
  ~SCount() override
  {
    if (mDeletes != nullptr)
      ++*mDeletes;
  }
  void Execute() override { ++mRuns; }
  int mRuns = 0;
  int* mDeletes;
};

// Stands in for the undo history. It counts PushState calls, and a test sets mRestoring to act as
// if an undo or redo were under way; the other calls do nothing.
class CFakeHistory : public Serialization::IHistoryManager
{
public:
  bool CanRedo() const override { return false; }
  bool CanUndo() const override { return false; }
  void Redo() override {}
  void Undo() override {}
  void PushState() override { ++mPushes; }
  void UpdateCurrentState() override {}
  void Clear() override {}
  bool IsRestoring() const override { return mRestoring; }
  Core::IEventProvider& GetRedoStateChangedEvent() override { return mEvent; }
  Core::IEventProvider& GetUndoStateChangedEvent() override { return mEvent; }
  Core::IEventProvider& GetHistoryChangedEvent() override { return mEvent; }

  int mPushes = 0;
  bool mRestoring = false;
  Core::CEventProvider mEvent;
};

// A click at a fixed point with no button held, on which Control is the one modifier that can be
// down.
class CClick : public GUI::IMouseEvent
{
public:
  explicit CClick(bool control) : mControl(control) {}
  GUI::INativeEvent* GetNativeEvent() const override { return nullptr; }
  Core::C2DPoint GetPosition() const override { return Core::C2DPoint(1, 1); }
  bool IsModifierKeyDown(int key) const override { return key == kControlKey && mControl; }
  bool IsButtonDown(int) const override { return false; }
  bool IsAnyButtonDown() const override { return false; }

private:
  bool mControl;
};

class SkinWidget : public TemporaryFolderTest
{
protected:
  void SetUp() override
  {
    TemporaryFolderTest::SetUp();
    Platform::AppKit::SetHeadless(true);
    Platform::AppKit::ClearModalScripts();
    // Time stands still unless Pump moves it, so the timers do not depend on how fast the test
    // runs. TearDown gives the real clock back.
    CF::SetManualClock(true, 100.0);
    mWindow = NSWindowNew(NSClass("NSWindow"), NSMakeRect(0, 0, 600, 400), NSTitledWindowMask);
    NewWidget();
  }
  void TearDown() override
  {
    // The widget must go first: it sits in the window's view, and its listeners mModified and
    // mChanged are declared after it, so they would otherwise be destroyed before it.
    mWidget.reset();
    objc_release(mWindow);
    Platform::AppKit::ClearModalScripts();
    CF::SetManualClock(false);
    TemporaryFolderTest::TearDown();
  }

  void NewWidget()
  {
    // Destroys the old widget before the new one is built; the next line alone would build the new
    // one first and have both alive for a moment.
    mWidget.reset();
    mWidget.reset(new CGUISkinWidget(&mTable));
    // Most tests queue no modal script, so reports are off by default and a test that wants one
    // turns them on after this call.
    mWidget->SetShowLoadReport(false);
    // The counters belong to the fixture, so their counts carry over from one widget to the next.
    mWidget->mModelModifiedEvent.AddListener(&mModified);
    mWidget->GetEventProvider().AddListener(&mChanged);
  }
  std::string Write(std::string const& name, std::string const& text)
  {
    std::ofstream(PathOf(name)) << text;
    return PathOf(name);
  }
  id Content() { return ObjCSend<id>(mWindow, "contentView"); }
  bool Load(std::string const& text = kSkin)
  {
    // The same file is rewritten on each call, so a test can load the last text again through
    // PathOf("skin.xml").
    return mWidget->LoadSkinFile(Content(), Write("skin.xml", text).c_str(), true);
  }
  // The clock moves in one jump and then a single run loop pass handles what has become due.
  void Pump(double seconds)
  {
    CF::AdvanceManualClock(seconds);
    CF::RunLoopRunOnePass(kCFRunLoopDefaultMode);
  }
  ISkinModel& Model() { return mWidget->GetSkinData().GetModel(); }
  DataModel::Objects::ICaptureParam* Param(char const* name)
  {
    return FindModelObject<DataModel::Objects::ICaptureParam>(Model().GetObjects(), name, false);
  }
  // The value of a parameter in a saved widget state, or -1.
  static double StateParam(CModelState const& state, char const* name)
  {
    for (CModelState::ParamItem const& item : state.GetParams())
      if (std::string(item.GetName()) == name)
        return item.GetValue();
    // The tests store no negative value, so -1 can only mean that the name is not in the state.
    return -1.0;
  }
  double WindowAlpha() { return ObjCSend<CGFloat>(mWindow, "alphaValue"); }

  CTestElementTable mTable;
  id mWindow = nullptr;
  std::unique_ptr<CGUISkinWidget> mWidget;
  SCount mModified;
  SCount mChanged;
  SAlertLog mAlerts;
};

TEST_F(SkinWidget, AnEmptySkinLoadsAndEndsTwentyByTwenty)
{
  SCount loaded;
  mWidget->GetLoadedChangedEvent().AddListener(&loaded);
  ASSERT_TRUE(Load("<SKIN/>"));
  EXPECT_TRUE(mWidget->IsLoaded());
  EXPECT_EQ(1, loaded.mRuns);
  EXPECT_EQ(20, mWidget->GetSize().GetWidth());
  EXPECT_EQ(20, mWidget->GetSize().GetHeight());
  // The load adds these two objects to the model by itself, even for a skin with no MODEL element.
  EXPECT_NE(nullptr, Model().GetObjects().FindObject("corvelUI.model_thread"));
  EXPECT_NE(nullptr, Model().GetObjects().FindObject("corvelUI.widget"));
  mWidget->Destroy();
  EXPECT_FALSE(mWidget->IsLoaded());
  // The event is raised for the unload as well as for the load.
  EXPECT_EQ(2, loaded.mRuns);
}

TEST_F(SkinWidget, LoadReportsNameTheFile)
{
  struct SCase
  {
    char const* mName;
    char const* mSkin;
    bool mLoaded;
    char const* mTitle;
    char const* mText;
  } const cases[] = {
      {"broken", "<SKIN><TEST_KNOB></SKIN>", false, "CVML Loading Error", "broken.xml"},
      {"info", "<SKIN show_info='true'/>", true, "CVML Info", "Skin loading successful"},
  };
  for (SCase const& c : cases)
  {
    // Each case needs a new widget, an empty alert list and one script, so that exactly one box
    // belongs to it.
    NewWidget();
    mWidget->SetShowLoadReport(true);
    mAlerts = SAlertLog();
    Platform::AppKit::PushModalScript(&RecordAlert, &mAlerts);
    std::string const path = Write(std::string(c.mName) + ".xml", c.mSkin);
    mWidget->LoadSkinFile(Content(), path.c_str(), true);
    EXPECT_EQ(c.mLoaded, mWidget->IsLoaded()) << c.mName;
    ASSERT_EQ(1u, mAlerts.mShown.size()) << c.mName;
    EXPECT_EQ(c.mTitle, mAlerts.mShown[0].first) << c.mName;
    EXPECT_NE(std::string::npos, mAlerts.mShown[0].second.find(c.mText)) << c.mName << ": " << mAlerts.mShown[0].second;
    // The failed load also leaves the widget at the default width.
    EXPECT_EQ(20, mWidget->GetSize().GetWidth()) << c.mName;
  }
  Platform::AppKit::ClearModalScripts();
}

TEST_F(SkinWidget, PreParseWithErrorsReturnsNullAndReportsTheFileGiven)
{
  mWidget->SetShowLoadReport(true);
  Platform::AppKit::PushModalScript(&RecordAlert, &mAlerts);
  std::string const path = Write("pre.xml", "<SKIN><MODEL>");
  EXPECT_EQ(nullptr, mWidget->PreParseSkinFile(path.c_str()));
  ASSERT_EQ(1u, mAlerts.mShown.size());
  EXPECT_EQ("CVML Loading Error", mAlerts.mShown[0].first);
  EXPECT_NE(std::string::npos, mAlerts.mShown[0].second.find("pre.xml"));

  // The one queued script was used up by the first report, so reports are turned off before
  // parsing again.
  mWidget->SetShowLoadReport(false);
  ISkinModelExposure* const exposure = mWidget->PreParseSkinFile(Write("ok.xml", kSkin).c_str());
  ASSERT_NE(nullptr, exposure);
  // "keep" is marked persistent and not exposed, and its name is still found in the exposure.
  EXPECT_TRUE(exposure->HasName("keep"));
}

TEST_F(SkinWidget, SerializeWritesVersionTwoAndTheState)
{
  Serialization::CMemDataObject empty;
  // Before any load there are no values, but the version and an empty state are written all the
  // same.
  ASSERT_TRUE(mWidget->Serialize(empty));
  int version = 0;
  EXPECT_TRUE(empty.ReadInt("version", version));
  EXPECT_EQ(2, version);
  CModelState state;
  ASSERT_TRUE(empty.ReadObject("state", state));
  EXPECT_TRUE(state.GetParams().empty());

  // A state read before the load is written back as read, then applied by the load.
  CModelState stored;
  {
    ASSERT_TRUE(Load());
    Param("keep")->SetValue(7.0);
    Param("temp")->SetValue(3.0);
    Serialization::CMemDataObject data;
    mWidget->Serialize(data);
    ASSERT_TRUE(data.ReadObject("state", stored));
    EXPECT_EQ(7.0, StateParam(stored, "keep"));
    EXPECT_EQ(-1.0, StateParam(stored, "temp")) << "only persistent objects are saved";
  }
  // Drops the loaded widget, so that the stored state is the only place the 7 can come from.
  NewWidget();
  Serialization::CMemDataObject data;
  data.WriteInt("version", 2);
  data.WriteObject("state", stored);
  ASSERT_TRUE(mWidget->DeSerialize(data));
  Serialization::CMemDataObject again;
  // Saving before the skin is loaded must give back the state just read, or the stored values
  // would be lost by a save made before the view exists.
  mWidget->Serialize(again);
  CModelState reread;
  ASSERT_TRUE(again.ReadObject("state", reread));
  EXPECT_EQ(7.0, StateParam(reread, "keep"));
  ASSERT_TRUE(Load());
  EXPECT_EQ(7.0, Param("keep")->GetValue());
}

TEST_F(SkinWidget, AMissingStateClearsOnlyWhenNotIncremental)
{
  ASSERT_TRUE(Load());
  Param("keep")->SetValue(5.0);
  // In incremental data a missing "state" means that nothing changed, so 5 stays. In complete
  // data, further down, it means an empty state, so "keep" drops to 0.
  Serialization::CIncrementalMemDataObject incremental(nullptr, true, nullptr);
  ASSERT_TRUE(incremental.IsIncremental());
  EXPECT_TRUE(mWidget->DeSerialize(incremental));
  EXPECT_EQ(5.0, Param("keep")->GetValue());
  EXPECT_EQ(5.0, StateParam(mWidget->GetModelState(), "keep"));

  Serialization::CMemDataObject complete;
  EXPECT_TRUE(mWidget->DeSerialize(complete));
  EXPECT_EQ(0.0, Param("keep")->GetValue()) << "the empty state resets to the default";
  EXPECT_TRUE(mWidget->GetModelState().GetParams().empty());

  // A refused stored state keeps the values there were.
  Param("keep")->SetValue(3.0);
  Serialization::CMemDataObject broken;
  Serialization::CMemDataObject brokenState;
  brokenState.WriteInt("version", 99);
  broken.WriteObject("state", brokenState);
  // DeSerialize still returns true for the state with version 99, so the unchanged value of 3 is
  // what shows the refusal.
  EXPECT_TRUE(mWidget->DeSerialize(broken));
  EXPECT_EQ(3.0, Param("keep")->GetValue());

  CModelState out;
  // A missing state is no failure here either: the result is true and the state comes out empty.
  EXPECT_TRUE(mWidget->LoadState(complete, out));
  EXPECT_TRUE(out.GetParams().empty());
  // None of the changes in this test happened inside a gesture, so none counted as an edit.
  EXPECT_EQ(0, mModified.mRuns);
}

TEST_F(SkinWidget, OnlyGesturesChangingPersistentValuesCountAsEdits)
{
  CFakeHistory history;
  mWidget->mHistoryManager = &history;
  ASSERT_TRUE(Load());
  CGUISkinData& skin = mWidget->GetSkinData();

  // Restoring values is no edit, even inside a gesture.
  Param("keep")->SetValue(4.0);
  CModelState state;
  Model().SaveState(state);
  Param("keep")->SetValue(0.0);
  mWidget->RestoreModelState(state, true);
  EXPECT_EQ(4.0, Param("keep")->GetValue());
  Param("keep")->SetValue(0.0);
  // Both ways of restoring, RestoreModelState and DeSerialize, now run inside an open gesture.
  // "keep" goes from 0 to 4, and still no edit is counted and no undo state pushed.
  skin.BeginCapture();
  mWidget->RestoreModelState(state, true);
  Serialization::CMemDataObject data;
  data.WriteObject("state", state);
  mWidget->DeSerialize(data);
  skin.EndCapture();
  EXPECT_EQ(4.0, Param("keep")->GetValue());
  EXPECT_EQ(0, mModified.mRuns);
  EXPECT_EQ(0, history.mPushes);

  skin.BeginCapture();
  Param("temp")->SetValue(2.0);
  skin.EndCapture();
  EXPECT_EQ(0, mModified.mRuns) << "a non-persistent value";

  // Two overlapping gestures: one notification at the end of the last.
  skin.BeginCapture();
  skin.BeginCapture();
  Param("keep")->SetValue(1.0);
  // One of the two captures is still open, so the edit is held back until the second EndCapture,
  // which gives one notification and one undo state.
  skin.EndCapture();
  EXPECT_EQ(0, mModified.mRuns);
  skin.EndCapture();
  EXPECT_EQ(1, mModified.mRuns);
  EXPECT_EQ(1, history.mPushes);

  // While the history restores, the modified event still fires, taking the count to 2, but the
  // push count stays at 1.
  history.mRestoring = true;
  skin.BeginCapture();
  Param("keep")->SetValue(2.0);
  skin.EndCapture();
  EXPECT_EQ(2, mModified.mRuns);
  EXPECT_EQ(1, history.mPushes) << "no undo state while the history restores";
  // The history is a local and the widget lives on until TearDown, so the pointer has to be
  // cleared here.
  mWidget->mHistoryManager = nullptr;
}

TEST_F(SkinWidget, EachValueChangePostsOneNotificationWhileAViewExists)
{
  mWidget->mDeferredRefreshCommand.Execute();
  Pump(0.1);
  EXPECT_EQ(0, mChanged.mRuns) << "no view";

  ASSERT_TRUE(Load());
  Pump(0.1);
  // The pump above lets through whatever the load itself posted, so the count from here on belongs
  // to the two changes alone.
  mChanged.mRuns = 0;
  Param("keep")->SetValue(1.0);
  Param("keep")->SetValue(2.0);
  EXPECT_EQ(0, mChanged.mRuns) << "never from inside the change";
  Pump(0.01);
  // The two changes are not merged into one notification.
  EXPECT_EQ(2, mChanged.mRuns);
}

TEST_F(SkinWidget, ARecreatedViewGetsTheValuesBack)
{
  ASSERT_TRUE(Load());
  Param("keep")->SetValue(6.0);
  // Destroy keeps the live values in the widget's model state, and the next load applies them to
  // the new model.
  mWidget->Destroy();
  EXPECT_EQ(6.0, StateParam(mWidget->GetModelState(), "keep"));
  ASSERT_TRUE(mWidget->LoadSkinFile(Content(), PathOf("skin.xml").c_str(), true));
  EXPECT_EQ(6.0, Param("keep")->GetValue());
}

TEST_F(SkinWidget, TheModelSetsTheQueuePeriod)
{
  ASSERT_TRUE(Load("<SKIN><MODEL corvelUI.model_thread_refresh_time='100'/></SKIN>"));
  EXPECT_EQ(100, mWidget->GetInvokerSerializer().GetRefreshTime());
  SCount posted;
  // The 0 leaves the command with the test, as it must for an object on the stack.
  mWidget->GetInvokerSerializer().Post(&posted, 0);
  // 60 ms would be enough for a 50 ms period but not for 100. The next step brings the total to
  // 110 ms, past the first period.
  Pump(0.06);
  EXPECT_EQ(0, posted.mRuns) << "not at the default 50 ms";
  Pump(0.05);
  EXPECT_EQ(1, posted.mRuns);

  NewWidget();
  ASSERT_TRUE(Load("<SKIN/>"));
  mWidget->GetInvokerSerializer().Post(&posted, 0);
  Pump(0.05);
  // The counter was not reset, so the second run takes it from 1 to 2.
  EXPECT_EQ(2, posted.mRuns) << "50 ms by default";
}

TEST_F(SkinWidget, ACommandPostedWhileTheSkinUnloadsNeverRuns)
{
  ASSERT_TRUE(Load());
  int deletes = 0;
  SCount* const command = new SCount(&deletes);
  int runs = 0;
  // The queue deletes this command, so its runs are counted in a variable outside it that can
  // still be read afterwards.
  struct SRecorder : Core::ICommand
  {
    explicit SRecorder(int* runs) : mRuns(runs) {}
    void Execute() override { ++*mRuns; }
    int* mRuns;
  };
  // The 1 hands the command to the queue, which deletes it during Destroy: the counter reaches 1
  // with no delete in this test.
  mWidget->GetInvokerSerializer().Post(command, 1);
  mWidget->GetInvokerSerializer().Post(new SRecorder(&runs), 1);
  mWidget->Destroy();
  EXPECT_EQ(1, deletes) << "dropped with the queue";
  // Time moves on once after the unload and again after the widget is gone, to catch a timer that
  // might still be pending.
  Pump(1.0);
  EXPECT_EQ(0, runs);
  mWidget.reset();
  Pump(1.0);
  EXPECT_EQ(0, runs);
}

TEST_F(SkinWidget, OpacityReachesTheWindowOnlyOnceTheWidgetIsInOne)
{
  SCount fired;
  mWidget->GetWindowOpacityChangedEvent().AddListener(&fired);
  // This view is in no window at first, so the opacity set below is stored without raising the
  // event or touching the window.
  id loose = NSViewNew(NSClass("NSView"), NSMakeRect(0, 0, 300, 200));
  ASSERT_TRUE(mWidget->LoadSkinFile(loose, Write("skin.xml", "<SKIN/>").c_str(), true));
  mWidget->SetWindowOpacity(0.5);
  EXPECT_EQ(0, fired.mRuns);
  EXPECT_EQ(0.5, mWidget->GetWindowOpacity());
  EXPECT_EQ(1.0, WindowAlpha());

  ObjCSend<void, id>(Content(), "addSubview:", loose);
  // The expected alphas fit (35.5 + 220 * opacity) / 255. For 0.5 that is 145.5 / 255, about 0.57;
  // for 0 it is 35.5 / 255, so the window never becomes fully invisible; for 1 it is 255.5 / 255,
  // just above 1.
  EXPECT_NEAR(145.5 / 255.0, WindowAlpha(), 1e-6);
  EXPECT_EQ(0, fired.mRuns) << "the value did not change";

  mWidget->SetWindowOpacity(0.0);
  EXPECT_NEAR(35.5 / 255.0, WindowAlpha(), 1e-6);
  EXPECT_EQ(1, fired.mRuns);
  // Changes the alpha without the widget's knowledge, so that the next call has a visible effect
  // although its value is the same.
  ObjCSend<void, CGFloat>(mWindow, "setAlphaValue:", 1.0);
  mWidget->SetWindowOpacity(0.0);
  EXPECT_NEAR(35.5 / 255.0, WindowAlpha(), 1e-6) << "the same value sets the alpha again";
  EXPECT_EQ(1, fired.mRuns) << "and fires nothing";

  mWidget->SetWindowOpacity(1.0);
  EXPECT_EQ(1.0, WindowAlpha()) << "the alpha slightly above 1 is limited by the window";
  EXPECT_EQ(1.0, mWidget->GetWindowOpacity());
  // The widget is taken down before the test gives up its hold on the view that contains it.
  mWidget->Destroy();
  objc_release(loose);
}

TEST_F(SkinWidget, ControlClickRunsTheRightClickAction)
{
  SCount skinRuns;
  SCount ownerRuns;
  DataModel::Objects::CAction skinAction(&skinRuns);
  DataModel::Objects::CAction ownerAction(&ownerRuns);
  GUI::IMouseTarget* const target = mWidget->GetMouseTarget();
  struct SCase
  {
    char const* mName;
    DataModel::Objects::IConstAction* mSkin;
    DataModel::Objects::IConstAction* mOwner;
    bool mControl;
    int mSkinRuns;
    int mOwnerRuns;
  } const cases[] = {
      {"neither", nullptr, nullptr, true, 0, 0},
      {"owner's default", nullptr, &ownerAction, true, 0, 1},
      {"skin's", &skinAction, &ownerAction, true, 1, 0},
      {"plain click", &skinAction, &ownerAction, false, 0, 0},
  };
  // The skin's own action wins, and the owner's default runs only when the skin has none. The two
  // never run for the same click, and a click without Control runs neither.
  for (SCase const& c : cases)
  {
    // Both counts start from zero in each case, so the table holds the runs of a single click.
    skinRuns.mRuns = ownerRuns.mRuns = 0;
    mWidget->SetRightClickAction(c.mSkin);
    mWidget->SetDefaultRightClickAction(c.mOwner);
    target->OnLeftClick(CClick(c.mControl));
    EXPECT_EQ(c.mSkinRuns, skinRuns.mRuns) << c.mName;
    EXPECT_EQ(c.mOwnerRuns, ownerRuns.mRuns) << c.mName;
  }
  // The actions are locals and the widget outlives this test body, so it must let go of them here.
  mWidget->SetRightClickAction(nullptr);
  mWidget->SetDefaultRightClickAction(nullptr);
}

} // namespace
} // namespace CGUISkinWidgetTestUnit

namespace CGUISkinWidgetTestUnit {
namespace {

TEST_F(SkinWidget, TheThreadedTimerRunsOnlyWhileASkinWithAPriorityIsLoaded)
{
  struct SCase
  {
    char const* mPriority;
    bool mThreaded;
  } const cases[] = {{"low", false}, {"normal", true}, {"high", true}};
  for (SCase const& c : cases)
  {
    NewWidget();
    ASSERT_TRUE(Load(std::string("<SKIN refresh_priority='") + c.mPriority + "'/>")) << c.mPriority;
    // Only "low" does without the threaded timer. Destroy then has to leave it off whatever the
    // priority was.
    EXPECT_EQ(c.mThreaded, mWidget->GetThreadedTimer().IsEnabled()) << c.mPriority;
    mWidget->Destroy();
    EXPECT_FALSE(mWidget->GetThreadedTimer().IsEnabled()) << c.mPriority;
  }
  // The same value changes nothing; 1 then 2 stays on the threaded timer.
  NewWidget();
  // No skin is loaded at this point, so the calls are checked through the value that the skin data
  // holds.
  mWidget->SetRefreshPriority(0);
  EXPECT_EQ(0, mWidget->GetSkinData().GetInheritedSetting());
  mWidget->SetRefreshPriority(1);
  mWidget->SetRefreshPriority(2);
  EXPECT_EQ(2, mWidget->GetSkinData().GetInheritedSetting());
}

} // namespace
} // namespace CGUISkinWidgetTestUnit
