// The per-control setup window over the mono plug-in core in process: the core receives MIDI input, the
// window sees the core's last message through a timer proxy on a manual clock and edits the core's own
// CC assignment.

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Audio/Plugin/CoreTestSupport.h"
#include "Audio/Plugin/GUI/SetupTestSupport.h"
#include "Audio/Plugin/PluginTestSupport.h"
#include "Corvel/Audio/MIDI/CMIDIEvent.h"
#include "Corvel/Audio/Plugin/CConstMIDICCMessageTimerProxy.h"
#include "Corvel/Audio/Plugin/GUI/CGUIControlSetupDialog.h"
#include "Corvel/Serialization/CXmlDataObject.h"
#include "DataModel/GUIWidgets/FineEditTestSupport.h"
#include "PluginsFilters/TolvaneMixer/TolvaneProductDefinition.h"

namespace ControlSetupOverCoreTestUnit {
namespace {

using namespace Corvel;
using namespace Corvel::Audio::Plugin;
using namespace SetupTestSupport;

// A timer provider whose commands run only when Tick is called.
class CManualClock : public System::ITimerProvider
{
public:
  void RegisterTimer(int, Core::ICommand* command) override { mCommands.push_back(command); }
  void UnregisterTimer(Core::ICommand* command, bool destroy) override
  {
    for (auto it = mCommands.begin(); it != mCommands.end(); ++it)
      if (*it == command)
      {
        mCommands.erase(it);
        break;
      }
    if (destroy)
      delete command;
  }
  void Tick()
  {
    std::vector<Core::ICommand*> const commands = mCommands;
    for (Core::ICommand* command : commands)
      command->Execute();
  }
  std::vector<Core::ICommand*> mCommands;
};

class CNoBracket : public Core::ICapture
{
public:
  Core::IEventProvider& GetBeginCaptureEvent() override { return mEvent; }
  Core::IEventProvider& GetEndCaptureEvent() override { return mEvent; }
  bool IsCaptured() const override { return false; }
  void BeginCapture() override {}
  void EndCapture() override {}
  Core::CEventProvider mEvent;
};

int FindInput(CoreTest::CTestHost& host, char const* name)
{
  auto const& infos = host.mCore->GetInputParamInfos();
  for (int i = 0; i < infos.GetCount(); ++i)
    if (std::strcmp(infos.GetItem(i).GetName(), name) == 0)
      return i;
  return -1;
}

TEST(ControlSetupOverCore, LearnsFromTheCoresInputAndTheAssignmentMovesTheParameter)
{
  Platform::AppKit::SetHeadless(true);
  PluginTest::TempFolder folder;
  CoreTest::CTestHost host(folder.Path(), PluginsFilters::CreateFilter());
  int const gain = FindInput(host, "B1 Gain");
  ASSERT_GE(gain, 0);
  // The current preset keeps its own input assignments (not the global ones), so they go into its state.
  host.mCore->GetMIDIInputDefault().SetValue(false);
  IMIDICCSetting& setting = host.mCore->GetMIDIController().GetInputMIDISettings().GetItem(gain);
  setting.SetMidiEnabled(false);

  CMIDICCMessage lastMessage;  // the core's last control change, written by its MIDI input
  CManualClock clock;
  CConstMIDICCMessageTimerProxy proxy(lastMessage, clock);
  CNoBracket bracket;
  FineEditTestSupport::SNativeParent owner;
  CGUIControlSetupDialog dialog(setting, proxy, host.mCore->GetInputParamInfos().GetItem(gain), bracket, false);
  ASSERT_TRUE(dialog.Create(owner.Get()));
  Click(dialog.GetNativeControl("learn"));

  Audio::MIDI::CMIDIEvent controlChange(0xB2, 20, 64, 0.0);  // channel 3, CC 20
  host.mCore->HandleMIDIInput(controlChange, lastMessage);
  EXPECT_EQ(3, lastMessage.GetChannel());
  EXPECT_NE(FieldText(dialog.GetNativeControl("number")), "20") << "nothing before the tick";
  clock.Tick();
  EXPECT_EQ(FieldText(dialog.GetNativeControl("channel")), "3");
  EXPECT_EQ(FieldText(dialog.GetNativeControl("number")), "20");
  EXPECT_FALSE(setting.IsMidiEnabled()) << "learning does not switch MIDI on";

  Click(dialog.GetNativeControl("learn"));
  Click(dialog.GetNativeControl("midiEnabled"));
  ASSERT_TRUE(setting.IsMidiEnabled());

  // The assignment is part of the core's state.
  Serialization::CXmlDataObject document("Preset");
  ASSERT_TRUE(host.mCore->WriteState(document));
  CoreTest::CTestHost other(folder.Path(), PluginsFilters::CreateFilter());
  ASSERT_TRUE(other.mCore->ReadState(document));
  IMIDICCSetting const& restored = other.mCore->GetMIDIController().GetInputMIDISettings().GetItem(gain);
  EXPECT_TRUE(restored.IsMidiEnabled());
  EXPECT_EQ(3, restored.GetChannel());
  EXPECT_EQ(20, restored.GetNumber());

  // A later CC 20 on channel 3 moves "B1 Gain".
  double const before = host.Param(gain).GetValue();
  Audio::MIDI::CMIDIEvent top(0xB2, 20, 127, 0.0);
  host.mCore->HandleMIDIInput(top, lastMessage);
  EXPECT_NE(host.Param(gain).GetValue(), before);
  EXPECT_NEAR(host.Param(gain).GetValue(), setting.GetMax(), 1e-9);
  dialog.Destroy();
}

} // namespace
} // namespace ControlSetupOverCoreTestUnit
