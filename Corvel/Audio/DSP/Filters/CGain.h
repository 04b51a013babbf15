#pragma once
// CGain: multiplies every channel by one gain set in dB ("Gain"), ramping the factor sample by sample when
// the block's changes carry variations of it, and publishes its flat frequency response as two output
// curves ("Frequency Response (Gain)": the linear factor at every frequency; "Frequency Response (Phase)":
// 0). The mono build uses it as its output gain.
//
// The ramp is multiplicative: a variation of v dB per sample multiplies the factor by 10^(v / 20) after
// every frame (a linear ramp in dB); a second order multiplies that step in turn. The end value of the
// block is applied afterwards, so the block ends exactly on it.
//
// Frames are gathered into a small scratch (one float per channel), scaled and scattered, so the same code
// serves in-place and separate streams and any channel counts: extra inputs are ignored, extra outputs get
// silence. Products whose float exponent is 0 are stored as 0.

#include "Corvel/Audio/DSP/CBaseCoreDSPFilter.h"
#include "Corvel/Audio/DSP/CFilterProductInfo.h"
#include "Corvel/Audio/DSP/CProcessInfo.h"
#include "Corvel/Containers/TPointersValueVector.h"
#include "Corvel/Core/CDirty.h"
#include "Corvel/Core/TDynamicVector.h"
#include "Corvel/Math/CConstantFunction.h"

namespace Corvel {
namespace Audio {
namespace DSP {
namespace Filters {

class CGain : public CBaseCoreDSPFilter
{
public:
  static constexpr int kMaxRampOrders = 2;

  // channels in and out; "Gain" ranges from minimum to maximum dB, its value text printed with valueFormat.
  explicit CGain(int channels = 1, double minimum = -60.0, double maximum = 60.0,
                 char const* valueFormat = "%+.2f");
  CGain(CGain const& other);
  CGain& operator=(CGain const&) = delete;
  ~CGain() override;

  IFilter* Clone() const override;
  IConstFilterProductInfo const& GetProductInfo() const override;
  IProcessInfo const& GetProcessInfo() const override;
  void UpdateOutputCurves() override;
  Containers::IConstValueVector<Math::IFunction const&> const& GetOutputCurves() const override;
  Containers::IVector<Core::IDirty>& GetOutputCurvesDirty() override;

  // Exactly one value: the gain in dB.
  void UpdateParams(Containers::IConstValueVector<double> const& values) override;
  void OnInitialize(CFilterSetup const& setup) override;
  void ProcessBlock(CProcessContext const& context) noexcept override;

  // The current linear factor 10^(Gain / 20).
  float GetGainFactor() const { return mGainFactor; }

private:
  typedef CoreUtilities::TDynamicCollection<Core::CDirty, Core::IDirty> CDirtyFlags;

  void BindCurves();

  CProcessInfo mProcessInfo;
  Math::CConstantFunction mGainCurve;
  Math::CConstantFunction mPhaseCurve;
  Containers::TPointersValueVector<Math::IFunction const, Math::IFunction const&> mCurves;
  CDirtyFlags mCurvesDirty;
  float mGainFactor;
  float mRampSteps[kMaxRampOrders];
  int mChannelsIn;
  int mChannelsOut;
  // Frame scratch: one sample per channel (the larger count), and per stream its data and stride.
  Core::TDynamicVector<float, Core::CStepGrowthStrategy, Core::TMemoryCopier> mFrame;
  Core::TDynamicVector<float const*, Core::CStepGrowthStrategy, Core::TMemoryCopier> mInputData;
  Core::TDynamicVector<int, Core::CStepGrowthStrategy, Core::TMemoryCopier> mInputStrides;
  Core::TDynamicVector<float*, Core::CStepGrowthStrategy, Core::TMemoryCopier> mOutputData;
  Core::TDynamicVector<int, Core::CStepGrowthStrategy, Core::TMemoryCopier> mOutputStrides;
};

} // namespace Filters
} // namespace DSP
} // namespace Audio
} // namespace Corvel
