#pragma once
// What the three mixer channels share: their info tables, the slot chain around the gain stage, the work
// streams, the tail, latency and meter conversions. Included by the channels' sources only.

#include <cmath>

#include "Corvel/Audio/DSP/CAutoAudioIOMapper.h"
#include "Corvel/Audio/DSP/CDelayCompensator.h"
#include "Corvel/Audio/DSP/CDynamicAudioStream.h"
#include "Corvel/Audio/DSP/CProcessInfo.h"
#include "Corvel/Audio/DSP/IFilter.h"
#include "Corvel/Audio/DSP/IFilterProperties.h"
#include "Corvel/Audio/DSP/StreamFunctions.h"
#include "Corvel/Containers/TVectorMapper.h"
#include "Corvel/CoreUtilities/TDynamicCollection.h"
#include "Corvel/DataModel/Objects/CCurveInfo.h"
#include "Corvel/DataModel/Objects/CCustomPropertyInfo.h"
#include "Corvel/DataModel/Objects/CParamInfo.h"
#include "PluginsFilters/TolvaneMixer/CPeakFollower.h"
#include "PluginsFilters/TolvaneMixer/CPluginSlot.h"

namespace PluginsFilters {
namespace Private {

typedef Corvel::CoreUtilities::TDynamicCollection<Corvel::Audio::DSP::CDynamicAudioStream,
                                                 Corvel::Audio::DSP::IAudioStream>
    CWorkStreams;
typedef Corvel::Containers::TVectorMapper<Corvel::Audio::DSP::IAudioStream> COutputStreamMap;
typedef Corvel::CoreUtilities::TDynamicCollection<Corvel::DataModel::Objects::CCustomPropertyInfo,
                                                 Corvel::DataModel::Objects::IConstCustomPropertyInfo>
    CSlotInfos;

constexpr int kSlotsCount = 4;
// Work stream room when the set-up record gives no block size.
constexpr int kDefaultBlockSize = 256;

char const* CopyrightLine();
// "Stereo SC" (4 in, 2 out; main and "Side Chain" buses of two) and "Stereo" (2 / 2): the dual and stereo
// channels' configurations.
Corvel::Audio::DSP::CProcessInfo const& StereoChannelProcessInfo();

// Parameter descriptions.
Corvel::DataModel::Objects::CParamInfo GainParamInfo(char const* name);
Corvel::DataModel::Objects::CParamInfo PercentParamInfo(char const* name, double defaultValue);
Corvel::DataModel::Objects::CParamInfo MuteParamInfo(char const* name);
Corvel::DataModel::Objects::CParamInfo ResetMaxParamInfo();
// A meter output: real, "dB", -60 .. maximum, default -60 (the floor: no signal yet), "%+.1f".
Corvel::DataModel::Objects::CParamInfo MeterParamInfo(char const* name, double maximum);
// "Frequency Response (Gain)" and its numbered siblings: x 20 .. 22000 Hz, y 0.001 .. 1000 ("dB").
Corvel::DataModel::Objects::CCurveInfo GainCurveInfo(char const* name);

// The four "Audio Plug-in Slot" infos of channels with channels inputs and outputs (1 or 2), shared.
CSlotInfos const& SlotInfos(int channels);
// The automatic I/O mapper of such channels, shared.
Corvel::Audio::DSP::CAutoAudioIOMapper const& SlotMapper(int channels);

// Limits a value to [minimum, maximum]; returns false, leaving value alone, when candidate is not finite.
inline bool TakeFinite(double candidate, double minimum, double maximum, double& value)
{
  if (!std::isfinite(candidate))
    return false;
  value = candidate < minimum ? minimum : (candidate > maximum ? maximum : candidate);
  return true;
}

inline double Limit(double value, double minimum, double maximum)
{
  return value < minimum ? minimum : (value > maximum ? maximum : value);
}

// A per-sample variation taken as is when finite, else 0.
inline double FiniteOrZero(double value)
{
  return std::isfinite(value) ? value : 0.0;
}

// 10^(dB / 20) in double precision, through exp (cheaper than pow; a block with a ramp takes two).
inline double DecibelsToFactor(double decibels)
{
  return std::exp(decibels * (2.302585092994046 / 20.0));
}

// The factor of a ramp's per-sample step in dB, as DecibelsToFactor rounded to float. Steps up to about
// 0.54 dB (an exponent up to 1/16) take a degree-8 polynomial in double (off by a few units in the double's
// last place, so the float is the same but for near-ties): no call per ramp block. Larger steps use exp.
inline float RampStepFactor(double decibels)
{
  const double x = decibels * (2.302585092994046 / 20.0);
  if (!(std::fabs(x) <= 0.0625))
    return static_cast<float>(std::exp(x));
  const double x2 = x * x;
  const double x4 = x2 * x2;
  const double low = (1.0 + x) + x2 * (1.0 / 2.0 + x * (1.0 / 6.0));
  const double high = (1.0 / 24.0 + x * (1.0 / 120.0)) + x2 * (1.0 / 720.0 + x * (1.0 / 5040.0));
  return static_cast<float>(low + x4 * (high + x4 * (1.0 / 40320.0)));
}

// Followers: Peak (no hold, 0.6 s release) and Hold (1.5 s hold, 0.8 s release). Set-up also builds the
// shared decibel tables of MeterdB and MaxPeakdB, so that the audio thread never builds them.
void ConfigureMeters(double sampleRate, CPeakFollower& peak, CPeakFollower& hold);
// Meter readings in dB: -60 .. 0, and Max Peak up to +10.
double MeterdB(double value);
double MaxPeakdB(double value);

// a + b held to the int range.
int SaturatingAdd(int a, int b);

// The slots: start / stop the loaded ones, refreshed latency sum, tail sum (-1: unending; other negative
// tails count as 0), generator test. The sums saturate at INT_MAX.
void StartSlots(CPluginSlot* slots);
void StopSlots(CPluginSlot* slots);
// Resets every running hosted processor (CPluginSlot::Reset).
void ResetSlots(CPluginSlot* slots) noexcept;
// Between blocks: every hosted processor grows the room it keeps for its latency.
void ReserveSlotsLatencyRoom(CPluginSlot* slots);
// On the audio thread: every running hosted processor is marked for a reset (CPluginSlot::RequestReset).
void RequestSlotResets(CPluginSlot* slots) noexcept;
// Whether a slot waits for its reset or reports more latency than its room; and, off the audio thread
// between blocks, that work done (CPluginSlot::Upkeep).
bool SlotsUpkeepDue(CPluginSlot const* slots) noexcept;
void UpkeepSlots(CPluginSlot* slots);
int SlotsLatency(CPluginSlot* slots);
int SlotsTail(CPluginSlot const* slots);
bool SlotsGenerateSound(CPluginSlot const* slots);
// The channel's tail: the slots' tail plus the meters' decay (saturating); -1 when a slot's tail is unending.
int ChannelTail(CPluginSlot const* slots, CPeakFollower const& peak, CPeakFollower const& hold);

// Attaches the slot values marked changed in values, fits loaded plug-ins to the channel (inputs, outputs)
// through the shared mapper of channels-channel builds (SlotMapper) and sets the mono copy count.
void AttachChangedSlots(CPluginSlot* slots, Corvel::Audio::DSP::IConstFilterProperties const& values,
                        int channels, int inputs, int outputs, int monoCopyCount);

// Set-up of the work streams (one per input), the side-chain streams (inputs - mainChannels, the first
// mainChannels of them sized) and the output map (max(mainChannels, inputs) entries; entries from
// mainChannels on are the side-chain streams; the first ones are set per block).
void SetUpStreams(CWorkStreams& work, CWorkStreams& sideChain, COutputStreamMap& map, int inputs,
                  int mainChannels, int blockSize);
// Empties the work and side-chain streams.
void ReleaseStreams(CWorkStreams& work, CWorkStreams& sideChain);

// Sets up the two-channel alignment lines with room for latency samples, at least minimum and room
// (the extra room kept for plug-ins loaded after set-up).
void SetUpAlignment(Corvel::Audio::DSP::CDelayCompensator& compensator, int latency, int minimum, int room);
// Delays the block's first two outputs in place so that both leave with the channel's latency: each
// output is delayed by latency minus what the slots already add to it. Never grows the lines.
void AlignOutputs(Corvel::Audio::DSP::CDelayCompensator& compensator, CPluginSlot const* slots, int latency,
                  Corvel::Audio::DSP::CProcessContext const& context) noexcept;

// One block through the chain: slots 1 and 2, stage (on a working context with the block's changes), the
// side-chain copy when no slot ran before the stage, slots 3 and 4. The block's first mainChannels outputs
// are the channel's outputs; the side-chain streams are scratch. Returns false, doing nothing, when the
// block has fewer outputs than mainChannels or the streams were not set up.
template <class Stage>
bool RunChain(CPluginSlot* slots, CWorkStreams& work, CWorkStreams& sideChain, COutputStreamMap& map,
              int mainChannels, Corvel::Audio::DSP::CProcessContext const& context, Stage&& stage) noexcept
{
  using namespace Corvel::Audio::DSP;
  if (context.mOutputs == nullptr || context.mOutputs->GetCount() < mainChannels ||
      map.GetCount() < mainChannels)
    return false;
  const int count = context.mSampleCount;
  for (int c = 0; c < work.GetCount(); ++c)
    work.GetElement(c).SetLength(count);
  for (int c = 0; c < sideChain.GetCount() && c < mainChannels; ++c)
    sideChain.GetElement(c).SetLength(count);
  for (int c = 0; c < mainChannels; ++c)
    map.SetEntry(c, context.mOutputs, c);

  CProcessContext working;
  working.mInputs = context.mInputs;
  working.mOutputs = &map;
  working.mSampleCount = count;
  working.mMIDIIn = context.mMIDIIn;
  working.mTransport = context.mTransport;

  for (int s = 0; s < 2; ++s)
    if (slots[s].IsLoaded())
    {
      slots[s].Process(working, &work);
      working.mInputs = &map;
    }

  CProcessContext staged = working;
  staged.mChanges = context.mChanges;
  stage(staged);

  if (working.mInputs == context.mInputs)
  {
    const int inputs = context.mInputs != nullptr ? context.mInputs->GetCount() : 0;
    for (int c = mainChannels; c < map.GetCount(); ++c)
    {
      if (c < inputs)
        CopyStream(context.mInputs->GetItem(c), map.GetItem(c), count);
      else
        ClearStreamSamples(map.GetItem(c), count);
    }
  }

  working.mInputs = &map;
  for (int s = 2; s < kSlotsCount; ++s)
    if (slots[s].IsLoaded())
      slots[s].Process(working, &work);

  for (int c = 0; c < mainChannels; ++c)
    map.SetEntry(c, nullptr, 0);
  return true;
}

} // namespace Private
} // namespace PluginsFilters
