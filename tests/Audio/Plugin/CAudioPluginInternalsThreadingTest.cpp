// The plug-in core under concurrent use, meant for ThreadSanitizer: a render thread runs blocks (with a
// pause long enough for the message loop to take over the output refresh), a host thread moves
// parameters and custom properties, resets, saves and restores the state and loads presets, and the
// core's own message loop runs its timers. Afterwards every parameter's last value has reached the DSP.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>

#include "Corvel/Audio/MIDI/CMIDIEvent.h"
#include "Corvel/Audio/Plugin/CMIDICCMessage.h"
#include "Corvel/Serialization/CMemDataObject.h"

#include "CoreTestSupport.h"
#include "PluginTestSupport.h"

namespace CAudioPluginInternalsThreadingTestUnit {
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
      // Handed to the DSP between two blocks, on this thread.
      if (step % 5 == 0)
        host.mCore->GetInputCustomProperties().GetFactory(0).SetValue(PluginTest::CountedValue(step % 3));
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

void Send(CoreTest::CTestHost& host, uint8_t status, uint8_t data1, uint8_t data2 = 0)
{
  Corvel::Audio::MIDI::CMIDIEvent event(status, data1, data2, 0.0);
  if ((status & 0xF0) == 0xC0)
    event.SetLength(2);
  Corvel::Audio::Plugin::CMIDICCMessage message;
  host.mCore->HandleMIDIInput(event, message);
}

// Program changes to the user bank rescan the user presets on the message loop while the host loads the
// default preset and reads states (which resets the CC values sent), an editor reads the preset lists,
// a file of the user folder comes and goes, and the render thread sends MIDI output.
TEST(CAudioPluginInternalsThreading, ProgramChangesPresetListsAndMIDIOutputTogether)
{
  PluginTest::TempFolder folder;
  for (char const* name : {"Default", "A"})
    folder.Write(std::string("User/Presets/") + name + ".preset",
                 std::string("<Preset version=\"4\" progName=\"") + name +
                     "\"><inputParams count=\"2\" p0=\"0\" p1=\"1\"/></Preset>");
  CoreTest::CTestHost host(folder.Path(), 3, Corvel::Audio::Plugin::CAudioPluginOptions(), true);
  host.mStatic.mSettings.SetProgramChangeChannel(0);
  host.mCore->GetMIDIOutputDefault().SetValue(false);
  auto& setting = host.mCore->GetMIDIController().GetOutputMIDISettings().GetItem(0);
  setting.SetMidiEnabled(true);
  setting.SetChannel(1);
  setting.SetNumber(9);
  host.Initialize(64);

  std::atomic<bool> stop(false);
  std::atomic<int> sent(0);
  std::thread render([&]() {
    for (int step = 0; !stop.load(); ++step)
    {
      if (step % 20 == 0)
      {
        Send(host, 0xB0, 0, 0);
        Send(host, 0xB0, 32, 1);
        Send(host, 0xC0, static_cast<uint8_t>(step / 20 % 3));
      }
      host.mFilter->mOutput.store(step % 2);
      host.mFilter->UpdateOutputValues();
      host.Block(64);
      Corvel::Audio::MIDI::CMIDIEvent event;
      if (host.mCore->MakeMIDIOutputEvent(0, event))
        ++sent;
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
  });
  std::thread hostThread([&]() {
    for (int step = 0; !stop.load(); ++step)
    {
      host.mCore->LoadDefaultPreset();
      if (step % 5 == 0)
      {
        Corvel::Serialization::CMemDataObject document;
        host.mCore->Serialize(document);
        host.mCore->DeSerialize(document);
      }
      std::this_thread::sleep_for(std::chrono::microseconds(300));
    }
  });
  std::thread editor([&]() {
    std::size_t characters = 0;
    while (!stop.load())
    {
      auto const& presets = host.mCore->GetUserPresets();
      for (int i = 0; i < presets.GetCount(); ++i)
        characters += std::strlen(presets.GetItem(i).GetName());
      auto const& tree = host.mCore->GetUserPresetsTree();
      characters += static_cast<std::size_t>(tree.GetItems().GetCount() + tree.GetSubFolders().GetCount());
      std::this_thread::sleep_for(std::chrono::microseconds(100));
    }
    EXPECT_GT(characters, 0u);
  });
  std::thread files([&]() {
    for (int step = 0; !stop.load(); ++step)
    {
      if (step % 2 == 0)
        folder.Write("User/Presets/B.preset", "<Preset version=\"4\" progName=\"B\"/>");
      else
        std::remove((folder / "User/Presets/B.preset").c_str());
      std::this_thread::sleep_for(std::chrono::milliseconds(15));
    }
  });

  std::this_thread::sleep_for(std::chrono::milliseconds(2500));
  stop.store(true);
  render.join();
  hostThread.join();
  editor.join();
  files.join();
  EXPECT_GT(sent.load(), 0);
  EXPECT_GE(host.mCore->GetCurrentBank(), 0);
  host.mCore->Close();
}

// Parameters that count their changes: the core skips its walk while the count stays put. A host thread
// keeps changing them while blocks run and, during a pause of the blocks, the message loop hands them over;
// afterwards the DSP holds every last value.
TEST(CAudioPluginInternalsThreading, CountedParameterChangesAreNeverLost)
{
  PluginTest::TempFolder folder;
  CoreTest::CTestHost host(folder.Path(), 3, Corvel::Audio::Plugin::CAudioPluginOptions(), true);
  CoreTest::CCountedParams counted(host.mParams);
  host.mCore->Connect(&counted, host.mOutputsView.get(), &host.mOutputCommand);
  host.Initialize(64);

  std::atomic<bool> stop(false);
  std::thread render([&]() {
    const auto start = std::chrono::steady_clock::now();
    bool paused = false;
    while (!stop.load())
    {
      if (!paused && std::chrono::steady_clock::now() - start > std::chrono::milliseconds(400))
      {
        paused = true;
        std::this_thread::sleep_for(std::chrono::milliseconds(1800));
        continue;
      }
      host.Block(64);
      std::this_thread::sleep_for(std::chrono::microseconds(50));
    }
  });
  for (int step = 0; step < 3000; ++step)
  {
    host.Param(1 + step % 3).SetValue((step % 21) * 0.5);
    std::this_thread::sleep_for(std::chrono::microseconds(step % 5 == 0 ? 900 : 30));
  }
  stop.store(true);
  render.join();

  host.Block(64);
  for (int i = 0; i < 3; ++i)
    EXPECT_EQ(host.Param(i + 1).GetValue(), host.mFilter->mLastValues[i]) << i;
  host.mCore->Close();
}

} // namespace
} // namespace CAudioPluginInternalsThreadingTestUnit
