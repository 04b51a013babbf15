// The module check's own process (Platform/ModuleCheck): its verdict whatever the host does with SIGCHLD, no
// child of a module left after it, and the file loaded being the file checked.

#include <dirent.h>
#include <dlfcn.h>
#include <signal.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <future>
#include <iterator>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "Platform/ModuleCheck/ModuleCheck.h"
#include "tests/Audio/VSTHost/VSTTestSupport.h"

namespace VSTModuleCheckProcessTestUnit {
namespace {

std::string ReadFile(std::string const& path)
{
  std::ifstream file(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

void WriteFile(std::string const& path, std::string const& bytes)
{
  std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string ModuleOf(char const* bundle)
{
  const std::string name(bundle);
  return CorvelTest::VSTPath(bundle) + "/Contents/MacOS/" + name.substr(name.find('/') + 1) + ".so";
}

// The processes of a process group that have not ended (zombies excepted).
int LiveProcessesOfGroup(pid_t group)
{
  int count = 0;
  DIR* folder = opendir("/proc");
  if (folder == nullptr)
    return -1;
  while (dirent* entry = readdir(folder)) {
    if (entry->d_name[0] < '1' || entry->d_name[0] > '9')
      continue;
    std::ifstream file(std::string("/proc/") + entry->d_name + "/stat");
    std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    const size_t close = text.rfind(')');
    if (close == std::string::npos)
      continue;
    char state = 0;
    int parent = 0, processGroup = 0;
    if (sscanf(text.c_str() + close + 1, " %c %d %d", &state, &parent, &processGroup) == 3 && processGroup == group &&
        state != 'Z' && state != 'X')
      ++count;
  }
  closedir(folder);
  return count;
}

class ModuleCheckProcessTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    char pattern[] = "/tmp/module-check-process-XXXXXX";
    ASSERT_NE(nullptr, mkdtemp(pattern));
    mFolder = pattern;
    Platform::SetModuleCheckTimeLimit(0.0);
  }
  void TearDown() override
  {
    signal(SIGCHLD, SIG_DFL);
    Platform::SetModuleCheckProgram(std::string());
    Platform::SetModuleCheckTimeLimit(0.0);
    unsetenv("CORVEL_TEST_FORK_RECORD");
    std::system(("rm -rf '" + mFolder + "'").c_str());
  }
  std::string mFolder;
};

// A host (or the launcher before it) that ignores SIGCHLD: the program is reaped before its status can be
// read, and its report decides.
TEST_F(ModuleCheckProcessTest, TheVerdictHoldsInAHostThatIgnoresSIGCHLD)
{
  struct SCase
  {
    char const* mName;
    std::string mModule;
    bool mPasses;
    char const* mReason;
  } const cases[] = {
      {"loads", CorvelTest::VSTFolder() + "/Linux/Plain.so", true, ""},
      {"crashes", ModuleOf("Faulty/Crashing"), false, "while being opened"},
      {"hangs", ModuleOf("Faulty/Hanging"), false, "did not answer within 1 s while being opened"},
  };
  Platform::SetModuleCheckTimeLimit(1.0);
  ASSERT_NE(SIG_ERR, signal(SIGCHLD, SIG_IGN));
  for (SCase const& row : cases) {
    // A copy of its own, so that no verdict of another test is found.
    const std::string copy = mFolder + "/" + row.mName + ".so";
    WriteFile(copy, ReadFile(row.mModule));
    std::string reason;
    EXPECT_EQ(row.mPasses, Platform::CheckModule(copy, reason)) << row.mName << ": " << reason;
    EXPECT_NE(std::string::npos, reason.find(row.mReason)) << row.mName << ": " << reason;
  }
}

// A check that learnt nothing about the module (its program ended without a word) is not the module's
// verdict: the next check runs the program again.
TEST_F(ModuleCheckProcessTest, AFailureToLearnTheVerdictIsNotKept)
{
  const std::string copy = mFolder + "/Plain.so";
  WriteFile(copy, ReadFile(CorvelTest::VSTFolder() + "/Linux/Plain.so"));
  Platform::SetModuleCheckProgram("/bin/true");
  std::string reason;
  EXPECT_FALSE(Platform::CheckModule(copy, reason));
  EXPECT_NE(std::string::npos, reason.find("the module check program")) << reason;
  Platform::SetModuleCheckProgram(std::string());
  const int runs = Platform::GetModuleCheckRuns();
  EXPECT_TRUE(Platform::CheckModule(copy, reason)) << reason;
  EXPECT_EQ(runs + 1, Platform::GetModuleCheckRuns());
}

// A module that starts a child when it is loaded: once the verdict is taken no process of the check's group
// is left.
TEST_F(ModuleCheckProcessTest, NoChildOfTheModuleOutlivesTheCheck)
{
  const std::string record = mFolder + "/child";
  setenv("CORVEL_TEST_FORK_RECORD", record.c_str(), 1);
  std::string reason;
  EXPECT_TRUE(Platform::CheckModule(ModuleOf("Faulty/Forking"), reason)) << reason;
  int child = 0, group = 0;
  std::ifstream(record) >> child >> group;
  ASSERT_GT(child, 0) << "the module's child was not started";
  EXPECT_NE(getpgrp(), group) << "the check runs in a process group of its own";
  int left = LiveProcessesOfGroup(group);
  for (int i = 0; i < 200 && left > 0; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    left = LiveProcessesOfGroup(group);
  }
  EXPECT_EQ(0, left) << "processes of group " << group << " left after the check";
  if (left > 0)
    kill(child, SIGKILL);
}

// The module's file is replaced (renamed over) while it is being checked: the host does not load the new
// file, and the new file is checked on its own later.
TEST_F(ModuleCheckProcessTest, AModuleReplacedBetweenCheckAndLoadIsNotLoaded)
{
  const std::string module = mFolder + "/Module.so";
  const std::string other = mFolder + "/Other.so";
  WriteFile(module, ReadFile(CorvelTest::VSTFolder() + "/Linux/SlowLoad.so"));
  WriteFile(other, ReadFile(CorvelTest::VSTFolder() + "/Linux/Plain.so"));
  const int runs = Platform::GetModuleCheckRuns();
  auto load = std::async(std::launch::async, [&module]() {
    std::string error;
    void* handle = Platform::OpenCheckedModule(module, error);
    return std::make_pair(handle, error);
  });
  // Once the check program runs, the host holds the file; the slow module keeps the check going 1.5 s.
  for (int i = 0; i < 1000 && Platform::GetModuleCheckRuns() == runs; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  ASSERT_EQ(0, rename(other.c_str(), module.c_str()));
  const auto result = load.get();
  EXPECT_EQ(nullptr, result.first);
  EXPECT_NE(std::string::npos, result.second.find("was replaced")) << result.second;
  // The file now at the path is checked and loads.
  std::string error;
  void* const handle = Platform::OpenCheckedModule(module, error);
  EXPECT_NE(nullptr, handle) << error;
  if (handle != nullptr)
    dlclose(handle);
}

} // namespace
} // namespace VSTModuleCheckProcessTestUnit
