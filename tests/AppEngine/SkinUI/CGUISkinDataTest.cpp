/*
 * Exercises the skin data object through capture gestures, release and unloading. The fixture
 * builds it on manual timers, a queueing invoker and a recording log, and counts its begin and end
 * events with two listeners. Captures driven by the tests overlap their gestures, which the skin
 * data must merge into one. Disconnect and Unload are tested as separate steps: the first releases
 * the model, cells and widgets and runs the release commands, the second deletes the cells and
 * widgets and clears the font list.
 */
#include "Corvel/AppEngine/SkinUI/CGUISkinData.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "AppEngine/ModelTestSupport.h"
#include "AppEngine/SkinUI/SkinUITestSupport.h"
#include "Corvel/Core/CEventProvider.h"
#include "Corvel/Core/TCommand.h"
#include "Corvel/GUI/CLightWidget.h"
#include "Corvel/Layout/CGroupLayoutCell.h"

namespace CGUISkinDataTestUnit {
namespace {

using namespace Corvel;
using AppEngine::CGUISkinData;

// A capture whose gestures the test drives.
class CTestCapture : public Core::IConstCapture
{
public:
  Core::IEventProvider& GetBeginCaptureEvent() override { return mBegin; }
  Core::IEventProvider& GetEndCaptureEvent() override { return mEnd; }
  bool IsCaptured() const override { return mCaptured; }
  void Begin()
  {
    // The state changes before the event is sent, so a listener that asks IsCaptured during the
    // call gets the new answer. End keeps the same order.
    mCaptured = true;
    mBegin.Notify();
  }
  void End()
  {
    mCaptured = false;
    mEnd.Notify();
  }

private:
  Core::CEventProvider mBegin;
  Core::CEventProvider mEnd;
  bool mCaptured = false;
};

struct SCounter
{
  void Count() { ++mCount; }
  int mCount = 0;
};

class SkinData : public ::testing::Test
{
protected:
  SkinData()
      : mSkin(&mTimers, &mInvoker, &mLog), mBeginListener(&mBegins, &SCounter::Count),
        mEndListener(&mEnds, &SCounter::Count)
  {
    mSkin.GetBeginCaptureEvent().AddListener(&mBeginListener);
    mSkin.GetEndCaptureEvent().AddListener(&mEndListener);
  }
  ~SkinData() override
  {
    // The listeners are declared after mSkin and so are destroyed before it. They are taken off
    // here, while both sides still exist.
    mSkin.GetBeginCaptureEvent().RemoveAllListenersOf(&mBeginListener);
    mSkin.GetEndCaptureEvent().RemoveAllListenersOf(&mEndListener);
  }

