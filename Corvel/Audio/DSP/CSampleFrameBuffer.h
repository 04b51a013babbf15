#pragma once
// CSampleFrameBuffer: walks input and output streams one sample frame at a time. Bind takes, per channel,
// the stream's data pointer and stride and starts the running index at 0; Read gathers one frame of the
// inputs, Write scatters it to the outputs, Next advances every channel by its stride. The frame holds
// max(inputs, outputs) samples, so a filter can transform it in place between Read and Write.
//
// Sized at construction (the only allocation); a copy has the same sizes. No lock.

#include <vector>

#include "Corvel/Audio/DSP/IAudioStream.h"
#include "Corvel/Containers/IVector.h"

namespace Corvel {
namespace Audio {
namespace DSP {

class CSampleFrameBuffer
{
public:
  CSampleFrameBuffer(int inputs, int outputs)
      : mInputs(inputs > 0 ? inputs : 0), mOutputs(outputs > 0 ? outputs : 0), mInputChannels(mInputs),
        mOutputChannels(mOutputs), mFrame(mInputs > mOutputs ? mInputs : mOutputs, 0.0f)
  {
  }
  CSampleFrameBuffer(CSampleFrameBuffer const& other) : CSampleFrameBuffer(other.mInputs, other.mOutputs) {}
  CSampleFrameBuffer& operator=(CSampleFrameBuffer const&) = delete;

  int GetInputsCount() const { return mInputs; }
  int GetOutputsCount() const { return mOutputs; }

  // Takes the first channels of each collection; returns false (nothing bound) when either holds fewer
  // streams than the buffer's counts.
  bool Bind(Containers::IVector<IAudioStream> const& inputs, Containers::IVector<IAudioStream>& outputs) noexcept
  {
    if (inputs.GetCount() < mInputs || outputs.GetCount() < mOutputs)
      return false;
    for (int c = 0; c < mInputs; ++c)
    {
      IAudioStream const& stream = inputs.GetItem(c);
      mInputChannels[c] = CInput{stream.GetConstData(), 0, stream.GetStride()};
    }
    for (int c = 0; c < mOutputs; ++c)
    {
      IAudioStream& stream = outputs.GetItem(c);
      mOutputChannels[c] = COutput{stream.GetData(), 0, stream.GetStride()};
    }
    return true;
  }

  // The frame at the current position; a channel without data reads 0.
  float* Read() noexcept
  {
    for (int c = 0; c < mInputs; ++c)
    {
      CInput const& in = mInputChannels[c];
      mFrame[c] = in.mData != nullptr ? in.mData[in.mIndex] : 0.0f;
    }
    return mFrame.data();
  }

  void Write() noexcept
  {
    for (int c = 0; c < mOutputs; ++c)
    {
      COutput const& out = mOutputChannels[c];
      if (out.mData != nullptr)
        out.mData[out.mIndex] = mFrame[c];
    }
  }

  void Next() noexcept
  {
    for (CInput& in : mInputChannels)
      in.mIndex += in.mStride;
    for (COutput& out : mOutputChannels)
      out.mIndex += out.mStride;
  }

private:
  struct CInput
  {
    float const* mData = nullptr;
    int mIndex = 0;
    int mStride = 1;
  };
  struct COutput
  {
    float* mData = nullptr;
    int mIndex = 0;
    int mStride = 1;
  };

  int mInputs;
  int mOutputs;
  std::vector<CInput> mInputChannels;
  std::vector<COutput> mOutputChannels;
  std::vector<float> mFrame;
};

} // namespace DSP
} // namespace Audio
} // namespace Corvel
