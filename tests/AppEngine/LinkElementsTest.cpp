/*
 * Checks the elements that tie model objects together: plain, animated and multi links between
 * parameters, curves and strings, two-way parameter connections, and links that turn a parameter
 * into text. Each test loads a small model, in which the links are resolved and usually copy their
 * source at once, then changes a source and reads the targets. The helpers Value and Set find a
 * parameter by id on every call. Faulty elements are checked through the return value of Load and
 * the errors in the log.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "AppEngine/ModelBuildTestSupport.h"
#include "Corvel/Containers/CNamedAttributes.h"
#include "Corvel/DataModel/Objects/CCaptureParam.h"

namespace Corvel {
namespace AppEngine {
namespace LinkElementsTestUnit {
namespace {

using namespace DataModel::Objects;
using Testing::CModelBuild;

typedef std::vector<std::string> Texts;

// A failed lookup is recorded and yields -1, so the test can go on. ASSERT_NE cannot be used here,
// since it returns without a value and so needs a void function.
double Value(CModelBuild& build, char const* name)
{
  IConstCaptureParam* const param = build.Find<IConstCaptureParam>(name);
  EXPECT_NE(nullptr, param) << name;
  return param != nullptr ? param->GetValue() : -1.0;
}

// The assertion leaves only this helper; the calling test carries on after a failed lookup.
void Set(CModelBuild& build, char const* name, double value)
{
  ICaptureParam* const param = build.Find<ICaptureParam>(name);
  ASSERT_NE(nullptr, param) << name;
  param->SetValue(value);
}

TEST(LinkElementsTest, LinkDeclaredBeforeItsParametersCopiesAtLinkTime)
{
  CModelBuild build;
  // Both links name parameters that are declared after them, so their ends can only be found once
  // the whole model has been read. The first link then copies 7 to b at once, while the one with
  // the modify trigger waits for the first change of a.
  ASSERT_TRUE(build.Load("<MODEL><PARAM_LINK from='a' to='b'/><PARAM_LINK from='a' to='m' trigger_condition='modify'/>"
                         "<PARAM id='a' max='10' default='7'/><PARAM id='b' max='10'/>"
                         "<PARAM id='m' max='10' default='2'/></MODEL>"));
  EXPECT_EQ(7.0, Value(build, "b"));
  EXPECT_EQ(2.0, Value(build, "m")) << "modify keeps the loaded value";
  Set(build, "a", 5.0);
  EXPECT_EQ(5.0, Value(build, "b"));
  EXPECT_EQ(5.0, Value(build, "m"));
}

TEST(LinkElementsTest, FlagsTurnOnOnlyForTheirExactText)
{
  CModelBuild build;
  build.mModel.GetReferencedNames().AddName("*");
  ASSERT_TRUE(build.Load("<MODEL><PARAM id='a' max='10' default='5'/>"
                         "<PARAM id='n' max='100'/><PARAM_LINK from='a' to='n' normalized='true'/>"
                         "<PARAM id='y' max='100'/><PARAM_LINK from='a' to='y' normalized='yes'/>"
                         "<PARAM_LINK id='diff' from='a' to='y' mode='diff'/>"
                         "<PARAM_LINK id='cap' from='a' to='y' mode='Diff'/>"
                         "<PARAM id='c1' max='10'/><PARAM id='c2' max='5'/>"
                         "<PARAM id='k1' max='10'/><PARAM id='k2' max='5'/>"
                         "<PARAM_CONNECTION id1='c1' id2='c2' constraint='0'/>"
                         "<PARAM_CONNECTION id1='k1' id2='k2' constraint='false'/></MODEL>"));
  // The value 5 is half of the range 0 to 10, and half of 0 to 100 is 50. Without normalising, the
  // 5 is copied as it is, which is what y shows.
  EXPECT_EQ(50.0, Value(build, "n"));
  EXPECT_EQ(5.0, Value(build, "y")) << "only \"true\" normalises";
  EXPECT_EQ(1.0, Value(build, "diff.mode"));
  EXPECT_EQ(0.0, Value(build, "cap.mode")) << "only \"diff\" is relative";
  // The text "0" does not turn the constraint off, only "false" does. Setting c1 to 8 gives c2 its
  // maximum of 5, and that 5 goes back to c1; the unconstrained pair ends with k1 at 8 and k2 at
  // 5.
  Set(build, "c1", 8.0);
  EXPECT_EQ(5.0, Value(build, "c2"));
  EXPECT_EQ(5.0, Value(build, "c1")) << "constrained: the clamped value is written back";
  Set(build, "k1", 8.0);
  EXPECT_EQ(5.0, Value(build, "k2"));
  EXPECT_EQ(8.0, Value(build, "k1"));
}

TEST(LinkElementsTest, ModeSwitchExistsOnlyWhenReferencedAndMakesTheLinkRelative)
{
  CModelBuild build;
  build.mModel.GetReferencedNames().AddName("a");
  build.mModel.GetReferencedNames().AddName("b");
  build.mModel.GetReferencedNames().AddName("c");
  // The mode of lnk is referenced and that of other is not, so just one of the two links gets a
  // mode parameter. The last argument of Load is false so that the names added here decide.
  build.mModel.GetReferencedNames().AddName("lnk.mode");
  ASSERT_TRUE(build.Load("<MODEL><PARAM id='a' max='10' default='2'/><PARAM id='b' max='10'/><PARAM id='c'/>"
                         "<PARAM_LINK id='lnk' from='a' to='b'/><PARAM_LINK id='other' from='a' to='c'/></MODEL>",
                         false));
  EXPECT_EQ(nullptr, build.Find<Runtime::IDynamicObject>("other.mode"));
  ICaptureParam* const mode = build.Find<ICaptureParam>("lnk.mode");
  ASSERT_NE(nullptr, mode);
  EXPECT_EQ(0.0, mode->GetValue());
  EXPECT_EQ(0.0, mode->GetInfo().GetDefault());
  EXPECT_EQ("diff", CModelBuild::Text(mode->GetInfo(), 1.0));
  EXPECT_EQ(2.0, Value(build, "b"));
  // In relative mode the target keeps its own offset. With b moved to 5 by hand, the step of a
  // from 2 to 3 adds 1 and gives 6, where an absolute link would give 3.
  mode->SetValue(1.0);
  Set(build, "b", 5.0);
  Set(build, "a", 3.0);
  EXPECT_EQ(6.0, Value(build, "b")) << "relative: b follows the change of a";
}

TEST(LinkElementsTest, MultiLinkWithAnEmptyEntryWorksWithTheOthers)
{
  CModelBuild build;
  EXPECT_FALSE(build.Load("<MODEL><PARAM id='a' max='10' default='2'/><PARAM id='b' max='10' default='4'/>"
                          "<PARAM id='x' max='10'/><PARAM id='y' max='10'/>"
                          "<PARAM_MULTI_LINK from='a;;b' to='x;y' mux_function='max'/></MODEL>"));
  // The empty entry is looked up like any other, so the message starts with its empty name. It
  // makes Load fail, but the link still works with a and b: max(2, 4) = 4, and 9 once a is set to
  // 9.
  EXPECT_EQ(Texts{": Unknown identifier (object does not exist)."}, build.mLog.Errors());
  Containers::CNamedAttributes ends;
  ends.SetValue("from", "a;;b");
  ends.SetValue("to", "x");
  // The handler is called a second time just to count its commands: three for "a;;b" and one for
  // "x". This test does not run them.
  EXPECT_TRUE(build.mFactory->OnParamMultiLinkStart(ends));
  EXPECT_EQ(4, build.mFactory->GetLinkCommandsCount()) << "one command per entry, the empty one included";
  EXPECT_EQ(4.0, Value(build, "x"));
  EXPECT_EQ(4.0, Value(build, "y"));
  Set(build, "a", 9.0);
  EXPECT_EQ(9.0, Value(build, "x"));
  EXPECT_EQ(9.0, Value(build, "y"));
}

TEST(LinkElementsTest, ParamMultiLinkReducers)
{
  struct SRow
  {
    char const* mMux;
    double mValues[3];
    double mExpected;
  };
  // The sign "<" has to be escaped inside the XML text. It yields 1 when the values rise in the
  // order of the sources, so 1, 2, 3 passes and 1, 3, 2 does not. For parameters "median" gives
  // the arithmetic mean, (1+2+6)/3 = 3, and not the middle value 2.
  static SRow const rows[] = {
      {"&lt;", {1, 2, 3}, 1.0}, {"&lt;", {1, 3, 2}, 0.0}, {"median", {1, 2, 6}, 3.0},
      {"min", {4, 2, 6}, 2.0},  {"=", {2, 2, 2}, 1.0},
  };
  for (SRow const& row : rows)
  {
    CModelBuild build;
    std::string text = "<MODEL>";
    for (int i = 0; i < 3; ++i)
      text += "<PARAM id='s" + std::to_string(i) + "' max='10' default='" + std::to_string(row.mValues[i]) + "'/>";
    text += "<PARAM id='d' max='10'/><PARAM_MULTI_LINK from='s0;s1;s2' to='d' mux_function='" +
            std::string(row.mMux) + "'/></MODEL>";
    ASSERT_TRUE(build.Load(text.c_str())) << row.mMux;
    EXPECT_EQ(row.mExpected, Value(build, "d")) << row.mMux << " " << row.mValues[1] << " " << row.mValues[2];
  }
}

TEST(LinkElementsTest, CurveMultiLinkCombinesTheSourcesInOrder)
{
  CModelBuild build;
  ASSERT_TRUE(build.Load("<MODEL><FORMULA_CURVE id='x1' formula='x'/><FORMULA_CURVE id='x2' formula='2*x'/>"
                         "<CURVE id='product'/><CURVE id='sum'/>"
                         "<CURVE_MULTI_LINK from='x1;x2' to='product' mux_function='*'/>"
                         "<CURVE_MULTI_LINK from='x1;x2' to='sum' mux_function='median'/></MODEL>"));
  // At x = 3 the sources give 3 and 6, so the product is 18. For curves "median" gives the plain
  // sum, 3+6 = 9, without the division that parameter links make.
  EXPECT_EQ(18.0, build.Find<IConstCaptureCurve>("product")->GetValue().Evaluate(3.0));
  EXPECT_EQ(9.0, build.Find<IConstCaptureCurve>("sum")->GetValue().Evaluate(3.0));
}

// All three parameters start at 0, so loading leaves nothing to animate and the jump of a to 10 is
// the only move. A duration of -1 is not taken as a time but leaves the link's own default in
// place.
TEST(LinkElementsTest, AnimatedLinkKeepsItsDurationForMinusOne)
{
  CModelBuild build;
  ASSERT_TRUE(build.Load("<MODEL><PARAM id='a' max='10'/><PARAM id='slow' max='10'/><PARAM id='fast' max='10'/>"
                         "<PARAM_ANIMATED_LINK from='a' to='slow' duration_ms='-1'/>"
                         "<PARAM_ANIMATED_LINK from='a' to='fast' duration_ms='0'/></MODEL>"));
  // A move takes its steps on the timer; a duration of 0 arrives at once.
  Set(build, "a", 10.0);
  EXPECT_EQ(10.0, Value(build, "fast"));
  EXPECT_EQ(0.0, Value(build, "slow")) << "still to move: the default duration was kept";
}

TEST(LinkElementsTest, StringAndParamToStringLinks)
{
  CModelBuild build;
  ASSERT_TRUE(build.Load("<MODEL><STRING id='s' default='one'/><STRING id='t'/><STRING id='j'/>"
                         "<STRING_LINK from='s' to='t'/><STRING_MULTI_LINK from='s;t' to='j' separator='+'/>"
                         "<PARAM id='p' max='10' default='2.5' unit='dB'/><STRING id='text'/>"
                         "<PARAM_TO_STRING_LINK from='p' to='text'/><STRING id='own'/>"
                         "<PARAM_TO_STRING_LINK from='p' to='own' content='{value} {unit}' value_format='.2'/>"
                         "</MODEL>"));
  EXPECT_STREQ("one", build.Find<IConstCaptureString>("t")->GetValue());
  // The source t is itself filled by a link from s, so the joined text is complete only if the
  // multi link sees the value that t received.
  EXPECT_STREQ("one+one", build.Find<IConstCaptureString>("j")->GetValue());
  EXPECT_STREQ("2.5 dB", build.Find<IConstCaptureString>("text")->GetValue()) << "the parameter's own text";
  // The content pattern and ".2" replace the parameter's own formatting, so 2.5 is written with
  // two decimals.
  EXPECT_STREQ("2.50 dB", build.Find<IConstCaptureString>("own")->GetValue());
}

TEST(LinkElementsTest, MissingEndsAreReported)
{
  struct SRow
  {
    char const* mElement;
    char const* mError;
  };
  // With both ends missing, only the "to" attribute is reported. An empty "from" counts as
  // missing, and a broken formula fails the link although both of its ends exist.
  static SRow const rows[] = {
      {"<PARAM_LINK from='a'/>", "PARAM_LINK: invalid link, missing to attribute."},
      {"<PARAM_LINK/>", "PARAM_LINK: invalid link, missing to attribute."},
      {"<CURVE_LINK to='a'/>", "CURVE_LINK: invalid link, missing from attribute."},
      {"<STRING_MULTI_LINK from='' to='b'/>", "STRING_MULTI_LINK: invalid link, missing from attribute."},
      {"<PARAM_CONNECTION id1='a'/>", "PARAM_CONNECTION: invalid connection, missing id2 attribute."},
      {"<PARAM_CONNECTION id2='a'/>", "PARAM_CONNECTION: invalid connection, missing id1 attribute."},
      {"<PARAM_LINK from='a' to='b' formula='x+'/>", "Cannot create curve for link, invalid formula."},
  };
  for (SRow const& row : rows)
  {
    CModelBuild build;
    std::string const text = std::string("<MODEL><PARAM id='a'/><PARAM id='b'/>") + row.mElement + "</MODEL>";
    EXPECT_FALSE(build.Load(text.c_str())) << row.mElement;
    EXPECT_EQ(Texts{row.mError}, build.mLog.Errors()) << row.mElement;
  }
}

} // namespace
} // namespace LinkElementsTestUnit
} // namespace AppEngine
} // namespace Corvel
