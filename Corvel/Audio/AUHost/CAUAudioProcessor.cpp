/*
 * Hosts one Audio Unit as an audio processor. The constructor reads the bus and channel layouts
 * the unit offers and registers the callbacks; Init then stops the unit, sets rate, slice size and
 * formats, picks a layout, starts the unit and rebuilds the buffers. Process points buffer lists
 * at the host's streams or at scratch copies and renders slice by slice; during a render the unit
 * pulls its input through RenderInput and reads tempo and position from the transport copied at
 * the start of the block. MIDI output goes to the block's target while a block runs and to a queue
 * between blocks, with mMIDILock guarding the switch. A layout or format the unit refuses clears
 * mFormatsAccepted, and Process then writes silence.
 */
#include "Corvel/Audio/AUHost/CAUAudioProcessor.h"

#include <algorithm>
#include <climits>
#include <cstddef>
#include <cmath>
#include <cstring>

#include "Corvel/Audio/DSP/CEmptyStream.h"
#include "Corvel/Audio/DSP/ITransportInfo.h"
#include "Corvel/Audio/DSP/StreamFunctions.h"
#include "Corvel/Audio/MIDI/CMIDIEvent.h"
#include "Corvel/Core/CAutoLock.h"
#include "Platform/AudioUnit/HostTime.h"

