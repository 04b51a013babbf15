/*
 * Runs one hosted plug-in inside a mixer channel's chain and decides what each output channel
 * carries when the plug-in and the channel differ in width. Attach borrows the plug-in and its
 * channel map from a reference-counted value, so both pointers are good only while that reference
 * is held. Start, Stop and the channel limits then prepare the slot for Process. Process and
 * RequestReset merely mark a needed reset; Upkeep carries it out and measures the latency again,
 * which GetChannelLatency reports per channel.
 */
#include "PluginsFilters/TolvaneMixer/CPluginSlot.h"

#include <cfloat>

#include "Corvel/Audio/DSP/CProcessorIOMap.h"
#include "Corvel/Audio/DSP/StreamFunctions.h"
#include "Corvel/Audio/Plugin/IAudioPlugin.h"
#include "Corvel/Audio/PluginHost/IAudioPluginPropertyValue.h"
#include "Corvel/DataModel/Objects/IDynamicPropertyValue.h"

namespace PluginsFilters {

using Corvel::Audio::DSP::CProcessContext;
using Corvel::Audio::DSP::CProcessorIOMap;
using Corvel::Audio::DSP::IAudioStream;
using Corvel::Audio::Plugin::IAudioPlugin;
using Corvel::Audio::Plugin::IAudioProcessor;

namespace {

// Instruments, generators and MIDI effects.
bool IsGeneratorCategory(int category)
{
  return category == 10 || category == 11 || category == 12;
}

int Smaller(int a, int b)
{
  return a < b ? a : b;
}

// Whether every sample of the first count frames of every stream is a finite number.
bool IsFinite(Corvel::Containers::IConstVector<IAudioStream> const& streams, int count) noexcept
{
  // With FLT_MAX as the bound, the loudest finite sample still passes; infinities and NaN are what
  // fail.
  return Corvel::Audio::DSP::StreamsAreSound(streams, streams.GetCount(), count, FLT_MAX);
}

} // namespace

CPluginSlot::CPluginSlot()
    : mValue(nullptr), mPlugin(nullptr), mIOMap(nullptr), mLatency(0), mRoomLatency(0), mRunning(false),
      mResetDue(false),
      mMonoCopyCount(1), mInputChannels(-1), mOutputChannels(-1)
{
}

// Delegating to the default constructor leaves the value null, so no reference is shared with the
// source. The channel limits go back to -1 and the slot counts as not running; the mono copy count
// alone carries over.
CPluginSlot::CPluginSlot(CPluginSlot const& other) : CPluginSlot()
{
  mMonoCopyCount = other.mMonoCopyCount;
}

CPluginSlot::~CPluginSlot()
{
  Release();
}

void CPluginSlot::Attach(Corvel::Audio::DSP::IRefCountDynamicPropertyValue* value)
{
  // The new reference comes before the old one is dropped. Attaching the held value again takes
  // its count from 1 to 2 and back to 1; the other order would reach 0 and destroy it.
  if (value != nullptr)
    value->AddRef();
  IAudioPlugin* plugin = nullptr;
  CProcessorIOMap* map = nullptr;
  if (value != nullptr)
  {
    // The plug-in and the map are shared with the value's owner; the value's constness does not cover them,
    // and only this slot runs them on the processing path.
    auto const* slotValue =
        dynamic_cast<Corvel::Audio::PluginHost::IAudioPluginPropertyValue const*>(&value->GetValue());
    // A value of another type is still held, but the slot stays empty: GetValue returns it while
    // IsLoaded is false.
    if (slotValue != nullptr)
    {
      plugin = const_cast<IAudioPlugin*>(
          static_cast<IAudioPlugin const*>(slotValue->QueryConstInterface(IAudioPlugin::kInterfaceID)));
      map = const_cast<CProcessorIOMap*>(
          static_cast<CProcessorIOMap const*>(slotValue->QueryConstInterface(CProcessorIOMap::kInterfaceID)));
    }
  }
  // The members change over before the old value is released, because that release may destroy the
  // plug-in they pointed to. mRunning, the limits and the mono copy count survive the change.
  Corvel::Audio::DSP::IRefCountDynamicPropertyValue* previous = mValue;
  mValue = value;
  mPlugin = plugin;
  mIOMap = map;
  mLatency = 0;
  mRoomLatency = 0;
  mResetDue = false;
  if (previous != nullptr)
    previous->Release();
}

void CPluginSlot::Release()
{
  Corvel::Audio::DSP::IRefCountDynamicPropertyValue* previous = mValue;
  mValue = nullptr;
  mPlugin = nullptr;
  mIOMap = nullptr;
  mLatency = 0;
  mRoomLatency = 0;
  mResetDue = false;
  if (previous != nullptr)
    previous->Release();
}

void CPluginSlot::ReserveLatencyRoom()
{
  if (mPlugin == nullptr)
    return;
  // The processor makes its room first and the latency is read afterwards. Room and latency are
  // then equal, so IsUpkeepDue no longer reports a latency above the room.
  mPlugin->GetProcessor().ReserveLatencyRoom();
  mRoomLatency = RefreshLatency();
}

void CPluginSlot::Upkeep()
{
  // The restart comes first so that the latency read next is that of the restarted processor.
  if (mResetDue)
    Reset();
  ReserveLatencyRoom();
}

IAudioProcessor* CPluginSlot::GetProcessor() const
{
  return mPlugin != nullptr ? &mPlugin->GetProcessor() : nullptr;
}

void CPluginSlot::SetChannels(int inputs, int outputs)
{
  mInputChannels = inputs;
  mOutputChannels = outputs;
}

int CPluginSlot::RefreshLatency()
{
  int latency = 0;
  if (mPlugin != nullptr)
    latency = mPlugin->GetProcessor().GetLatencySamples();
  mLatency = latency > 0 ? latency : 0;
  return mLatency;
}

int CPluginSlot::GetTailSamples() const
{
  return mPlugin != nullptr ? mPlugin->GetProcessor().GetTailSamples() : 0;
}

bool CPluginSlot::IsGenerator() const
{
  return mPlugin != nullptr && IsGeneratorCategory(mPlugin->GetProductInfo().GetCategory());
}

void CPluginSlot::Start()
{
  // Set even in an empty slot. A pending reset is dropped, as it would only stop and start the
  // processor again.
  mRunning = true;
  mResetDue = false;
  if (mPlugin != nullptr)
    mPlugin->GetProcessor().Start();
}

void CPluginSlot::Stop()
{
  mRunning = false;
  if (mPlugin != nullptr)
    mPlugin->GetProcessor().Stop();
}

void CPluginSlot::Reset() noexcept
{
  // Cleared before the early return, so an empty or stopped slot does not keep a stale request
  // that would hold Process at silence.
  mResetDue = false;
  if (mPlugin == nullptr || !mRunning)
    return;
  IAudioProcessor& processor = mPlugin->GetProcessor();
  processor.Stop();
  processor.Start();
}

void CPluginSlot::RequestReset() noexcept
{
  if (mPlugin != nullptr && mRunning)
    mResetDue = true;
}

void CPluginSlot::Process(CProcessContext const& context,
                          Corvel::Containers::IVector<IAudioStream>* scratch) noexcept
{
  // An empty slot leaves the streams untouched, so in place the signal simply goes through.
  if (mPlugin == nullptr)
    return;
  IAudioProcessor& processor = mPlugin->GetProcessor();
  Corvel::Containers::IVector<IAudioStream>* outputs = context.mOutputs;
  const int outputsCount = outputs != nullptr ? outputs->GetCount() : 0;
  const int count = context.mSampleCount;
  // Waiting for its reset (Upkeep, off the audio thread): the plug-in does not run and passes silence.
  if (mResetDue)
  {
    for (int c = 0; c < outputsCount; ++c)
      Corvel::Audio::DSP::ClearStreamSamples(outputs->GetItem(c), count);
    return;
  }
  // A damaged block (the channel's input or the slot before's output) reaches the plug-in as silence.
  if (context.mInputs != nullptr && !IsFinite(*context.mInputs, count))
    for (int c = 0; c < context.mInputs->GetCount(); ++c)
      Corvel::Audio::DSP::ClearStreamSamples(context.mInputs->GetItem(c), count);
  const bool custom = mIOMap != nullptr && mIOMap->IsCustom();

  if (custom)
    mIOMap->ProcessMapped(processor, context, scratch, mInputChannels, mOutputChannels);
  else
  {
    Corvel::Audio::DSP::IIOConfiguration const& configuration = processor.GetIOConfiguration();
    int inputs = configuration.GetInputInfos().GetCount();
    if (mInputChannels >= 0)
      inputs = Smaller(inputs, mInputChannels);
    if (context.mInputs != nullptr)
      inputs = Smaller(inputs, context.mInputs->GetCount());
    // The smallest of three counts wins: a plug-in with 8 outputs, a limit of 6 and a block of 2
    // streams gives 2. A limit of -1 is skipped.
    int produced = configuration.GetOutputInfos().GetCount();
    if (mOutputChannels >= 0)
      produced = Smaller(produced, mOutputChannels);
    if (outputs != nullptr)
      produced = Smaller(produced, outputsCount);

    // The caller's context is const, so a copy carries the narrowed stream windows while the other
    // fields stay as given.
    CProcessContext block = context;
    mInputsWindow.SetSource(context.mInputs);
    mInputsWindow.SetWindow(0, inputs);
    mOutputsWindow.SetSource(outputs);
    mOutputsWindow.SetWindow(0, produced);
    Corvel::Containers::IVector<IAudioStream>* inputsWindow = &mInputsWindow;
    Corvel::Containers::IVector<IAudioStream>* outputsWindow = &mOutputsWindow;
    // A missing stream list is handed on as null, not as a window over nothing.
    if (context.mInputs == nullptr)
      inputsWindow = nullptr;
    if (outputs == nullptr)
      outputsWindow = nullptr;
    block.mInputs = inputsWindow;
    block.mOutputs = outputsWindow;
    processor.Process(block);

    // Channels the plug-in does not produce pass through.
    const int available = context.mInputs != nullptr ? context.mInputs->GetCount() : 0;
    for (int c = produced; c < outputsCount; ++c)
    {
      if (c < available)
        Corvel::Audio::DSP::CopyStream(context.mInputs->GetItem(c), outputs->GetItem(c), count);
      else
        Corvel::Audio::DSP::ClearStreamSamples(outputs->GetItem(c), count);
    }
  }

  // A custom map with an outputs count of -1 gets the mono copy too. With one plug-in output, two
  // channels and a copy count of 2, channel 1 now takes channel 0's signal in place of its
  // passed-through input; with a count of 1 the loop does not run.
  if (!custom || mIOMap->GetOutputsCount() == -1)
  {
    if (processor.GetIOConfiguration().GetOutputInfos().GetCount() == 1 && outputsCount >= 1)
    {
      const int copies = Smaller(outputsCount, mMonoCopyCount);
      for (int c = 1; c < copies; ++c)
        Corvel::Audio::DSP::CopyStream(outputs->GetItem(0), outputs->GetItem(c), count);
    }
  }
  // A plug-in that produced damage is silenced for this block and reset before its next.
  if (outputs != nullptr && !IsFinite(*outputs, count))
  {
    // The check covers every output stream, so channels that merely passed through are silenced
    // too.
    for (int c = 0; c < outputsCount; ++c)
      Corvel::Audio::DSP::ClearStreamSamples(outputs->GetItem(c), count);
    mResetDue = true;
  }
}

// Works from the cached latency, so RefreshLatency must have run since the last Attach. With 64
// samples, a one-output plug-in and a copy count of 1, channel 0 gives 64 and channel 1 gives 0,
// since its signal bypasses the plug-in.
int CPluginSlot::GetChannelLatency(int channel) const
{
  const int latency = mLatency;
  if (mPlugin == nullptr || latency == 0)
    return latency;
  // Under such a map, a channel is late only if one of the plug-in's outputs is mapped to it.
  if (mIOMap != nullptr && mIOMap->IsCustom() && mIOMap->GetOutputsCount() != -1)
    return mIOMap->GetChannelOutput(channel) >= 0 ? latency : 0;
  int outputs = mPlugin->GetProcessor().GetIOConfiguration().GetOutputInfos().GetCount();
  if (mOutputChannels >= 0)
    outputs = Smaller(outputs, mOutputChannels);
  if (outputs == 1)
    return channel < mMonoCopyCount ? latency : 0;
  return channel < outputs ? latency : 0;
}

} // namespace PluginsFilters
