// The four timer proxies of the plug-in's curves and strings, over the plug-in core's own factories.
#include "Corvel/DataModel/TCaptureObjectTimerProxy.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "Audio/Plugin/GUI/Objects/PluginObjectsTestSupport.h"
#include "DataModel/TestListener.h"

namespace PluginTimerProxiesTestUnit {
namespace {

using namespace PluginObjectsTest;
using CorvelTest::CCountingListener;

// One proxy over one source, seen through the operations every kind shares.
struct CProxyCase
{
  std::function<void(int)> setSource;  // a value the case can read back as a number
  std::function<void(bool)> capture;   // begin (true) or end (false) a gesture on the source
  std::function<double()> read;        // the proxy's value as a number
  std::function<void(bool)> setPaused;
  std::function<bool()> isPaused;
  // The three event pointers lead into the proxy and stay valid as long as the case, or a copy of
  // it, keeps that proxy alive.
  Corvel::Core::IEventProvider* changed;
  Corvel::Core::IEventProvider* begun;
  Corvel::Core::IEventProvider* ended;
  // Owns the proxy without naming its type, so that cases of different kinds fit in one vector.
  // The shared_ptr still deletes it as the type it was created with.
  std::shared_ptr<void> proxy;
};

// Wraps a new proxy and its source in the common operations. It takes ownership of built, while
// source is captured by reference and must outlive the case. Callers name Proxy explicitly;
// Factory follows from the argument.
template <class Proxy, class Factory>
CProxyCase MakeCase(Factory& source, Proxy* built, std::function<void(int)> set, std::function<double(Proxy&)> read)
{
  // The closures below copy this pointer, so any one of them is enough to keep the proxy alive.
  std::shared_ptr<Proxy> proxy(built);
  CProxyCase c;
  c.setSource = set;
  c.capture = [&source](bool begin) { begin ? source.BeginCapture() : source.EndCapture(); };
  c.read = [proxy, read]() { return read(*proxy); };
  c.setPaused = [proxy](bool paused) { proxy->SetPaused(paused); };
  c.isPaused = [proxy]() { return proxy->IsPaused(); };
  c.changed = &proxy->GetValueChangedEvent();
  c.begun = &proxy->GetBeginCaptureEvent();
  c.ended = &proxy->GetEndCaptureEvent();
  c.proxy = proxy;
  return c;
}

// Needs no parameters and no MIDI controller, since the plug-in side has its curves and strings in
// any case.
class PluginTimerProxies : public ::testing::Test
{
protected:
  PluginTimerProxies() : mPlugin(0, 0, false) {}

  // Proxies of every kind over the plug-in's first curve and string, inputs and outputs.
  std::vector<std::pair<char const*, CProxyCase>> Cases()
  {
    using Corvel::Math::CConstantFunction;
    // The four factories belong to mPlugin, so the references captured by the cases hold for the
    // whole test.
    auto& outputCurve = mPlugin.mOutputCurve->GetFactory(0);
    auto& inputCurve = mPlugin.mInputCurves->GetFactory(0);
    auto& outputString = mPlugin.mOutputStrings->GetFactory(0);
    auto& inputString = mPlugin.mInputStrings->GetFactory(0);
    // The test curves are constant functions, so evaluating at 0.0 gives back the number that was
    // set.
    auto curveValue = [](auto& proxy) { return proxy.GetValue().Evaluate(0.0); };
    // The leading "0" lets an empty text read as 0, where std::stod would throw. It does not alter
    // the numbers used here: "3" becomes "03", which is still 3.
    auto stringValue = [](auto& proxy) { return std::stod(std::string("0") + proxy.GetValue()); };
    std::vector<std::pair<char const*, CProxyCase>> cases;
    // The read-only kinds take the output factory through their FactoryType, so it is cast to that
    // base. The source is still written through the concrete factory, as the plug-in would do it.
    cases.emplace_back("read-only curve",
                       MakeCase<Objects::CConstCaptureCurveTimerProxy>(
                           outputCurve,
                           new Objects::CConstCaptureCurveTimerProxy(
                               static_cast<Objects::CConstCaptureCurveTimerProxy::FactoryType*>(&outputCurve), &mTimer),
                           [&outputCurve](int v) { outputCurve.SetValue(CConstantFunction(v)); },
                           std::function<double(Objects::CConstCaptureCurveTimerProxy&)>(curveValue)));
    // The read-write kinds work on the input factories and accept their address without a cast.
    cases.emplace_back("read-write curve",
                       MakeCase<Objects::CCaptureCurveTimerProxy>(
                           inputCurve, new Objects::CCaptureCurveTimerProxy(&inputCurve, &mTimer), [&inputCurve](int v) { inputCurve.SetValue(CConstantFunction(v)); },
                           std::function<double(Objects::CCaptureCurveTimerProxy&)>(curveValue)));
    cases.emplace_back("read-only string",
                       MakeCase<Objects::CConstCaptureStringTimerProxy>(
                           outputString,
                           new Objects::CConstCaptureStringTimerProxy(
                               static_cast<Objects::CConstCaptureStringTimerProxy::FactoryType*>(&outputString),
                               &mTimer),
                           [&outputString](int v) { outputString.SetValue(std::to_string(v).c_str()); },
                           std::function<double(Objects::CConstCaptureStringTimerProxy&)>(stringValue)));
    cases.emplace_back("read-write string",
                       MakeCase<Objects::CCaptureStringTimerProxy>(
                           inputString, new Objects::CCaptureStringTimerProxy(&inputString, &mTimer),
                           [&inputString](int v) { inputString.SetValue(std::to_string(v).c_str()); },
                           std::function<double(Objects::CCaptureStringTimerProxy&)>(stringValue)));
    // A call builds new proxies on the same factories and timer. They live until the returned
    // vector is gone, which in the tests is the end of the loop over it.
    return cases;
  }

