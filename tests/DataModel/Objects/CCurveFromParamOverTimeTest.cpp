/*
 * Checks a recorder that samples a parameter on timer ticks and offers the recent samples as a
 * curve over time, with now at x = 0 and the past at negative seconds. The tests drive it by hand:
 * they move the clock, set the parameter and then tick the timer, and the sample is taken at the
 * tick, not at the parameter change. They then read the curve, the stored points, the axis
 * descriptions and the timer's registrations.
 */
#include "Corvel/DataModel/Objects/CCurveFromParamOverTime.h"

#include <memory>

#include <gtest/gtest.h>

#include "DataModel/ParamTestSupport.h"
#include "DataModel/TestListener.h"
#include "System/ThreadTestSupport.h"

namespace {

using Corvel::DataModel::Objects::CCaptureParam;
using Corvel::DataModel::Objects::CCurveFromParamOverTime;
using Corvel::DataModel::Objects::kParamTypeReal;
using CorvelTest::CCountingListener;
using CorvelTest::SetUpParam;
using ThreadTestSupport::FakeTimerProvider;
using ThreadTestSupport::ManualClock;

// A parameter 0..100 recorded over a hand-ticked timer on a hand-driven clock.
class CCurveFromParamOverTimeTest : public ::testing::Test
{
protected:
  CCurveFromParamOverTimeTest()
  {
    SetUpParam(mParam, kParamTypeReal, 0.0, 100.0, 0.0, 7.0);
    mRecorder.reset(new CCurveFromParamOverTime(&mParam, &mTimer));
  }

  // Runs count ticks period ms apart; before each tick the parameter takes value (seconds since the
  // first of them, times 10).
  void RunRamp(int count, int period)
  {
    for (int i = 0; i < count; ++i)
    {
      // The first tick comes without moving the clock, so count ticks span (count - 1) * period
      // ms.
      if (i > 0)
        mClock.AdvanceMs(period);
      mParam.SetValue(i * period * 0.01);
      mTimer.Tick();
    }
  }

