/*
 * Checks a link that moves a destination parameter towards its source over a set duration instead
 * of copying the value at once. A source change starts a move, and timer ticks then place the
 * destination by the time elapsed on the clock. Gestures are mirrored too, but their end is held
 * back until the destination arrives. The clock and the timer are driven by hand, so a test sets
 * the source, lets time pass with Advance, and compares exact positions without sleeping.
 */
#include "Corvel/DataModel/Objects/CCaptureParamTimeLink.h"

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "DataModel/ParamTestSupport.h"
#include "System/ThreadTestSupport.h"

namespace {

using Corvel::DataModel::Objects::CCaptureParam;
using Corvel::DataModel::Objects::CCaptureParamTimeLink;
using Corvel::DataModel::Objects::kParamTypeReal;
using CorvelTest::CEventLog;
using CorvelTest::SetUpParam;
using ThreadTestSupport::FakeTimerProvider;
using ThreadTestSupport::ManualClock;

// Source and destination 0..1 at 0, linked over a hand-ticked timer on a hand-driven clock.
class CCaptureParamTimeLinkTest : public ::testing::Test
{
protected:
  CCaptureParamTimeLinkTest()
  {
    SetUpParam(mSource, kParamTypeReal, 0.0, 1.0, 0.0);
    SetUpParam(mDestination, kParamTypeReal, 0.0, 1.0, 0.0);
    mLink.reset(new CCaptureParamTimeLink(&mTimer, &mSource, &mDestination));
    // Source and destination are both 0 at this point, so enabling the link starts no move and the
    // tests begin at rest.
    mLink->Enable(true);
  }

  // Lets ms pass, then runs the timer once.
  void Advance(int ms)
  {
    // The clock has to move before the tick, because the link reads the elapsed time during the
    // tick.
    mClock.AdvanceMs(ms);
    mTimer.Tick();
  }

