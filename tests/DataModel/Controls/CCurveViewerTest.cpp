/*
 * Checks a viewer that draws a curve in positions from 0 to 1 along two configurable axes. An
 * input position is turned into x by the input range, the curve gives y, and the output range
 * turns y into a position again. Changes of the curve's value raise only the changed event, while
 * changes of the configuration raise the config event first, and a zoom its own event before both.
 * Connect moves the viewer to another curve and its axes, and gestures on the curve are relayed.
 */
#include "Corvel/DataModel/Controls/CCurveViewer.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Corvel/DataModel/Objects/CCaptureCurve.h"
#include "Corvel/Math/FunctionsLibrary.h"
#include "Corvel/Math/TFunction.h"
#include "DataModel/ParamTestSupport.h"
#include "DataModel/TestListener.h"

namespace {

using Corvel::DataModel::Controls::CCurveViewer;
using Corvel::DataModel::Objects::CCaptureCurve;
using Corvel::DataModel::Objects::CParamInfo;
using Corvel::DataModel::Objects::kParamTypeInteger;
using Corvel::DataModel::Objects::kParamTypeReal;
using CorvelTest::CCountingListener;
using CorvelTest::CEventLog;

typedef Corvel::Math::TFunction<&Corvel::Math::FunctionsLibrary::Square> CSquare;

CParamInfo MakeAxis(Corvel::DataModel::Objects::EParamType type, double minimum, double maximum)
{
  CParamInfo axis;
  axis.SetType(type);
  axis.SetMin(minimum);
  axis.SetMax(maximum);
  return axis;
}

// A curve of x² over 0..1 on both axes.
class CCurveViewerTest : public ::testing::Test
{
protected:
  // The axes and the function are in place before a test builds its viewer, so this setup raises
  // no viewer events.
  CCurveViewerTest()
  {
    mCurve.GetCurveInfo().SetXInfo(MakeAxis(kParamTypeReal, 0.0, 1.0));
    mCurve.GetCurveInfo().SetYInfo(MakeAxis(kParamTypeReal, 0.0, 1.0));
    mCurve.SetValue(CSquare());
  }

