/*
 * Builds the dual mixer as a chain of five filters that are members of the object itself. Both
 * constructors end in Init, which registers the members and maps their parameters, meters and
 * curves; the order of its calls sets the chain's processing order and its parameter numbering.
 */
#include "PluginsFilters/TolvaneMixer/CDualTolvaneMixer.h"

#include "Corvel/Audio/DSP/CFilterProductInfo.h"
#include "PluginsFilters/TolvaneMixer/CTolvaneMixer.h"
#include "PluginsFilters/TolvaneMixer/TolvaneMixerProduct.h"

namespace PluginsFilters {

using namespace Corvel::Audio::DSP;

namespace {

IConstFilterProductInfo const& GetDualProductInfo()
{
  static const CFilterProductInfo info(kTolvaneManufacturer, "Tolvane Mixer", "2.0", kTolvaneCopyright,
                                       "Dual Channels Spectrum Shaper", 13, "");
  return info;
}

} // namespace

CDualTolvaneMixer::CDualTolvaneMixer()
    : CFilterChain(5), mCore(GetTolvaneMultibandConfig({1, 2})), mAnalyzer(GetTolvaneAnalyzerSettings(2))
{
  Init();
}

// The chain base is built anew, because Init registers this object's own members by address.
CDualTolvaneMixer::CDualTolvaneMixer(CDualTolvaneMixer const& other)
    : IFilter(), IFilterUpkeep(), CFilterChain(5), mCore(other.mCore), mAnalyzer(other.mAnalyzer)
{
  Init();
}

CDualTolvaneMixer::~CDualTolvaneMixer() {}

IFilter* CDualTolvaneMixer::Clone() const
{
  return new CDualTolvaneMixer(*this);
}

int CDualTolvaneMixer::GetTailLength() const
{
  return GetLongestItemTail(*this);
}

void CDualTolvaneMixer::Init()
{
  SetProductInfo(GetDualProductInfo());
  AddFilter(&mEncoder, 0);
  mMSParamIndex = AddBypassParam("M/S", false);
  AddFilter(&mCore, 0);
  MapInputParams();
  MapCustomProperties();
  MapOutputParams();
  MapOutputCurves();
  AddFilter(&mGlobalChannel, 0);
  // The inputs are numbered as they are added: M/S is 0, the core takes 1 to 83, this channel 84
  // to 90, and Analysis is 91.
  MapInputParams();
  MapOutputParams();
  AddFilter(&mAnalyzer, 0);
  AddBypassParam("Analysis", true);
  MapOutputCurve(0);
  MapOutputCurve(2);
  AddFilter(&mDecoder, 0);
  // The decoder shares the encoder's switch, since running just one of them would leave the
  // outputs in the wrong form.
  BindBypassParam(mMSParamIndex);
  SetProcessInfo(mCore.GetProcessInfo());
  // "M/S" starts off: the coders start bypassed instead of fading out over the first blocks.
  for (int item : {0, GetItemsCount() - 1})
    if (GetItem(item).mBypassManager != nullptr)
    {
      GetItem(item).mBypassManager->SetBypassed(true);
      GetItem(item).mBypassManager->ResetRamp();
    }
}

} // namespace PluginsFilters
