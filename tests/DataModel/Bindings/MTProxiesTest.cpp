/*
 * Checks the proxies that let a user thread see and write a parameter, string or curve owned by a
 * source thread. Changes at the source are posted to the user invoker and show up when its queue
 * runs, while writes go through the source-side invoker. Both sides live on the test thread, so a
 * test decides when the queue runs and can look at the state in between. Merged updates, refused
 * writes, disabled updates and proxies destroyed with work still queued are covered this way.
 */
#include "Corvel/DataModel/Bindings/MTProxies.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

#include "Corvel/DataModel/Objects/CCaptureCurve.h"
#include "Corvel/DataModel/Objects/CCaptureParam.h"
#include "Corvel/DataModel/Objects/CCaptureString.h"
#include "Corvel/Math/CConstantFunction.h"
#include "DataModel/Bindings/BindingTestSupport.h"
#include "DataModel/TestListener.h"
#include "System/ThreadTestSupport.h"

namespace MTProxiesTestUnit {
namespace {

using Corvel::DataModel::Objects::CCaptureCurve;
using Corvel::DataModel::Objects::CCaptureCurveMTProxy;
using Corvel::DataModel::Objects::CCaptureParam;
using Corvel::DataModel::Objects::CCaptureParamMTProxy;
using Corvel::DataModel::Objects::CCaptureString;
using Corvel::DataModel::Objects::CCaptureStringMTProxy;
using Corvel::DataModel::Objects::CConstCaptureCurveMTProxy;
using Corvel::DataModel::Objects::CConstCaptureParamMTProxy;
using Corvel::DataModel::Objects::CConstCaptureStringMTProxy;
using Corvel::Math::CConstantFunction;
using CorvelTest::CCountingListener;
using ThreadTestSupport::QueueInvoker;

// Both sides on the test thread: posts wait in the user queue, invokes run at once.
class ParamMTProxy : public ::testing::Test
{
protected:
  ParamMTProxy()
  {
    // The upper bound lets a write of 3.0 be clamped, and 0.25 is the value a new proxy starts
    // from.
    source.GetParamInfo().SetMax(1.0);
    source.SetValue(0.25);
  }

