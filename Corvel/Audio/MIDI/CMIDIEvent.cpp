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

void CMIDIEvent::SetLength(int32_t length) { mLength = ClampLength(length); }

void CMIDIEvent::CopyFrom(IConstMIDIEvent const& other)
{
  if (&other == this)
    return;
  // Another implementation may hold fewer than four bytes: read only the ones it says are valid.
  const int32_t length = ClampLength(other.GetLength());
  uint8_t const* source = other.GetData();
  for (int32_t i = 0; i < kMaxLength; ++i)
    mData[i] = (source != nullptr && i < length) ? source[i] : 0;
  mLength = length;
  mTime = other.GetTime();
}

} // namespace MIDI
} // namespace Audio
} // namespace Corvel
