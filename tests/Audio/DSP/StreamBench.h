#pragma once
// Test bench for audio streams: one stream of each layout the DSP meets, over guarded memory, with its
// samples read back through the stream interface.
//   plain        CAudioStream, offset 4, stride 1
//   interleaved  CAudioStream, channel 1 of a stereo buffer: offset 5, stride 2
//   single       CAudioStream, stride 0 at offset 6 (one value for every sample)
//   dynamic      CDynamicAudioStream
//   empty        CEmptyStream (stride 0, no memory)

#include <memory>
#include <vector>

#include "Corvel/Audio/DSP/CAudioStream.h"
#include "Corvel/Audio/DSP/CDynamicAudioStream.h"
#include "Corvel/Audio/DSP/CEmptyStream.h"

namespace CorvelTest {

enum EStreamKind
{
  kPlain,
  kInterleaved,
  kSingle,
  kDynamic,
  kEmpty
};

inline char const* StreamKindName(EStreamKind kind)
{
  static char const* const kNames[] = {"plain", "interleaved", "single", "dynamic", "empty"};
  return kNames[kind];
}

class CStreamBench
{
public:
  static constexpr int kLength = 4;
  static constexpr int kMemory = 16;
  static constexpr float kGuard = 99.0f;

  // A stream of kLength samples holding first, first + 1, ... (stride 0: first), not flagged silent.
  CStreamBench(EStreamKind kind, float first) : mKind(kind)
  {
    for (float& value : mMemory)
      value = kGuard;
    using namespace Corvel::Audio::DSP;
    switch (kind)
    {
    case kPlain:
      mStream.reset(new CAudioStream(mMemory, kLength, 4, 1));
      break;
    case kInterleaved:
      mStream.reset(new CAudioStream(mMemory, 2 * kLength, 5, 2));
      break;
    case kSingle:
      mStream.reset(new CAudioStream(mMemory, kLength, 6, 0));
      break;
    case kDynamic:
    {
      CDynamicAudioStream* stream = new CDynamicAudioStream();
      stream->SetLength(kLength);
      mStream.reset(stream);
      break;
    }
    case kEmpty:
      mStream.reset(new CEmptyStream(kLength));
      break;
    }
    Fill(first);
  }

  Corvel::Audio::DSP::IAudioStream& Stream() { return *mStream; }

  // Writes first, first + 1, ... through GetData (stride 0: first only).
  void Fill(float first)
  {
    float* samples = mStream->GetData();
    const int stride = mStream->GetStride();
    const int count = stride == 0 ? 1 : kLength;
    for (int i = 0; i < count; ++i)
      samples[i * stride] = first + static_cast<float>(i);
  }

  // The kLength samples as the stream shows them.
  std::vector<float> Samples() const
  {
    std::vector<float> result;
    float const* samples = mStream->GetConstData();
    for (int i = 0; i < kLength; ++i)
      result.push_back(samples[i * mStream->GetStride()]);
    return result;
  }

  // Returns whether no float outside the stream's samples was written.
  bool GuardsIntact() const
  {
    if (mKind == kDynamic || mKind == kEmpty)
      return true;
    for (int i = 0; i < kMemory; ++i)
      if (!IsSamplePosition(i) && mMemory[i] != kGuard)
        return false;
    return true;
  }

private:
  bool IsSamplePosition(int index) const
  {
    switch (mKind)
    {
    case kPlain:
      return index >= 4 && index < 4 + kLength;
    case kInterleaved:
      return index >= 5 && index < 5 + 2 * kLength && (index - 5) % 2 == 0;
    case kSingle:
      return index == 6;
    default:
      return false;
    }
  }

  EStreamKind mKind;
  float mMemory[kMemory];
  std::unique_ptr<Corvel::Audio::DSP::IAudioStream> mStream;
};

// A collection over streams owned elsewhere.
class CStreamList : public virtual Corvel::Containers::IVector<Corvel::Audio::DSP::IAudioStream>
{
public:
  void Add(Corvel::Audio::DSP::IAudioStream& stream) { mStreams.push_back(&stream); }
  int GetCount() const override { return static_cast<int>(mStreams.size()); }
  Corvel::Audio::DSP::IAudioStream const& GetItem(int index) const override { return *mStreams[index]; }
  Corvel::Audio::DSP::IAudioStream& GetItem(int index) override { return *mStreams[index]; }

private:
  std::vector<Corvel::Audio::DSP::IAudioStream*> mStreams;
};

} // namespace CorvelTest
