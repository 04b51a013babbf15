#pragma once
// CStereoTolvaneMixer: the stereo build's whole DSP, a filter chain of
//
//   multiband core -> global channel -> spectrum analyser
//
// exposing the core's 62 inputs, the global stereo channel's "Gain", its spread as "Spread" limited to
// -100 .. 0 %, its "Reset Max", and "Analysis" (on by default); the core's 42 meters and the global
// channel's 6; the core's 9 curves and the analyser's instant spectra of both channels.

#include "Corvel/Audio/DSP/CFilterChain.h"
#include "Corvel/Audio/DSP/IFilterUpkeep.h"
#include "Corvel/Audio/DSP/Filters/CSpectrumAnalyzer.h"
#include "PluginsFilters/TolvaneMixer/CStereoMixerChannel.h"
#include "PluginsFilters/TolvaneMixer/TTolvaneMixerCore.h"

namespace PluginsFilters {

class CStereoTolvaneMixer : public Corvel::Audio::DSP::CFilterChain, public virtual Corvel::Audio::DSP::IFilterUpkeep
{
public:
  typedef TTolvaneMixerCore<CStereoMixerChannel> CCore;

  CStereoTolvaneMixer();
  // Copies the core and the analyser; the global channel and the chain's own values start at their
  // defaults.
  CStereoTolvaneMixer(CStereoTolvaneMixer const& other);
  CStereoTolvaneMixer& operator=(CStereoTolvaneMixer const&) = delete;
  ~CStereoTolvaneMixer() override;

  Corvel::Audio::DSP::IFilter* Clone() const override;
  // The core's upkeep (its slots' resets and room for their latency).
  bool IsUpkeepDue() const noexcept override { return mCore.IsUpkeepDue(); }
  void Upkeep() override { mCore.Upkeep(); }
  int GetTailLength() const override;

  CCore& GetCore() { return mCore; }
  CStereoMixerChannel& GetGlobalChannel() { return mGlobalChannel; }

private:
  void Init();

  CCore mCore;
  CStereoMixerChannel mGlobalChannel;
  Corvel::Audio::DSP::Filters::CSpectrumAnalyzer mAnalyzer;
};

} // namespace PluginsFilters
