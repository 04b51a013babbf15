/*
 * Assembles the single-channel chain and holds the tail and configuration helpers that the stereo
 * build calls too. Both constructors set up the members first and then run Init, which adds them
 * in signal order and exposes parts of each one straight after adding it. Moving a Map call past
 * the next AddFilter would make it act on another filter.
 */
#include "PluginsFilters/TolvaneMixer/CTolvaneMixer.h"

#include "Corvel/Audio/DSP/CFilterProductInfo.h"
#include "PluginsFilters/TolvaneMixer/TolvaneMixerProduct.h"

namespace PluginsFilters {

using namespace Corvel::Audio::DSP;

namespace {

// Peak meter input "Max Peak Reset".
constexpr int kMeterMaxPeakReset = 6;

IConstFilterProductInfo const& GetMonoProductInfo()
{
  static const CFilterProductInfo info(kTolvaneManufacturer, "Tolvane Mixer", "2.0", kTolvaneCopyright,
                                       "Spectrum Shaper", 13, "");
  return info;
}

} // namespace

// Takes the maximum, not the sum: item tails of 100, 4800 and 0 give 4800.
int GetLongestItemTail(CAggregateFilter const& chain)
{
  int tail = 0;
  for (int i = 0; i < chain.GetItemsCount(); ++i)
  {
    IFilter const* filter = chain.GetFilter(i);
    if (filter == nullptr)
      continue;
    const int itemTail = filter->GetTailLength();
    // A negative tail ends the search at once, since no later item could make the result finite.
    if (itemTail < 0)
      return -1;
    if (itemTail > tail)
      tail = itemTail;
  }
  return tail;
}

Filters::CSpectrumAnalyzer::CSettings GetTolvaneAnalyzerSettings(int channels)
{
  Filters::CSpectrumAnalyzer::CSettings settings;
  settings.mChannels = channels;
  settings.mMinFrequency = 20.0;
  settings.mMaxFrequency = 22000.0;
  settings.mFloor = -120.0;
  settings.mSumChannels = false;
  settings.mPhase = -1.0;
  return settings;
}

// Only the total curve list differs between the builds. With 7 bands of one curve each, {0} gives
// the mono core 7 + 1 = 8 curves and {1, 2} gives the stereo core 7 + 2 = 9.
CMultibandConfig GetTolvaneMultibandConfig(std::vector<int> const& totalCurveIndices)
{
  CMultibandConfig config;
  config.bandCurveIndices = {0};
  config.totalCurveIndices = totalCurveIndices;
  config.minFrequency = 20.0;
  config.maxFrequency = 22000.0;
  config.slopeCount = 16;
  config.defaultSlope = 4;
  config.bandCount = 7;
  return config;
}

CTolvaneMixer::CTolvaneMixer()
    : CFilterChain(4), mCore(GetTolvaneMultibandConfig({0})), mAnalyzer(GetTolvaneAnalyzerSettings(1)),
      mGain(1, -60.0, 60.0, "%+.2f"), mPeakMeter(1, -60.0, 0.0, 10.0, false)
{
  Init();
}

// The gain is built with the same arguments as in the default constructor, not taken from other.
CTolvaneMixer::CTolvaneMixer(CTolvaneMixer const& other)
    : IFilter(), IFilterUpkeep(), CFilterChain(4), mCore(other.mCore), mAnalyzer(other.mAnalyzer), mGain(1, -60.0, 60.0, "%+.2f"),
      mPeakMeter(other.mPeakMeter)
{
  Init();
}

CTolvaneMixer::~CTolvaneMixer() {}

IFilter* CTolvaneMixer::Clone() const
{
  return new CTolvaneMixer(*this);
}

int CTolvaneMixer::GetTailLength() const
{
  return GetLongestItemTail(*this);
}

void CTolvaneMixer::Init()
{
  SetProductInfo(GetMonoProductInfo());
  AddFilter(&mCore, 0);
  MapInputParams();
  MapCustomProperties();
  MapOutputParams();
  MapOutputCurves();
  AddFilter(&mGain, 0);
  MapInputParam(0);
  // The meter follows the gain, so its readings include the output gain.
  AddFilter(&mPeakMeter, 0);
  MapInputParam(kMeterMaxPeakReset);
  MapOutputParam(Filters::CPeakMeter::kPeak);
  MapOutputParam(Filters::CPeakMeter::kPeakHold);
  MapOutputParam(Filters::CPeakMeter::kPeakMax);
  AddFilter(&mAnalyzer, 0);
  AddBypassParam("Analysis", true);
  MapOutputCurve(0);
  SetProcessInfo(mCore.GetProcessInfo());
}

} // namespace PluginsFilters
