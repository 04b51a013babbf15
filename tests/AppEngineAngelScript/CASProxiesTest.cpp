// Script proxies of model objects, driven by scripts against real captures, actions and event providers.

#include <string>

#include <gtest/gtest.h>

#include "AppEngineAngelScript/ScriptModelTestSupport.h"
#include "Corvel/Core/CEventProvider.h"
#include "Corvel/DataModel/Objects/CActionInfo.h"
#include "Corvel/DataModel/Objects/IAction.h"
#include "Corvel/DataModel/Objects/CCaptureCurve.h"
#include "Corvel/DataModel/Objects/CCaptureParam.h"
#include "Corvel/DataModel/Objects/CCaptureString.h"
#include "Corvel/Math/CConstantFunction.h"

namespace CASProxiesTestUnit {
namespace {

using namespace Corvel;
using namespace Corvel::AppEngineAngelScript;
using namespace Corvel::DataModel::Objects;
using Corvel::AppEngineAngelScript::Testing::CScriptModelFixture;

// Listens to both the begin and the end capture event of the parameter, so a single count covers
// either half of an edit gesture.
class CCounter : public Core::ICommand
{
public:
  void Execute() override { ++mCount; }
  int mCount = 0;
};

// A disabled action that counts every Execute: the proxy must not ask whether it is enabled.
class CDisabledAction : public IConstAction
{
public:
  bool IsEnabled() override { return false; }
  // The same provider serves as the executing-changed event below, so a listener on one would also
  // hear the other.
  Core::IEventProvider& GetEnableChangedEvent() override { return mEvent; }
  void Execute() override { ++mRuns; }
  bool IsExecuting() const override { return false; }
  Core::IEventProvider& GetExecutingChangedEvent() override { return mEvent; }
  IConstActionInfo const& GetInfo() const override { return mInfo; }

  int mRuns = 0;
  Core::CEventProvider mEvent;
  CActionInfo mInfo;
};

// Builds a small model of a parameter, an action, an event, strings and curves, with one compiled
// script section over it. Entries must be added before DeclareAndRegister, which turns their names
// into script globals, and Build comes last because its code already uses p.
class CASProxiesTest : public CScriptModelFixture
{
protected:
  void SetUp() override
  {
    CScriptModelFixture::SetUp();
    mParam = &Add<CCaptureParam, ICaptureParam>("p");
    // The upper limit matters to the tests: values written by scripts are clamped to 0 to 10.
    mParam->GetParamInfo().SetMax(10.0);
    mParam->GetBeginCaptureEvent().AddListener(&mGestures);
    mParam->GetEndCaptureEvent().AddListener(&mGestures);
    AddEntry("act").Offer<IConstAction>(&mAction);
    // This is p's own value-changed event, so a script that assigns p also fires the callbacks
    // added to ev.
    AddEntry("ev").Offer<Core::IEventProvider>(&mParam->GetValueChangedEvent());
    Add<CCaptureString, ICaptureString>("s").SetValue("ab");
    Add<CConstCaptureString, IConstCaptureString>("cs");
    Add<CCaptureCurve, ICaptureCurve>("curve");
    Add<CConstCaptureCurve, IConstCaptureCurve>("line");
    DeclareAndRegister();
    ASSERT_TRUE(Build("int hits = 0; int last = 0; double seen = -1; string text;"
                      "void cb() { hits++; seen = p; }"
                      "class C { int id; C(int i) { id = i; } void m() { last = id; } }"));
  }
  // The engine is disconnected first, while the model objects still exist. The listeners must go
  // too: mGestures belongs to this derived class and is destroyed before the base's mObjects,
  // which owns the parameter.
  void TearDown() override
  {
    CScriptModelFixture::TearDown();
    mParam->GetBeginCaptureEvent().RemoveAllListenersOf(&mGestures);
    mParam->GetEndCaptureEvent().RemoveAllListenersOf(&mGestures);
  }
  // Evaluates an expression as a script, so "hits" becomes "return hits;". Compile and run
  // failures both give -999, a value no test expects.
  int Int(char const* expression)
  {
    int value = -999;
    std::unique_ptr<AngelScriptEngine::IASScript> script(mEngine.GetEngine().CreateEvalScript(
        (std::string("return ") + expression + ";").c_str(), AngelScript::asTYPEID_INT32, &mLog));
    if (script == nullptr || !script->Evaluate(&value, AngelScript::asTYPEID_INT32, &mLog))
      return -999;
    return value;
  }

