// Every run of script code has a budget: a run past its time (on an injected clock that advances with every
// reading), its call depth or its memory is stopped, reported, and its compiled snippet is disabled.

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>

#include <unistd.h>

#include <gtest/gtest.h>

#include "AngelScriptEngine/ScriptTestSupport.h"
#include "Corvel/AngelScriptEngine/CASEngine.h"

namespace ScriptBudgetTestUnit {
namespace {

using namespace Corvel::AngelScriptEngine;
using namespace Corvel::AngelScriptEngine::Testing;

// The clock is read on every line; each reading advances it by 1/64 ms: an endless loop reaches any budget
// after a bounded number of lines, whatever the machine's speed.
struct SSteppingClock
{
  static double Read(void* user)
  {
    SSteppingClock* const self = static_cast<SSteppingClock*>(user);
    self->mNow += 0.001 / 64;
    ++self->mReadings;
    return self->mNow;
  }
  double mNow = 0.0;
  int mReadings = 0;
};

class ScriptBudgetTest : public CScriptFixture
{
protected:
  void SetUp() override
  {
    CScriptFixture::SetUp();
    mEngine.SetClock(&SSteppingClock::Read, &mClock);
  }
  bool Reported(char const* text) const { return mLog.All().find(text) != std::string::npos; }

