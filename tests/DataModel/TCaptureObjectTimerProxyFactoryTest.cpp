/*
 * Tests timer proxies whose source is a factory, which makes a new copy of its value for a read
 * and counts the copies it has made. The proxy fetches a copy when it is first read, keeps it, and
 * drops it on a tick after the source has changed. Changes between two ticks therefore cost one
 * notification and at most one copy. Writing through the proxy takes another path: it notifies at
 * once and fills the cache with the written value.
 */
#include "Corvel/DataModel/TCaptureObjectTimerProxy.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "Corvel/DataModel/Objects/CCurveInfo.h"
#include "Corvel/DataModel/Objects/CStringInfo.h"
#include "Corvel/Math/CConstantFunction.h"
#include "DataModel/Bindings/BindingTestSupport.h"
#include "DataModel/TestListener.h"
#include "System/ThreadTestSupport.h"

namespace TCaptureObjectTimerProxyFactoryTestUnit {
namespace {

using Corvel::DataModel::Objects::CCaptureCurveTimerProxy;
using Corvel::DataModel::Objects::CCaptureStringTimerProxy;
using Corvel::DataModel::Objects::CConstCaptureStringTimerProxy;
using Corvel::DataModel::Objects::CCurveInfo;
using Corvel::DataModel::Objects::CStringInfo;
using Corvel::DataModel::Objects::IConstCurveInfo;
using Corvel::DataModel::Objects::IConstStringInfo;
using CorvelTest::CCountingListener;
using ThreadTestSupport::FakeTimerProvider;

typedef BindingTest::TCountingFactory<char const*, IConstStringInfo, CStringInfo> StringFactory;
typedef BindingTest::TCountingFactory<Corvel::Math::IFunction const&, IConstCurveInfo, CCurveInfo> CurveFactory;

class StringTimerProxy : public ::testing::Test
{
protected:
  // The text is set before any proxy exists, so it is not a change that a later tick would report.
  StringTimerProxy() { source.SetValue("start"); }

