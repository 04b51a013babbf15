/*
 * Checks a control that edits a parameter through a position from 0 to 1. A write is limited,
 * snapped to the position count if there is one, and converted to a value in the parameter's
 * range; the control's own position then follows from the parameter. Disabling blocks writes but
 * not gestures. The control ends a gesture it began itself when it is destroyed or connected
 * elsewhere, and fine mode temporarily multiplies the number of positions.
 */
#include "Corvel/DataModel/Controls/CParamControl.h"

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "DataModel/ParamTestSupport.h"
#include "DataModel/TestListener.h"

namespace {

using Corvel::DataModel::Controls::CParamControl;
using Corvel::DataModel::Objects::CCaptureParam;
using Corvel::DataModel::Objects::kParamTypeInteger;
using Corvel::DataModel::Objects::kParamTypeReal;
using CorvelTest::CCountingListener;
using CorvelTest::CEventLog;
using CorvelTest::SetUpParam;

class CParamControlTest : public ::testing::Test
{
protected:
  // The numbers are minimum 0, maximum 10, value 0 and default 4. Value and default differ so that
  // a reset is visible.
  CParamControlTest() { SetUpParam(mParam, kParamTypeReal, 0.0, 10.0, 0.0, 4.0); }

  CCaptureParam mParam;
};

TEST_F(CParamControlTest, StartsEnabledWithItsDefaults)
{
  CParamControl control(&mParam);
  EXPECT_TRUE(control.IsEnabled());
  EXPECT_EQ(control.GetParam(), &mParam);
  EXPECT_DOUBLE_EQ(control.GetStepMultiplier(), 5.0);
  EXPECT_EQ(control.GetFineRatio(), 10);
  EXPECT_FALSE(control.IsFineMode());
  EXPECT_FALSE(control.IsCaptured());
}

struct PositionCase
{
  double mPosition;
  double mValue;
};

TEST_F(CParamControlTest, SetPositionWritesTheValueOfTheLimitedPosition)
{
  CParamControl control(&mParam);
  // Positions outside 0..1 are limited before conversion: 1.5 counts as 1 and gives 10, -1 counts
  // as 0 and gives 0. The last row leaves the parameter at 10 for the check after the loop.
  const PositionCase cases[] = {{0.25, 2.5}, {1.5, 10.0}, {-1.0, 0.0}, {1.0, 10.0}};
  for (PositionCase const& c : cases)
  {
    control.SetPosition(c.mPosition);
    EXPECT_DOUBLE_EQ(mParam.GetValue(), c.mValue) << "position " << c.mPosition;
    // The control's position follows through the parameter.
    EXPECT_DOUBLE_EQ(control.GetPosition(), c.mValue / 10.0) << "position " << c.mPosition;
  }
  // Not a number is no position.
  control.SetPosition(std::nan(""));
  // The 10 left by the last row is still there, so the write was dropped and not limited to one of
  // the ends.
  EXPECT_DOUBLE_EQ(mParam.GetValue(), 10.0);
}

TEST_F(CParamControlTest, DisabledControlIgnoresWritesButNotGestures)
{
  CParamControl control(&mParam);
  CCountingListener enableChanged(control.GetEnableChangedEvent());
  control.Enable(false);
  // Repeating the same state raises no second event.
  control.Enable(false);
  EXPECT_EQ(enableChanged.GetCount(), 1);
  control.SetPosition(0.5);
  control.ResetToDefault();
  // Neither the position 0.5, which would give 5, nor the default 4 got through.
  EXPECT_DOUBLE_EQ(mParam.GetValue(), 0.0);
  control.BeginCapture();
  // The gesture still reaches the parameter while the control is disabled, so a begin and its end
  // stay paired whatever the enabled state does in between.
  EXPECT_TRUE(mParam.IsCaptured());
  control.EndCapture();
  control.Enable(true);
  control.ResetToDefault();
  EXPECT_DOUBLE_EQ(mParam.GetValue(), 4.0);
}

TEST_F(CParamControlTest, GestureIsBracketedOnce)
{
  CParamControl control(&mParam);
  CEventLog log;
  log.Watch(control.GetBeginCaptureEvent(), "control begin");
  log.Watch(control.GetEndCaptureEvent(), "control end");
  log.Watch(mParam.GetBeginCaptureEvent(), "param begin");
  log.Watch(mParam.GetEndCaptureEvent(), "param end");
  control.EndCapture();  // no gesture: nothing
  control.BeginCapture();
  control.BeginCapture();
  EXPECT_TRUE(control.IsCaptured());
  control.EndCapture();
  control.EndCapture();
  // The log fixes the order as well as the number: the control's event comes before the
  // parameter's, at the begin and at the end.
  EXPECT_EQ(log.GetLog(),
            (std::vector<std::string>{"control begin", "param begin", "control end", "param end"}));
}

TEST_F(CParamControlTest, OwnGestureIsIndependentOfTheParameterMirror)
{
  CParamControl control(&mParam);
  mParam.BeginCapture();  // another control or the host
  // Three states are involved: the parameter's own, the control's own gesture, and this mirror of
  // the parameter's. A gesture begun elsewhere raises the mirror only, not the control's own
  // state.
  EXPECT_TRUE(control.GetParamCapture().IsCaptured());
  EXPECT_FALSE(control.IsCaptured());
  mParam.EndCapture();
  // A position capture goes the other way: it raises the mirror without starting a gesture on the
  // parameter.
  control.BeginPositionCapture();
  EXPECT_TRUE(control.GetParamCapture().IsCaptured());
  EXPECT_FALSE(mParam.IsCaptured());
  control.EndPositionCapture();
  EXPECT_FALSE(control.GetParamCapture().IsCaptured());
}

TEST_F(CParamControlTest, DestroyedInMidGestureEndsTheGestureItBegan)
{
  auto control = std::make_unique<CParamControl>(&mParam);
  CCountingListener ends(mParam.GetEndCaptureEvent());
  control->BeginCapture();
  // Without an end from the destructor, the parameter would stay captured with nobody left to
  // release it.
  control.reset();
  EXPECT_FALSE(mParam.IsCaptured());
  EXPECT_EQ(ends.GetCount(), 1);
  // A gesture begun by someone else is left alone.
  mParam.BeginCapture();
  {
    CParamControl bystander(&mParam);
  }
  // The destructor ends only a gesture that its own control began; bystander never began one.
  EXPECT_TRUE(mParam.IsCaptured());
}

TEST_F(CParamControlTest, ConnectInMidGestureEndsTheGestureOnTheFormerParameter)
{
  CCaptureParam other;
  SetUpParam(other, kParamTypeReal, 0.0, 1.0, 0.5);
  CParamControl control(&mParam);
  control.BeginCapture();
  // The gesture has to end on the former parameter before the switch, because a later EndCapture
  // would go to the new one.
  control.Connect(&other);
  EXPECT_FALSE(mParam.IsCaptured());
  EXPECT_FALSE(control.IsCaptured());
  EXPECT_EQ(control.GetParam(), &other);
  // The position is reread from the new parameter: 0.5 in a range of 0..1.
  EXPECT_DOUBLE_EQ(control.GetPosition(), 0.5);
  control.SetPosition(0.25);
  EXPECT_DOUBLE_EQ(other.GetValue(), 0.25);
  EXPECT_DOUBLE_EQ(mParam.GetValue(), 0.0);
}

TEST_F(CParamControlTest, FineModeMultipliesTheRealPositions)
{
  CParamControl control(&mParam);
  control.SetPositionsCount(11);
  CCountingListener configChanged(control.GetConfigChangedEvent());
  control.SetFineMode(true);
  EXPECT_TRUE(control.IsFineMode());
  // Eleven positions are ten steps. The ratio of 10 splits each step in ten, so there are 10 * 10
  // + 1 = 101 positions with both ends kept.
  EXPECT_EQ(control.GetPositionsCount(), 101);
  EXPECT_EQ(configChanged.GetCount(), 1);
  control.SetFineMode(false);
  EXPECT_EQ(control.GetPositionsCount(), 11);
  EXPECT_EQ(configChanged.GetCount(), 1);  // leaving fine mode is silent
}

TEST_F(CParamControlTest, ContinuousPositionsIgnoreFineMode)
{
  CParamControl control(&mParam);
  control.SetFineMode(true);
  EXPECT_TRUE(control.IsFineMode());
  // Fine mode is on, but continuous positions have no steps to divide, so the count stays -1.
  EXPECT_EQ(control.GetPositionsCount(), -1);
}

TEST(CParamControl, DiscreteParameterCannotEnterFineMode)
{
  CCaptureParam param;
  SetUpParam(param, kParamTypeInteger, 0.0, 10.0, 3.0);
  CParamControl control(&param);
  EXPECT_EQ(control.GetPositionsCount(), 11);
  control.SetFineMode(true);
  // An integer parameter has nothing between its 11 values, so the request is refused and the mode
  // stays off.
  EXPECT_FALSE(control.IsFineMode());
  EXPECT_EQ(control.GetPositionsCount(), 11);
}

TEST_F(CParamControlTest, FineRatioChangesApplyAtOnce)
{
  CParamControl control(&mParam);
  control.SetFineRatio(0);
  // A ratio below 1 is raised to 1, which leaves the steps undivided.
  EXPECT_EQ(control.GetFineRatio(), 1);
  control.SetFineRatio(10);
  control.SetPositionsCount(11);
  control.SetFineMode(true);
  control.SetFineRatio(4);
  EXPECT_TRUE(control.IsFineMode());
  EXPECT_EQ(control.GetFineRatio(), 4);
  // The new ratio applies while fine mode is on, and to the original 10 steps, not to the 101
  // positions in force: 10 * 4 + 1 = 41.
  EXPECT_EQ(control.GetPositionsCount(), 41);
  // A count beyond 32 bits refuses fine mode.
  control.SetFineMode(false);
  // With the ratio of 4, this would need (2^30 - 1) * 4 + 1 = 4294967293 positions, above the int
  // limit of 2147483647.
  control.SetPositionsCount(1 << 30);
  control.SetFineMode(true);
  EXPECT_FALSE(control.IsFineMode());
  EXPECT_EQ(control.GetPositionsCount(), 1 << 30);
}

TEST_F(CParamControlTest, FinePositionsQuantiseTheWrites)
{
  CParamControl control(&mParam);
  control.SetPositionsCount(11);
  control.SetPosition(0.33);
  // Eleven positions lie 0.1 apart, so 0.33 snaps to 0.3 and gives 3.0. In fine mode they lie 0.01
  // apart, 0.33 is itself a position, and the same write gives 3.3.
  EXPECT_DOUBLE_EQ(mParam.GetValue(), 3.0);
  control.SetFineMode(true);
  control.SetPosition(0.33);
  EXPECT_DOUBLE_EQ(mParam.GetValue(), 3.3);
}

} // namespace
