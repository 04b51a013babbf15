/*
 * Checks formula parameters, curves and surfaces, first as elements of a loaded model and then as
 * a bare formula object. Most model tests load a short text, look the objects up by id, change an
 * input and read the formula's value again, while two call the factory directly to count the link
 * commands it queues. The gesture tests bind parameters to a formula by hand and count its begin
 * and end capture events. Event counts come from a small listener that stays subscribed for as
 * long as it lives.
 */
#include "Corvel/AppEngine/TParametrizedCaptureObject.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "AppEngine/ModelBuildTestSupport.h"
#include "Corvel/Containers/CNamedAttributes.h"
#include "Corvel/Core/TCommand.h"
#include "Corvel/DataModel/Objects/CCaptureCurve.h"
#include "Corvel/DataModel/Objects/CCaptureParam.h"
#include "Corvel/Math/CConstantFunction.h"
#include "Corvel/SkinEngine/Formula/ParseFormula.h"

namespace Corvel {
namespace AppEngine {
namespace FormulaElementsTestUnit {
namespace {

using namespace DataModel::Objects;
using Testing::CModelBuild;

typedef std::vector<std::string> Texts;

// Counts the notifications of an event.
class CEventCounter
{
public:
  // The event receives the address of mListener, so the counter must stay where it is, hence the
  // deleted copy operations. The event in turn must outlive the counter, whose destructor
  // unsubscribes from it.
  explicit CEventCounter(Core::IEventProvider& event) : mEvent(event), mListener(this, &CEventCounter::OnEvent)
  {
    mEvent.AddListener(&mListener);
  }
  ~CEventCounter() { mEvent.RemoveAllListenersOf(&mListener); }
  CEventCounter(CEventCounter const&) = delete;
  CEventCounter& operator=(CEventCounter const&) = delete;
  int mCount = 0;

private:
  void OnEvent() { ++mCount; }
  Core::IEventProvider& mEvent;
  Core::TCommand<CEventCounter> mListener;
};

Containers::CNamedAttributes Attributes(std::vector<std::pair<char const*, char const*>> const& pairs)
{
  Containers::CNamedAttributes attributes;
  for (auto const& pair : pairs)
    attributes.SetValue(pair.first, pair.second);
  return attributes;
}

TEST(FormulaElementsTest, FormulaParamFollowsItsInput)
{
  CModelBuild build;
  ASSERT_TRUE(build.Load("<MODEL><FORMULA_PARAM id='f' formula='2*gain'/>"
                         "<PARAM id='gain' max='10' default='3'/></MODEL>"));
  IConstCaptureParam* const formula = build.Find<IConstCaptureParam>("f");
  ASSERT_NE(nullptr, formula);
  EXPECT_EQ(nullptr, build.Find<ICaptureParam>("f")) << "read only";
  // The formula stands before its input in the text and still sees it: 2*3 = 6, and 2*4 = 8 after
  // the change below.
  EXPECT_EQ(6.0, formula->GetValue());
  CEventCounter changes(formula->GetValueChangedEvent());
  build.Find<ICaptureParam>("gain")->SetValue(4.0);
  EXPECT_EQ(1, changes.mCount);
  EXPECT_EQ(8.0, formula->GetValue());
}

TEST(FormulaElementsTest, RepeatedNameQueuesOneCommandAndMakesOneHandler)
{
  CModelBuild build;
  ASSERT_TRUE(build.Load("<MODEL><PARAM id='a' max='10' default='2'/></MODEL>"));
  // The element handler is called directly here, not through Load, so the name f has to be
  // referenced beforehand.
  build.mModel.GetReferencedNames().AddName("f");
  CSkinModelFactory& factory = *build.mFactory;
  ASSERT_TRUE(factory.OnFormulaParamStart(Attributes({{"id", "f"}, {"formula", "a*a+a"}})));
  // The formula uses a three times, but the uses share one command and one bound input. With a = 2
  // the value is 2*2+2 = 6, and with a = 3 it is 3*3+3 = 12.
  EXPECT_EQ(1, factory.GetLinkCommandsCount());
  EXPECT_TRUE(factory.RunLinkCommands());
  CFormulaParam* const formula = dynamic_cast<CFormulaParam*>(build.Find<IConstCaptureParam>("f"));
  ASSERT_NE(nullptr, formula);
  EXPECT_EQ(1, formula->GetBoundInputsCount());
  EXPECT_EQ(6.0, formula->GetValue());
  build.Find<ICaptureParam>("a")->SetValue(3.0);
  EXPECT_EQ(12.0, formula->GetValue()) << "every use follows the input";
}

TEST(FormulaElementsTest, FormulaWithoutModelObjectsQueuesNothing)
{
  CModelBuild build;
  // The id c is never added by name; the entry "*" is enough for the curve to be created.
  build.mModel.GetReferencedNames().AddName("*");
  CSkinModelFactory& factory = *build.mFactory;
  // The x is the curve's own variable and sin a function, so no name is left to look up in the
  // model and no command is needed. At pi/2 the curve gives sin(pi/2)*2 = 2, compared with a
  // tolerance because of rounding.
  ASSERT_TRUE(factory.OnFormulaCurveStart(Attributes({{"id", "c"}, {"formula", "sin(x)*2"}})));
  EXPECT_EQ(0, factory.GetLinkCommandsCount());
  IConstCaptureCurve* const curve = build.Find<IConstCaptureCurve>("c");
  ASSERT_NE(nullptr, curve);
  EXPECT_NEAR(2.0, curve->GetValue().Evaluate(1.5707963267948966), 1e-12);
}

TEST(FormulaElementsTest, VariablesInfosAndUnboundInputs)
{
  CModelBuild build;
  // The unresolved name makes Load return false, yet all four elements exist afterwards and can be
  // evaluated, including the one that uses the unknown input: 0+1 = 1.
  EXPECT_FALSE(build.Load("<MODEL><FORMULA_CURVE id='t2' variable='t' formula='t*t'/>"
                          "<FORMULA_PARAM id='two' min='0' max='1' formula='2'/>"
                          "<FORMULA_SURFACE id='mean' formula='x+y'/>"
                          "<FORMULA_PARAM id='ghostly' formula='ghost+1'/></MODEL>"));
  EXPECT_EQ(Texts{"ghost: Unknown identifier (object does not exist)."}, build.mLog.Errors());
  EXPECT_EQ(9.0, build.Find<IConstCaptureCurve>("t2")->GetValue().Evaluate(3.0));
  IConstCaptureParam* const two = build.Find<IConstCaptureParam>("two");
  EXPECT_EQ(2.0, two->GetValue()) << "the info describes the value, it does not limit it";
  EXPECT_EQ(1.0, two->GetInfo().GetMax());
  EXPECT_EQ(3.0, build.Find<IConstCaptureSurface>("mean")->GetValue().Evaluate(1.0, 2.0));
  EXPECT_EQ(1.0, build.Find<IConstCaptureParam>("ghostly")->GetValue()) << "an unbound input counts as 0";
}

TEST(FormulaElementsTest, ElementsReportMissingIdsAndInvalidFormulas)
{
  struct SRow
  {
    char const* mElement;
    char const* mError;
  };
  // The id is checked before the formula: the fourth row lacks an id and has a broken formula, and
  // only the id is reported. An empty id counts as missing, and so does a formula attribute that
  // is absent count as invalid.
  static SRow const rows[] = {
      {"<FORMULA_PARAM formula='1'/>", "Cannot create param, id field is empty."},
      {"<FORMULA_PARAM id='p' formula='1+'/>", "Cannot create param, invalid formula."},
      {"<FORMULA_PARAM id='p'/>", "Cannot create param, invalid formula."},
      {"<FORMULA_PARAM formula='1+'/>", "Cannot create param, id field is empty."},
      {"<FORMULA_CURVE id='' formula='x'/>", "Cannot create curve, id field is empty."},
      {"<FORMULA_CURVE id='c' formula='x*('/>", "Cannot create curve, invalid formula."},
      {"<FORMULA_SURFACE formula='x'/>", "Cannot create surface, id field is empty."},
      {"<FORMULA_SURFACE id='s' formula=')'/>", "Cannot create surface, invalid formula."},
  };
  for (SRow const& row : rows)
  {
    // Nothing is referenced: an invalid formula is reported all the same.
    CModelBuild build;
    std::string const text = std::string("<MODEL>") + row.mElement + "</MODEL>";
    EXPECT_FALSE(build.Load(text.c_str(), false)) << row.mElement;
    // Comparing the whole list also proves that each element logs exactly one error.
    EXPECT_EQ(Texts{row.mError}, build.mLog.Errors()) << row.mElement;
  }
}

TEST(FormulaElementsTest, CurveInputTakesACopyOfTheNewFunction)
{
  CModelBuild build;
  ASSERT_TRUE(build.Load("<MODEL><CURVE id='c' y_default='1'/><FORMULA_CURVE id='f' formula='c(x)*2'/></MODEL>"));
  IConstCaptureCurve* const formula = build.Find<IConstCaptureCurve>("f");
  EXPECT_EQ(2.0, formula->GetValue().Evaluate(5.0));
  CEventCounter changes(formula->GetValueChangedEvent());
  {
    Math::CConstantFunction three(3.0);
    build.Find<ICaptureCurve>("c")->SetValue(three);
  }
  EXPECT_EQ(1, changes.mCount);
  EXPECT_EQ(6.0, formula->GetValue().Evaluate(5.0));
}

// A formula object over a compiled formula and two parameters, outside any model.
class FormulaGestureTest : public ::testing::Test
{
protected:
  // Members are built in the order of their declaration, so mFormula exists before the counters
  // subscribe to its events. Destruction runs the other way: the counters unsubscribe first, then
  // the formula goes, then the parameters.
  FormulaGestureTest()
      : mFormula(Math::ParseParametrizedConstantFormula("a+b")),
        mBegins(mFormula.GetBeginCaptureEvent()),
        mEnds(mFormula.GetEndCaptureEvent())
  {
  }