  StringFactory source;
  FakeTimerProvider timer;
};

TEST_F(StringTimerProxy, ManyChangesBetweenTicksGiveOneNotificationAndOneCopy)
{
  CConstCaptureStringTimerProxy proxy(&source, &timer);
  // Constructing the proxy copies nothing; the read on the next line fills the cache.
  EXPECT_TRUE(proxy.IsCacheEmpty());
  EXPECT_STREQ(proxy.GetValue(), "start");
  CCountingListener changed(proxy.GetValueChangedEvent());
  for (int i = 0; i < 10; ++i)
    source.SetValue(("text " + std::to_string(i)).c_str());
  EXPECT_STREQ(proxy.GetValue(), "start");
  // Sampled after the ten changes, so the difference checked below comes only from the tick and
  // the reads that follow it.
  const int copies = source.mCopies.load();
  timer.Tick();
  EXPECT_EQ(changed.GetCount(), 1);
  // The tick empties the cache but fetches nothing. The first of the five reads below gets "text
  // 9" from the source and the other four are served from the cache, hence one more copy.
  EXPECT_TRUE(proxy.IsCacheEmpty());
  for (int i = 0; i < 5; ++i)
    EXPECT_STREQ(proxy.GetValue(), "text 9");
  EXPECT_EQ(source.mCopies.load(), copies + 1);
  // Nothing changed since the last tick, so this one must neither notify nor discard the cached
  // text.
  timer.Tick();
  EXPECT_EQ(changed.GetCount(), 1);
  EXPECT_EQ(source.mCopies.load(), copies + 1);
}

TEST_F(StringTimerProxy, PausedProxyWaitsAndResumesWithOneNotification)
{
  CConstCaptureStringTimerProxy proxy(&source, &timer);
  CCountingListener changed(proxy.GetValueChangedEvent());
  CCountingListener begun(proxy.GetBeginCaptureEvent());
  proxy.SetPaused(true);
  EXPECT_TRUE(proxy.IsPaused());
  source.SetValue("a");
  source.BeginCapture();
  source.SetValue("b");
  timer.Tick();
  timer.Tick();
  EXPECT_EQ(changed.GetCount(), 0);
  EXPECT_EQ(begun.GetCount(), 0);
  // Resuming is followed by a tick before anything is checked. That tick reports the two writes as
  // one change and, as the source is still captured, one begin.
  proxy.SetPaused(false);
  timer.Tick();
  EXPECT_EQ(changed.GetCount(), 1);
  EXPECT_EQ(begun.GetCount(), 1);
  EXPECT_STREQ(proxy.GetValue(), "b");
}

TEST_F(StringTimerProxy, DisabledUpdatesMirrorCapturesButNotValues)
{
  CConstCaptureStringTimerProxy proxy(&source, &timer);
  EXPECT_STREQ(proxy.GetValue(), "start");
  CCountingListener changed(proxy.GetValueChangedEvent());
  CCountingListener begun(proxy.GetBeginCaptureEvent());
  CCountingListener ended(proxy.GetEndCaptureEvent());
  // Unlike a pause, this holds back only the values: ticks go on mirroring the begin and the end
  // of the gesture.
  proxy.EnableUpdate(false);
  source.BeginCapture();
  source.SetValue("held");
  timer.Tick();
  EXPECT_TRUE(proxy.IsCaptured());
  EXPECT_EQ(begun.GetCount(), 1);
  source.EndCapture();
  timer.Tick();
  EXPECT_EQ(ended.GetCount(), 1);
  EXPECT_EQ(changed.GetCount(), 0);
  EXPECT_STREQ(proxy.GetValue(), "start");
  // The change was held back, not dropped, so the first tick after enabling updates reports it
  // although the source has not changed again.
  proxy.EnableUpdate(true);
  timer.Tick();
  EXPECT_EQ(changed.GetCount(), 1);
  EXPECT_STREQ(proxy.GetValue(), "held");
}

TEST_F(StringTimerProxy, CaptureWithinOnePeriodLeavesNoTrace)
{
  CConstCaptureStringTimerProxy proxy(&source, &timer);
  CCountingListener begun(proxy.GetBeginCaptureEvent());
  CCountingListener ended(proxy.GetEndCaptureEvent());
  source.BeginCapture();
  source.EndCapture();
  // The source is free at this tick just as it was when the proxy was created, so a gesture that
  // began and ended in between is not reported at all.
  timer.Tick();
  EXPECT_EQ(begun.GetCount(), 0);
  EXPECT_EQ(ended.GetCount(), 0);
  EXPECT_FALSE(proxy.IsCaptured());
}

TEST_F(StringTimerProxy, SetValueNotifiesAtOnceAndIsReadWithoutAskingTheSource)
{
  CCaptureStringTimerProxy proxy(&source, &timer);
  CCountingListener changed(proxy.GetValueChangedEvent());
  CCountingListener cache(proxy.GetCacheChangedEvent());
  proxy.SetValue("typed");
  EXPECT_EQ(changed.GetCount(), 1);
  EXPECT_EQ(cache.GetCount(), 1);
  // Sampled after the write, so the unchanged count below shows that the read is answered with the
  // text just written and does not go back to the source.
  const int copies = source.mCopies.load();
  EXPECT_STREQ(proxy.GetValue(), "typed");
  EXPECT_EQ(source.mCopies.load(), copies);
  timer.Tick();
  EXPECT_EQ(changed.GetCount(), 1);
  // The factory returns a newly allocated array that the caller owns, so it is held in a
  // unique_ptr<char[]> to be released with delete[].
  std::unique_ptr<char[]> stored(source.GetValue());
  EXPECT_STREQ(stored.get(), "typed");
  // The same text again: the proxy notifies, its cache does not.
  proxy.SetValue("typed");
  EXPECT_EQ(changed.GetCount(), 2);
  EXPECT_EQ(cache.GetCount(), 1);
}

TEST_F(StringTimerProxy, RefreshTimeReregistersTheTick)
{
  CConstCaptureStringTimerProxy proxy(&source, &timer);
  ASSERT_EQ(timer.mRegistrations.size(), 1u);
  EXPECT_EQ(timer.mRegistrations[0].mPeriod, 50);
  proxy.SetRefreshTime(200);
  EXPECT_EQ(proxy.GetRefreshTime(), 200);
  // There is still a single registration, so the new period replaced the old one. A leftover
  // registration would make the proxy tick at both periods.
  ASSERT_EQ(timer.mRegistrations.size(), 1u);
  EXPECT_EQ(timer.mRegistrations[0].mPeriod, 200);
}

TEST_F(StringTimerProxy, DestroyedProxyStaysSilent)
{
  auto proxy = std::make_unique<CConstCaptureStringTimerProxy>(&source, &timer);
  int notified = 0;
  ThreadTestSupport::CountingCommand listener([&] { ++notified; });
  proxy->GetValueChangedEvent().AddListener(&listener);
  proxy->GetBeginCaptureEvent().AddListener(&listener);
  // Leaves a change waiting for a tick that comes only after the proxy is gone.
  source.SetValue("pending");
  proxy.reset();
  // The registration must go with the proxy, otherwise the Tick below would call into a destroyed
  // object.
  EXPECT_TRUE(timer.mRegistrations.empty());
  source.SetValue("after");
  source.BeginCapture();
  timer.Tick();
  EXPECT_EQ(notified, 0);
}

TEST(CurveTimerProxy, FactoryFormClonesOnReadAndWrites)
{
  CurveFactory source;
  source.SetValue(Corvel::Math::CConstantFunction(1.0));
  FakeTimerProvider timer;
  CCaptureCurveTimerProxy proxy(&source, &timer);
  EXPECT_DOUBLE_EQ(proxy.GetValue().Evaluate(0.0), 1.0);
  CCountingListener changed(proxy.GetValueChangedEvent());
  source.SetValue(Corvel::Math::CConstantFunction(2.0));
  source.SetValue(Corvel::Math::CConstantFunction(3.0));
  timer.Tick();
  EXPECT_EQ(changed.GetCount(), 1);
  EXPECT_DOUBLE_EQ(proxy.GetValue().Evaluate(0.0), 3.0);
  // The write takes the count from 1 to 2 at once. The tick after it must leave it at 2, because
  // the change it finds in the source came from the proxy.
  proxy.SetValue(Corvel::Math::CConstantFunction(4.0));
  EXPECT_EQ(changed.GetCount(), 2);
  timer.Tick();
  EXPECT_EQ(changed.GetCount(), 2);
  EXPECT_DOUBLE_EQ(proxy.GetValue().Evaluate(0.0), 4.0);
  proxy.BeginCapture();
  EXPECT_TRUE(source.IsCaptured());
  proxy.EndCapture();
  EXPECT_FALSE(source.IsCaptured());
}

TEST(CurveTimerProxy, EmptyFactoryReadsAnEmptyCurveAndAsksAgain)
{
  CurveFactory source;
  FakeTimerProvider timer;
  Corvel::DataModel::Objects::CConstCaptureCurveTimerProxy proxy(&source, &timer);
  // Without a value in the factory the proxy answers with a curve that gives 0 but does not keep
  // it as its cache. The next read therefore asks again and sees the 5 without a tick, while a
  // cached curve would have been served until then.
  EXPECT_DOUBLE_EQ(proxy.GetValue().Evaluate(1.0), 0.0);
  EXPECT_TRUE(proxy.IsCacheEmpty());
  source.SetValue(Corvel::Math::CConstantFunction(5.0));
  EXPECT_DOUBLE_EQ(proxy.GetValue().Evaluate(1.0), 5.0);
}

} // namespace
} // namespace TCaptureObjectTimerProxyFactoryTestUnit
