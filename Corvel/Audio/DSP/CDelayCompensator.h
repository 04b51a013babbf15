#pragma once
// CDelayCompensator: delays every channel of a stream collection by a whole number of samples, so that
// signals that went through processors of different latency line up again (the multiband core delays each
// band to the slowest band; the plug-in hosting code does the same around hosted plug-ins).
//
// Each channel's delay line is a power-of-two ring (Core::TCircularBuffer<float>), so positions wrap with
// one AND. position is the index of the newest sample; one sample step is
//
//   out = ring[(position + 1 - delay) & mask];  position = (position + 1) & mask;  ring[position] = in;
//
// so the output is the input from delay samples before, the oldest sample being read just before it is
// overwritten when the delay equals the ring size. Input and output may be the same stream.
//
// The rings are sized at set-up for the largest delay the owner will ask for (Setup's maxDelay); a later
// SetDelay never allocates: a delay the rings cannot hold is limited to their size.
//
//   Setup (maxDelay, channels) -> per block: SetDelay (d), then Process or Write (or ProcessTail)

#include <vector>

#include "Corvel/Audio/DSP/IFilter.h"
#include "Corvel/Core/TCircularBuffer.h"

namespace Corvel {
namespace Audio {
namespace DSP {

class CDelayCompensator
{
public:
  // The largest delay Setup prepares for (about 22 s at 48 kHz).
  static constexpr int kMaxDelay = 1 << 20;
  // The largest channel count.
  static constexpr int kMaxChannels = 256;

  // channels rings of one sample, delays 0, maxDelay 0.
  explicit CDelayCompensator(int channels = 0);
  CDelayCompensator(CDelayCompensator const& other);
  CDelayCompensator& operator=(CDelayCompensator const& other);
  ~CDelayCompensator();

  // Sets the channel count (negative: keep it; at most kMaxChannels), stores maxDelay (0 .. kMaxDelay), grows
  // every ring to the power of two that holds maxDelay and clears them (samples 0, position 0).
  void Setup(int maxDelay, int channels);
  // Sets every channel's delay to delay, limited to 0 .. the ring size. The rings keep their history, so
  // a changed delay reads from it at once.
  void SetDelay(int delay) noexcept;
  // Sets one channel's delay, limited to 0 .. its ring size; a channel beyond the compensator's is ignored.
  // Never grows a ring.
  void SetChannelDelay(int channel, int delay) noexcept;

  // Delays the context's inputs into its outputs, channel by channel, over the channels both have. A
  // channel without delay, or whose output has no memory, still records its input (the former copies it
  // through); outputs beyond the rings are marked silent. Without inputs it runs ProcessTail and returns its result; without outputs it does
  // nothing. Returns true when the outputs were written from input, else ProcessTail's result (false
  // without outputs).
  bool Process(CProcessContext const& context) noexcept;
  // Emits the buffered remainder while feeding silence. Returns whether samples were still pending (false
  // once as many samples as the largest delay were emitted since the last input).
  bool ProcessTail(CProcessContext const& context) noexcept;
  // Records the inputs into the rings without touching the outputs (the output count still limits the
  // channels).
  void Write(CProcessContext const& context) noexcept;
  // Zeroes every ring (sizes, delays and positions stay): history that must not come out again, such as
  // samples that were not numbers.
  void Clear() noexcept;

  int GetChannelsCount() const { return static_cast<int>(mBuffers.size()); }
  int GetMaxDelay() const { return mMaxDelay; }
  int GetDelay(int channel) const { return mDelays[channel]; }
  Core::TCircularBuffer<float> const& GetBuffer(int channel) const { return mBuffers[channel]; }

private:
  void SetChannels(int channels);

  std::vector<Core::TCircularBuffer<float>> mBuffers;
  std::vector<int> mDelays;
  int mMaxDelay;
  int mTailCounter;
};

} // namespace DSP
} // namespace Audio
} // namespace Corvel
