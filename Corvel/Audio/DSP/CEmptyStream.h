#pragma once
// Silence without sample memory. CEmptyStream is a stride-0 stream over one float: every sample reads that
// value, it is silent exactly while the value is 0.0, and a write through GetData changes the value.
// CEmptyStreams hands out one embedded CEmptyStream as every channel of a collection, so a filter can be
// fed any number of silent channels without allocating.

#include "Corvel/Audio/DSP/IAudioStream.h"
#include "Corvel/Containers/IVector.h"

namespace Corvel {
namespace Audio {
namespace DSP {

class CEmptyStream : public virtual IAudioStream
{
public:
  explicit CEmptyStream(int length = 0) : mValue(0.0f), mLength(length) {}
  CEmptyStream(CEmptyStream const& other) : IAudioStream(), mValue(other.mValue), mLength(other.mLength) {}
  CEmptyStream& operator=(CEmptyStream const& other)
  {
    mValue = other.mValue;
    mLength = other.mLength;
    return *this;
  }
  ~CEmptyStream() override {}

  float const* GetConstData() const override { return &mValue; }
  float* GetData() override { return &mValue; }
  int GetLength() const override { return mLength; }
  int GetStride() const override { return 0; }
  bool IsSilent() const override { return mValue == 0.0f; }
  // true sets the value to 0.0; false does nothing.
  void SetSilent(bool silent) override
  {
    if (silent)
      mValue = 0.0f;
  }

  void SetLength(int length) { mLength = length; }

private:
  float mValue;
  int mLength;
};

class CEmptyStreams : public virtual Containers::IVector<IAudioStream>
{
public:
  CEmptyStreams(int count, int length) : mStream(length), mCount(count > 0 ? count : 0) {}
  ~CEmptyStreams() override {}

  int GetCount() const override { return mCount; }
  // The same embedded stream for every index.
  IAudioStream const& GetItem(int) const override { return mStream; }
  IAudioStream& GetItem(int) override { return mStream; }

private:
  CEmptyStream mStream;
  int mCount;
};

} // namespace DSP
} // namespace Audio
} // namespace Corvel
