#pragma once
// Harness of the script engine tests: a log that records every message with its type, a wrapper set up with
// a module built from code, a temporary folder tree for script files, and a script run measured in a child
// process.

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "Corvel/AngelScriptEngine/CASEngine.h"
#include "Corvel/Core/IMessageLog.h"
#include "Support/ThreadTime.h"

namespace Corvel {
namespace AngelScriptEngine {
namespace Testing {

class CRecordingLog : public Core::IMessageLog
{
public:
  void AddMessage(int type, char const* text, unsigned) override
  {
    mEntries.emplace_back(type, text != nullptr ? text : "");
  }
  void Clear() override { mEntries.clear(); }
  void RemoveMessages(int) override {}
  int GetMessagesCount() const override { return static_cast<int>(mEntries.size()); }
  int GetMessagesCount(int type) const override { return static_cast<int>(Texts(type).size()); }

  std::vector<std::string> Texts(int type) const
  {
    std::vector<std::string> texts;
    for (auto const& entry : mEntries)
      if (entry.first == type)
        texts.push_back(entry.second);
    return texts;
  }
  std::vector<std::string> Errors() const { return Texts(0); }
  std::vector<std::string> Infos() const { return Texts(2); }
  // All texts joined by line feeds, for failure messages and searches.
  std::string All() const
  {
    std::string all;
    for (auto const& entry : mEntries)
      all += std::to_string(entry.first) + ": " + entry.second + "\n";
    return all;
  }

  std::vector<std::pair<int, std::string>> mEntries;
};

// A folder under the system's temporary folder, removed with the object.
class CTempTree
{
public:
  CTempTree()
  {
    std::string pattern = (std::filesystem::temp_directory_path() / "corvel-script-XXXXXX").string();
    char* const made = mkdtemp(&pattern[0]);
    mRoot = made != nullptr ? std::filesystem::path(made) : std::filesystem::path();
  }
  ~CTempTree()
  {
    std::error_code error;
    if (!mRoot.empty())
      std::filesystem::remove_all(mRoot, error);
  }
  std::string Write(std::string const& relative, std::string const& text) const
  {
    const std::filesystem::path path = mRoot / relative;
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path) << text;
    return path.string();
  }
  std::string Path(std::string const& relative) const { return (mRoot / relative).string(); }

  std::filesystem::path mRoot;
};

// A wrapper after Init; Run compiles a snippet against its module and runs it with the log as sink.
class CScriptFixture : public ::testing::Test
{
protected:
  void SetUp() override { ASSERT_TRUE(mEngine.Init(nullptr)); }

  // Loads code as section name and builds the module.
  bool Build(char const* code, char const* name = "main")
  {
    return mEngine.LoadScriptCode(name, code, &mLog) && mEngine.BuildScripts(&mLog);
  }
  // Compiles and runs snippet; false when it does not compile or does not finish.
  bool Run(char const* snippet)
  {
    std::unique_ptr<IASScript> script(mEngine.CreateScript(snippet, &mLog, nullptr, 0));
    return script != nullptr && script->Execute(&mLog);
  }
  // The value of an int expression, or -999 when it does not evaluate.
  int EvalInt(char const* expression)
  {
    const std::string code = std::string("return ") + expression + ";";
    std::unique_ptr<IASScript> script(mEngine.CreateEvalScript(code.c_str(), AngelScript::asTYPEID_INT32, &mLog));
    int value = -999;
    if (script == nullptr || !script->Evaluate(&value, AngelScript::asTYPEID_INT32, &mLog))
      return -999;
    return value;
  }

  CRecordingLog mLog;
  CASEngine mEngine;
};

// A field of /proc/self/status in bytes.
inline long StatusBytes(char const* field)
{
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind(field, 0) == 0)
      return std::atol(line.c_str() + std::strlen(field)) * 1024;
  return -1;
}

using CorvelTest::CPUWaitSeconds;

// A script run in a child process: its time, the part of it spent waiting for a CPU (the machine's other
// load), the growth of the child's peak memory, whether it stopped with a report, and whether a second run
// was then refused without a word.
struct SChildRun
{
  double mSeconds = -1.0;
  double mWaitSeconds = 0.0;
  long mGrowth = -1;
  int mStopped = 0;
  int mDisabled = 0;
};

// Runs the script that make (log) gives, in a child process so that its peak memory is its own; what make
// allocates is left to the child's exit. A child that hangs is killed.
template <typename FMake>
SChildRun RunScriptInChild(FMake make)
{
  int channel[2];
  if (pipe(channel) != 0)
    return SChildRun();
  const pid_t child = fork();
  if (child == 0)
  {
    close(channel[0]);
    alarm(60);
    SChildRun result;
    CRecordingLog log;
    IASScript* const script = make(log);
    if (script != nullptr)
    {
      // The peak is counted from here.
      std::ofstream("/proc/self/clear_refs") << "5";
      const long before = StatusBytes("VmRSS:");
      const double waited = CPUWaitSeconds();
      const auto started = std::chrono::steady_clock::now();
      const bool finished = script->Execute(&log);
      result.mSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
      result.mWaitSeconds = CPUWaitSeconds() - waited;
      result.mGrowth = StatusBytes("VmHWM:") - before;
      result.mStopped = !finished && log.All().find("Script stopped:") != std::string::npos;
      log.Clear();
      result.mDisabled = !script->Execute(&log) && log.Errors().empty();
    }
    const ssize_t written = write(channel[1], &result, sizeof result);
    _exit(written == sizeof result ? 0 : 1);
  }
  close(channel[1]);
  SChildRun result;
  if (child > 0 && read(channel[0], &result, sizeof result) != sizeof result)
    result = SChildRun();
  close(channel[0]);
  int status = 0;
  if (child > 0)
    waitpid(child, &status, 0);
  return result;
}

} // namespace Testing
} // namespace AngelScriptEngine
} // namespace Corvel
