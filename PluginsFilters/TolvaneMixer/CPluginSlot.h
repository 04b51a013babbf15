#pragma once
// CPluginSlot: one of the four hosted plug-in slots of a mixer channel. The slot's custom property value (a
// hosted plug-in property value) owns and sets up the plug-in; the slot holds one reference on the value,
// caches the value's loaded plug-in and its custom channel map at attach time, and runs the plug-in in the
// channel's processing chain, in place on the channel's streams.
//
// Fitting a plug-in to the channel without a custom map: the plug-in gets the first n_in inputs and n_out
// outputs (its configuration's counts, limited by the slot's limits and by the block's streams); host
// channels it does not produce keep their input; a single plug-in output is copied to the first
// mono-copy-count channels.
//
// Damage never reaches a plug-in: a block whose input holds a sample that is not a finite number reaches
// the plug-in as silence, and a block whose output does is silenced and the processor marked for a reset
// (stopped and started: for VST 2 effMainsChanged off and on). A processor is never stopped or started on
// the audio thread: after damage (RequestReset, or its own damaged output) the slot passes silence until
// Upkeep, called between blocks from another thread, has reset it. Reset (the core's, on the thread that
// calls it) resets the processor at once.
//
// Room for latency: the latency at the last ReserveLatencyRoom is the room the slot's processor and the
// alignment lines were given; a refreshed latency above it makes Upkeep due.
//
// Used only from the channel's operations, which the plug-in shell serialises under its processing lock.
// Process allocates nothing.

#include "Corvel/Audio/DSP/IAudioStream.h"
#include "Corvel/Audio/DSP/IFilter.h"
#include "Corvel/Audio/DSP/IFilterProperties.h"
#include "Corvel/Containers/TVectorAdapter.h"

namespace Corvel {
namespace Audio {
namespace DSP {
class CProcessorIOMap;
} // namespace DSP
namespace Plugin {
class IAudioPlugin;
class IAudioProcessor;
} // namespace Plugin
} // namespace Audio
} // namespace Corvel

namespace PluginsFilters {

class CPluginSlot
{
public:
  CPluginSlot();
  // A copy starts empty: a cloned channel hosts nothing until its own changes deliver the slot values.
  CPluginSlot(CPluginSlot const& other);
  CPluginSlot& operator=(CPluginSlot const&) = delete;
  // Releases the held value.
  ~CPluginSlot();

  // Takes a reference to value (null: none), caches its plug-in and custom map, latency 0, then releases
  // the previous value; attaching the value already held is safe.
  void Attach(Corvel::Audio::DSP::IRefCountDynamicPropertyValue* value);
  // Releases the held value and forgets plug-in and map.
  void Release();

  bool IsLoaded() const { return mPlugin != nullptr; }
  Corvel::Audio::Plugin::IAudioPlugin* GetPlugin() const { return mPlugin; }
  // The loaded plug-in's processor; null when empty.
  Corvel::Audio::Plugin::IAudioProcessor* GetProcessor() const;
  Corvel::Audio::DSP::CProcessorIOMap* GetIOMap() const { return mIOMap; }
  Corvel::Audio::DSP::IRefCountDynamicPropertyValue* GetValue() const { return mValue; }

  // Most input and output channels handed to the plug-in; -1: no limit.
  void SetChannels(int inputs, int outputs);
  int GetInputChannels() const { return mInputChannels; }
  int GetOutputChannels() const { return mOutputChannels; }
  void SetMonoCopyCount(int count) { mMonoCopyCount = count; }
  int GetMonoCopyCount() const { return mMonoCopyCount; }

  // Latency = the processor's latency in samples when loaded (negative counts as 0), else 0; returns it.
  int RefreshLatency();
  int GetLatency() const { return mLatency; }
  // The processor's tail in samples (-1: unending); 0 when empty.
  int GetTailSamples() const;
  // Returns whether the loaded plug-in is an instrument, a generator or a MIDI effect (categories 10 to 12).
  bool IsGenerator() const;
  // The processor's Start / Stop when loaded.
  void Start();
  void Stop();
  // A running processor is stopped and started again, which clears its state; nothing otherwise.
  // Requires: not the audio thread.
  void Reset() noexcept;
  // On the audio thread: a running processor is to be reset by the next Upkeep; the slot passes silence
  // until then.
  void RequestReset() noexcept;
  // Between blocks: the processor grows what it keeps for its latency (its host bypass delay line), and
  // the latency it reports now becomes the slot's room.
  void ReserveLatencyRoom();
  // Returns whether a reset is pending or the latency rose above the room.
  bool IsUpkeepDue() const noexcept { return mResetDue || mLatency > mRoomLatency; }
  // Between blocks, never on the audio thread: a pending reset, then the room for the latency.
  void Upkeep();

  // Runs the loaded plug-in on context, in place; scratch holds the channel's work streams (may be null).
  void Process(Corvel::Audio::DSP::CProcessContext const& context,
               Corvel::Containers::IVector<Corvel::Audio::DSP::IAudioStream>* scratch) noexcept;

  // The latency this slot adds to output channel channel (dual and stereo channels).
  int GetChannelLatency(int channel) const;

private:
  typedef Corvel::Containers::TVectorAdapter<Corvel::Audio::DSP::IAudioStream> CStreamsWindow;

  Corvel::Audio::DSP::IRefCountDynamicPropertyValue* mValue;
  Corvel::Audio::Plugin::IAudioPlugin* mPlugin;
  Corvel::Audio::DSP::CProcessorIOMap* mIOMap;
  int mLatency;
  int mRoomLatency;
  bool mRunning;
  bool mResetDue;
  int mMonoCopyCount;
  int mInputChannels;
  int mOutputChannels;
  CStreamsWindow mInputsWindow;
  CStreamsWindow mOutputsWindow;
};

} // namespace PluginsFilters
