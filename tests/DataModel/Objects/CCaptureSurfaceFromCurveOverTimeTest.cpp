/*
 * Checks a recorder that turns a curve into a surface by sampling it over time. Each timer tick
 * appends a copy of the curve to a history, and the surface is read with the time in seconds, zero
 * or negative, and a position on the curve's x axis. Where no sample exists, the surface shows the
 * default of the curve's y axis. Changes to the duration, the refresh time or the curve's axes
 * reach the recorder's description, and the tests count the notifications they cause.
 */
#include "Corvel/DataModel/Objects/CCaptureSurfaceFromCurveOverTime.h"

#include <memory>

#include <gtest/gtest.h>

#include "Corvel/DataModel/Objects/CCaptureCurve.h"
#include "Corvel/Math/CConstantFunction.h"
#include "DataModel/TestListener.h"
#include "System/ThreadTestSupport.h"

namespace {

using Corvel::DataModel::Objects::CCaptureCurve;
using Corvel::DataModel::Objects::CCaptureSurfaceFromCurveOverTime;
using Corvel::DataModel::Objects::CParamInfo;
using Corvel::DataModel::Objects::kParamTypeReal;
using Corvel::Math::CConstantFunction;
using CorvelTest::CCountingListener;
using ThreadTestSupport::FakeTimerProvider;
using ThreadTestSupport::ManualClock;

CParamInfo MakeAxis(char const* name, double minimum, double maximum, double defaultValue)
{
  CParamInfo axis;
  axis.SetType(kParamTypeReal);
  axis.SetName(name);
  axis.SetMin(minimum);
  axis.SetMax(maximum);
  axis.SetDefault(defaultValue);
  return axis;
}

// A spectrum-like curve (frequency to level) recorded over a hand-ticked timer on a hand-driven clock.
class CCaptureSurfaceFromCurveOverTimeTest : public ::testing::Test
{
protected:
  CCaptureSurfaceFromCurveOverTimeTest()
  {
    mCurve.GetCurveInfo().SetXInfo(MakeAxis("frequency", 20.0, 20000.0, 1000.0));
    mCurve.GetCurveInfo().SetYInfo(MakeAxis("level", -60.0, 0.0, -60.0));
    // A constant curve has the same level at every frequency, so the results below depend on time
    // alone.
    mCurve.SetValue(CConstantFunction(-10.0));
    mRecorder.reset(new CCaptureSurfaceFromCurveOverTime(&mCurve, &mTimer));
  }

