#pragma once
// CDynamicAudioStream: a stream that owns a growable buffer of samples (stride 1), the work buffer of
// chains, bypass managers and aggregates. Set-up sizes it; on the processing path it grows only when a
// block is longer than any before and never shrinks. Samples added by growth read 0.0, so a stream flagged
// silent never carries stale samples.

#include "Corvel/Audio/DSP/IAudioStream.h"
#include "Corvel/Core/TDynamicVector.h"

namespace Corvel {
namespace Audio {
namespace DSP {

class CDynamicAudioStream : public virtual IAudioStream
{
public:
  // Empty (length 0), not silent.
  CDynamicAudioStream();
  CDynamicAudioStream(CDynamicAudioStream const& other);
  // Takes the source's length (the buffer shrinks only when it is more than one sample too large), its
  // samples and its silence flag.
  CDynamicAudioStream& operator=(CDynamicAudioStream const& other);
  ~CDynamicAudioStream() override;

  // Null while the buffer is empty.
  float const* GetConstData() const override { return mBuffer.GetData(); }
  float* GetData() override;
  int GetLength() const override { return mBuffer.GetSize(); }
  int GetStride() const override { return 1; }
  bool IsSilent() const override { return mSilent; }
  // A changed flag (either way) overwrites the whole buffer with 0.0.
  void SetSilent(bool silent) override;

  // Sets the length to length samples (negative: 0); the capacity grows to max(capacity + 1, length) when
  // needed and never shrinks here. Samples already held stay; added ones are 0.0.
  void SetLength(int length);
  int GetCapacity() const { return mBuffer.GetCapacity(); }

private:
  typedef Core::TDynamicVector<float, Core::CStepGrowthStrategy, Core::TMemoryCopier> Buffer;

  Buffer mBuffer;
  bool mSilent;
};

} // namespace DSP
} // namespace Audio
} // namespace Corvel