  // The inputs outlive the formula object that listens to them.
  CCaptureParam mA;
  CCaptureParam mB;
  CFormulaParam mFormula;
  CEventCounter mBegins;
  CEventCounter mEnds;
};

// The formula counts as captured from the first begin of any input to the last end of all of them.
// The second begin raises no event, and neither does the first end, because the other input is
// still held.
TEST_F(FormulaGestureTest, OverlappingGesturesMakeOne)
{
  mFormula.ConnectParam("a", mA);
  mFormula.ConnectParam("b", mB);
  mA.BeginCapture();
  mB.BeginCapture();
  EXPECT_EQ(1, mBegins.mCount);
  EXPECT_TRUE(mFormula.IsCaptured());
  mA.EndCapture();
  EXPECT_EQ(0, mEnds.mCount);
  EXPECT_TRUE(mFormula.IsCaptured());
  mB.EndCapture();
  EXPECT_EQ(1, mEnds.mCount);
  EXPECT_FALSE(mFormula.IsCaptured());
}

// An input bound in the middle of its gesture ends a gesture the formula never counted.
TEST_F(FormulaGestureTest, InputBoundMidGestureLeavesTheFormulaUncaptured)
{
  mA.BeginCapture();
  mFormula.ConnectParam("a", mA);
  mA.EndCapture();
  EXPECT_FALSE(mFormula.IsCaptured());
  EXPECT_EQ(0, mEnds.mCount);
  // A full gesture afterwards must raise one begin and one end. If the unmatched end above had
  // been counted, this begin would be out of step.
  mA.BeginCapture();
  EXPECT_EQ(1, mBegins.mCount);
  mA.EndCapture();
  EXPECT_EQ(1, mEnds.mCount);
  EXPECT_FALSE(mFormula.IsCaptured());
}

TEST_F(FormulaGestureTest, RebindingAndDisconnectStopFollowing)
{
  mFormula.ConnectParam("a", mA);
  // Binding the same name again replaces the input, so the count stays at 1. The b of the formula
  // is never bound here and counts as 0, which makes the value equal to that of the input a.
  mFormula.ConnectParam("a", mB);
  EXPECT_EQ(1, mFormula.GetBoundInputsCount());
  // The maximum is raised first so that the value 5 lies inside the parameter's range.
  mB.GetParamInfo().SetMax(10.0);
  mB.SetValue(5.0);
  EXPECT_EQ(5.0, mFormula.GetValue());
  mA.GetParamInfo().SetMax(10.0);
  mA.SetValue(7.0);
  EXPECT_EQ(5.0, mFormula.GetValue()) << "the first binding was dropped";
  mB.BeginCapture();
  // Disconnecting in the middle of a gesture clears the captured state without raising an end
  // event, and the later end of mB no longer reaches the formula, so mEnds stays at 0.
  mFormula.Disconnect();
  EXPECT_FALSE(mFormula.IsCaptured());
  mB.SetValue(1.0);
  EXPECT_EQ(5.0, mFormula.GetValue()) << "the formula keeps the last value it received";
  mB.EndCapture();
  EXPECT_EQ(0, mEnds.mCount);
}

} // namespace
} // namespace FormulaElementsTestUnit
} // namespace AppEngine
} // namespace Corvel
