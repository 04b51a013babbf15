// Threading tests of the timer proxies and the time-driven captures on a real message-loop thread, with
// time driven by hand. Every suite is named DataModelThreading*, so the set runs under ThreadSanitizer
// with: ctest -R DataModelThreading (or --gtest_filter='DataModelThreading*').

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "Corvel/Core/CAutoLock.h"
#include "Corvel/Core/TCommand.h"
#include "Corvel/DataModel/Objects/CCaptureCurve.h"
#include "Corvel/DataModel/Objects/CCaptureParam.h"
#include "Corvel/DataModel/Objects/CCaptureParamTimeLink.h"
#include "Corvel/DataModel/Objects/CCaptureParamTimerProxy.h"
#include "Corvel/DataModel/Objects/CCurveFromParamOverTime.h"
#include "Corvel/DataModel/Objects/CCaptureString.h"
#include "Corvel/DataModel/Objects/CMTCaptureParam.h"
#include "Corvel/DataModel/TCaptureObjectTimerProxy.h"
#include "Corvel/Math/CConstantFunction.h"
#include "Corvel/System/CCriticalSection.h"
#include "Corvel/System/CMessageLoop.h"
#include "DataModel/ParamTestSupport.h"
#include "System/ThreadTestSupport.h"

namespace {

using Corvel::DataModel::Objects::CCaptureParam;
using Corvel::DataModel::Objects::CCaptureParamTimeLink;
using Corvel::DataModel::Objects::CConstCaptureParamTimerProxy;
using Corvel::DataModel::Objects::CCurveFromParamOverTime;
using Corvel::DataModel::Objects::CMTCaptureParam;
using Corvel::DataModel::Objects::kParamTypeReal;
using Corvel::System::CMessageLoop;
using ThreadTestSupport::CountingCommand;
using ThreadTestSupport::ManualClock;
using ThreadTestSupport::WaitUntil;

// A message-loop thread whose timers move only when the test lets time pass. Objects under test live on
// the loop thread and take the loop's timer serializer as their timer provider; the test reaches them
// through RunOnLoop.
class DataModelThreadingTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    ASSERT_TRUE(mLoop.Start());
    RunOnLoop([this] { mLoop.GetTimerProvider()->RegisterTimer(50, &mProbe); });
  }
  void TearDown() override
  {
    RunOnLoop([this] { mLoop.GetTimerProvider()->UnregisterTimer(&mProbe, false); });
    mLoop.Stop();
  }

  // Runs action on the loop thread and returns when it has run.
  void RunOnLoop(std::function<void()> action)
  {
    CountingCommand command(std::move(action));
    ASSERT_TRUE(mLoop.Invoke(&command, 0));
  }

  // Lets 50 ms pass and returns once the loop has run every client of that tick.
  void Tick()
  {
    const int before = mProbe.Runs();
    mClock.AdvanceMs(50);
    ASSERT_TRUE(WaitUntil([&] { return mProbe.Runs() > before; }));
    ASSERT_EQ(mProbe.Runs(), before + 1);
    RunOnLoop([] {});  // the clients after the probe in the same tick have run too
  }

  ManualClock mClock;  // first: installed before the loop's stopwatches exist
  CMessageLoop mLoop;
  CountingCommand mProbe;
};

// What a GUI listener of a proxy sees: the notifications, the value it read, and whether it ran on the
// loop thread.
class CProxyWatcher
{
public:
  CProxyWatcher(CConstCaptureParamTimerProxy& proxy, CMessageLoop& loop)
      : mProxy(proxy),
        mLoop(loop),
        mValueListener(this, &CProxyWatcher::OnValue),
        mBeginListener(this, &CProxyWatcher::OnBegin),
        mEndListener(this, &CProxyWatcher::OnEnd)
  {
    mProxy.GetValueChangedEvent().AddListener(&mValueListener);
    mProxy.GetBeginCaptureEvent().AddListener(&mBeginListener);
    mProxy.GetEndCaptureEvent().AddListener(&mEndListener);
  }
  ~CProxyWatcher()
  {
    mProxy.GetValueChangedEvent().RemoveAllListenersOf(&mValueListener);
    mProxy.GetBeginCaptureEvent().RemoveAllListenersOf(&mBeginListener);
    mProxy.GetEndCaptureEvent().RemoveAllListenersOf(&mEndListener);
  }

  std::atomic<int> mValues{0};
  std::atomic<int> mBegins{0};
  std::atomic<int> mEnds{0};
  std::atomic<double> mLastValue{-1.0};
  std::atomic<bool> mOffThread{false};

private:
  void Check()
  {
    if (!mLoop.IsInvokerThread())
      mOffThread.store(true);
  }
  void OnValue()
  {
    Check();
    mLastValue.store(mProxy.GetValue());
    ++mValues;
  }
  void OnBegin()
  {
    Check();
    ++mBegins;
  }
  void OnEnd()
  {
    Check();
    ++mEnds;
  }

