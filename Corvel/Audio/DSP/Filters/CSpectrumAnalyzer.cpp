/*
 * Feeds the input channels, or their average, into spectrum analyzers and publishes an instant and
 * a maximum curve per channel. PreProcess pushes samples in, OnOutputValuesUpdated notes in
 * mCurvesUpdated which analyzers have new tables, and UpdateOutputCurves copies those tables into
 * the curves and marks them dirty. Callers read the curves through mCurveList, whose pointers
 * refer to this object's own curve vectors. OnInitialize fits the number of analyzers to the
 * inputs and reserves storage, and UpdateParams needs a sample rate before it can set them up.
 */
#include "Corvel/Audio/DSP/Filters/CSpectrumAnalyzer.h"

#include <cmath>
#include <cstdio>

#include "Corvel/Audio/DSP/IFilterPropertiesVariations.h"
#include "Corvel/DataModel/Objects/CCurveInfo.h"
#include "Corvel/DataModel/Objects/CParamInfo.h"
#include "Corvel/Math/CRandomGenerator.h"

namespace Corvel {
namespace Audio {
namespace DSP {
namespace Filters {

namespace {

using DataModel::Objects::CCurveInfo;
using DataModel::Objects::CParamInfo;
using DataModel::Objects::EParamType;
using DataModel::Objects::kParamTypeInteger;
using DataModel::Objects::kParamTypeReal;

typedef CoreUtilities::TDynamicCollection<CParamInfo, DataModel::Objects::IConstParamInfo,
                                          Containers::IConstVector<DataModel::Objects::IConstParamInfo>>
    CParamInfos;
typedef CoreUtilities::TDynamicCollection<CCurveInfo, DataModel::Objects::IConstCurveInfo,
                                          Containers::IConstVector<DataModel::Objects::IConstCurveInfo>>
    CCurveInfos;

// One row of the parameter table: ParamInfos publishes the limits and ParamValue enforces the same
// numbers.
struct CParamLayout
{
  EParamType mType;
  char const* mName;
  char const* mUnit;
  double mMinimum;
  double mMaximum;
  double mDefault;
  char const* mComment;
};

// The row order is the index that UpdateParams passes to ParamValue, from 0 for the precision to 6
// for the relative threshold. OnInitialize repeats the upper limits of the first two rows (10 and
// 200) when it reserves storage, so a wider range has to be changed there too.
const CParamLayout kParams[] = {
    {kParamTypeInteger, "Precision", "", 1.0, 10.0, 7.0, "Precision of the audio to frequencies transform."},
    {kParamTypeReal, "Speed", "%", 0.0, 200.0, 100.0, ""},
    {kParamTypeReal, "Attack", "ms", 0.0, 5000.0, 0.0, ""},
    {kParamTypeReal, "Release", "ms", 0.0, 5000.0, 300.0, ""},
    {kParamTypeReal, "Peak Reset", "dB/s", 0.0, 60.0, 0.0, ""},
    {kParamTypeReal, "Abs Threshold", "dB", -120.0, 0.0, -120.0, ""},
    {kParamTypeReal, "Rel Threshold", "%", 0.0, 100.0, 0.0, ""},
};
constexpr int kParamsCount = static_cast<int>(sizeof(kParams) / sizeof(kParams[0]));

// The seven parameter infos, built once per process and copied into every instance.
CParamInfos const& ParamInfos()
{
  // The lambda, called at once, lets the list be filled in a loop and still be const afterwards.
  static const CParamInfos infos = [] {
    CParamInfos list;
    list.SetSize(kParamsCount, true);
    for (int i = 0; i < kParamsCount; ++i)
      list.GetElement(i) = CParamInfo(kParams[i].mType, kParams[i].mName, kParams[i].mUnit, kParams[i].mComment,
                                      nullptr, nullptr, kParams[i].mMinimum, kParams[i].mMaximum,
                                      kParams[i].mDefault);
    return list;
  }();
  return infos;
}

CFilterProductInfo const& AnalyzerProductInfo()
{
  static const CFilterProductInfo info("Quorvane Audio", "Spectrum Analyzer", "1.0", "(c) Quorvane Audio",
                                       "Spectrum Analyzer", CFilterProductInfo::kDefaultCategory, "");
  return info;
}

// Parameter i of values limited to its range; its default when missing or not a number.
double ParamValue(Containers::IConstValueVector<double> const& values, int index)
{
  CParamLayout const& layout = kParams[index];
  if (index >= values.GetCount())
    return layout.mDefault;
  const double value = values.GetValue(index);
  // True just for NaN, which would otherwise pass both range comparisons below.
  if (value != value)
    return layout.mDefault;
  return value < layout.mMinimum ? layout.mMinimum : (value > layout.mMaximum ? layout.mMaximum : value);
}

// Bins lie sampleRate / frameLength Hz apart, so the rounded quotient is the bin nearest to the
// frequency, and the extra 1 counts bin 0. With a frame of 2048 at 48000 Hz, a limit of 10000 Hz
// would fall on bin 427 and give 428 bins.
int BinsCount(int frameLength, double sampleRate)
{
  return static_cast<int>(frameLength * CSpectrumAnalyzer::kAnalysedFrequency / sampleRate + 0.5) + 1;
}

// Grows the table and then restores its count, so its visible contents keep their size. This
// counts on the table keeping its storage when it shrinks.
void ReserveTable(CSpectrumAnalyzer::CTable& table, int bins)
{
  const int count = table.GetCount();
  if (count < bins)
  {
    table.SetCount(bins);
    table.SetCount(count);
  }
}

} // namespace

// A negative phase setting asks for a random one, which ResetChannels draws at the end; a setting
// of 1 or more becomes 1.
CSpectrumAnalyzer::CSpectrumAnalyzer(CSettings const& settings)
    : mSettings(settings), mSumming(false), mSumFactor(1.0f), mRandomPhase(settings.mPhase < 0.0),
      mPhase(settings.mPhase < 1.0 ? settings.mPhase : 1.0)
{
  // The channel count is clamped before anything is sized from it, as the analyzers, curves and
  // infos all follow this number.
  if (mSettings.mChannels < 0)
    mSettings.mChannels = 0;
  if (mSettings.mChannels > kMaxChannels)
    mSettings.mChannels = kMaxChannels;
  const int channels = mSettings.mChannels;
  mProcessInfo = CProcessInfo(channels, 0);
  // With one channel the sum is the channel itself, so the plain path is used.
  mSumming = mSettings.mSumChannels && channels != 1;
  mAnalyzers.resize(static_cast<std::size_t>(mSumming ? 1 : channels));
  for (CAnalyzer& analyzer : mAnalyzers)
    analyzer.SetPhase(mPhase);
  if (mSumming)
  {
    // Sized here so that PreProcess can use the cursors without allocating.
    mReadCursors.resize(static_cast<std::size_t>(channels));
    mSumFactor = channels > 0 ? 1.0f / static_cast<float>(channels) : 1.0f;
  }
  mInstantCurves.resize(static_cast<std::size_t>(channels));
  mMaxCurves.resize(static_cast<std::size_t>(channels));
  // Curves are interleaved as instant, then maximum: channel 1 has entries 2 and 3. The infos,
  // dirty flags and pointers share this order.
  mCurveList.SetSize(2 * channels, true);
  mCurvesDirty.SetSize(2 * channels, true);
  mCurvesUpdated.assign(mAnalyzers.size(), 0);

  SetInputParamInfos(ParamInfos());
  const CParamInfo gain(kParamTypeReal, "Gain", "dB", nullptr, nullptr, nullptr, mSettings.mFloor, 0.0,
                        mSettings.mFloor);
  const CParamInfo instantAxis(kParamTypeReal, "Frequency", "Hz", nullptr, nullptr, nullptr, mSettings.mMinFrequency,
                               mSettings.mMaxFrequency, mSettings.mMinFrequency);
  // The maximum curve has a fixed axis, while the instant curve takes its limits from the
  // settings.
  const CParamInfo maxAxis(kParamTypeReal, "Frequency", "Hz", nullptr, nullptr, nullptr, 10.0, 22000.0, 10.0);
  CCurveInfos curves;
  curves.SetSize(2 * channels, true);
  for (int c = 0; c < channels; ++c)
  {
    char instantName[64] = "Instant Spectrum";
    char maxName[64] = "Max Spectrum";
    if (channels > 1)
    {
      std::snprintf(instantName, sizeof(instantName), "Instant Spectrum(%d)", c + 1);
      std::snprintf(maxName, sizeof(maxName), "Max Spectrum(%d)", c + 1);
    }
    curves.GetElement(2 * c) = CCurveInfo(instantName, "", instantAxis, gain, nullptr);
    curves.GetElement(2 * c + 1) = CCurveInfo(maxName, "", maxAxis, gain, nullptr);
  }
  SetOutputCurveInfos(curves);
  ResetChannels();
}

// mCurveList is deliberately not copied, because its pointers would lead to the curves of the
// other object; ResetChannels fills it with pointers to the curves copied here. With a random
// phase, the clone also draws a new one.
CSpectrumAnalyzer::CSpectrumAnalyzer(CSpectrumAnalyzer const& other)
    : IFilter(), CBaseCoreDSPFilter(other), mSettings(other.mSettings), mProcessInfo(other.mProcessInfo),
      mAnalyzers(other.mAnalyzers), mSumming(other.mSumming), mReadCursors(other.mReadCursors),
      mSumFactor(other.mSumFactor), mRandomPhase(other.mRandomPhase), mPhase(other.mPhase),
      mInstantCurves(other.mInstantCurves), mMaxCurves(other.mMaxCurves), mCurvesDirty(other.mCurvesDirty),
      mCurvesUpdated(other.mCurvesUpdated)
{
  mCurveList.SetSize(2 * mSettings.mChannels, true);
  ResetChannels();
}

CSpectrumAnalyzer::~CSpectrumAnalyzer()
{
}

// The settings an analyzer needs besides those from UpdateParams. Both ResetChannels and
// OnInitialize apply them, the latter to analyzers it has just added.
void CSpectrumAnalyzer::Prepare(CAnalyzer& analyzer) const
{
  analyzer.SetFreeOnShrink(false);
  analyzer.SetFloor(kAnalyzerFloor);
  analyzer.SetPhase(mPhase);
}

// Connects the curve list to this object's curves and prepares the analyzers. The curve vectors
// must not be resized after this, or the stored pointers would dangle.
void CSpectrumAnalyzer::ResetChannels()
{
  const int channels = mSettings.mChannels;
  for (int c = 0; c < channels; ++c)
  {
    // When summing there is a single analyzer, so each channel shows curve 0.
    const int source = c < GetAnalyzersCount() ? c : 0;
    mCurveList.SetPointer(2 * c, &mInstantCurves[source]);
    mCurveList.SetPointer(2 * c + 1, &mMaxCurves[source]);
  }
  if (mRandomPhase)
  {
    Math::CRandomGenerator random;
    random.Seed();
    // Drawn once per instance and stored, so its analyzers share the phase.
    mPhase = static_cast<double>(random.GetFloat(0.0f, 1.0f));
  }
  for (CAnalyzer& analyzer : mAnalyzers)
    Prepare(analyzer);
}

IFilter* CSpectrumAnalyzer::Clone() const
{
  return new CSpectrumAnalyzer(*this);
}

IConstFilterProductInfo const& CSpectrumAnalyzer::GetProductInfo() const
{
  return AnalyzerProductInfo();
}

IProcessInfo const& CSpectrumAnalyzer::GetProcessInfo() const
{
  return mProcessInfo;
}

// Takes the longer of release and peak fall, plus two frames. The first analyzer can stand for the
// rest, as UpdateParams sets them up alike. With a floor of -120 dB, a release of 14400 samples
// gives 0.05 * 120 * 14400 = 86400.
int CSpectrumAnalyzer::GetTailLength() const
{
  if (mAnalyzers.empty())
    return 0;
  CAnalyzer const& analyzer = mAnalyzers[0];
  const double floor = std::fabs(analyzer.GetFloor());
  const int release = static_cast<int>(0.05 * floor * analyzer.GetReleaseTime());
  // The decay is in dB per sample: 60 dB/s at 48000 Hz is 0.00125, so 120 dB take 96000 samples. A
  // decay near zero counts as no fall, which also avoids dividing by zero.
  const int fall = analyzer.GetPeakDecay() > 1.0e-5 ? static_cast<int>(floor / analyzer.GetPeakDecay()) : 0;
  return (release > fall ? release : fall) + 2 * analyzer.GetFrameLength();
}

// Copies the tables of flagged analyzers alone, so unchanged curves are neither copied nor
// reported as dirty.
void CSpectrumAnalyzer::UpdateOutputCurves()
{
  for (int i = 0; i < GetAnalyzersCount() && i < mSettings.mChannels; ++i)
  {
    if (mCurvesUpdated[i] == 0)
      continue;
    mCurvesUpdated[i] = 0;
    mInstantCurves[i].GetTable() = mAnalyzers[i].GetInstantTable();
    mMaxCurves[i].GetTable() = mAnalyzers[i].GetMaxTable();
    mCurvesDirty.GetItem(2 * i).SetDirty();
    mCurvesDirty.GetItem(2 * i + 1).SetDirty();
  }
  // The other channels show the curve of channel 0 when summing, so its dirty state is passed on
  // to them, first for the instant curve (kind 0), then for the maximum (kind 1).
  if (mSumming && mSettings.mChannels > 0)
  {
    for (int kind = 0; kind < 2; ++kind)
      if (mCurvesDirty.GetItem(kind).IsDirty())
        for (int c = 1; c < mSettings.mChannels; ++c)
          mCurvesDirty.GetItem(2 * c + kind).SetDirty();
  }
}

Containers::IConstValueVector<Math::IFunction const&> const& CSpectrumAnalyzer::GetOutputCurves() const
{
  return mCurveList;
}

Containers::IVector<Core::IDirty>& CSpectrumAnalyzer::GetOutputCurvesDirty()
{
  return mCurvesDirty;
}

// Picks a power of two near 2^(precision + 4) samples, scaled with the rate so that a frame lasts
// about as long at any rate. Precision 7 means 2048 at 44100 Hz. At 48000 Hz the scaled length is
// 2229, which goes back to 2048; at 96000 Hz it is 4458 and gives 4096, each before the final
// limits.
int CSpectrumAnalyzer::GetFrameLength(double precision, double sampleRate)
{
  if (precision != precision || precision < 1.0)
    precision = 1.0;
  if (precision > 10.0)
    precision = 10.0;
  // Fractions are dropped, so a precision of 7.9 works as 7.
  const int p = static_cast<int>(precision);
  double scaled = std::ldexp(1.0, p + 4) * sampleRate * (1.0 / 44100.0) + 0.5;
  // Also catches NaN, so that the conversion to int below is defined.
  if (!(scaled > 0.0))
    scaled = 0.0;
  // Besides fitting an int, this keeps above from overflowing in the loop: 2^30 itself is a power
  // of two and takes the short branch.
  if (scaled > static_cast<double>(1 << 30))
    scaled = static_cast<double>(1 << 30);
  const int r = static_cast<int>(scaled);
  int length = 0;
  if (r >= 2 && (r & (r - 1)) == 0)
  {
    length = r;
  }
  else
  {
    int above = 1;
    while (above <= r)
      above <<= 1;
    const int below = above / 2;
    // Chooses the nearer power by comparing with the midpoint; between 2048 and 4096 that is 3072,
    // and a tie goes down.
    length = (below + above) / 2 < r ? above : below;
  }
  if (length < kMinFrameLength)
    length = kMinFrameLength;
  if (length > kMaxFrameLength)
    length = kMaxFrameLength;
  return length;
}

// The factor runs from 1 at 0 % to 20 at 200 %. A frame of 16384 at 200 % and 48000 Hz gives 16384
// * 20 / 48000 = 6.83, rounded to 7, while 2048 at 100 % gives 0.45 and is raised to 1.
int CSpectrumAnalyzer::GetFramesCount(int frameLength, double speed, double sampleRate)
{
  if (!(sampleRate > 0.0))
    return 1;
  const double x = frameLength * (0.095 * speed + 1.0) / sampleRate;
  return x >= 1.0 ? static_cast<int>(x + 0.5) : 1;
}

// Turns the values into the analyzers' units: times become samples (300 ms at 48000 Hz is 14400)
// and dB per second becomes dB per sample. Without a sample rate the previous setup stays.
void CSpectrumAnalyzer::UpdateParams(Containers::IConstValueVector<double> const& values)
{
  const double sampleRate = GetSampleRate();
  if (sampleRate == 0.0)
    return;
  const int frameLength = GetFrameLength(ParamValue(values, 0), sampleRate);
  const int frames = GetFramesCount(frameLength, ParamValue(values, 1), sampleRate);
  const double attack = ParamValue(values, 2) * 0.001 * sampleRate;
  const double release = ParamValue(values, 3) * 0.001 * sampleRate;
  const double peakDecay = ParamValue(values, 4) / sampleRate;
  // The factor 2 makes this a power and not an amplitude: -120 dB gives 10^-12.
  const double absoluteThreshold = std::pow(10.0, 2.0 * ParamValue(values, 5) * 0.05);
  const double relativeThreshold = ParamValue(values, 6) * 0.01;
  for (CAnalyzer& analyzer : mAnalyzers)
  {
    analyzer.Setup(frameLength, frames, sampleRate, attack, release, kAnalysedFrequency);
    analyzer.SetAbsoluteThreshold(absoluteThreshold);
    analyzer.SetRelativeThreshold(relativeThreshold);
    analyzer.SetPeakDecay(peakDecay);
  }
}

void CSpectrumAnalyzer::SkipSamples(int count) noexcept
{
  for (CAnalyzer& analyzer : mAnalyzers)
    analyzer.SkipSamples(count);
}

// Sets a flag and leaves copying to UpdateOutputCurves; a flag that is still pending is kept when
// there is nothing new.
void CSpectrumAnalyzer::OnOutputValuesUpdated()
{
  for (int i = 0; i < GetAnalyzersCount(); ++i)
    if (mAnalyzers[i].UpdateOutput())
      mCurvesUpdated[i] = 1;
}

// Without summing, fits the analyzers to the channels that really arrive, up to the configured
// count. The curves stay as they are, so the pointers in mCurveList remain valid.
void CSpectrumAnalyzer::OnInitialize(CFilterSetup const&)
{
  if (!mSumming)
  {
    int count = GetInputChannels();
    if (count > mSettings.mChannels)
      count = mSettings.mChannels;
    if (count < 0)
      count = 0;
    const std::size_t oldCount = mAnalyzers.size();
    mAnalyzers.resize(static_cast<std::size_t>(count));
    // Analyzers that existed before keep their settings; the added ones start without floor and
    // phase settings from this class.
    for (std::size_t i = oldCount; i < mAnalyzers.size(); ++i)
      Prepare(mAnalyzers[i]);
    // Must match the number of analyzers, as the flags are indexed alike; pending updates are
    // dropped.
    mCurvesUpdated.assign(mAnalyzers.size(), 0);
  }
  // Room for the largest sizes the parameters can ask for at this rate.
  const double sampleRate = GetSampleRate();
  if (sampleRate > 0.0)
  {
    // Uses the upper limits of precision and speed, because both the frame length and the number
    // of frames grow with them.
    const int frameLength = GetFrameLength(10.0, sampleRate);
    const int frames = GetFramesCount(frameLength, 200.0, sampleRate);
    const int bins = BinsCount(frameLength, sampleRate);
    for (CAnalyzer& analyzer : mAnalyzers)
      analyzer.Reserve(frameLength, frames, bins);
    for (CCurve& curve : mInstantCurves)
      ReserveTable(curve.GetTable(), bins);
    for (CCurve& curve : mMaxCurves)
      ReserveTable(curve.GetTable(), bins);
  }
}

void CSpectrumAnalyzer::ResetState() noexcept
{
  for (CAnalyzer& analyzer : mAnalyzers)
    analyzer.Restart();
}

// Only reads the inputs. The parameter changes frame the block: the start values apply before the
// first sample and the end values after the last.
void CSpectrumAnalyzer::PreProcess(Containers::IVector<IAudioStream>& inputs, Containers::IVector<IAudioStream>&,
                                   int sampleCount, IConstFilterPropertiesVariations const* changes) noexcept
{
  // Summing has one analyzer but reads each configured channel, hence the second condition.
  if (inputs.GetCount() < GetAnalyzersCount() || (mSumming && inputs.GetCount() < mSettings.mChannels))
    return;
  if (changes != nullptr)
    ApplyChanges(changes->GetStartValues());
  if (!mSumming)
  {
    for (int i = 0; i < GetAnalyzersCount(); ++i)
    {
      IAudioStream const& stream = inputs.GetItem(i);
      float const* data = stream.GetConstData();
      const int stride = stream.GetStride();
      // A missing stream counts as empty and a longer one is cut to the block.
      const int available = data != nullptr ? (stream.GetLength() < sampleCount ? stream.GetLength() : sampleCount) : 0;
      CAnalyzer& analyzer = mAnalyzers[i];
      // The samples the stream holds, then silence for the rest of the block.
      analyzer.ProcessBlock(data, stride, available);
      // The silence keeps the analyzers in step: with a block of 512 and a stream of 300 samples,
      // 212 more follow, so each advances by 512.
      analyzer.ProcessBlock(nullptr, 1, sampleCount - available);
    }
  }
  else if (!mAnalyzers.empty())
  {
    const int channels = mSettings.mChannels;
    CReadCursor* cursors = mReadCursors.data();
    for (int c = 0; c < channels; ++c)
    {
      IAudioStream const& stream = inputs.GetItem(c);
      cursors[c].mRead = stream.GetConstData();
      cursors[c].mStride = stream.GetStride();
      cursors[c].mAvailable = cursors[c].mRead != nullptr ? stream.GetLength() : 0;
    }
    CAnalyzer& analyzer = mAnalyzers[0];
    for (int n = 0; n < sampleCount; ++n)
    {
      float sum = 0.0f;
      for (int c = 0; c < channels; ++c)
      {
        CReadCursor& cursor = cursors[c];
        // A channel that has run out adds nothing, but the factor still divides by the full
        // channel count. Samples of 0.8 and 0.4 average to 0.6; once the second channel has ended,
        // 0.8 alone gives 0.4.
        if (n < cursor.mAvailable)
        {
          sum += *cursor.mRead;
          cursor.mRead += cursor.mStride;
        }
      }
      analyzer.ProcessSample(sum * mSumFactor);
    }
  }
  if (changes != nullptr)
    ApplyChanges(changes->GetEndValues());
}

} // namespace Filters
} // namespace DSP
} // namespace Audio
} // namespace Corvel
