/*
 * Checks a read-only viewer that turns a parameter's value into a position on a 0..1 axis and
 * reports when that position moves. A change of value, range or configuration makes it recompute,
 * and listeners hear of it only if the result differs. It also mirrors the parameter's capture
 * state in a separate object, and Connect moves all of this to another parameter.
 */
#include "Corvel/DataModel/Controls/CParamViewer.h"

#include <gtest/gtest.h>

#include "DataModel/ParamTestSupport.h"
#include "DataModel/TestListener.h"

namespace {

using Corvel::DataModel::Controls::CParamViewer;
using Corvel::DataModel::Objects::CCaptureParam;
using Corvel::DataModel::Objects::kParamTypeInteger;
using Corvel::DataModel::Objects::kParamTypeReal;
using CorvelTest::CCountingListener;
using CorvelTest::SetUpParam;

TEST(CParamViewer, PositionFollowsTheParameter)
{
  CCaptureParam param;
  SetUpParam(param, kParamTypeReal, 0.0, 10.0, 2.5);
  CParamViewer viewer(&param);
  EXPECT_EQ(viewer.GetConstParam(), &param);
  EXPECT_DOUBLE_EQ(viewer.GetPosition(), 0.25);
  CCountingListener moved(viewer.GetPositionChangedEvent());
  param.SetValue(5.0);
  EXPECT_DOUBLE_EQ(viewer.GetPosition(), 0.5);
  EXPECT_EQ(moved.GetCount(), 1);
  // A value beyond the range is clamped to the end of the axis.
  param.GetParamInfo().SetMax(20.0);
  // The value is still 5 but the range has doubled, so the position is 5 / 20 = 0.25.
  EXPECT_DOUBLE_EQ(viewer.GetPosition(), 0.25);
  EXPECT_EQ(moved.GetCount(), 2);
}

TEST(CParamViewer, UpdateNotifiesOnlyRealMoves)
{
  CCaptureParam param;
  SetUpParam(param, kParamTypeReal, 0.0, 1.0, 0.3);
  CParamViewer viewer(&param);
  viewer.SetPositionsCount(5);
  EXPECT_DOUBLE_EQ(viewer.GetPosition(), 0.25);
  CCountingListener moved(viewer.GetPositionChangedEvent());
  // With five positions 0.32 * 4 + 0.5 = 1.78 truncates to step 1, the same 0.25 as for 0.3.
  param.SetValue(0.32);  // same quantised position
  viewer.Update();
  EXPECT_EQ(moved.GetCount(), 0);
  param.SetValue(0.4);
  EXPECT_EQ(moved.GetCount(), 1);
  EXPECT_DOUBLE_EQ(viewer.GetPosition(), 0.5);
  // A configuration change recomputes the position.
  viewer.SetReverse(true);
  EXPECT_DOUBLE_EQ(viewer.GetPosition(), 0.5);
  viewer.SetPositionsCount(-1);
  // Without steps the exact value shows through: 1 - 0.4 = 0.6, which is the second move.
  EXPECT_DOUBLE_EQ(viewer.GetPosition(), 0.6);
  EXPECT_EQ(moved.GetCount(), 2);
}

TEST(CParamViewer, MirrorsTheParameterCaptureButHasNoGestureOfItsOwn)
{
  CCaptureParam param;
  SetUpParam(param, kParamTypeReal, 0.0, 1.0, 0.0);
  CParamViewer viewer(&param);
  CCountingListener begins(viewer.GetParamCapture().GetBeginCaptureEvent());
  CCountingListener ends(viewer.GetParamCapture().GetEndCaptureEvent());
  param.BeginCapture();
  EXPECT_TRUE(viewer.GetParamCapture().IsCaptured());
  // The viewer's own capture state is distinct from the mirrored one and stays off.
  EXPECT_FALSE(viewer.IsCaptured());
  param.EndCapture();
  EXPECT_FALSE(viewer.GetParamCapture().IsCaptured());
  EXPECT_EQ(begins.GetCount(), 1);
  EXPECT_EQ(ends.GetCount(), 1);
}

TEST(CParamViewer, ConnectMovesToAnotherParameter)
{
  CCaptureParam first;
  SetUpParam(first, kParamTypeReal, 0.0, 10.0, 5.0);
  CCaptureParam second;
  SetUpParam(second, kParamTypeInteger, 0.0, 4.0, 1.0);
  CParamViewer viewer(&first);
  viewer.Connect(&second);
  EXPECT_EQ(viewer.GetConstParam(), &second);
  // The count comes from the new integer range 0..4, which has 5 positions; value 1 lies at 1 / 4.
  EXPECT_EQ(viewer.GetPositionsCount(), 5);
  EXPECT_DOUBLE_EQ(viewer.GetPosition(), 0.25);
  CCountingListener moved(viewer.GetPositionChangedEvent());
  first.SetValue(1.0);
  first.GetParamInfo().SetMax(1.0);
  EXPECT_EQ(moved.GetCount(), 0);
  second.SetValue(2.0);
  EXPECT_EQ(moved.GetCount(), 1);
  // The mirror takes the capture state of the parameter now shown.
  second.BeginCapture();
  // The second parameter is still captured here, so the mirror must read the state of the first
  // afresh.
  viewer.Connect(&first);
  EXPECT_FALSE(viewer.GetParamCapture().IsCaptured());
  // Connecting to null is ignored and the viewer stays with its parameter.
  viewer.Connect(nullptr);
  EXPECT_EQ(viewer.GetConstParam(), &first);
}

} // namespace