  CCaptureCurve mCurve;
};

TEST_F(CCurveViewerTest, EvaluateDrawsTheCurveInPositions)
{
  CCurveViewer viewer(&mCurve);
  EXPECT_DOUBLE_EQ(viewer.Evaluate(0.5, true), 0.25);
  EXPECT_DOUBLE_EQ(viewer.Evaluate(1.0, true), 1.0);
  viewer.GetOutputRange().SetReverse(true);
  // Reversing the output axis mirrors the position: 0.25 becomes 1 - 0.25 = 0.75.
  EXPECT_DOUBLE_EQ(viewer.Evaluate(0.5, true), 0.75);
  EXPECT_EQ(&viewer.GetCurve(), &mCurve);
}

TEST_F(CCurveViewerTest, CurveValueChangeFiresChangedOnce)
{
  CCurveViewer viewer(&mCurve);
  CEventLog log;
  log.Watch(viewer.GetChangedEvent(), "changed");
  log.Watch(viewer.GetConfigChangedEvent(), "config");
  // An equal function is set again and still reported, as the curve does not compare. No
  // configuration changed, so "config" must be absent.
  mCurve.SetValue(CSquare());
  EXPECT_EQ(log.GetLog(), (std::vector<std::string>{"changed"}));
}

TEST_F(CCurveViewerTest, ConfigurationChangesFireInOrder)
{
  CCurveViewer viewer(&mCurve);
  CEventLog log;
  log.Watch(viewer.GetChangedEvent(), "changed");
  log.Watch(viewer.GetConfigChangedEvent(), "config");
  log.Watch(viewer.GetZoomChangedEvent(), "zoom");
  viewer.GetInputRange().SetReverse(true);
  EXPECT_EQ(log.GetLog(), (std::vector<std::string>{"config", "changed"}));
  log.Clear();
  viewer.GetInputRange().SetZoom(2.0);
  // The order is part of the check: zoom listeners run first, and the general changed event closes
  // the sequence.
  EXPECT_EQ(log.GetLog(), (std::vector<std::string>{"zoom", "config", "changed"}));
  log.Clear();
  viewer.GetOutputRange().SetZoom(3.0);
  EXPECT_EQ(log.GetLog(), (std::vector<std::string>{"zoom", "config", "changed"}));
}

TEST_F(CCurveViewerTest, OrientationNotifiesOnlyAChange)
{
  CCurveViewer viewer(&mCurve);
  CEventLog log;
  log.Watch(viewer.GetChangedEvent(), "changed");
  log.Watch(viewer.GetConfigChangedEvent(), "config");
  // A new viewer is horizontal, so this sets what is already there and must stay silent.
  viewer.SetVertical(false);
  EXPECT_TRUE(log.GetLog().empty());
  viewer.SetVertical(true);
  EXPECT_TRUE(viewer.IsVertical());
  EXPECT_EQ(log.GetLog(), (std::vector<std::string>{"config", "changed"}));
}

TEST_F(CCurveViewerTest, ConnectRereadsBothAxesAndFiresChangedOnce)
{
  CCaptureCurve other;
  other.GetCurveInfo().SetXInfo(MakeAxis(kParamTypeReal, 0.0, 2.0));
  other.GetCurveInfo().SetYInfo(MakeAxis(kParamTypeReal, 0.0, 4.0));
  other.SetValue(CSquare());
  CCurveViewer viewer(&mCurve);
  CCountingListener changed(viewer.GetChangedEvent());
  viewer.Connect(&other);
  // Two axes and a function are exchanged, but listeners get a single notification.
  EXPECT_EQ(changed.GetCount(), 1);
  // The addresses are compared, not the contents: each range refers to the connected curve's own
  // axis info and not to a copy.
  EXPECT_EQ(&viewer.GetInputRange().GetParamInfo(), &other.GetInfo().GetXInfo());
  EXPECT_EQ(&viewer.GetOutputRange().GetParamInfo(), &other.GetInfo().GetYInfo());
  // x position 0.5 is x = 1, y = 1 of 0..4.
  EXPECT_DOUBLE_EQ(viewer.Evaluate(0.5, true), 0.25);
  // The former curve is no longer followed.
  mCurve.SetValue(CSquare());
  EXPECT_EQ(changed.GetCount(), 1);
  // One more event, this time from the new curve, shows that the viewer did attach to it.
  other.SetValue(CSquare());
  EXPECT_EQ(changed.GetCount(), 2);
}

TEST_F(CCurveViewerTest, RelaysTheCurvesGestures)
{
  CCurveViewer viewer(&mCurve);
  CEventLog log;
  log.Watch(viewer.GetBeginCaptureEvent(), "begin");
  log.Watch(viewer.GetEndCaptureEvent(), "end");
  mCurve.BeginCapture();
  EXPECT_TRUE(viewer.IsCaptured());
  mCurve.EndCapture();
  EXPECT_FALSE(viewer.IsCaptured());
  EXPECT_EQ(log.GetLog(), (std::vector<std::string>{"begin", "end"}));
}

TEST_F(CCurveViewerTest, AxisInfoChangesReachTheConfigurations)
{
  mCurve.GetCurveInfo().SetXInfo(MakeAxis(kParamTypeInteger, 0.0, 4.0));
  CCurveViewer viewer(&mCurve);
  // An integer axis from 0 to 4 has one position per value: 0, 1, 2, 3 and 4.
  EXPECT_EQ(viewer.GetInputRange().GetPositionsCount(), 5);
  viewer.GetInputRange().SetPositionsCount(2);
  viewer.GetOutputRange().SetPositionsCount(3);
  CCountingListener changed(viewer.GetChangedEvent());
  viewer.ResetPositionsCount();
  EXPECT_EQ(viewer.GetInputRange().GetPositionsCount(), 5);
  // The output axis is real and so has no natural count; -1 stands for continuous positions.
  EXPECT_EQ(viewer.GetOutputRange().GetPositionsCount(), -1);
  // Both counts had been overridden, and each axis reports its own reset, so changed fires twice.
  EXPECT_EQ(changed.GetCount(), 2);
}

} // namespace
