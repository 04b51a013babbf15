#pragma once
// CPeakMeter: measures its input and publishes, per channel, four output parameters: "Peak" (the smoothed
// peak level), "Peak Hold" (the held peak), "Peak Max" (the highest peak since the last reset) in dB, and
// "Clipped" (a sample above 1.0 was seen). It reads its input streams and writes nothing to its outputs.
//
// Ballistics per sample, on |x|:
//   peak:  rises towards a higher |x| with the attack coefficient (0: at once); otherwise stays for the
//          hold time, then falls towards |x| with the release coefficient.
//   held:  jumps to a higher peak at once; otherwise stays for the meter hold time, then its excess over
//          the peak shrinks by "Hold Reset Speed" dB per second.
// A coefficient exp(ln(0.1) / n) takes the distance to the target down to a tenth (-20 dB) in n samples.
// Clip and max-peak memories are cleared only when "Clip Reset" or "Max Peak Reset" crosses 0.5 (in either
// direction); ResetState leaves them.
//
// A channel whose input is flagged silent while peak and held value are already below the floor (about
// 10^(minimum / 20)) costs nothing. Logarithms are taken only when outputs are published.

#include <cstdint>

#include "Corvel/Audio/DSP/CBaseCoreDSPFilter.h"
#include "Corvel/Audio/DSP/CFilterProductInfo.h"
#include "Corvel/Audio/DSP/CParamsValues.h"
#include "Corvel/Audio/DSP/CProcessInfo.h"
#include "Corvel/Core/TDynamicVector.h"

namespace Corvel {
namespace Audio {
namespace DSP {
namespace Filters {

class CPeakMeter : public CBaseCoreDSPFilter
{
public:
  enum EInput : int
  {
    kAttack = 0,
    kHold,
    kRelease,
    kMeterHold,
    kHoldResetSpeed,
    kClipReset,
    kMaxPeakReset,
    kInputCount
  };
  enum EOutput : int
  {
    kPeak = 0,
    kPeakHold,
    kPeakMax,
    kClipped,
    kOutputsPerChannel
  };

  // channels measured; minimum and maximum (dB) bound the outputs and set the silence floor, maxPeakCeiling
  // bounds "Peak Max"; secondOutputList publishes the outputs in the second output parameter list.
  explicit CPeakMeter(int channels = 1, double minimum = -60.0, double maximum = 0.0, double maxPeakCeiling = 10.0,
                      bool secondOutputList = false);
  CPeakMeter(CPeakMeter const& other);
  CPeakMeter& operator=(CPeakMeter const&) = delete;
  ~CPeakMeter() override;

  IFilter* Clone() const override;
  IConstFilterProductInfo const& GetProductInfo() const override;
  IProcessInfo const& GetProcessInfo() const override;
  // max(hold + release · |max - min + 10| / 20, meter hold + reset period · |max - min| / 20) samples, at
  // most ten seconds (computed in double, capped, then converted).
  int GetTailLength() const override;
  void UpdateOutputValues() override;
  Containers::IConstValueVector<double> const& GetOutputParamValues() const override;
  Containers::IConstValueVector<double> const& GetOutputParamValues2() const override;

  // Holds each input value to its parameter's range (NaN: the minimum) before deriving the ballistics.
  void UpdateParams(Containers::IConstValueVector<double> const& values) override;
  void ResetState() noexcept override;
  void ProcessBlock(CProcessContext const& context) noexcept override;

  // Linear levels of one channel, for tests and displays.
  double GetPeak(int channel) const { return mPeaks[channel].mPeak; }
  double GetHeldPeak(int channel) const { return mHolds[channel].mHeld; }
  double GetMaxPeak(int channel) const { return mPeaks[channel].mMaxPeak; }
  bool IsClipped(int channel) const { return mPeaks[channel].mClip != 0; }

private:
  struct CPeakState
  {
    int mHoldCounter = 0;
    double mPeak = 0.0;
    uint8_t mClip = 0;
    double mMaxPeak = 0.0;
  };
  struct CHoldState
  {
    int mHoldCounter = 0;
    double mHeld = 0.0;
  };

  void ProcessChannel(int channel, IAudioStream const& input, int sampleCount, double floor) noexcept;
  double ToDecibels(double value, double ceiling) const;

  int mChannels;
  double mMinimum;
  double mMaximum;
  double mMaxPeakCeiling;
  bool mSecondOutputList;

  double mAttackSamples;
  int mHoldSamples;
  double mReleaseSamples;
  int mReleaseSamplesInt;
  double mReleaseCoefficient;
  double mAttackCoefficient;
  int mMeterHoldSamples;
  double mResetPeriod;  // whole samples
  double mResetCoefficient;
  double mHoldRiseCoefficient;

  uint8_t mClipResetOn;
  uint8_t mMaxPeakResetOn;
  Core::TDynamicVector<CPeakState> mPeaks;
  Core::TDynamicVector<CHoldState> mHolds;
  CParamsValues mOutputValues;
  CProcessInfo mProcessInfo;
};

} // namespace Filters
} // namespace DSP
} // namespace Audio
} // namespace Corvel
