/*
 * Checks proxies that republish a source parameter's value and capture state at the pace of a
 * timer. Source changes are gathered between ticks, and a tick publishes at most one begin, value
 * and end from the state it finds. By default a value is published when the source has reported a
 * change; in polling mode the tick compares values instead. The writable proxy also passes writes
 * and gestures to the source at once. Each test builds its proxy as a local, so it is destroyed
 * before the fixture's source and timer.
 */
#include "Corvel/DataModel/Objects/CCaptureParamTimerProxy.h"

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "DataModel/ParamTestSupport.h"
#include "DataModel/TestListener.h"
#include "System/ThreadTestSupport.h"

namespace {

using Corvel::DataModel::Objects::CCaptureParam;
using Corvel::DataModel::Objects::CCaptureParamTimerProxy;
using Corvel::DataModel::Objects::CConstCaptureParamTimerProxy;
using Corvel::DataModel::Objects::kParamTypeReal;
using CorvelTest::CCountingListener;
using CorvelTest::CEventLog;
using CorvelTest::SetUpParam;
using ThreadTestSupport::FakeTimerProvider;

// A source 0..1 at 0.25, a timer ticked by hand, and a log of the proxy's events.
class CCaptureParamTimerProxyTest : public ::testing::Test
{
protected:
  CCaptureParamTimerProxyTest() { SetUpParam(mSource, kParamTypeReal, 0.0, 1.0, 0.25); }

  // Logs the events of proxy, which must outlive log.
  static void Watch(CEventLog& log, CConstCaptureParamTimerProxy& proxy)
  {
    log.Watch(proxy.GetBeginCaptureEvent(), "begin");
    log.Watch(proxy.GetValueChangedEvent(), "value");
    log.Watch(proxy.GetEndCaptureEvent(), "end");
  }

