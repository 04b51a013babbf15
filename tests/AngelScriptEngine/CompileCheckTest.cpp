// Test compiles in a child process: how the child ends decides, and the parent waits no longer than its limit.

#include "Corvel/AngelScriptEngine/Private/CompileCheck.h"

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>

#include <angelscript.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "Corvel/AngelScriptEngine/Private/ScriptMemory.h"

namespace CompileCheckTestUnit {
namespace {

using namespace Corvel::AngelScriptEngine::Private;

// Runs small compile functions through CheckCompileInChild and reads the verdict and its reason
// from the result. A function that returns passes; a signal, an exit status or an overrun of the
// limit fails with a matching reason. The second test starts a check while another thread holds
// the script memory lock, and the last covers the keys under which good compiles are recorded.
TEST(CompileCheckTest, HowTheChildEndsDecides)
{
  struct SCase
  {
    char const* mName;
    void (*mCompile)();
    bool mPassed;
    char const* mReason;
  };
  const SCase cases[] = {
      {"ends normally", [] {}, true, ""},
      {"aborts", [] { std::abort(); }, false, "signal 6"},
      {"exits", [] { ::_exit(3); }, false, "exit status 3"},
      {"never ends", [] {
         // pause returns once a signal handler has run, so the loop keeps the child alive until
         // the parent's limit ends the wait.
         for (;;)
           ::pause();
       },
       false, "no result within 1 s"},
  };
  for (SCase const& row : cases)
  {
    auto const start = std::chrono::steady_clock::now();
    SCompileCheck const check = CheckCompileInChild(row.mCompile, 1.0);
    double const seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_EQ(check.mPassed, row.mPassed) << row.mName;
    // rfind from position 0 matches only at the start, so the reason may go on after the expected
    // text.
    EXPECT_EQ(check.mReason.rfind(row.mReason, 0), 0u) << row.mName << ": " << check.mReason;
    EXPECT_LT(seconds, 5.0) << row.mName;
  }
}

// Another thread holds the lock of the script memory functions when the check starts: the child still frees
// memory through them.
TEST(CompileCheckTest, ChildFindsTheScriptMemoryLockFree)
{
  InstallScriptMemoryFunctions();
  std::mutex mutex;
  std::condition_variable changed;
  bool held = false;
  std::thread holder([&] {
    std::unique_lock<std::mutex> const memory = HoldScriptMemory();
    {
      std::lock_guard<std::mutex> const guard(mutex);
      held = true;
    }
    changed.notify_one();
    // The lock stays held well past the start of the check, which begins once held is set; 300 ms
    // is still far below the 3 s limit.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
  });
  {
    std::unique_lock<std::mutex> lock(mutex);
    changed.wait(lock, [&] { return held; });
  }
  SCompileCheck const check = CheckCompileInChild([] { AngelScript::asFreeMem(AngelScript::asAllocMem(64)); }, 3.0);
  holder.join();
  EXPECT_TRUE(check.mPassed) << check.mReason;
}

TEST(CompileCheckTest, KeysTellTheirPartsApart)
{
  EXPECT_EQ(CCompileKey().Add("ab").Add("c").Digest(), CCompileKey().Add("ab").Add("c").Digest());
  // Both sides join to "abc", so the digest has to take in where each part ends.
  EXPECT_NE(CCompileKey().Add("ab").Add("c").Digest(), CCompileKey().Add("a").Add("bc").Digest());
  EXPECT_NE(CCompileKey().Add("").Digest(), CCompileKey().Add(static_cast<char const*>(nullptr)).Digest());
  EXPECT_EQ(CCompileKey().Digest().size(), 20u);
  const std::string key = CCompileKey().Add("CompileCheckTest").Digest();
  EXPECT_FALSE(IsKnownGoodCompile(key));
  AddKnownGoodCompile(key);
  EXPECT_TRUE(IsKnownGoodCompile(key));
}

} // namespace
} // namespace CompileCheckTestUnit
