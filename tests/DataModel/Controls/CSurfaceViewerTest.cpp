/*
 * Checks how a surface viewer maps a two-input surface to normalised coordinates and how it passes
 * on the surface's events. Each test builds its own viewer on the fixture's surface, which
 * googletest creates afresh per test, so no axis setting carries over. Changes made to the surface
 * or to the viewer's axis configurations are then observed through the viewer's events, and the
 * order of those events is part of the expected result.
 */
#include "Corvel/DataModel/Controls/CSurfaceViewer.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Corvel/DataModel/Objects/CCaptureSurface.h"
#include "Corvel/Math/FunctionsLibrary.h"
#include "Corvel/Math/TBinaryFunction.h"
#include "DataModel/ParamTestSupport.h"
#include "DataModel/TestListener.h"

namespace CSurfaceViewerTestUnit {
namespace {

using Corvel::DataModel::Controls::CSurfaceViewer;
using Corvel::DataModel::Objects::CCaptureSurface;
using Corvel::DataModel::Objects::CParamInfo;
using Corvel::DataModel::Objects::kParamTypeInteger;
using Corvel::DataModel::Objects::kParamTypeReal;
using CorvelTest::CCountingListener;
using CorvelTest::CEventLog;

typedef Corvel::Math::TBinaryFunction<&Corvel::Math::FunctionsLibrary::Product> CProduct;

CParamInfo MakeAxis(Corvel::DataModel::Objects::EParamType type, double minimum, double maximum)
{
  CParamInfo axis;
  axis.SetType(type);
  axis.SetMin(minimum);
  axis.SetMax(maximum);
  return axis;
}

// The surface x * y, x over 0..2, y over 0..1, z over 0..4.
class CSurfaceViewerTest : public ::testing::Test
{
protected:
  CSurfaceViewerTest()
  {
    mSurface.GetSurfaceInfo().SetXInfo(MakeAxis(kParamTypeReal, 0.0, 2.0));
    mSurface.GetSurfaceInfo().SetYInfo(MakeAxis(kParamTypeReal, 0.0, 1.0));
    mSurface.GetSurfaceInfo().SetZInfo(MakeAxis(kParamTypeReal, 0.0, 4.0));
    mSurface.SetValue(CProduct());
  }

  CCaptureSurface mSurface;
};

TEST_F(CSurfaceViewerTest, EvaluateMapsAllThreeAxes)
{
  CSurfaceViewer viewer(&mSurface);
  // x = 1, y = 0.5: z = 0.5 of 0..4.
  EXPECT_DOUBLE_EQ(viewer.Evaluate(0.5, 0.5, true), 0.125);
  // The far corner is x = 2, y = 1, so z = 2, half of 0..4.
  EXPECT_DOUBLE_EQ(viewer.Evaluate(1.0, 1.0, true), 0.5);
  // Zooming Z lifts the same z = 2 to the top of the normalised scale. With false as the last
  // argument the result is z itself, 2.0, and the zoom has no effect on it.
  viewer.GetZConfig().SetZoom(4.0);
  EXPECT_DOUBLE_EQ(viewer.Evaluate(1.0, 1.0, true), 1.0);
  EXPECT_DOUBLE_EQ(viewer.Evaluate(1.0, 1.0, false), 2.0);
  EXPECT_EQ(&viewer.GetSurface(), &mSurface);
}

TEST_F(CSurfaceViewerTest, EventsFollowValueAndConfigurations)
{
  CSurfaceViewer viewer(&mSurface);
  CEventLog log;
  log.Watch(viewer.GetChangedEvent(), "changed");
  log.Watch(viewer.GetConfigChangedEvent(), "config");
  log.Watch(viewer.GetZoomChangedEvent(), "zoom");
  // The fixture has already set this same function; setting it again still counts as a change.
  mSurface.SetValue(CProduct());
  EXPECT_EQ(log.GetLog(), (std::vector<std::string>{"changed"}));
  log.Clear();
  viewer.GetYConfig().SetZoom(2.0);
  // A zoom change reports the most specific event first and the general one last. Reversing an
  // axis, below, takes the same path without the zoom event.
  EXPECT_EQ(log.GetLog(), (std::vector<std::string>{"zoom", "config", "changed"}));
  log.Clear();
  viewer.GetZConfig().SetReverse(true);
  EXPECT_EQ(log.GetLog(), (std::vector<std::string>{"config", "changed"}));
}

TEST_F(CSurfaceViewerTest, SetSurfaceRereadsTheAxesAndFiresChangedOnce)
{
  CCaptureSurface other;
  other.GetSurfaceInfo().SetXInfo(MakeAxis(kParamTypeInteger, 0.0, 3.0));
  CSurfaceViewer viewer(&mSurface);
  CCountingListener changed(viewer.GetChangedEvent());
  viewer.Connect(&other);
  // Three axes are read again, yet listeners hear of it once.
  EXPECT_EQ(changed.GetCount(), 1);
  // An integer axis over 0..3 has the positions 0, 1, 2 and 3.
  EXPECT_EQ(viewer.GetXConfig().GetPositionsCount(), 4);
  EXPECT_EQ(&viewer.GetZConfig().GetParamInfo(), &other.GetInfo().GetZInfo());
  // The former surface must no longer reach the viewer's listeners, so the count stays at 1.
  mSurface.SetValue(CProduct());
  EXPECT_EQ(changed.GetCount(), 1);
  // An explicit count overrides the one derived from the axis until the reset brings the derived 4
  // back.
  viewer.GetXConfig().SetPositionsCount(2);
  viewer.ResetPositionsCount();
  EXPECT_EQ(viewer.GetXConfig().GetPositionsCount(), 4);
}

TEST_F(CSurfaceViewerTest, RelaysTheSurfacesGestures)
{
  CSurfaceViewer viewer(&mSurface);
  CEventLog log;
  log.Watch(viewer.GetBeginCaptureEvent(), "begin");
  log.Watch(viewer.GetEndCaptureEvent(), "end");
  mSurface.BeginCapture();
  EXPECT_TRUE(viewer.IsCaptured());
  mSurface.EndCapture();
  EXPECT_EQ(log.GetLog(), (std::vector<std::string>{"begin", "end"}));
}

} // namespace
} // namespace CSurfaceViewerTestUnit
