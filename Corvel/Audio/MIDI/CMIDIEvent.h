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

} // namespace MIDI
} // namespace Audio
} // namespace Corvel