  ManualClock mClock;
  FakeTimerProvider mTimer;
  CCaptureCurve mCurve;
  // Declared last, so it is destroyed while the curve and the timer it uses still exist.
  std::unique_ptr<CCaptureSurfaceFromCurveOverTime> mRecorder;
};

TEST_F(CCaptureSurfaceFromCurveOverTimeTest, DescribesTimeAndTheCurvesAxes)
{
  ASSERT_EQ(mTimer.mRegistrations.size(), 1u);
  EXPECT_EQ(mTimer.mRegistrations[0].mPeriod, 100);
  // 10 s at one curve per 100 ms make 100 curves; the capacity is the next power of two.
  EXPECT_EQ(mRecorder->GetHistory().GetCapacity(), 128);  // 100 curves
  EXPECT_STREQ(mRecorder->GetInfo().GetXInfo().GetName(), "time");
  EXPECT_STREQ(mRecorder->GetInfo().GetXInfo().GetUnit(), "s");
  EXPECT_DOUBLE_EQ(mRecorder->GetInfo().GetXInfo().GetMin(), -10.0);
  EXPECT_STREQ(mRecorder->GetInfo().GetYInfo().GetName(), "frequency");
  EXPECT_STREQ(mRecorder->GetInfo().GetZInfo().GetName(), "level");
  // Without samples the surface is the curve's default level.
  EXPECT_DOUBLE_EQ(mRecorder->GetValue().Evaluate(0.0, 1000.0), -60.0);
}

TEST_F(CCaptureSurfaceFromCurveOverTimeTest, RecordsCopiesOfTheCurve)
{
  CCountingListener changed(mRecorder->GetValueChangedEvent());
  mTimer.Tick();
  mClock.AdvanceMs(100);
  // The sample already taken must keep its -10, which shows that the history holds copies and not
  // references to the curve.
  mCurve.SetValue(CConstantFunction(-20.0));
  mTimer.Tick();
  EXPECT_EQ(changed.GetCount(), 2);
  EXPECT_DOUBLE_EQ(mRecorder->GetValue().Evaluate(0.0, 500.0), -20.0);
  // Halfway between the samples at -0.1 s and 0 s the levels are interpolated: the mean of -10 and
  // -20 is -15.
  EXPECT_DOUBLE_EQ(mRecorder->GetValue().Evaluate(-0.05, 500.0), -15.0);
  EXPECT_DOUBLE_EQ(mRecorder->GetValue().Evaluate(-0.1, 500.0), -10.0);
  // Five seconds back lies before the oldest sample, so the default level is returned instead of
  // extending the -10.
  EXPECT_DOUBLE_EQ(mRecorder->GetValue().Evaluate(-5.0, 500.0), -60.0);
}

TEST_F(CCaptureSurfaceFromCurveOverTimeTest, PausedRecorderAppendsNothing)
{
  mRecorder->SetPaused(true);
  mTimer.Tick();
  EXPECT_EQ(mRecorder->GetHistory().GetPointsCount(), 0);
  mRecorder->SetPaused(false);
  mTimer.Tick();
  EXPECT_EQ(mRecorder->GetHistory().GetPointsCount(), 1);
}

TEST_F(CCaptureSurfaceFromCurveOverTimeTest, SettingsClearTheHistoryAndNotify)
{
  mTimer.Tick();
  CCountingListener changed(mRecorder->GetValueChangedEvent());
  // A new duration changes the time axis, so the old samples are dropped. The listener hears of it
  // once.
  mRecorder->SetDurationMs(2000);
  EXPECT_EQ(changed.GetCount(), 1);
  EXPECT_EQ(mRecorder->GetHistory().GetPointsCount(), 0);
  EXPECT_DOUBLE_EQ(mRecorder->GetInfo().GetXInfo().GetMin(), -2.0);
  // Zero is raised to 10 ms. The 2000 ms duration then needs 200 curves, which gives a capacity of
  // 256.
  mRecorder->SetRefreshTime(0);
  EXPECT_EQ(mTimer.mRegistrations[0].mPeriod, 10);
  EXPECT_EQ(mRecorder->GetHistory().GetCapacity(), 256);  // 200 curves
}

TEST_F(CCaptureSurfaceFromCurveOverTimeTest, CurveChangesAndDisconnect)
{
  CCountingListener changed(mRecorder->GetValueChangedEvent());
  mCurve.GetCurveInfo().SetYInfo(MakeAxis("gain", -24.0, 24.0, 0.0));
  EXPECT_STREQ(mRecorder->GetInfo().GetZInfo().GetName(), "gain");
  EXPECT_DOUBLE_EQ(mRecorder->GetValue().Evaluate(0.0, 1000.0), 0.0);
  mRecorder->Disconnect();
  // The one notification comes from the new y axis; disconnecting adds none and keeps the last
  // description.
  EXPECT_EQ(changed.GetCount(), 1);
  mTimer.Tick();
  EXPECT_EQ(mRecorder->GetHistory().GetPointsCount(), 0);
  mCurve.GetCurveInfo().SetYInfo(MakeAxis("level", -60.0, 0.0, -60.0));
  EXPECT_STREQ(mRecorder->GetInfo().GetZInfo().GetName(), "gain");
  // Connecting again reads the axes afresh, so the change missed in the meantime takes effect and
  // is announced: the empty surface moves from 0 to -60.
  mRecorder->SetCurve(&mCurve);
  EXPECT_EQ(changed.GetCount(), 2);
  EXPECT_DOUBLE_EQ(mRecorder->GetValue().Evaluate(0.0, 1000.0), -60.0);
}

} // namespace