  CConstCaptureParamTimerProxy& mProxy;
  CMessageLoop& mLoop;
  Corvel::Core::TCommand<CProxyWatcher> mValueListener;
  Corvel::Core::TCommand<CProxyWatcher> mBeginListener;
  Corvel::Core::TCommand<CProxyWatcher> mEndListener;
};

// The thread-safe source, its proxy on the loop and the proxy's watcher.
class DataModelThreadingTimerProxy : public DataModelThreadingTest
{
protected:
  void SetUp() override
  {
    DataModelThreadingTest::SetUp();
    mSource.GetParamInfo().SetMax(1000.0);
    RunOnLoop([this] {
      mProxy.reset(new CConstCaptureParamTimerProxy(&mSource, mLoop.GetTimerProvider()));
      mWatcher.reset(new CProxyWatcher(*mProxy, mLoop));
    });
  }
  void TearDown() override
  {
    RunOnLoop([this] {
      mWatcher.reset();
      mProxy.reset();
    });
    DataModelThreadingTest::TearDown();
  }

  CMTCaptureParam mSource;
  std::unique_ptr<CConstCaptureParamTimerProxy> mProxy;
  std::unique_ptr<CProxyWatcher> mWatcher;
};

TEST_F(DataModelThreadingTimerProxy, HundredChangesOnAProducerThreadGiveOneNotificationPerTick)
{
  for (int round = 0; round < 5; ++round)
  {
    std::thread producer([this, round] {
      for (int i = 1; i <= 100; ++i)
        mSource.SetValue(round * 100 + i);
    });
    producer.join();
    EXPECT_EQ(mWatcher->mValues.load(), round) << "round " << round;
    Tick();
    EXPECT_EQ(mWatcher->mValues.load(), round + 1) << "round " << round;
    EXPECT_DOUBLE_EQ(mWatcher->mLastValue.load(), round * 100 + 100) << "round " << round;
  }
  // A tick without changes notifies nothing.
  Tick();
  EXPECT_EQ(mWatcher->mValues.load(), 5);
  EXPECT_FALSE(mWatcher->mOffThread.load());
}

TEST_F(DataModelThreadingTimerProxy, ChangesDuringTicksAreNeitherLostNorRepeated)
{
  std::atomic<bool> stop{false};
  std::atomic<int> written{0};
  std::thread producer([&] {
    while (!stop.load())
      mSource.SetValue(++written % 1000);
  });
  for (int i = 0; i < 10; ++i)
    Tick();
  stop.store(true);
  producer.join();
  const double last = written % 1000;
  Tick();
  // Every tick published at most one value; the last one written arrives with the tick after it.
  EXPECT_LE(mWatcher->mValues.load(), 11);
  double published = 0.0;
  RunOnLoop([&] { published = mProxy->GetValue(); });
  EXPECT_DOUBLE_EQ(published, last);
  EXPECT_FALSE(mWatcher->mOffThread.load());
}

TEST_F(DataModelThreadingTimerProxy, GestureOfAnotherThreadIsPublishedOnTheLoop)
{
  std::thread([this] {
    mSource.BeginCapture();
    mSource.SetValue(10.0);
  }).join();
  Tick();
  EXPECT_EQ(mWatcher->mBegins.load(), 1);
  EXPECT_EQ(mWatcher->mValues.load(), 1);
  std::thread([this] { mSource.EndCapture(); }).join();
  Tick();
  EXPECT_EQ(mWatcher->mEnds.load(), 1);
  EXPECT_EQ(mWatcher->mValues.load(), 1);
  EXPECT_FALSE(mWatcher->mOffThread.load());
}

// Object kinds (curves, texts) are copied by the proxy on the loop thread while a producer thread replaces
// them: the copy must be taken under the lock the producer's writes hold, or the proxy clones a value that
// the producer is freeing. ThreadSanitizer and AddressSanitizer see such a read.
class DataModelThreadingObjectProxy : public DataModelThreadingTest
{
protected:
  // Runs write on a producer thread until ten ticks have passed, then one more tick.
  void ProduceDuringTicks(std::function<void(int)> const& write, int& last)
  {
    std::atomic<bool> stop{false};
    std::atomic<int> written{0};
    std::thread producer([&] {
      while (!stop.load())
        write(++written);
    });
    for (int i = 0; i < 10; ++i)
      Tick();
    stop.store(true);
    producer.join();
    last = written.load();
    Tick();
  }
};