  CPluginSide mPlugin;
  ThreadTestSupport::FakeTimerProvider mTimer;
};

TEST_F(PluginTimerProxies, PausedChangesArriveAsOneEventAfterResuming)
{
  for (auto& [kind, c] : Cases())
  {
    // Delivers a first value before the listener is attached, so there is a known 1.0 to stay
    // frozen at and the count starts from zero.
    c.setSource(1);
    mTimer.Tick();
    EXPECT_EQ(c.read(), 1.0) << kind;
    CCountingListener changed(*c.changed);
    c.setPaused(true);
    EXPECT_TRUE(c.isPaused()) << kind;
    // Two changes during the pause show that they are merged: after resuming, one event arrives
    // and the value is 3, with 2 never seen.
    c.setSource(2);
    c.setSource(3);
    mTimer.Tick();
    mTimer.Tick();
    EXPECT_EQ(changed.GetCount(), 0) << kind;
    EXPECT_EQ(c.read(), 1.0) << kind;
    c.setPaused(false);
    EXPECT_EQ(changed.GetCount(), 0) << kind << ": resuming fires nothing";
    // The missed change is picked up by the timer and not by the switch, so this tick is needed
    // before the new value can be read.
    mTimer.Tick();
    EXPECT_EQ(changed.GetCount(), 1) << kind;
    EXPECT_EQ(c.read(), 3.0) << kind;
    mTimer.Tick();
    EXPECT_EQ(changed.GetCount(), 1) << kind << ": an unchanged source fires nothing";
  }
}

TEST_F(PluginTimerProxies, SettingThePauseSwitchToItsValueChangesNothing)
{
  for (auto& [kind, c] : Cases())
  {
    CCountingListener changed(*c.changed);
    // A proxy starts out running, so this writes the value the switch already has. The change that
    // follows must arrive as one event, neither lost nor doubled.
    c.setPaused(false);
    EXPECT_FALSE(c.isPaused()) << kind;
    c.setSource(4);
    mTimer.Tick();
    EXPECT_EQ(changed.GetCount(), 1) << kind;
    EXPECT_EQ(c.read(), 4.0) << kind;
  }
}

TEST_F(PluginTimerProxies, AProxyBuiltDuringAGestureStartsCapturing)
{
  // The gestures have to begin before Cases builds the proxies, because the test is about the
  // state a proxy takes over at construction.
  mPlugin.mInputCurves->GetFactory(0).BeginCapture();
  mPlugin.mOutputCurve->GetFactory(0).BeginCapture();
  mPlugin.mInputStrings->GetFactory(0).BeginCapture();
  mPlugin.mOutputStrings->GetFactory(0).BeginCapture();
  for (auto& [kind, c] : Cases())
  {
    CCountingListener begun(*c.begun);
    CCountingListener ended(*c.ended);
    // Gives a proxy the chance to report the gesture it was born into. No begin event may come,
    // since from its view the gesture was already under way.
    mTimer.Tick();
    EXPECT_EQ(begun.GetCount(), 0) << kind;
    // Ending the gesture on the source must still be reported once, which shows that the proxy
    // knew it was capturing.
    c.capture(false);
    mTimer.Tick();
    EXPECT_EQ(ended.GetCount(), 1) << kind;
    EXPECT_EQ(begun.GetCount(), 0) << kind;
  }
}

} // namespace
} // namespace PluginTimerProxiesTestUnit