  CCaptureParam* mParam = nullptr;
  CCounter mGestures;
  CDisabledAction mAction;
};

TEST_F(CASProxiesTest, ParameterOperators)
{
  struct SCase
  {
    char const* mCode;
    double mExpected;
  };
  // The parameter keeps its value between rows, so each row assigns it first. At the limits a step
  // has no effect: 10 stays 10 after ++, and 0 stays 0 after --. Assigning true writes 1, not the
  // maximum.
  const SCase cases[] = {
      {"p = true;", 1.0},         {"p = false;", 0.0},       {"p = 4; p += 2.5;", 6.5},
      {"p = 4; p -= 1;", 3.0},    {"p = 4; p *= 2;", 8.0},   {"p = 4; p /= 8;", 0.5},
      {"p = 10; p++;", 10.0},     {"p = 0; p--;", 0.0},      {"p = 3; p++; p++;", 5.0},
      {"p = 2; p = p * 3;", 6.0}, {"p = 9; p = p - 1 + 0;", 8.0},
  };
  for (auto const& row : cases)
  {
    EXPECT_EQ(Run(row.mCode), "") << row.mCode;
    EXPECT_DOUBLE_EQ(mParam->GetValue(), row.mExpected) << row.mCode;
  }
  // Script writes are no edit gestures.
  EXPECT_EQ(mGestures.mCount, 0);
}

TEST_F(CASProxiesTest, StringsActionsAndCurves)
{
  // Assigning to the read-only cs fails at compile time, so none of the earlier statements run and
  // s is still "ab" for the next snippet.
  EXPECT_EQ(Run("text = s + \"c\"; s += \"!\"; s += s; cs = \"x\";").rfind("compile", 0), 0u);
  EXPECT_EQ(Run("text = s + \"c\"; s += \"!\"; s += s; text += cs;"), "");
  // From "ab", s becomes "ab!" and then "ab!ab!", while the empty cs leaves text at "abc". A
  // mismatch would set p to 7, so p staying 0 proves both.
  EXPECT_EQ(Run("if (text != \"abc\" || s != \"ab!ab!\") p = 7;"), "");
  EXPECT_DOUBLE_EQ(mParam->GetValue(), 0.0);
  EXPECT_EQ(Run("act(); act();"), "");
  EXPECT_EQ(mAction.mRuns, 2);
  // Both curves hold the identity until one is assigned.
  EXPECT_EQ(Run("p = curve(3) + line(2);"), "");
  EXPECT_DOUBLE_EQ(mParam->GetValue(), 5.0);
}

TEST_F(CASProxiesTest, EventCallbacksRunNestedInTheScriptThatFires)
{
  ASSERT_EQ(Run("ev += cb;"), "");
  // No script runs: no callback.
  mParam->SetValue(2.0);
  EXPECT_EQ(Int("hits"), 0);
  // Fired by an assignment: the callback has run before the assignment returns.
  ASSERT_EQ(Run("p = 4; last = hits;"), "");
  // last was copied from hits right after the assignment, so 1 means the callback had already run.
  EXPECT_EQ(Int("last"), 1);
  // The callback read p itself and saw 4: the new value is in place before the event fires.
  EXPECT_EQ(Int("int(seen)"), 4);
  ASSERT_EQ(Run("ev -= cb; p = 5;"), "");
  EXPECT_EQ(Int("hits"), 1);
  // Removing from an empty list changes nothing.
  ASSERT_EQ(Run("ev -= cb; ev -= cb; p = 6;"), "");
  EXPECT_EQ(Int("hits"), 1);
}

TEST_F(CASProxiesTest, RemovingADelegateTakesTheLastAddedOfTheSameMethod)
{
  // The list holds a.m, then b.m. Removal compares the method and not the object, so asking for
  // a.m takes out b.m, the last added. Firing then runs a.m, which sets last to 1; matching by
  // object would have left 2.
  ASSERT_EQ(Run("C a(1); C b(2); ev += Cv::CallbackFunc(a.m); ev += Cv::CallbackFunc(b.m);"
                "ev -= Cv::CallbackFunc(a.m); p = 3;"),
            "");
  EXPECT_EQ(Int("last"), 1);
}

TEST_F(CASProxiesTest, DetachedProxiesRaiseDeadObjectAccess)
{
  ASSERT_TRUE(mEngine.GetProxyBlock() != nullptr);
  // Detaching cuts the proxies from the model but leaves the script globals in place, so the
  // snippets below still compile and fail only when run.
  mEngine.GetProxyBlock()->DetachAll();
  struct SCase
  {
    char const* mCode;
  };
  const SCase cases[] = {{"p = 1;"}, {"double d = p;"}, {"p++;"},        {"act();"},
                         {"s = \"x\";"}, {"text = s;"},   {"ev += cb;"}, {"ev -= cb;"},
                         {"double d = curve(1);"}, {"curve = line;"}};
  for (auto const& row : cases)
    EXPECT_TRUE(Raised(Run(row.mCode), "Dead object access")) << row.mCode;
  // The exception comes before the model is touched: no write reached p and the action never ran.
  EXPECT_DOUBLE_EQ(mParam->GetValue(), 0.0);
  EXPECT_EQ(mAction.mRuns, 0);
}

} // namespace
} // namespace CASProxiesTestUnit
