/*
 * Checks timer proxies built directly on a capture object: a proxy answers reads from its own
 * copy, and a change in the source reaches readers and listeners only when the timer ticks. The
 * tests create the source, then the timer, then the proxy, so the proxy is destroyed before the
 * two objects it points to. Ticks are fired by hand, which makes the state before and after each
 * one exact. The writable proxies also pass values and gestures on to the source without waiting
 * for a tick.
 */
#include "Corvel/DataModel/TCaptureObjectTimerProxy.h"

#include <gtest/gtest.h>

#include "Corvel/DataModel/Objects/CCaptureCurve.h"
#include "Corvel/DataModel/Objects/CCaptureCustomProperty.h"
#include "Corvel/DataModel/Objects/CCaptureString.h"
#include "Corvel/DataModel/Objects/CCaptureSurface.h"
#include "Corvel/DataModel/Objects/CEmptyDynamicPropertyValue.h"
#include "Corvel/Math/CConstantFunction.h"
#include "DataModel/TestListener.h"
#include "System/ThreadTestSupport.h"

namespace {

using Corvel::DataModel::Objects::CCaptureCurve;
using Corvel::DataModel::Objects::CCaptureCurveTimerProxy;
using Corvel::DataModel::Objects::CCaptureCustomProperty;
using Corvel::DataModel::Objects::CCaptureString;
using Corvel::DataModel::Objects::CCaptureStringTimerProxy;
using Corvel::DataModel::Objects::CCaptureSurface;
using Corvel::DataModel::Objects::CConstCaptureCustomPropertyTimerProxy;
using Corvel::DataModel::Objects::CConstCaptureCurveTimerProxy;
using Corvel::DataModel::Objects::CConstCaptureStringTimerProxy;
using Corvel::DataModel::Objects::CConstCaptureSurfaceTimerProxy;
using Corvel::DataModel::Objects::CEmptyDynamicPropertyValue;
using CorvelTest::CCountingListener;
using ThreadTestSupport::FakeTimerProvider;

TEST(CCaptureStringTimerProxy, KeepsItsOwnCopyOfTheText)
{
  CCaptureString source;
  source.SetValue("first");
  FakeTimerProvider timer;
  CConstCaptureStringTimerProxy proxy(&source, &timer);
  // Reading before the source changes fixes what the proxy holds, so the same read after
  // SetValue("second") can show that the old text is still served until the tick.
  EXPECT_STREQ(proxy.GetValue(), "first");
  CCountingListener changed(proxy.GetValueChangedEvent());
  source.SetValue("second");
  EXPECT_STREQ(proxy.GetValue(), "first");
  timer.Tick();
  EXPECT_STREQ(proxy.GetValue(), "second");
  EXPECT_EQ(changed.GetCount(), 1);
  // Polling compares texts.
  proxy.SetPolling(true);
  // The source still holds "second", the text the proxy already has, so the comparison finds no
  // change and the count stays at 1.
  timer.Tick();
  EXPECT_EQ(changed.GetCount(), 1);
}

TEST(CCaptureStringTimerProxy, WritesGoToTheSource)
{
  CCaptureString source;
  FakeTimerProvider timer;
  CCaptureStringTimerProxy proxy(&source, &timer);
  CCountingListener changed(proxy.GetValueChangedEvent());
  proxy.SetValue("typed");
  EXPECT_STREQ(source.GetValue(), "typed");
  EXPECT_STREQ(proxy.GetValue(), "typed");
  // A write through the proxy notifies without a tick. The tick that follows must not report the
  // same write again, although the source's value changed too.
  EXPECT_EQ(changed.GetCount(), 1);
  timer.Tick();
  EXPECT_EQ(changed.GetCount(), 1);
}

TEST(CCaptureCurveTimerProxy, KeepsAClonedCurve)
{
  CCaptureCurve source;
  source.SetValue(Corvel::Math::CConstantFunction(2.0));
  FakeTimerProvider timer;
  CConstCaptureCurveTimerProxy proxy(&source, &timer);
  EXPECT_DOUBLE_EQ(proxy.GetValue().Evaluate(0.0), 2.0);
  CCountingListener changed(proxy.GetValueChangedEvent());
  source.SetValue(Corvel::Math::CConstantFunction(3.0));
  EXPECT_DOUBLE_EQ(proxy.GetValue().Evaluate(0.0), 2.0);
  timer.Tick();
  EXPECT_DOUBLE_EQ(proxy.GetValue().Evaluate(0.0), 3.0);
  // Different addresses show that the proxy holds a clone, so replacing the source's curve cannot
  // alter what a reader of the proxy sees between ticks.
  EXPECT_NE(&proxy.GetValue(), &source.GetValue());
  EXPECT_EQ(changed.GetCount(), 1);
}

TEST(CCaptureCurveTimerProxy, WritableCurveProxy)
{
  CCaptureCurve source;
  FakeTimerProvider timer;
  CCaptureCurveTimerProxy proxy(&source, &timer);
  proxy.SetValue(Corvel::Math::CConstantFunction(5.0));
  // No tick happens in this test: the write and the gesture below must both reach the source
  // immediately.
  EXPECT_DOUBLE_EQ(source.GetValue().Evaluate(1.0), 5.0);
  EXPECT_DOUBLE_EQ(proxy.GetValue().Evaluate(1.0), 5.0);
  proxy.BeginCapture();
  EXPECT_TRUE(source.IsCaptured());
  proxy.EndCapture();
  EXPECT_FALSE(source.IsCaptured());
}

TEST(CCaptureSurfaceTimerProxy, KeepsAClonedSurface)
{
  CCaptureSurface source;
  FakeTimerProvider timer;
  CConstCaptureSurfaceTimerProxy proxy(&source, &timer);
  // The default surface is the average of x and y.
  EXPECT_DOUBLE_EQ(proxy.GetValue().Evaluate(1.0, 3.0), 2.0);
  // The new surface is 7 everywhere, so it cannot be confused with the average of 1 and 3, which
  // is 2.
  source.SetValue(Corvel::Math::CConstantBinaryFunction(7.0));
  timer.Tick();
  EXPECT_DOUBLE_EQ(proxy.GetValue().Evaluate(1.0, 3.0), 7.0);
}

TEST(CCaptureCustomPropertyTimerProxy, ComparesValuesWhenPolling)
{
  CCaptureCustomProperty source;
  FakeTimerProvider timer;
  CConstCaptureCustomPropertyTimerProxy proxy(&source, &timer);
  CCountingListener changed(proxy.GetValueChangedEvent());
  source.SetValue(CEmptyDynamicPropertyValue());
  timer.Tick();
  EXPECT_EQ(changed.GetCount(), 1);  // a reported change notifies in flag mode
  proxy.SetPolling(true);
  // The source already holds an empty value, so this write stores an equal one. Flag mode would
  // count it as a change, while polling compares the values and leaves the count at 1.
  source.SetValue(CEmptyDynamicPropertyValue());
  timer.Tick();
  EXPECT_EQ(changed.GetCount(), 1);  // an equal value is no change when polling
}

} // namespace
