/*
 * Gives float buffers a strided sample view that either borrows its memory or owns it. The
 * ownership flag decides what copying, re-pointing and destruction do with that memory. A silence
 * flag travels beside the samples: asking for writable data clears it and raising it through
 * SetSilent zeroes them, whereas Wrap only records it.
 */
#include "Corvel/Audio/DSP/CAudioStream.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace Corvel {
namespace Audio {
namespace DSP {

namespace {

// Floats an owning stream's memory must hold: up to and including its last sample, at least one.
int OwnedMemoryCount(int offset, int length, int stride)
{
  if (offset < 0)
    offset = 0;
  if (length < 1)
    length = 1;
  // Stride 0 keeps its single value at the offset; a negative stride walks down from the offset.
  const long long last = stride > 0 ? static_cast<long long>(offset) + static_cast<long long>(length - 1) * stride
                                    : static_cast<long long>(offset);
  // The sum is formed in 64 bits and capped to the int range. Offset 1, length 4 and stride 2 put
  // the last sample at 1 + 3 * 2 = 7, so 8 floats are needed.
  return static_cast<int>(std::min<long long>(last + 1, 0x7fffffff));
}

} // namespace

CAudioStream::CAudioStream(float* data, int size, int offset, int stride, bool owns)
    : mData(data), mOffset(offset), mSize(size), mStride(stride), mOwns(owns), mSilent(false)
{
}

CAudioStream::CAudioStream(CAudioStream const& other)
    : IAudioStream(),
      mData(other.mData),
      mOffset(other.mOffset),
      mSize(other.mSize),
      mStride(other.mStride),
      mOwns(other.mOwns),
      mSilent(other.mSilent)
{
  if (!other.mOwns)
    return;
  const int count = OwnedMemoryCount(other.mOffset, other.GetLength(), other.mStride);
  // Replaces the source's pointer taken by the initializer list; otherwise both streams would
  // delete the same array.
  mData = new float[count]();
  if (other.mData != nullptr)
    std::memcpy(mData, other.mData, sizeof(float) * static_cast<size_t>(count));
}

CAudioStream& CAudioStream::operator=(CAudioStream const& other)
{
  if (this != &other)
  {
    // Copying comes first, so a failed allocation leaves this stream unchanged. After the swaps
    // the temporary holds the old memory, and its destructor deletes it if owned.
    CAudioStream copy(other);
    std::swap(mData, copy.mData);
    std::swap(mOffset, copy.mOffset);
    std::swap(mSize, copy.mSize);
    std::swap(mStride, copy.mStride);
    std::swap(mOwns, copy.mOwns);
    std::swap(mSilent, copy.mSilent);
  }
  return *this;
}

CAudioStream::~CAudioStream() { Release(); }

float* CAudioStream::GetData()
{
  // The caller may write through the pointer, so the flag can no longer promise zeros.
  mSilent = false;
  return mData != nullptr ? mData + mOffset : nullptr;
}

void CAudioStream::SetSilent(bool silent)
{
  if (silent == mSilent)
    return;
  mSilent = silent;
  if (!silent || mData == nullptr)
    return;
  float* samples = mData + mOffset;
  const int length = GetLength();
  if (mStride == 1)
  {
    if (length > 0)
      std::memset(samples, 0, sizeof(float) * static_cast<size_t>(length));
  }
  else if (mStride == 0)
  {
    // With stride 0 every index addresses this one float.
    samples[0] = 0.0f;
  }
  else
  {
    for (int i = 0; i < length; ++i, samples += mStride)
      *samples = 0.0f;
  }
}

void CAudioStream::Wrap(float* data, int size, int offset, int stride, bool silent)
{
  // Must run before mData and mOwns are overwritten, or owned memory would leak.
  Release();
  mData = data;
  mSize = size;
  mOffset = offset;
  mStride = stride;
  mOwns = false;
  mSilent = silent;
}

void CAudioStream::Release()
{
  if (mOwns)
    delete[] mData;
  mData = nullptr;
  mOwns = false;
}

CAudioStreams::CAudioStreams(int count, CAudioStream* streams, bool owns)
    : mStreams(streams), mOwns(owns), mCount(streams != nullptr && count > 0 ? count : 0)
{
}

CAudioStreams::~CAudioStreams()
{
  if (mOwns)
    delete[] mStreams;
}

} // namespace DSP
} // namespace Audio
} // namespace Corvel
