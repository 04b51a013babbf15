/*
 * Splits a signal into bands with a chain of filters and sums the bands back together.
 * UpdateCrossover reads the band count, switches, frequencies and orders from one flat parameter
 * list and designs the splits. For each block, SplitBands separates one band from the remainder,
 * and SumBand adds a band to the running sum after passing that sum through the next split's
 * all-pass. Both use the same cursors, glide angles and run-ahead buffer, so they must not run at
 * the same time on one object. Property views cut each band's own part out of the flat list for
 * its filter.
 */
#include "Corvel/Audio/DSP/CCrossover.h"

#include <cmath>

#include "Corvel/Audio/DSP/CCrossFader.h"
#include "Corvel/Audio/DSP/CFilterBypassManager.h"
#include "Corvel/Audio/DSP/IFilter.h"
#include "Corvel/Audio/DSP/Algorithm/CrossoverLanes.h"
#include "Corvel/Audio/DSP/StreamFunctions.h"

namespace Corvel {
namespace Audio {
namespace DSP {

namespace {

constexpr double kTwoPi = 6.28318530717958647692;
// Variation vectors per kind the band changes view is prepared for.
constexpr int kReservedVariationOrders = 4;

// Zero samples read by streams without memory; writes to such streams land in a per-call scratch value.
const float kSilence = 0.0f;

int Clamp(int value, int low, int high)
{
  return value < low ? low : (value > high ? high : value);
}

// Parameter index of a property set, 0.0 beyond its end.
double ParamValue(Containers::IConstValueVector<double> const& values, int index) noexcept
{
  return index >= 0 && index < values.GetCount() ? values.GetValue(index) : 0.0;
}

// Truncation toward zero, limited to [low, high] (NaN gives low).
int TruncatedCount(double value, int low, int high) noexcept
{
  // The negated test is also true for NaN. Both limits are checked before the cast, because
  // converting a double outside the range of int is undefined. Between 1 and 6, a value of 3.9
  // gives 3, 0.2 gives 1 and 8 gives 6.
  if (!(value >= static_cast<double>(low)))
    return low;
  if (value >= static_cast<double>(high))
    return high;
  return static_cast<int>(value);
}

// The number of samples that every stream of the first count channels of a collection holds.
int LimitFrames(int frames, Containers::IConstVector<IAudioStream> const& streams, int count) noexcept
{
  // The count must not exceed the collection's own, so callers reduce it first. Streams of 512 and
  // 480 samples turn a request of 512 into 480.
  for (int c = 0; c < count; ++c)
  {
    const int length = streams.GetItem(c).GetLength();
    if (length < frames)
      frames = length;
  }
  return frames;
}

} // namespace

// The limits are fixed for the object's life, and the storage that depends on them is sized here.
// One split separates two bands, so there is one split fewer than bands. Until SetChannels is
// called the channel counts are 0 and no audio is handled.
CCrossover::CCrossover(int maxBands, int maxOrder, int channels)
    : mMaxBands(Clamp(maxBands, 1, kMaxBands)), mMaxOrder(Clamp(maxOrder, 1, kMaxOrder)), mBandCount(1),
      mSplitCount(0), mFilteredChannels(0), mInputChannels(0), mOutputChannels(0), mRadiansFactor(0.0),
      mCurvesDirty(true)
{
  const int splits = mMaxBands - 1;
  mSplits.resize(static_cast<std::size_t>(splits));
  mChannels.resize(static_cast<std::size_t>(Clamp(channels, 0, kMaxChannels)));
  // The rows hold the angle and its first and second differences per sample, as loaded by
  // StartGlide.
  for (std::vector<double>& angles : mAngles)
    angles.assign(static_cast<std::size_t>(splits), 0.0);
  mBandBypassed.assign(static_cast<std::size_t>(mMaxBands), false);
  mBandSilenced.assign(static_cast<std::size_t>(mMaxBands), false);
  mBands.resize(static_cast<std::size_t>(mMaxBands));
  Reserve();
  for (int c = 0; c < GetChannelsCount(); ++c)
    ResetCrossoverState(c);
}

// The entries of mBands are not copied, so the copy needs its own SetBand calls before it can
// reach any filter, bypass manager or fader.
CCrossover::CCrossover(CCrossover const& other)
    : mMaxBands(other.mMaxBands), mMaxOrder(other.mMaxOrder), mBandCount(other.mBandCount),
      mSplitCount(other.mSplitCount), mFilteredChannels(other.mFilteredChannels),
      mInputChannels(other.mInputChannels), mOutputChannels(other.mOutputChannels),
      mRadiansFactor(other.mRadiansFactor), mCurvesDirty(other.mCurvesDirty), mSplits(other.mSplits),
      mChannels(other.mChannels), mBandBypassed(other.mBandBypassed), mBandSilenced(other.mBandSilenced)
{
  for (int i = 0; i < 3; ++i)
    mAngles[i] = other.mAngles[i];
  mBands.resize(static_cast<std::size_t>(mMaxBands));
  // A copied std::vector need not keep its spare capacity, so the room for the highest order is
  // reserved again. The run-ahead buffer is built anew and a pending result is dropped.
  Reserve();
  ReserveRunAhead(other.mRunAheadFrames);
}

// Allocates, so it belongs in set-up. Each channel gets its own stretch: with 512 frames and 2
// channels the buffer has 1024 values and channel 1 starts at 512. With 0 frames RunAhead always
// refuses, and SumBand runs the all-pass itself.
void CCrossover::ReserveRunAhead(int frames)
{
  mRunAheadFrames = frames > 0 ? frames : 0;
  mRunAhead.assign(static_cast<std::size_t>(mRunAheadFrames) * mChannels.size(), 0.0);
  mRunAheadSplit = -1;
}

CCrossover::~CCrossover()
{
}

// Makes room for mMaxOrder in every split and channel, so that a later order change stays within
// what is reserved.
void CCrossover::Reserve()
{
  for (CSplit& split : mSplits)
  {
    split.mFilters.mLowPass.ReserveOrder(mMaxOrder);
    split.mFilters.mAllPass.ReserveOrder(mMaxOrder);
    split.mKernel.Reserve(mMaxOrder);
  }
  for (CChannelState& channel : mChannels)
  {
    channel.mSplits.resize(mSplits.size());
    for (Algorithm::CButterworthSplitState& state : channel.mSplits)
      state.Reserve(mMaxOrder);
    // The first split needs no summation all-pass, because no lower bands have been summed before
    // it. The all-pass state of split s therefore sits at mSums[s - 1]: four bands have splits 0
    // to 2 and sums 0 and 1.
    channel.mSums.resize(mSplits.size() > 0 ? mSplits.size() - 1 : 0);
    for (Algorithm::TBiquadCascadeState<double>& state : channel.mSums)
      state.Reserve(mMaxOrder);
  }
  // One cursor per channel in each row. SplitBands uses the rows for input, low and high, SumBand
  // for sum, band and output.
  for (std::vector<CCursor>& cursors : mCursors)
    cursors.resize(mChannels.size());
  // Room in the band changes view for the variation vectors a block carries, so that re-binding it on the
  // audio thread allocates nothing. The view is bound again before every use.
  CFilterPropertiesVariations warmUp;
  for (int kind = 0; kind < kPropertyKindCount; ++kind)
  {
    warmUp.ReserveVariations(kind, kReservedVariationOrders, 0);
    warmUp.SetVariationsCount(kind, kReservedVariationOrders, 0);
  }
  mBandChanges.Bind(warmUp);
}

// Keeps the pointers without taking ownership, so the objects must stay alive while they are set
// here. Each may be null, which the code that uses them tests for. A band out of range is ignored.
void CCrossover::SetBand(int band, IFilter* filter, CFilterBypassManagerBase* bypassManager, CCrossFader* fader)
{
  if (band < 0 || band >= mMaxBands)
    return;
  mBands[band].mFilter = filter;
  mBands[band].mBypassManager = bypassManager;
  mBands[band].mFader = fader;
}

// The factor turns Hz into radians per sample: at 48000 Hz, 1000 Hz becomes about 0.1309. The
// splits keep their present design until UpdateCrossover or a glide designs them again. A rate
// that is not positive turns every frequency into angle 0.
void CCrossover::SetSampleRate(double sampleRate)
{
  mRadiansFactor = sampleRate > 0.0 ? kTwoPi / sampleRate : 0.0;
}

// Filtered and output channels need filter state, so they are limited to the channels allocated.
// Inputs above the filtered ones are merely copied, so their count has no such limit. With 2
// allocated channels, a request of 2, 4 and 2 makes channels 2 and 3 side-chain inputs.
void CCrossover::SetChannels(int filteredChannels, int inputChannels, int outputChannels)
{
  const int channels = GetChannelsCount();
  mFilteredChannels = Clamp(filteredChannels, 0, channels);
  mInputChannels = inputChannels > mFilteredChannels ? inputChannels : mFilteredChannels;
  mOutputChannels = Clamp(outputChannels, 0, channels);
}

// A missing filter, a band out of range or an unknown kind counts as 0 inputs. The offsets of the
// band windows are built from these counts.
int CCrossover::GetBandInputsCount(int band, int kind) const
{
  IFilter const* filter = band >= 0 && band < mMaxBands ? mBands[band].mFilter : nullptr;
  if (filter == nullptr)
    return 0;
  switch (kind)
  {
  case kPropertyParams:
    return filter->GetInputParamInfos().GetCount();
  case kPropertyStrings:
    return filter->GetInputStringInfos().GetCount();
  case kPropertyCurves:
    return filter->GetInputCurveInfos().GetCount();
  case kPropertySurfaces:
    return filter->GetInputSurfaceInfos().GetCount();
  case kPropertyCustomProperties:
    return filter->GetInputCustomPropertyInfos().GetCount();
  default:
    return 0;
  }
}

// Band 0 speaks for all bands: the parameter layout has a single stride, so it only fits when
// every band filter has the same number of parameters.
int CCrossover::GetBandParamsCount() const
{
  return GetBandInputsCount(0, kPropertyParams);
}

// Parameter 0 is the band count. From 1 on, each band has k + 5 entries: bypass, mute, solo, its k
// filter parameters, split frequency and split order. With k = 3, band 0 covers 1 to 8, with the
// frequency at 7 and the order at 8, and band 1 starts at 9. Returns false and leaves everything
// as it was when no parameter is marked changed.
bool CCrossover::UpdateCrossover(IConstFilterProperties const& properties) noexcept
{
  if (!HasChanges(properties, kPropertyParams))
    return false;
  // A result run ahead with the old design must not reach a later SumBand.
  mRunAheadSplit = -1;
  Containers::IConstValueVector<double> const& values = properties.GetParamsValues();
  const int k = GetBandParamsCount();
  const int stride = k + 5;

  // Solo on one band affects the others, so it has to be known before the first band is decided.
  bool anySolo = false;
  for (int b = 0; b < mMaxBands && !anySolo; ++b)
    anySolo = ParamValue(values, 3 + b * stride) > 0.5;
  for (int b = 0; b < mMaxBands; ++b)
  {
    const bool solo = ParamValue(values, 3 + b * stride) > 0.5;
    const bool mute = ParamValue(values, 2 + b * stride) > 0.5;
    const bool bypass = ParamValue(values, 1 + b * stride) > 0.5;
    // With solo on band 1 of three, bands 0 and 2 are silenced. Mute wins over solo on the same
    // band. A silenced band is also bypassed, and its fader moves to side B.
    const bool silenced = mute || (anySolo && !solo);
    const bool bypassed = bypass || silenced;
    mBandBypassed[b] = bypassed;
    mBandSilenced[b] = silenced;
    if (mBands[b].mBypassManager != nullptr)
      mBands[b].mBypassManager->SetBypassed(bypassed);
    if (mBands[b].mFader != nullptr)
      mBands[b].mFader->SetState(silenced);
  }

  const int splits = mMaxBands - 1;
  for (int s = 0; s < splits; ++s)
    mAngles[0][s] = ParamValue(values, 4 + k + s * stride) * mRadiansFactor;

  mBandCount = TruncatedCount(ParamValue(values, 0), 1, mMaxBands);
  const int splitCount = mBandCount - 1;
  // Splits that join start empty: zero state, sections obtained when their order is set.
  for (int s = mSplitCount; s < splitCount; ++s)
  {
    // Order 0 never equals a requested order, which is at least 1, so SetSplitOrder below is sure
    // to set the order afresh. Going from 2 bands to 4 empties splits 1 and 2, while split 0 keeps
    // its history. When the count falls, this loop does not run.
    Algorithm::SetSplitOrder(mSplits[s].mFilters, 0);
    for (CChannelState& channel : mChannels)
      channel.mSplits[s].Empty();
  }
  mSplitCount = splitCount;

  for (int s = 0; s < mSplitCount; ++s)
  {
    // Adding 0.5 rounds the order, where the band count is truncated: 3.6 becomes 4. The order is
    // set before the design because it determines the sections that the design fills.
    const int order = TruncatedCount(ParamValue(values, 5 + k + s * stride) + 0.5, 1, mMaxOrder);
    SetSplitOrder(s, order);
    DesignSplit(s, mAngles[0][s]);
  }
  mCurvesDirty = true;
  return true;
}

void CCrossover::SetSplitOrder(int split, int order) noexcept
{
  if (split < 0 || split >= static_cast<int>(mSplits.size()))
    return;
  order = Clamp(order, 1, mMaxOrder);
  CSplit& target = mSplits[split];
  // The shared filters are changed only when their order differs, while the channel states below
  // are given the order every time.
  if (target.mFilters.mLowPass.GetOrder() != order || target.mFilters.mAllPass.GetOrder() != order)
    Algorithm::SetSplitOrder(target.mFilters, order);  // within the reserved room: no allocation
  for (CChannelState& channel : mChannels)
  {
    channel.mSplits[split].SetOrder(order);
    if (split >= 1)
      channel.mSums[split - 1].SetOrder(order);
  }
}

// The sample loops read the kernel, not the filters, so it must be loaded after each design or the
// audio would go on with the old coefficients.
void CCrossover::DesignSplit(int split, double w) noexcept
{
  if (split < 0 || split >= static_cast<int>(mSplits.size()))
    return;
  CSplit& target = mSplits[split];
  Algorithm::DesignSplit(target.mFilters, w);
  target.mKernel.Load(target.mFilters);
}

// Loads the angle rows of one split for a block and returns how many of them matter: 1 for a
// constant angle, 2 for a linear glide, 3 for a quadratic one, and 0 without changes or when all
// rows are zero. Callers treat a result below 2 as a fixed design and keep the present one.
int CCrossover::StartGlide(int split, IConstFilterPropertiesVariations const* changes) noexcept
{
  if (changes == nullptr || split < 0 || split >= mSplitCount)
    return 0;
  const int index = 4 + GetBandParamsCount() + split * (GetBandParamsCount() + 5);
  mAngles[0][split] = ParamValue(changes->GetStartValues().GetParamsValues(), index) * mRadiansFactor;
  IConstVariationsList const& variations = changes->GetVariations(kPropertyParams);
  int orders = variations.GetCount();
  // There are three rows, the start value and two differences, so higher variations are ignored.
  if (orders > 2)
    orders = 2;
  for (int i = 1; i <= orders; ++i)
    mAngles[i][split] = ParamValue(variations.GetItem(i - 1), index) * mRadiansFactor;
  int used = 0;
  // Finds the last row that is not zero rather than counting such rows: 0.1, 0 and 0.00001 give 3,
  // while 0.1, 0.001 and 0 give 2.
  for (int i = 0; i <= orders; ++i)
    if (mAngles[i][split] != 0.0)
      used = i + 1;
  // A split glides from its start frequency: the all-pass of the summation may still hold the design of
  // the block end left by the split of the same block.
  if (used >= 2)
    DesignSplit(split, mAngles[0][split]);
  return used;
}

// Moves the angle on by one sample using forward differences, without evaluating a polynomial.
// Rows of 10, 2 and 1 become 13, 3 and 1, then 17, 4 and 1.
void CCrossover::StepGlide(int split, int orders, int index) noexcept
{
  if (orders < 2)
    return;
  // Each row must add the row above it after that one has been updated, hence the order from high
  // to low.
  for (int i = orders - 2; i >= 0; --i)
    mAngles[i][split] += mAngles[i + 1][split];
  // The angle moves on every sample but the design follows on every second one: samples 0 and 1
  // use the start angle, 2 and 3 the angle after two steps.
  if ((index & 1) != 0)
    DesignSplit(split, mAngles[0][split]);
}

// Writes the part below the split to band and the part above it to rest. When sum is given, the
// all-pass that SumBand (split - 1) needs may be run in the same pass, with its result kept in
// mRunAhead.
void CCrossover::SplitBands(int split, Containers::IConstVector<IAudioStream> const& input,
                            Containers::IVector<IAudioStream>& band, Containers::IVector<IAudioStream>& rest,
                            int frames, IConstFilterPropertiesVariations const* changes,
                            Containers::IConstVector<IAudioStream> const* sum) noexcept
{
  mRunAheadSplit = -1;
  if (split < 0 || split >= mSplitCount)
    return;
  const int orders = StartGlide(split, changes);

  // The channel and frame counts shrink to what all three collections can hold, so the loops below
  // need no further bounds checks.
  int channels = mFilteredChannels;
  if (input.GetCount() < channels)
    channels = input.GetCount();
  if (band.GetCount() < channels)
    channels = band.GetCount();
  if (rest.GetCount() < channels)
    channels = rest.GetCount();
  frames = LimitFrames(frames, input, channels);
  frames = LimitFrames(frames, band, channels);
  frames = LimitFrames(frames, rest, channels);

  // A stride of 0 keeps a cursor on its single substitute value. Cursors may point to this local,
  // so they are valid only during this call and are filled again by the next one.
  float discard = 0.0f;
  CCursor* in = mCursors[0].data();
  CCursor* low = mCursors[1].data();
  CCursor* high = mCursors[2].data();
  for (int c = 0; c < channels; ++c)
  {
    IAudioStream const& source = input.GetItem(c);
    in[c].mRead = source.GetConstData();
    in[c].mStride = in[c].mRead != nullptr ? source.GetStride() : 0;
    if (in[c].mRead == nullptr)
      in[c].mRead = &kSilence;
    IAudioStream& lowStream = band.GetItem(c);
    low[c].mWrite = lowStream.GetData();
    low[c].mStride = low[c].mWrite != nullptr ? lowStream.GetStride() : 0;
    if (low[c].mWrite == nullptr)
      low[c].mWrite = &discard;
    IAudioStream& highStream = rest.GetItem(c);
    high[c].mWrite = highStream.GetData();
    high[c].mStride = high[c].mWrite != nullptr ? highStream.GetStride() : 0;
    if (high[c].mWrite == nullptr)
      high[c].mWrite = &discard;
  }

  CSplit const& target = mSplits[split];
  if (orders < 2)
  {
    // A fixed design: the block kernels, two channels at a time side by side in the lanes of one vector
    // where the states allow, else channel by channel.
    const bool ahead = RunAhead(split, sum, channels, frames);
    const Algorithm::CLanePath path = Algorithm::GetBestLanePath();
    const auto fill = [&](int channel, Algorithm::CSplitLaneChannel& entry) {
      entry.mState = &mChannels[channel].mSplits[split];
      entry.mIn = in[channel].mRead;
      entry.mInStride = in[channel].mStride;
      entry.mLow = low[channel].mWrite;
      entry.mLowStride = low[channel].mStride;
      entry.mHigh = high[channel].mWrite;
      entry.mHighStride = high[channel].mStride;
      // RunAhead has already checked that each of these sum streams has memory, so no substitute
      // is needed here.
      if (ahead)
      {
        IAudioStream const& sumStream = sum->GetItem(channel);
        entry.mSumState = &mChannels[channel].mSums[split - 1];
        entry.mSum = sumStream.GetConstData();
        entry.mSumStride = sumStream.GetStride();
        entry.mAhead = mRunAhead.data() + static_cast<std::size_t>(channel) * mRunAheadFrames;
      }
    };
    int c = 0;
    // Five channels give the pairs 0 and 1, 2 and 3, and leave channel 4 to the single loop.
    for (; c + 1 < channels; c += 2)
    {
      Algorithm::CSplitLaneChannel lanes[2];
      for (int lane = 0; lane < 2; ++lane)
        fill(c + lane, lanes[lane]);
      // A false result has to mean that nothing was processed, since the fallback runs the same
      // frames on the same states.
      if (!Algorithm::ProcessSplitPairBlock(target.mKernel, lanes[0], lanes[1], frames, path))
        for (int channel = c; channel < c + 2; ++channel)
          SplitChannel(split, channel, ahead ? sum : nullptr, frames);
    }
    for (; c < channels; ++c)
    {
      // A single channel: the second pass a few samples behind the first in the same wide vector, where
      // the machine has the width for it.
      Algorithm::CSplitLaneChannel entry;
      fill(c, entry);
      if (path != Algorithm::CLanePath::kAvx ||
          !Algorithm::ProcessSplitPipelinedBlock(target.mKernel, entry, frames, path))
        SplitChannel(split, c, ahead ? sum : nullptr, frames);
    }
    // Recorded only once all channels are done, together with the length and channel count for
    // which the buffer holds results.
    if (ahead)
    {
      mRunAheadSplit = split;
      mRunAheadCount = frames;
      mRunAheadChannels = channels;
    }
  }
  else
  {
    SplitGliding(split, orders, channels, frames);
  }

  // Side-chain channels reach every band unfiltered.
  for (int c = mFilteredChannels; c < mInputChannels; ++c)
  {
    // The collections may have fewer channels than were set. The end of the input stops the loop,
    // while band and rest are checked separately because either can be the narrower one.
    if (c >= input.GetCount())
      break;
    if (c < band.GetCount())
      CopyStream(input.GetItem(c), band.GetItem(c), frames);
    if (c < rest.GetCount())
      CopyStream(input.GetItem(c), rest.GetItem(c), frames);
  }
}

// Decides whether the all-pass of the coming SumBand can run together with this split. All
// channels must qualify, because SumBand uses the buffer for all of them or for none. Once run,
// the all-pass states have moved past this block, so the caller must follow with SumBand (split -
// 1) on the same sum, channels and length.
bool CCrossover::RunAhead(int split, Containers::IConstVector<IAudioStream> const* sum, int channels,
                          int frames) const noexcept
{
  // Split 0 has no summation all-pass, and a block longer than the reserved frames would overrun
  // its channel's stretch of the buffer.
  if (sum == nullptr || split < 1 || channels < 1 || frames < 1 || frames > mRunAheadFrames)
    return false;
  // SumBand (split - 1) takes the same channels and frames.
  const int sumChannels = mOutputChannels < sum->GetCount() ? mOutputChannels : sum->GetCount();
  // With another channel count or a shorter sum, some all-pass states would advance by a different
  // number of samples than SumBand covers.
  if (sumChannels != channels || LimitFrames(frames, *sum, channels) != frames)
    return false;
  for (int c = 0; c < channels; ++c)
    if (sum->GetItem(c).GetConstData() == nullptr)
      return false;
  CSplit const& target = mSplits[split];
  const int count = target.mKernel.GetSectionsCount();
  // The structure ProcessSplitBlockWithSum takes (the same for every channel).
  if (target.mKernel.IsOdd() || count < 1 || count > 4)
    return false;
  for (int c = 0; c < channels; ++c)
  {
    // The split's state, its second low-pass and the summation state must all have the kernel's
    // section count, as one loop steps through them together.
    CChannelState const& state = mChannels[c];
    if (state.mSplits[split].GetSectionsCount() != count ||
        state.mSplits[split].mLowPass2.GetSectionsCount() != count ||
        state.mSums[split - 1].GetSectionsCount() != count)
      return false;
  }
  return true;
}

// One channel of a fixed design through the block kernel (with the summation all-pass run ahead when sum
// is given), over the prepared cursors.
void CCrossover::SplitChannel(int split, int channel, Containers::IConstVector<IAudioStream> const* sum,
                              int frames) noexcept
{
  CCursor const& in = mCursors[0][channel];
  CCursor const& low = mCursors[1][channel];
  CCursor const& high = mCursors[2][channel];
  CSplit const& target = mSplits[split];
  if (sum != nullptr)
  {
    IAudioStream const& sumStream = sum->GetItem(channel);
    Algorithm::ProcessSplitBlockWithSum(target.mKernel, mChannels[channel].mSplits[split], in.mRead, in.mStride,
                                        low.mWrite, low.mStride, high.mWrite, high.mStride,
                                        mChannels[channel].mSums[split - 1], sumStream.GetConstData(),
                                        sumStream.GetStride(),
                                        mRunAhead.data() + static_cast<std::size_t>(channel) * mRunAheadFrames, frames);
    return;
  }
  Algorithm::ProcessSplitBlock(target.mKernel, mChannels[channel].mSplits[split], in.mRead, in.mStride, low.mWrite,
                               low.mStride, high.mWrite, high.mStride, frames);
}

// The split sample by sample, redesigned along its glide.
void CCrossover::SplitGliding(int split, int orders, int channels, int frames) noexcept
{
  CCursor* in = mCursors[0].data();
  CCursor* low = mCursors[1].data();
  CCursor* high = mCursors[2].data();
  // StepGlide redesigns this same object, so the reference shows each new design to the samples
  // that follow.
  CSplit const& target = mSplits[split];
  // Samples form the outer loop because the channels share one design: every channel must finish
  // sample i before StepGlide changes it.
  for (int i = 0; i < frames; ++i)
  {
    for (int c = 0; c < channels; ++c)
    {
      const double x = static_cast<double>(*in[c].mRead);
      double l = 0.0;
      double d = 0.0;
      Algorithm::ProcessSplitSample(target.mKernel, mChannels[c].mSplits[split], x, l, d);
      // The input is read before the outputs are written: rest may be the input stream.
      *low[c].mWrite = Algorithm::FlushDenormal(static_cast<float>(l));
      *high[c].mWrite = Algorithm::FlushDenormal(static_cast<float>(d));
      in[c].mRead += in[c].mStride;
      low[c].mWrite += low[c].mStride;
      high[c].mWrite += high[c].mStride;
    }
    StepGlide(split, orders, i);
  }
}

// Computes the all-pass of split + 1 applied to sum, plus band. The all-pass gives the lower bands
// the phase shift that the next split gives the bands above, so that they add up evenly. With 4
// bands, calls 0 and 1 use the all-passes of splits 1 and 2, and call 2 is a plain addition
// because there is no split 3.
void CCrossover::SumBand(int split, Containers::IConstVector<IAudioStream> const& sum,
                         Containers::IConstVector<IAudioStream> const& band, Containers::IVector<IAudioStream>& out,
                         int frames, IConstFilterPropertiesVariations const* changes) noexcept
{
  // A run-ahead all-pass serves the one SumBand that follows its SplitBands.
  const int ranAheadSplit = mRunAheadSplit;
  // Cleared ahead of the early returns, so that a call which does nothing cannot leave an old
  // result behind for a later block.
  mRunAheadSplit = -1;
  if (mOutputChannels < 1 || split < 0)
    return;
  const int allPass = split + 1;
  const bool hasAllPass = allPass < mSplitCount;
  // Loads the angles afresh from the start values. Given the same changes, the all-pass follows
  // the same curve as the split did in SplitBands.
  const int orders = hasAllPass ? StartGlide(allPass, changes) : 0;
  if (frames < 1)
    return;

  int channels = mOutputChannels;
  if (sum.GetCount() < channels)
    channels = sum.GetCount();
  if (band.GetCount() < channels)
    channels = band.GetCount();
  if (out.GetCount() < channels)
    channels = out.GetCount();
  frames = LimitFrames(frames, sum, channels);
  frames = LimitFrames(frames, band, channels);
  frames = LimitFrames(frames, out, channels);

  float discard = 0.0f;
  CCursor* acc = mCursors[0].data();
  CCursor* add = mCursors[1].data();
  CCursor* result = mCursors[2].data();
  for (int c = 0; c < channels; ++c)
  {
    IAudioStream const& sumStream = sum.GetItem(c);
    acc[c].mRead = sumStream.GetConstData();
    acc[c].mStride = acc[c].mRead != nullptr ? sumStream.GetStride() : 0;
    if (acc[c].mRead == nullptr)
      acc[c].mRead = &kSilence;
    IAudioStream const& bandStream = band.GetItem(c);
    add[c].mRead = bandStream.GetConstData();
    add[c].mStride = add[c].mRead != nullptr ? bandStream.GetStride() : 0;
    if (add[c].mRead == nullptr)
      add[c].mRead = &kSilence;
    IAudioStream& outStream = out.GetItem(c);
    result[c].mWrite = outStream.GetData();
    result[c].mStride = result[c].mWrite != nullptr ? outStream.GetStride() : 0;
    if (result[c].mWrite == nullptr)
      result[c].mWrite = &discard;
  }

  // The stored result is used only if split, length and channel count match what was run ahead and
  // the design is fixed for this block. What remains then is to add the band.
  const bool ranAhead = hasAllPass && ranAheadSplit == allPass && orders < 2 && frames == mRunAheadCount &&
                        channels == mRunAheadChannels;
  if (ranAhead)
  {
    for (int c = 0; c < channels; ++c)
      Algorithm::ProcessSumAheadBlock(mRunAhead.data() + static_cast<std::size_t>(c) * mRunAheadFrames, add[c].mRead,
                                      add[c].mStride, result[c].mWrite, result[c].mStride, frames);
    return;
  }
  if (!hasAllPass || orders < 2)
  {
    // A fixed design (or no all-pass): the block kernel, two channels side by side where the states
    // allow, else channel by channel.
    int c = 0;
    if (hasAllPass)
    {
      const Algorithm::CLanePath path = Algorithm::GetBestLanePath();
      for (; c + 1 < channels; c += 2)
      {
        Algorithm::CSumLaneChannel lanes[2];
        for (int lane = 0; lane < 2; ++lane)
        {
          const int channel = c + lane;
          lanes[lane].mState = &mChannels[channel].mSums[split];
          lanes[lane].mSum = acc[channel].mRead;
          lanes[lane].mSumStride = acc[channel].mStride;
          lanes[lane].mBand = add[channel].mRead;
          lanes[lane].mBandStride = add[channel].mStride;
          lanes[lane].mOut = result[channel].mWrite;
          lanes[lane].mOutStride = result[channel].mStride;
        }
        // Leaving the loop here keeps c at the refused pair, so the single-channel loop below
        // takes up that pair and the channels after it.
        if (!Algorithm::ProcessSumPairBlock(mSplits[allPass].mKernel, lanes[0], lanes[1], frames, path))
          break;
      }
    }
    // Null kernel and state ask for a plain addition, which is the case for the topmost band.
    for (; c < channels; ++c)
      Algorithm::ProcessSumBlock(hasAllPass ? &mSplits[allPass].mKernel : nullptr,
                                 hasAllPass ? &mChannels[c].mSums[split] : nullptr, acc[c].mRead, acc[c].mStride,
                                 add[c].mRead, add[c].mStride, result[c].mWrite, result[c].mStride, frames);
    return;
  }
  for (int i = 0; i < frames; ++i)
  {
    for (int c = 0; c < channels; ++c)
    {
      // Both sources are read before the output is written, so out may be the same stream as sum
      // or band.
      const double u = Algorithm::ProcessAllPassSample(mSplits[allPass].mKernel, mChannels[c].mSums[split],
                                                       static_cast<double>(*acc[c].mRead));
      const double v = Algorithm::FlushDenormal(static_cast<double>(*add[c].mRead) + u);
      *result[c].mWrite = Algorithm::FlushDenormal(static_cast<float>(v));
      acc[c].mRead += acc[c].mStride;
      add[c].mRead += add[c].mStride;
      result[c].mWrite += result[c].mStride;
    }
    StepGlide(allPass, orders, i);
  }
}

// Clears the history of one channel and leaves the shared split designs as they are. The run-ahead
// result is dropped even for an invalid channel, since one record covers all channels together.
void CCrossover::ResetCrossoverState(int channel) noexcept
{
  mRunAheadSplit = -1;
  if (channel < 0 || channel >= GetChannelsCount())
    return;
  CChannelState& state = mChannels[channel];
  for (Algorithm::CButterworthSplitState& split : state.mSplits)
    split.Clear();
  for (Algorithm::TBiquadCascadeState<double>& sum : state.mSums)
    sum.Clear();
}

// Limits the adapter to one band's part of each kind. Parameters follow the layout read by
// UpdateCrossover: with k = 3, band 2 starts at 8 * 2 + 4 = 20 and has 3 entries. The other kinds
// have no entries between the bands, so with 2 strings per band, band 2 starts at 4.
void CCrossover::SetBandWindows(CFilterPropertiesAdapter& adapter, int band) const noexcept
{
  const int k = GetBandInputsCount(band, kPropertyParams);
  adapter.SetChangeRange(kPropertyParams, (k + 5) * band + 4, k);
  for (int kind = kPropertyStrings; kind < kPropertyKindCount; ++kind)
  {
    const int n = GetBandInputsCount(band, kind);
    adapter.SetChangeRange(kind, n * band, n);
  }
}

// Returns a view of the block's changes with the same windows as SetBandWindows, or null without
// changes or for a band out of range. The view is a single member, so a call for another band
// redirects the pointer returned before; each must be used before the next call.
IConstFilterPropertiesVariations const* CCrossover::GetBandChanges(int band,
                                                                   IConstFilterPropertiesVariations const* changes) noexcept
{
  if (changes == nullptr || band < 0 || band >= mMaxBands)
    return nullptr;
  mBandChanges.Bind(*changes);
  const int k = GetBandInputsCount(band, kPropertyParams);
  mBandChanges.SetRange(kPropertyParams, (k + 5) * band + 4, k);
  for (int kind = kPropertyStrings; kind < kPropertyKindCount; ++kind)
  {
    const int n = GetBandInputsCount(band, kind);
    mBandChanges.SetRange(kind, n * band, n);
  }
  return &mBandChanges;
}

// Serves only the bands above the current count, so that their filters hold current values when
// they join. With 6 possible bands and 4 in use, these are bands 4 and 5. It relies on the
// mBandCount that UpdateCrossover sets, so it belongs after that call.
void CCrossover::ApplyBandParamChanges(IConstFilterProperties const& properties)
{
  for (int b = mBandCount; b < mMaxBands; ++b)
  {
    IFilter* filter = mBands[b].mFilter;
    if (filter == nullptr)
      continue;
    mBandProperties.Bind(properties);
    SetBandWindows(mBandProperties, b);
    filter->ApplyChanges(mBandProperties);
  }
}

// Lays the outputs of the bands end to end, including bands not in use, so that a band's position
// does not depend on the current band count. A band without a filter takes no room.
void CCrossover::GatherBandOutputs(Containers::IValueVector<double>& values, Containers::IValueVector<double>& values2,
                                   Containers::IValueVector<char const*>& strings)
{
  mCurvesDirty = true;
  int v = 0;
  int w = 0;
  int t = 0;
  for (int b = 0; b < mMaxBands; ++b)
  {
    IFilter const* filter = mBands[b].mFilter;
    if (filter == nullptr)
      continue;
    Containers::IConstValueVector<double> const& bandValues = filter->GetOutputParamValues();
    for (int i = 0; i < bandValues.GetCount(); ++i)
      if (v + i < values.GetCount())
        values.SetValue(v + i, bandValues.GetValue(i));
    // The offset grows by the band's full count even when the target is too short: two bands of 2
    // values written into room for 3 fill 0, 1 and 2, and the last value is dropped.
    v += bandValues.GetCount();
    Containers::IConstValueVector<double> const& bandValues2 = filter->GetOutputParamValues2();
    for (int i = 0; i < bandValues2.GetCount(); ++i)
      if (w + i < values2.GetCount())
        values2.SetValue(w + i, bandValues2.GetValue(i));
    w += bandValues2.GetCount();
    Containers::IConstValueVector<char const*> const& bandStrings = filter->GetOutputStrings();
    for (int i = 0; i < bandStrings.GetCount(); ++i)
      if (t + i < strings.GetCount())
        strings.SetValue(t + i, bandStrings.GetValue(i));
    t += bandStrings.GetCount();
  }
}

} // namespace DSP
} // namespace Audio
} // namespace Corvel
