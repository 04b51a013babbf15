// Proves that the plug-in core allocates nothing on the render thread once processing is initialised, counted
// by the program's allocation counter (Support/AllocationCounter.cpp replaces global operator new and delete).

#include <gtest/gtest.h>

#include "Corvel/Audio/MIDI/CMIDIEvent.h"
#include "Corvel/Audio/Plugin/CMIDICCMessage.h"

#include "CoreTestSupport.h"
#include "PluginTestSupport.h"
#include "Support/AllocationCounter.h"

namespace {

// A block with parameter changes, an input object change, MIDI in and out and an output refresh, on a
// render thread of its own (the test thread), once processing is initialised.
TEST(PluginCoreAllocation, RenderBlockAllocatesNothing)
{
  PluginTest::TempFolder folder;
  CoreTest::CTestHost host(folder.Path(), 4);
  host.mCore->GetMIDIOutputDefault().SetValue(false);
  auto& out = host.mCore->GetMIDIController().GetOutputMIDISettings().GetItem(0);
  out.SetMidiEnabled(true);
  out.SetMax(1.0);
  auto& in = host.mCore->GetMIDIController().GetInputMIDISettings().GetItem(1);
  in.SetMidiEnabled(true);
  in.SetType(0);
  in.SetNumber(11);
  in.SetMax(10.0);
  host.Initialize(128);
  host.Block(128);
  Corvel::Audio::MIDI::CMIDIEvent cc(0xB0, 11, 64, 0.0);
  Corvel::Audio::MIDI::CMIDIEvent outEvent;
  Corvel::Audio::Plugin::CMIDICCMessage message;

  // Values set from other threads before the block (their allocations are theirs).
  host.Param(2).SetValue(7.0);
  host.Param(3).SetValue(2.0);
  host.mCore->GetInputStrings().GetFactory(0).SetValue("changed");
  host.mFilter->mOutput.store(0.5);
  host.mFilter->mStringChanged.store(true);

  long allocations = 0;
  {
    CorvelTest::CAllocationCounter counter;
    host.mCore->HandleMIDIInput(cc, message);
    for (int i = 0; i < 8; ++i)
      host.Block(128);
    host.mFilter->UpdateOutputValues();
    host.mCore->MakeMIDIOutputEvent(0, outEvent);
    host.mCore->RefreshOutputs(false);
    allocations = counter.Count();
  }
  EXPECT_EQ(0, allocations);
  EXPECT_EQ(7.0, host.mFilter->mLastValues[1]);
  EXPECT_GE(host.mFilter->mStringsReceived, 1);
}

} // namespace
