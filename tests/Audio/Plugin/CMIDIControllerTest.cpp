/*
 * Checks the MIDI controller in both directions: control changes that move parameters through the
 * input settings, and parameter positions that become control changes through the output settings.
 * The fixture pairs a controller of two inputs and two outputs with two parameters, so input i
 * drives parameter i. A test adjusts settings first, then feeds an event or a position and reads
 * the parameter values or the bytes of the event.
 */
#include "Corvel/Audio/Plugin/CMIDIController.h"

#include <memory>

#include <gtest/gtest.h>

#include "Corvel/Audio/MIDI/CMIDIEvent.h"
#include "Corvel/CoreUtilities/TCollection.h"
#include "Corvel/DataModel/Objects/CMTCaptureParam.h"
#include "PluginTestSupport.h"

using namespace Corvel;
using namespace Corvel::Audio::Plugin;
using Audio::MIDI::CMIDIEvent;
using DataModel::Objects::CMTCaptureParam;
using DataModel::Objects::CParamInfo;
using DataModel::Objects::ICaptureParam;
using PluginTest::CountingCommand;

namespace {

typedef CoreUtilities::TCollection<CMTCaptureParam, ICaptureParam> Params;

class MIDIControllerTest : public ::testing::Test
{
protected:
  MIDIControllerTest() : mController(2, 2), mParams(2)
  {
    // Input i listens to controller 20 + i, so controller 20 moves parameter 0 and controller 21
    // moves parameter 1 until a test renumbers them. The channel keeps its default, which the
    // channel test relies on.
    for (int i = 0; i < 2; ++i)
    {
      mParams.GetObject(i)->GetParamInfo().SetMax(10.0);
      IMIDICCSetting& setting = mController.GetInputMIDISettings().GetItem(i);
      setting.SetMidiEnabled(true);
      setting.SetNumber(20 + i);
      setting.SetMin(0.0);
      setting.SetMax(10.0);
    }
  }

  // A control change on channel (1 to 16).
  static CMIDIEvent CC(int channel, int controller, int value)
  {
    // The low four bits of the status hold the channel counted from 0, so channel 5 gives 0xB4 and
    // 16 gives 0xBF. Channel 0 would give 0xFF, which is no control change.
    return CMIDIEvent(static_cast<uint8_t>(0xB0 | (channel - 1)), static_cast<uint8_t>(controller),
                      static_cast<uint8_t>(value), 0.0);
  }
  double Value(int i) { return mParams.GetItem(i).GetValue(); }
  IMIDICCSetting& Input(int i) { return mController.GetInputMIDISettings().GetItem(i); }
  IMIDICCSetting& Output(int i) { return mController.GetOutputMIDISettings().GetItem(i); }

