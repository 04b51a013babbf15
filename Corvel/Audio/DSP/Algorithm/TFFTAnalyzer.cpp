/*
 * Collects samples in overlapping frames that share one window, one FFT and one array of smoothed
 * bin powers, and converts those powers to dB levels when an update is asked for. Setup has to
 * come first, since without it there are no frames to fill. Each sample advances the frames; one
 * that fills up is transformed in its own buffer, blended into the shared powers and marks the
 * output as changed. UpdateOutput consumes that mark together with the count of elapsed samples,
 * which tells it how far the held peaks have fallen.
 */
#include "Corvel/Audio/DSP/Algorithm/TFFTAnalyzer.h"

#include <cmath>
#include <cstddef>
#include <limits>

#include "Corvel/Audio/DSP/Algorithm/Denormals.h"
#include "Corvel/Audio/DSP/TLookupTable.h"
#include "Corvel/Audio/DSP/MathConstants.h"

namespace Corvel {
namespace Audio {
namespace DSP {
namespace Algorithm {

namespace {

constexpr double kLn10 = 2.30258509299404568402;

template <class T>
void Resize(std::vector<T>& vector, std::size_t size, bool freeOnShrink)
{
  vector.resize(size);
  // resize alone keeps the capacity of a vector that got smaller, so giving memory back takes this
  // separate request.
  if (freeOnShrink && vector.capacity() > size)
    vector.shrink_to_fit();
}

// Writes value into every point of a table and refreshes its guards.
template <class TTable>
void Fill(TTable& table, double value)
{
  typename TTable::ValueType* entries = table.GetEntries();
  for (int k = 0; k < table.GetCount(); ++k)
    entries[k + TTable::kFirstValue] = static_cast<typename TTable::ValueType>(value);
  table.RefreshGuards();
}

} // namespace

template <class TSample, class TTransform, class TTable>
TFFTAnalyzer<TSample, TTransform, TTable>::TFFTAnalyzer()
    : mFreeOnShrink(true), mPhase(0.0), mAttack(TSample(0)), mRelease(TSample(0)), mReleaseTime(0.0),
      mFrameLength(0), mFloor(-120.0), mAbsoluteThreshold(1.0e-6), mRelativeThreshold(0.0), mPeakDecay(0.0),
      mAbsoluteThresholdOn(false), mRelativeThresholdOn(false), mChanged(true), mElapsed(0), mFramesCount(0),
      mWindowNorm(TTransform(0))
{
}

// Frees nothing by itself; the flag takes effect when a later Setup resizes the arrays.
template <class TSample, class TTransform, class TTable>
void TFFTAnalyzer<TSample, TTransform, TTable>::SetFreeOnShrink(bool freeOnShrink)
{
  mFreeOnShrink = freeOnShrink;
  mFFT.SetFreeOnShrink(freeOnShrink);
}

// Marks a change so that the next UpdateOutput recomputes the levels even if no frame has
// completed since.
template <class TSample, class TTransform, class TTable>
void TFFTAnalyzer<TSample, TTransform, TTable>::SetFloor(double floor)
{
  if (floor != mFloor)
    mChanged = true;
  mFloor = floor;
}

template <class TSample, class TTransform, class TTable>
void TFFTAnalyzer<TSample, TTransform, TTable>::SetAbsoluteThreshold(double threshold)
{
  if (threshold != mAbsoluteThreshold || !mAbsoluteThresholdOn)
    mChanged = true;
  mAbsoluteThreshold = threshold;
  mAbsoluteThresholdOn = true;
}

template <class TSample, class TTransform, class TTable>
void TFFTAnalyzer<TSample, TTransform, TTable>::SetRelativeThreshold(double threshold)
{
  if (threshold != mRelativeThreshold || !mRelativeThresholdOn)
    mChanged = true;
  mRelativeThreshold = threshold;
  mRelativeThresholdOn = true;
}

// Useful with free on shrink off; otherwise the next Setup that resizes an array asks for its
// spare capacity to be released again.
template <class TSample, class TTransform, class TTable>
void TFFTAnalyzer<TSample, TTransform, TTable>::Reserve(int frameLength, int frames, int bins)
{
  if (frameLength < 0)
    frameLength = 0;
  if (static_cast<int>(mFrames.size()) < frames)
    mFrames.resize(static_cast<std::size_t>(frames));
  for (CFFTLocalData& frame : mFrames)
    frame.mBuffer.reserve(static_cast<std::size_t>(frameLength));
  mWindow.reserve(static_cast<std::size_t>(frameLength));
  mFFT.Reserve(frameLength);
  mPower.reserve(static_cast<std::size_t>(bins > 0 ? bins : 0));
  for (TTable* table : {&mInstantTable, &mMaxTable})
  {
    // The table goes to the larger count and back, so GetBinsCount reports the same value
    // afterwards.
    const int count = table->GetCount();
    if (count < bins)
    {
      table->SetCount(bins);
      table->SetCount(count);
    }
  }
}

// Staggers the frames by n / k samples and holds all of them back by the phase, a fraction of the
// frame length. With n = 1024, 4 frames and phase 0.25 the positions are -256, -512, -768 and
// -1024. A new phase takes effect here, not in SetPhase.
template <class TSample, class TTransform, class TTable>
void TFFTAnalyzer<TSample, TTransform, TTable>::RestartFrames() noexcept
{
  const int n = mFrameLength;
  const int k = mFramesCount > 0 ? mFramesCount : 1;
  const int delay = static_cast<int>(static_cast<double>(n) * mPhase);
  for (int i = 0; i < mFramesCount; ++i)
    mFrames[i].mPosition = -(n * i) / k - delay;
}

template <class TSample, class TTransform, class TTable>
void TFFTAnalyzer<TSample, TTransform, TTable>::Setup(int frameLength, int frames, double sampleRate, double attack,
                                                      double release, double maxFrequency)
{
  // Written as a negated comparison so that NaN is rejected too.
  if (!(sampleRate > 0.0))
    return;
  if (frames < 1)
    frames = 1;
  const int n = frameLength >= 2 ? frameLength : 2;
  const bool lengthChanged = n != mFrameLength;
  if (frames != mFramesCount || lengthChanged)
  {
    mChanged = true;
    // Shrinking the vector would destroy the surplus frames and their buffers, so with free on
    // shrink off it only grows.
    if (static_cast<int>(mFrames.size()) < frames || mFreeOnShrink)
      Resize(mFrames, static_cast<std::size_t>(frames), mFreeOnShrink);
    mFramesCount = frames;
    mFrameLength = n;
    for (int i = 0; i < frames; ++i)
    {
      Resize(mFrames[i].mBuffer, static_cast<std::size_t>(n), mFreeOnShrink);
      mFrames[i].mPosition = -(n * i) / frames;
    }
    if (mFFT.GetCount() != n)
      mFFT.SetCount(n);
    if (static_cast<int>(mWindow.size()) != n)
    {
      Resize(mWindow, static_cast<std::size_t>(n), mFreeOnShrink);
      TTransform norm = TTransform(0);
      for (int i = 0; i < n; ++i)
      {
        mWindow[i] = static_cast<TTransform>(0.5 - 0.5 * std::cos(2.0 * kPi * i / (n - 1)));
        // The norm counts points instead of summing window values. For n = 1024 a full-scale sine
        // at a bin centre gives a magnitude of 256, and 256^2 * 4 / 1024^2 = 0.25, or -6 dB.
        norm += TTransform(1);
      }
      mWindowNorm = norm;
    }
  }

  // Rounds to the nearest bin and adds one for bin 0: 1024 points at 44100 Hz up to 22000 Hz give
  // 510.8, rounded to 511, so 512 bins.
  const int bins = static_cast<int>(n * maxFrequency / sampleRate + 0.5) + 1;
  if (bins != mInstantTable.GetCount())
  {
    mChanged = true;
    for (TTable* table : {&mInstantTable, &mMaxTable})
    {
      table->SetCount(bins);
      table->SetMin(0.0);
      table->SetMax(bins * sampleRate / (n - 1));
      Fill(*table, mFloor);
    }
    Resize(mPower, static_cast<std::size_t>(bins), mFreeOnShrink);
    for (TSample& power : mPower)
      power = TSample(0);
  }

  // A transform runs every n / frames samples, and the coefficient makes a power decay tenfold (10
  // dB) in half the release time. With n = 1024, 4 frames and a release of 2560 samples it is
  // 10^(-256/1280), about 0.63. A time of 0 would divide by zero, so it gets coefficient 0, which
  // adopts each new power at once.
  mRelease = release != 0.0 ? static_cast<TSample>(std::exp(-kLn10 * n / (frames * release * 0.5))) : TSample(0);
  mAttack = attack != 0.0 ? static_cast<TSample>(std::exp(-kLn10 * n / (frames * attack * 0.5))) : TSample(0);
  mReleaseTime = release;

  // Comes after the resizing above because it needs the new frame length, frame count and power
  // array. Held peaks drop to the instant levels.
  if (lengthChanged)
  {
    for (TSample& power : mPower)
      power = TSample(0);
    RestartFrames();
    mElapsed = 0;
    mChanged = true;
    mMaxTable = mInstantTable;
  }
}

// The spectrum overwrites the samples in the buffer. No clearing is needed afterwards, because the
// frame writes all n positions again before its next transform.
template <class TSample, class TTransform, class TTable>
void TFFTAnalyzer<TSample, TTransform, TTable>::Transform(CFFTLocalData& frame) noexcept
{
  TTransform* a = frame.mBuffer.data();
  mFFT.Forward(a);
  const int n = mFrameLength;
  const int half = n / 2;
  // The table may ask for more bins than the FFT yields. At 32000 Hz, 1024 points up to 22000 Hz
  // make 705 bins, of which 513 are filled; the rest stay at zero power and show the floor.
  int count = static_cast<int>(mPower.size());
  if (half + 1 < count)
    count = half + 1;
  const double scale = 4.0 / (static_cast<double>(mWindowNorm) * static_cast<double>(mWindowNorm));
  TSample* powers = mPower.data();
  const TSample attack = mAttack;
  const TSample release = mRelease;
  auto smooth = [=](int k, TSample power) {
    const double scaled = static_cast<double>(power) * scale;
    const TSample stored = powers[k];
    // The coefficient is the share of the old distance that remains: a stored 1.0, a new 0 and a
    // release of 0.63 leave 0.63.
    const TSample coefficient = scaled >= static_cast<double>(stored) ? attack : release;
    const TSample next =
        FlushDenormal(static_cast<TSample>(scaled + (static_cast<double>(stored) - scaled) * coefficient));
    // A frame that held a sample that was not a finite number (or overflowed) gives no power: otherwise the
    // smoothing would keep NaN or infinity for ever.
    powers[k] = next <= std::numeric_limits<TSample>::max() ? next : TSample(0);
  };
  // a[1] holds bin n/2, not an imaginary part of bin 0, so both end bins are squared on their own.
  if (count > 0)
    smooth(0, static_cast<TSample>(a[0] * a[0]));
  // Bins 1 .. half - 1 without the ends' cases in the loop.
  const int inner = count < half ? count : half;
  for (int k = 1; k < inner; ++k)
    smooth(k, static_cast<TSample>(a[2 * k] * a[2 * k] + a[2 * k + 1] * a[2 * k + 1]));
  if (half > 0 && half < count)
    smooth(half, static_cast<TSample>(a[1] * a[1]));
}

template <class TSample, class TTransform, class TTable>
void TFFTAnalyzer<TSample, TTransform, TTable>::ProcessSample(TSample x) noexcept
{
  ++mElapsed;
  const int n = mFrameLength;
  const TTransform value = static_cast<TTransform>(x);
  for (int f = 0; f < mFramesCount; ++f)
  {
    CFFTLocalData& frame = mFrames[f];
    int p = frame.mPosition;
    // At a negative position the frame is still waiting and the sample is not recorded; position
    // -1 becomes 0 and the next sample is the frame's first.
    if (p >= 0)
      frame.mBuffer[p] = mWindow[p] * value;
    ++p;
    if (p == n)
    {
      mChanged = true;
      p = 0;
      Transform(frame);
    }
    frame.mPosition = p;
  }
}

template <class TSample, class TTransform, class TTable>
void TFFTAnalyzer<TSample, TTransform, TTable>::ProcessBlock(TSample const* x, int stride, int count) noexcept
{
  if (count <= 0)
    return;
  mElapsed += count;
  const int n = mFrameLength;
  TTransform const* window = mWindow.data();
  int done = 0;
  while (done < count && mFramesCount > 0)
  {
    // Up to the next sample where a frame completes (or the block's end).
    int run = count - done;
    for (int f = 0; f < mFramesCount; ++f)
    {
      const int p = mFrames[f].mPosition;
      // n - p samples: the wait (a negative position) and the frame itself.
      const int toEnd = n - p;
      // The run ends at the earliest completion, so no frame passes n inside it. With n = 8,
      // positions 0 and -4 and 20 samples, the runs are 8, 4, 4 and 4.
      run = toEnd < run ? toEnd : run;
    }
    for (int f = 0; f < mFramesCount; ++f)
    {
      CFFTLocalData& frame = mFrames[f];
      int p = frame.mPosition;
      // The part of the run spent waiting. At position -3 with a run of 8, three samples are
      // skipped, five go to buffer[0..4] and the position becomes 5.
      int skip = p < 0 ? (-p < run ? -p : run) : 0;
      p += skip;
      TTransform* buffer = frame.mBuffer.data() + p;
      TTransform const* w = window + p;
      const int length = run - skip;
      // Null input still fills frames and triggers transforms, so the powers decay, unlike in
      // SkipSamples.
      if (x != nullptr)
      {
        TSample const* from = x + static_cast<std::ptrdiff_t>(done + skip) * stride;
        for (int i = 0; i < length; ++i)
          buffer[i] = w[i] * static_cast<TTransform>(from[static_cast<std::ptrdiff_t>(i) * stride]);
      }
      else
        for (int i = 0; i < length; ++i)
          buffer[i] = w[i] * TTransform(0);
      frame.mPosition = p + length;
    }
    done += run;
    // The frames that completed on the run's last sample, in order.
    for (int f = 0; f < mFramesCount; ++f)
      if (mFrames[f].mPosition == n)
      {
        mChanged = true;
        mFrames[f].mPosition = 0;
        Transform(mFrames[f]);
      }
  }
}

// Powers stay as they are and no change is marked, but the skipped samples count towards the peak
// fall of the next update that runs.
template <class TSample, class TTransform, class TTable>
void TFFTAnalyzer<TSample, TTransform, TTable>::SkipSamples(int count) noexcept
{
  if (count <= 0)
    return;
  mElapsed += count;
  const int n = mFrameLength;
  if (n <= 0)
    return;
  for (int f = 0; f < mFramesCount; ++f)
  {
    CFFTLocalData& frame = mFrames[f];
    int p = frame.mPosition;
    for (int i = 0; i < count; ++i)
    {
      if (p >= 0)
        frame.mBuffer[p] = TTransform(0);
      ++p;
      if (p == n)
        p = 0;
    }
    frame.mPosition = p;
  }
}

template <class TSample, class TTransform, class TTable>
bool TFFTAnalyzer<TSample, TTransform, TTable>::UpdateOutput() noexcept
{
  // Elapsed samples are kept here, so the next real update applies the whole fall.
  if (!mChanged)
    return false;
  mChanged = false;
  // The threshold is a power and starts at the floor's, 1e-12 for -120 dB. This keeps zero powers
  // out of the logarithm below and levels from dropping under the floor.
  const double floorPower = std::pow(10.0, mFloor / 10.0);
  double threshold = floorPower;
  if (mAbsoluteThresholdOn && mAbsoluteThreshold > threshold)
    threshold = mAbsoluteThreshold;
  if (mRelativeThresholdOn)
  {
    // Starting from the floor makes a silent spectrum yield the floor itself. With a floor of -120
    // dB, a loudest bin at -20 dB and a fraction of 0.5, the threshold is -70 dB.
    TSample loudest = static_cast<TSample>(floorPower);
    for (TSample power : mPower)
      if (power > loudest)
        loudest = power;
    const double level = 10.0 * std::log10(static_cast<double>(loudest));
    const double relative = std::pow(10.0, (mFloor + mRelativeThreshold * (level - mFloor)) / 10.0);
    if (relative > threshold)
      threshold = relative;
  }
  typedef typename TTable::ValueType CValue;
  CValue* instant = mInstantTable.GetEntries() + TTable::kFirstValue;
  CValue* held = mMaxTable.GetEntries() + TTable::kFirstValue;
  const int bins = mInstantTable.GetCount() < static_cast<int>(mPower.size()) ? mInstantTable.GetCount()
                                                                             : static_cast<int>(mPower.size());
  // In dB: a decay of 0.001 over 480 samples lowers a held -10 to -10.48, unless the current level
  // is higher.
  const double fall = mPeakDecay * static_cast<double>(mElapsed);
  for (int k = 0; k < bins && k < mMaxTable.GetCount(); ++k)
  {
    const double power = static_cast<double>(mPower[k]);
    const double level = power >= threshold ? 10.0 * std::log10(power) : mFloor;
    double peak = static_cast<double>(held[k]) - fall;
    if (level > peak)
      peak = level;
    instant[k] = static_cast<CValue>(level);
    held[k] = static_cast<CValue>(peak);
  }
  // The entries were written directly, so the guards have to be brought in line with them.
  mInstantTable.RefreshGuards();
  mMaxTable.RefreshGuards();
  mElapsed = 0;
  return true;
}

// Frame buffers need no clearing, since each is refilled before its transform. Held peaks survive
// and resume falling from their present levels.
template <class TSample, class TTransform, class TTable>
void TFFTAnalyzer<TSample, TTransform, TTable>::Restart() noexcept
{
  for (TSample& power : mPower)
    power = TSample(0);
  RestartFrames();
  mElapsed = 0;
  mChanged = true;
}

// The member definitions live in this source file, so another combination of types needs its own
// instantiation here to link.
template class TFFTAnalyzer<float, double, Core::TLookupTable<double, Core::TConstrainedSplineInterpolator<double, double>>>;

} // namespace Algorithm
} // namespace DSP
} // namespace Audio
} // namespace Corvel
