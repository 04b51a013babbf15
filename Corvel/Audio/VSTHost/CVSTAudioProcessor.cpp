/*
 * Drives one VST 2 effect through its dispatcher and processReplacing, turning the host's streams,
 * MIDI and transport into the plug-in's records. Init settles rate, block size and channel counts
 * with the plug-in stopped, then starts it; Process relies on the pointer arrays and scratch
 * streams that UpdateBuffers sized. The event records, their pointer table and the time record are
 * set up once and rewritten in place for the plug-in to read. MIDI from the plug-in meets Process
 * at one lock, which decides whether it goes to the block's target or waits in the queue.
 */
#include "Corvel/Audio/VSTHost/CVSTAudioProcessor.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>

#include "Corvel/Audio/DSP/CEmptyStream.h"
#include "Corvel/Audio/DSP/ITransportInfo.h"
#include "Corvel/Audio/DSP/StreamFunctions.h"
#include "Corvel/Core/CAutoLock.h"

namespace Corvel {
namespace Audio {
namespace VSTHost {

using namespace Platform::VST2;

namespace {

// The event pointers of a block: the record declares two, the sender allocates as many as it sends, so
// they are reached through a pointer rather than the declared array.
VstEvent** EventSlots(VstEvents* block)
{
  return block->events;
}
VstEvent* const* EventSlots(VstEvents const* block)
{
  return block->events;
}

// More than two channels are sent as a user-defined layout, whose speakers are all marked
// undefined.
std::int32_t SpeakerArrangementType(int channels)
{
  switch (channels)
  {
  case 0:
    return kSpeakerArrEmpty;
  case 1:
    return kSpeakerArrMono;
  case 2:
    return kSpeakerArrStereo;
  default:
    return kSpeakerArrUserDefined;
  }
}

// A speaker arrangement for channels speakers; the record is extended past its 8 speakers when needed.
struct CSpeakerArrangement
{
  // The record already holds 8 speakers, so 10 channels add room for 2 more, while 2 channels add
  // none. The zero fill covers the fields not set below.
  explicit CSpeakerArrangement(int channels)
      : mMemory(sizeof(VstSpeakerArrangement) +
                    static_cast<size_t>(std::max(0, channels - 8)) * sizeof(VstSpeakerProperties),
                0)
  {
    VstSpeakerArrangement* arrangement = Get();
    arrangement->type = SpeakerArrangementType(channels);
    arrangement->numChannels = channels;
    // All 8 declared speakers are filled in even when fewer channels are used.
    for (int i = 0; i < std::max(channels, 8); ++i)
      arrangement->speakers[i].type = kSpeakerUndefined;
  }
  VstSpeakerArrangement* Get() { return reinterpret_cast<VstSpeakerArrangement*>(mMemory.data()); }

