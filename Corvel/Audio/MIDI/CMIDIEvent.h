#pragma once
// CMIDIEvent: the fixed-size MIDI event that travels through the system: four inline message bytes, the
// number of valid bytes (3 by default) and the frame offset inside the block. Longer messages (system
// exclusive) are not carried. The length is kept within 0..4, so a reader never walks past the bytes.

#include "Corvel/Audio/MIDI/IMIDIEvent.h"

namespace Corvel {
namespace Audio {
namespace MIDI {

class CMIDIEvent : public virtual IMIDIEvent
{
public:
  static constexpr int32_t kMaxLength = 4;

  // Bytes 0, 0, 0, 0, length 3, time 0.0.
  CMIDIEvent();
  // Three-byte event: status (with its channel), two data bytes, time.
  CMIDIEvent(uint8_t status, uint8_t data1, uint8_t data2, double time);
  // Copies length and time and only the valid bytes of other; the bytes after them read 0.
  explicit CMIDIEvent(IConstMIDIEvent const& other);
  CMIDIEvent(CMIDIEvent const& other);
  CMIDIEvent& operator=(IConstMIDIEvent const& other);
  CMIDIEvent& operator=(CMIDIEvent const& other);
  ~CMIDIEvent() override;

  int32_t GetLength() const override { return mLength; }
  uint8_t const* GetData() const override { return mData; }
  double GetTime() const override { return mTime; }

  // A length outside 0..4 is clamped to that range.
  void SetLength(int32_t length) override;
  uint8_t* GetData() override { return mData; }
  void SetTime(double time) override { mTime = time; }

private:
  void CopyFrom(IConstMIDIEvent const& other);

  uint8_t mData[kMaxLength];
  int32_t mLength;
  double mTime;
};

// Event kinds (the order differs from that of the status nibbles).
enum EMIDIEventType
{
  kNoteOff = 0,          // 0x80
  kNoteOn = 1,           // 0x90
  kControlChange = 2,    // 0xB0
  kProgramChange = 3,    // 0xC0
  kPitchBend = 4,        // 0xE0
  kPolyKeyPressure = 5,  // 0xA0
  kChannelPressure = 6,  // 0xD0
  kOtherEvent = 7        // 0x00 to 0x70, 0xF0, or an event without data
};

// Reading and writing an event's status byte and data bytes. None checks the kind of the event: callers
// test GetEventType first. An event without data (GetData null) or too short for a byte reads -1 for data
// bytes, 0 for channel and pitch bend, kOtherEvent for the kind, and is not changed by the setters.
// Nothing here allocates.
int GetEventType(IConstMIDIEvent const& event);
// Types 0 to 6 write the status nibble and keep the channel nibble; other types do nothing.
void SetEventType(IMIDIEvent& event, int type);
// 1 to 16.
int GetChannel(IConstMIDIEvent const& event);
// Channel 1 or more writes (channel - 1) & 0x0F (17 gives channel 1); below 1 does nothing.
void SetChannel(IMIDIEvent& event, int channel);
// Data byte 1 (length 2 or more).
int GetNoteNumber(IConstMIDIEvent const& event);
void SetNoteNumber(IMIDIEvent& event, int value);
// Data byte 2 (length 3 or more).
int GetVelocity(IConstMIDIEvent const& event);
void SetVelocity(IMIDIEvent& event, int value);
int GetControllerNumber(IConstMIDIEvent const& event);
void SetControllerNumber(IMIDIEvent& event, int value);
int GetControllerValue(IConstMIDIEvent const& event);
void SetControllerValue(IMIDIEvent& event, int value);
int GetProgramNumber(IConstMIDIEvent const& event);
// -8192 to 8191 from the two 7-bit data bytes (least significant first).
int GetPitchBend(IConstMIDIEvent const& event);
int GetChannelPressure(IConstMIDIEvent const& event);

} // namespace MIDI
} // namespace Audio
} // namespace Corvel