  CCaptureParam mSource;
  FakeTimerProvider mTimer;
};

TEST_F(CCaptureParamTimerProxyTest, ConstructionCopiesTheSourceAndRegistersTheTick)
{
  // The gesture starts before the proxy exists, so no event can tell the proxy about it. It has to
  // read the capture state in its constructor.
  mSource.BeginCapture();
  CConstCaptureParamTimerProxy proxy(&mSource, &mTimer);
  EXPECT_DOUBLE_EQ(proxy.GetValue(), 0.25);
  EXPECT_TRUE(proxy.IsCaptured());
  // Compares addresses: the proxy hands out the source's own description, not a copy.
  EXPECT_EQ(&proxy.GetInfo(), &mSource.GetInfo());
  ASSERT_EQ(mTimer.mRegistrations.size(), 1u);
  EXPECT_EQ(mTimer.mRegistrations[0].mPeriod, 50);
  EXPECT_EQ(proxy.GetRefreshTime(), 50);
  EXPECT_FALSE(proxy.IsPaused());
}

TEST_F(CCaptureParamTimerProxyTest, HundredChangesGiveOneNotificationWithTheLatestValue)
{
  CConstCaptureParamTimerProxy proxy(&mSource, &mTimer);
  CCountingListener changed(proxy.GetValueChangedEvent());
  for (int i = 1; i <= 100; ++i)
    mSource.SetValue(i * 0.005);
  EXPECT_EQ(changed.GetCount(), 0);
  EXPECT_DOUBLE_EQ(proxy.GetValue(), 0.25);
  mTimer.Tick();
  EXPECT_EQ(changed.GetCount(), 1);
  EXPECT_DOUBLE_EQ(proxy.GetValue(), 0.5);
  mTimer.Tick();
  EXPECT_EQ(changed.GetCount(), 1);
}

struct RoundTripCase
{
  char const* mName;
  bool mPolling;
  int mNotifications;
};

TEST_F(CCaptureParamTimerProxyTest, ValueThatComesBackNotifiesOnlyInFlagMode)
{
  // The source goes 0.25, 0.5, 0.25 between two ticks. In flag mode the report alone causes a
  // notification; polling compares 0.25 with 0.25 and finds nothing to tell.
  const RoundTripCase cases[] = {{"flag mode", false, 1}, {"polling mode", true, 0}};
  for (RoundTripCase const& c : cases)
  {
    // A new proxy per case starts with no change pending. The source is back at 0.25 after each
    // pass, so both cases begin alike.
    CConstCaptureParamTimerProxy proxy(&mSource, &mTimer);
    proxy.SetPolling(c.mPolling);
    CCountingListener changed(proxy.GetValueChangedEvent());
    mSource.SetValue(0.5);
    mSource.SetValue(0.25);
    mTimer.Tick();
    EXPECT_EQ(changed.GetCount(), c.mNotifications) << c.mName;
  }
}

// A source whose value changes without telling anyone, as a DSP value read by polling.
class CSilentParam : public CCaptureParam
{
public:
  // Bypasses SetValue, so no event is raised and the new value shows up solely in GetValue.
  void SetSilently(double value)
  {
    mSilent = value;
    mUseSilent = true;
  }
  double GetValue() const override { return mUseSilent ? mSilent : CCaptureParam::GetValue(); }

private:
  double mSilent = 0.0;
  // Until the first silent write, reads go to the base class, so the normal set-up of the
  // parameter still works.
  bool mUseSilent = false;
};

TEST_F(CCaptureParamTimerProxyTest, PollingReadsUnreportedChanges)
{
  CSilentParam source;
  SetUpParam(source, kParamTypeReal, 0.0, 1.0, 0.25);
  CConstCaptureParamTimerProxy proxy(&source, &mTimer);
  CCountingListener changed(proxy.GetValueChangedEvent());
  source.SetSilently(0.75);
  // Without a report from the source the tick does not look at the value, so 0.75 goes unnoticed
  // until polling is switched on.
  mTimer.Tick();
  EXPECT_EQ(changed.GetCount(), 0);
  proxy.SetPolling(true);
  mTimer.Tick();
  EXPECT_EQ(changed.GetCount(), 1);
  EXPECT_DOUBLE_EQ(proxy.GetValue(), 0.75);
  mTimer.Tick();
  EXPECT_EQ(changed.GetCount(), 1);
}

TEST_F(CCaptureParamTimerProxyTest, OneTickPublishesBeginValueEnd)
{
  CConstCaptureParamTimerProxy proxy(&mSource, &mTimer);
  CEventLog log;
  Watch(log, proxy);
  mSource.BeginCapture();
  mSource.SetValue(0.5);
  mTimer.Tick();
  EXPECT_TRUE(proxy.IsCaptured());
  mSource.SetValue(0.75);
  mSource.EndCapture();
  mTimer.Tick();
  EXPECT_FALSE(proxy.IsCaptured());
  // The order within a tick matters: a begin goes out before the value and an end after it, so
  // listeners see both values inside the gesture.
  EXPECT_EQ(log.GetLog(), (std::vector<std::string>{"begin", "value", "value", "end"}));
}

TEST_F(CCaptureParamTimerProxyTest, GestureWithinOnePeriodIsNotSeen)
{
  CConstCaptureParamTimerProxy proxy(&mSource, &mTimer);
  CEventLog log;
  Watch(log, proxy);
  mSource.BeginCapture();
  mSource.SetValue(0.5);
  mSource.EndCapture();
  // The tick compares capture states, and the source is free both before and after the short
  // gesture. Only the value change is left to publish.
  mTimer.Tick();
  EXPECT_EQ(log.GetLog(), (std::vector<std::string>{"value"}));
}

TEST_F(CCaptureParamTimerProxyTest, PausedProxyPublishesNothingUntilResumed)
{
  CConstCaptureParamTimerProxy proxy(&mSource, &mTimer);
  CEventLog log;
  Watch(log, proxy);
  proxy.SetPaused(true);
  EXPECT_TRUE(proxy.IsPaused());
  mSource.BeginCapture();
  mSource.SetValue(0.5);
  // A tick while paused must not use up the pending state: the begin and the value both come out
  // at the first tick after resuming.
  mTimer.Tick();
  EXPECT_TRUE(log.GetLog().empty());
  EXPECT_FALSE(proxy.IsCaptured());
  EXPECT_DOUBLE_EQ(proxy.GetValue(), 0.25);
  proxy.SetPaused(false);
  mTimer.Tick();
  EXPECT_EQ(log.GetLog(), (std::vector<std::string>{"begin", "value"}));
  EXPECT_DOUBLE_EQ(proxy.GetValue(), 0.5);
}

TEST_F(CCaptureParamTimerProxyTest, FrozenUpdatesStillMirrorTheCapture)
{
  CConstCaptureParamTimerProxy proxy(&mSource, &mTimer);
  CEventLog log;
  Watch(log, proxy);
  proxy.EnableUpdate(false);
  mSource.BeginCapture();
  mSource.SetValue(0.5);
  mTimer.Tick();
  // Even a direct request leaves the value alone while updates are disabled. The capture is a
  // separate matter, and its begin has already gone out with the tick.
  proxy.UpdateValue();
  EXPECT_EQ(log.GetLog(), (std::vector<std::string>{"begin"}));
  EXPECT_DOUBLE_EQ(proxy.GetValue(), 0.25);
  // The change reported meanwhile is read once updates are allowed again.
  proxy.EnableUpdate(true);
  mTimer.Tick();
  EXPECT_DOUBLE_EQ(proxy.GetValue(), 0.5);
  EXPECT_EQ(log.Count("value"), 1);
}

TEST_F(CCaptureParamTimerProxyTest, RefreshTimeReregistersTheTick)
{
  CConstCaptureParamTimerProxy proxy(&mSource, &mTimer);
  proxy.SetRefreshTime(100);
  ASSERT_EQ(mTimer.mRegistrations.size(), 1u);
  EXPECT_EQ(mTimer.mRegistrations[0].mPeriod, 100);
  EXPECT_EQ(proxy.GetRefreshTime(), 100);
  // 0 ms and below would spin the timer thread: the timers' grain instead.
  const int shortPeriods[] = {0, -20, 3};
  // The third period, 3 ms, is positive but still below the 10 ms minimum, so it is raised as
  // well. Each change must replace the old registration, or the proxy would be ticked twice.
  for (int period : shortPeriods)
  {
    proxy.SetRefreshTime(period);
    ASSERT_EQ(mTimer.mRegistrations.size(), 1u) << period;
    EXPECT_EQ(mTimer.mRegistrations[0].mPeriod, 10) << period;
    EXPECT_EQ(proxy.GetRefreshTime(), 10) << period;
  }
  // The new tick still drives the proxy.
  CCountingListener changed(proxy.GetValueChangedEvent());
  mSource.SetValue(0.5);
  mTimer.Tick();
  EXPECT_EQ(changed.GetCount(), 1);
}

TEST_F(CCaptureParamTimerProxyTest, DestructionLetsGoOfSourceAndTimer)
{
  // Held by pointer so that the proxy can be destroyed while the source and the timer are still
  // there to be inspected.
  auto proxy = std::make_unique<CConstCaptureParamTimerProxy>(&mSource, &mTimer);
  proxy.reset();
  EXPECT_TRUE(mTimer.mRegistrations.empty());
  // No listener of the proxy is left on the source.
  mSource.BeginCapture();
  mSource.SetValue(0.9);
  mSource.EndCapture();
}

TEST_F(CCaptureParamTimerProxyTest, WritableProxyNotifiesWritesAtOnceAndOnlyOnce)
{
  CCaptureParamTimerProxy proxy(&mSource, &mTimer);
  CCountingListener changed(proxy.GetValueChangedEvent());
  proxy.SetValue(0.75);
  EXPECT_EQ(changed.GetCount(), 1);
  EXPECT_DOUBLE_EQ(mSource.GetValue(), 0.75);
  EXPECT_DOUBLE_EQ(proxy.GetValue(), 0.75);
  // The write made the source report a change, which the proxy has already published itself. The
  // tick must not announce it a second time.
  mTimer.Tick();
  EXPECT_EQ(changed.GetCount(), 1);
  // The same value again is no change.
  proxy.SetValue(0.75);
  EXPECT_EQ(changed.GetCount(), 1);
  // A change reported by the source and not yet published is published with the write.
  mSource.SetValue(0.1);
  // The proxy shows 0.75 before and after this write, yet it notifies because the source's move to
  // 0.1 was still pending. Both changes share one event, and the next tick stays silent.
  proxy.SetValue(0.75);
  EXPECT_EQ(changed.GetCount(), 2);
  mTimer.Tick();
  EXPECT_EQ(changed.GetCount(), 2);
}

TEST_F(CCaptureParamTimerProxyTest, WritableProxyGesturesReachTheSource)
{
  CCaptureParamTimerProxy proxy(&mSource, &mTimer);
  CEventLog log;
  Watch(log, proxy);
  proxy.BeginCapture();
  // A repeated begin is ignored, and so is the surplus end below. The log therefore holds one
  // event of each kind, and the ticks in between add none.
  proxy.BeginCapture();
  EXPECT_TRUE(mSource.IsCaptured());
  EXPECT_TRUE(proxy.IsCaptured());
  mTimer.Tick();
  proxy.EndCapture();
  EXPECT_FALSE(mSource.IsCaptured());
  mTimer.Tick();
  proxy.EndCapture();
  EXPECT_EQ(log.GetLog(), (std::vector<std::string>{"begin", "end"}));
}

} // namespace
