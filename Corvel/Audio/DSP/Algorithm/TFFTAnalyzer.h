#pragma once
// TFFTAnalyzer: the spectrum of one channel. The signal is cut into K staggered frames of N samples, each
// Hann-windowed and transformed when it completes (K spectra per N samples); the power of every bin is
// smoothed with separate attack and release coefficients; an output update turns the smoothed powers into
// levels in dB (a floor and two thresholds) and into a max-hold spectrum that falls at a set rate.
//
//   per sample:  frame i: buffer[p] = window[p] x;  p += 1;  p == N: FFT, power of bins 0 .. N/2
//                (ProcessBlock: the same over a block, a run of samples per frame at a time)
//   per frame:   P = |X[k]|^2 * 4 / W^2 (W = N; a full-scale sine at a bin centre reads about -6 dB)
//                power[k] = P + (power[k] - P) * (attack if P >= power[k] else release)
//   per update:  level[k] = 10 log10 power[k] when at or above the threshold, else the floor
//                max[k] = max(max[k] - decay * elapsed, level[k])
//
// Bins run from 0 Hz up to 22000 Hz: bins = (int)(N * 22000 / fs + 0.5) + 1; both tables span 0 Hz to
// bins * fs / (N - 1) over that many points (the analyser's own axis formula, which puts bin k at
// k * bins * fs / ((N - 1) (bins - 1)) Hz, slightly above k fs / N).
//
// Memory is sized in Setup and Reserve; with free on shrink off, smaller sizes keep the memory of larger
// ones, so parameter changes within the reserved sizes allocate nothing. ProcessSample and UpdateOutput
// never allocate. Powers are floats flushed to 0 below the normal range.
//
// Template arguments: TSample (samples and powers; float), TTransform (the FFT; double) and TTable (the
// level tables; a look-up table of double with constrained spline interpolation). Instantiated in the .cpp.

#include <vector>

#include "Corvel/Audio/DSP/Algorithm/TFFT.h"

namespace Corvel {
namespace Audio {
namespace DSP {
namespace Algorithm {

template <class TSample, class TTransform, class TTable>
class TFFTAnalyzer
{
public:
  // One analysis frame: a buffer of N values and the position of the next sample (negative: samples still
  // to wait before the frame starts).
  struct CFFTLocalData
  {
    std::vector<TTransform> mBuffer;
    int mPosition = 0;
  };

  TFFTAnalyzer();

  // Configures frames (N, a power of two, at least 2; K), sample rate, attack and release (samples) and the
  // highest analysed frequency. Does nothing without a positive sample rate.
  void Setup(int frameLength, int frames, double sampleRate, double attack, double release, double maxFrequency);
  // Makes room for frames of frameLength samples, that many frames and bins without configuring anything.
  void Reserve(int frameLength, int frames, int bins);
  void ProcessSample(TSample x) noexcept;
  // ProcessSample over count samples x[0], x[stride], ... (x null: zeros), with the same results: the frames
  // take runs of windowed samples, and the transforms run in the same order (by sample, then by frame).
  void ProcessBlock(TSample const* x, int stride, int count) noexcept;
  // Skips count samples of silence: the frames advance (zeros written where they record), no transform.
  void SkipSamples(int count) noexcept;
  // Returns whether anything changed since the last update; on change the tables hold the new levels.
  bool UpdateOutput() noexcept;
  // Restarts the frames (held back by the phase) and clears the powers; the tables keep their levels.
  void Restart() noexcept;

  void SetFreeOnShrink(bool freeOnShrink);
  void SetPhase(double phase) { mPhase = phase; }
  // Sets changed when the floor differs.
  void SetFloor(double floor);
  // Power ratio; switches the absolute threshold on.
  void SetAbsoluteThreshold(double threshold);
  // Fraction 0..1 of the range from the floor to the loudest bin; switches the relative threshold on.
  void SetRelativeThreshold(double threshold);
  // dB per sample.
  void SetPeakDecay(double decay) { mPeakDecay = decay; }

  double GetPhase() const { return mPhase; }
  double GetFloor() const { return mFloor; }
  double GetPeakDecay() const { return mPeakDecay; }
  double GetReleaseTime() const { return mReleaseTime; }
  int GetFrameLength() const { return mFrameLength; }
  int GetFramesCount() const { return mFramesCount; }
  int GetBinsCount() const { return mInstantTable.GetCount(); }
  TSample GetAttackCoefficient() const { return mAttack; }
  TSample GetReleaseCoefficient() const { return mRelease; }
  TSample GetPower(int bin) const { return mPower[bin]; }
  int GetElapsed() const { return mElapsed; }
  bool IsChanged() const { return mChanged; }
  TTable const& GetInstantTable() const { return mInstantTable; }
  TTable const& GetMaxTable() const { return mMaxTable; }
  CFFTLocalData const& GetFrame(int index) const { return mFrames[index]; }

private:
  void RestartFrames() noexcept;
  void Transform(CFFTLocalData& frame) noexcept;

  bool mFreeOnShrink;
  double mPhase;
  std::vector<TSample> mPower;
  TTable mInstantTable;
  TTable mMaxTable;
  TSample mAttack;
  TSample mRelease;
  double mReleaseTime;
  int mFrameLength;
  double mFloor;
  double mAbsoluteThreshold;
  double mRelativeThreshold;
  double mPeakDecay;
  bool mAbsoluteThresholdOn;
  bool mRelativeThresholdOn;
  bool mChanged;
  int mElapsed;
  // The frames in use are the first mFramesCount; the others only keep their memory.
  std::vector<CFFTLocalData> mFrames;
  int mFramesCount;
  TFFT<TTransform> mFFT;
  std::vector<TTransform> mWindow;
  TTransform mWindowNorm;
};

} // namespace Algorithm
} // namespace DSP
} // namespace Audio
} // namespace Corvel