namespace Corvel {
namespace Audio {
namespace AUHost {

namespace {

// The format Init sets on every bus: 32-bit float, packed, non-interleaved.
AudioStreamBasicDescription StreamFormat(double sampleRate, int channels)
{
  AudioStreamBasicDescription format;
  std::memset(&format, 0, sizeof format);
  format.mSampleRate = sampleRate;
  format.mFormatID = kAudioFormatLinearPCM;
  format.mFormatFlags = kAudioFormatFlagIsFloat | kAudioFormatFlagIsPacked | kAudioFormatFlagIsNonInterleaved;
  // Non-interleaved data has one buffer per channel, so the byte sizes describe a single channel:
  // 4 bytes a frame for one 32-bit float, whether the bus has one channel or eight.
  format.mBytesPerPacket = 4;
  format.mFramesPerPacket = 1;
  format.mBytesPerFrame = 4;
  format.mChannelsPerFrame = static_cast<UInt32>(channels);
  format.mBitsPerChannel = 32;
  return format;
}

// A configuration whose active buses carry the given channel counts; a side without channels has no buses.
DSP::CIOConfiguration MakeConfiguration(std::vector<int> const& inputs, std::vector<int> const& outputs)
{
  // The buses of a side lie one after another in a flat channel list, and each bus records where
  // it starts. Output counts {2, 2, 1} give 5 channels and buses starting at 0, 2 and 4. When the
  // counts of a side add up to 0, its bus list stays empty even if it was given entries.
  int inputChannels = 0;
  int outputChannels = 0;
  for (int count : inputs)
    inputChannels += count;
  for (int count : outputs)
    outputChannels += count;
  std::vector<DSP::CBusInfo> inputBuses;
  std::vector<DSP::CBusInfo> outputBuses;
  if (inputChannels > 0)
    for (size_t k = 0, first = 0; k < inputs.size(); first += static_cast<size_t>(inputs[k]), ++k)
      inputBuses.emplace_back(nullptr, static_cast<int>(first), inputs[k]);
  if (outputChannels > 0)
    for (size_t k = 0, first = 0; k < outputs.size(); first += static_cast<size_t>(outputs[k]), ++k)
      outputBuses.emplace_back(nullptr, static_cast<int>(first), outputs[k]);
  return DSP::CIOConfiguration(inputChannels, outputChannels, nullptr, nullptr, nullptr,
                               static_cast<int>(inputBuses.size()), static_cast<int>(outputBuses.size()),
                               inputBuses.empty() ? nullptr : inputBuses.data(),
                               outputBuses.empty() ? nullptr : outputBuses.data());
}

// Asks for the number of buses on a scope. A failed query counts as one bus, and the answer is cut
// to kMaxBuses, which bounds the bus combinations tried later.
int BoundedElementCount(AudioUnit unit, AudioUnitScope scope)
{
  UInt32 count = 0;
  UInt32 size = sizeof count;
  if (AudioUnitGetProperty(unit, kAudioUnitProperty_ElementCount, scope, 0, &count, &size) != noErr || size == 0)
    return 1;
  return static_cast<int>(std::min<UInt32>(count, CAUAudioProcessor::kMaxBuses));
}

// Builds the list inside storage, because an AudioBufferList has a variable length. The returned
// pointer is owned by storage and dies with the next change to it. Each buffer is one channel with
// a null data pointer, which Process fills in before every render.
AudioBufferList* MakeBufferList(std::vector<unsigned char>& storage, int buffers, UInt32 bytes)
{
  storage.assign(AudioBufferListSize(static_cast<UInt32>(buffers)), 0);
  auto* list = reinterpret_cast<AudioBufferList*>(storage.data());
  list->mNumberBuffers = static_cast<UInt32>(buffers);
  for (int i = 0; i < buffers; ++i)
    list->mBuffers[i] = AudioBuffer{1, bytes, nullptr};
  return list;
}

} // namespace

// Takes ownership of the unit, which the destructor closes. A null unit is accepted: it has no
// buses and no configurations, and once Init has run Process gives silence. The order matters:
// ReadIOConfigurations sets the bus counts that the callback loop runs over and the layouts from
// which UpdateBuffers sizes its lists.
CAUAudioProcessor::CAUAudioProcessor(AudioUnit unit)
  : mParams(unit), mUnit(unit), mSampleRate(44100.0), mInputList(nullptr), mMaxBlockSize(0),
    mSliceSize(kDefaultSliceSize), mStarted(false), mBypass(false), mMIDITarget(nullptr), mBlockRunning(false),
    mMIDIQueue(kMIDIQueueSize), mBypassSupported(false), mInputBusCount(0), mOutputBusCount(0),
    mFormatsAccepted(false), mSelected(-1), mInputChannels(0), mOutputChannels(0)
{
  // Clearing the stamp starts the sample time at 0. Process advances it by each rendered slice, so
  // it counts rendered frames and not the position in the host's timeline.
  std::memset(&mTimeStamp, 0, sizeof mTimeStamp);
  mTimeStamp.mHostTime = AudioGetCurrentHostTime();
  mTimeStamp.mFlags = kAudioTimeStampSampleTimeValid | kAudioTimeStampHostTimeValid;

  ReadIOConfigurations();
  if (mUnit) {
    UInt32 size = 0;
    Boolean writable = false;
    mBypassSupported = AudioUnitGetPropertyInfo(mUnit, kAudioUnitProperty_BypassEffect, kAudioUnitScope_Global, 0,
                                                &size, &writable) == noErr &&
                       size != 0;
  }
  UpdateBuffers();
  if (!mUnit)
    return;
  // The unit keeps this raw pointer to the object in all its callbacks, so the object must not
  // move or go away before the unit is closed.
  AURenderCallbackStruct render{&CAUAudioProcessor::RenderInput, this};
  for (int bus = 0; bus < mInputBusCount; ++bus)
    AudioUnitSetProperty(mUnit, kAudioUnitProperty_SetRenderCallback, kAudioUnitScope_Input,
                         static_cast<AudioUnitElement>(bus), &render, sizeof render);
  AUMIDIOutputCallbackStruct midi{&CAUAudioProcessor::ReceiveMIDIOutput, this};
  AudioUnitSetProperty(mUnit, kAudioUnitProperty_MIDIOutputCallback, kAudioUnitScope_Global, 0, &midi, sizeof midi);
  HostCallbackInfo callbacks{this, &CAUAudioProcessor::GetBeatAndTempo, &CAUAudioProcessor::GetMusicalTimeLocation,
                             &CAUAudioProcessor::GetTransportState};
  // The user pointer and three function pointers of 8 bytes each make 32. A record with a further
  // member would leave that member null and break the count.
  static_assert(sizeof callbacks == 32, "the host callback record offers three callbacks");
  AudioUnitSetProperty(mUnit, kAudioUnitProperty_HostCallbacks, kAudioUnitScope_Global, 0, &callbacks,
                       sizeof callbacks);
}

// The parameters let go of the unit while it still exists, then it is uninitialised if it was
// started, and closed last. Closing it first would leave the two earlier steps working on a dead
// instance.
CAUAudioProcessor::~CAUAudioProcessor()
{
  mParams.Detach();
  if (mUnit) {
    Stop();
    CloseComponent(mUnit);
    mUnit = nullptr;
  }
}

// ---- Configurations ----

bool CAUAudioProcessor::AddConfiguration(std::vector<DSP::CIOConfiguration>& list, std::vector<int> const& inputs,
                                         std::vector<int> const& outputs, int& entries) const
{
  // Adds one layout unless a limit is reached: the number of layouts, or the sum of the channels
  // over all layouts, which entries carries from call to call. False means the layout was not
  // added; the callers then stop enumerating and keep what they have.
  int channels = 0;
  for (int count : inputs)
    channels += count;
  for (int count : outputs)
    channels += count;
  if (static_cast<int>(list.size()) >= kMaxConfigurations || entries + channels > kMaxConfigurationEntries)
    return false;
  entries += channels;
  list.push_back(MakeConfiguration(inputs, outputs));
  return true;
}

// Adds a layout for each number of active buses on both sides, with the same channel count on
// every bus of a side. With two input buses, one output bus and stereo on both sides, this gives
// {2} to {2} and {2, 2} to {2}.
bool CAUAudioProcessor::AddPerCombination(std::vector<DSP::CIOConfiguration>& list, int inputChannels,
                                          int outputChannels, int& entries) const
{
  // A side without buses starts at 0, so its loop still runs once with an empty list and the other
  // side's layouts are made. Starting at 1 would add nothing for an instrument that has no input
  // bus.
  const int firstIn = mInputBusCount > 0 ? 1 : 0;
  const int firstOut = mOutputBusCount > 0 ? 1 : 0;
  for (int a = firstIn; a <= mInputBusCount; ++a)
    for (int b = firstOut; b <= mOutputBusCount; ++b)
      if (!AddConfiguration(list, std::vector<int>(static_cast<size_t>(a), inputChannels),
                            std::vector<int>(static_cast<size_t>(b), outputChannels), entries))
        return false;
  return true;
}

// Collects the layouts that Init can select by index, so their order here is what a configuration
// index means. The source is the unit's list of channel pairs if it has one, otherwise the formats
// its buses hold now.
void CAUAudioProcessor::ReadIOConfigurations()
{
  std::vector<DSP::CIOConfiguration> list;
  int entries = 0;
  if (mUnit) {
    mInputBusCount = BoundedElementCount(mUnit, kAudioUnitScope_Input);
    mOutputBusCount = BoundedElementCount(mUnit, kAudioUnitScope_Output);

    AUChannelInfo pairs[kMaxChannelPairs];
    std::memset(pairs, 0, sizeof pairs);
    UInt32 size = sizeof pairs;
    if (AudioUnitGetProperty(mUnit, kAudioUnitProperty_SupportedNumChannels, kAudioUnitScope_Global, 0, pairs,
                             &size) == noErr &&
        size != 0) {
      // The query returns the size it filled in bytes. A pair is two 16-bit counts, so a size of
      // 12 means 3 pairs.
      const int count = static_cast<int>(std::min<UInt32>(size / sizeof(AUChannelInfo), kMaxChannelPairs));
      // Channel counts beyond the bound: a negative one ("up to n") is cut to it, a positive one is no
      // configuration this host can run.
      auto bounded = [](int value) { return std::max(value, -kMaxChannels); };
      auto usable = [](AUChannelInfo const& pair) {
        return pair.inChannels <= kMaxChannels && pair.outChannels <= kMaxChannels;
      };
      // The lowest count of each side is taken over all pairs together, starting from 0, so a side
      // with no negative count keeps 0. These minima decide below whether the unit is treated as
      // taking any channel count.
      int minIn = 0;
      int minOut = 0;
      for (int i = 0; i < count; ++i) {
        minIn = std::min(minIn, bounded(pairs[i].inChannels));
        minOut = std::min(minOut, bounded(pairs[i].outChannels));
      }
      bool room = true;
      if ((minIn == -1 && minOut == -1) || (minIn == -2 && minOut == -1) || (minIn == -1 && minOut == -2)) {
        // An open-ended unit gets the same count on both sides from 1 to 8. The pairs it lists
        // with fixed counts follow afterwards.
        for (int channels = 1; channels <= 8 && room; ++channels)
          room = AddPerCombination(list, channels, channels, entries);
        for (int i = 0; i < count && room; ++i) {
          AUChannelInfo const& pair = pairs[i];
          if (pair.inChannels < 0 || pair.outChannels < 0 || !usable(pair))
            continue;
          // Equal counts below 9 were covered by the loop above; adding them again would give
          // duplicate layouts and use up the limits.
          if (pair.inChannels == pair.outChannels && pair.inChannels < 9)
            continue;
          room = AddPerCombination(list, pair.inChannels, pair.outChannels, entries);
        }
      } else {
        for (int i = 0; i < count && room; ++i) {
          const int in = bounded(pairs[i].inChannels);
          const int out = bounded(pairs[i].outChannels);
          if (in >= 0 && out >= 0) {
            if (usable(pairs[i]))
              room = AddPerCombination(list, in, out, entries);
          } else if (in <= 0 && out <= 0) {
            // Here a negative count is an upper bound and each count from 0 up to it is tried. A
            // pair of -2 and -6 gives 3 times 7, so 21 channel pairs, each of them multiplied
            // again by the bus combinations.
            for (int inputs = 0; inputs <= -in && room; ++inputs)
              for (int outputs = 0; outputs <= -out && room; ++outputs)
                room = AddPerCombination(list, inputs, outputs, entries);
          }
        }
      }
    } else {
      // Without a list of pairs, the channel counts the buses have now are taken as the only ones.
      // One bus that can't be read, or that has more than kMaxChannels channels, ends the search
      // with no layout at all.
      std::vector<int> inputs;
      std::vector<int> outputs;
      bool ok = true;
      for (int side = 0; side < 2 && ok; ++side) {
        const AudioUnitScope scope = side == 0 ? kAudioUnitScope_Input : kAudioUnitScope_Output;
        const int buses = side == 0 ? mInputBusCount : mOutputBusCount;
        for (int bus = 0; bus < buses && ok; ++bus) {
          AudioStreamBasicDescription format;
          UInt32 formatSize = sizeof format;
          ok = AudioUnitGetProperty(mUnit, kAudioUnitProperty_StreamFormat, scope, static_cast<AudioUnitElement>(bus),
                                    &format, &formatSize) == noErr &&
               format.mChannelsPerFrame <= static_cast<UInt32>(kMaxChannels);
          if (ok)
            (side == 0 ? inputs : outputs).push_back(static_cast<int>(format.mChannelsPerFrame));
        }
      }
      if (ok) {
        const int firstIn = mInputBusCount > 0 ? 1 : 0;
        const int firstOut = mOutputBusCount > 0 ? 1 : 0;
        bool room = true;
        // Buses are switched on from the first upwards, so each layout is a prefix of the bus
        // list. Input counts {2, 1} and output counts {2} give {2} to {2} and {2, 1} to {2}.
        for (int a = firstIn; a <= mInputBusCount && room; ++a)
          for (int b = firstOut; b <= mOutputBusCount && room; ++b)
            room = AddConfiguration(list, std::vector<int>(inputs.begin(), inputs.begin() + a),
                                    std::vector<int>(outputs.begin(), outputs.begin() + b), entries);
      }
    }
  }
  mIOInfo = DSP::CProcessInfo(static_cast<int>(list.size()), list.empty() ? nullptr : list.data(), -1);
  mIOInfo.UpdateBusInfos();
}

DSP::IIOConfiguration const& CAUAudioProcessor::GetIOConfiguration() const
{
  // A selection outside the list, such as the -1 set by the constructor, falls back to the process
  // info itself, so callers get a configuration in either case.
  if (mSelected >= 0 && mSelected < mIOInfo.GetIOConfigurations().GetCount())
    return mIOInfo.GetIOConfigurations().GetItem(mSelected);
  return mIOInfo;
}

// ---- Tail and latency ----

int CAUAudioProcessor::SecondsToSamples(AudioUnitPropertyID id, bool negativeIsUnknown) const
{
  // Converts a time property of the unit at the current sample rate, so the result is only right
  // for the rate last given to Init, or 44100 before that. A missing unit or a failed query gives
  // 0.
  if (!mUnit)
    return 0;
  Float64 seconds = 0.0;
  UInt32 size = sizeof seconds;
  if (AudioUnitGetProperty(mUnit, id, kAudioUnitScope_Global, 0, &seconds, &size) != noErr)
    return 0;
  if (negativeIsUnknown && seconds < 0.0)
    return -1;
  // Adding 0.5 before the cut rounds to the nearest sample: 0.0015 s at 44100 is 66.15, becomes
  // 66.65 and gives 66. The negated comparison also sends a NaN to 0, and an infinite or huge time
  // ends at INT_MAX, since casting a value out of range is undefined.
  const double samples = seconds * mSampleRate + 0.5;
  if (!(samples > 0.0))
    return 0;
  return samples < static_cast<double>(INT_MAX) ? static_cast<int>(samples) : INT_MAX;
}

// A negative tail is passed on as -1, meaning unknown, while a negative latency counts as 0.
int CAUAudioProcessor::GetTailSamples() const
{
  return SecondsToSamples(kAudioUnitProperty_TailTime, true);
}

int CAUAudioProcessor::GetLatencySamples() const
{
  return SecondsToSamples(kAudioUnitProperty_Latency, false);
}

// ---- Set-up ----

void CAUAudioProcessor::UpdateBuffers()
{
  // Rebuilds everything whose size depends on the selected configuration. It runs after a
  // selection has changed and not during Process, which uses these lists and vectors without a
  // lock.
  DSP::IIOConfiguration const& configuration = GetIOConfiguration();
  mInputChannels = configuration.GetInputInfos().GetCount();
  mOutputChannels = configuration.GetOutputInfos().GetCount();
  // Four bytes for each frame of the largest block: 512 frames give 2048. This is only a starting
  // size, as Process writes the real one for every slice.
  const UInt32 bytes = mMaxBlockSize > 0 ? static_cast<UInt32>(mMaxBlockSize) * 4u : 4096u;

  // The input list is kept if the channel count is unchanged, because its data pointers and sizes
  // are written anew for each slice.
  if (!mInputList || static_cast<int>(mInputList->mNumberBuffers) != mInputChannels) {
    mInputListStorage.clear();
    mInputList = mInputChannels > 0 ? MakeBufferList(mInputListStorage, mInputChannels, bytes) : nullptr;
  }
  Containers::IConstVector<DSP::IBusInfo> const& inputBuses = configuration.GetInputBusInfos();
  mInputBusFirst.resize(static_cast<size_t>(inputBuses.GetCount()));
  for (int k = 0; k < inputBuses.GetCount(); ++k)
    mInputBusFirst[static_cast<size_t>(k)] = inputBuses.GetItem(k).GetFirstChannel();

  Containers::IConstVector<DSP::IBusInfo> const& outputBuses = configuration.GetOutputBusInfos();
  const int outputBusCount = outputBuses.GetCount();
  // Each bus has its own storage vector, and the outer vector gets its final size before any list
  // is built. Resizing it while the lists are built could move the storage that mOutputLists
  // points into.
  mOutputListStorage.assign(static_cast<size_t>(outputBusCount), std::vector<unsigned char>());
  mOutputLists.assign(static_cast<size_t>(outputBusCount), nullptr);
  mOutputBusFirst.resize(static_cast<size_t>(outputBusCount));
  mOutputBusChannels.resize(static_cast<size_t>(outputBusCount));
  for (int b = 0; b < outputBusCount; ++b) {
    const int channels = outputBuses.GetItem(b).GetChannelsCount();
    mOutputBusFirst[static_cast<size_t>(b)] = outputBuses.GetItem(b).GetFirstChannel();
    mOutputBusChannels[static_cast<size_t>(b)] = channels;
    if (channels > 0)
      mOutputLists[static_cast<size_t>(b)] = MakeBufferList(mOutputListStorage[static_cast<size_t>(b)], channels, bytes);
  }
  mInputData.assign(static_cast<size_t>(mInputChannels), nullptr);
  mOutputData.assign(static_cast<size_t>(mOutputChannels), nullptr);

  // Input i and output i share scratch stream i, so the larger of the two channel counts is
  // enough.
  mScratch.resize(static_cast<size_t>(std::max(mInputChannels, mOutputChannels)));
  // The bypass line only covers channels that exist on both sides, and its room is the latency the
  // unit reports now, up to kMaxBypassDelay. The latency depends on the sample rate, so
  // mSampleRate must be set before this.
  mBypassDelay.Setup(std::min(GetLatencySamples(), kMaxBypassDelay), std::min(mInputChannels, mOutputChannels));
}

// Prepares the unit for a rate, a block size and a layout. The unit is stopped first, since an
// initialised unit can refuse changes to its formats and slice size, and started again only when
// all properties are set.
void CAUAudioProcessor::Init(Plugin::ProcessorSetup const& setup, double sampleRate)
{
  Stop();
  mFormatsAccepted.store(true);
  mSampleRate = sampleRate;
  if (!mUnit) {
    mFormatsAccepted.store(false);
    return;
  }
  for (int side = 0; side < 2; ++side) {
    const AudioUnitScope scope = side == 0 ? kAudioUnitScope_Input : kAudioUnitScope_Output;
    const int buses = side == 0 ? mInputBusCount : mOutputBusCount;
    for (int bus = 0; bus < buses; ++bus) {
      Float64 rate = 0.0;
      UInt32 size = sizeof rate;
      if (AudioUnitGetProperty(mUnit, kAudioUnitProperty_SampleRate, scope, static_cast<AudioUnitElement>(bus), &rate,
                               &size) == noErr &&
          rate != sampleRate)
        AudioUnitSetProperty(mUnit, kAudioUnitProperty_SampleRate, scope, static_cast<AudioUnitElement>(bus),
                             &sampleRate, sizeof sampleRate);
    }
  }

  mMaxBlockSize = std::max(setup.mMaxBlockSize, 0);
  // A missing or negative block size declares the default slice size instead, so the declared size
  // is above 0.
  const UInt32 declared = mMaxBlockSize > 0 ? static_cast<UInt32>(mMaxBlockSize) : UInt32(kDefaultSliceSize);
  AudioUnitSetProperty(mUnit, kAudioUnitProperty_MaximumFramesPerSlice, kAudioUnitScope_Global, 0, &declared,
                       sizeof declared);
  // Render calls never exceed what the unit holds as its maximum (it refuses longer ones).
  UInt32 unitMaximum = 0;
  UInt32 size = sizeof unitMaximum;
  if (AudioUnitGetProperty(mUnit, kAudioUnitProperty_MaximumFramesPerSlice, kAudioUnitScope_Global, 0, &unitMaximum,
                           &size) != noErr ||
      unitMaximum == 0)
    unitMaximum = declared;
  // The smaller value wins: with 4096 declared and a unit that stays at 1024, Process renders a
  // full block in four slices. Both values are above 0 here, which the slice loop needs in order
  // to advance.
  mSliceSize = static_cast<int>(std::min(declared, unitMaximum));
  for (DSP::CDynamicAudioStream& scratch : mScratch)
    scratch.SetLength(static_cast<int>(declared));

  const int count = mIOInfo.GetIOConfigurations().GetCount();
  // An index outside the list selects no layout, and GetIOConfiguration then returns the process
  // info.
  mSelected = setup.mConfigurationIndex >= 0 && setup.mConfigurationIndex < count ? setup.mConfigurationIndex : -1;

  DSP::IIOConfiguration const& configuration = GetIOConfiguration();
  for (int side = 0; side < 2; ++side) {
    const AudioUnitScope scope = side == 0 ? kAudioUnitScope_Input : kAudioUnitScope_Output;
    Containers::IConstVector<DSP::IBusInfo> const& buses =
      side == 0 ? configuration.GetInputBusInfos() : configuration.GetOutputBusInfos();
    for (int bus = 0; bus < buses.GetCount(); ++bus) {
      const AudioStreamBasicDescription format = StreamFormat(sampleRate, buses.GetItem(bus).GetChannelsCount());
      // Only this error marks the format as refused; the flag is also cleared if initialisation
      // fails in Start.
      if (AudioUnitSetProperty(mUnit, kAudioUnitProperty_StreamFormat, scope, static_cast<AudioUnitElement>(bus),
                               &format, sizeof format) == kAudioUnitErr_FormatNotSupported)
        mFormatsAccepted.store(false);
    }
  }

  // Before the unit is initialised, as a host tells a unit it renders offline (one that does not know the
  // property refuses it, which changes nothing).
  const UInt32 offline = setup.mOffline ? 1 : 0;
  AudioUnitSetProperty(mUnit, kAudioUnitProperty_OfflineRender, kAudioUnitScope_Global, 0, &offline, sizeof offline);

  Start();
  // The buffers follow the start, so that the bypass line is sized with the latency the
  // initialised unit reports. This may add scratch streams for the new layout, and the loop below
  // gives those their length so that Process need not allocate for blocks within the declared
  // size.
  UpdateBuffers();
  for (DSP::CDynamicAudioStream& scratch : mScratch)
    if (scratch.GetLength() < static_cast<int>(declared))
      scratch.SetLength(static_cast<int>(declared));
}

// The exchange makes a second call without a Stop in between do nothing, so initialising and
// uninitialising stay paired. The resets come after initialisation and clear the state of the
// whole unit and of every bus.
void CAUAudioProcessor::Start()
{
  if (!mUnit || mStarted.exchange(true))
    return;
  if (AudioUnitInitialize(mUnit) != noErr)
    mFormatsAccepted.store(false);
  AudioUnitReset(mUnit, kAudioUnitScope_Global, 0);
  for (int bus = 0; bus < mInputBusCount; ++bus)
    AudioUnitReset(mUnit, kAudioUnitScope_Input, static_cast<AudioUnitElement>(bus));
  for (int bus = 0; bus < mOutputBusCount; ++bus)
    AudioUnitReset(mUnit, kAudioUnitScope_Output, static_cast<AudioUnitElement>(bus));
}

void CAUAudioProcessor::Stop()
{
  if (!mUnit || !mStarted.exchange(false))
    return;
  AudioUnitUninitialize(mUnit);
}

// The flag is stored even if the unit has a bypass of its own, and GetBypass falls back to it if
// the unit can't be asked. Process reads it only for units without the property. mBypassSupported
// is set only with a unit present, so no null check is needed.
void CAUAudioProcessor::SetBypass(bool bypassed)
{
  if (mBypassSupported) {
    const UInt32 flag = bypassed ? 1 : 0;
    AudioUnitSetProperty(mUnit, kAudioUnitProperty_BypassEffect, kAudioUnitScope_Global, 0, &flag, sizeof flag);
  }
  mBypass.store(bypassed);
}

bool CAUAudioProcessor::GetBypass() const
{
  if (mBypassSupported) {
    UInt32 flag = 0;
    UInt32 size = sizeof flag;
    if (AudioUnitGetProperty(mUnit, kAudioUnitProperty_BypassEffect, kAudioUnitScope_Global, 0, &flag, &size) ==
          noErr &&
        size != 0)
      return flag != 0;
  }
  return mBypass.load();
}

void CAUAudioProcessor::SetParamValue(int index, double value)
{
  if (index >= 0 && index < mParams.GetCount())
    mParams.GetAdapter(index).SetValue(value);
}

// ---- Processing ----

void CAUAudioProcessor::UpdateTransport(DSP::ITransportInfo* transport)
{
  // The host time is renewed for each block. The transport is copied because the unit asks for it
  // through callbacks during the render; without a transport the values of the last block stay in
  // force.
  mTimeStamp.mHostTime = AudioGetCurrentHostTime();
  if (!transport)
    return;
  mTransport.mTempo = transport->GetTempo();
  mTransport.mNumerator = transport->GetTimeSigNumerator();
  mTransport.mDenominator = transport->GetTimeSigDenominator();
  mTransport.mPlaying = transport->IsPlaying();
  mTransport.mCycling = transport->IsCycling();
  mTransport.mSamplePosition = static_cast<double>(transport->GetSamplePosition());
  mTransport.mBeat = transport->GetBeatPosition();
  mTransport.mDownBeat = transport->GetBarStartPosition();
  mTransport.mCycleStart = transport->GetCycleStart();
  mTransport.mCycleEnd = transport->GetCycleEnd();
}

void CAUAudioProcessor::SilenceOutputs(DSP::CProcessContext const& context, int frames)
{
  if (!context.mOutputs)
    return;
  for (int j = 0; j < context.mOutputs->GetCount(); ++j)
    DSP::CopyStream(DSP::CEmptyStream(frames), context.mOutputs->GetItem(j), frames);
}

// Sends the events that fall in one slice, with their offset counted from the start of the slice.
// Process calls it before rendering that slice, so the unit knows the events when it computes the
// frames.
void CAUAudioProcessor::SendMIDIInput(DSP::CProcessContext const& context, int start, int frames, int total)
{
  if (!context.mMIDIIn)
    return;
  const int count = context.mMIDIIn->GetCount();
  for (int i = 0; i < count; ++i) {
    MIDI::IConstMIDIEvent const& event = context.mMIDIIn->GetItem(i);
    const int32_t length = event.GetLength();
    uint8_t const* data = event.GetData();
    if (length <= 0 || !data)
      continue;
    // The frame the event falls on (truncated), kept inside the block.
    const double time = event.GetTime();
    // In a block of 1000 frames, an event at 700.6 falls on frame 700 and, in a slice starting at
    // 512, is sent with offset 188. An event at 1200 moves to frame 999, and a negative time to 0.
    // Without this clamping such an event would match no slice and be lost.
    const int frame = time > 0.0 ? (time < static_cast<double>(total) ? static_cast<int>(time) : total - 1) : 0;
    if (frame < start || frame >= start + frames)
      continue;
    // More than three bytes can't be a channel message and go out as system exclusive, a call that
    // takes no frame offset. Shorter messages have their absent data bytes filled with 0.
    if (length > 3)
      MusicDeviceSysEx(mUnit, data, static_cast<UInt32>(length));
    else
      MusicDeviceMIDIEvent(mUnit, data[0], length > 1 ? data[1] : 0, length > 2 ? data[2] : 0,
                           static_cast<UInt32>(frame - start));
  }
}

// Renders one block. It needs the lists and vectors of UpdateBuffers to match the unit's layout,
// and returns early with silence if the formats were refused, or with the delayed input if the
// bypass done here is on.
void CAUAudioProcessor::Process(DSP::CProcessContext const& context)
{
  const int frames = std::max(0, context.mSampleCount);
  if (!mFormatsAccepted.load()) {
    SilenceOutputs(context, frames);
    return;
  }
  UpdateTransport(context.mTransport);
  {
    // The lock covers only the switch to this block's target and is released before the unit
    // renders, because ReceiveMIDIOutput takes it as well. Events queued since the last block are
    // sent first, so they come ahead of what this block produces; without a target they stay
    // queued.
    Core::CAutoLock lock(mMIDILock);
    mMIDITarget = context.mMIDIOut;
    mBlockRunning = true;
    if (mMIDITarget && mMIDIQueue.GetCount() > 0) {
      mMIDITarget->SendEvents(mMIDIQueue.GetEvents());
      mMIDIQueue.SetCount(0);
    }
  }

  if (!mBypassSupported) {
    // A line set up without room (no latency at Init) holds no history: its delay stays 0.
    const bool holdsHistory = mBypassDelay.GetMaxDelay() > 0;
    // The delay is set for every block, since a unit may change its latency while it runs.
    if (holdsHistory)
      mBypassDelay.SetDelay(GetLatencySamples());
    if (mBypass.load()) {
      mBypassDelay.Process(context);
      // The target belongs to this call's context, so this early exit must end the block like the
      // normal one does. Otherwise a later callback would send to a target that may be gone.
      Core::CAutoLock lock(mMIDILock);
      mMIDITarget = nullptr;
      mBlockRunning = false;
      return;
    }
    // The line is fed while bypass is off, so switching it on continues with the right past input.
    // This happens before rendering, because the host may use the same memory for input and
    // output, and the unit would then have overwritten the input.
    if (holdsHistory && context.mInputs && context.mOutputs)
      mBypassDelay.Write(context);
  }

  // Inputs: host data in place when it has unit stride, otherwise a copy in the scratch stream.
  const int inputStreams = context.mInputs ? context.mInputs->GetCount() : 0;
  for (int i = 0; i < mInputChannels; ++i) {
    DSP::CDynamicAudioStream& scratch = mScratch[static_cast<size_t>(i)];
    if (i < inputStreams) {
      DSP::IAudioStream& stream = context.mInputs->GetItem(i);
      if (stream.GetConstData() && stream.GetStride() == 1) {
        // The cast only fits the pointer type of the buffer list: RenderInput reads through this
        // pointer and never writes.
        mInputData[static_cast<size_t>(i)] = const_cast<float*>(stream.GetConstData());
        continue;
      }
      if (scratch.GetLength() < frames)
        scratch.SetLength(frames);
      DSP::CopyStream(stream, scratch, frames);
    } else {
      if (scratch.GetLength() < frames)
        scratch.SetLength(frames);
      // A single host stream feeds every further input channel, so a mono source reaches both
      // sides of a stereo unit. With no stream, or with two or more, the channels beyond them are
      // silent.
      if (inputStreams == 1)
        DSP::CopyStream(context.mInputs->GetItem(0), scratch, frames);
      else
        DSP::CopyStream(DSP::CEmptyStream(frames), scratch, frames);
    }
    mInputData[static_cast<size_t>(i)] = scratch.GetData();
  }

  // Outputs: host data in place when it has unit stride, otherwise the scratch stream.
  const int outputStreams = context.mOutputs ? context.mOutputs->GetCount() : 0;
  for (int j = 0; j < mOutputChannels; ++j) {
    if (j < outputStreams) {
      DSP::IAudioStream& stream = context.mOutputs->GetItem(j);
      if (stream.GetConstData() && stream.GetStride() == 1) {
        mOutputData[static_cast<size_t>(j)] = stream.GetData();
        continue;
      }
    }
    DSP::CDynamicAudioStream& scratch = mScratch[static_cast<size_t>(j)];
    // If input j already uses this scratch stream, it is long enough by now, so it isn't resized
    // and the pointer stored in mInputData stays valid.
    if (scratch.GetLength() < frames)
      scratch.SetLength(frames);
    mOutputData[static_cast<size_t>(j)] = scratch.GetData();
  }

  // Slices of at most the declared maximum.
  const int buses = static_cast<int>(mOutputLists.size());
  for (int start = 0; start < frames;) {
    // With a slice size of 512, a block of 1200 frames is rendered as 512, 512 and 176.
    const int slice = std::min(mSliceSize, frames - start);
    const UInt32 bytes = static_cast<UInt32>(slice) * 4u;
    SendMIDIInput(context, start, slice, frames);
    if (mInputList)
      for (int i = 0; i < mInputChannels; ++i) {
        // RenderInput reads from these pointers, so they are moved to the slice before any bus is
        // rendered.
        mInputList->mBuffers[i].mData = mInputData[static_cast<size_t>(i)] + start;
        mInputList->mBuffers[i].mDataByteSize = bytes;
      }
    for (int b = 0; b < buses; ++b) {
      AudioBufferList* list = mOutputLists[static_cast<size_t>(b)];
      if (!list)
        continue;
      const int first = mOutputBusFirst[static_cast<size_t>(b)];
      const int channels = mOutputBusChannels[static_cast<size_t>(b)];
      for (int c = 0; c < channels; ++c) {
        // All fields are set again for each slice, since the unit may change the list it is given.
        // A channel with no host or scratch buffer gets a null pointer, which leaves the choice of
        // memory to the unit, and its sound isn't used.
        list->mBuffers[c].mNumberChannels = 1;
        list->mBuffers[c].mData = first + c < mOutputChannels ? mOutputData[static_cast<size_t>(first + c)] + start
                                                              : nullptr;
        list->mBuffers[c].mDataByteSize = bytes;
      }
      AudioUnitRenderActionFlags flags = 0;
      if (AudioUnitRender(mUnit, &flags, &mTimeStamp, static_cast<UInt32>(b), static_cast<UInt32>(slice), list) !=
          noErr) {
        // A failed render leaves nothing usable: its slice of the bus is silence.
        for (int c = 0; c < channels && first + c < mOutputChannels; ++c)
          std::memset(mOutputData[static_cast<size_t>(first + c)] + start, 0, bytes);
      }
    }
    // All buses of a slice are rendered with the same sample time, which is how a unit with
    // several outputs recognises that they belong together. Advancing inside the bus loop would
    // make each bus look like a new slice.
    mTimeStamp.mSampleTime += static_cast<double>(slice);
    start += slice;
  }

  // Strided host outputs get their scratch copies.
  for (int j = 0; j < outputStreams && j < mOutputChannels; ++j) {
    DSP::IAudioStream& stream = context.mOutputs->GetItem(j);
    if (stream.GetStride() != 1)
      DSP::CopyStream(mScratch[static_cast<size_t>(j)], stream, frames);
  }

  // Ends the block under the lock: from here on the unit's MIDI output goes to the queue and no
  // longer to the target, which is only known to be valid during this call.
  Core::CAutoLock lock(mMIDILock);
  mMIDITarget = nullptr;
  mBlockRunning = false;
}

// ---- Callbacks ----

OSStatus CAUAudioProcessor::RenderInput(void* refCon, AudioUnitRenderActionFlags* ioActionFlags, AudioTimeStamp const*,
                                        UInt32 busNumber, UInt32 frames, AudioBufferList* ioData)
{
  auto* self = static_cast<CAUAudioProcessor*>(refCon);
  if (!self || !ioData || !self->mInputList)
    return noErr;
  // Maps a bus and buffer to the flat channel list: with two stereo buses starting at 0 and 2,
  // buffer 1 of bus 1 is channel 3. A bus outside the configuration starts at mInputChannels, so
  // all its buffers take the silent branch.
  const int first = busNumber < self->mInputBusFirst.size() ? self->mInputBusFirst[busNumber] : self->mInputChannels;
  const UInt32 bytes = frames * 4u;
  for (UInt32 k = 0; k < ioData->mNumberBuffers; ++k) {
    AudioBuffer& buffer = ioData->mBuffers[k];
    if (!buffer.mData)
      continue;
    // The copy is limited to the size the unit states for its buffer, so a buffer shorter than the
    // request isn't overrun.
    const UInt32 length = std::min(bytes, buffer.mDataByteSize);
    const int channel = first + static_cast<int>(k);
    if (channel < self->mInputChannels && self->mInputList->mBuffers[channel].mData) {
      std::memcpy(buffer.mData, self->mInputList->mBuffers[channel].mData, length);
    } else {
      std::memset(buffer.mData, 0, length);
      if (ioActionFlags)
        *ioActionFlags |= kAudioUnitRenderAction_OutputIsSilence;
    }
  }
  return noErr;
}

OSStatus CAUAudioProcessor::ReceiveMIDIOutput(void* userData, AudioTimeStamp const* timeStamp, UInt32,
                                              MIDIPacketList const* packets)
{
  auto* self = static_cast<CAUAudioProcessor*>(userData);
  if (!self || !packets || packets->numPackets == 0)
    return noErr;
  Core::CAutoLock lock(self->mMIDILock);
  // Between blocks the events are kept in the queue for the next block that has a target. During a
  // block without a MIDI output the target is null and the events are dropped.
  MIDI::IMIDITarget* target = self->mBlockRunning ? self->mMIDITarget : &self->mMIDIQueue;
  // Packets follow each other unaligned: their fields are read byte-wise.
  uint8_t const* packet = reinterpret_cast<uint8_t const*>(packets) + offsetof(MIDIPacketList, packet);
  for (UInt32 p = 0; p < packets->numPackets; ++p) {
    MIDITimeStamp stamp = 0;
    UInt16 length = 0;
    std::memcpy(&stamp, packet + offsetof(MIDIPacket, timeStamp), sizeof stamp);
    std::memcpy(&length, packet + offsetof(MIDIPacket, length), sizeof length);
    uint8_t const* data = packet + offsetof(MIDIPacket, data);
    if (length > 0 && target) {
      const int n = std::min<int>(length, 4);
      MIDI::CMIDIEvent event;
      for (int i = 0; i < n; ++i)
        event.GetData()[i] = data[i];
      event.SetLength(n);
      double time = static_cast<double>(stamp);
      if (timeStamp && (timeStamp->mFlags & kAudioTimeStampSampleTimeValid))
        time = timeStamp->mSampleTime - self->mTimeStamp.mSampleTime;
      event.SetTime(time);
      target->SendEvent(event);
    }
    packet = data + length;
  }
  return noErr;
}

// Answers from the transport copied by UpdateTransport. The pointer needs no check, as the
// constructor registers this object, and the unit may pass null for any answer it doesn't want.
OSStatus CAUAudioProcessor::GetBeatAndTempo(void* userData, Float64* outCurrentBeat, Float64* outCurrentTempo)
{
  auto* self = static_cast<CAUAudioProcessor*>(userData);
  if (outCurrentBeat)
    *outCurrentBeat = self->mTransport.mBeat;
  if (outCurrentTempo)
    *outCurrentTempo = self->mTransport.mTempo;
  return noErr;
}

OSStatus CAUAudioProcessor::GetMusicalTimeLocation(void* userData, UInt32* outDeltaSampleOffsetToNextBeat,
                                                   Float32* outTimeSigNumerator, UInt32* outTimeSigDenominator,
                                                   Float64* outCurrentMeasureDownBeat)
{
  auto* self = static_cast<CAUAudioProcessor*>(userData);
  STransport const& transport = self->mTransport;
  if (outDeltaSampleOffsetToNextBeat) {
    UInt32 delta = 0;
    if (transport.mTempo != 0.0) {
      // The part of a beat left until the next whole one, in frames: at beat 3.25, tempo 120 and
      // 48000 Hz, 0.75 * 60 * 48000 / 120 gives 18000. Exactly on a beat the answer is 0.
      const double frames =
        (std::ceil(transport.mBeat) - transport.mBeat) * 60.0 * self->mSampleRate / transport.mTempo;
      // Outside the range of the answer (a negative tempo, non-finite values): 0.
      if (frames >= 0.0 && frames < 4294967295.0)
        delta = static_cast<UInt32>(frames);
    }
    *outDeltaSampleOffsetToNextBeat = delta;
  }
  if (outTimeSigNumerator)
    *outTimeSigNumerator = static_cast<Float32>(transport.mNumerator);
  if (outTimeSigDenominator)
    *outTimeSigDenominator = static_cast<UInt32>(transport.mDenominator);
  if (outCurrentMeasureDownBeat)
    *outCurrentMeasureDownBeat = transport.mDownBeat;
  return noErr;
}

OSStatus CAUAudioProcessor::GetTransportState(void* userData, Boolean* outIsPlaying, Boolean* outTransportStateChanged,
                                              Float64* outCurrentSampleInTimeLine, Boolean* outIsCycling,
                                              Float64* outCycleStartBeat, Float64* outCycleEndBeat)
{
  auto* self = static_cast<CAUAudioProcessor*>(userData);
  STransport& transport = self->mTransport;
  if (outIsPlaying)
    *outIsPlaying = transport.mPlaying;
  // The change is measured against the state last reported here, not against the previous block.
  // Asking for it uses it up: after a start the first query says true and the next one false. A
  // call that passes null leaves the change pending.
  if (outTransportStateChanged) {
    *outTransportStateChanged = transport.mPlaying != transport.mPlayingReported;
    transport.mPlayingReported = transport.mPlaying;
  }
  if (outCurrentSampleInTimeLine)
    *outCurrentSampleInTimeLine = transport.mSamplePosition;
  if (outIsCycling)
    *outIsCycling = transport.mCycling;
  if (outCycleStartBeat)
    *outCycleStartBeat = transport.mCycleStart;
  if (outCycleEndBeat)
    *outCycleEndBeat = transport.mCycleEnd;
  return noErr;
}

} // namespace AUHost
} // namespace Audio
} // namespace Corvel