  std::vector<unsigned char> mMemory;
};

// Asks the plug-in for a label per pin. A pin it does not describe keeps its default info, so the
// counts still match the effect's.
DSP::CProcessInfo BuildIOInfo(AEffect* effect)
{
  const int inputs = std::max(0, effect->numInputs);
  const int outputs = std::max(0, effect->numOutputs);
  std::vector<DSP::CInputInfo> inputInfos(static_cast<size_t>(inputs));
  std::vector<DSP::COutputInfo> outputInfos(static_cast<size_t>(outputs));
  for (int i = 0; i < inputs; ++i)
  {
    VstPinProperties pin;
    std::memset(&pin, 0, sizeof(pin));
    if (effect->dispatcher(effect, effGetInputProperties, i, 0, &pin, 0.0f) != 0)
    {
      // Ends the label even if the plug-in filled the whole array without a terminator.
      pin.label[sizeof(pin.label) - 1] = 0;
      inputInfos[static_cast<size_t>(i)] = DSP::CInputInfo(pin.label);
    }
  }
  for (int i = 0; i < outputs; ++i)
  {
    VstPinProperties pin;
    std::memset(&pin, 0, sizeof(pin));
    if (effect->dispatcher(effect, effGetOutputProperties, i, 0, &pin, 0.0f) != 0)
    {
      pin.label[sizeof(pin.label) - 1] = 0;
      outputInfos[static_cast<size_t>(i)] = DSP::COutputInfo(pin.label);
    }
  }
  return DSP::CProcessInfo(inputs, outputs, inputInfos.empty() ? nullptr : inputInfos.data(),
                           outputInfos.empty() ? nullptr : outputInfos.data());
}

} // namespace

bool ToVSTFrameRate(int transportCode, int& vstFrameRate)
{
  // Indexed directly by transport code; entries 0 and 8 only hold their places, since the test
  // below turns those codes away. Code 2 gives 25 fps and true, code 11 gives 24 fps and false.
  static const int kRates[11] = {kVstSmpte24fps,    kVstSmpte24fps,    kVstSmpte25fps,  kVstSmpte2997fps,
                                 kVstSmpte2997dfps, kVstSmpte30fps,    kVstSmpte30dfps, kVstSmpte239fps,
                                 kVstSmpte24fps,    kVstSmpte599fps,   kVstSmpte60fps};
  if (transportCode <= 0 || transportCode > 10 || transportCode == 8)
  {
    vstFrameRate = kVstSmpte24fps;
    return false;
  }
  vstFrameRate = kRates[transportCode];
  return true;
}

// mIOInfo must stay declared before mCurrentConfig, which is built from it. The event memory adds
// kMaxEvents - 2 pointers because the record already declares two.
CVSTAudioProcessor::CVSTAudioProcessor(AEffect* effect, HostCallbackProc callback)
    : mParams(effect, callback), mEffect(effect), mIOInfo(BuildIOInfo(effect)), mCurrentConfig(mIOInfo),
      mSampleRate(44100.0), mCurrentInputs(0), mCurrentOutputs(0), mMaxBlockSize(-1),
      mEventBlockMemory(sizeof(VstEvents) + (kMaxEvents - 2) * sizeof(VstEvent*), 0), mEventBlock(nullptr),
      mMidiEvents(kMaxEvents), mRunning(false), mBypass(false), mMIDITarget(nullptr), mBlockRunning(false),
      mMIDIQueue(kMaxEvents), mCanBypass(false), mWantsTimeInfo(false)
{
  UpdateBuffers();
  mEventBlock = reinterpret_cast<VstEvents*>(mEventBlockMemory.data());
  mEventBlock->numEvents = 0;
  mEventBlock->reserved = 0;
  std::memset(mMidiEvents.data(), 0, mMidiEvents.size() * sizeof(VstMidiEvent));
  // Each slot is tied to its record for good, so sending events only rewrites records. mMidiEvents
  // must therefore never be resized.
  for (int i = 0; i < kMaxEvents; ++i)
    EventSlots(mEventBlock)[i] = reinterpret_cast<VstEvent*>(&mMidiEvents[static_cast<size_t>(i)]);

  // Only an answer of 1 counts as yes; "don't know" (0) and "no" (-1) leave bypass to the host.
  mCanBypass.store(mEffect->dispatcher(mEffect, effCanDo, 0, 0, const_cast<char*>("bypass"), 0.0f) == 1);
  mWantsTimeInfo.store(mEffect->dispatcher(mEffect, effCanDo, 0, 0, const_cast<char*>("receiveTimeInfo"), 0.0f) ==
                       1);
  std::memset(&mTimeInfo, 0, sizeof(mTimeInfo));
  // UpdateTimeInfo requires this lock.
  Core::CAutoLock lock(mMIDILock);
  UpdateTimeInfo(nullptr);
}

CVSTAudioProcessor::~CVSTAudioProcessor() {}

int CVSTAudioProcessor::GetTailSamples() const
{
  const VstIntPtr answer = mEffect->dispatcher(mEffect, effGetTailSize, 0, 0, nullptr, 0.0f);
  if (answer == 0)
    return -1;
  if (answer == 1)
    return 0;
  return static_cast<int>(answer);
}

// Read from the effect on each call, so a latency the plug-in changes later is seen at once.
int CVSTAudioProcessor::GetLatencySamples() const
{
  return mEffect->initialDelay;
}

int CVSTAudioProcessor::GetBlockSize() const
{
  // Both the initial -1 and the 0 that Init stores for a missing size fall back to the default.
  const int size = mMaxBlockSize.load();
  return size > 0 ? size : kDefaultBlockSize;
}

int CVSTAudioProcessor::GetProcessSliceSize() const
{
  // Never more than the plug-in was told at Init.
  return GetBlockSize();
}

// Brings pointer arrays, scratch streams and delay line in line with the effect's channel counts.
// A count below 1 leaves that side as it was.
void CVSTAudioProcessor::UpdateBuffers()
{
  if (mEffect->numInputs != mCurrentInputs && mEffect->numInputs >= 1)
  {
    mInputPointers.assign(static_cast<size_t>(mEffect->numInputs), nullptr);
    mCurrentInputs = mEffect->numInputs;
  }
  if (mEffect->numOutputs != mCurrentOutputs && mEffect->numOutputs >= 1)
  {
    mOutputPointers.assign(static_cast<size_t>(mEffect->numOutputs), nullptr);
    mCurrentOutputs = mEffect->numOutputs;
  }
  // Input i and output i share scratch stream i, so the larger count is enough.
  mScratch.resize(static_cast<size_t>(std::max(mCurrentInputs, mCurrentOutputs)));
  mDelayLine.Setup(std::max(kMinBypassDelayRoom, GetLatencySamples()), std::min(mCurrentInputs, mCurrentOutputs));
}

void CVSTAudioProcessor::ReserveLatencyRoom()
{
  // Capped so that an oversized latency report does not ask the line for more than its maximum.
  const int latency = std::min(GetLatencySamples(), DSP::CDelayCompensator::kMaxDelay);
  if (latency > mDelayLine.GetMaxDelay())
    mDelayLine.Setup(latency, -1);
}

void CVSTAudioProcessor::Init(Plugin::ProcessorSetup const& setup, double sampleRate)
{
  // The plug-in is switched off while its settings change; this also clears mRunning, without
  // which the Start below would send nothing.
  Stop();
  mOffline.store(setup.mOffline);
  mSampleRate.store(sampleRate);
  mEffect->dispatcher(mEffect, effSetSampleRate, 0, 0, nullptr, static_cast<float>(sampleRate));

  // A setup of 512 is kept; -1 becomes 0, which GetBlockSize turns into 1024.
  mMaxBlockSize.store(std::max(setup.mMaxBlockSize, 0));
  const int blockSize = GetBlockSize();
  mEffect->dispatcher(mEffect, effSetBlockSize, 0, blockSize, nullptr, 0.0f);
  for (DSP::CDynamicAudioStream& scratch : mScratch)
    scratch.SetLength(blockSize);

  // A negative count means "not given": the plug-in's own count.
  const int nIn = setup.mInputs < 0 ? mEffect->numInputs : std::min(mEffect->numInputs, setup.mInputs);
  // With 2 plug-in outputs, a setup of 6 gives 2, a setup of 1 gives 1 and a setup of -1 gives 2.
  const int nOut = setup.mOutputs < 0 ? mEffect->numOutputs : std::min(mEffect->numOutputs, setup.mOutputs);
  CSpeakerArrangement inputArrangement(std::max(0, nIn));
  CSpeakerArrangement outputArrangement(std::max(0, nOut));
  // The input arrangement travels in the integer argument, the output arrangement in the pointer.
  // Any answer but 0 means accepted; a refusal falls back to the plug-in's own configuration.
  if (mEffect->dispatcher(mEffect, effSetSpeakerArrangement, 0,
                          reinterpret_cast<VstIntPtr>(inputArrangement.Get()), outputArrangement.Get(), 0.0f) != 0)
  {
    mCurrentConfig.SetInputsCount(std::max(0, nIn));
    mCurrentConfig.SetOutputsCount(std::max(0, nOut));
  }
  else
  {
    mCurrentConfig = static_cast<DSP::IIOConfiguration const&>(mIOInfo);
  }

  Start();
  // Channel counts are read again now that the plug-in has started. Streams this adds to mScratch
  // missed the length set above, so the loop below catches them up.
  UpdateBuffers();
  for (DSP::CDynamicAudioStream& scratch : mScratch)
    if (scratch.GetLength() < blockSize)
      scratch.SetLength(blockSize);
}

void CVSTAudioProcessor::Start()
{
  // The exchange lets repeated calls through only once, so the plug-in gets one switch-on for each
  // switch-off.
  if (mRunning.exchange(true))
    return;
  mEffect->dispatcher(mEffect, effMainsChanged, 0, 1, nullptr, 0.0f);
}

void CVSTAudioProcessor::Stop()
{
  if (!mRunning.exchange(false))
    return;
  mEffect->dispatcher(mEffect, effMainsChanged, 0, 0, nullptr, 0.0f);
}

void CVSTAudioProcessor::SetBypass(bool bypassed)
{
  // A plug-in that can bypass is told and goes on being processed; for others, Process reads
  // mBypass and plays the delayed dry signal itself.
  if (mCanBypass.load())
    mEffect->dispatcher(mEffect, effSetBypass, 0, bypassed ? 1 : 0, nullptr, 0.0f);
  mBypass.store(bypassed);
}

void CVSTAudioProcessor::SetParamValue(int index, double value)
{
  if (index < 0 || index >= mParams.GetCount())
    return;
  mParams.GetElement(index).SetPluginValue(value);
}

VstTimeInfo* CVSTAudioProcessor::GetTimeInfo()
{
  // The plug-in keeps reading the same record; from the next block on, UpdateTimeInfo refreshes
  // it.
  mWantsTimeInfo.store(true);
  return &mTimeInfo;
}

// Refills the record in place. The flags carry over from the previous block, because the
// transport-changed flag comes from comparing the two.
void CVSTAudioProcessor::UpdateTimeInfo(DSP::ITransportInfo* transport)
{
  if (!mWantsTimeInfo.load())
    return;
  VstTimeInfo& info = mTimeInfo;
  const double sampleRate = mSampleRate.load();
  if (transport == nullptr)
  {
    std::memset(&info, 0, sizeof(info));
    info.sampleRate = sampleRate;
  }
  else
  {
    info.sampleRate = sampleRate;
    info.samplePos = static_cast<double>(transport->GetSamplePosition());
    info.tempo = transport->GetTempo();
    info.timeSigNumerator = transport->GetTimeSigNumerator();
    info.timeSigDenominator = transport->GetTimeSigDenominator();
    info.ppqPos = transport->GetBeatPosition();
    info.barStartPos = transport->GetBarStartPosition();

    const std::int32_t stateBits = kVstTransportPlaying | kVstTransportRecording;
    const std::int32_t state = (transport->IsPlaying() ? kVstTransportPlaying : 0) |
                               (transport->IsRecording() ? kVstTransportRecording : 0);
    // The changed flag lasts one block: when playback starts, the first block sets playing and
    // changed, and the second finds the same state and clears changed.
    if ((info.flags & stateBits) == state)
      info.flags &= ~kVstTransportChanged;
    else
      info.flags = (info.flags & ~stateBits) | state | kVstTransportChanged;

    if (transport->IsCycling())
    {
      info.cycleStartPos = transport->GetCycleStart();
      info.cycleEndPos = transport->GetCycleEnd();
      info.flags |= kVstTransportCycleActive | kVstCyclePosValid;
    }
    else
    {
      info.flags &= ~(kVstTransportCycleActive | kVstCyclePosValid);
    }

    // The fraction of a frame in eightieths: 0.5 gives 40.
    info.smpteOffset = static_cast<std::int32_t>(transport->GetFrameFraction() * 80.0);
    int frameRate = 0;
    if (ToVSTFrameRate(transport->GetFrameRate(), frameRate))
      info.flags |= kVstSmpteValid;
    else
      info.flags &= ~kVstSmpteValid;
    info.smpteFrameRate = frameRate;
  }

  info.nanoSeconds = static_cast<double>(
      std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
          .count());
  info.flags |= kVstNanosValid;
  // Zero stands for an unknown tempo, as it does after the clearing above. The plug-in gets a
  // usable 100 with the valid flag off, so it need not cope with a zero.
  if (info.tempo == 0.0)
  {
    info.tempo = 100.0;
    info.flags &= ~kVstTempoValid;
  }
  else
  {
    info.flags |= kVstTempoValid;
  }
  // Either half being 0 replaces both: 0/8 becomes 4/4, marked not valid.
  if (info.timeSigNumerator != 0 && info.timeSigDenominator != 0)
  {
    info.flags |= kVstTimeSigValid;
  }
  else
  {
    info.timeSigNumerator = 4;
    info.timeSigDenominator = 4;
    info.flags &= ~kVstTimeSigValid;
  }
  info.flags |= kVstPpqPosValid | kVstBarsValid;
}

void CVSTAudioProcessor::Process(DSP::CProcessContext const& context)
{
  // Only growth matters here; with fewer channels the loops below stop at the effect's own count.
  if (mEffect->numInputs > mCurrentInputs || mEffect->numOutputs > mCurrentOutputs)
    UpdateBuffers();

  {
    // Held just for the hand-over, not while the plug-in renders, so that other threads sending
    // MIDI do not wait for a whole block.
    Core::CAutoLock lock(mMIDILock);
    UpdateTimeInfo(context.mTransport);
    mMIDITarget = context.mMIDIOut;
    mBlockRunning = true;
    // Without a target the queued events stay for a later block.
    if (mMIDITarget != nullptr && mMIDIQueue.GetCount() > 0)
    {
      mMIDITarget->SendEvents(mMIDIQueue.GetEvents());
      mMIDIQueue.SetCount(0);
    }
  }

  const int frames = std::max(0, context.mSampleCount);
  const bool bypassed = mBypass.load();
  bool processed = false;
  if (!mCanBypass.load())
  {
    // Set for each block, so the dry signal follows a latency that changes while playing.
    mDelayLine.SetDelay(GetLatencySamples());
    if (bypassed)
    {
      mDelayLine.Process(context);
      processed = true;
    }
    else if (context.mInputs != nullptr && context.mOutputs != nullptr)
    {
      // The line is fed even without bypass, so switching it on finds recent input there. This
      // comes before processReplacing, which would already have overwritten the input if the
      // block's input and output share memory.
      mDelayLine.Write(context);
    }
  }

  if (!processed)
  {
    // Inputs.
    const int inputStreams = context.mInputs != nullptr ? context.mInputs->GetCount() : 0;
    for (int i = 0; i < mEffect->numInputs && i < mCurrentInputs; ++i)
    {
      DSP::CDynamicAudioStream& scratch = mScratch[static_cast<size_t>(i)];
      if (i < inputStreams)
      {
        DSP::IAudioStream& stream = context.mInputs->GetItem(i);
        // Contiguous samples are passed without a copy; strided ones are gathered into scratch, as
        // the plug-in expects adjacent floats.
        if (stream.GetConstData() != nullptr && stream.GetStride() == 1)
        {
          mInputPointers[static_cast<size_t>(i)] = const_cast<float*>(stream.GetConstData());
          continue;
        }
        if (scratch.GetLength() < frames)
          scratch.SetLength(frames);
        DSP::CopyStream(stream, scratch, frames);
      }
      else
      {
        if (scratch.GetLength() < frames)
          scratch.SetLength(frames);
        // A single input stream feeds every plug-in input. With two streams and four inputs,
        // inputs 2 and 3 get the empty stream instead.
        if (inputStreams == 1)
          DSP::CopyStream(context.mInputs->GetItem(0), scratch, frames);
        else
          DSP::CopyStream(DSP::CEmptyStream(frames), scratch, frames);
      }
      mInputPointers[static_cast<size_t>(i)] = scratch.GetData();
    }

    // Outputs.
    const int outputStreams = context.mOutputs != nullptr ? context.mOutputs->GetCount() : 0;
    for (int i = 0; i < mEffect->numOutputs && i < mCurrentOutputs; ++i)
    {
      if (i < outputStreams)
      {
        DSP::IAudioStream& stream = context.mOutputs->GetItem(i);
        if (stream.GetConstData() != nullptr && stream.GetStride() == 1)
        {
          mOutputPointers[static_cast<size_t>(i)] = stream.GetData();
          continue;
        }
      }
      DSP::CDynamicAudioStream& scratch = mScratch[static_cast<size_t>(i)];
      // If input i already uses this scratch it is long enough by now, so its pointer is not
      // invalidated here. Outputs beyond the host's streams also land in scratch and are not
      // copied back.
      if (scratch.GetLength() < frames)
        scratch.SetLength(frames);
      mOutputPointers[static_cast<size_t>(i)] = scratch.GetData();
    }

    // Never more frames per call than the plug-in was told at Init.
    const int slice = GetProcessSliceSize();
    float** inputs = mInputPointers.empty() ? nullptr : mInputPointers.data();
    float** outputs = mOutputPointers.empty() ? nullptr : mOutputPointers.data();
    // 2500 frames at a slice of 1024 run as 1024, 1024 and 452. A block of 0 frames does not call
    // the plug-in at all.
    for (int done = 0; done < frames;)
    {
      const int count = std::min(slice, frames - done);
      SendSliceEvents(context, done, count, done == 0, done + count >= frames);
      mEffect->processReplacing(mEffect, inputs, outputs, count);
      done += count;
      if (done < frames)
      {
        // The arrays are moved on themselves, so after the loop they no longer point to the start
        // of the block; the next Process sets them again.
        for (float*& pointer : mInputPointers)
          if (pointer != nullptr)
            pointer += count;
        for (float*& pointer : mOutputPointers)
          if (pointer != nullptr)
            pointer += count;
      }
    }

    // Copy back into strided outputs.
    const int configOutputs = mCurrentConfig.GetOutputInfos().GetCount();
    // Reads from the scratch streams, not from the advanced pointers, to get the block from its
    // first frame.
    for (int i = 0; i < outputStreams && i < configOutputs && i < static_cast<int>(mScratch.size()); ++i)
    {
      DSP::IAudioStream& stream = context.mOutputs->GetItem(i);
      if (stream.GetStride() != 1)
        DSP::CopyStream(mScratch[static_cast<size_t>(i)], stream, frames);
    }
  }

  // The target belongs to this block's context and must not be used after it; from here on the
  // plug-in's MIDI goes to the queue.
  Core::CAutoLock lock(mMIDILock);
  mMIDITarget = nullptr;
  mBlockRunning = false;
}

void CVSTAudioProcessor::SendSliceEvents(DSP::CProcessContext const& context, int start, int count, bool first,
                                         bool last)
{
  if (context.mMIDIIn == nullptr)
    return;
  const int total = context.mMIDIIn->GetCount();
  int sent = 0;
  for (int i = 0; i < total && sent < kMaxEvents; ++i)
  {
    MIDI::IConstMIDIEvent const& event = context.mMIDIIn->GetItem(i);
    const double time = event.GetTime();
    // The window is half open, so an event on a boundary is sent once: time 1024 fails the slice
    // from 0 to 1024 and enters the next one.
    const bool inside = (time >= start || first) && (time < start + count || last);
    if (!inside)
      continue;
    VstMidiEvent& record = mMidiEvents[static_cast<size_t>(sent++)];
    record.type = kVstMidiType;
    record.byteSize = static_cast<std::int32_t>(sizeof(VstMidiEvent));
    // Clamped to the slice and cut to a whole frame. In a last slice of 452 frames from 2048, an
    // event at 2600 gives 552 and is sent at 451; one at -3 goes out at 0 in the first slice.
    record.deltaFrames = static_cast<std::int32_t>(std::min(std::max(time - start, 0.0), count - 1.0));
    record.flags = 0;
    // Cleared first, so a two-byte message does not carry bytes left by the event that used this
    // record before.
    std::memset(record.midiData, 0, sizeof(record.midiData));
    const int length = std::min(std::max(0, static_cast<int>(event.GetLength())), 4);
    if (event.GetData() != nullptr)
      std::memcpy(record.midiData, event.GetData(), static_cast<size_t>(length));
  }
  mEventBlock->numEvents = sent;
  if (sent > 0)
    mEffect->dispatcher(mEffect, effProcessEvents, 0, 0, mEventBlock, 0.0f);
}

bool CVSTAudioProcessor::ProcessPluginEvents(VstEvents const* events)
{
  if (events == nullptr || events->numEvents < 1)
    return false;
  // Process sets and clears the target under the same lock, so it cannot go away while the loop
  // sends to it.
  Core::CAutoLock lock(mMIDILock);
  MIDI::IMIDITarget* target = mBlockRunning ? mMIDITarget : &mMIDIQueue;
  bool result = true;
  for (int i = 0; i < events->numEvents; ++i)
  {
    VstEvent const* event = EventSlots(events)[i];
    // Events of other types are skipped without affecting the result.
    if (event == nullptr || event->type != kVstMidiType)
      continue;
    VstMidiEvent const* midi = reinterpret_cast<VstMidiEvent const*>(event);
    MIDI::CMIDIEvent message(static_cast<uint8_t>(midi->midiData[0]), static_cast<uint8_t>(midi->midiData[1]),
                             static_cast<uint8_t>(midi->midiData[2]), static_cast<double>(midi->deltaFrames));
    // The constructor takes only three data bytes, so the fourth is stored separately.
    message.GetData()[3] = static_cast<uint8_t>(midi->midiData[3]);
    // A refused event makes the answer false, but the rest are still offered.
    if (target != nullptr && !target->SendEvent(message))
      result = false;
  }
  return result;
}

} // namespace VSTHost
} // namespace Audio
} // namespace Corvel
