/*
 * Converts a stereo signal to mid and side and back again. Both filters pass a small matrix to
 * ProcessFrames, which applies it to one frame at a time through the filter's own frame buffer.
 * The two matrices are inverses, so the decoder must follow the encoder with the same channel
 * order and scaling.
 */
#include "PluginsFilters/TolvaneMixer/CMSEncoder.h"

#include "Corvel/Audio/DSP/CFilterProductInfo.h"
#include "Corvel/Audio/DSP/CProcessInfo.h"

namespace Corvel {
namespace Audio {
namespace DSP {
namespace Filters {

namespace {

CFilterProductInfo const& EncoderInfo()
{
  static const CFilterProductInfo info("Quorvane Audio", "M/S Encoder", "1", "(c) Quorvane Audio", "", 13, "");
  return info;
}

CFilterProductInfo const& DecoderInfo()
{
  static const CFilterProductInfo info("Quorvane Audio", "M/S Decoder", "1", "(c) Quorvane Audio", "", 13, "");
  return info;
}

CProcessInfo const& TwoByTwo()
{
  static const CProcessInfo info = [] {
    const CIOConfiguration configuration(2, 2, "Main");
    return CProcessInfo(1, &configuration, 0);
  }();
  return info;
}

// Runs matrix over every frame of the block; nothing when either side has fewer than two streams.
template <class Matrix>
void ProcessFrames(CBaseCoreDSPFilter& filter, CSampleFrameBuffer& frames, CProcessContext const& context,
                   Matrix matrix) noexcept
{
  if (context.mInputs == nullptr || context.mOutputs == nullptr || context.mInputs->GetCount() < 2 ||
      context.mOutputs->GetCount() < 2)
    return;
  if (context.mChanges != nullptr)
    filter.ApplyChanges(context.mChanges->GetStartValues());
  // When the buffer cannot bind the streams, the block ends here and no frame is written.
  if (!frames.Bind(*context.mInputs, *context.mOutputs))
    return;
  for (int n = 0; n < context.mSampleCount; ++n)
  {
    // The matrix changes the frame in place between Read and Write; Next then moves on to the
    // following sample.
    float* frame = frames.Read();
    matrix(frame);
    frames.Write();
    frames.Next();
  }
}

} // namespace

CMSEncoder::CMSEncoder() : mFrameBuffer(2, 2) {}

CMSEncoder::CMSEncoder(CMSEncoder const& other) : IFilter(), CBaseCoreDSPFilter(other), mFrameBuffer(other.mFrameBuffer)
{
}

CMSEncoder::~CMSEncoder() {}

IFilter* CMSEncoder::Clone() const
{
  return new CMSEncoder(*this);
}

IConstFilterProductInfo const& CMSEncoder::GetProductInfo() const
{
  return EncoderInfo();
}

IProcessInfo const& CMSEncoder::GetProcessInfo() const
{
  return TwoByTwo();
}

void CMSEncoder::ProcessBlock(CProcessContext const& context) noexcept
{
  ProcessFrames(*this, mFrameBuffer, context, [](float* frame) {
    // Both samples are copied first, because frame[0] is overwritten before the second result is
    // computed.
    const float left = frame[0];
    const float right = frame[1];
    // The factor 0.5 is applied here so that the decoder needs none. Left 0.8 and right 0.2 give
    // mid 0.5 and side -0.3.
    frame[0] = 0.5f * (left + right);
    frame[1] = 0.5f * (right - left);
  });
}

CMSDecoder::CMSDecoder() : mFrameBuffer(2, 2) {}

CMSDecoder::CMSDecoder(CMSDecoder const& other) : IFilter(), CBaseCoreDSPFilter(other), mFrameBuffer(other.mFrameBuffer)
{
}

CMSDecoder::~CMSDecoder() {}

IFilter* CMSDecoder::Clone() const
{
  return new CMSDecoder(*this);
}

IConstFilterProductInfo const& CMSDecoder::GetProductInfo() const
{
  return DecoderInfo();
}

IProcessInfo const& CMSDecoder::GetProcessInfo() const
{
  return TwoByTwo();
}

void CMSDecoder::ProcessBlock(CProcessContext const& context) noexcept
{
  ProcessFrames(*this, mFrameBuffer, context, [](float* frame) {
    const float mid = frame[0];
    const float side = frame[1];
    // Side is right minus left, so left is mid minus side: mid 0.5 and side -0.3 give back 0.8 and
    // 0.2.
    frame[0] = mid - side;
    frame[1] = mid + side;
  });
}

} // namespace Filters
} // namespace DSP
} // namespace Audio
} // namespace Corvel
