#pragma once
// CSpectrumAnalyzer: a filter that measures the spectrum of its inputs and publishes it as output curves;
// it produces no audio. Every input channel has its own TFFTAnalyzer (or one analyser sees the average of
// all channels when summing), and every channel publishes two curves, "Instant Spectrum" and "Max
// Spectrum" (with "(n)" appended when there are several channels): functions from frequency in Hz to level
// in dB read from look-up tables with constrained spline interpolation.
//
// Parameters: "Precision" (frame length: 2^(P+4) samples at 44.1 kHz, scaled to the rate and rounded to a
// power of two, boundary at three quarters), "Speed" (spectra per second: about 1 + 0.095 Speed), "Attack",
// "Release" (ms), "Peak Reset" (fall of the max-hold, dB/s), "Abs Threshold" (dB), "Rel Threshold" (%).
//
// The frame length stays within kMinFrameLength .. kMaxFrameLength whatever the sample rate, and the
// analysers reserve memory at set-up for the largest sizes the parameters can ask for at that rate, so
// parameter changes during processing allocate nothing.

#include <vector>

#include "Corvel/Audio/DSP/Algorithm/TFFTAnalyzer.h"
#include "Corvel/Audio/DSP/CBaseCoreDSPFilter.h"
#include "Corvel/Audio/DSP/CFilterProductInfo.h"
#include "Corvel/Audio/DSP/CProcessInfo.h"
#include "Corvel/Audio/DSP/TLookupTable.h"
#include "Corvel/Containers/TPointersValueVector.h"
#include "Corvel/Core/CDirty.h"
#include "Corvel/Math/TLUTFunction.h"

namespace Corvel {
namespace Audio {
namespace DSP {
namespace Filters {

class CSpectrumAnalyzer : public CBaseCoreDSPFilter
{
public:
  typedef Core::TLookupTable<double, Core::TConstrainedSplineInterpolator<double, double>> CTable;
  typedef Algorithm::TFFTAnalyzer<float, double, CTable> CAnalyzer;
  typedef Math::TLUTFunction<CTable> CCurve;

  struct CSettings
  {
    int mChannels = 1;
    // The range of the "Instant Spectrum" frequency axis, Hz.
    double mMinFrequency = 20.0;
    double mMaxFrequency = 22000.0;
    // The low end of both curves' level axis, dB.
    double mFloor = -120.0;
    // One analyser on the average of all channels.
    bool mSumChannels = false;
    // Start offset of the frames as a fraction of the frame length; negative: random.
    double mPhase = -1.0;
  };

  // The frame length range (the transform needs at least 2 points; sizes beyond the largest only appear at
  // unusable sample rates).
  static constexpr int kMinFrameLength = 16;
  static constexpr int kMaxFrameLength = 1 << 17;
  static constexpr int kMaxChannels = 64;
  // The highest analysed frequency, whatever the settings' range.
  static constexpr double kAnalysedFrequency = 22000.0;
  // The level floor the analysers work with (the curve descriptions carry the settings' floor).
  static constexpr double kAnalyzerFloor = -200.0;

  explicit CSpectrumAnalyzer(CSettings const& settings);
  CSpectrumAnalyzer(CSpectrumAnalyzer const& other);
  CSpectrumAnalyzer& operator=(CSpectrumAnalyzer const&) = delete;
  ~CSpectrumAnalyzer() override;

  IFilter* Clone() const override;
  IConstFilterProductInfo const& GetProductInfo() const override;
  IProcessInfo const& GetProcessInfo() const override;
  // From the first analyser: max(10 release times, the time the max-hold needs to fall from 0 dB to the
  // floor) + two frame lengths; 0 without analysers.
  int GetTailLength() const override;
  void UpdateOutputCurves() override;
  Containers::IConstValueVector<Math::IFunction const&> const& GetOutputCurves() const override;
  Containers::IVector<Core::IDirty>& GetOutputCurvesDirty() override;

  // The seven parameter values, each limited to its range; nothing happens at sample rate 0.
  void UpdateParams(Containers::IConstValueVector<double> const& values) override;
  void SkipSamples(int count) noexcept override;
  void OnOutputValuesUpdated() override;
  void OnInitialize(CFilterSetup const& setup) override;
  void ResetState() noexcept override;
  void PreProcess(Containers::IVector<IAudioStream>& inputs, Containers::IVector<IAudioStream>& outputs,
                  int sampleCount, IConstFilterPropertiesVariations const* changes) noexcept override;

  // The frame length rule: the power of two nearest to 2^(P+4) fs / 44100 (boundary at three quarters of
  // the power above, a value on it goes down), within kMinFrameLength .. kMaxFrameLength.
  static int GetFrameLength(double precision, double sampleRate);
  // K = (int)(x + 0.5) for x = N (0.095 Speed + 1) / fs when x >= 1, else 1.
  static int GetFramesCount(int frameLength, double speed, double sampleRate);

  CSettings const& GetSettings() const { return mSettings; }
  int GetAnalyzersCount() const { return static_cast<int>(mAnalyzers.size()); }
  CAnalyzer const& GetAnalyzer(int index) const { return mAnalyzers[index]; }

private:
  typedef CoreUtilities::TDynamicCollection<Core::CDirty, Core::IDirty> CDirtyFlags;
  // One summed channel walked through a block: its next sample, its stride and the samples it holds.
  struct CReadCursor
  {
    float const* mRead = nullptr;
    int mStride = 0;
    int mAvailable = 0;
  };

  void ResetChannels();
  // The configuration every analyser of this filter carries.
  void Prepare(CAnalyzer& analyzer) const;

  CSettings mSettings;
  CProcessInfo mProcessInfo;
  std::vector<CAnalyzer> mAnalyzers;
  bool mSumming;
  std::vector<CReadCursor> mReadCursors;
  float mSumFactor;
  bool mRandomPhase;
  double mPhase;
  std::vector<CCurve> mInstantCurves;
  std::vector<CCurve> mMaxCurves;
  Containers::TPointersValueVector<Math::IFunction, Math::IFunction const&> mCurveList;
  CDirtyFlags mCurvesDirty;
  std::vector<char> mCurvesUpdated;
};

} // namespace Filters
} // namespace DSP
} // namespace Audio
} // namespace Corvel
