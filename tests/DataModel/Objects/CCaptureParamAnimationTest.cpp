/*
 * Checks a parameter that stands in front of a target and moves it gradually. Setting the
 * animation's value stores the destination at once, while the target travels there in a straight
 * line as the timer ticks. Disabled, it writes straight to the target; a value written to the
 * target by someone else becomes the animation's own value and the start of the next move. Time
 * passes only through Advance, so each intermediate value can be calculated exactly.
 */
#include "Corvel/DataModel/Objects/CCaptureParamAnimation.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "DataModel/ParamTestSupport.h"
#include "DataModel/TestListener.h"
#include "System/ThreadTestSupport.h"

namespace {

using Corvel::DataModel::Objects::CCaptureParam;
using Corvel::DataModel::Objects::CCaptureParamAnimation;
using Corvel::DataModel::Objects::kParamTypeReal;
using CorvelTest::CCountingListener;
using CorvelTest::CEventLog;
using CorvelTest::SetUpParam;
using ThreadTestSupport::FakeTimerProvider;
using ThreadTestSupport::ManualClock;

// A target 0..10 at 2, animated over a hand-ticked timer on a hand-driven clock.
class CCaptureParamAnimationTest : public ::testing::Test
{
protected:
  CCaptureParamAnimationTest() { SetUpParam(mTarget, kParamTypeReal, 0.0, 10.0, 2.0); }

  // The clock moves before the tick, because a tick at an unchanged time would find no progress to
  // apply.
  void Advance(int ms)
  {
    mClock.AdvanceMs(ms);
    mTimer.Tick();
  }