  CMIDIController mController;
  Params mParams;
};

TEST_F(MIDIControllerTest, NewSettingsHaveTheirConstructorDefaults)
{
  EXPECT_TRUE(CMIDIController(1, 1).GetInputMIDISettings().GetItem(0).IsAutomationEnabled());
  EXPECT_FALSE(CMIDIController(1, 1).GetInputMIDISettings().GetItem(0).IsMidiEnabled());
  EXPECT_FALSE(CMIDIController(1, 1).GetOutputMIDISettings().GetItem(0).IsAutomationEnabled());
  EXPECT_EQ(2, mController.GetOutputMIDISettings().GetCount());
}

TEST_F(MIDIControllerTest, ChannelZeroReactsOnEveryChannelAndAChannelSettingOnlyOnItsOwn)
{
  // Both inputs now share controller 20 and differ only in channel, so an event on channel 6
  // reaches input 0 alone and one on channel 5 reaches both.
  Input(1).SetChannel(5);
  Input(1).SetNumber(20);
  EXPECT_EQ(1, mController.ApplyInputEvent(CC(6, 20, 127), mParams));
  EXPECT_EQ(10.0, Value(0));
  EXPECT_EQ(0.0, Value(1));
  // The count covers the parameters the event was applied to, not those whose value differs:
  // parameter 1 is already at 0 and still counts.
  EXPECT_EQ(2, mController.ApplyInputEvent(CC(5, 20, 0), mParams));
  EXPECT_EQ(0.0, Value(0));

  EXPECT_EQ(5, mController.GetLastCCMessage().GetChannel());
  // No input uses controller 99, yet the message is remembered as the last one.
  mController.ApplyInputEvent(CC(16, 99, 3), mParams);
  EXPECT_EQ(16, mController.GetLastCCMessage().GetChannel());
  EXPECT_EQ(99, mController.GetLastCCMessage().GetControllerNumber());
  EXPECT_EQ(3, mController.GetLastCCMessage().GetValue());
}

TEST_F(MIDIControllerTest, DisabledAndNoteSettingsNeverMove)
{
  Input(0).SetMidiEnabled(false);
  Input(1).SetType(kMIDICCTypeNote);
  Input(1).SetNumber(20);
  EXPECT_EQ(0, mController.ApplyInputEvent(CC(1, 20, 127), mParams));
  EXPECT_EQ(0, mController.ApplyInputEvent(CMIDIEvent(0x90, 20, 127, 0.0), mParams));
  EXPECT_EQ(0.0, Value(0));
  EXPECT_EQ(0.0, Value(1));
}

TEST_F(MIDIControllerTest, ControllerRangeMapsToTheBoundsAndReversedBoundsReverse)
{
  mController.ApplyInputEvent(CC(1, 20, 0), mParams);
  EXPECT_EQ(0.0, Value(0));
  mController.ApplyInputEvent(CC(1, 20, 127), mParams);
  EXPECT_DOUBLE_EQ(10.0, Value(0));
  // The bounds are parameter values, not fractions of the range: a bound of 1.0 gives 1.0 on a
  // parameter that reaches 10.
  Input(0).SetMin(1.0);
  Input(0).SetMax(0.0);
  mController.ApplyInputEvent(CC(1, 20, 0), mParams);
  EXPECT_DOUBLE_EQ(1.0, Value(0));
  mController.ApplyInputEvent(CC(1, 20, 127), mParams);
  EXPECT_DOUBLE_EQ(0.0, Value(0));
}

TEST_F(MIDIControllerTest, AUserGestureInProgressIsNotEndedByMIDI)
{
  CountingCommand begins, ends;
  mParams.GetItem(0).GetBeginCaptureEvent().AddListener(&begins);
  mParams.GetItem(0).GetEndCaptureEvent().AddListener(&ends);
  mController.ApplyInputEvent(CC(1, 20, 64), mParams);
  EXPECT_EQ(1, begins.GetCount());
  EXPECT_EQ(1, ends.GetCount());
  // The user's own begin raises the count to 2; the MIDI change after it must add neither a begin
  // nor an end.
  mParams.GetItem(0).BeginCapture();
  mController.ApplyInputEvent(CC(1, 20, 30), mParams);
  EXPECT_TRUE(mParams.GetItem(0).IsCaptured());
  EXPECT_EQ(2, begins.GetCount());
  EXPECT_EQ(1, ends.GetCount());
  mParams.GetItem(0).EndCapture();
  // The listeners are locals while the parameters belong to the fixture, so they must be detached
  // before this scope ends.
  mParams.GetItem(0).GetBeginCaptureEvent().RemoveAllListenersOf(&begins);
  mParams.GetItem(0).GetEndCaptureEvent().RemoveAllListenersOf(&ends);
}

TEST(MIDIControllerValueTest, PositionsBecomeControllerValues)
{
  // Positions are clamped to 0 to 1, scaled by 127 and rounded: 0.5 gives 63.5 and becomes 64,
  // 0.999 gives 126.87 and becomes 127.
  struct Row
  {
    double position;
    int value;
  } rows[] = {{1.0, 127}, {0.5, 64}, {0.0, 0}, {1.5, 127}, {-0.2, 0}, {0.999, 127}};
  for (Row const& row : rows)
    EXPECT_EQ(row.value, CMIDIController::ToControllerValue(row.position)) << row.position;
}

TEST_F(MIDIControllerTest, OutputsSendOnlyChangedValuesAndChannelZeroSendsOnChannelOne)
{
  CParamInfo info;
  info.SetMax(1.0);
  Output(0).SetMidiEnabled(true);
  Output(0).SetNumber(7);
  Output(0).SetMin(0.0);
  Output(0).SetMax(1.0);
  Output(0).SetChannel(0);

  CMIDIEvent event(0xB4, 1, 1, 0.0); // left over from an earlier output on channel 5
  ASSERT_TRUE(mController.MakeOutputEvent(0, 1.0, info, event));
  EXPECT_EQ(0xB0, event.GetData()[0]);
  EXPECT_EQ(7, event.GetData()[1]);
  EXPECT_EQ(127, event.GetData()[2]);
  EXPECT_FALSE(mController.MakeOutputEvent(0, 1.0, info, event));         // unchanged
  // This position scales to 126.7, which rounds to the 127 already sent.
  EXPECT_FALSE(mController.MakeOutputEvent(0, 1.0 - 0.3 / 127, info, event)); // under half a step
  ASSERT_TRUE(mController.MakeOutputEvent(0, 0.5, info, event));
  EXPECT_EQ(64, event.GetData()[2]);
  ASSERT_TRUE(mController.MakeOutputEvent(0, -3.0, info, event));
  EXPECT_EQ(0, event.GetData()[2]);

  Output(0).SetChannel(12);
  ASSERT_TRUE(mController.MakeOutputEvent(0, 2.0, info, event));
  // Channel 12 is stored as 11, hence 0xB0 | 0x0B.
  EXPECT_EQ(0xBB, event.GetData()[0]);
  EXPECT_EQ(127, event.GetData()[2]);

  EXPECT_FALSE(mController.MakeOutputEvent(1, 1.0, info, event)); // MIDI disabled
  EXPECT_FALSE(mController.MakeOutputEvent(5, 1.0, info, event)); // no such output
}

} // namespace
