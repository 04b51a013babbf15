#pragma once
// CAudioStream: a stream over float memory, sample i at data[offset + i * stride]; length = size / stride
// (size itself for stride 0). Host wrappers point it at the host's buffers each block (for an interleaved
// buffer: offset = the channel, stride = the channel count); an owning stream deletes its memory (array
// delete) with itself and hands a copy its own memory. CAudioStreams is a collection of such streams, as
// filters receive it.

#include "Corvel/Audio/DSP/IAudioStream.h"
#include "Corvel/Containers/IVector.h"

namespace Corvel {
namespace Audio {
namespace DSP {

class CAudioStream : public virtual IAudioStream
{
public:
  // owns: data was allocated with new[] and is deleted with the stream.
  explicit CAudioStream(float* data = nullptr, int size = 0, int offset = 0, int stride = 1, bool owns = false);
  // A copy of an owning stream owns a copy of the source memory up to its last sample (at least one
  // float); a copy of a non-owning stream views the same memory.
  CAudioStream(CAudioStream const& other);
  CAudioStream& operator=(CAudioStream const& other);
  ~CAudioStream() override;

  float const* GetConstData() const override { return mData != nullptr ? mData + mOffset : nullptr; }
  float* GetData() override;
  int GetLength() const override { return mStride != 0 ? mSize / mStride : mSize; }
  int GetStride() const override { return mStride; }
  bool IsSilent() const override { return mSilent; }
  // Turning the flag on overwrites the stream's samples with 0.0; an unchanged flag does nothing.
  void SetSilent(bool silent) override;

  // Points the stream at other memory for the next block; memory it owned is deleted first. The silence
  // flag is taken as given (the host's flag for that buffer): no sample is written.
  void Wrap(float* data, int size, int offset, int stride, bool silent);

  float* GetMemory() const { return mData; }
  int GetOffset() const { return mOffset; }
  int GetSize() const { return mSize; }
  bool OwnsMemory() const { return mOwns; }

private:
  void Release();

  float* mData;
  int mOffset;
  int mSize;
  int mStride;
  bool mOwns;
  bool mSilent;
};

class CAudioStreams : public virtual Containers::IVector<IAudioStream>
{
public:
  // streams: an array of count streams (new[] when owns is set); a null array gives an empty collection.
  CAudioStreams(int count, CAudioStream* streams, bool owns);
  ~CAudioStreams() override;

  CAudioStreams(CAudioStreams const&) = delete;
  CAudioStreams& operator=(CAudioStreams const&) = delete;

  int GetCount() const override { return mCount; }
  IAudioStream const& GetItem(int index) const override { return mStreams[index]; }
  IAudioStream& GetItem(int index) override { return mStreams[index]; }

  CAudioStream& GetStream(int index) { return mStreams[index]; }

private:
  CAudioStream* mStreams;
  bool mOwns;
  int mCount;
};

} // namespace DSP
} // namespace Audio
} // namespace Corvel
