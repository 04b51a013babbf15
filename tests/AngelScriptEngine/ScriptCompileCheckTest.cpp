// Script text on which the script compiler fails its own checks (and would abort the process) is refused with
// an error, wherever the text comes from; the engine and the process go on.

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include <sys/resource.h>

#include <gtest/gtest.h>

#include "AngelScriptEngine/ScriptTestSupport.h"
#include "Support/ThreadTime.h"

namespace ScriptCompileCheckTestUnit {
namespace {

using namespace Corvel::AngelScriptEngine;
using namespace Corvel::AngelScriptEngine::Testing;

// A constant bitwise operation on a bool: Debian's AngelScript 2.35 asserts while folding it.
char const kAborting[] = "bool b = 1 | true;";

int CountRefusals(CRecordingLog const& log)
{
  int count = 0;
  for (std::string const& error : log.Errors())
    count += error.rfind("Error: Script refused: ", 0) == 0 ? 1 : 0;
  return count;
}

class ScriptCompileCheckTest : public CScriptFixture
{
};

TEST_F(ScriptCompileCheckTest, AbortingTextIsRefusedWhereverItComesFrom)
{
  const std::string quoted = "\"bool b = 1 | true;\"";
  struct SCase
  {
    char const* mName;
    std::string mModule;
    std::string mSnippet;
    // Whether the snippet itself compiles (its run meets the refused text).
    bool mCompiles;
  };
  const SCase cases[] = {
      {"module section", std::string("int g = 1;\n") + kAborting, "", false},
      {"snippet", "int g = 1;", kAborting, false},
      {"snippet against a module constant", "enum E { k = 1 }", "int c = k | true;", false},
      {"exec", "int g = 1;", "print(exec(" + quoted + ") ? \"ran\" : \"refused\");", true},
      {"compile", "int g = 1;", "print(compile(" + quoted + ") is null ? \"refused\" : \"ran\");", true},
      {"eval", "int g = 1;", "print(eval(\"1 | true\") is null ? \"refused\" : \"ran\");", true},
      {"compileEval", "int g = 1;", "print(compileEval(\"1 | true\") is null ? \"refused\" : \"ran\");", true},
  };
  for (SCase const& row : cases)
  {
    CRecordingLog log;
    CASEngine engine;
    ASSERT_TRUE(engine.Init(nullptr));
    ASSERT_TRUE(engine.LoadScriptCode("main", row.mModule.c_str(), &log)) << row.mName;
    EXPECT_EQ(engine.BuildScripts(&log), !row.mSnippet.empty()) << row.mName << "\n" << log.All();
    if (!row.mSnippet.empty())
    {
      std::unique_ptr<IASScript> script(engine.CreateScript(row.mSnippet.c_str(), &log, "skin.xml", 4));
      EXPECT_EQ(script != nullptr, row.mCompiles) << row.mName << "\n" << log.All();
      if (script != nullptr)
      {
        script->Execute(&log);
        EXPECT_EQ(log.Infos(), std::vector<std::string>{"refused"}) << row.mName << "\n" << log.All();
      }
    }
    EXPECT_EQ(CountRefusals(log), 1) << row.mName << "\n" << log.All();
    // The engine goes on.
    std::unique_ptr<IASScript> alive(engine.CreateScript("print(\"alive\");", &log, nullptr, 0));
    ASSERT_NE(alive, nullptr) << row.mName << "\n" << log.All();
    EXPECT_TRUE(alive->Execute(&log)) << row.mName;
    EXPECT_EQ(log.Infos().back(), "alive") << row.mName;
  }
}

TEST_F(ScriptCompileCheckTest, RefusalNamesThePlaceAndTheSignal)
{
  ASSERT_TRUE(Build("int g = 1;"));
  EXPECT_EQ(mEngine.CreateScript(kAborting, &mLog, "skin.xml", 4), nullptr);
  ASSERT_EQ(mLog.Errors().size(), 1u) << mLog.All();
  const std::string error = mLog.Errors()[0];
  EXPECT_NE(error.find("signal 6"), std::string::npos) << error;
  EXPECT_NE(error.find(" in skin.xml(5:0)"), std::string::npos) << error;
}

// The same text compiled against another module is checked again: an enumeration value makes it fail.
TEST_F(ScriptCompileCheckTest, KnownGoodTextIsCheckedAgainAgainstAnotherModule)
{
  char const snippet[] = "int c = k | true;";
  {
    CRecordingLog log;
    CASEngine engine;
    ASSERT_TRUE(engine.Init(nullptr));
    ASSERT_TRUE(engine.LoadScriptCode("main", "int k = 1;", &log));
    ASSERT_TRUE(engine.BuildScripts(&log));
    EXPECT_EQ(engine.CreateScript(snippet, &log, nullptr, 0), nullptr);
    EXPECT_EQ(CountRefusals(log), 0) << log.All();
    EXPECT_FALSE(log.Errors().empty());
  }
  CRecordingLog log;
  CASEngine engine;
  ASSERT_TRUE(engine.Init(nullptr));
  ASSERT_TRUE(engine.LoadScriptCode("main", "enum E { k = 1 }", &log));
  ASSERT_TRUE(engine.BuildScripts(&log));
  EXPECT_EQ(engine.CreateScript(snippet, &log, nullptr, 0), nullptr);
  EXPECT_EQ(CountRefusals(log), 1) << log.All();
}

// Hostile script text is refused at once and quietly: a script file of 60 MB of line feeds (the compiler keeps
// a record of every line: 2.2 s and 1 GB before) is refused by its lines, and the text the compiler aborts on
// writes nothing to the standard error (the failed check's text stays in the test process).
TEST_F(ScriptCompileCheckTest, HostileTextIsRefusedAtOnceAndQuietly)
{
  CTempTree tree;
  const std::string lineFeeds = tree.Write("skin/feeds.as", std::string(std::size_t(60) << 20, '\n'));
  struct SRow
  {
    char const* mName;
    std::string mFile;
    char const* mCode;
    char const* mError;
  } const rows[] = {{"60 MB of line feeds", lineFeeds, nullptr, "would pass 1000000 lines in all"},
                    {"a text the compiler aborts on", "", kAborting, "Error: Script refused: "}};
  for (SRow const& row : rows)
  {
    SCOPED_TRACE(row.mName);
    CRecordingLog log;
    CASEngine engine;
    ASSERT_TRUE(engine.Init(nullptr));
    const double started = Corvel::Core::CSkinAccount::ThreadCpuSeconds();
    ::testing::internal::CaptureStderr();
    const bool loaded = row.mCode != nullptr ? engine.LoadScriptCode("main", row.mCode, &log)
                                             : engine.LoadScriptFile(row.mFile.c_str(), &log);
    const bool built = loaded && engine.BuildScripts(&log);
    const std::string err = ::testing::internal::GetCapturedStderr();
    const double seconds = Corvel::Core::CSkinAccount::ThreadCpuSeconds() - started;
    EXPECT_FALSE(built);
    ASSERT_FALSE(log.Errors().empty());
    EXPECT_NE(log.All().find(row.mError), std::string::npos) << log.All();
    EXPECT_EQ(err.find("Assertion"), std::string::npos) << err;
    EXPECT_LT(seconds, 1.0);
  }
}

// A clock that moves on one second for every child process waited for (their page faults add up), and only
// then: the time of a run is the time of its test compiles.
struct SChildClock
{
  long mFaults = -1;
  double mSeconds = 0.0;
};
double ChildClock(void* user)
{
  SChildClock& clock = *static_cast<SChildClock*>(user);
  rusage usage = {};
  ::getrusage(RUSAGE_CHILDREN, &usage);
  if (clock.mFaults >= 0 && usage.ru_minflt != clock.mFaults)
    clock.mSeconds += 1.0;
  clock.mFaults = usage.ru_minflt;
  return clock.mSeconds;
}

// A run that meets text not yet known good is not stopped for the time its test compiles take, up to the
// skin's allowance (here the engine's own account, fresh).
TEST_F(ScriptCompileCheckTest, TestCompilesDoNotCountAgainstTheRunBudget)
{
  struct SCase
  {
    int mExecs;
    bool mStopped;
  };
  const SCase cases[] = {{1, false}, {3, false}, {static_cast<int>(CASEngine::kCompileCheckSeconds) + 2, true}};
  int text = 0;
  for (SCase const& row : cases)
  {
    CRecordingLog log;
    CASEngine engine;
    ASSERT_TRUE(engine.Init(nullptr));
    ASSERT_TRUE(engine.LoadScriptCode("main", "int g = 1;", &log));
    ASSERT_TRUE(engine.BuildScripts(&log));
    std::string snippet = "bool ran = true;";
    for (int i = 0; i < row.mExecs; ++i)
      snippet += " ran = exec(\"int checkedDuringARun" + std::to_string(text++) + " = 2;\") && ran;";
    // Enough lines after them for the clock to be read.
    snippet += "\nfor (int i = 0; i < 200; ++i)\n  g++;\nprint(ran ? \"ran\" : \"refused\");";
    std::unique_ptr<IASScript> script(engine.CreateScript(snippet.c_str(), &log, nullptr, 0));
    ASSERT_NE(script, nullptr) << log.All();
    SChildClock clock;
    engine.SetClock(&ChildClock, &clock);
    EXPECT_EQ(script->Execute(&log), !row.mStopped) << row.mExecs << "\n" << log.All();
    EXPECT_EQ(log.Infos(), row.mStopped ? std::vector<std::string>{} : std::vector<std::string>{"ran"})
        << row.mExecs << "\n" << log.All();
    EXPECT_EQ(log.Errors().size(), row.mStopped ? 1u : 0u) << row.mExecs << "\n" << log.All();
    engine.SetClock(nullptr, nullptr);
  }
}

// A snippet the script compiler takes long over: each of its many locals is looked up against all before it.
std::string SlowText(char const* prefix, int locals)
{
  std::string text;
  for (int i = 0; i < locals; ++i)
    text += std::string("int ") + prefix + std::to_string(i) + " = 1; ";
  return text;
}

double WallSeconds()
{
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// The processor time and the time in all this process takes to compile SlowText once: the units of the
// slow-compile table.
void MeasureSlowCompile(double& seconds, double& wall)
{
  CRecordingLog log;
  CASEngine engine;
  EXPECT_TRUE(engine.Init(nullptr));
  engine.SetTimeBudgets(60.0, 60.0);
  EXPECT_TRUE(engine.BuildScripts(&log));
  const double started = CorvelTest::ThreadCPUSeconds();
  const double wallStarted = WallSeconds();
  std::unique_ptr<IASScript> script(engine.CreateScript(SlowText("reference", 2000).c_str(), &log, nullptr, 0));
  EXPECT_NE(script, nullptr) << log.All();
  seconds = CorvelTest::ThreadCPUSeconds() - started;
  wall = WallSeconds() - wallStarted;
}

// Script text that takes the compiler long, against small budgets and a small allowance for the checks' waits:
// every text is checked once, the waits come from the skin's allowance and then from the budget of the run or
// the load, and no compile that would not fit its budget runs in this process. Times are measured against the
// compile of one such text (slow) in this run.
TEST_F(ScriptCompileCheckTest, SlowCompilesAreCheckedOnceWithinTheSkinsAllowanceAndTheirBudgets)
{
  double slow = 0.0;
  double slowWall = 0.0;
  MeasureSlowCompile(slow, slowWall);
  ASSERT_GT(slow, 0.05) << "the fixture compiles too fast to show anything";
  struct SRow
  {
    char const* mName;
    std::string mModule;
    double mLoadSeconds;
    std::vector<std::string> mLoadSnippets;
    // Run snippets: each runs twice, as a timer's would.
    std::vector<std::string> mRunSnippets;
    // The texts there are to check: none is checked twice.
    std::size_t mTexts;
    bool mBuilt;
    // The slow texts: before, each took one slow compile in this process and another in the check.
    int mSlowTexts;
  };
  std::vector<std::string> timers;
  for (int i = 0; i < 12; ++i)
    timers.push_back("exec(\"" + SlowText(("t" + std::to_string(i) + "_").c_str(), 2000) + "\");");
  const SRow rows[] = {
      {"twelve timer runs each exec-ing a slow text", "int g = 1;", 5.0, {}, timers, 1 + 12 + 12, true, 12},
      {"three slow snippets at the load",
       "int g = 1;",
       0.05,
       {SlowText("a", 2000), SlowText("b", 2000), SlowText("c", 2000)},
       {},
       4,
       true,
       3},
      {"a slow module", "void f() {\n" + SlowText("m", 2000) + "}\n", 0.05, {"g = 2;"}, {}, 2, false, 1},
  };
  for (SRow const& row : rows)
  {
    SCOPED_TRACE(row.mName);
    CRecordingLog log;
    CASEngine engine;
    ASSERT_TRUE(engine.Init(nullptr));
    engine.SetTimeBudgets(row.mLoadSeconds, 0.02);
    engine.GetAccount().SetCheckAllowance(0.5);
    engine.SetRunReportSink(&log);
    const double wallStarted = WallSeconds();
    const double started = CorvelTest::ThreadCPUSeconds();
    // As the skin model's CompileScripts does: one check for the build and the snippets, then each compile.
    ASSERT_TRUE(engine.LoadScriptCode("main", row.mModule.c_str(), &log));
    engine.BeginLoad();
    std::vector<std::string> pending = row.mLoadSnippets;
    pending.insert(pending.end(), row.mRunSnippets.begin(), row.mRunSnippets.end());
    engine.CheckCompiles(true, pending);
    EXPECT_EQ(engine.BuildScripts(&log), row.mBuilt) << log.All();
    std::vector<std::unique_ptr<IASScript>> scripts;
    for (std::string const& code : row.mLoadSnippets)
      EXPECT_EQ(std::unique_ptr<IASScript>(engine.CreateScript(code.c_str(), &log, "skin.xml", 0)), nullptr);
    for (std::string const& code : row.mRunSnippets)
    {
      scripts.emplace_back(engine.CreateScript(code.c_str(), &log, "skin.xml", 0));
      ASSERT_NE(scripts.back(), nullptr) << log.All();
    }
    engine.EndLoad();
    for (int tick = 0; tick < 2; ++tick)
      for (auto const& script : scripts)
        script->Execute(nullptr);
    const double seconds = CorvelTest::ThreadCPUSeconds() - started;
    const double wall = WallSeconds() - wallStarted;
    EXPECT_LE(engine.GetAccount().GetCheckedCompiles(), row.mTexts) << log.All();
    std::printf("%s: %.3f s of this thread, %.3f s in all; one slow compile %.3f s, %.3f s in all\n", row.mName,
                seconds, wall, slow, slowWall);
    // No slow text compiled in this process, and the waits stayed within the allowance and the budgets.
    EXPECT_LT(seconds, row.mSlowTexts * slow / 4) << log.All();
    EXPECT_LT(wall, row.mSlowTexts * slowWall / 4) << log.All();
    EXPECT_NE(log.All().find("Error: Script refused: "), std::string::npos) << log.All();
  }
}

} // namespace
} // namespace ScriptCompileCheckTestUnit
