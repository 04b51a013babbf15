// Snippets run from scripts (exec, eval, compile, compileEval) and from the application (compiled scripts,
// script commands).

#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "AngelScriptEngine/ScriptTestSupport.h"
#include "Corvel/AngelScriptEngine/ASSnippets.h"
#include "Corvel/AngelScriptEngine/CASCommand.h"
#include "Corvel/AngelScriptEngine/CASEngine.h"

namespace ASSnippetsTestUnit {
namespace {

using namespace Corvel::AngelScriptEngine;
using namespace Corvel::AngelScriptEngine::Testing;

// Globals the snippets below read and change; evalOf stores what eval answered.
char const kModule[] = "int x = 0;\n"
                       "int zero = 0;\n"
                       "bool wasNull = false;\n"
                       "int64 value = -1;\n"
                       "void store(any@ a)\n"
                       "{\n"
                       "  wasNull = a is null;\n"
                       "  value = -1;\n"
                       "  int64 v = 0;\n"
                       "  if (a !is null && a.retrieve(v)) value = v;\n"
                       "}\n"
                       "void evalOf(const string &in text) { store(eval(text)); }\n";

// Fixture with kModule built before each test body, so x, zero, wasNull and value start from their
// initial values in every test.
class ASSnippetsTest : public CScriptFixture
{
protected:
  void SetUp() override
  {
    CScriptFixture::SetUp();
    ASSERT_TRUE(Build(kModule)) << mLog.All();
  }
};

TEST_F(ASSnippetsTest, ExecOfAnEmptyTextFinishes)
{
  EXPECT_EQ(EvalInt("exec(\"\") ? 1 : 0"), 1) << mLog.All();
}

// The caller sets x to 1, the inner snippet adds 4 to the same global, and the caller then prints
// ok and 5, which shows that it resumed after the inner run.
TEST_F(ASSnippetsTest, NestedExecLetsTheCallerGoOnWithChangedGlobals)
{
  ASSERT_TRUE(Run("x = 1; bool ok = exec(\"x = x + 4;\"); print(ok ? \"ok\" : \"failed\"); print(\"\" + x);"))
      << mLog.All();
  EXPECT_EQ(mLog.Infos(), (std::vector<std::string>{"ok", "5"}));
}

// Each row lets store record the answer. store resets value to -1 before it looks at the handle,
// so a number from an earlier row cannot pass for this row's result.
TEST_F(ASSnippetsTest, EvalResults)
{
  struct SCase
  {
    char const* mCall;
    bool mNull;
    long long mValue;
  };
  // An answer is null when the text does not compile (a; b), when it runs without returning a
  // value (x = 1), and when it raises an exception (1 / zero). An expression works with or without
  // its semicolon, and a text with its own return passes its any through.
  const SCase cases[] = {
      {"evalOf(\"1 + 2\");", false, 3},
      {"evalOf(\"1 + 2;\");", false, 3},
      {"evalOf(\"return any(40 + 2);\");", false, 42},
      {"evalOf(\"a; b\");", true, -1},
      {"store(eval(compileEval(\"1 + 2\")));", false, 3},
      {"store(eval(compile(\"x = 1\")));", true, -1},
      {"evalOf(\"1 / zero\");", true, -1},
  };
  for (auto const& row : cases)
  {
    const std::string call = std::string("x = 0; ") + row.mCall + " print(\"after\");";
    mLog.Clear();
    ASSERT_TRUE(Run(call.c_str())) << row.mCall << "\n" << mLog.All();
    EXPECT_EQ(EvalInt("wasNull ? 1 : 0"), row.mNull ? 1 : 0) << row.mCall;
    EXPECT_EQ(EvalInt("int(value)"), row.mValue) << row.mCall;
    EXPECT_EQ(mLog.Infos(), std::vector<std::string>{"after"}) << row.mCall;
  }
}

TEST_F(ASSnippetsTest, EvalThatDoesNotCompileNamesTheLocalSection)
{
  ASSERT_TRUE(Run("evalOf(\"a; b\");"));
  const auto errors = mLog.Errors();
  ASSERT_FALSE(errors.empty());
  EXPECT_NE(errors[0].find(" in _LocalScript_("), std::string::npos) << errors[0];
}

TEST_F(ASSnippetsTest, CompiledCodeSetsGlobals)
{
  ASSERT_TRUE(Run("x = 0; store(eval(compile(\"x = 1\")));"));
  EXPECT_EQ(EvalInt("x"), 1);
  // exec answers whether the run finished: x = 7 gives 1, the division by zero gives 0. A text
  // that does not compile fails earlier, as a null handle from compile.
  EXPECT_EQ(EvalInt("exec(compile(\"x = 7;\")) ? 1 : 0"), 1);
  EXPECT_EQ(EvalInt("x"), 7);
  EXPECT_EQ(EvalInt("exec(compile(\"x = 1 / zero;\")) ? 1 : 0"), 0);
  EXPECT_EQ(EvalInt("compile(\"x = ;\") is null ? 1 : 0"), 1);
}

TEST_F(ASSnippetsTest, ExceptionInsideEvalIsReported)
{
  ASSERT_TRUE(Run("evalOf(\"1 / zero\"); print(\"after\");"));
  const auto errors = mLog.Errors();
  ASSERT_EQ(errors.size(), 1u) << mLog.All();
  EXPECT_EQ(errors[0].rfind("Exception: Divide by zero", 0), 0u) << errors[0];
}

// Four scripts are compiled ahead and then run in a chosen order: keep stores the bytecode, use
// runs it twice and takes n from 0 to 2, clear drops the handle, and use then fails.
TEST_F(ASSnippetsTest, BytecodeKeptInAGlobal)
{
  CASEngine engine;
  ASSERT_TRUE(engine.Init(nullptr));
  ASSERT_TRUE(engine.LoadScriptCode("main", "int n = 0; bytecode@ kept;", &mLog));
  ASSERT_TRUE(engine.BuildScripts(&mLog)) << mLog.All();
  std::unique_ptr<IASScript> keep(engine.CreateScript("@kept = compile(\"n = n + 1;\");", &mLog, nullptr, 0));
  std::unique_ptr<IASScript> use(engine.CreateScript("exec(kept); exec(kept);", &mLog, nullptr, 0));
  std::unique_ptr<IASScript> clear(engine.CreateScript("@kept = null;", &mLog, nullptr, 0));
  std::unique_ptr<IASScript> count(engine.CreateEvalScript("return n;", AngelScript::asTYPEID_INT32, &mLog));
  ASSERT_TRUE(keep && use && clear && count) << mLog.All();
  EXPECT_TRUE(keep->Execute(&mLog));
  EXPECT_TRUE(use->Execute(&mLog));
  int n = 0;
  EXPECT_TRUE(count->Evaluate(&n, AngelScript::asTYPEID_INT32, &mLog));
  EXPECT_EQ(n, 2);
  EXPECT_TRUE(clear->Execute(&mLog));
  EXPECT_FALSE(use->Execute(&mLog)); // a null handle passed by reference raises an exception
}

// The line passed in counts from zero: 12 is reported as 13 for the snippet's first line, and 0 as
// 1. A null section name becomes _LocalScript_.
TEST_F(ASSnippetsTest, ScriptMessagesCountLinesFromTheGivenLine)
{
  std::unique_ptr<IASScript> script(mEngine.CreateScript("undefinedThing = 1;", &mLog, "skin.xml", 12));
  EXPECT_EQ(script, nullptr);
  const auto errors = mLog.Errors();
  ASSERT_FALSE(errors.empty());
  EXPECT_NE(errors[0].find(" in skin.xml(13:"), std::string::npos) << errors[0];

  mLog.Clear();
  std::unique_ptr<IASScript> first(mEngine.CreateScript("undefinedThing = 1;", &mLog, nullptr, 0));
  EXPECT_EQ(first, nullptr);
  ASSERT_FALSE(mLog.Errors().empty());
  EXPECT_NE(mLog.Errors()[0].find(" in _LocalScript_(1:"), std::string::npos) << mLog.Errors()[0];
}

TEST_F(ASSnippetsTest, EvaluateChecksTheReturnType)
{
  std::unique_ptr<IASScript> script(
      mEngine.CreateEvalScript("x = x + 1; return 5;", AngelScript::asTYPEID_INT32, &mLog));
  ASSERT_NE(script, nullptr) << mLog.All();
  double wrong = -1.0;
  // A type mismatch makes Evaluate fail without touching the result, which stays at -1, but it
  // does not undo what the script did: x has gone from 0 to 1.
  EXPECT_FALSE(script->Evaluate(&wrong, AngelScript::asTYPEID_DOUBLE, &mLog));
  EXPECT_EQ(wrong, -1.0);
  EXPECT_EQ(EvalInt("x"), 1); // it ran all the same
}

// The result is the execution state when the snippet compiled and a negative code when it did not;
// asEXECUTION_FINISHED is zero, so the sign is enough to tell a finished run from a failed
// compilation.
TEST_F(ASSnippetsTest, ExecuteSnippetWithoutAContext)
{
  int result = 0;
  EXPECT_EQ(ExecuteSnippet(mEngine.GetScriptEngine(), "return 6 * 7;", &result, AngelScript::asTYPEID_INT32,
                           nullptr, nullptr),
            AngelScript::asEXECUTION_FINISHED);
  EXPECT_EQ(result, 42);
  EXPECT_LT(ExecuteSnippet(mEngine.GetScriptEngine(), "return ;;(", &result, AngelScript::asTYPEID_INT32, nullptr,
                           nullptr),
            0);
}

// Counts runs and deletions.
struct SScriptCounts
{
  int mRuns = 0;
  int mDeleted = 0;
};

// Runs no script code and only adds to counts it does not own. The SScriptCounts must outlive it,
// since the destructor writes to them too.
class CCountingScript : public IASScript
{
public:
  explicit CCountingScript(SScriptCounts& counts) : mCounts(counts) {}
  bool Execute(Corvel::Core::IMessageLog*) override
  {
    ++mCounts.mRuns;
    return true;
  }
  bool Evaluate(void*, int, Corvel::Core::IMessageLog*) override { return false; }
  ~CCountingScript() override { ++mCounts.mDeleted; }

private:
  SScriptCounts& mCounts;
};

// The second argument of SetScript decides ownership: 1 hands the script to the command, which
// deletes it when another replaces it, and 0 only lends it.
TEST(CASCommandTest, HoldsAndReplacesItsScript)
{
  SScriptCounts counts;
  {
    CASCommand command(nullptr, 0, nullptr);
    command.Execute();
    EXPECT_FALSE(command.HasScript());

    CCountingScript* const first = new CCountingScript(counts);
    command.SetScript(first, 1);
    command.Execute();
    EXPECT_EQ(counts.mRuns, 1);
    // Setting the script already held must not delete it, or the command would keep a dangling
    // pointer.
    command.SetScript(first, 1);
    EXPECT_EQ(counts.mDeleted, 0);

    // Declared after command, so it is destroyed first; the command's destructor must leave a
    // borrowed script alone.
    CCountingScript borrowed(counts);
    command.SetScript(&borrowed, 0);
    EXPECT_EQ(counts.mDeleted, 1);
    command.Execute();
    EXPECT_EQ(counts.mRuns, 2);
  }
  // The borrowed script's own end.
  EXPECT_EQ(counts.mDeleted, 2);
}

} // namespace
} // namespace ASSnippetsTestUnit