  ManualClock mClock;
  FakeTimerProvider mTimer;
  CCaptureParam mSource;
  CCaptureParam mDestination;
  // Declared last and therefore destroyed first, while the timer and the parameters the link is
  // attached to still exist.
  std::unique_ptr<CCaptureParamTimeLink> mLink;
};

TEST_F(CCaptureParamTimeLinkTest, TickStaysRegisteredForTheLinksLife)
{
  ASSERT_EQ(mTimer.mRegistrations.size(), 1u);
  EXPECT_EQ(mTimer.mRegistrations[0].mPeriod, 50);
  EXPECT_EQ(mLink->GetRefreshTime(), 50);
  EXPECT_DOUBLE_EQ(mLink->GetDurationMs(), 250.0);
  // A long idle stretch must not drop the registration; the link gives it up in its destructor.
  Advance(1000);
  EXPECT_EQ(mTimer.mRegistrations.size(), 1u);
  mLink.reset();
  EXPECT_TRUE(mTimer.mRegistrations.empty());
}

TEST_F(CCaptureParamTimeLinkTest, MovesTheDestinationOverTheDuration)
{
  mSource.SetValue(1.0);
  EXPECT_TRUE(mLink->IsAnimating());
  EXPECT_DOUBLE_EQ(mDestination.GetValue(), 0.0);
  // The move is linear: 50 ms of the 250 ms duration cover 0.2 of the way from 0 to 1.
  const double expected[] = {0.2, 0.4, 0.6, 0.8, 1.0};
  for (int step = 0; step < 5; ++step)
  {
    Advance(50);
    EXPECT_NEAR(mDestination.GetValue(), expected[step], 1e-12) << "after " << (step + 1) * 50 << " ms";
  }
  EXPECT_FALSE(mLink->IsAnimating());
  Advance(50);
  EXPECT_DOUBLE_EQ(mDestination.GetValue(), 1.0);
}

TEST_F(CCaptureParamTimeLinkTest, LateTickReachesTheTargetAtOnce)
{
  mSource.SetValue(1.0);
  Advance(40);
  // 340 ms have now passed, more than the 250 ms duration. Progress stops at the target rather
  // than overshooting, and it follows the clock, not the number of ticks.
  Advance(300);
  EXPECT_DOUBLE_EQ(mDestination.GetValue(), 1.0);
  EXPECT_FALSE(mLink->IsAnimating());
}

TEST_F(CCaptureParamTimeLinkTest, NewSourceValueRestartsFromWhereTheDestinationIs)
{
  mSource.SetValue(1.0);
  Advance(50);
  Advance(50);
  EXPECT_NEAR(mDestination.GetValue(), 0.4, 1e-12);
  // The new move starts at 0.4 and gets the full 250 ms. After 50 ms a fifth is done, 0.4 * 0.8 =
  // 0.32; after 200 ms a fifth is left, 0.08.
  mSource.SetValue(0.0);
  Advance(50);
  EXPECT_NEAR(mDestination.GetValue(), 0.32, 1e-12);
  Advance(150);
  EXPECT_NEAR(mDestination.GetValue(), 0.08, 1e-12);
  Advance(50);
  EXPECT_DOUBLE_EQ(mDestination.GetValue(), 0.0);
}

TEST_F(CCaptureParamTimeLinkTest, GestureEndWaitsForTheDestinationToArrive)
{
  CEventLog log;
  log.Watch(mDestination.GetBeginCaptureEvent(), "begin");
  log.Watch(mDestination.GetEndCaptureEvent(), "end");
  mSource.BeginCapture();
  mSource.SetValue(1.0);
  // The source is released at once, but the destination still has its whole way to go and stays
  // captured until the tick at 250 ms.
  mSource.EndCapture();
  EXPECT_TRUE(mDestination.IsCaptured());
  Advance(200);
  EXPECT_TRUE(mDestination.IsCaptured());
  Advance(50);
  EXPECT_FALSE(mDestination.IsCaptured());
  EXPECT_EQ(log.GetLog(), (std::vector<std::string>{"begin", "end"}));
}

TEST_F(CCaptureParamTimeLinkTest, GestureWithoutMoveEndsAtOnce)
{
  mSource.BeginCapture();
  EXPECT_TRUE(mDestination.IsCaptured());
  EXPECT_TRUE(mLink->IsDestinationCaptured());
  // No move is running, so there is nothing to wait for and the end is passed on without a tick.
  mSource.EndCapture();
  EXPECT_FALSE(mDestination.IsCaptured());
}

TEST_F(CCaptureParamTimeLinkTest, LimitedDestinationKeepsThePendingGestureEnd)
{
  mDestination.GetParamInfo().SetMax(0.5);
  mSource.BeginCapture();
  mSource.SetValue(1.0);
  mSource.EndCapture();
  Advance(50);
  Advance(50);
  Advance(50);
  // After 150 ms the move stands at 0.6, which the destination's own maximum cuts to 0.5.
  EXPECT_DOUBLE_EQ(mDestination.GetValue(), 0.5);
  Advance(100);
  // At its end the move stops short of the target; the gesture end still waits.
  EXPECT_FALSE(mLink->IsAnimating());
  EXPECT_TRUE(mDestination.IsCaptured());
  // A later move that arrives ends it.
  mSource.SetValue(0.25);
  Advance(250);
  EXPECT_DOUBLE_EQ(mDestination.GetValue(), 0.25);
  EXPECT_FALSE(mDestination.IsCaptured());
}

TEST_F(CCaptureParamTimeLinkTest, ZeroDurationJumps)
{
  mSource.SetValue(1.0);
  Advance(50);
  // The destination is at 0.2 when the duration drops to zero, and the running move completes
  // inside this call. Later source changes are then written straight through, without a tick.
  mLink->SetDurationMs(0);
  EXPECT_DOUBLE_EQ(mDestination.GetValue(), 1.0);
  EXPECT_FALSE(mLink->IsAnimating());
  mSource.SetValue(0.5);
  EXPECT_DOUBLE_EQ(mDestination.GetValue(), 0.5);
  // A positive duration animates again.
  mLink->SetDurationMs(100);
  mSource.SetValue(0.0);
  Advance(50);
  // Half of the 100 ms has passed on the way from 0.5 to 0.
  EXPECT_NEAR(mDestination.GetValue(), 0.25, 1e-12);
}

TEST_F(CCaptureParamTimeLinkTest, RefreshTimeReregistersOnlyOnAChange)
{
  const int registrations = mTimer.mRegisterCalls;
  mLink->SetRefreshTime(50);
  EXPECT_EQ(mTimer.mRegisterCalls, registrations);
  mLink->SetRefreshTime(100);
  EXPECT_EQ(mTimer.mRegisterCalls, registrations + 1);
  ASSERT_EQ(mTimer.mRegistrations.size(), 1u);
  EXPECT_EQ(mTimer.mRegistrations[0].mPeriod, 100);
  // 0 ms and below would spin the timer thread: the timers' grain instead.
  mLink->SetRefreshTime(0);
  EXPECT_EQ(mLink->GetRefreshTime(), 10);
  EXPECT_EQ(mTimer.mRegistrations[0].mPeriod, 10);
  // -5 is raised to 10, which is already the period, so no new registration follows. The two
  // counted ones come from 100 and 0.
  mLink->SetRefreshTime(-5);
  EXPECT_EQ(mTimer.mRegisterCalls, registrations + 2);
}

TEST_F(CCaptureParamTimeLinkTest, DisabledOrPausedLinkDoesNotMove)
{
  mLink->Enable(false);
  mSource.SetValue(1.0);
  Advance(300);
  EXPECT_DOUBLE_EQ(mDestination.GetValue(), 0.0);
  mLink->Enable(true);  // re-synchronises, over the duration
  Advance(125);
  EXPECT_NEAR(mDestination.GetValue(), 0.5, 1e-12);
  Advance(125);
  mLink->Pause(true);
  // The change is not lost while the link is paused: after resuming, the destination still travels
  // to 0.
  mSource.SetValue(0.0);
  Advance(300);
  EXPECT_DOUBLE_EQ(mDestination.GetValue(), 1.0);
  mLink->Pause(false);
  Advance(300);
  EXPECT_DOUBLE_EQ(mDestination.GetValue(), 0.0);
}

TEST_F(CCaptureParamTimeLinkTest, DestroyedLinkEndsTheGestureItBegan)
{
  mSource.BeginCapture();
  mSource.SetValue(1.0);
  mSource.EndCapture();
  Advance(50);
  // The move is cut off at 50 ms with the gesture end still pending. The destructor has to send
  // it, or the destination would stay captured.
  mLink.reset();
  EXPECT_FALSE(mDestination.IsCaptured());
  // Has no assertion of its own: it makes the source notify after the link is gone, which would
  // call into a dead object if the link had stayed attached.
  mSource.SetValue(0.0);
}

} // namespace
