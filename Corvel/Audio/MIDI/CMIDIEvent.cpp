/*
 * Stores one short MIDI message by value and decodes or edits its bytes through free functions
 * that work on any implementation of the event interfaces. Construction from another event and
 * assignment all go through CopyFrom, which clamps the length before it reads a byte. The data
 * byte accessors share ReadDataByte and WriteDataByte, which hold the length check and the 7-bit
 * mask.
 */
#include "Corvel/Audio/MIDI/CMIDIEvent.h"

namespace Corvel {
namespace Audio {
namespace MIDI {

namespace {

int32_t ClampLength(int32_t length)
{
  if (length < 0)
    return 0;
  return length > CMIDIEvent::kMaxLength ? CMIDIEvent::kMaxLength : length;
}

} // namespace

CMIDIEvent::CMIDIEvent() : mData{0, 0, 0, 0}, mLength(3), mTime(0.0) {}

CMIDIEvent::CMIDIEvent(uint8_t status, uint8_t data1, uint8_t data2, double time)
    : mData{status, data1, data2, 0}, mLength(3), mTime(time)
{
}

CMIDIEvent::CMIDIEvent(IConstMIDIEvent const& other) : CMIDIEvent() { CopyFrom(other); }

// The interface bases carry no state, so they are default-constructed and CopyFrom does the whole
// copy.
CMIDIEvent::CMIDIEvent(CMIDIEvent const& other)
    : IConstMIDIEvent(), IMIDIEvent(), mData{0, 0, 0, 0}, mLength(3), mTime(0.0)
{
  CopyFrom(other);
}

CMIDIEvent& CMIDIEvent::operator=(IConstMIDIEvent const& other)
{
  CopyFrom(other);
  return *this;
}

CMIDIEvent& CMIDIEvent::operator=(CMIDIEvent const& other)
{
  CopyFrom(other);
  return *this;
}

CMIDIEvent::~CMIDIEvent() = default;

// Changes only the count; the bytes stay, so lengthening again exposes what they held before.
void CMIDIEvent::SetLength(int32_t length) { mLength = ClampLength(length); }

void CMIDIEvent::CopyFrom(IConstMIDIEvent const& other)
{
  // Needed for more than speed: a self-copy would zero the bytes past the length. With length 1
  // and bytes 0x90, 60, 100, the 60 and 100 would be lost.
  if (&other == this)
    return;
  // Another implementation may hold fewer than four bytes: read only the ones it says are valid.
  const int32_t length = ClampLength(other.GetLength());
  uint8_t const* source = other.GetData();
  // Runs over all four bytes so that none of the previous message survives a shorter one. Null
  // data gives four zeros, while length and time are still taken over.
  for (int32_t i = 0; i < kMaxLength; ++i)
    mData[i] = (source != nullptr && i < length) ? source[i] : 0;
  mLength = length;
  mTime = other.GetTime();
}

namespace {

// Status nibbles of the kinds 0 to 6.
constexpr uint8_t kStatusOfType[7] = {0x80, 0x90, 0xB0, 0xC0, 0xE0, 0xA0, 0xD0};

// Data byte index of event, or -1 when the event has no data or is too short for it.
int ReadDataByte(IConstMIDIEvent const& event, int index)
{
  uint8_t const* data = event.GetData();
  if (data == nullptr || event.GetLength() < index + 1)
    return -1;
  // The mask keeps results in 0..127, so -1 can only mean a missing byte.
  return data[index] & 0x7F;
}

void WriteDataByte(IMIDIEvent& event, int index, int value)
{
  uint8_t* data = event.GetData();
  if (data == nullptr || event.GetLength() < index + 1)
    return;
  // Out-of-range values wrap instead of being clamped: 200 is stored as 72 and -1 as 127.
  data[index] = static_cast<uint8_t>(value & 0x7F);
}

} // namespace

int GetEventType(IConstMIDIEvent const& event)
{
  uint8_t const* data = event.GetData();
  if (data == nullptr)
    return kOtherEvent;
  // Dropping the channel nibble makes 0x93 a kNoteOn. Velocity is not looked at, so a note-on with
  // velocity 0 is still kNoteOn.
  switch (data[0] & 0xF0)
  {
  case 0x80:
    return kNoteOff;
  case 0x90:
    return kNoteOn;
  case 0xB0:
    return kControlChange;
  case 0xC0:
    return kProgramChange;
  case 0xE0:
    return kPitchBend;
  case 0xA0:
    return kPolyKeyPressure;
  case 0xD0:
    return kChannelPressure;
  default:
    return kOtherEvent;
  }
}

void SetEventType(IMIDIEvent& event, int type)
{
  uint8_t* data = event.GetData();
  if (data == nullptr || type < 0 || type > 6)
    return;
  // The table is indexed by EMIDIEventType, so both orders must match. Type 2 on status 0x95 gives
  // 0xB0 | 0x05 = 0xB5.
  data[0] = static_cast<uint8_t>(kStatusOfType[type] | (data[0] & 0x0F));
}

int GetChannel(IConstMIDIEvent const& event)
{
  uint8_t const* data = event.GetData();
  return data != nullptr ? (data[0] & 0x0F) + 1 : 0;
}

void SetChannel(IMIDIEvent& event, int channel)
{
  uint8_t* data = event.GetData();
  if (data == nullptr || channel < 1)
    return;
  data[0] = static_cast<uint8_t>((data[0] & 0xF0) | ((channel - 1) & 0x0F));
}

int GetNoteNumber(IConstMIDIEvent const& event) { return ReadDataByte(event, 1); }
void SetNoteNumber(IMIDIEvent& event, int value) { WriteDataByte(event, 1, value); }
int GetVelocity(IConstMIDIEvent const& event) { return ReadDataByte(event, 2); }
void SetVelocity(IMIDIEvent& event, int value) { WriteDataByte(event, 2, value); }
int GetControllerNumber(IConstMIDIEvent const& event) { return ReadDataByte(event, 1); }
void SetControllerNumber(IMIDIEvent& event, int value) { WriteDataByte(event, 1, value); }
int GetControllerValue(IConstMIDIEvent const& event) { return ReadDataByte(event, 2); }
void SetControllerValue(IMIDIEvent& event, int value) { WriteDataByte(event, 2, value); }
int GetProgramNumber(IConstMIDIEvent const& event) { return ReadDataByte(event, 1); }
int GetChannelPressure(IConstMIDIEvent const& event) { return ReadDataByte(event, 1); }

int GetPitchBend(IConstMIDIEvent const& event)
{
  const int low = ReadDataByte(event, 1);
  const int high = ReadDataByte(event, 2);
  // A missing byte reads as 0, which a caller cannot tell from a centred wheel.
  if (low < 0 || high < 0)
    return 0;
  // Bytes 0 and 64 give 64 * 128 - 8192 = 0, the centre; 127 and 127 give 16383 - 8192 = 8191.
  return (low | (high << 7)) - 8192;
}

} // namespace MIDI
} // namespace Audio
} // namespace Corvel
