// The value bindings' costs: the timer proxy's source listener beside a relaxed atomic store (with the
// allocations it makes), a tick over 500 timer proxies with 50 changed beside none changed, and a source
// change reaching the user side's event through a message-loop thread beside a bare post and run there.

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "Corvel/Core/CEventProvider.h"
#include "Corvel/DataModel/Bindings/MTProxies.h"
#include "Corvel/DataModel/Objects/CCaptureParam.h"
#include "Corvel/DataModel/Objects/CStringInfo.h"
#include "Corvel/DataModel/TCaptureObjectTimerProxy.h"
#include "Corvel/System/CMessageLoopThread.h"
#include "Support/AllocationCounter.h"

namespace {

using Corvel::DataModel::Objects::CConstCaptureStringTimerProxy;
using Corvel::DataModel::Objects::IConstStringInfo;

// A string source whose change event the benchmark fires itself.
class CStringSource : public virtual Corvel::DataModel::TIConstCaptureObjectFactory<char const*, IConstStringInfo>
{
public:
  Corvel::Core::IEventProvider& GetValueChangedEvent() override { return mChanged; }
  // Each call allocates a new array of six bytes, five letters and the terminator. The source
  // keeps no pointer to it, so releasing it with delete[] falls to the caller.
  char* GetValue() const override
  {
    char* copy = new char[6];
    std::memcpy(copy, "value", 6);
    return copy;
  }
  IConstStringInfo const& GetInfo() const override { return mInfo; }
  IConstStringInfo const& GetInfo() override { return mInfo; }
  Corvel::Core::IEventProvider& GetBeginCaptureEvent() override { return mBegin; }
  Corvel::Core::IEventProvider& GetEndCaptureEvent() override { return mEnd; }
  bool IsCaptured() const override { return false; }

