/*
 * Copies, clears, tests and cross-fades audio through each stream's pointer, stride and silent
 * flag, so the same code serves contiguous, interleaved and single-value (stride 0) streams.
 * Samples are read through GetConstData; GetData is taken just for writing because it drops the
 * silent flag, so a flag is set after the write, not before it. CopyStreams and ClearStreams go
 * channel by channel through CopyStream and ClearStream. Nothing is kept between calls: the caller
 * holds the cross-fade position and passes it in again for the next block.
 */
#include "Corvel/Audio/DSP/StreamFunctions.h"

#include <cmath>
#include <cstdint>
#include <cstring>

namespace Corvel {
namespace Audio {
namespace DSP {

namespace {

// Writes 0.0 over count samples (stride 0: the single value, when count >= 1).
void ZeroSamples(float* samples, int stride, int count)
{
  if (samples == nullptr || count < 1)
    return;
  if (stride == 1)
    std::memset(samples, 0, sizeof(float) * static_cast<size_t>(count));
  else if (stride == 0)
    samples[0] = 0.0f;
  else
    for (int i = 0; i < count; ++i, samples += stride)
      *samples = 0.0f;
}

float Magnitude(float value) { return value < 0.0f ? -value : value; }

} // namespace

void CopyStream(IAudioStream const& source, IAudioStream& destination, int count) noexcept
{
  if (&source == &destination)
    return;
  // These tests come before GetData, so a copy that has nothing to do leaves the destination's
  // silent flag as it was.
  float const* sourceSamples = source.GetConstData();
  const int sourceStride = source.GetStride();
  if (sourceSamples == destination.GetConstData() && sourceStride == destination.GetStride())
    return;
  // The flag speaks for the whole stream, so it can replace the write only when count is the full
  // destination length. With 32 of 64 samples to copy, flagging would also silence the other 32.
  if (source.GetLength() >= count && destination.GetLength() == count && source.IsSilent())
  {
    destination.SetSilent(true);
    return;
  }

  float* samples = destination.GetData();
  const int stride = destination.GetStride();
  if (samples == nullptr || count < 1 || (samples == sourceSamples && stride == sourceStride))
    return;
  // At stride 0 every write lands on the same value; a count of 1 keeps the first source sample
  // instead of the last.
  if (stride == 0)
    count = 1;
  if (sourceSamples == nullptr)
  {
    ZeroSamples(samples, stride, count);
  }
  else if (stride == 1 && sourceStride == 1)
  {
    // memmove, unlike memcpy, allows the two ranges to overlap.
    std::memmove(samples, sourceSamples, sizeof(float) * static_cast<size_t>(count));
  }
  else
  {
    // A source of stride 0 does not advance, so its one value fills the whole destination.
    for (int i = 0; i < count; ++i, samples += stride, sourceSamples += sourceStride)
      *samples = *sourceSamples;
  }
}

void CopyStreams(Containers::IConstVector<IAudioStream> const& source,
                 Containers::IVector<IAudioStream>& destination, int count) noexcept
{
  const int sourceCount = source.GetCount();
  const int destinationCount = destination.GetCount();
  const int common = sourceCount < destinationCount ? sourceCount : destinationCount;
  if (common < 1)
    return;
  for (int i = 0; i < common; ++i)
    CopyStream(source.GetItem(i), destination.GetItem(i), count);
  // With 2 source and 6 destination channels, common is 2 and channels 2 to 5 take source channel
  // 1. When the source has at least as many channels, the loop below does not run.
  IAudioStream const& last = source.GetItem(common - 1);
  for (int i = common; i < destinationCount; ++i)
    CopyStream(last, destination.GetItem(i), count);
}

void ClearStream(IAudioStream& stream) noexcept
{
  const int stride = stream.GetStride();
  // Passing 1 at stride 0 clears the shared value even when the stream's length is 0.
  ZeroSamples(stream.GetData(), stride, stride == 0 ? 1 : stream.GetLength());
  stream.SetSilent(true);
}

void ClearStreamSamples(IAudioStream& stream, int count) noexcept
{
  if (count == stream.GetLength())
  {
    stream.SetSilent(true);
    return;
  }
  ZeroSamples(stream.GetData(), stream.GetStride(), count);
}

void ClearStreams(Containers::IVector<IAudioStream>& streams) noexcept
{
  const int count = streams.GetCount();
  for (int i = 0; i < count; ++i)
    ClearStream(streams.GetItem(i));
}

bool StreamsAreSilent(Containers::IConstVector<IAudioStream> const& streams, float threshold) noexcept
{
  const int count = streams.GetCount();
  for (int i = 0; i < count; ++i)
  {
    IAudioStream const& stream = streams.GetItem(i);
    if (stream.IsSilent())
      continue;
    const int length = stream.GetLength();
    const int stride = stream.GetStride();
    float const* samples = stream.GetConstData();
    if (length <= 0 || samples == nullptr)
      continue;
    if (stride == 0)
    {
      if (Magnitude(samples[0]) < threshold)
        continue;
      return false;
    }
    for (int j = 0; j < length; ++j, samples += stride)
      if (Magnitude(*samples) > threshold)
        return false;
  }
  return true;
}

bool StreamsAreSound(Containers::IConstVector<IAudioStream> const& streams, int channels, int frames,
                     float limit) noexcept
{
  const int count = channels < streams.GetCount() ? channels : streams.GetCount();
  // Failures are gathered here rather than returned at once, which keeps the sample loops free of
  // early exits.
  unsigned bad = 0;
  for (int i = 0; i < count; ++i)
  {
    IAudioStream const& stream = streams.GetItem(i);
    float const* samples = stream.GetConstData();
    if (stream.IsSilent() || samples == nullptr)
      continue;
    const int stride = stream.GetStride();
    const int length = stride == 0 ? 1 : (frames < stream.GetLength() ? frames : stream.GetLength());
    if (stride == 1)
    {
      // The negated comparison catches NaN, for which every ordered comparison is false; a plain
      // "greater than limit" would let it pass. With FLT_MAX as the limit, just NaN and infinities
      // fail.
      for (int j = 0; j < length; ++j)
        bad |= !(std::fabs(samples[j]) <= limit);
    }
    else
    {
      for (int j = 0; j < length; ++j, samples += stride)
        bad |= !(std::fabs(*samples) <= limit);
    }
  }
  return bad == 0;
}

bool StreamsOverlap(IAudioStream const& a, IAudioStream const& b) noexcept
{
  const int lengthA = a.GetLength();
  const int lengthB = b.GetLength();
  if (lengthA < 1 || lengthB < 1)
    return false;
  if (&a == &b)
    return true;
  float const* dataA = a.GetConstData();
  float const* dataB = b.GetConstData();
  if (dataA == nullptr || dataB == nullptr)
    return false;

  // Address spans in bytes, compared as integers (the streams may belong to unrelated allocations).
  struct SSpan
  {
    intptr_t mLow;
    intptr_t mHigh;
  };
  auto span = [](float const* data, int stride, int length) {
    const intptr_t start = reinterpret_cast<intptr_t>(data);
    // This is the address of the last sample, not one past it. Four samples at stride 2 end 2 * 3
    // * 4 = 24 bytes after the start; a negative stride ends below the start, hence the swap.
    const intptr_t end = start + static_cast<intptr_t>(stride) * (length - 1) * static_cast<intptr_t>(sizeof(float));
    return start <= end ? SSpan{start, end} : SSpan{end, start};
  };
  const SSpan spanA = span(dataA, a.GetStride(), lengthA);
  const SSpan spanB = span(dataB, b.GetStride(), lengthB);
  // Strides are not compared, so two interleaved channels count as overlapping: spans 0..24 and
  // 4..28 intersect although no sample is shared.
  return spanA.mLow <= spanB.mHigh && spanB.mLow <= spanA.mHigh;
}

bool CrossFadeStreams(Containers::IConstVector<IAudioStream> const& from,
                      Containers::IConstVector<IAudioStream> const& to, Containers::IVector<IAudioStream>& output,
                      int count, float& position, int channels, float increment) noexcept
{
  int channelCount = output.GetCount();
  if (channels >= 0 && channels <= channelCount)
    channelCount = channels;
  const int fromCount = from.GetCount();
  const int toCount = to.GetCount();
  if (channelCount >= 1 && fromCount >= 1 && toCount >= 1)
  {
    // Each channel ramps from the same starting position, which is therefore written back only
    // after the loop; updating it inside would start the second channel where the first ended.
    float end = position;
    for (int c = 0; c < channelCount; ++c)
    {
      IAudioStream const& fromStream = from.GetItem(c < fromCount ? c : fromCount - 1);
      IAudioStream const& toStream = to.GetItem(c < toCount ? c : toCount - 1);
      IAudioStream& outStream = output.GetItem(c);
      float const* f = fromStream.GetConstData();
      float const* t = toStream.GetConstData();
      const int fromStride = fromStream.GetStride();
      const int toStride = toStream.GetStride();
      const int outStride = outStream.GetStride();
      float* out = outStream.GetData();
      float p = position;
      // With a null pointer nothing is written, but the ramp still runs so that position advances
      // by the full block.
      const bool writable = f != nullptr && t != nullptr && out != nullptr;
      for (int i = 0; i < count; ++i)
      {
        if (writable)
        {
          // Both inputs are read before the write, so output may be the same stream as from or to.
          const float a = *f;
          const float b = *t;
          *out = a + (b - a) * p;
          f += fromStride;
          t += toStride;
          out += outStride;
        }
        // From position 0 with increment 0.25, four samples get weights 0, 0.25, 0.5 and 0.75, and
        // position ends at 1: the fade is then reported as finished.
        p += increment;
        if (p < 0.0f)
          p = 0.0f;
        if (p > 1.0f)
          p = 1.0f;
      }
      end = p;
    }
    position = end;
  }
  // If a collection was empty, position has not moved, so a fade halfway through still reports
  // true.
  return position > 0.0f && position < 1.0f;
}

} // namespace DSP
} // namespace Audio
} // namespace Corvel

