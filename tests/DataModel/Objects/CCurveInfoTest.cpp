/*
 * Checks descriptions of curves and surfaces, which hold axis infos, a name, a comment and a
 * default function. Without a default function of its own, a description hands out a constant
 * equal to the default of its output axis, y for curves and z for surfaces. Changes to an axis
 * travel up to the change event of the description that holds it, and the tests make sure that
 * copies have functions and event connections of their own.
 */
#include "Corvel/DataModel/Objects/CCurveInfo.h"
#include "Corvel/DataModel/Objects/CSurfaceInfo.h"

#include <memory>

#include <gtest/gtest.h>

#include "Corvel/Core/TDynamicVector.h"
#include "Corvel/Math/CConstantFunction.h"
#include "Corvel/Math/TBinaryFunction.h"
#include "Corvel/Math/TFunction.h"
#include "DataModel/TestListener.h"

using namespace Corvel::DataModel::Objects;
using Corvel::Math::IFunction;
using CorvelTest::CCountingListener;

namespace {

CParamInfo Axis(char const* name, double minimum, double maximum, double defaultValue)
{
  return CParamInfo(kParamTypeReal, name, "", "", nullptr, nullptr, minimum, maximum, defaultValue);
}

TEST(CCurveInfoTest, WithoutDefaultCurveHandsOutAConstantOfTheYDefault)
{
  CCurveInfo info("Response", "");
  EXPECT_EQ(info.GetDefaultCurve().Evaluate(123.0), 0.0);

  CParamInfo y = Axis("Gain", -24, 24, 3);
  info.SetYInfo(y);
  EXPECT_EQ(info.GetDefaultCurve().Evaluate(5.0), 3.0);
  y.SetDefault(-6);
  // The constant has to follow a second change too, after it was already handed out for a default
  // of 3.
  info.SetYInfo(y);
  EXPECT_EQ(info.GetDefaultCurve().Evaluate(5.0), -6.0);
}

TEST(CCurveInfoTest, AxisChangesReachTheInfosEvent)
{
  CCurveInfo info("Response", "");
  CCountingListener listener(info.GetChangedEvent());
  info.SetXInfo(Axis("Freq", 20, 20000, 1000));
  EXPECT_EQ(listener.GetCount(), 1);
  // Name and comment together add two events to the one from the axis.
  info.SetName("Curve");
  info.SetComment("c");
  EXPECT_EQ(listener.GetCount(), 3);
  EXPECT_STREQ(info.GetXInfo().GetName(), "Freq");
}

TEST(CCurveInfoTest, GivenDefaultCurveIsCloned)
{
  auto curve = std::make_unique<Corvel::Math::CConstantFunction>(2.0);
  CCurveInfo info("c", "", Axis("x", 0, 1, 0), Axis("y", 0, 1, 0.5), curve.get());
  // Changing the caller's curve afterwards must not show in the description, which keeps 2. The y
  // default of 0.5 plays no part, because a curve was given.
  curve->SetValue(7.0);
  EXPECT_EQ(info.GetDefaultCurve().Evaluate(0.0), 2.0);
  EXPECT_NE(&info.GetDefaultCurve(), curve.get());
  EXPECT_STREQ(info.GetYInfo().GetName(), "y");
}

TEST(CCurveInfoTest, CopiesAndCopyFrom)
{
  CCurveInfo source("Source", "comment", Axis("x", 0, 10, 1), Axis("y", 0, 5, 2),
                    &Corvel::Math::TFunction<&Corvel::Math::FunctionsLibrary::Square>::GetInstance());
  CCurveInfo copy(source);
  EXPECT_STREQ(copy.GetName(), "Source");
  EXPECT_EQ(copy.GetDefaultCurve().Evaluate(3.0), 9.0);
  EXPECT_EQ(copy.GetXInfo().GetMax(), 10.0);

  CCurveInfo target;
  CCountingListener listener(target.GetChangedEvent());
  // Name, comment, axes and curve are replaced together, yet listeners hear a single event.
  target.CopyFrom(source);
  EXPECT_EQ(listener.GetCount(), 1);
  EXPECT_STREQ(target.GetComment(), "comment");
  EXPECT_EQ(target.GetYInfo().GetMax(), 5.0);
  EXPECT_EQ(target.GetDefaultCurve().Evaluate(4.0), 16.0);

  // The copied axes still report their changes.
  target.SetYInfo(Axis("y2", 0, 1, 0));
  EXPECT_EQ(listener.GetCount(), 2);
}

TEST(CSurfaceInfoTest, WithoutDefaultSurfaceHandsOutAConstantOfTheZDefault)
{
  CSurfaceInfo info("Surface", "");
  EXPECT_EQ(info.GetDefaultSurface().Evaluate(1.0, 2.0), 0.0);
  CCountingListener listener(info.GetChangedEvent());
  info.SetZInfo(Axis("z", 0, 10, 4));
  EXPECT_EQ(listener.GetCount(), 1);
  EXPECT_EQ(info.GetDefaultSurface().Evaluate(1.0, 2.0), 4.0);
  info.SetXInfo(Axis("x", 0, 1, 0));
  info.SetYInfo(Axis("y", 0, 1, 0));
  EXPECT_EQ(listener.GetCount(), 3);
}

TEST(CSurfaceInfoTest, CopiesCloneTheDefaultSurface)
{
  CSurfaceInfo source("S", "");
  source.SetZInfo(Axis("z", 0, 10, 4));
  // The source was given no surface of its own, so the copy has to yield the constant 4 from the z
  // default.
  CSurfaceInfo copy(source);
  EXPECT_EQ(copy.GetDefaultSurface().Evaluate(0.0, 0.0), 4.0);
  EXPECT_STREQ(copy.GetZInfo().GetName(), "z");
  CSurfaceInfo assigned;
  CCountingListener listener(assigned.GetChangedEvent());
  // The target already has a listener, which stays connected and hears one event for the whole
  // replacement.
  assigned = source;
  EXPECT_EQ(listener.GetCount(), 1);
  EXPECT_EQ(assigned.GetDefaultSurface().Evaluate(0.0, 0.0), 4.0);
}

} // namespace

namespace {

// DSP filters publish their descriptions in vectors that copy elements over when they grow.
TEST(InfoVectorTest, InfosSurviveAGrowingVector)
{
  Corvel::Core::TDynamicVector<CCurveInfo> curves;
  Corvel::Core::TDynamicVector<CParamInfo> params;
  curves.SetSize(1, false);
  params.SetSize(1, false);
  curves[0].SetName("first");
  curves[0].SetYInfo(Axis("y", 0, 1, 0.25));
  params[0] = Axis("p", 0, 10, 5);
  // Growing from 1 to 5 copies the elements to new storage. The name, the constant curve of 0.25
  // and the position mapper must then belong to the copies, not to the destroyed originals.
  curves.SetSize(5, false);
  params.SetSize(5, false);
  EXPECT_STREQ(curves[0].GetName(), "first");
  EXPECT_EQ(curves[0].GetDefaultCurve().Evaluate(0.0), 0.25);
  EXPECT_STREQ(params[0].GetName(), "p");
  // 5 lies halfway in 0..10, so its position is 0.5.
  EXPECT_EQ(params[0].GetPositionMapper().ValueToPosition(5.0), 0.5);

  // Each element's axes still report to that element.
  CCountingListener listener(curves[0].GetChangedEvent());
  curves[0].SetXInfo(Axis("x", 0, 2, 1));
  EXPECT_EQ(listener.GetCount(), 1);
}

} // namespace
