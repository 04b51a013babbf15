// The module check's own process (Platform/ModuleCheck): its verdict whatever the host does with SIGCHLD, no
// child of a module left after it, and the file loaded being the file checked.

#include <dirent.h>
#include <fcntl.h>
#include <dlfcn.h>
#include <signal.h>
#include <stdio.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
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

std::string ReadFile(std::string const& path) { return CorvelTest::ReadWholeFile(path); }
void WriteFile(std::string const& path, std::string const& bytes) { CorvelTest::WriteWholeFile(path, bytes); }
std::string ModuleOf(char const* bundle) { return CorvelTest::VSTModulePath(bundle); }

// The text of a /proc file, or "" when its process ended while it was read (read fails with ESRCH, which an
// ifstream turns into an exception).
std::string ReadProcFile(std::string const& path)
{
  std::string text;
  const int file = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (file < 0)
    return text;
  char buffer[1024];
  ssize_t count;
  while ((count = read(file, buffer, sizeof buffer)) > 0)
    text.append(buffer, static_cast<size_t>(count));
  close(file);
  return count < 0 ? std::string() : text;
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
    const std::string text = ReadProcFile(std::string("/proc/") + entry->d_name + "/stat");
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

// Whether the process pid has ended and been reaped (or is a zombie: it runs no more).
bool ProcessIsGone(pid_t pid)
{
  if (kill(pid, 0) != 0)
    return errno == ESRCH;
  const std::string text = ReadProcFile("/proc/" + std::to_string(pid) + "/stat");
  if (text.empty())
    return kill(pid, 0) != 0 && errno == ESRCH;
  const size_t close = text.rfind(')');
  return close != std::string::npos && close + 2 < text.size() && (text[close + 2] == 'Z' || text[close + 2] == 'X');
}

// A module that starts a child when it is loaded, in the check's process group or in a session of its own:
// once the verdict is taken the child is gone, and no process of the check's group is left.
TEST_F(ModuleCheckProcessTest, NoChildOfTheModuleOutlivesTheCheck)
{
  for (char const* bundle : {"Faulty/Forking", "Faulty/NewSession"}) {
    const std::string record = mFolder + "/child";
    std::remove(record.c_str());
    setenv("CORVEL_TEST_FORK_RECORD", record.c_str(), 1);
    std::string reason;
    EXPECT_TRUE(Platform::CheckModule(ModuleOf(bundle), reason)) << bundle << ": " << reason;
    int child = 0, group = 0;
    std::ifstream(record) >> child >> group;
    ASSERT_GT(child, 0) << bundle << ": the module's child was not started";
    EXPECT_NE(getpgrp(), group) << "the check runs in a process group of its own";
    // The program ended what was left before it answered; the group's end may take a moment to be seen.
    EXPECT_TRUE(ProcessIsGone(child)) << bundle << ": the module's child " << child << " outlived the verdict";
    int left = LiveProcessesOfGroup(group);
    for (int i = 0; i < 200 && left > 0; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
      left = LiveProcessesOfGroup(group);
    }
    EXPECT_EQ(0, left) << bundle << ": processes of group " << group << " left after the check";
    if (!ProcessIsGone(child))
      kill(child, SIGKILL);
  }
}

// The module's path swapped every millisecond between a module and one that faults when it is loaded, or a
// FIFO: none of 200 loads (50 in a sanitizer build, whose check program is some ten times larger), each in a
// process of its own as the host, crashes or hangs (each is refused: the file at the path is being
// replaced). Once the swaps end the module loads.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr int kSwapAttempts = 50;
#else
constexpr int kSwapAttempts = 200;
#endif
TEST_F(ModuleCheckProcessTest, AModuleSwappedAtItsPathIsNeverLoadedInItsPlace)
{
  const std::string module = mFolder + "/Module.so";
  const std::string other = mFolder + "/Other.so";
  struct SCase
  {
    char const* mName;
    bool mFifo;
  } const cases[] = {{"a module that faults when loaded", false}, {"a FIFO", true}};
  for (SCase const& row : cases) {
    std::remove(module.c_str());
    std::remove(other.c_str());
    WriteFile(module, ReadFile(CorvelTest::VSTFolder() + "/Linux/Plain.so"));
    if (row.mFifo)
      ASSERT_EQ(0, mkfifo(other.c_str(), 0600));
    else
      WriteFile(other, ReadFile(CorvelTest::VSTFolder() + "/Linux/LoadFault.so"));
    std::fflush(nullptr);
    const pid_t swapper = fork();
    ASSERT_GE(swapper, 0);
    if (swapper == 0)
      for (;;) {
        renameat2(AT_FDCWD, module.c_str(), AT_FDCWD, other.c_str(), RENAME_EXCHANGE);
        usleep(1000);
      }
    int loaded = 0, refused = 0, crashed = 0, hung = 0;
    for (int attempt = 0; attempt < kSwapAttempts; ++attempt) {
      const pid_t host = fork();
      if (host == 0) {
        alarm(60);
        std::string error;
        _exit(Platform::OpenCheckedModule(module, error) != nullptr ? 0 : 2);
      }
      int status = 0;
      while (waitpid(host, &status, 0) < 0 && errno == EINTR) {
      }
      if (WIFEXITED(status))
        (WEXITSTATUS(status) == 0 ? loaded : refused) += 1;
      else if (WIFSIGNALED(status) && WTERMSIG(status) == SIGALRM)
        ++hung;
      else
        ++crashed;
    }
    kill(swapper, SIGKILL);
    waitpid(swapper, nullptr, 0);
    EXPECT_EQ(0, crashed) << row.mName << ": " << loaded << " loaded, " << refused << " refused";
    EXPECT_EQ(0, hung) << row.mName;
    // Once the swaps end, the checked module at the path loads.
    std::remove(module.c_str());
    WriteFile(module, ReadFile(CorvelTest::VSTFolder() + "/Linux/Plain.so"));
    std::string error;
    void* const handle = Platform::OpenCheckedModule(module, error);
    EXPECT_NE(nullptr, handle) << row.mName << ": " << error;
    if (handle != nullptr)
      dlclose(handle);
  }
}

// A module's end as the host ends with it: the fault of an exit handler refuses it, named by the step.
TEST_F(ModuleCheckProcessTest, AFaultAtTheModulesEndRefusesItWithTheStepNamed)
{
  struct SCase
  {
    char const* mBundle;
    char const* mReason;
  } const cases[] = {
      // The host keeps a module that made a plug-in: its exit handlers run at the process's exit.
      {"Faulty/ExitFault", "the module crashed (Segmentation fault) at exit"},
      // The host unloads one that made none.
      {"Faulty/NoPluginExitFault", "the module crashed (Segmentation fault) when unloaded"},
  };
  for (SCase const& row : cases) {
    std::string reason;
    EXPECT_FALSE(Platform::CheckModule(ModuleOf(row.mBundle), reason)) << row.mBundle;
    EXPECT_EQ(0u, reason.find(row.mReason)) << row.mBundle << ": " << reason;
  }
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