  // Public so that a benchmark can fire the change by hand; the value itself stays the same.
  Corvel::Core::CEventProvider mChanged;

private:
  Corvel::DataModel::Objects::CStringInfo mInfo;
  Corvel::Core::CEventProvider mBegin;
  Corvel::Core::CEventProvider mEnd;
};

// Keeps the ticks; the benchmark runs them.
class CTicks : public Corvel::System::ITimerProvider
{
public:
  void RegisterTimer(int, Corvel::Core::ICommand* command) override { mCommands.push_back(command); }
  // Only the first matching entry is removed, and the loop stops there because erase invalidates
  // the iterator. With destroy set the command is deleted even if it was not in the list.
  void UnregisterTimer(Corvel::Core::ICommand* command, bool destroy) override
  {
    for (auto it = mCommands.begin(); it != mCommands.end(); ++it)
      if (*it == command)
      {
        mCommands.erase(it);
        break;
      }
    if (destroy)
      delete command;
  }
  // Commands run in the order they were registered. None may register or unregister a timer while
  // it runs, since that would change the vector being iterated.
  void Tick()
  {
    for (Corvel::Core::ICommand* command : mCommands)
      command->Execute();
  }
  std::vector<Corvel::Core::ICommand*> mCommands;
};

void BM_TimerProxySourceListener(benchmark::State& state)
{
  CStringSource source;
  CTicks ticks;
  // Declared after the source and the ticks it is given by address, so it is destroyed while both
  // still exist.
  CConstCaptureStringTimerProxy proxy(&source, &ticks);
  // Constructed after the proxy, right before the loop. The counter reported below is read once at
  // the end and is not divided by the iterations.
  CorvelTest::CAllocationCounter allocations;
  for (auto _ : state)
    source.mChanged.Notify();
  state.counters["allocations"] = static_cast<double>(allocations.Count());
}
BENCHMARK(BM_TimerProxySourceListener);

void BM_RelaxedAtomicStore(benchmark::State& state)
{
  std::atomic<bool> flag{false};
  for (auto _ : state)
  {
    flag.store(true, std::memory_order_relaxed);
    // Makes the flag count as used, so the compiler cannot drop the repeated stores of the same
    // value.
    benchmark::DoNotOptimize(flag);
  }
}
BENCHMARK(BM_RelaxedAtomicStore);

// One tick over 500 proxies of which state.range(0) changed since the last tick (each then read once).
void BM_TickOver500Proxies(benchmark::State& state)
{
  const int changed = static_cast<int>(state.range(0));
  std::vector<std::unique_ptr<CStringSource>> sources;
  std::vector<std::unique_ptr<CConstCaptureStringTimerProxy>> proxies;
  CTicks ticks;
  for (int i = 0; i < 500; ++i)
  {
    sources.emplace_back(new CStringSource);
    proxies.emplace_back(new CConstCaptureStringTimerProxy(sources.back().get(), &ticks));
    // Reads each proxy once before the timing, so that the loop does not start with values nobody
    // has fetched yet.
    benchmark::DoNotOptimize(proxies.back()->GetValue());
  }
  for (auto _ : state)
  {
    // Every tenth proxy changes, which spreads the changes over the list: with 50 the last index
    // is 490. More than 50 would run past the 500 entries. With 0 both inner loops are empty and
    // just the tick is timed.
    for (int i = 0; i < changed; ++i)
      sources[i * 10]->mChanged.Notify();
    ticks.Tick();
    for (int i = 0; i < changed; ++i)
      benchmark::DoNotOptimize(proxies[i * 10]->GetValue());
  }
}
BENCHMARK(BM_TickOver500Proxies)->Arg(50)->Arg(0);

// Runs a command on the caller's thread for both Invoke and Post.
class CInlineInvoker : public Corvel::System::IThreadInvoker
{
public:
  // Mode 1 hands the command over, and it is deleted after it has run; with another mode it stays
  // the caller's.
  bool Invoke(Corvel::Core::ICommand* command, int ownershipMode) override
  {
    command->Execute();
    if (ownershipMode == 1)
      delete command;
    return true;
  }
  bool Post(Corvel::Core::ICommand* command, int ownershipMode) override { return Invoke(command, ownershipMode); }
  bool IsInvokerThread() override { return true; }
};

// Counts its executions across threads. The release in Execute pairs with the acquire in WaitFor,
// so what the executing thread wrote before counting is visible once the wait ends.
struct SSignal : Corvel::Core::ICommand
{
  void Execute() override { mCount.fetch_add(1, std::memory_order_release); }
  void WaitFor(long count) const
  {
    // The count is never reset, so callers pass a running total; a total that is already reached
    // returns at once.
    while (mCount.load(std::memory_order_acquire) < count)
      std::this_thread::yield();
  }
  std::atomic<long> mCount{0};
};

// The source changes on the benchmark's thread; the proxy's user side is a message-loop thread.
void BM_MTProxySourceChangeToUserEvent(benchmark::State& state)
{
  Corvel::System::CMessageLoopThread user;
  CInlineInvoker sourceSide;
  Corvel::DataModel::Objects::CCaptureParam source;
  // The value rises by 1 with each iteration, so the maximum is set far above what a run reaches.
  source.GetParamInfo().SetMax(1e12);
  SSignal signal;
  Corvel::DataModel::Objects::CConstCaptureParamMTProxy* proxy = nullptr;
  // Runs on the user thread, so that the proxy is built and its listener added on the side that
  // receives the events.
  struct CCreate : Corvel::Core::ICommand
  {
    void Execute() override
    {
      mProxy = new Corvel::DataModel::Objects::CConstCaptureParamMTProxy(mSource, mUser, mSourceSide);
      mProxy->GetValueChangedEvent().AddListener(mSignal);
    }
    Corvel::DataModel::Objects::CConstCaptureParamMTProxy* mProxy = nullptr;
    Corvel::DataModel::Objects::CCaptureParam* mSource;
    Corvel::System::IThreadInvoker* mUser;
    Corvel::System::IThreadInvoker* mSourceSide;
    SSignal* mSignal;
  } create;
  create.mSource = &source;
  create.mUser = &user;
  create.mSourceSide = &sourceSide;
  create.mSignal = &signal;
  // Mode 0, because the command is a local object. Invoke must have finished running it before the
  // next line reads mProxy.
  user.Invoke(&create, 0);
  proxy = create.mProxy;
  long expected = 0;
  double value = 0.0;
  for (auto _ : state)
  {
    // Each pass sets a new value, 1, 2, 3 and so on, and waits for the matching event before the
    // next. A change without an event would leave the wait spinning forever.
    source.SetValue(++value);
    signal.WaitFor(++expected);
  }
  struct CDestroy : Corvel::Core::ICommand
  {
    void Execute() override { delete mProxy; }
    Corvel::DataModel::Objects::CConstCaptureParamMTProxy* mProxy;
  } destroy;
  destroy.mProxy = proxy;
  // The proxy is deleted on the thread that created it, while the source, the signal and both
  // invokers are still alive.
  user.Invoke(&destroy, 0);
}
// Wall time is used because part of the work runs on the other thread, whose CPU time the default
// measurement of the benchmark's thread would miss.
BENCHMARK(BM_MTProxySourceChangeToUserEvent)->UseRealTime();

void BM_MessageLoopBarePostAndRun(benchmark::State& state)
{
  Corvel::System::CMessageLoopThread user;
  SSignal signal;
  long expected = 0;
  for (auto _ : state)
  {
    // The one signal object can be posted again and again because each run is awaited before the
    // next post.
    user.Post(&signal, 0);
    signal.WaitFor(++expected);
  }
}
BENCHMARK(BM_MessageLoopBarePostAndRun)->UseRealTime();

} // namespace
