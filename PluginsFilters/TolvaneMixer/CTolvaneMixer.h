#pragma once
// CTolvaneMixer: the mono build's whole DSP, a filter chain of
//
//   multiband core -> output gain -> peak meter -> spectrum analyser
//
// exposing, in host order: the core's 48 inputs, "Gain", "Max Peak Reset" and "Analysis" (the analyser's
// bypass switch, on by default); the core's 21 meters and the meter's "Peak", "Peak Hold", "Peak Max"; the
// core's 8 curves and the analyser's "Instant Spectrum"; the core's 28 plug-in slots.

#include "Corvel/Audio/DSP/CFilterChain.h"
#include "Corvel/Audio/DSP/IFilterUpkeep.h"
#include "Corvel/Audio/DSP/Filters/CGain.h"
#include "Corvel/Audio/DSP/Filters/CPeakMeter.h"
#include "Corvel/Audio/DSP/Filters/CSpectrumAnalyzer.h"
#include "PluginsFilters/TolvaneMixer/CMixerChannel.h"
#include "PluginsFilters/TolvaneMixer/TTolvaneMixerCore.h"

namespace PluginsFilters {

class CTolvaneMixer : public Corvel::Audio::DSP::CFilterChain, public virtual Corvel::Audio::DSP::IFilterUpkeep
{
public:
  typedef TTolvaneMixerCore<CMixerChannel> CCore;

  CTolvaneMixer();
  // Copies the core, the analyser and the peak meter; the output gain and the chain's own values
  // ("Analysis") start at their defaults.
  CTolvaneMixer(CTolvaneMixer const& other);
  CTolvaneMixer& operator=(CTolvaneMixer const&) = delete;
  ~CTolvaneMixer() override;

  Corvel::Audio::DSP::IFilter* Clone() const override;
  // The core's upkeep (its slots' resets and room for their latency).
  bool IsUpkeepDue() const noexcept override { return mCore.IsUpkeepDue(); }
  void Upkeep() override { mCore.Upkeep(); }
  // The longest tail of the items; -1 as soon as one is unending.
  int GetTailLength() const override;

  CCore& GetCore() { return mCore; }
  CCore const& GetCore() const { return mCore; }

private:
  void Init();

  CCore mCore;
  Corvel::Audio::DSP::Filters::CSpectrumAnalyzer mAnalyzer;
  Corvel::Audio::DSP::Filters::CGain mGain;
  Corvel::Audio::DSP::Filters::CPeakMeter mPeakMeter;
};

// The longest tail of a chain's items; -1 when one is unending, 0 without items.
int GetLongestItemTail(Corvel::Audio::DSP::CAggregateFilter const& chain);
// The analyser settings of the builds: channels, 20 .. 22000 Hz, floor -120 dB, no mixing, phase -1.
Corvel::Audio::DSP::Filters::CSpectrumAnalyzer::CSettings GetTolvaneAnalyzerSettings(int channels);
// The multiband configuration of the builds: 7 bands, 16 slopes (default 4), 20 .. 22000 Hz, band curve
// list {0} and the given total curve list.
Corvel::Audio::DSP::CMultibandConfig GetTolvaneMultibandConfig(std::vector<int> const& totalCurveIndices);

} // namespace PluginsFilters
