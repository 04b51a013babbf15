/*
 * Checks the model elements that create parameters, curves, surfaces, strings, properties,
 * histories and animators. Each test loads a small model text through CModelBuild, looks objects
 * up by id and compares their ranges and values, or the errors and warnings collected in the
 * build's log. Whether an element creates anything depends on its name being referenced, so tests
 * that pass false to Load add the names they need beforehand.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "AppEngine/ModelBuildTestSupport.h"
#include "Corvel/DataModel/Objects/CCaptureParamAnimation.h"
#include "Corvel/DataModel/Objects/CCaptureSurfaceFromCurveOverTime.h"
#include "Corvel/DataModel/Objects/CCurveFromParamOverTime.h"

namespace Corvel {
namespace AppEngine {
namespace ValueElementsTestUnit {
namespace {

using namespace DataModel::Objects;
using Testing::CModelBuild;

// Messages are compared as whole lists, so their number, order and wording all count.
typedef std::vector<std::string> Texts;

// The histories h and s are referenced only through their paused objects, which has to be enough
// to create them. Their sources p and c are named directly.
TEST(ValueElementsTest, HistoryWithoutDurationKeepsFiveSecondsAndPausedReadsOne)
{
  CModelBuild build;
  build.mModel.GetReferencedNames().AddName("p");
  build.mModel.GetReferencedNames().AddName("h.paused");
  build.mModel.GetReferencedNames().AddName("s.paused");
  build.mModel.GetReferencedNames().AddName("c");
  // With false, only the names added above count as referenced; tests that leave the argument out
  // find their objects without adding any.
  ASSERT_TRUE(build.Load("<MODEL><PARAM id='p' max='2'/><CURVE_FROM_PARAM_OVER_TIME id='h' param_id='p' paused='true'/>"
                         "<CURVE id='c'/><SURFACE_FROM_CURVE_OVER_TIME id='s' curve_id='c' paused='true'/></MODEL>",
                         false));
  IConstCaptureCurve* const history = build.Find<IConstCaptureCurve>("h");
  ASSERT_NE(nullptr, history);
  IConstParamInfo const& time = history->GetInfo().GetXInfo();
  EXPECT_STREQ("time", time.GetName());
  EXPECT_STREQ("s", time.GetUnit());
  // The time axis is in seconds and ends at 0, so the default of five seconds starts at -5.
  EXPECT_EQ(-5.0, time.GetMin());
  EXPECT_EQ(0.0, time.GetMax());
  EXPECT_EQ(2.0, history->GetInfo().GetYInfo().GetMax()) << "connected to p";
  for (char const* name : {"h.paused", "s.paused"})
  {
    ICaptureParam* const paused = build.Find<ICaptureParam>(name);
    ASSERT_NE(nullptr, paused) << name;
    EXPECT_EQ(1.0, paused->GetValue()) << name;
    EXPECT_EQ(1.0, paused->GetInfo().GetDefault()) << name;
    EXPECT_EQ("paused", CModelBuild::Text(paused->GetInfo(), 1.0)) << name;
    EXPECT_EQ("running", CModelBuild::Text(paused->GetInfo(), 0.0)) << name;
  }
  EXPECT_NE(nullptr, build.Find<IConstCaptureSurface>("s")) << "referenced through s.paused";
  // Writing 0 to the published object has to reach the history itself, which is then asked
  // directly.
  build.Find<ICaptureParam>("h.paused")->SetValue(0.0);
  EXPECT_FALSE(dynamic_cast<CCurveFromParamOverTime*>(history)->IsPaused());
}

// A skin asking for a history of billions of samples gets the default duration and a warning.
TEST(ValueElementsTest, HistoriesBeyondTheBoundKeepTheDefaultDuration)
{
  CModelBuild build;
  ASSERT_TRUE(build.Load("<MODEL><PARAM id='p'/><CURVE id='c'/>"
                         "<CURVE_FROM_PARAM_OVER_TIME id='h' param_id='p' duration_ms='2000000000'"
                         " refresh_time_ms='1'/>"
                         "<SURFACE_FROM_CURVE_OVER_TIME id='s' curve_id='c' duration_ms='2000000000'"
                         " refresh_time_ms='1'/>"
                         "<CURVE_FROM_PARAM_OVER_TIME id='ok' param_id='p' duration_ms='1000000'/>"
                         "<SURFACE_FROM_CURVE_OVER_TIME id='ok2' curve_id='c' duration_ms='1000000'/>"
                         "</MODEL>"));
  // The rejected duration leaves the default five seconds in place, and the load still succeeds.
  EXPECT_EQ(-5.0, build.Find<IConstCaptureCurve>("h")->GetInfo().GetXInfo().GetMin());
  EXPECT_EQ(-5.0, build.Find<IConstCaptureSurface>("s")->GetInfo().GetXInfo().GetMin());
  // Durations are given in milliseconds but the axis is in seconds: 1000000 ms becomes -1000.
  EXPECT_EQ(-1000.0, build.Find<IConstCaptureCurve>("ok")->GetInfo().GetXInfo().GetMin());
  EXPECT_EQ(-1000.0, build.Find<IConstCaptureSurface>("ok2")->GetInfo().GetXInfo().GetMin());
  // The requested refresh time of 1 ms is raised to 10 ms, as the messages show. That makes
  // 2000000000 / 10 = 200000000 samples, far above the bound of 100000 for curves and 10000 for
  // surfaces.
  EXPECT_EQ((Texts{"CURVE_FROM_PARAM_OVER_TIME, 'h' : a duration_ms of 2000000000 at 10 ms keeps more than 100000 "
                   "samples. Using default duration.",
                   "SURFACE_FROM_CURVE_OVER_TIME, 's' : a duration_ms of 2000000000 at 10 ms keeps more than 10000 "
                   "samples. Using default duration."}),
            build.mLog.Warnings());
  // Five seconds at 10 ms need 500 samples, so the storage must have been sized for the default
  // and not for the request.
  EXPECT_LE(dynamic_cast<CCurveFromParamOverTime*>(build.Find<IConstCaptureCurve>("h"))->GetHistory().GetCapacity(),
            1024);
}

TEST(ValueElementsTest, AnimatorFollowsItsTargetOnTheManualClock)
{
  CModelBuild build;
  ASSERT_TRUE(build.Load("<MODEL><PARAM id='g' min='-24' max='12' default='-6'/>"
                         "<PARAM_ANIMATOR id='a' param_id='g' duration_ms='-1'/>"
                         "<PARAM_ANIMATOR id='now' param_id='g' enabled='false'/></MODEL>"));
  ICaptureParam* const animator = build.Find<ICaptureParam>("a");
  ICaptureParam* const target = build.Find<ICaptureParam>("g");
  // The animator starts at its target's default of -6 and takes over the target's range, hence the
  // maximum of 12.
  EXPECT_EQ(-6.0, animator->GetValue());
  EXPECT_EQ(12.0, animator->GetInfo().GetMax());
  build.Find<ICaptureParam>("now")->SetValue(3.0);
  EXPECT_EQ(3.0, target->GetValue()) << "a disabled animator sets its target at once";
}

TEST(ValueElementsTest, ElementsReportMissingIdentifiers)
{
  struct SRow
  {
    char const* mElement;
    Texts mErrors;
  };
  // An empty id counts as missing. A value element whose source cannot be found reports the
  // general error first and then one line for each unknown identifier. In the last row param_id is
  // absent, so nothing stands before the colon.
  static SRow const rows[] = {
      {"<PARAM/>", {"Cannot create parameter, id field is empty."}},
      {"<PARAM_ANIMATOR id='a'/>", {"Cannot create parameter animator, id or param_id field is empty."}},
      {"<CURVE id=''/>", {"Cannot create curve, id field is empty."}},
      {"<SURFACE/>", {"Cannot create surface, id field is empty."}},
      {"<STRING/>", {"Cannot create string, id field is empty."}},
      {"<PROPERTY/>", {"Cannot create property, id field is empty."}},
      {"<CURVE_VALUE_PARAM id='v' curve_id='c'/>",
       {"Cannot create curve, an id field is missing.", "c: Unknown identifier (object does not exist)."}},
      {"<SURFACE_VALUE_PARAM id='v' surface_id='s' x_param_id='x'/>",
       {"Cannot create surface, an id field is missing.", "s: Unknown identifier (object does not exist).",
        "x: Unknown identifier (object does not exist)."}},
      {"<CURVE_FROM_PARAM_OVER_TIME id='h'/>", {": Unknown identifier (object does not exist)."}},
  };
  for (SRow const& row : rows)
  {
    // A new build for each row keeps the errors of earlier rows out of the comparison.
    CModelBuild build;
    std::string const text = std::string("<MODEL>") + row.mElement + "</MODEL>";
    EXPECT_FALSE(build.Load(text.c_str())) << row.mElement;
    EXPECT_EQ(row.mErrors, build.mLog.Errors()) << row.mElement;
  }
}

// An unreferenced element is skipped before its attributes are judged: neither the nonsense type
// of p nor the missing curve_id of v leaves a message, and the load succeeds.
TEST(ValueElementsTest, UnreferencedElementsCreateNothingAndSucceed)
{
  CModelBuild build;
  EXPECT_TRUE(build.Load("<MODEL><PARAM id='p' type='nonsense'/><CURVE_VALUE_PARAM id='v'/><STRING id='s'/></MODEL>",
                         false));
  EXPECT_EQ(nullptr, build.Find<Runtime::IDynamicObject>("p"));
  EXPECT_EQ(nullptr, build.Find<Runtime::IDynamicObject>("v"));
  EXPECT_TRUE(build.mLog.Errors().empty());
  EXPECT_TRUE(build.mLog.Warnings().empty());
}

// A curve or surface without data is flat at its value axis default, wherever it is evaluated: c
// gives 0.5 at x = 3, and s gives 2 at (1, 4). Without y_default the curve z gives 0.
TEST(ValueElementsTest, CurvesAndSurfacesStartAtTheirValueAxisDefault)
{
  CModelBuild build;
  ASSERT_TRUE(build.Load("<MODEL><CURVE id='c' y_default='0.5' x_max='10'/><CURVE id='z'/>"
                         "<SURFACE id='s' z_default='2' z_unit='dB'/><PROPERTY id='prop' name='P'/></MODEL>"));
  IConstCaptureCurve* const curve = build.Find<IConstCaptureCurve>("c");
  EXPECT_EQ(0.5, curve->GetValue().Evaluate(3.0));
  EXPECT_EQ(10.0, curve->GetInfo().GetXInfo().GetMax());
  EXPECT_EQ(0.0, build.Find<IConstCaptureCurve>("z")->GetValue().Evaluate(7.0));
  IConstCaptureSurface* const surface = build.Find<IConstCaptureSurface>("s");
  EXPECT_EQ(2.0, surface->GetValue().Evaluate(1.0, 4.0));
  EXPECT_STREQ("dB", surface->GetInfo().GetZInfo().GetUnit());
  EXPECT_NE(nullptr, build.Find<IConstCaptureCustomProperty>("prop"));
}

} // namespace
} // namespace ValueElementsTestUnit
} // namespace AppEngine
} // namespace Corvel