  SSteppingClock mClock;
};

TEST_F(ScriptBudgetTest, RunsPastTheirBudgetStopAndTheirSnippetIsDisabled)
{
  struct SCase
  {
    char const* mSnippet;
    char const* mReport;
  };
  const SCase cases[] = {
      {"for (;;) {}", "Script stopped: it ran longer than its time budget of 100 ms"},
      {"int n = 0; while (true) { n++; }", "Script stopped: it ran longer than its time budget of 100 ms"},
      {"exec(\"for (;;) {}\");", "Script stopped: it ran longer than its time budget of 100 ms"},
      {"recurse(1);", "Script stopped: its calls nested deeper than 1000"},
      {"array<double> a(250000000); counter = a.length();",
       "Script stopped: it allocated more than its memory budget of 256 MB"},
  };
  ASSERT_TRUE(Build("int counter = 0;\nint recurse(int n) { return recurse(n + 1) + 1; }\n")) << mLog.All();
  for (SCase const& row : cases)
  {
    mLog.Clear();
    std::unique_ptr<IASScript> script(mEngine.CreateScript(row.mSnippet, &mLog, nullptr, 0));
    ASSERT_NE(script, nullptr) << row.mSnippet << "\n" << mLog.All();
    EXPECT_FALSE(script->Execute(&mLog)) << row.mSnippet;
    EXPECT_TRUE(Reported(row.mReport)) << row.mSnippet << "\n" << mLog.All();
    EXPECT_EQ(mLog.Errors().size(), 1u + (Reported("Exception") ? 1u : 0u)) << row.mSnippet << "\n" << mLog.All();
    // Disabled: it neither runs nor reports again.
    mLog.Clear();
    const int readings = mClock.mReadings;
    EXPECT_FALSE(script->Execute(&mLog)) << row.mSnippet;
    EXPECT_TRUE(mLog.Errors().empty()) << row.mSnippet << "\n" << mLog.All();
    EXPECT_EQ(mClock.mReadings, readings) << row.mSnippet;
    // The engine stays usable.
    EXPECT_TRUE(Run("counter = 7;")) << row.mSnippet << "\n" << mLog.All();
    EXPECT_EQ(EvalInt("counter"), 7) << row.mSnippet;
  }
}

// Small blocks are granted; the run stops at the line after the one that passed the budget.
TEST_F(ScriptBudgetTest, ManySmallBlocksStopAtTheMemoryBudget)
{
  mEngine.SetTimeBudgets(1e9, 1e9);
  mEngine.SetMemoryBudget(std::size_t(16) << 20);
  ASSERT_TRUE(Build("array<array<double>@> kept;\n")) << mLog.All();
  std::unique_ptr<IASScript> script(
      mEngine.CreateScript("for (;;) kept.insertLast(array<double>(1000));", &mLog, nullptr, 0));
  ASSERT_NE(script, nullptr) << mLog.All();
  EXPECT_FALSE(script->Execute(&mLog));
  EXPECT_TRUE(Reported("Script stopped: it allocated more than its memory budget of 16 MB")) << mLog.All();
  const int kept = EvalInt("kept.length()");
  EXPECT_GT(kept, 1000);
  EXPECT_LT(kept, 2100);
  // Freed blocks are credited: once the kept arrays are gone, runs allocate again.
  EXPECT_TRUE(Run("kept.resize(0); array<double> a(1000000);")) << mLog.All();
}

TEST_F(ScriptBudgetTest, RunsWithinTheBudgetFinish)
{
  ASSERT_TRUE(Build("int sum(int n) { int s = 0; for (int i = 0; i < n; i++) s += i; return s; }\n"
                    "int depth(int n) { return n == 0 ? 0 : depth(n - 1) + 1; }\n"))
      << mLog.All();
  // About 2,000 lines: about 2,000 readings of 1/64 ms.
  EXPECT_EQ(EvalInt("sum(1000)"), 499500) << mLog.All();
  EXPECT_EQ(EvalInt("depth(900)"), 900) << mLog.All();
  EXPECT_EQ(EvalInt("array<double>(1000000).length()"), 1000000) << mLog.All();
  // Each run has a budget of its own.
  std::unique_ptr<IASScript> script(mEngine.CreateScript("int s = sum(1000);", &mLog, nullptr, 0));
  ASSERT_NE(script, nullptr) << mLog.All();
  for (int i = 0; i < 5; ++i)
    EXPECT_TRUE(script->Execute(&mLog)) << i << "\n" << mLog.All();
  EXPECT_TRUE(mLog.Errors().empty()) << mLog.All();
}

TEST_F(ScriptBudgetTest, GlobalInitialisationHasTheLoadBudget)
{
  struct SCase
  {
    char const* mCode;
    char const* mReport;
  };
  const SCase cases[] = {
      {"int spin() { for (;;) {} return 0; }\nint g = spin();\n",
       "Script stopped: it ran longer than its time budget of 1000 ms"},
      {"int down(int n) { return down(n + 1); }\nint g = down(0);\n", "Script stopped: its calls nested deeper than 1000"},
      {"array<double> g(250000000);\n", "Script stopped: it allocated more than its memory budget of 256 MB"},
  };
  for (SCase const& row : cases)
  {
    CRecordingLog log;
    CASEngine engine;
    SSteppingClock clock;
    ASSERT_TRUE(engine.Init(nullptr));
    engine.SetClock(&SSteppingClock::Read, &clock);
    ASSERT_TRUE(engine.LoadScriptCode("main", row.mCode, &log)) << log.All();
    EXPECT_FALSE(engine.BuildScripts(&log)) << row.mCode;
    EXPECT_NE(log.All().find(row.mReport), std::string::npos) << row.mCode << "\n" << log.All();
  }
  // Within the load budget: about 3,600 readings of 1/64 ms.
  CRecordingLog log;
  CASEngine engine;
  SSteppingClock clock;
  ASSERT_TRUE(engine.Init(nullptr));
  engine.SetClock(&SSteppingClock::Read, &clock);
  ASSERT_TRUE(engine.LoadScriptCode(
      "main", "int slow() { int s = 0; for (int i = 0; i < 1800; i++) s += i; return s; }\nint g = slow();\n", &log));
  EXPECT_TRUE(engine.BuildScripts(&log)) << log.All();
}

// Compiling the module in this process counts against the load budget (the test compile in a child does
// not): a module of 2,000 functions cannot build within a budget of 1 ms, on the steady clock.
TEST(ScriptLoadBudgetTest, CompilingCountsAgainstTheLoadBudget)
{
  std::string code;
  for (int i = 0; i < 2000; ++i)
    code += "int f" + std::to_string(i) + "(int x) { int y = x * " + std::to_string(i) + "; return y + 1; }\n";
  for (double const budget : {0.001, 30.0})
  {
    CRecordingLog log;
    CASEngine engine;
    ASSERT_TRUE(engine.Init(nullptr));
    engine.SetTimeBudgets(budget, 0.1);
    ASSERT_TRUE(engine.LoadScriptCode("main", code.c_str(), &log)) << log.All();
    const bool tooSlow = budget < 1.0;
    EXPECT_EQ(engine.BuildScripts(&log), !tooSlow) << log.All();
    // Refused before it is compiled in this process.
    EXPECT_EQ(log.All().find("Error: Script refused: ") != std::string::npos, tooSlow)
        << log.All();
  }
}

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
// The sanitizers slow native calls down and keep freed blocks in quarantine.
constexpr double kLateSeconds = 2.0;
constexpr long kPeakBytes = 800L << 20;
#else
// A run ends at most 50 ms after its budget: long native calls read the clock as they go. The time the
// run's process waited for a CPU (the machine's other load) is not the run's own.
constexpr double kLateSeconds = 0.05;
constexpr long kPeakBytes = 400L << 20;
#endif

// Runs snippet once on a fresh engine (real clock, default budgets) in a child process; the module is built
// from scriptFile when one is given.
SChildRun RunInChild(char const* snippet, char const* scriptFile = nullptr)
{
  return RunScriptInChild([snippet, scriptFile](CRecordingLog& log) -> IASScript* {
    // Left to the child's exit.
    CASEngine* const engine = new CASEngine;
    if (!engine->Init(nullptr) ||
        !(scriptFile != nullptr ? engine->LoadScriptFile(scriptFile, &log)
                                : engine->LoadScriptCode("main", "int unused;\n", &log)) ||
        !engine->BuildScripts(&log))
      return nullptr;
    return engine->CreateScript(snippet, &log, nullptr, 0);
  });
}

// Native calls that make strings longer count against the memory budget: past it they are refused, and the
// run stops within its time budget.
TEST(ScriptStringBudgetTest, GrowingStringsStopAtTheMemoryBudgetInTime)
{
  const char* const snippets[] = {
      "string s; s.resize(2000000000);",
      "string s = \"x\"; for (int i = 0; i < 31; i++) s += s;",
      "string s = formatInt(1, \"\", 2000000000);",
      "string s = formatFloat(1, \"\", 200000000, 200000000);",
      "array<string> a(2000); a[0].resize(1000000); string s = join(a, a[0]);",
      // Within the memory budget, but each call long on a slow machine.
      "for (;;) { string s; s.resize(100000000); }",
      "for (;;) { string s = formatInt(1, \"0\", 100000000); }",
      "string s; s.resize(100000); for (;;) { string t = s; while (t.length() < 200000000) t += t; }",
  };
  for (char const* snippet : snippets)
  {
    const SChildRun run = RunInChild(snippet);
    EXPECT_GE(run.mSeconds, 0.0) << snippet;
    EXPECT_LT(run.mSeconds - run.mWaitSeconds, CASEngine::kRunSeconds + kLateSeconds) << snippet;
    EXPECT_GE(run.mGrowth, 0) << snippet;
    EXPECT_LT(run.mGrowth, kPeakBytes) << snippet;
    EXPECT_TRUE(run.mStopped) << snippet;
    EXPECT_TRUE(run.mDisabled) << snippet;
  }
}

// Files are read in slices, each admitted by the memory budget before it is read: a line or a length far past
// the budget allocates no more than the strings above, and the read stops within the time budget.
TEST(ScriptStringBudgetTest, FileReadsStopAtTheMemoryBudgetInTime)
{
  CTempTree tree;
  ASSERT_FALSE(tree.mRoot.empty());
  const std::string main = tree.Write("scripts/main.as", "int unused;\n");
  // A line of 1 GB that holds no disk blocks.
  ASSERT_EQ(truncate(tree.Write("scripts/big.txt", "x").c_str(), off_t(1) << 30), 0);
  const char* const snippets[] = {
      "file f; f.open(\"big.txt\", \"r\"); string s = f.readLine();",
      "file f; f.open(\"big.txt\", \"r\"); string s = f.readString(4000000000);",
      "file f; f.open(\"big.txt\", \"r\"); string s = f.readString(250000000);",
      "file f; f.open(\"big.txt\", \"r\"); for (;;) { f.setPos(0); string s = f.readString(250000000); }",
  };
  for (char const* snippet : snippets)
  {
    const SChildRun run = RunInChild(snippet, main.c_str());
    EXPECT_GE(run.mSeconds, 0.0) << snippet;
    EXPECT_LT(run.mSeconds - run.mWaitSeconds, CASEngine::kRunSeconds + kLateSeconds) << snippet;
    EXPECT_GE(run.mGrowth, 0) << snippet;
    EXPECT_LT(run.mGrowth, kPeakBytes) << snippet;
    EXPECT_TRUE(run.mStopped) << snippet;
    EXPECT_TRUE(run.mDisabled) << snippet;
  }
}

} // namespace
} // namespace ScriptBudgetTestUnit
