/*
 * Drives the script engine wrapper through its public calls: sections are loaded, command snippets
 * are created as pending, and CompileScripts builds the sections and gives the snippets their
 * scripts. Results are judged from outside, by return values, messages in a recording log, whether
 * a command holds a script, and what it prints. The tests also pin down lifetimes: engine and
 * command may go in either order, and a command that has lost its script still executes, without
 * output.
 */
#include "Corvel/AppEngineAngelScript/CASAppScriptEngine.h"

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "AngelScriptEngine/ScriptTestSupport.h"
#include "Corvel/AppEngineAngelScript/CASAppScriptEngineFactory.h"

namespace CASAppScriptEngineTestUnit {
namespace {

using namespace Corvel;
using namespace Corvel::AppEngineAngelScript;
using AngelScriptEngine::Testing::CRecordingLog;
using AngelScriptEngine::CASCommand;

typedef std::vector<std::string> Texts;

TEST(CASAppScriptEngineTest, ThisIsReplacedAsAWholeWord)
{
  struct SCase
  {
    char const* mCode;
    char const* mThisName;
    char const* mExpected;
  };
  // Letters, digits and underscores next to the word block the replacement, so "this2" and
  // "my_this" stay. The replacement is plain text work: string literals and comments change too.
  // In "thisthis this" only the last word becomes "g". An empty or null name leaves the code as it
  // was.
  const SCase cases[] = {
      {"this.x = this + 1", "gain", "gain.x = gain + 1"},
      {"thisValue + my_this + this2 + xthis", "gain", "thisValue + my_this + this2 + xthis"},
      {"this", "gain", "gain"},
      {"f(this)", "gain", "f(gain)"},
      {"x=this", "gain", "x=gain"},
      {"this=1", "gain", "gain=1"},
      {"print(\"this\"); // this", "g", "print(\"g\"); // g"},
      {"thisthis this", "g", "thisthis g"},
      {"this.x", "", "this.x"},
      {"this.x", nullptr, "this.x"},
      {"", "gain", ""},
  };
  for (auto const& row : cases)
    EXPECT_EQ(CASAppScriptEngine::ReplaceThis(row.mCode, row.mThisName), row.mExpected) << row.mCode;
}

// An initialised engine with a log; Out runs a command and gives what it printed.
class CASAppScriptEngineFixture : public ::testing::Test
{
protected:
  void SetUp() override { ASSERT_TRUE(mEngine.Initialize()); }

  // Script print output goes to stdout, so the capture must surround Execute. Only one capture can
  // be active at a time, so calls to Out must not nest.
  static std::string Out(Core::ICommand& command)
  {
    ::testing::internal::CaptureStdout();
    command.Execute();
    return ::testing::internal::GetCapturedStdout();
  }
  // The cast is unchecked: pass only commands whose real type is CASCommand, as those from
  // CreateCommand are here.
  static bool HasScript(Core::ICommand* command) { return static_cast<CASCommand*>(command)->HasScript(); }

