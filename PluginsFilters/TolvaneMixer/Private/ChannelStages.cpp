/*
 * Implements the steps the mixer channels have in common around their gain stage. At set-up the
 * meters, streams and alignment lines are sized and changed slots are attached; for each block
 * RunChain passes audio through the slots, and AlignOutputs then evens out the delay between the
 * two outputs. The slots form a series, so latencies and tails are added up, with saturation
 * instead of overflow. The functions keep no channel state of their own: slots, streams and
 * followers belong to the caller, and only the info tables and mappers are shared statics.
 */
#include "PluginsFilters/TolvaneMixer/Private/ChannelStages.h"

#include <climits>
#include <memory>

#include "Corvel/Audio/DSP/IAudioInit.h"
#include "Corvel/Audio/Plugin/IAudioProcessor.h"
#include "Corvel/DataModel/Objects/CEnumToText.h"
#include "Corvel/DataModel/Objects/CParamValueToText.h"
#include "Corvel/Math/FastTodB.h"

namespace PluginsFilters {
namespace Private {

using Corvel::DataModel::Objects::CCurveInfo;
using Corvel::DataModel::Objects::CParamInfo;
using Corvel::DataModel::Objects::CParamValueToText;
using Corvel::DataModel::Objects::kParamTypeBoolean;
using Corvel::DataModel::Objects::kParamTypeReal;
using Corvel::DataModel::Objects::kParamTypeTwoState;

namespace {

// Allocates a new formatter on each call, so no two parameter infos are given the same object.
CParamValueToText* OneDecimalText()
{
  return new CParamValueToText("%+.1f", false, "{value}");
}

} // namespace

char const* CopyrightLine()
{
  return "(c) Quorvane Audio";
}

CParamInfo GainParamInfo(char const* name)
{
  return CParamInfo(kParamTypeReal, name, "dB", "", OneDecimalText(), nullptr, -60.0, 60.0, 0.0);
}

CParamInfo PercentParamInfo(char const* name, double defaultValue)
{
  return CParamInfo(kParamTypeReal, name, "%", "", OneDecimalText(), nullptr, -100.0, 100.0, defaultValue);
}

CParamInfo MuteParamInfo(char const* name)
{
  return CParamInfo(kParamTypeBoolean, name, "", "", new Corvel::DataModel::Objects::CEnumToText("Off;On", 0),
                    nullptr, 0.0, 1.0, 0.0);
}

CParamInfo ResetMaxParamInfo()
{
  return CParamInfo(kParamTypeTwoState, "Reset Max", "", "", nullptr, nullptr, 0.0, 1.0, 0.0);
}

// The default equals the minimum, so a meter without signal rests at the bottom of its scale.
CParamInfo MeterParamInfo(char const* name, double maximum)
{
  return CParamInfo(kParamTypeReal, name, "dB", "", OneDecimalText(), nullptr, -60.0, maximum, -60.0);
}

// The y range is a linear factor although its unit reads dB: 0.001 is -60 dB, 1 is 0 dB and 1000
// is +60 dB, the range of GainParamInfo.
CCurveInfo GainCurveInfo(char const* name)
{
  return CCurveInfo(name, "", CParamInfo(kParamTypeReal, "Frequency", "Hz", nullptr, nullptr, nullptr, 20.0, 22000.0, 20.0),
                    CParamInfo(kParamTypeReal, "Gain", "dB", nullptr, nullptr, nullptr, 0.001, 1000.0, 1.0), nullptr);
}

namespace {

// Returns a new table that the caller owns; SlotInfos keeps it in a unique_ptr.
CSlotInfos* MakeSlotInfos(int channels)
{
  const Corvel::Audio::DSP::CAutoAudioIOMapper prototype(channels, channels);
  const Corvel::Audio::DSP::CAutoAudioIOMappingFactory factory(&prototype);
  CSlotInfos* infos = new CSlotInfos();
  infos->SetSize(kSlotsCount, true);
  static char const* const kNames[kSlotsCount] = {"Audio Plug-in Slot 1", "Audio Plug-in Slot 2",
                                                  "Audio Plug-in Slot 3", "Audio Plug-in Slot 4"};
  for (int i = 0; i < kSlotsCount; ++i)
    infos->GetElement(i) = Corvel::DataModel::Objects::CCustomPropertyInfo(kNames[i], "", &factory);
  return infos;
}

} // namespace

// The first call builds both tables, whichever is asked for. Later calls only choose one, and the
// references stay valid until the program ends.
CSlotInfos const& SlotInfos(int channels)
{
  static const std::unique_ptr<CSlotInfos> sMono(MakeSlotInfos(1));
  static const std::unique_ptr<CSlotInfos> sStereo(MakeSlotInfos(2));
  return channels <= 1 ? *sMono : *sStereo;
}

Corvel::Audio::DSP::CAutoAudioIOMapper const& SlotMapper(int channels)
{
  static const Corvel::Audio::DSP::CAutoAudioIOMapper sMono(1, 1);
  static const Corvel::Audio::DSP::CAutoAudioIOMapper sStereo(2, 2);
  return channels <= 1 ? sMono : sStereo;
}

void ConfigureMeters(double sampleRate, CPeakFollower& peak, CPeakFollower& hold)
{
  // The results are dropped on purpose: the calls are made to build the decibel tables. The second
  // needs a value above 1, such as 2.0, to reach the high table.
  MeterdB(0.0);
  MaxPeakdB(2.0);
  peak.Configure(sampleRate, 0.0, 0.6);
  hold.Configure(sampleRate, 1.5, 0.8);
}

double MeterdB(double value)
{
  return Corvel::Math::FastTodBLow(value);
}

double MaxPeakdB(double value)
{
  // Exactly 1.0 (0 dB) still goes to the low function; only values above full scale use the high
  // one.
  return value <= 1.0 ? Corvel::Math::FastTodBLow(value) : Corvel::Math::FastTodBHigh(value);
}

int SaturatingAdd(int a, int b)
{
  // The sum is formed in 64 bits, where two ints cannot overflow, and then clamped: INT_MAX + 1
  // stays INT_MAX.
  const long long sum = static_cast<long long>(a) + b;
  return sum > INT_MAX ? INT_MAX : (sum < INT_MIN ? INT_MIN : static_cast<int>(sum));
}

void StartSlots(CPluginSlot* slots)
{
  for (int s = 0; s < kSlotsCount; ++s)
    slots[s].Start();
}

void StopSlots(CPluginSlot* slots)
{
  for (int s = 0; s < kSlotsCount; ++s)
    slots[s].Stop();
}

void ResetSlots(CPluginSlot* slots) noexcept
{
  for (int s = 0; s < kSlotsCount; ++s)
    slots[s].Reset();
}

void ReserveSlotsLatencyRoom(CPluginSlot* slots)
{
  for (int s = 0; s < kSlotsCount; ++s)
    slots[s].ReserveLatencyRoom();
}

void RequestSlotResets(CPluginSlot* slots) noexcept
{
  for (int s = 0; s < kSlotsCount; ++s)
    slots[s].RequestReset();
}

bool SlotsUpkeepDue(CPluginSlot const* slots) noexcept
{
  for (int s = 0; s < kSlotsCount; ++s)
    if (slots[s].IsUpkeepDue())
      return true;
  return false;
}

void UpkeepSlots(CPluginSlot* slots)
{
  for (int s = 0; s < kSlotsCount; ++s)
    slots[s].Upkeep();
}

// Asks each loaded slot for its current latency, hence the non-const slots. Latencies of 64 and
// 128 samples give 192.
int SlotsLatency(CPluginSlot* slots)
{
  int latency = 0;
  for (int s = 0; s < kSlotsCount; ++s)
  {
    // An empty slot's latency is kept at 0 where the slot is attached or released.
    if (slots[s].IsLoaded())
      latency = SaturatingAdd(latency, slots[s].RefreshLatency());
  }
  return latency;
}

int SlotsTail(CPluginSlot const* slots)
{
  int tail = 0;
  for (int s = 0; s < kSlotsCount; ++s)
  {
    if (!slots[s].IsLoaded())
      continue;
    const int slotTail = slots[s].GetTailSamples();
    // Only -1 means unending. Tails of 1000, -2 and 500 give 1500, because the -2 is skipped.
    if (slotTail == -1)
      return -1;
    if (slotTail > 0)
      tail = SaturatingAdd(tail, slotTail);
  }
  return tail;
}

bool SlotsGenerateSound(CPluginSlot const* slots)
{
  for (int s = 0; s < kSlotsCount; ++s)
    if (slots[s].IsGenerator())
      return true;
  return false;
}

// The meters go on falling after the slots fall silent, so the slower decay is added to the slots'
// tail. A tail of 1000 with decays of 200 and 500 gives 1500.
int ChannelTail(CPluginSlot const* slots, CPeakFollower const& peak, CPeakFollower const& hold)
{
  const int tail = SlotsTail(slots);
  if (tail < 0)
    return tail;
  const int peakDecay = peak.GetDecayLength();
  const int holdDecay = hold.GetDecayLength();
  return SaturatingAdd(tail, peakDecay > holdDecay ? peakDecay : holdDecay);
}

void AttachChangedSlots(CPluginSlot* slots, Corvel::Audio::DSP::IConstFilterProperties const& values,
                        int channels, int inputs, int outputs, int monoCopyCount)
{
  auto const& dirty = values.GetDirtyFlags(Corvel::Audio::DSP::kPropertyCustomProperties);
  // Flags beyond the fourth are ignored, so the index stays within the slots array.
  const int count = dirty.GetCount() < kSlotsCount ? dirty.GetCount() : kSlotsCount;
  for (int s = 0; s < count; ++s)
  {
    if (!dirty.GetItem(s).IsDirty())
      continue;
    auto const& properties = values.GetCustomProperties();
    // There may be fewer values than flags; slots without a value keep what they hold.
    if (s >= properties.GetCount())
      break;
    CPluginSlot& slot = slots[s];
    slot.Attach(properties.GetValue(s));
    if (slot.IsLoaded())
    {
      Corvel::Audio::DSP::AudioInitSettings request;
      request.mSampleRate = 0.0;
      request.mMaxBlockSize = 0;
      request.mInputs = inputs;
      request.mOutputs = outputs;
      request.mInputBusses = 0;
      request.mOutputBusses = 0;
      // Only the channel counts of the fitted settings are used; the sample rate and block size in
      // the request are left at 0.
      const Corvel::Audio::DSP::AudioInitSettings fitted =
          SlotMapper(channels).AdjustInitInfo(slot.GetProcessor()->GetIOInfo(), request);
      slot.SetChannels(fitted.mInputs, fitted.mOutputs);
    }
    // Set for an emptied slot as well, since this stands outside the loaded test.
    slot.SetMonoCopyCount(monoCopyCount);
  }
}

// With 4 inputs and 2 main channels this makes 4 work streams, 2 side-chain streams and 4 map
// entries, of which entries 2 and 3 lead to side-chain streams 0 and 1. With 1 input and 2 main
// channels there is no side chain, and the map still has 2 entries.
void SetUpStreams(CWorkStreams& work, CWorkStreams& sideChain, COutputStreamMap& map, int inputs,
                  int mainChannels, int blockSize)
{
  if (inputs < 0)
    inputs = 0;
  // A negative block size means none was given; 0 is taken as it is.
  const int room = blockSize >= 0 ? blockSize : kDefaultBlockSize;
  work.SetSize(inputs, false);
  for (int c = 0; c < inputs; ++c)
    work.GetElement(c).SetLength(room);
  const int sideChainCount = inputs > mainChannels ? inputs - mainChannels : 0;
  sideChain.SetSize(sideChainCount, false);
  for (int c = 0; c < sideChainCount && c < mainChannels; ++c)
    sideChain.GetElement(c).SetLength(room);
  const int entries = inputs > mainChannels ? inputs : mainChannels;
  map.SetSize(entries, false);
  // The main entries stay unbound between blocks: RunChain points them at the block's outputs and
  // clears them again at its end.
  for (int c = 0; c < mainChannels; ++c)
    map.SetEntry(c, nullptr, 0);
  for (int c = mainChannels; c < entries; ++c)
    map.SetEntry(c, &sideChain, c - mainChannels);
}

void ReleaseStreams(CWorkStreams& work, CWorkStreams& sideChain)
{
  work.SetSize(0, true);
  sideChain.SetSize(0, true);
}

void SetUpAlignment(Corvel::Audio::DSP::CDelayCompensator& compensator, int latency, int minimum, int room)
{
  // The largest of the three wins: latency 100, minimum 512 and room 32768 give lines for 32768
  // samples.
  int size = latency > minimum ? latency : minimum;
  if (room > size)
    size = room;
  compensator.Setup(size, 2);
}

// If the channel's latency is 192 and the slots delay output 0 by 192 but output 1 by only 64, the
// lines add 0 and 128, and both leave 192 samples late.
void AlignOutputs(Corvel::Audio::DSP::CDelayCompensator& compensator, CPluginSlot const* slots, int latency,
                  Corvel::Audio::DSP::CProcessContext const& context) noexcept
{
  if (context.mOutputs == nullptr)
    return;
  compensator.SetDelay(latency);
  for (int c = 0; c < compensator.GetChannelsCount(); ++c)
  {
    int own = 0;
    for (int s = 0; s < kSlotsCount; ++s)
      if (slots[s].IsLoaded())
        own = SaturatingAdd(own, slots[s].GetChannelLatency(c));
    compensator.SetChannelDelay(c, latency - own);
  }
  // Inputs and outputs are the same streams, so the delay is applied in place, to what the chain
  // has already written.
  Corvel::Audio::DSP::CProcessContext aligned;
  aligned.mInputs = context.mOutputs;
  aligned.mOutputs = context.mOutputs;
  aligned.mSampleCount = context.mSampleCount;
  compensator.Process(aligned);
}

} // namespace Private
} // namespace PluginsFilters
