// The plug-in core under concurrent use, meant for ThreadSanitizer: a render thread runs blocks (with a
// pause long enough for the message loop to take over the output refresh), a host thread moves
// parameters, resets, saves and restores the state and loads presets, and the core's own message loop
// runs its timers. Afterwards every parameter's last value has reached the DSP.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

#include "Corvel/Serialization/CMemDataObject.h"

#include "CoreTestSupport.h"
#include "PluginTestSupport.h"

namespace {

TEST(CAudioPluginInternalsThreading, RenderHostAndMessageLoopTogether)
{
  PluginTest::TempFolder folder;
  folder.Write("User/Presets/A.preset",
               "<Preset version=\"4\" progName=\"A\"><inputParams count=\"4\" p0=\"0\" p1=\"2\" p2=\"3\" "
               "p3=\"4\"/></Preset>");
  CoreTest::CTestHost host(folder.Path(), 3, Corvel::Audio::Plugin::CAudioPluginOptions(), true);
  host.Initialize(64);

  std::atomic<bool> stop(false);
  std::thread render([&]() {
    const auto start = std::chrono::steady_clock::now();
    bool paused = false;
    while (!stop.load())
    {
      const auto elapsed = std::chrono::steady_clock::now() - start;
      if (!paused && elapsed > std::chrono::milliseconds(700))
      {
        // Long enough without blocks for the idle refresh to take over.
        paused = true;
        std::this_thread::sleep_for(std::chrono::milliseconds(2600));
        continue;
      }
      host.Block(64);
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
  });

  std::thread hostThread([&]() {
    int step = 0;
    while (!stop.load())
    {
      host.Param(1 + step % 3).SetValue((step % 10) * 0.5);
      host.mCore->GetInputStrings().GetFactory(0).SetValue(step % 2 ? "odd" : "even");
      if (step % 7 == 0)
        host.mCore->Reset();
      if (step % 11 == 0)
      {
        Corvel::Serialization::CMemDataObject document;
        host.mCore->Serialize(document);
        host.mCore->DeSerialize(document);
      }
      if (step % 13 == 0)
        host.mCore->LoadPresetFile((folder / "User/Presets/A.preset").c_str());
      ++step;
      std::this_thread::sleep_for(std::chrono::microseconds(300));
    }
  });

  std::this_thread::sleep_for(std::chrono::milliseconds(4000));
  stop.store(true);
  render.join();
  hostThread.join();

  EXPECT_GT(host.mOutputCommand.GetCount(), 0);  // the message loop refreshed the outputs
  host.Block(64);
  for (int i = 0; i < 3; ++i)
    EXPECT_EQ(host.Param(i + 1).GetValue(), host.mFilter->mLastValues[i]) << i;
  EXPECT_EQ(0, host.mFilter->mOverlaps.load());
  host.mCore->Close();
}

} // namespace
