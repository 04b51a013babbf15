#pragma once
// ITransportInfo: the host's tempo, time signature, play state and position for one block. Implementations
// read each value from the host at most once per block and answer 0 / false for what the host does not tell.
// Positions are in quarter notes unless named otherwise.

#include <cstdint>

namespace Corvel {
namespace Audio {
namespace DSP {

class ITransportInfo
{
public:
  // Beats per minute.
  virtual double GetTempo() = 0;
  virtual int GetTimeSigNumerator() = 0;
  virtual int GetTimeSigDenominator() = 0;
  virtual bool IsPlaying() = 0;
  // Whether the host's cycle (loop) is active.
  virtual bool IsCycling() = 0;
  virtual bool IsRecording() = 0;
  // Sample position of the block start in the timeline.
  virtual int64_t GetSamplePosition() = 0;
  // Position of the block start in seconds.
  virtual double GetTimePosition() = 0;
  virtual double GetBeatPosition() = 0;
  // Start of the current bar.
  virtual double GetBarStartPosition() = 0;
  virtual double GetCycleStart() = 0;
  virtual double GetCycleEnd() = 0;
  // SMPTE frame-rate code: 0 none, 1 24, 2 25, 3 29.97, 4 29.97 drop, 5 30, 6 30 drop, 7 23.976, 9 59.94,
  // 10 60 frames per second.
  virtual int GetFrameRate() = 0;
  // SMPTE offset in frames.
  virtual double GetFrameFraction() = 0;
  virtual ~ITransportInfo() {}
};

} // namespace DSP
} // namespace Audio
} // namespace Corvel