  // The source and both invokers belong to the fixture, so they outlive the proxies, which are
  // locals of the tests.
  CCaptureParam source;
  QueueInvoker user;
  BindingTest::CRefusingInvoker sourceSide;
};

TEST_F(ParamMTProxy, SourceChangeToTheShownValuePostsNothing)
{
  CConstCaptureParamMTProxy proxy(&source, &user, &sourceSide);
  EXPECT_DOUBLE_EQ(proxy.GetValue(), 0.25);
  CCountingListener changed(proxy.GetValueChangedEvent());
  source.SetValue(0.5);
  // Back at the value the proxy shows before the queue has run, so there is nothing left to
  // announce.
  source.SetValue(0.25);
  user.RunAll();
  EXPECT_EQ(changed.GetCount(), 0);
  source.SetValue(0.75);
  EXPECT_EQ(user.PendingCount(), 1);
  source.SetValue(0.8);
  // The second change joins the post already waiting. That post takes the value current when it
  // runs, hence one event and 0.8, not 0.75.
  EXPECT_EQ(user.PendingCount(), 1);
  user.RunAll();
  EXPECT_EQ(changed.GetCount(), 1);
  EXPECT_DOUBLE_EQ(proxy.GetValue(), 0.8);
}

TEST_F(ParamMTProxy, NotANumberIsNeverAChange)
{
  BindingTest::CRawParam raw;
  CCaptureParamMTProxy proxy(&raw, &user, &sourceSide);
  CCountingListener changed(proxy.GetValueChangedEvent());
  // NaN is unequal to itself, so a plain inequality test would see a change every time. The proxy
  // must post nothing for it.
  raw.SetValue(std::numeric_limits<double>::quiet_NaN());
  EXPECT_EQ(user.PendingCount(), 0);
  proxy.SetValue(std::numeric_limits<double>::quiet_NaN());
  // The write is still passed on to the source, although the proxy keeps showing 0.0 and stays
  // silent.
  EXPECT_TRUE(std::isnan(raw.mValue));
  EXPECT_EQ(changed.GetCount(), 0);
  EXPECT_DOUBLE_EQ(proxy.GetValue(), 0.0);
}

TEST_F(ParamMTProxy, WritesReachTheSourceAndClampedValuesComeBack)
{
  CCaptureParamMTProxy proxy(&source, &user, &sourceSide);
  std::vector<double> seen;
  // Records the value visible inside each event, so the order of the values is checked as well as
  // their number.
  CCountingListener changed(proxy.GetValueChangedEvent(), [&] { seen.push_back(proxy.GetValue()); });
  // The held value: reaches the source, no event.
  CCountingListener sourceSet(source.GetValueSetEvent());
  proxy.SetValue(0.25);
  // Writing the held value is not dropped: the source gets its set event, and only the proxy's
  // change event is left out.
  EXPECT_EQ(sourceSet.GetCount(), 1);
  EXPECT_EQ(changed.GetCount(), 0);
  // Beyond the range: the written value, then the clamped one.
  proxy.SetValue(3.0);
  // The source has clamped 3.0 to 1.0 already, before the user queue runs; the proxy's listeners
  // get 3.0 first and the correction to 1.0 second.
  EXPECT_DOUBLE_EQ(source.GetValue(), 1.0);
  user.RunAll();
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_DOUBLE_EQ(seen[0], 3.0);
  EXPECT_DOUBLE_EQ(seen[1], 1.0);
  // No echo of an unclamped write.
  proxy.SetValue(0.5);
  // 0.5 is within the range, so the source ends up with what the proxy shows and has nothing to
  // send back.
  EXPECT_EQ(user.PendingCount(), 0);
}

TEST_F(ParamMTProxy, RefusedWriteKeepsThePreviousValueAndNotifiesNothing)
{
  CCaptureParamMTProxy proxy(&source, &user, &sourceSide);
  CCountingListener changed(proxy.GetValueChangedEvent());
  CCountingListener begun(proxy.GetBeginCaptureEvent());
  // From here the source side turns calls away, so neither a value nor a capture may appear to
  // have taken effect in the proxy.
  sourceSide.mRefuse = true;
  proxy.SetValue(0.9);
  EXPECT_DOUBLE_EQ(proxy.GetValue(), 0.25);
  EXPECT_EQ(changed.GetCount(), 0);
  proxy.BeginCapture();
  EXPECT_FALSE(proxy.IsCaptured());
  EXPECT_EQ(begun.GetCount(), 0);
  sourceSide.mRefuse = false;
}

TEST(StringMTProxy, RefusedWriteKeepsThePreviousText)
{
  CCaptureString source;
  source.SetValue("kept");
  QueueInvoker user;
  BindingTest::CRefusingInvoker sourceSide;
  CCaptureStringMTProxy proxy(&source, &user, &sourceSide);
  CCountingListener changed(proxy.GetValueChangedEvent());
  sourceSide.mRefuse = true;
  proxy.SetValue("lost");
  EXPECT_STREQ(proxy.GetValue(), "kept");
  EXPECT_EQ(changed.GetCount(), 0);
  sourceSide.mRefuse = false;
  // A null text equals the empty text; it still reaches the source.
  source.SetValue("");
  user.RunAll();
  // Drops the event caused by the source going from "kept" to empty, so only the null write is
  // counted below.
  changed.Reset();
  proxy.SetValue(nullptr);
  EXPECT_EQ(changed.GetCount(), 0);
  EXPECT_STREQ(proxy.GetValue(), "");
}

TEST_F(ParamMTProxy, BuiltWhileCapturedReportsTheCapture)
{
  // The capture starts before the proxy exists and so before it could hear a begin event; the
  // state has to be picked up on construction.
  source.BeginCapture();
  CConstCaptureParamMTProxy proxy(&source, &user, &sourceSide);
  EXPECT_TRUE(proxy.IsCaptured());
  CCountingListener ended(proxy.GetEndCaptureEvent());
  source.EndCapture();
  user.RunAll();
  EXPECT_EQ(ended.GetCount(), 1);
  EXPECT_FALSE(proxy.IsCaptured());
}

TEST_F(ParamMTProxy, QuickSourceGestureIsNotSeen)
{
  CConstCaptureParamMTProxy proxy(&source, &user, &sourceSide);
  CCountingListener begun(proxy.GetBeginCaptureEvent());
  CCountingListener ended(proxy.GetEndCaptureEvent());
  source.BeginCapture();
  source.EndCapture();
  // By the time the queue runs the gesture is over and the captured state is the same as before,
  // so neither event is raised.
  user.RunAll();
  EXPECT_EQ(begun.GetCount(), 0);
  EXPECT_EQ(ended.GetCount(), 0);
}

TEST_F(ParamMTProxy, PullModeFiresOnlyInsideReads)
{
  // Without a user invoker nothing can be posted, so the proxy catches up with the source when it
  // is read.
  CConstCaptureParamMTProxy proxy(&source, nullptr, &sourceSide);
  int changes = 0;
  int begins = 0;
  bool reading = false;
  // An event during a read adds 1 and one at any other time adds 100, so a total of 1 proves both
  // the count and the moment.
  CCountingListener changed(proxy.GetValueChangedEvent(), [&] { changes += reading ? 1 : 100; });
  CCountingListener begun(proxy.GetBeginCaptureEvent(), [&] { begins += reading ? 1 : 100; });
  source.SetValue(0.5);
  source.BeginCapture();
  EXPECT_EQ(changes + begins, 0);
  reading = true;
  EXPECT_DOUBLE_EQ(proxy.GetValue(), 0.5);
  EXPECT_TRUE(proxy.IsCaptured());
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(begins, 1);
}

TEST_F(ParamMTProxy, DisabledUpdatesKeepTheOldValueUntilTheNextChange)
{
  CConstCaptureParamMTProxy proxy(&source, &user, &sourceSide);
  CCountingListener changed(proxy.GetValueChangedEvent());
  proxy.EnableUpdate(false);
  source.SetValue(0.5);
  source.SetValue(0.6);
  // Run while updates are off, so 0.5 and 0.6 are dropped and not kept for later.
  user.RunAll();
  proxy.EnableUpdate(true);
  user.RunAll();
  // Enabling does not fetch the current value: the source is at 0.6, but the proxy shows 0.25
  // until the change to 0.7.
  EXPECT_DOUBLE_EQ(proxy.GetValue(), 0.25);
  EXPECT_EQ(changed.GetCount(), 0);
  source.SetValue(0.7);
  user.RunAll();
  EXPECT_DOUBLE_EQ(proxy.GetValue(), 0.7);
  EXPECT_EQ(changed.GetCount(), 1);
}

TEST_F(ParamMTProxy, QueuedCommandsOfADestroyedProxyTouchNothing)
{
  auto proxy = std::make_unique<CConstCaptureParamMTProxy>(&source, &user, &sourceSide);
  source.SetValue(0.5);
  source.BeginCapture();
  // A value change and a capture change are posted separately; only repeats of the same kind are
  // merged.
  EXPECT_EQ(user.PendingCount(), 2);
  proxy.reset();
  user.RunAll();
  source.SetValue(0.75);
  // The destroyed proxy has also stopped listening, so a new change at the source posts nothing.
  EXPECT_EQ(user.PendingCount(), 0);
}

TEST(ObjectMTProxy, WriteShowsACloneAtOnceAndTheSourceValueLater)
{
  CCaptureCurve source;
  source.SetValue(CConstantFunction(1.0));
  QueueInvoker user;
  QueueInvoker sourceSide;
  CCaptureCurveMTProxy proxy(&source, &user, &sourceSide);
  CCountingListener changed(proxy.GetValueChangedEvent());
  CConstantFunction written(2.0);
  proxy.SetValue(written);
  // The proxy holds its own copy, so the caller's function need not outlive the call.
  EXPECT_NE(&proxy.GetValue(), &written);
  EXPECT_DOUBLE_EQ(proxy.GetValue().Evaluate(0.0), 2.0);
  // Unlike a numeric parameter, the curve shows the new value at once but announces it only when
  // the user queue runs.
  EXPECT_EQ(changed.GetCount(), 0);
  user.RunAll();
  EXPECT_EQ(changed.GetCount(), 1);
  // What arrives from the source is a copy too, so the two sides never share one function object.
  EXPECT_NE(&proxy.GetValue(), &source.GetValue());
  EXPECT_DOUBLE_EQ(proxy.GetValue().Evaluate(0.0), 2.0);
}

TEST(ObjectMTProxy, BurstsQueueOneUpdateWithTheNewestClone)
{
  CCaptureCurve source;
  QueueInvoker user;
  QueueInvoker sourceSide;
  CConstCaptureCurveMTProxy proxy(&source, &user, &sourceSide);
  CCountingListener changed(proxy.GetValueChangedEvent());
  for (int i = 1; i <= 5; ++i)
    source.SetValue(CConstantFunction(i));
  // Five changes leave one post, which delivers the last function, 5.0, with a single event.
  EXPECT_EQ(user.PendingCount(), 1);
  user.RunAll();
  EXPECT_EQ(changed.GetCount(), 1);
  EXPECT_DOUBLE_EQ(proxy.GetValue().Evaluate(0.0), 5.0);
  // Disabled: held back; after re-enabling every later change arrives.
  proxy.EnableUpdate(false);
  source.SetValue(CConstantFunction(6.0));
  user.RunAll();
  // The change to 6.0 is not delivered; the next value the proxy shows is 7.0.
  EXPECT_DOUBLE_EQ(proxy.GetValue().Evaluate(0.0), 5.0);
  proxy.EnableUpdate(true);
  source.SetValue(CConstantFunction(7.0));
  user.RunAll();
  EXPECT_DOUBLE_EQ(proxy.GetValue().Evaluate(0.0), 7.0);
}

TEST(ObjectMTProxy, RefusedWriteKeepsThePreviousClone)
{
  CCaptureCurve source;
  source.SetValue(CConstantFunction(1.0));
  QueueInvoker user;
  BindingTest::CRefusingInvoker sourceSide;
  CCaptureCurveMTProxy proxy(&source, &user, &sourceSide);
  sourceSide.mRefuse = true;
  // The new clone would normally be visible at once, so a refusal has to leave the old one, 1.0,
  // in place.
  proxy.SetValue(CConstantFunction(9.0));
  EXPECT_DOUBLE_EQ(proxy.GetValue().Evaluate(0.0), 1.0);
  sourceSide.mRefuse = false;
}

TEST(ObjectMTProxy, QueuedUpdateOfADestroyedProxyTouchesNothing)
{
  CCaptureCurve source;
  QueueInvoker user;
  QueueInvoker sourceSide;
  auto proxy = std::make_unique<CConstCaptureCurveMTProxy>(&source, &user, &sourceSide);
  source.SetValue(CConstantFunction(3.0));
  EXPECT_EQ(user.PendingCount(), 1);
  // Destroyed with its update still queued; running the queue afterwards must not reach the freed
  // proxy.
  proxy.reset();
  user.RunAll();
}

} // namespace
} // namespace MTProxiesTestUnit
