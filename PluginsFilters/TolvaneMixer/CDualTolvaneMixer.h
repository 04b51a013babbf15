#pragma once
// CDualTolvaneMixer: the dual build's whole DSP, a filter chain of
//
//   M/S encoder -> multiband core -> global channel -> spectrum analyser -> M/S decoder
//
// The "M/S" switch (input 0, off by default) runs the encoder and the decoder together; "Analysis" (the
// last input, on by default) runs the analyser. Between them: the core's 83 inputs and the global dual
// channel's 7. Outputs: the core's 42 meters and the global channel's 6; curves: the core's 9 and the
// analyser's instant spectra of both channels.

#include "Corvel/Audio/DSP/CFilterChain.h"
#include "Corvel/Audio/DSP/IFilterUpkeep.h"
#include "Corvel/Audio/DSP/Filters/CSpectrumAnalyzer.h"
#include "PluginsFilters/TolvaneMixer/CDualMixerChannel.h"
#include "PluginsFilters/TolvaneMixer/CMSDecoder.h"
#include "PluginsFilters/TolvaneMixer/CMSEncoder.h"
#include "PluginsFilters/TolvaneMixer/TTolvaneMixerCore.h"

namespace PluginsFilters {

class CDualTolvaneMixer : public Corvel::Audio::DSP::CFilterChain, public virtual Corvel::Audio::DSP::IFilterUpkeep
{
public:
  typedef TTolvaneMixerCore<CDualMixerChannel> CCore;

  CDualTolvaneMixer();
  // Copies the core and the analyser; the global channel, the coders and the chain's own values start at
  // their defaults.
  CDualTolvaneMixer(CDualTolvaneMixer const& other);
  CDualTolvaneMixer& operator=(CDualTolvaneMixer const&) = delete;
  ~CDualTolvaneMixer() override;

  Corvel::Audio::DSP::IFilter* Clone() const override;
  // The core's upkeep (its slots' resets and room for their latency).
  bool IsUpkeepDue() const noexcept override { return mCore.IsUpkeepDue(); }
  void Upkeep() override { mCore.Upkeep(); }
  int GetTailLength() const override;

  CCore& GetCore() { return mCore; }
  CDualMixerChannel& GetGlobalChannel() { return mGlobalChannel; }
  // The chain's input index of "M/S".
  int GetMSParamIndex() const { return mMSParamIndex; }

private:
  void Init();

  CCore mCore;
  CDualMixerChannel mGlobalChannel;
  Corvel::Audio::DSP::Filters::CSpectrumAnalyzer mAnalyzer;
  Corvel::Audio::DSP::Filters::CMSEncoder mEncoder;
  Corvel::Audio::DSP::Filters::CMSDecoder mDecoder;
  int mMSParamIndex = -1;
};

} // namespace PluginsFilters