  // Clock, timer and target are fixture members, so they outlive the animation that each test
  // builds on them.
  ManualClock mClock;
  FakeTimerProvider mTimer;
  CCaptureParam mTarget;
};

TEST_F(CCaptureParamAnimationTest, TakesValueAndDescriptionOfTheTarget)
{
  mTarget.GetParamInfo().SetName("Gain");
  CCaptureParamAnimation animation(&mTimer, &mTarget);
  EXPECT_DOUBLE_EQ(animation.GetValue(), 2.0);
  EXPECT_STREQ(animation.GetInfo().GetName(), "Gain");
  EXPECT_DOUBLE_EQ(animation.GetInfo().GetMax(), 10.0);
  EXPECT_TRUE(animation.IsEnabled());
  EXPECT_FALSE(animation.IsCaptured());
  EXPECT_EQ(animation.GetRefreshTime(), 50);
  // A later change of the target's range shows through, so the description is followed and not
  // copied once.
  mTarget.GetParamInfo().SetMax(20.0);
  EXPECT_DOUBLE_EQ(animation.GetInfo().GetMax(), 20.0);
}

TEST_F(CCaptureParamAnimationTest, WithoutTargetIsARealParameterWithEmptyDescription)
{
  CCaptureParamAnimation animation(&mTimer, nullptr);
  EXPECT_EQ(animation.GetInfo().GetType(), kParamTypeReal);
  animation.SetValue(3.0);
  EXPECT_DOUBLE_EQ(animation.GetValue(), 3.0);
  // Ticking past the whole duration has no target to write to; the test only requires that this
  // runs through.
  Advance(300);
}

TEST_F(CCaptureParamAnimationTest, SetValueMovesTheTargetOverTheDuration)
{
  CCaptureParamAnimation animation(&mTimer, &mTarget);
  CCountingListener changed(animation.GetValueChangedEvent());
  animation.SetValue(7.0);
  EXPECT_EQ(changed.GetCount(), 1);
  EXPECT_DOUBLE_EQ(mTarget.GetValue(), 2.0);
  Advance(50);
  // The default duration is 250 ms, so after 50 ms a fifth of the way from 2 to 7 is done: 2 + 5 *
  // 50 / 250 = 3.
  EXPECT_NEAR(mTarget.GetValue(), 3.0, 1e-12);
  // The animation's value stays where it is going.
  EXPECT_DOUBLE_EQ(animation.GetValue(), 7.0);
  Advance(200);
  EXPECT_DOUBLE_EQ(mTarget.GetValue(), 7.0);
  // The value changed once, when it was set; the steps of the target on its way are not reported
  // as changes of the animation.
  EXPECT_EQ(changed.GetCount(), 1);
}

TEST_F(CCaptureParamAnimationTest, DisabledAnimationMovesAtOnce)
{
  CCaptureParamAnimation animation(&mTimer, &mTarget);
  CCountingListener enableChanged(animation.GetEnableChangedEvent());
  animation.Enable(false);
  animation.Enable(false);
  EXPECT_EQ(enableChanged.GetCount(), 1);
  animation.SetValue(5.0);
  EXPECT_DOUBLE_EQ(mTarget.GetValue(), 5.0);
  animation.Enable(true);
  animation.SetValue(6.0);
  // Enabled again, the set value waits for the next tick. At 125 of 250 ms the target is halfway
  // between 5 and 6.
  EXPECT_DOUBLE_EQ(mTarget.GetValue(), 5.0);
  Advance(125);
  EXPECT_NEAR(mTarget.GetValue(), 5.5, 1e-12);
}

TEST_F(CCaptureParamAnimationTest, DurationAppliesWhileEnabled)
{
  CCaptureParamAnimation animation(&mTimer, &mTarget);
  animation.SetDurationMs(100);
  animation.SetValue(4.0);
  Advance(50);
  EXPECT_NEAR(mTarget.GetValue(), 3.0, 1e-12);
  Advance(50);
  EXPECT_DOUBLE_EQ(mTarget.GetValue(), 4.0);
  // Disabled, the duration is remembered for later.
  animation.Enable(false);
  animation.SetDurationMs(500);
  animation.SetValue(8.0);
  EXPECT_DOUBLE_EQ(mTarget.GetValue(), 8.0);
  animation.Enable(true);
  animation.SetValue(3.0);
  Advance(100);
  // The 500 ms set while disabled now apply: from 8 towards 3, a fifth of the time gives 8 - 5 *
  // 100 / 500 = 7.
  EXPECT_NEAR(mTarget.GetValue(), 7.0, 1e-12);
}

TEST_F(CCaptureParamAnimationTest, AnotherWriterMovesTheStartingPoint)
{
  CCaptureParamAnimation animation(&mTimer, &mTarget);
  mTarget.SetValue(9.0);
  EXPECT_DOUBLE_EQ(animation.GetValue(), 9.0);
  // The foreign value stands: no tick pulls the target back to the 2 it had before. The next move
  // starts from 9, so halfway to 4 it is at 6.5.
  Advance(300);
  EXPECT_DOUBLE_EQ(mTarget.GetValue(), 9.0);
  animation.SetValue(4.0);
  Advance(125);
  EXPECT_NEAR(mTarget.GetValue(), 6.5, 1e-12);
}

TEST_F(CCaptureParamAnimationTest, GestureEndWaitsForTheTarget)
{
  CCaptureParamAnimation animation(&mTimer, &mTarget);
  CEventLog log;
  log.Watch(animation.GetBeginCaptureEvent(), "animation begin");
  log.Watch(animation.GetEndCaptureEvent(), "animation end");
  log.Watch(mTarget.GetBeginCaptureEvent(), "target begin");
  log.Watch(mTarget.GetEndCaptureEvent(), "target end");
  animation.BeginCapture();
  // Begins do not nest: the second one adds no event, and a single EndCapture is enough to release
  // the animation.
  animation.BeginCapture();
  animation.SetValue(10.0);
  animation.EndCapture();
  EXPECT_FALSE(animation.IsCaptured());
  EXPECT_TRUE(mTarget.IsCaptured());
  // The target stays captured until the move to 10 is complete, so every step written to it falls
  // inside its gesture.
  Advance(250);
  EXPECT_FALSE(mTarget.IsCaptured());
  // The mover listens to the animation since Connect, before the log.
  EXPECT_EQ(log.GetLog(), (std::vector<std::string>{"target begin", "animation begin", "animation end", "target end"}));
}

TEST_F(CCaptureParamAnimationTest, DisconnectLetsGoOfTheTarget)
{
  CCaptureParamAnimation animation(&mTimer, &mTarget);
  animation.Disconnect();
  mTarget.SetValue(5.0);
  // Disconnecting keeps the last value and stops both directions: the target's 5 is not taken
  // over, and the 1 set next never reaches the target.
  EXPECT_DOUBLE_EQ(animation.GetValue(), 2.0);
  animation.SetValue(1.0);
  Advance(300);
  EXPECT_DOUBLE_EQ(mTarget.GetValue(), 5.0);
  // Connecting again starts from the target's value.
  animation.Connect(&mTarget);
  EXPECT_DOUBLE_EQ(animation.GetValue(), 5.0);
  // Connecting to null acts as a disconnect: the value stays 5 and the target's later 6 is
  // ignored.
  animation.Connect(nullptr);
  mTarget.SetValue(6.0);
  EXPECT_DOUBLE_EQ(animation.GetValue(), 5.0);
}

TEST_F(CCaptureParamAnimationTest, PauseAndRefreshGoToTheMover)
{
  CCaptureParamAnimation animation(&mTimer, &mTarget);
  animation.SetRefreshTime(100);
  EXPECT_EQ(animation.GetRefreshTime(), 100);
  animation.Pause(true);
  EXPECT_TRUE(animation.GetMover().IsPaused());
  animation.SetValue(8.0);
  // Paused, the target does not move even though more than the full duration passes. The
  // destination is kept, and after resuming the move is completed.
  Advance(300);
  EXPECT_DOUBLE_EQ(mTarget.GetValue(), 2.0);
  animation.Pause(false);
  Advance(300);
  EXPECT_DOUBLE_EQ(mTarget.GetValue(), 8.0);
}

} // namespace
