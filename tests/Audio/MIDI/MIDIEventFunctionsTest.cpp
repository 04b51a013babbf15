/*
 * Exercises the free functions that read and write the fields of a MIDI message through the event
 * interface. The kind sits in the high nibble of byte 0 and the channel, counted from 1, in the
 * low nibble; the other fields come from bytes 1 and 2. Besides full events, the tests use
 * shortened ones and one without data, where readers give a fallback value and writers change
 * nothing.
 */
#include <gtest/gtest.h>

#include "Corvel/Audio/MIDI/CMIDIEvent.h"

namespace MIDI = Corvel::Audio::MIDI;
using MIDI::CMIDIEvent;

namespace {

// An event that holds no data at all.
class CNoDataEvent : public virtual MIDI::IMIDIEvent
{
public:
  // The event claims three bytes while its data pointer is null, so checking the length alone is
  // not enough.
  int32_t GetLength() const override { return 3; }
  uint8_t const* GetData() const override { return nullptr; }
  double GetTime() const override { return 0.0; }
  void SetLength(int32_t) override {}
  uint8_t* GetData() override { return nullptr; }
  void SetTime(double) override {}
};

TEST(MIDIEventFunctionsTest, DefaultEventIsOtherKindOnChannelOne)
{
  CMIDIEvent event;
  EXPECT_EQ(MIDI::GetEventType(event), MIDI::kOtherEvent);
  EXPECT_EQ(MIDI::GetChannel(event), 1);
}

TEST(MIDIEventFunctionsTest, StatusByteGivesKindAndChannel)
{
  // The channel is the low nibble plus one even when the kind is not recognised: 0xF8 gives
  // channel 9 and 0x70 gives channel 1.
  struct Row
  {
    uint8_t status;
    int kind;
    int channel;
  } const rows[] = {
      {0x80, MIDI::kNoteOff, 1},         {0x9F, MIDI::kNoteOn, 16},       {0xB3, MIDI::kControlChange, 4},
      {0xC0, MIDI::kProgramChange, 1},   {0xE1, MIDI::kPitchBend, 2},     {0xA0, MIDI::kPolyKeyPressure, 1},
      {0xD5, MIDI::kChannelPressure, 6}, {0xF8, MIDI::kOtherEvent, 9},    {0x70, MIDI::kOtherEvent, 1},
  };
  for (Row const& row : rows)
  {
    CMIDIEvent event(row.status, 0, 0, 0.0);
    EXPECT_EQ(MIDI::GetEventType(event), row.kind) << "status " << int(row.status);
    EXPECT_EQ(MIDI::GetChannel(event), row.channel) << "status " << int(row.status);
  }
}

TEST(MIDIEventFunctionsTest, PitchBendFromTheTwoDataBytes)
{
  // The bend is low + 128 * high - 8192, using seven bits of each byte. 0x00, 0x40 gives 8192 -
  // 8192 = 0, and 0x7F, 0x7F gives 16383 - 8192 = 8191. 0xFF, 0xFF gives the same because the top
  // bits are dropped.
  struct Row
  {
    uint8_t low, high;
    int bend;
  } const rows[] = {{0x00, 0x40, 0}, {0x7F, 0x7F, 8191}, {0x00, 0x00, -8192}, {0xFF, 0xFF, 8191}};
  for (Row const& row : rows)
    EXPECT_EQ(MIDI::GetPitchBend(CMIDIEvent(0xE0, row.low, row.high, 0.0)), row.bend)
        << int(row.low) << " " << int(row.high);
}

TEST(MIDIEventFunctionsTest, SetChannelWritesTheLowNibbleOnly)
{
  CMIDIEvent event(0x93, 60, 100, 0.0);
  MIDI::SetChannel(event, 0);
  EXPECT_EQ(event.GetData()[0], 0x93);
  MIDI::SetChannel(event, 16);
  EXPECT_EQ(event.GetData()[0], 0x9F);
  // Channel 0 is ignored, but 17 wraps round: 17 - 1 = 16 has low nibble 0, so 0x9F becomes 0x90.
  MIDI::SetChannel(event, 17);
  EXPECT_EQ(event.GetData()[0], 0x90);
}

TEST(MIDIEventFunctionsTest, SetEventTypeKeepsTheChannel)
{
  CMIDIEvent event(0x95, 0, 0, 0.0);
  MIDI::SetEventType(event, MIDI::kPolyKeyPressure);
  EXPECT_EQ(event.GetData()[0], 0xA5);
  EXPECT_EQ(MIDI::GetEventType(event), MIDI::kPolyKeyPressure);
  MIDI::SetEventType(event, 7);
  MIDI::SetEventType(event, -1);
  EXPECT_EQ(event.GetData()[0], 0xA5);
}

TEST(MIDIEventFunctionsTest, ShortEventsReadMinusOneAndAreNotChanged)
{
  CMIDIEvent event(0xB0, 7, 99, 0.0);
  event.SetLength(2);
  EXPECT_EQ(MIDI::GetControllerNumber(event), 7);
  EXPECT_EQ(MIDI::GetVelocity(event), -1);
  EXPECT_EQ(MIDI::GetControllerValue(event), -1);
  // The fallback is 0, the centre position, since -1 is a valid bend.
  EXPECT_EQ(MIDI::GetPitchBend(event), 0);
  MIDI::SetVelocity(event, 5);
  EXPECT_EQ(event.GetData()[2], 99);
  event.SetLength(1);
  EXPECT_EQ(MIDI::GetNoteNumber(event), -1);
  EXPECT_EQ(MIDI::GetProgramNumber(event), -1);
  EXPECT_EQ(MIDI::GetChannelPressure(event), -1);
}

TEST(MIDIEventFunctionsTest, EventWithoutDataAnswersDefaults)
{
  CNoDataEvent event;
  EXPECT_EQ(MIDI::GetEventType(event), MIDI::kOtherEvent);
  // Channel 0 lies outside 1..16 and so marks missing data, unlike the zeroed default event, which
  // reads as channel 1.
  EXPECT_EQ(MIDI::GetChannel(event), 0);
  EXPECT_EQ(MIDI::GetNoteNumber(event), -1);
  EXPECT_EQ(MIDI::GetPitchBend(event), 0);
  MIDI::SetChannel(event, 3);
  MIDI::SetEventType(event, 1);
  MIDI::SetVelocity(event, 3);
}

TEST(MIDIEventFunctionsTest, SenderBuildsAControlChange)
{
  CMIDIEvent event;
  MIDI::SetEventType(event, MIDI::kControlChange);
  MIDI::SetChannel(event, 10);
  // Data bytes carry seven bits, so 0x87 is stored as 7. Kind and channel share byte 0: 0xB0 with
  // 10 - 1 gives 0xB9.
  MIDI::SetControllerNumber(event, 0x87);
  MIDI::SetControllerValue(event, 64);
  EXPECT_EQ(event.GetData()[0], 0xB9);
  EXPECT_EQ(MIDI::GetControllerNumber(event), 7);
  EXPECT_EQ(MIDI::GetControllerValue(event), 64);
}

} // namespace
