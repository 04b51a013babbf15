#pragma once
// The MIDI event interfaces. An event holds up to four message bytes (byte 0: status nibble in the high
// bits, channel 0-15 in the low bits; then the data bytes) and its offset from the start of the current
// audio block in sample frames. IConstMIDIEvent is what consumers read; IMIDIEvent adds the setters.

#include <cstdint>

namespace Corvel {
namespace Audio {
namespace MIDI {

class IConstMIDIEvent
{
public:
  // Number of valid message bytes.
  virtual int32_t GetLength() const = 0;
  virtual uint8_t const* GetData() const = 0;
  // Offset from the block start, in sample frames.
  virtual double GetTime() const = 0;
  virtual ~IConstMIDIEvent() {}
};

class IMIDIEvent : public virtual IConstMIDIEvent
{
public:
  ~IMIDIEvent() override {}
  virtual void SetLength(int32_t length) = 0;
  using IConstMIDIEvent::GetData;
  virtual uint8_t* GetData() = 0;
  virtual void SetTime(double time) = 0;
};

} // namespace MIDI
} // namespace Audio
} // namespace Corvel