  AppEngine::Testing::CRecordingLog mLog;
  AppEngine::Testing::CManualTimers mTimers;
  AppEngine::Testing::CQueueInvoker mInvoker;
  // Declared after the log, timers and invoker whose addresses it receives, so it is built after
  // them and destroyed before them.
  CGUISkinData mSkin;
  SCounter mBegins;
  SCounter mEnds;
  Core::TCommand<SCounter> mBeginListener;
  Core::TCommand<SCounter> mEndListener;
};

// The count of running gestures goes 0, 1, 2, 1, 0. Only the step from 0 to 1 sends a begin event
// and only the step from 1 to 0 an end event, whichever capture finishes first.
TEST_F(SkinData, TwoCapturesFireBeginAtTheFirstBeginAndEndAtTheLastEnd)
{
  struct SOrder
  {
    char const* mName;
    bool mFirstEndsFirst;
  };
  const SOrder orders[] = {{"first ends first", true}, {"second ends first", false}};
  for (SOrder const& order : orders)
  {
    SCOPED_TRACE(order.mName);
    CTestCapture a;
    CTestCapture b;
    mSkin.AddCapture(&a);
    mSkin.AddCapture(&b);
    // Both orders use the same fixture, so the totals of the first pass must not count in the
    // second.
    mBegins.mCount = mEnds.mCount = 0;
    a.Begin();
    b.Begin();
    EXPECT_EQ(1, mBegins.mCount);
    EXPECT_TRUE(mSkin.IsCaptured());
    (order.mFirstEndsFirst ? a : b).End();
    EXPECT_EQ(0, mEnds.mCount);
    (order.mFirstEndsFirst ? b : a).End();
    EXPECT_EQ(1, mBegins.mCount);
    EXPECT_EQ(1, mEnds.mCount);
    EXPECT_FALSE(mSkin.IsCaptured());
    // An end without a gesture is ignored.
    a.End();
    EXPECT_EQ(1, mEnds.mCount);
    EXPECT_EQ(0, mSkin.GetCaptureCount());
    // The captures live only for this pass and must be unregistered before they are destroyed.
    mSkin.RemoveCapture(&a);
    mSkin.RemoveCapture(&b);
  }
}

TEST_F(SkinData, UnloadInsideAGestureResetsTheCounterWithoutAnEndEvent)
{
  CTestCapture capture;
  mSkin.AddCapture(&capture);
  capture.Begin();
  ASSERT_TRUE(mSkin.IsCaptured());
  mSkin.Unload();
  EXPECT_FALSE(mSkin.IsCaptured());
  EXPECT_EQ(0, mEnds.mCount);
  // The capture is no longer listened to.
  capture.End();
  // A new gesture would raise the count to 1 if a listener were left on the capture.
  capture.Begin();
  EXPECT_EQ(0, mSkin.GetCaptureCount());
}

TEST_F(SkinData, ACaptureAddedTwiceAndRemovedOnceKeepsNoRegistration)
{
  CTestCapture capture;
  mSkin.AddCapture(&capture);
  mSkin.AddCapture(&capture);
  capture.Begin();
  EXPECT_EQ(2, mSkin.GetCaptureCount());  // each addition listens again
  capture.End();
  // One removal drops both registrations. With one left, the next Begin would bring the count to 1
  // and send a second begin event.
  mSkin.RemoveCapture(&capture);
  capture.Begin();
  EXPECT_EQ(0, mSkin.GetCaptureCount());
  EXPECT_EQ(1, mBegins.mCount);
  capture.End();
}

// Records, when run, what the skin data had already done to the model, the cell and the light widget.
class CProbeCommand : public Core::ICommand
{
public:
  CProbeCommand(std::vector<std::string>& record, AppEngine::ISkinModel& model, Layout::ILayoutCell& cell,
                GUI::ILightWidget& widget, char const* name)
      : mRecord(record), mModel(model), mCell(cell), mWidget(widget), mName(name)
  {
  }
  void Execute() override
  {
    // Runs inside Disconnect and reads the cell and the widget through references, so both must
    // still be alive, though already detached.
    mRecord.push_back(mName + (mModel.IsEnabled() ? " model-enabled" : " model-released") +
                      (mCell.HasParent() ? " cell-attached" : " cell-detached") +
                      (mCell.IsLayoutEnabled() ? " layout-on" : " layout-off") +
                      (mWidget.GetParent() != nullptr ? " widget-attached" : " widget-detached"));
  }

private:
  std::vector<std::string>& mRecord;
  AppEngine::ISkinModel& mModel;
  Layout::ILayoutCell& mCell;
  GUI::ILightWidget& mWidget;
  std::string mName;
};

TEST_F(SkinData, ReleaseCommandsRunOnceAtDisconnectAfterTheModelCellsAndWidgetsWereReleased)
{
  Layout::CGroupLayoutCell parentCell(0, 0, 0, 0, 0, 1);
  AppEngine::Testing::CPlainLightWidget parentWidget;
  Layout::CGroupLayoutCell* const cell = new Layout::CGroupLayoutCell(0, 0, 0, 0, 0, 1);
  parentCell.AddCell(cell, nullptr, 0);
  // Layout, model and parents start in the state opposite to the expected one, so each word in the
  // record proves a change made by Disconnect.
  cell->EnableLayout(true);
  GUI::CLightWidget* const widget = new AppEngine::Testing::CPlainLightWidget();
  parentWidget.AddChild(widget, 0);
  mSkin.AddRootCell(cell);
  mSkin.AddLightWidget(widget);
  mSkin.GetModel().Enable(true);

  std::vector<std::string> record;
  mSkin.AddReleaseCommand(new CProbeCommand(record, mSkin.GetModel(), *cell, *widget, "first"));
  mSkin.AddReleaseCommand(new CProbeCommand(record, mSkin.GetModel(), *cell, *widget, "second"));
  mSkin.Disconnect();
  EXPECT_EQ((std::vector<std::string>{
                "first model-released cell-detached layout-off widget-detached",
                "second model-released cell-detached layout-off widget-detached"}),
            record);
  // The commands are used up by the first call, so a second Disconnect adds nothing and the record
  // stays at two entries.
  mSkin.Disconnect();
  EXPECT_EQ(2u, record.size());
  mSkin.Unload();  // deletes the cell and the widget
}

TEST_F(SkinData, FontFilesStayListedUntilUnload)
{
  mSkin.AddFontFile("fonts/a.ttf");
  mSkin.AddFontFile("fonts/b.ttf");
  mSkin.Disconnect();
  // Asserted, because the next line reads the first entry.
  ASSERT_EQ(2u, mSkin.GetFontFiles().size());
  EXPECT_STREQ("fonts/a.ttf", mSkin.GetFontFiles()[0].GetText());
  mSkin.Unload();
  EXPECT_TRUE(mSkin.GetFontFiles().empty());
}

} // namespace
} // namespace CGUISkinDataTestUnit
