// Script text on which the script compiler fails its own checks (and would abort the process) is refused with
// an error, wherever the text comes from; the engine and the process go on.

#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "AngelScriptEngine/ScriptTestSupport.h"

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

} // namespace
} // namespace ScriptCompileCheckTestUnit
