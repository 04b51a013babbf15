/*
 * Checks parameters whose value is computed: a curve evaluated at one input parameter, or a
 * surface evaluated at two. A change of any source is passed on as a value change, and overlapping
 * gestures on the sources are merged into one gesture of the computed parameter. Its description
 * is the output axis of the curve or surface, whose default value is also what it reads while an
 * input is absent. Sources are borrowed by pointer, so they must outlive the parameter or be
 * detached first.
 */
#include "Corvel/DataModel/Objects/CCaptureCurveValueParam.h"
#include "Corvel/DataModel/Objects/CCaptureSurfaceValueParam.h"

#include <gtest/gtest.h>

#include "Corvel/DataModel/Objects/CCaptureCurve.h"
#include "Corvel/DataModel/Objects/CCaptureParam.h"
#include "Corvel/DataModel/Objects/CCaptureSurface.h"
#include "Corvel/Math/CConstantFunction.h"
#include "Corvel/Math/TBinaryFunction.h"
#include "Corvel/Math/TFunction.h"
#include "DataModel/TestListener.h"

using namespace Corvel::DataModel::Objects;
using namespace Corvel::Math;
using CorvelTest::CCountingListener;

namespace {

// y = a * x + b.
class CLinear : public CConstantFunction
{
public:
  CLinear(double a, double b) : mA(a), mB(b) {}
  double Evaluate(double x) const override { return mA * x + mB; }
  // The curve keeps a clone of what it is given, so this has to carry the slope and offset over;
  // the base class knows neither.
  IFunction* Clone() const override { return new CLinear(mA, mB); }

private:
  double mA;
  double mB;
};

class CCurveValueParamTest : public ::testing::Test
{
protected:
  // Sets up an input of 3 and the curve 2 * x, which makes 6. The range is widened before the
  // value is set, so that the inputs used below, up to 50, lie inside it. The Y axis gets the
  // default 1.5, a number none of the evaluated results share.
  CCurveValueParamTest()
  {
    mX.GetParamInfo().SetMax(100.0);
    mX.SetValue(3.0);
    mCurve.SetValue(CLinear(2.0, 0.0));
    CParamInfo y(kParamTypeReal, "Gain", "dB", "", nullptr, nullptr, -10.0, 10.0, 1.5);
    mCurve.GetCurveInfo().SetYInfo(y);
  }

