#pragma once
// The mid/side encoder and decoder of the dual build, switched in and out together around the multiband
// core:
//
//   encoder: M = 0.5 (L + R),  S = 0.5 (R - L)
//   decoder: L = M - S,        R = M + S
//
// The side signal is right minus left. Decoding an encoded pair gives the pair back (to float rounding).
// Both are 2-in / 2-out filters without parameters; they walk the streams with each stream's own stride
// and leave the outputs untouched when either side has fewer than two streams.

#include "Corvel/Audio/DSP/CBaseCoreDSPFilter.h"
#include "Corvel/Audio/DSP/CSampleFrameBuffer.h"

namespace Corvel {
namespace Audio {
namespace DSP {
namespace Filters {

class CMSEncoder : public CBaseCoreDSPFilter
{
public:
  CMSEncoder();
  CMSEncoder(CMSEncoder const& other);
  CMSEncoder& operator=(CMSEncoder const&) = delete;
  ~CMSEncoder() override;

  IFilter* Clone() const override;
  IConstFilterProductInfo const& GetProductInfo() const override;
  IProcessInfo const& GetProcessInfo() const override;
  void ProcessBlock(CProcessContext const& context) noexcept override;

private:
  CSampleFrameBuffer mFrameBuffer;
};

class CMSDecoder : public CBaseCoreDSPFilter
{
public:
  CMSDecoder();
  CMSDecoder(CMSDecoder const& other);
  CMSDecoder& operator=(CMSDecoder const&) = delete;
  ~CMSDecoder() override;

  IFilter* Clone() const override;
  IConstFilterProductInfo const& GetProductInfo() const override;
  IProcessInfo const& GetProcessInfo() const override;
  void ProcessBlock(CProcessContext const& context) noexcept override;

private:
  CSampleFrameBuffer mFrameBuffer;
};

} // namespace Filters
} // namespace DSP
} // namespace Audio
} // namespace Corvel
