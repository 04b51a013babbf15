#pragma once
// IAudioStream: how a filter sees one channel of audio. Sample i is the float at GetConstData() + i * stride;
// a stride of 0 means one value stands for every sample (reads walk nowhere, writes store only sample 0).
// The silence flag says the samples are all zero; asking for write access clears it, since the caller is
// about to write.

namespace Corvel {
namespace Audio {
namespace DSP {

class IAudioStream
{
public:
  // Sample 0 for reading.
  virtual float const* GetConstData() const = 0;
  // Sample 0 for writing; clears the silence flag.
  virtual float* GetData() = 0;
  virtual int GetLength() const = 0;
  // Floats between consecutive samples.
  virtual int GetStride() const = 0;
  virtual bool IsSilent() const = 0;
  virtual void SetSilent(bool silent) = 0;
  virtual ~IAudioStream() {}
};

} // namespace DSP
} // namespace Audio
} // namespace Corvel