  // Declared before the engine, so it is destroyed after it.
  CRecordingLog mLog;
  CASAppScriptEngine mEngine{nullptr};
};

TEST_F(CASAppScriptEngineFixture, CompileWithNothingPendingAnswersTheBuildThenTrue)
{
  ASSERT_TRUE(mEngine.LoadScriptCode("main", "void f() {}", &mLog));
  EXPECT_TRUE(mEngine.CompileScripts(&mLog));
  EXPECT_TRUE(mEngine.CompileScripts(&mLog));

  CASAppScriptEngine broken(nullptr);
  ASSERT_TRUE(broken.Initialize());
  ASSERT_TRUE(broken.LoadScriptCode("main", "void f() { int x = ; }", &mLog));
  EXPECT_FALSE(broken.CompileScripts(&mLog));
  EXPECT_FALSE(mLog.Errors().empty());
  mLog.Clear();
  // True although the module is broken: the failed build was answered once, and nothing is pending
  // now. Clearing the log first is what lets its emptiness show that no second build took place.
  EXPECT_TRUE(broken.CompileScripts(&mLog));
  EXPECT_TRUE(mLog.Errors().empty()) << "not built again";
}

TEST_F(CASAppScriptEngineFixture, AfterAFailedBuildTheNextCallCompilesThePendingSnippets)
{
  ASSERT_TRUE(mEngine.LoadScriptCode("main", "void f() { int x = ; }", &mLog));
  std::unique_ptr<Core::ICommand> command(mEngine.CreateCommand("print(\"p\");", nullptr, "skin.xml", 0));
  EXPECT_FALSE(mEngine.CompileScripts(&mLog));
  // The failed build ends the call before the snippets are compiled, so the command stays pending
  // instead of being dropped. The snippet calls only print, which lets the next call compile it
  // without a working module.
  EXPECT_FALSE(HasScript(command.get()));
  EXPECT_EQ(Out(*command), "");

  mLog.Clear();
  EXPECT_TRUE(mEngine.CompileScripts(&mLog)) << mLog.All();
  EXPECT_TRUE(mLog.Errors().empty());
  EXPECT_EQ(Out(*command), "p");
}

TEST_F(CASAppScriptEngineFixture, SnippetsCompileAgainstTheModuleWithTheirPlace)
{
  ASSERT_TRUE(mEngine.LoadScriptCode("main", "int n = 0; void count() { n++; print(\"\" + n); }", &mLog));
  std::unique_ptr<Core::ICommand> good(mEngine.CreateCommand("count();", "gain", "skin.xml", 11));
  std::unique_ptr<Core::ICommand> bad(mEngine.CreateCommand("this.x = 1;", "gain", "skin.xml", 11));
  // One bad snippet makes the whole call false, yet the good one still gets its script, as the
  // output below shows.
  EXPECT_FALSE(mEngine.CompileScripts(&mLog));
  const auto errors = mLog.Errors();
  ASSERT_FALSE(errors.empty());
  // The message names 'gain', so "this" was replaced before compiling.
  EXPECT_NE(errors[0].find("'gain'"), std::string::npos) << errors[0];
  // The line passed to CreateCommand counts from zero: 11 is reported as 12.
  EXPECT_NE(errors[0].find(" in skin.xml(12:"), std::string::npos) << errors[0];
  EXPECT_EQ(Out(*good), "1");
  EXPECT_EQ(Out(*good), "2");
  EXPECT_EQ(Out(*bad), "");

  // A command made after the build gets its script at the next call, without a new build.
  std::unique_ptr<Core::ICommand> late(mEngine.CreateCommand("count();", nullptr, nullptr, 0));
  mLog.Clear();
  EXPECT_TRUE(mEngine.CompileScripts(&mLog)) << mLog.All();
  // The global n carries on from the two earlier runs; a rebuilt module would start it at 0 and
  // print "1".
  EXPECT_EQ(Out(*late), "3");
}

TEST_F(CASAppScriptEngineFixture, DisconnectLeavesPendingCommandsWithoutScripts)
{
  std::unique_ptr<Core::ICommand> command(mEngine.CreateCommand("print(\"p\");", nullptr, nullptr, 0));
  mEngine.Disconnect();
  EXPECT_FALSE(HasScript(command.get()));
  EXPECT_EQ(Out(*command), "");
  ASSERT_TRUE(mEngine.Initialize());
  // True because Disconnect emptied the pending list; the new engine does not pick up commands
  // made for the old one.
  EXPECT_TRUE(mEngine.CompileScripts(&mLog));
  EXPECT_FALSE(HasScript(command.get())) << "no longer pending";
  EXPECT_EQ(Out(*command), "");
}

// Compiled commands use the wrapper's engine: taking the engine down takes their scripts first.
TEST_F(CASAppScriptEngineFixture, CompiledCommandsLoseTheirScriptsWithTheEngine)
{
  struct SCase
  {
    char const* mName;
    void (*mTakeDown)(CASAppScriptEngine& engine);
  };
  // Initialize on a live engine replaces it, so it must release compiled scripts just as
  // Disconnect does.
  const SCase cases[] = {
      {"Disconnect", [](CASAppScriptEngine& engine) { engine.Disconnect(); }},
      {"Initialize", [](CASAppScriptEngine& engine) { ASSERT_TRUE(engine.Initialize()); }},
  };
  for (auto const& row : cases)
  {
    // Each row needs a fresh engine, since the Disconnect row leaves none behind.
    ASSERT_TRUE(mEngine.Initialize());
    std::unique_ptr<Core::ICommand> command(mEngine.CreateCommand("print(\"p\");", nullptr, nullptr, 0));
    ASSERT_TRUE(mEngine.CompileScripts(&mLog)) << mLog.All();
    ASSERT_EQ(Out(*command), "p") << row.mName;
    row.mTakeDown(mEngine);
    EXPECT_FALSE(HasScript(command.get())) << row.mName;
    EXPECT_EQ(Out(*command), "") << row.mName;
  }
}

TEST(CASAppScriptEngineTest, CommandsOutliveTheirEngine)
{
  CRecordingLog log;
  // Declared outside the inner scope so that the engine is destroyed first; the command must then
  // have dropped its script and must not reach back into the engine.
  std::unique_ptr<Core::ICommand> command;
  {
    CASAppScriptEngine engine(nullptr);
    ASSERT_TRUE(engine.Initialize());
    command.reset(engine.CreateCommand("print(\"p\");", nullptr, nullptr, 0));
    ASSERT_TRUE(engine.CompileScripts(&log));
  }
  EXPECT_FALSE(static_cast<CASCommand*>(command.get())->HasScript());
  command->Execute();
}

TEST_F(CASAppScriptEngineFixture, DestroyedCommandsLeaveTheEngine)
{
  // A raw pointer, because the moment of deletion is the point: a command deleted while pending
  // has to leave the engine's list, or CompileScripts would touch freed memory.
  Core::ICommand* const dropped = mEngine.CreateCommand("print(\"d\");", nullptr, nullptr, 0);
  std::unique_ptr<Core::ICommand> kept(mEngine.CreateCommand("print(\"k\");", nullptr, nullptr, 0));
  delete dropped;
  EXPECT_TRUE(mEngine.CompileScripts(&mLog)) << mLog.All();
  EXPECT_EQ(Out(*kept), "k");
  Core::ICommand* const compiled = mEngine.CreateCommand("print(\"c\");", nullptr, nullptr, 0);
  EXPECT_TRUE(mEngine.CompileScripts(&mLog));
  // The same rule after compiling: Disconnect takes scripts away from living commands and must no
  // longer know this one.
  delete compiled;
  mEngine.Disconnect();
}

TEST_F(CASAppScriptEngineFixture, ExtensionsAndSectionsReachTheWrapper)
{
  // Extension names are case-sensitive, and enabling one twice is refused. The enabled state
  // belongs to the current engine, so the same name is accepted again after Initialize.
  EXPECT_FALSE(mEngine.EnableExtension("opengl"));
  EXPECT_TRUE(mEngine.EnableExtension("OpenGL"));
  EXPECT_FALSE(mEngine.EnableExtension("OpenGL"));
  ASSERT_TRUE(mEngine.Initialize());
  EXPECT_TRUE(mEngine.EnableExtension("OpenGL"));

  // A file that cannot be loaded only fails its own call; the section added next still builds.
  EXPECT_FALSE(mEngine.LoadScriptFile("/nonexistent/folder/main.as", &mLog));
  EXPECT_TRUE(mEngine.LoadScriptCode("main", "int answer() { return 42; }", &mLog));
  std::unique_ptr<Core::ICommand> command(mEngine.CreateCommand("print(\"\" + answer());", nullptr, nullptr, 0));
  EXPECT_TRUE(mEngine.CompileScripts(&mLog)) << mLog.All();
  EXPECT_EQ(Out(*command), "42");
}

TEST(CASAppScriptEngineFactoryTest, InstalledAtLoadAndMakesInitialisedEngines)
{
  AppEngine::IAppScriptEngineFactory* const factory = AppEngine::GetAppScriptEngineFactory();
  ASSERT_NE(factory, nullptr);
  EXPECT_NE(dynamic_cast<CASAppScriptEngineFactory*>(factory), nullptr);
  std::unique_ptr<AppEngine::IAppScriptEngine> engine(factory->Create());
  ASSERT_NE(engine, nullptr);
  CRecordingLog log;
  // No Initialize call here: the factory hands out engines that are ready to load code.
  EXPECT_TRUE(engine->LoadScriptCode("main", "int f() { return 1; }", &log));
  EXPECT_TRUE(engine->CompileScripts(&log));
}

} // namespace
} // namespace CASAppScriptEngineTestUnit