// A text source whose setter takes its own lock and which offers that lock to its readers.
class CLockedString : public Corvel::DataModel::Objects::CCaptureString, public virtual Corvel::Core::ILock
{
public:
  void SetValue(char const* text) override
  {
    Corvel::Core::CAutoLock lock(mLock);
    CCaptureString::SetValue(text);
  }
  void Lock() override { mLock.Lock(); }
  void Unlock() override { mLock.Unlock(); }

private:
  Corvel::System::CCriticalSection mLock;
};

TEST_F(DataModelThreadingObjectProxy, CurveIsClonedUnderTheLockOfItsWriters)
{
  using Corvel::DataModel::Objects::CCaptureCurve;
  using Corvel::DataModel::Objects::CConstCaptureCurveTimerProxy;
  CCaptureCurve source;
  Corvel::System::CCriticalSection writersLock;
  std::unique_ptr<CConstCaptureCurveTimerProxy> proxy;
  RunOnLoop([&] { proxy.reset(new CConstCaptureCurveTimerProxy(&source, mLoop.GetTimerProvider(), &writersLock)); });
  int last = 0;
  ProduceDuringTicks(
      [&](int i) {
        Corvel::Core::CAutoLock lock(writersLock);
        source.SetValue(Corvel::Math::CConstantFunction(i));
      },
      last);
  double published = -1.0;
  RunOnLoop([&] {
    published = proxy->GetValue().Evaluate(0.0);
    proxy.reset();
  });
  EXPECT_DOUBLE_EQ(published, last);
}

TEST_F(DataModelThreadingObjectProxy, TextOfAThreadSafeSourceIsCopiedUnderItsOwnLock)
{
  using Corvel::DataModel::Objects::CConstCaptureStringTimerProxy;
  CLockedString source;
  std::unique_ptr<CConstCaptureStringTimerProxy> proxy;
  RunOnLoop([&] { proxy.reset(new CConstCaptureStringTimerProxy(&source, mLoop.GetTimerProvider())); });
  EXPECT_EQ(proxy->GetSourceLock(), static_cast<Corvel::Core::ILock*>(&source));
  int last = 0;
  // Texts longer than any small-string buffer, so every write frees the previous text.
  ProduceDuringTicks([&](int i) { source.SetValue((std::string(64, 'x') + std::to_string(i)).c_str()); }, last);
  std::string published;
  RunOnLoop([&] {
    published = proxy->GetValue();
    proxy.reset();
  });
  EXPECT_EQ(published, std::string(64, 'x') + std::to_string(last));
}

// Time links and recorders ticking on the loop.
class DataModelThreadingTimeDriven : public DataModelThreadingTest
{
};

TEST_F(DataModelThreadingTimeDriven, TimeLinkMovesOnTheLoopTicks)
{
  CCaptureParam source;
  CCaptureParam destination;
  std::unique_ptr<CCaptureParamTimeLink> link;
  RunOnLoop([&] {
    CorvelTest::SetUpParam(source, kParamTypeReal, 0.0, 1.0, 0.0);
    CorvelTest::SetUpParam(destination, kParamTypeReal, 0.0, 1.0, 0.0);
    link.reset(new CCaptureParamTimeLink(mLoop.GetTimerProvider(), &source, &destination));
    link->Enable(true);
    source.SetValue(1.0);
  });
  const double expected[] = {0.2, 0.4, 0.6, 0.8, 1.0};
  for (int step = 0; step < 5; ++step)
  {
    Tick();
    double value = -1.0;
    RunOnLoop([&] { value = destination.GetValue(); });
    EXPECT_NEAR(value, expected[step], 1e-9) << "after " << (step + 1) * 50 << " ms";
  }
  RunOnLoop([&] { link.reset(); });
}

TEST_F(DataModelThreadingTimeDriven, RecorderSamplesOnTheLoopTicks)
{
  CCaptureParam param;
  std::unique_ptr<CCurveFromParamOverTime> recorder;
  RunOnLoop([&] {
    CorvelTest::SetUpParam(param, kParamTypeReal, 0.0, 100.0, 0.0);
    recorder.reset(new CCurveFromParamOverTime(&param, mLoop.GetTimerProvider()));
    recorder->SetDurationMs(1000);
  });
  for (int i = 1; i <= 10; ++i)
  {
    RunOnLoop([&] { param.SetValue(i * 10.0); });
    Tick();
  }
  double newest = 0.0;
  double older = 0.0;
  RunOnLoop([&] {
    newest = recorder->GetValue().Evaluate(0.0);
    older = recorder->GetValue().Evaluate(-0.125);
    recorder.reset();
  });
  EXPECT_DOUBLE_EQ(newest, 100.0);
  EXPECT_NEAR(older, 75.0, 1e-9);
}

} // namespace