  // As fixture members the sources outlive the computed parameter, which each test creates as a
  // local.
  CCaptureParam mX;
  CCaptureCurve mCurve;
};

TEST_F(CCurveValueParamTest, FollowsTheCurveAndTheInput)
{
  CCaptureCurveValueParam param(&mCurve, &mX);
  CCountingListener changed(param.GetValueChangedEvent());
  EXPECT_EQ(param.GetValue(), 6.0);
  mX.SetValue(4.0);
  EXPECT_EQ(changed.GetCount(), 1);
  EXPECT_EQ(param.GetValue(), 8.0);
  mCurve.SetValue(CLinear(1.0, 1.0));
  EXPECT_EQ(changed.GetCount(), 2);
  // Input 4 with the new curve 1 * x + 1 gives 5; replacing the curve notifies just as moving the
  // input did.
  EXPECT_EQ(param.GetValue(), 5.0);
}

TEST_F(CCurveValueParamTest, IsNotClampedToItsDescription)
{
  CCaptureCurveValueParam param(&mCurve, &mX);
  mX.SetValue(50.0);
  // 2 * 50 = 100 is returned as it is, although the Y axis ends at 10.
  EXPECT_EQ(param.GetValue(), 100.0);
}

TEST_F(CCurveValueParamTest, DescriptionIsTheCurvesYAxisAndFollowsIt)
{
  CCaptureCurveValueParam param(&mCurve, &mX);
  EXPECT_STREQ(param.GetInfo().GetName(), "Gain");
  EXPECT_STREQ(param.GetInfo().GetUnit(), "dB");
  EXPECT_EQ(param.GetInfo().GetMax(), 10.0);
  CParamInfo y(kParamTypeReal, "Level", "%", "", nullptr, nullptr, 0.0, 100.0, 50.0);
  // Replaces the axis after the parameter was built. The new name and maximum are visible at once,
  // so the description is not a copy made at construction.
  mCurve.GetCurveInfo().SetYInfo(y);
  EXPECT_STREQ(param.GetInfo().GetName(), "Level");
  EXPECT_EQ(param.GetInfo().GetMax(), 100.0);
}

TEST_F(CCurveValueParamTest, WithoutSourcesReadsTheDefault)
{
  CCaptureCurveValueParam param(&mCurve, nullptr);
  EXPECT_EQ(param.GetValue(), 1.5);
  param.SetXParam(&mX);
  EXPECT_EQ(param.GetValue(), 6.0);
  // Disconnect brings back the default of 1.5 yet leaves the description in place, so the name is
  // still "Gain". Only a parameter that never had a curve reads 0.
  param.Disconnect();
  EXPECT_EQ(param.GetValue(), 1.5);
  EXPECT_STREQ(param.GetInfo().GetName(), "Gain");
  CCaptureCurveValueParam empty;
  EXPECT_EQ(empty.GetValue(), 0.0);
}

TEST_F(CCurveValueParamTest, OneGestureAcrossOverlappingSourceGestures)
{
  CCaptureCurveValueParam param(&mCurve, &mX);
  CCountingListener begins(param.GetBeginCaptureEvent());
  CCountingListener ends(param.GetEndCaptureEvent());
  mX.BeginCapture();
  EXPECT_EQ(begins.GetCount(), 1);
  mCurve.BeginCapture();
  // The input ends its gesture while the curve is still held, so the end is not passed on. It
  // follows when the last captured source lets go.
  mX.EndCapture();
  EXPECT_TRUE(param.IsCaptured());
  EXPECT_EQ(ends.GetCount(), 0);
  mCurve.EndCapture();
  EXPECT_FALSE(param.IsCaptured());
  EXPECT_EQ(begins.GetCount(), 1);
  EXPECT_EQ(ends.GetCount(), 1);
}

TEST_F(CCurveValueParamTest, DetachedInputIsForgotten)
{
  CCaptureCurveValueParam param(&mCurve, &mX);
  CCountingListener changed(param.GetValueChangedEvent());
  CCountingListener begins(param.GetBeginCaptureEvent());
  param.SetXParam(nullptr);
  mX.SetValue(7.0);
  mX.BeginCapture();
  mX.EndCapture();
  // Not even the detaching itself notifies, although it changes the value from 6 to the default
  // 1.5.
  EXPECT_EQ(changed.GetCount(), 0);
  EXPECT_EQ(begins.GetCount(), 0);
  EXPECT_EQ(param.GetValue(), 1.5);
}

TEST_F(CCurveValueParamTest, DetachingACapturedSourceEndsTheGesture)
{
  CCaptureCurveValueParam param(&mCurve, &mX);
  CCountingListener ends(param.GetEndCaptureEvent());
  mX.BeginCapture();
  CCaptureParam other;
  // The old input is still captured and its end will no longer be heard, so the exchange itself
  // has to end the gesture. Its late EndCapture must then not produce a second end.
  param.SetXParam(&other);
  EXPECT_FALSE(param.IsCaptured());
  EXPECT_EQ(ends.GetCount(), 1);
  mX.EndCapture();
  EXPECT_EQ(ends.GetCount(), 1);
  // The replacement input was declared after the parameter and is therefore destroyed before it,
  // so it has to be released here.
  param.Disconnect();
}

TEST(CSurfaceValueParamTest, EvaluatesTheSurfaceAtBothInputs)
{
  CCaptureParam x;
  CCaptureParam y;
  x.GetParamInfo().SetMax(10.0);
  y.GetParamInfo().SetMax(10.0);
  x.SetValue(2.0);
  y.SetValue(5.0);
  CCaptureSurface surface;
  // The product makes both inputs visible in the result: 2 * 5 = 10 first, then 2 * 3 = 6 after Y
  // moves.
  surface.SetValue(TBinaryFunction<&FunctionsLibrary::Product>::GetInstance());
  CParamInfo z(kParamTypeReal, "Z", "", "", nullptr, nullptr, 0.0, 100.0, 7.0);
  surface.GetSurfaceInfo().SetZInfo(z);

  CCaptureSurfaceValueParam param(&surface, &x, &y);
  EXPECT_EQ(param.GetValue(), 10.0);
  EXPECT_STREQ(param.GetInfo().GetName(), "Z");

  CCountingListener changed(param.GetValueChangedEvent());
  CCountingListener begins(param.GetBeginCaptureEvent());
  CCountingListener ends(param.GetEndCaptureEvent());
  y.SetValue(3.0);
  EXPECT_EQ(param.GetValue(), 6.0);
  EXPECT_EQ(changed.GetCount(), 1);
  x.BeginCapture();
  y.BeginCapture();
  surface.BeginCapture();
  x.EndCapture();
  y.EndCapture();
  // Three sources were held at once and this is the last to let go, so one begin and one end are
  // reported in all.
  surface.EndCapture();
  EXPECT_EQ(begins.GetCount(), 1);
  EXPECT_EQ(ends.GetCount(), 1);

  param.SetYParam(nullptr);
  // With one of the two inputs gone the surface is not evaluated; the Z axis default is read
  // instead.
  EXPECT_EQ(param.GetValue(), 7.0);
}

TEST(CSurfaceValueParamTest, SameInputTwice)
{
  CCaptureParam x;
  x.GetParamInfo().SetMax(10.0);
  x.SetValue(3.0);
  CCaptureSurface surface;
  surface.SetValue(TBinaryFunction<&FunctionsLibrary::Product>::GetInstance());
  CCaptureSurfaceValueParam param(&surface, &x, &x);
  EXPECT_EQ(param.GetValue(), 9.0);
  CCountingListener changed(param.GetValueChangedEvent());
  // The same parameter serves both inputs, 3 * 3 = 9. Detaching it as Y must leave its
  // subscription as X alone, and the next change must arrive once, not twice or never.
  param.SetYParam(nullptr);
  x.SetValue(4.0);
  EXPECT_EQ(changed.GetCount(), 1);
}

} // namespace
