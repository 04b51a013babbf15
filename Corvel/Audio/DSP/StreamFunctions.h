#pragma once
// Free functions over audio streams and their collections: copy, clear, silence test, overlap test and
// linear cross-fade. They run on the audio thread: no allocation, no lock, no index check (callers size
// streams and collections before use).

#include "Corvel/Audio/DSP/IAudioStream.h"
#include "Corvel/Containers/IVector.h"

namespace Corvel {
namespace Audio {
namespace DSP {

// Copies count samples from source to destination. Nothing happens when both are the same stream or show
// the same memory with the same stride; a silent source covering count onto a destination of exactly count
// samples only marks the destination silent. A stride-0 destination receives one sample, a null source
// gives zeros.
void CopyStream(IAudioStream const& source, IAudioStream& destination, int count) noexcept;

// Copies channel by channel; destination channels beyond the source's repeat its last channel. An empty
// collection on either side copies nothing.
void CopyStreams(Containers::IConstVector<IAudioStream> const& source,
                 Containers::IVector<IAudioStream>& destination, int count) noexcept;

// Writes 0.0 over all samples, then marks the stream silent.
void ClearStream(IAudioStream& stream) noexcept;

// count equal to the length: marks the stream silent only. Otherwise writes 0.0 over the first count
// samples through GetData (so the stream is no longer flagged silent).
void ClearStreamSamples(IAudioStream& stream, int count) noexcept;

// ClearStream on every stream.
void ClearStreams(Containers::IVector<IAudioStream>& streams) noexcept;

// Returns whether every stream is flagged silent or quiet: no sample magnitude above threshold (stride 0:
// its single value strictly below threshold, or a length of 0 or less). An empty collection is silent.
bool StreamsAreSilent(Containers::IConstVector<IAudioStream> const& streams, float threshold) noexcept;
// Whether the first frames samples of the first channels streams (fewer when there are fewer) are all
// numbers of magnitude at most limit (NaN and infinities are not). Silent and empty streams pass. One
// branch-free pass per stream: filters check their blocks with it instead of testing every sample.
bool StreamsAreSound(Containers::IConstVector<IAudioStream> const& streams, int channels, int frames,
                     float limit) noexcept;

// Returns whether the two streams may share memory: their sample spans (ends included) intersect. False
// when either is shorter than one sample; true for the same stream.
bool StreamsOverlap(IAudioStream const& a, IAudioStream const& b) noexcept;

// Linear cross-fade of count samples: output = from + (to - from) * p, with p starting at position and
// moving by increment after every sample, kept within [0, 1]. Processes the first channels output channels
// (-1 or a value beyond the output count: all of them); a narrower from or to collection repeats its last
// channel. position takes the final p. Returns whether position lies strictly between 0 and 1.
bool CrossFadeStreams(Containers::IConstVector<IAudioStream> const& from,
                      Containers::IConstVector<IAudioStream> const& to, Containers::IVector<IAudioStream>& output,
                      int count, float& position, int channels, float increment) noexcept;

} // namespace DSP
} // namespace Audio
} // namespace Corvel
