/*
 * Wires the two-channel chain out of the object's own member filters. Both constructors end in
 * Init, so a copy is connected to its own core, channel and analyser instead of those of its
 * source. Inside Init the order of calls matters: the Map calls after an AddFilter expose parts of
 * the filter just added.
 */
#include "PluginsFilters/TolvaneMixer/CStereoTolvaneMixer.h"

#include "Corvel/Audio/DSP/CFilterProductInfo.h"
#include "Corvel/DataModel/Objects/CParamInfo.h"
#include "PluginsFilters/TolvaneMixer/CTolvaneMixer.h"
#include "PluginsFilters/TolvaneMixer/TolvaneMixerProduct.h"

namespace PluginsFilters {

using namespace Corvel::Audio::DSP;

namespace {

IConstFilterProductInfo const& GetStereoProductInfo()
{
  static const CFilterProductInfo info(kTolvaneManufacturer, "Tolvane Mixer", "2.0", kTolvaneCopyright,
                                       "Spectrum Shaper", 13, "");
  return info;
}

} // namespace

CStereoTolvaneMixer::CStereoTolvaneMixer()
    : CFilterChain(3), mCore(GetTolvaneMultibandConfig({1, 2})), mAnalyzer(GetTolvaneAnalyzerSettings(2))
{
  Init();
}

// IFilter and IFilterUpkeep are virtual bases, so this most derived class has to construct them
// itself.
CStereoTolvaneMixer::CStereoTolvaneMixer(CStereoTolvaneMixer const& other)
    : IFilter(), IFilterUpkeep(), CFilterChain(3), mCore(other.mCore), mAnalyzer(other.mAnalyzer)
{
  Init();
}

CStereoTolvaneMixer::~CStereoTolvaneMixer() {}

IFilter* CStereoTolvaneMixer::Clone() const
{
  return new CStereoTolvaneMixer(*this);
}

int CStereoTolvaneMixer::GetTailLength() const
{
  return GetLongestItemTail(*this);
}

void CStereoTolvaneMixer::Init()
{
  using namespace Corvel::DataModel::Objects;
  SetProductInfo(GetStereoProductInfo());
  AddFilter(&mCore, 0);
  MapInputParams();
  MapCustomProperties();
  MapOutputParams();
  MapOutputCurves();
  AddFilter(&mGlobalChannel, 0);
  MapInputParam(CStereoMixerChannel::kParamGain);
  // The global spread only narrows: -100 .. 0 % of the band channels' range.
  const CParamInfo spread(kParamTypeReal, "Spread", "%", "", nullptr, nullptr, -100.0, 0.0, 0.0);
  // Replaces the channel's own description of the spread; the default 0 is the upper end and
  // leaves the image unchanged.
  MapInputParam(CStereoMixerChannel::kParamSpread, &spread);
  MapInputParam(CStereoMixerChannel::kParamResetMax);
  MapOutputParams();
  AddFilter(&mAnalyzer, 0);
  AddBypassParam("Analysis", true);
  // Curves 0 and 2 are the instant spectra of the two channels; index 1 is not exposed.
  MapOutputCurve(0);
  MapOutputCurve(2);
  SetProcessInfo(mCore.GetProcessInfo());
}

} // namespace PluginsFilters
