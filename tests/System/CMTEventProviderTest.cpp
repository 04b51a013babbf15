/*
 * Tests which calls a provider accepts while its listeners are running. The thread that runs the
 * pass may call back in, to notify again or to remove a listener, while another thread has to wait
 * until the pass is over. Further tests let several threads add, notify and remove at once, and
 * use the provider as the change event of a TValue shared by two threads.
 */
#include "Corvel/System/CMTEventProvider.h"

#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "Corvel/Core/TCommand.h"
#include "Corvel/Core/TValue.h"
#include "Corvel/System/CEvent.h"
#include "System/ThreadTestSupport.h"

namespace {

using Corvel::Core::ICommand;
using Corvel::Core::TValue;
using Corvel::System::CEvent;
using Corvel::System::CMTEventProvider;
using namespace ThreadTestSupport;

// Writes its name to a shared log and then runs an action, if one is set. Tests swap mAction
// between passes to call the provider from inside a run. The log is unguarded, so such listeners
// belong on one thread.
struct Listener
{
  Listener(char name, std::string& log) : mName(name), mLog(log), mCommand(this, &Listener::OnEvent) {}
  void OnEvent()
  {
    mLog += mName;
    if (mAction)
      mAction();
  }
  char mName;
  std::string& mLog;
  std::function<void()> mAction;
  Corvel::Core::TCommand<Listener> mCommand;
};

TEST(CMTEventProviderTest, ListenerMayCallBackIntoTheProviderOnItsThread)
{
  CMTEventProvider provider;
  std::string log;
  Listener a('A', log), b('B', log), c('C', log);
  provider.AddListener(&a.mCommand);
  provider.AddListener(&b.mCommand);
  provider.AddListener(&c.mCommand);
  b.mAction = [&] { provider.Notify(); };
  provider.Notify();
  // A and B run, then the Notify inside B leads to A once more. B is not entered again while it is
  // running, and C is called once in all.
  EXPECT_EQ("ABAC", log);

  b.mAction = [&] {
    ICommand* self = &b.mCommand;
    provider.RemoveListener(self, false);
  };
  log.clear();
  provider.Notify();
  // B removes itself during its run, yet C still gets its turn in the same pass.
  EXPECT_EQ("ABC", log);
  log.clear();
  provider.Notify();
  EXPECT_EQ("AC", log);
}

TEST(CMTEventProviderTest, DisabledProviderCallsNobody)
{
  CMTEventProvider provider;
  CountingCommand listener;
  provider.AddListener(&listener);
  provider.SetEnabled(false);
  provider.Notify();
  provider.Notify();
  provider.Notify();
  provider.SetEnabled(true);
  EXPECT_EQ(0, listener.Runs());
  // Notifications sent while disabled are dropped, not saved up for the moment of enabling.
  EXPECT_EQ(0, provider.GetPendingCount());
}

TEST(CMTEventProviderTest, OtherThreadsWaitForAPassInProgress)
{
  CMTEventProvider provider;
  CEvent entered(false);
  CEvent release(false);
  CountingCommand blocker([&] {
    entered.Set();
    release.Wait(-1);
  });
  CountingCommand late;
  provider.AddListener(&blocker);

  std::thread notifier([&] { provider.Notify(); });
  // Makes sure the pass is inside the blocker before the second thread tries to add.
  entered.Wait(-1);
  std::atomic<bool> added{false};
  std::atomic<pid_t> adder{0};
  std::thread other([&] {
    adder = CurrentThreadId();
    provider.AddListener(&late);
    added = true;
  });
  ASSERT_TRUE(WaitUntil([&] { return adder.load() != 0; }));
  ASSERT_TRUE(WaitUntilBlocked(adder.load()));
  EXPECT_FALSE(added.load()) << "AddListener waits while listeners run";
  release.Set();
  notifier.join();
  other.join();
  EXPECT_TRUE(added.load());
  // The listener was added after the pass had ended, so that pass did not reach it.
  EXPECT_EQ(0, late.Runs());
}

TEST(CMTEventProviderTest, ConcurrentUse)
{
  CMTEventProvider provider;
  CountingCommand steady;
  provider.AddListener(&steady);
  std::vector<std::thread> threads;
  for (int t = 0; t < 3; ++t)
    threads.emplace_back([&] {
      CountingCommand own;
      for (int i = 0; i < 200; ++i)
      {
        provider.AddListener(&own);
        provider.Notify();
        provider.RemoveAllListenersOf(&own);
      }
      // A lower bound only: the thread's own Notify runs it once per round, and passes of the
      // other threads may run it too.
      EXPECT_GE(own.Runs(), 200);
    });
  for (std::thread& thread : threads)
    thread.join();
  // Registered throughout, so it sees each pass: 3 threads * 200 rounds.
  EXPECT_EQ(600, steady.Runs());
}

TEST(CMTEventProviderTest, ValueWrittenOnOneThreadIsReadOnAnother)
{
  TValue<int, CMTEventProvider> value(0);
  CountingCommand listener;
  value.GetValueChangedEvent().AddListener(&listener);
  std::atomic<bool> done{false};
  std::thread reader([&] {
    int last = 0;
    while (!done.load())
    {
      int now = value.GetValue();
      // The writer only counts upwards, so a smaller value than the last one would be a stale or
      // torn read.
      EXPECT_GE(now, last);
      last = now;
    }
  });
  for (int i = 1; i <= 1000; ++i)
    value.SetValue(i);
  done = true;
  reader.join();
  EXPECT_EQ(1000, listener.Runs());
  EXPECT_EQ(1000, value.GetValue());
}

} // namespace
