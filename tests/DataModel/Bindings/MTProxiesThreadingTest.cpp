// Multi-thread proxies between two message-loop threads: a source side (the model thread) and a user side
// (the GUI thread). Also run under ThreadSanitizer.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <thread>

#include "Corvel/DataModel/Bindings/MTProxies.h"
#include "Corvel/DataModel/Objects/CCaptureCurve.h"
#include "Corvel/DataModel/Objects/CCaptureParam.h"
#include "Corvel/Math/CConstantFunction.h"
#include "Corvel/System/CMessageLoopThread.h"

namespace MTProxiesThreadingTestUnit {
namespace {

using Corvel::DataModel::Objects::CCaptureCurve;
using Corvel::DataModel::Objects::CCaptureParam;
using Corvel::DataModel::Objects::CCaptureParamMTProxy;
using Corvel::DataModel::Objects::CConstCaptureCurveMTProxy;

// Lets a lambda be handed to a message loop as a command. RunOn keeps one on the stack, while the
// posted ones are created with new because they outlive the statement that queues them.
class CFunctionCommand : public Corvel::Core::ICommand
{
public:
  explicit CFunctionCommand(std::function<void()> function) : mFunction(std::move(function)) {}
  void Execute() override { mFunction(); }

private:
  std::function<void()> mFunction;
};

// Runs the function on the invoker's thread. The command lives in this frame, and callers capture
// locals by reference and read the results on the next line, so both rely on Invoke returning only
// after Execute has run.
void RunOn(Corvel::System::IThreadInvoker& invoker, std::function<void()> function)
{
  CFunctionCommand command(std::move(function));
  invoker.Invoke(&command, 0);
}

struct SCounter : Corvel::Core::ICommand
{
  void Execute() override { ++mCount; }
  // Atomic because the test thread reads the count while the notifications arrive on a loop
  // thread.
  std::atomic<int> mCount{0};
};

class DataModelThreadingMTProxy : public ::testing::Test
{
protected:
  DataModelThreadingMTProxy()
  {
    RunOn(model, [this] {
      source.reset(new CCaptureParam);
      // The range has to include 999, the largest value written below.
      source->GetParamInfo().SetMax(1000.0);
    });
  }
  ~DataModelThreadingMTProxy() override
  {
    // The source is created, written and destroyed on the model thread. The loops are members, so
    // they still run during the destructor body.
    RunOn(model, [this] { source.reset(); });
  }

  Corvel::System::CMessageLoopThread model;
  Corvel::System::CMessageLoopThread gui;
  std::unique_ptr<CCaptureParam> source;
};

TEST_F(DataModelThreadingMTProxy, BothSidesWriteAndTheLastValueArrives)
{
  std::unique_ptr<CCaptureParamMTProxy> proxy;
  SCounter changes;
  RunOn(gui, [&] {
    proxy.reset(new CCaptureParamMTProxy(source.get(), &gui, &model));
    proxy->GetValueChangedEvent().AddListener(&changes);
  });
  for (int i = 1; i <= 200; ++i)
  {
    RunOn(model, [&] { source->SetValue(i); });
    if (i % 20 == 0)
      RunOn(gui, [&] {
        proxy->BeginCapture();
        // Every 20th round the user side writes too, from 20.5 up to 200.5, so updates cross in
        // both directions.
        proxy->SetValue(i + 0.5);
        proxy->EndCapture();
      });
  }
  // 999 differs from every earlier write, so seeing it in the proxy proves that the last value got
  // through.
  RunOn(model, [&] { source->SetValue(999.0); });
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  double shown = 0.0;
  RunOn(gui, [&] { shown = proxy->GetValue(); });
  EXPECT_DOUBLE_EQ(shown, 999.0);
  // Only a lower bound is checked; the test does not count on one notification per write.
  EXPECT_GT(changes.mCount.load(), 0);
  RunOn(gui, [&] { proxy.reset(); });
}

TEST_F(DataModelThreadingMTProxy, ProxyDestroyedWhileItsUpdateIsQueued)
{
  std::unique_ptr<CCaptureParamMTProxy> proxy;
  RunOn(gui, [&] { proxy.reset(new CCaptureParamMTProxy(source.get(), &gui, &model)); });
  std::atomic<bool> busy{true};
  // Keeps the GUI loop busy so that the source's update waits in its queue.
  gui.Post(new CFunctionCommand([&] {
             while (busy.load())
               std::this_thread::sleep_for(std::chrono::milliseconds(1));
           }),
           1);
  // This must return although the GUI loop is blocked. A source that waited for the user side
  // would hang here, since the releasing thread starts only afterwards.
  RunOn(model, [&] { source->SetValue(5.0); });
  // A third thread has to clear the flag, because the test thread is itself waiting for the GUI
  // loop in the next call.
  std::thread release([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    busy.store(false);
  });
  // An invoked command runs before the queued update.
  RunOn(gui, [&] { proxy.reset(); });
  release.join();
  RunOn(gui, [] {});
  // With the proxy gone, a further source write must find no listener that still points to it.
  RunOn(model, [&] { source->SetValue(6.0); });
}

TEST_F(DataModelThreadingMTProxy, CurveBurstsFromTheModelThread)
{
  CCaptureCurve* curve = nullptr;
  RunOn(model, [&] { curve = new CCaptureCurve; });
  std::unique_ptr<CConstCaptureCurveMTProxy> proxy;
  RunOn(gui, [&] { proxy.reset(new CConstCaptureCurveMTProxy(curve, &gui, &model)); });
  // The writes are posted rather than invoked, so they pile up on the model thread. Each lambda
  // copies i, as the loop variable has moved on by the time the command runs.
  for (int i = 1; i <= 100; ++i)
    model.Post(new CFunctionCommand([curve, i] { curve->SetValue(Corvel::Math::CConstantFunction(i)); }), 1);
  RunOn(model, [] {});
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  double shown = 0.0;
  RunOn(gui, [&] { shown = proxy->GetValue().Evaluate(0.0); });
  // A constant function gives its number at any x, so 100 identifies the last of the hundred
  // curves.
  EXPECT_DOUBLE_EQ(shown, 100.0);
  // The proxy was built on the curve pointer, so it goes first, on its own thread, before the
  // model thread deletes the curve.
  RunOn(gui, [&] { proxy.reset(); });
  RunOn(model, [&] { delete curve; });
}

} // namespace
} // namespace MTProxiesThreadingTestUnit