  ManualClock mClock;
  FakeTimerProvider mTimer;
  CCaptureParam mParam;
  // Declared last so that it is destroyed first, while the parameter and timer it points to still
  // exist.
  std::unique_ptr<CCurveFromParamOverTime> mRecorder;
};

TEST_F(CCurveFromParamOverTimeTest, StartsWithTenSecondsAtFiftyMilliseconds)
{
  ASSERT_EQ(mTimer.mRegistrations.size(), 1u);
  EXPECT_EQ(mTimer.mRegistrations[0].mPeriod, 50);
  EXPECT_EQ(mRecorder->GetRefreshTime(), 50);
  // 10 s / 50 ms gives 200 samples, and the capacity is the next power of two.
  EXPECT_EQ(mRecorder->GetHistory().GetCapacity(), 256);  // 200 samples
  EXPECT_DOUBLE_EQ(mRecorder->GetInfo().GetXInfo().GetMin(), -10.0);
  EXPECT_FALSE(mRecorder->IsCaptured());
  EXPECT_FALSE(mRecorder->IsPaused());
}

TEST_F(CCurveFromParamOverTimeTest, DescribesTimeAndTheParameter)
{
  mParam.GetParamInfo().SetName("Level");
  mParam.GetParamInfo().SetUnit("dB");
  mRecorder->SetDurationMs(5000);
  EXPECT_EQ(mRecorder->GetHistory().GetCapacity(), 128);  // 100 samples
  Corvel::DataModel::Objects::IConstParamInfo const& x = mRecorder->GetInfo().GetXInfo();
  EXPECT_STREQ(x.GetName(), "time");
  EXPECT_STREQ(x.GetUnit(), "s");
  EXPECT_EQ(x.GetType(), kParamTypeReal);
  EXPECT_DOUBLE_EQ(x.GetMin(), -5.0);
  EXPECT_DOUBLE_EQ(x.GetMax(), 0.0);
  EXPECT_DOUBLE_EQ(x.GetDefault(), 0.0);
  Corvel::DataModel::Objects::IConstParamInfo const& y = mRecorder->GetInfo().GetYInfo();
  EXPECT_STREQ(y.GetName(), "Level");
  EXPECT_STREQ(y.GetUnit(), "dB");
  EXPECT_DOUBLE_EQ(y.GetMax(), 100.0);
  // Without samples the curve is the parameter's default.
  EXPECT_DOUBLE_EQ(mRecorder->GetValue().Evaluate(0.0), 7.0);
}

TEST_F(CCurveFromParamOverTimeTest, RecordsTheRecentHistory)
{
  mRecorder->SetDurationMs(5000);
  CCountingListener changed(mRecorder->GetValueChangedEvent());
  // The ramp ends at 60, so x = -5 is second 1 with value 10. x = -2.525 is second 3.475, halfway
  // between the samples 34.5 and 35, which gives 34.75 by linear interpolation.
  RunRamp(121, 50);  // 6 s
  EXPECT_EQ(changed.GetCount(), 121);
  EXPECT_DOUBLE_EQ(mRecorder->GetValue().Evaluate(0.0), 60.0);
  EXPECT_NEAR(mRecorder->GetValue().Evaluate(-5.0), 10.0, 1e-9);
  EXPECT_NEAR(mRecorder->GetValue().Evaluate(-2.525), 34.75, 1e-9);
}

TEST_F(CCurveFromParamOverTimeTest, PauseLeavesAStraightLine)
{
  mRecorder->SetDurationMs(5000);
  mParam.SetValue(10.0);
  mTimer.Tick();
  // Ticks go on while paused but store nothing and fire nothing, so the sample of 10 stays the
  // last point for the next second.
  mRecorder->SetPaused(true);
  EXPECT_TRUE(mRecorder->IsPaused());
  CCountingListener changed(mRecorder->GetValueChangedEvent());
  for (int i = 0; i < 20; ++i)
  {
    mClock.AdvanceMs(50);
    mParam.SetValue(50.0 + i);
    mTimer.Tick();
  }
  EXPECT_EQ(changed.GetCount(), 0);
  EXPECT_EQ(mRecorder->GetHistory().GetPointsCount(), 1);
  mRecorder->SetPaused(false);
  mParam.SetValue(30.0);
  mTimer.Tick();  // 1 s after the first sample
  EXPECT_DOUBLE_EQ(mRecorder->GetValue().Evaluate(0.0), 30.0);
  // The line runs from 10 at x = -1 to 30 at x = 0, so it is 20 halfway and 25 at -0.25; the
  // values set during the pause leave no trace.
  EXPECT_DOUBLE_EQ(mRecorder->GetValue().Evaluate(-0.5), 20.0);
  EXPECT_DOUBLE_EQ(mRecorder->GetValue().Evaluate(-0.25), 25.0);
}

TEST_F(CCurveFromParamOverTimeTest, ShortRefreshPeriodsUseTheTimersGrain)
{
  const int periods[] = {0, -10, 1};
  for (int period : periods)
  {
    // Zero, negative and too short periods are raised to 10 ms, and the getter reports the raised
    // value. A single registration remains, so the old one is replaced rather than joined by
    // another.
    mRecorder->SetRefreshTime(period);
    ASSERT_EQ(mTimer.mRegistrations.size(), 1u) << period;
    EXPECT_EQ(mTimer.mRegistrations[0].mPeriod, 10) << period;
    EXPECT_EQ(mRecorder->GetRefreshTime(), 10) << period;
    EXPECT_EQ(mRecorder->GetHistory().GetCapacity(), 1024) << period;  // 10 s at 10 ms
  }
  mRecorder->SetRefreshTime(100);
  EXPECT_EQ(mTimer.mRegistrations[0].mPeriod, 100);
  EXPECT_EQ(mRecorder->GetHistory().GetCapacity(), 128);
}

TEST_F(CCurveFromParamOverTimeTest, ChangingDurationOrPeriodClearsTheHistory)
{
  RunRamp(5, 50);
  EXPECT_EQ(mRecorder->GetHistory().GetPointsCount(), 5);
  // Setting the period it already has still clears the points.
  mRecorder->SetRefreshTime(50);
  EXPECT_EQ(mRecorder->GetHistory().GetPointsCount(), 0);
  RunRamp(2, 50);
  mRecorder->SetDurationMs(2000);
  EXPECT_EQ(mRecorder->GetHistory().GetPointsCount(), 0);
  // A negative duration counts as zero, so the time axis does not start at a positive time.
  mRecorder->SetDurationMs(-100);
  EXPECT_DOUBLE_EQ(mRecorder->GetInfo().GetXInfo().GetMin(), 0.0);
}

TEST_F(CCurveFromParamOverTimeTest, StampsKeepTheirResolutionAfterDays)
{
  // 432,000,000 ms still fits a 32-bit int. At 432,000 s a float steps by about 0.03 s and would
  // merge two stamps 10 ms apart; the midpoint value 1.5 shows that they stay distinct.
  mClock.AdvanceMs(5 * 24 * 3600 * 1000);
  mParam.SetValue(1.0);
  mTimer.Tick();
  mClock.AdvanceMs(10);
  mParam.SetValue(2.0);
  mTimer.Tick();
  EXPECT_EQ(mRecorder->GetHistory().GetPointsCount(), 2);
  EXPECT_NEAR(mRecorder->GetValue().Evaluate(-0.005), 1.5, 1e-6);
}

TEST_F(CCurveFromParamOverTimeTest, FollowsTheParametersDescription)
{
  mParam.GetParamInfo().SetDefault(3.0);
  EXPECT_DOUBLE_EQ(mRecorder->GetValue().Evaluate(0.0), 3.0);
  mParam.GetParamInfo().SetMax(50.0);
  EXPECT_DOUBLE_EQ(mRecorder->GetInfo().GetYInfo().GetMax(), 50.0);
}

TEST_F(CCurveFromParamOverTimeTest, DisconnectStopsTheRecording)
{
  CCountingListener changed(mRecorder->GetValueChangedEvent());
  mRecorder->Disconnect();
  mTimer.Tick();
  EXPECT_EQ(changed.GetCount(), 0);
  EXPECT_DOUBLE_EQ(mRecorder->GetValue().Evaluate(0.0), 0.0);
  // The former parameter's description is no longer followed.
  mParam.GetParamInfo().SetMax(50.0);
  EXPECT_DOUBLE_EQ(mRecorder->GetInfo().GetYInfo().GetMax(), 100.0);
  // Reconnecting takes over the current description, including the maximum set meanwhile, without
  // firing the value event.
  mRecorder->SetParam(&mParam);
  EXPECT_EQ(changed.GetCount(), 0);
  EXPECT_DOUBLE_EQ(mRecorder->GetInfo().GetYInfo().GetMax(), 50.0);
  mTimer.Tick();
  EXPECT_EQ(changed.GetCount(), 1);
}

TEST_F(CCurveFromParamOverTimeTest, DestructionUnregistersTheTick)
{
  mRecorder.reset();
  EXPECT_TRUE(mTimer.mRegistrations.empty());
  // The parameter outlives the recorder here, so this change must not reach a listener inside the
  // destroyed object.
  mParam.GetParamInfo().SetMax(50.0);
}

} // namespace
