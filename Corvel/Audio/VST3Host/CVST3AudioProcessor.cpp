/*
 * Runs a hosted VST 3 plug-in inside the host's block-based audio processing. Construction probes
 * which bus arrangements the plug-in takes and lists them as configurations; Init sets one up and
 * starts the plug-in; Process then splits each host block into sub-blocks, hands over audio, MIDI
 * and parameter changes, and returns the output. Once audio has stopped, a timer tick delivers
 * parameter changes instead. Init, Process, Detach and the tick's delivery share one lock, because
 * they use the same plug-in interfaces, change queues and event lists.
 */
#include "Corvel/Audio/VST3Host/CVST3AudioProcessor.h"

#include <algorithm>
#include <chrono>
#include <cstring>

#include "Corvel/Audio/DSP/IOConfigurations.h"
#include "Corvel/Audio/DSP/ITransportInfo.h"
#include "Corvel/Audio/DSP/StreamFunctions.h"
#include "Corvel/Audio/MIDI/CMIDIEvent.h"
#include "Corvel/Audio/VST3Host/Private/VST3Strings.h"

namespace Corvel {
namespace Audio {
namespace VST3Host {

using namespace Steinberg;

namespace {

// The steady clock does not jump when the wall clock is set. Its starting point is arbitrary, so
// only differences between two values carry meaning.
int64 SystemTimeNanoseconds()
{
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// Maps 0..1 to 0..127, rounding to nearest: 0.5 gives 63.5, and adding 0.5 before the cast makes
// that 64.
int ClampMIDIByte(double value)
{
  const double scaled = value * 127.0;
  // Written as a negated comparison so that NaN, which fails every comparison, ends up as 0 and
  // never reaches the cast.
  if (!(scaled > 0.0))
    return 0;
  if (scaled >= 127.0)
    return 127;
  return static_cast<int>(scaled + 0.5);
}

// Copies up to count samples, never beyond either stream's length; destination samples the source does
// not cover are cleared.
void CopyWithinLengths(DSP::IAudioStream const& source, DSP::IAudioStream& destination, int count)
{
  // With count 512, a destination of 512 and a source of 500, 500 samples are copied and the last
  // 12 cleared. A negative count copies and clears nothing.
  const int length = std::min(count, destination.GetLength());
  const int copied = std::min(length, source.GetLength());
  DSP::CopyStream(source, destination, std::max(copied, 0));
  if (copied < length)
  {
    float* data = destination.GetData();
    const int stride = destination.GetStride();
    for (int i = std::max(copied, 0); data != nullptr && i < length; ++i)
      data[i * stride] = 0.0f;
  }
}

} // namespace

// Gives a speaker mask with one bit set per channel, so GetSpeakerCount in Init gets the channel
// count back from it. Counts without a listed layout take the lowest bits: 16 channels give
// 0xffff.
Vst::SpeakerArrangement GetSpeakerArrangement(int channels)
{
  switch (channels)
  {
  case 0:
    return 0;
  case 1:
    return 0x80000;
  case 2:
    return 0x3;
  case 3:
    return 0x7;
  case 4:
    return 0x107;
  case 5:
    return 0x37;
  case 6:
    return 0x3f;
  case 7:
    return 0x13f;
  case 8:
    return 0xff;
  case 9:
    return 0x2d037;
  case 10:
    return 0x2d03f;
  case 11:
    return 0x2d83f;
  case 12:
    return 0x2f83f;
  case 13:
    return 0x2fe37;
  case 14:
    return 0x2fe3f;
  case 24:
    return 0x7307ffff;
  default:
    if (channels < 0)
      return 0;
    // Shifting a 64-bit value by 64 or more is undefined, so these counts get the full mask.
    if (channels >= 64)
      return ~Vst::SpeakerArrangement(0);
    return (Vst::SpeakerArrangement(1) << channels) - 1;
  }
}

CVST3AudioProcessor::CVST3AudioProcessor(Vst::IAudioProcessor* processor, Vst::IComponent* component,
                                         Vst::IEditController* controller, System::ITimerProvider* timerProvider)
    : mParams(controller),
      mChosenConfiguration(-1),
      mProcessor(processor),
      mController(controller),
      mComponent(component),
      mMidiMapping(nullptr),
      mInputEvents(nullptr),
      mOutputEvents(nullptr),
      mInputChanges(nullptr),
      mOutputChanges(nullptr),
      mAudioInputs(0),
      mAudioOutputs(0),
      mEventInputs(0),
      mEventOutputs(0),
      mTotalInputs(0),
      mTotalOutputs(0),
      mBypassIndex(-1),
      mProgramChangeIndex(-1),
      mProgramChangeID(0),
      mProgramChangeSteps(0),
      mSampleRate(0.0),
      mBlockSize(0),
      mStarted(false),
      mBypassed(false),
      mInitialised(false),
      mTimerProvider(timerProvider),
      mTimerCommand(nullptr),
      mActivitySeen(false),
      mAudioRunning(false),
      mIdleTicks(0)
{
  std::memset(&mProcessContext, 0, sizeof(mProcessContext));
  std::memset(&mProcessData, 0, sizeof(mProcessData));
  // The object keeps its own reference to each interface it was given; Detach gives them back.
  if (mProcessor != nullptr)
    mProcessor->addRef();
  if (mComponent != nullptr)
    mComponent->addRef();
  if (mController != nullptr)
  {
    mController->addRef();
    void* mapping = nullptr;
    // A successful queryInterface already returns a counted reference, so the mapping needs no
    // addRef but does need the release in Detach. A plug-in without the interface leaves the
    // pointer null, and AddMappedParameterPoint then does nothing.
    if (mController->queryInterface(Vst::IMidiMapping::iid, &mapping) == kResultOk)
      mMidiMapping = static_cast<Vst::IMidiMapping*>(mapping);
  }

  const int paramCount = mParams.GetParamCount();
  mInputEvents = new Vst::EventList(kMaxEvents);
  mOutputEvents = new Vst::EventList(kMaxEvents);
  mInputChanges = new Vst::ParameterChanges(paramCount);
  mOutputChanges = new Vst::ParameterChanges(paramCount);

  BuildIOInfo();

  // Finds the first bypass parameter and the first program-change parameter, and stops once both
  // are known. The index found here is used later with mParams as well, so mParams and the
  // controller must number the parameters alike.
  for (int i = 0; mController != nullptr && i < paramCount; ++i)
  {
    if (mBypassIndex >= 0 && mProgramChangeIndex >= 0)
      break;
    Vst::ParameterInfo info;
    std::memset(&info, 0, sizeof(info));
    if (mController->getParameterInfo(i, info) != kResultOk)
      continue;
    if (mBypassIndex < 0 && (info.flags & Vst::ParameterInfo::kIsBypass) != 0)
      mBypassIndex = i;
    if (mProgramChangeIndex < 0 && (info.flags & Vst::ParameterInfo::kIsProgramChange) != 0)
    {
      mProgramChangeIndex = i;
      mProgramChangeID = info.id;
      mProgramChangeSteps = info.stepCount;
    }
  }

  // The values at construction count as already sent, so the first CollectParameterChanges reports
  // just what has changed since then.
  mLastSent.resize(static_cast<size_t>(paramCount));
  for (int i = 0; i < paramCount; ++i)
    mLastSent[static_cast<size_t>(i)] = mParams.GetNormalizedValue(i);

  if (mTimerProvider == nullptr)
    mTimerProvider = mLoopThread.Get();
  // The timer is registered last, when the lists and mLastSent that its tick uses exist. Until
  // Init has run, the tick returns at once.
  mTimerCommand = new Core::TCommand<CVST3AudioProcessor>(this, &CVST3AudioProcessor::OnIdleTick);
  mTimerProvider->RegisterTimer(kIdleTickMs, mTimerCommand);
}

CVST3AudioProcessor::~CVST3AudioProcessor()
{
  // Detach comes first: it unregisters the timer, whose tick uses the lists released below.
  Detach();
  mInputEvents->release();
  mOutputEvents->release();
  mInputChanges->release();
  mOutputChanges->release();
}

// Cuts the link to the plug-in while the object itself lives on. The null pointers left behind are
// what later calls test: Process returns early, Init skips its set-up, and the latency and tail
// become 0.
void CVST3AudioProcessor::Detach()
{
  if (mTimerCommand != nullptr)
  {
    if (mTimerProvider == nullptr)
      mTimerProvider = mLoopThread.Get();
    Core::ICommand* command = mTimerCommand;
    mTimerCommand = nullptr;
    // The timer is unregistered before the lock is taken, so no new tick is due while the
    // interfaces go away.
    mTimerProvider->UnregisterTimer(command, true);
  }
  // Waits for a block in progress to end; releasing the interfaces during it would pull the
  // plug-in away from a running process call.
  mProcessingLock.Lock();
  mParams.Detach();
  if (mProcessor != nullptr)
    mProcessor->release();
  if (mComponent != nullptr)
    mComponent->release();
  if (mMidiMapping != nullptr)
    mMidiMapping->release();
  if (mController != nullptr)
    mController->release();
  mProcessor = nullptr;
  mComponent = nullptr;
  mMidiMapping = nullptr;
  mController = nullptr;
  mProcessingLock.Unlock();
}

// ---- I/O description

DSP::CIOConfiguration CVST3AudioProcessor::ReadConfiguration(int activeInputs, int activeOutputs)
{
  std::vector<DSP::CBusInfo> inputs;
  std::vector<DSP::CBusInfo> outputs;
  int inputChannels = 0;
  int outputChannels = 0;
  for (int direction = Vst::kInput; direction <= Vst::kOutput; ++direction)
  {
    const int count = direction == Vst::kInput ? activeInputs : activeOutputs;
    for (int b = 0; b < count; ++b)
    {
      Vst::BusInfo info;
      // The result of getBusInfo is not checked; for a call that fails without writing, the zeroed
      // struct yields a bus with no name and no channels.
      std::memset(&info, 0, sizeof(info));
      mComponent->getBusInfo(Vst::kAudio, direction, b, info);
      const int channels = std::max(info.channelCount, 0);
      const std::string name = Private::UTF16ToUTF8(info.name);
      if (direction == Vst::kInput)
      {
        inputs.emplace_back(name.c_str(), 0, channels);
        inputChannels += channels;
      }
      else
      {
        outputs.emplace_back(name.c_str(), 0, channels);
        outputChannels += channels;
      }
    }
  }
  return DSP::CIOConfiguration(inputChannels, outputChannels, nullptr, nullptr, nullptr,
                               static_cast<int>(inputs.size()), static_cast<int>(outputs.size()),
                               inputs.empty() ? nullptr : inputs.data(), outputs.empty() ? nullptr : outputs.data());
}

// Adds a configuration unless one with the same bus counts and the same channels on each bus is
// listed. Names and speaker arrangements are not compared, so the earlier entry wins: the 2-in,
// 2-out pattern adds nothing when the default already has those buses.
void CVST3AudioProcessor::AddConfiguration(std::vector<DSP::CIOConfiguration>& configurations,
                                           DSP::CIOConfiguration const& configuration, ArrangementSet const& set)
{
  for (DSP::CIOConfiguration const& listed : configurations)
  {
    bool same = listed.GetInputBusInfos().GetCount() == configuration.GetInputBusInfos().GetCount() &&
                listed.GetOutputBusInfos().GetCount() == configuration.GetOutputBusInfos().GetCount();
    for (int b = 0; same && b < listed.GetInputBusInfos().GetCount(); ++b)
      same = listed.GetInputBusInfos().GetItem(b).GetChannelsCount() ==
             configuration.GetInputBusInfos().GetItem(b).GetChannelsCount();
    for (int b = 0; same && b < listed.GetOutputBusInfos().GetCount(); ++b)
      same = listed.GetOutputBusInfos().GetItem(b).GetChannelsCount() ==
             configuration.GetOutputBusInfos().GetItem(b).GetChannelsCount();
    if (same)
      return;
  }
  // Both lists grow together, so one index names a configuration in mIOInfo and its arrangements
  // in mArrangementSets. Init depends on that.
  configurations.push_back(configuration);
  mArrangementSets.push_back(set);
}

// Reads the bus counts, sizes every per-bus array, then finds the configurations by asking the
// plug-in to take a series of arrangements. It runs from the constructor, before the component is
// activated, because VST 3 allows arrangements to change only while the component is inactive.
void CVST3AudioProcessor::BuildIOInfo()
{
  if (mComponent != nullptr)
  {
    mAudioInputs = std::max(mComponent->getBusCount(Vst::kAudio, Vst::kInput), 0);
    mAudioOutputs = std::max(mComponent->getBusCount(Vst::kAudio, Vst::kOutput), 0);
    mEventInputs = std::max(mComponent->getBusCount(Vst::kEvent, Vst::kInput), 0);
    mEventOutputs = std::max(mComponent->getBusCount(Vst::kEvent, Vst::kOutput), 0);
  }
  Vst::AudioBusBuffers empty;
  std::memset(&empty, 0, sizeof(empty));
  mInputBuffers.assign(static_cast<size_t>(mAudioInputs), empty);
  mOutputBuffers.assign(static_cast<size_t>(mAudioOutputs), empty);
  // The two sets ending in Empty never get channel pointers; ProcessParameterChangesOnly passes
  // them with its zero-sample call.
  mInputBuffersEmpty.assign(static_cast<size_t>(mAudioInputs), empty);
  mOutputBuffersEmpty.assign(static_cast<size_t>(mAudioOutputs), empty);
  mInputPointers.assign(static_cast<size_t>(mAudioInputs), std::vector<float*>());
  mOutputPointers.assign(static_cast<size_t>(mAudioOutputs), std::vector<float*>());
  mInputArrangements.assign(static_cast<size_t>(mAudioInputs), 0);
  mOutputArrangements.assign(static_cast<size_t>(mAudioOutputs), 0);
  if (mComponent == nullptr || mProcessor == nullptr)
    return;

  std::vector<DSP::CIOConfiguration> configurations;

  // The default configuration: the plug-in's own arrangements, buses up to the last default-active one.
  ArrangementSet defaults(static_cast<size_t>(mAudioInputs + mAudioOutputs));
  // The value -1 means that no bus of that direction is active by default; adding 1 then gives a
  // count of 0.
  int lastActive[2] = {-1, -1};
  for (int direction = Vst::kInput; direction <= Vst::kOutput; ++direction)
  {
    const int count = direction == Vst::kInput ? mAudioInputs : mAudioOutputs;
    for (int b = 0; b < count; ++b)
    {
      Vst::BusInfo info;
      std::memset(&info, 0, sizeof(info));
      mComponent->getBusInfo(Vst::kAudio, direction, b, info);
      Vst::SpeakerArrangement arrangement = 0;
      // A plug-in that does not report an arrangement gets the usual one for its channel count.
      if (mProcessor->getBusArrangement(direction, b, arrangement) != kResultOk)
        arrangement = GetSpeakerArrangement(info.channelCount);
      const bool active = (info.flags & Vst::BusInfo::kDefaultActive) != 0;
      if (active)
        lastActive[direction] = b;
      // An arrangement set holds all input buses first and then all output buses. With two input
      // buses, output bus 1 sits at index 3. Init reads the set by the same layout.
      defaults[static_cast<size_t>(direction == Vst::kInput ? b : mAudioInputs + b)] = {active, arrangement};
    }
  }
  // Added first, so the plug-in's default is index 0, the set Init falls back to.
  AddConfiguration(configurations, ReadConfiguration(lastActive[0] + 1, lastActive[1] + 1), defaults);

  // Candidates, a bounded set tried once (at most 72 channel patterns x 9 active-bus counts, whatever the
  // bus counts): each pair of main-bus channel counts from 1 to 8 with the other buses at their own
  // arrangements, then every bus at one count from 1 to 8. The active buses of each side: its main bus
  // only, the default-active ones, all of them.
  struct SPattern
  {
    int mMain[2];
    int mOthers[2];  // 0: each other bus keeps its own arrangement
  };
  std::vector<SPattern> patterns;
  for (int outputs = 1; outputs <= 8; ++outputs)
    for (int inputs = 1; inputs <= 8; ++inputs)
      patterns.push_back({{inputs, outputs}, {0, 0}});
  if (mAudioInputs > 1 || mAudioOutputs > 1)
    for (int channels = 1; channels <= 8; ++channels)
      patterns.push_back({{channels, channels}, {channels, channels}});
  std::vector<int> activeCounts[2];
  for (int direction = Vst::kInput; direction <= Vst::kOutput; ++direction)
  {
    const int buses = direction == Vst::kInput ? mAudioInputs : mAudioOutputs;
    const int least = buses > 0 ? 1 : 0;
    // Three counts with repeats dropped. With three buses of which only the first is
    // default-active, the values 1, 1, 3 become {1, 3}; a direction without buses gives {0}.
    for (int count : {least, std::max(lastActive[direction] + 1, least), buses})
      if (std::find(activeCounts[direction].begin(), activeCounts[direction].end(), count) ==
          activeCounts[direction].end())
        activeCounts[direction].push_back(count);
    std::sort(activeCounts[direction].begin(), activeCounts[direction].end());
  }
  ArrangementSet trial(defaults.size());
  for (SPattern const& pattern : patterns)
    for (int a : activeCounts[0])
      for (int b : activeCounts[1])
      {
        // Buses from index a on are offered with an empty arrangement, bus 0 takes the pattern's
        // main count, and the rest take the pattern's count or keep their default.
        for (int i = 0; i < mAudioInputs; ++i)
          mInputArrangements[static_cast<size_t>(i)] =
              i >= a ? 0
              : i == 0 ? GetSpeakerArrangement(pattern.mMain[0])
              : pattern.mOthers[0] > 0 ? GetSpeakerArrangement(pattern.mOthers[0])
                                       : defaults[static_cast<size_t>(i)].mArrangement;
        for (int o = 0; o < mAudioOutputs; ++o)
          mOutputArrangements[static_cast<size_t>(o)] =
              o >= b ? 0
              : o == 0 ? GetSpeakerArrangement(pattern.mMain[1])
              : pattern.mOthers[1] > 0 ? GetSpeakerArrangement(pattern.mOthers[1])
                                       : defaults[static_cast<size_t>(mAudioInputs + o)].mArrangement;
        // A refusal only drops this candidate. Each accepted one changes the plug-in's current
        // arrangement, which is why Init sets the chosen arrangement again instead of relying on
        // what the probing left behind.
        if (mProcessor->setBusArrangements(mInputArrangements.data(), mAudioInputs, mOutputArrangements.data(),
                                           mAudioOutputs) != kResultOk)
          continue;
        // One accepted arrangement also yields the configurations that use fewer of its buses. If
        // three inputs were accepted and the counts are {1, 3}, both one and three active inputs
        // are listed, without asking the plug-in again.
        for (int a2 : activeCounts[0])
          for (int b2 : activeCounts[1])
          {
            if (a2 > a || b2 > b)
              continue;
            for (int i = 0; i < mAudioInputs; ++i)
              trial[static_cast<size_t>(i)] = {i < a2, mInputArrangements[static_cast<size_t>(i)]};
            for (int o = 0; o < mAudioOutputs; ++o)
              trial[static_cast<size_t>(mAudioInputs + o)] = {o < b2, mOutputArrangements[static_cast<size_t>(o)]};
            AddConfiguration(configurations, ReadConfiguration(a2, b2), trial);
          }
      }

  mIOInfo = DSP::CProcessInfo(static_cast<int>(configurations.size()), configurations.data(), 0);
  mIOInfo.UpdateBusInfos();
}

// The configuration the host chose by index in Init, or the default one while no valid index has
// been given.
DSP::IIOConfiguration const& CVST3AudioProcessor::GetIOConfiguration() const
{
  if (mChosenConfiguration >= 0)
    return DSP::GetIOConfiguration(mIOInfo, mChosenConfiguration);
  return DSP::GetDefaultIOConfiguration(mIOInfo);
}

int CVST3AudioProcessor::GetTailSamples() const
{
  return mProcessor != nullptr ? static_cast<int>(mProcessor->getTailSamples()) : 0;
}

int CVST3AudioProcessor::GetLatencySamples() const
{
  return mProcessor != nullptr ? static_cast<int>(mProcessor->getLatencySamples()) : 0;
}

// ---- Set-up

void CVST3AudioProcessor::Init(Plugin::ProcessorSetup const& setup, double sampleRate)
{
  mProcessingLock.Lock();
  mActivitySeen = true;
  mAudioRunning = true;
  if (mComponent != nullptr && mProcessor != nullptr)
  {
    Stop();
    mComponent->setActive(false);

    mSampleRate = sampleRate;
    mBlockSize = std::max(setup.mMaxBlockSize, 0);
    // A missing or negative block size falls back to kDefaultBlockSize. Process picks its
    // sub-block length by the same rule, and the two must agree, since the plug-in may not be
    // given more samples than announced here.
    const int maxBlock = mBlockSize > 0 ? mBlockSize : kDefaultBlockSize;
    // The mode changes only here, between blocks, with the component inactive.
    mProcessMode = setup.mOffline ? Vst::kOffline : Vst::kRealtime;
    Vst::ProcessSetup processSetup = {mProcessMode, Vst::kSample32, maxBlock, sampleRate};
    mProcessor->setupProcessing(processSetup);

    const int configurations = static_cast<int>(mArrangementSets.size());
    int setIndex = 0;
    // Only an index within the list becomes the chosen configuration. Otherwise a matching one is
    // looked up, and if none is found, index 0, the plug-in's default, is used.
    if (setup.mConfigurationIndex >= 0 && setup.mConfigurationIndex < configurations)
    {
      setIndex = setup.mConfigurationIndex;
      mChosenConfiguration = setIndex;
    }
    else
    {
      mChosenConfiguration = -1;
      const int found = DSP::FindIOConfiguration(mIOInfo, -1, -1, mAudioInputs, mAudioOutputs);
      if (found >= 0 && found < configurations)
        setIndex = found;
    }

    ArrangementSet const* set = configurations > 0 ? &mArrangementSets[static_cast<size_t>(setIndex)] : nullptr;
    for (int i = 0; i < mAudioInputs; ++i)
      mInputArrangements[static_cast<size_t>(i)] = set != nullptr ? (*set)[static_cast<size_t>(i)].mArrangement : 0;
    for (int o = 0; o < mAudioOutputs; ++o)
      mOutputArrangements[static_cast<size_t>(o)] =
          set != nullptr ? (*set)[static_cast<size_t>(mAudioInputs + o)].mArrangement : 0;
    mProcessor->setBusArrangements(mInputArrangements.data(), mAudioInputs, mOutputArrangements.data(),
                                   mAudioOutputs);

    mTotalInputs = 0;
    for (int i = 0; i < mAudioInputs; ++i)
    {
      // A bus is active if its configuration says so and the channels before it have not yet
      // filled the host's count; a negative count sets no limit. With mInputs at 2 and two stereo
      // buses, bus 0 passes (0 < 2) and bus 1 does not (2 < 2).
      const bool active = set != nullptr && (*set)[static_cast<size_t>(i)].mActive &&
                          (setup.mInputs < 0 || mTotalInputs < setup.mInputs);
      mComponent->activateBus(Vst::kAudio, Vst::kInput, i, active ? 1 : 0);
      const int speakers = Vst::GetSpeakerCount(mInputArrangements[static_cast<size_t>(i)]);
      mInputPointers[static_cast<size_t>(i)].assign(static_cast<size_t>(speakers), nullptr);
      mInputBuffers[static_cast<size_t>(i)].numChannels = speakers;
      // The plug-in's buffer struct points straight into this vector. Process may change the
      // elements, but resizing the vector anywhere other than here would leave the struct pointing
      // at freed memory.
      mInputBuffers[static_cast<size_t>(i)].channelBuffers32 = mInputPointers[static_cast<size_t>(i)].data();
      mInputBuffersEmpty[static_cast<size_t>(i)].numChannels = speakers;
      mInputBuffersEmpty[static_cast<size_t>(i)].channelBuffers32 = nullptr;
      // Channels of inactive buses count too, because they still own pointers and scratch streams.
      // The totals number the channels of all buses in one row, the numbering Process uses.
      mTotalInputs += speakers;
    }
    mTotalOutputs = 0;
    for (int o = 0; o < mAudioOutputs; ++o)
    {
      const bool active = set != nullptr && (*set)[static_cast<size_t>(mAudioInputs + o)].mActive &&
                          (setup.mOutputs < 0 || mTotalOutputs < setup.mOutputs);
      mComponent->activateBus(Vst::kAudio, Vst::kOutput, o, active ? 1 : 0);
      const int speakers = Vst::GetSpeakerCount(mOutputArrangements[static_cast<size_t>(o)]);
      mOutputPointers[static_cast<size_t>(o)].assign(static_cast<size_t>(speakers), nullptr);
      mOutputBuffers[static_cast<size_t>(o)].numChannels = speakers;
      mOutputBuffers[static_cast<size_t>(o)].channelBuffers32 = mOutputPointers[static_cast<size_t>(o)].data();
      mOutputBuffersEmpty[static_cast<size_t>(o)].numChannels = speakers;
      mOutputBuffersEmpty[static_cast<size_t>(o)].channelBuffers32 = nullptr;
      mTotalOutputs += speakers;
    }
    mOutputToScratch.assign(static_cast<size_t>(mTotalOutputs), false);

    // Input channel k and output channel k share scratch stream k, so the larger total is enough.
    mScratch.resize(static_cast<size_t>(std::max(mTotalInputs, mTotalOutputs)));
    for (DSP::CDynamicAudioStream& stream : mScratch)
      stream.SetLength(maxBlock);
    // The delay line passes input straight to output, so only channels that exist on both sides
    // are covered.
    const int bypassChannels = std::min(mTotalInputs, mTotalOutputs);

    mComponent->setActive(true);
    Start();
    // Only a plug-in without a bypass parameter is bypassed through the delay line.
    const int latency = GetLatencySamples();
    // Process sets the delay again for each block from the plug-in's current latency. The minimum
    // room leaves space for a latency that grows after set-up.
    mBypassDelay.Setup(mBypassIndex < 0 ? std::max(kMinBypassDelayRoom, latency) : latency, bypassChannels);
  }
  // Set even when the interfaces are null; Process tests both conditions.
  mInitialised = true;
  mProcessingLock.Unlock();
  // A tick may have cleared the flag during a long set-up. Setting it again makes the idle count
  // start from the end of Init.
  mActivitySeen = true;
}

// Start and Stop swap mStarted in one atomic step, so setProcessing is called only on a real
// change of state, and repeated calls do nothing.
void CVST3AudioProcessor::Start()
{
  if (mProcessor == nullptr || mStarted.exchange(true))
    return;
  mProcessor->setProcessing(1);
}

void CVST3AudioProcessor::Stop()
{
  if (mProcessor == nullptr || !mStarted.exchange(false))
    return;
  mProcessor->setProcessing(0);
}

// ---- Bypass and parameters

void CVST3AudioProcessor::SetBypass(bool bypassed)
{
  if (mBypassIndex >= 0 && mBypassIndex < mParams.GetCount() && mController != nullptr)
  {
    CVST3HostParamAdapter& adapter = mParams.GetAdapter(mBypassIndex);
    DataModel::Objects::IConstParamInfo const& info = adapter.GetInfo();
    adapter.SetValue(bypassed ? info.GetMax() : info.GetMin());
  }
  mBypassed = bypassed;
}

bool CVST3AudioProcessor::GetBypass() const
{
  // The controller is asked each time, so a bypass switched in the plug-in's own editor shows
  // here. Once detached, the last known state is returned.
  if (mBypassIndex >= 0 && mController != nullptr)
    mBypassed = mController->getParamNormalized(mParams.GetParamID(mBypassIndex)) > 0.5;
  return mBypassed;
}

void CVST3AudioProcessor::SetParamValue(int index, double value)
{
  if (index < 0 || index >= mParams.GetCount())
    return;
  // The processor is not called from here. The next CollectParameterChanges, from Process or from
  // the idle tick, compares values and passes on what differs.
  mParams.GetAdapter(index).SetValueSilently(value);
}

// ---- Processing

bool CVST3AudioProcessor::CollectParameterChanges()
{
  mInputChanges->clearQueue();
  bool any = false;
  const int count = std::min(mParams.GetParamCount(), static_cast<int>(mLastSent.size()));
  for (int i = 0; i < count; ++i)
  {
    const double value = mParams.GetNormalizedValue(i);
    if (value == mLastSent[static_cast<size_t>(i)])
      continue;
    mLastSent[static_cast<size_t>(i)] = value;
    int32 queueIndex = 0;
    Vst::IParamValueQueue* queue = mInputChanges->addParameterData(mParams.GetParamID(i), queueIndex);
    int32 pointIndex = 0;
    if (queue != nullptr)
    {
      queue->addPoint(0, value, pointIndex);
      any = true;
    }
  }
  return any;
}

// Describes the start of the host block; AdvanceProcessContext moves it on for later sub-blocks.
// The state bits tell the plug-in which fields to believe, so without a transport only the system
// time is marked valid.
void CVST3AudioProcessor::FillProcessContext(DSP::CProcessContext const& context)
{
  std::memset(&mProcessContext, 0, sizeof(mProcessContext));
  mProcessContext.sampleRate = mSampleRate;
  if (DSP::ITransportInfo* transport = context.mTransport)
  {
    mProcessContext.state = Vst::ProcessContext::kTempoValid | Vst::ProcessContext::kTimeSigValid |
                            Vst::ProcessContext::kProjectTimeMusicValid | Vst::ProcessContext::kBarPositionValid;
    mProcessContext.projectTimeSamples = transport->GetSamplePosition();
    mProcessContext.tempo = transport->GetTempo();
    mProcessContext.timeSigNumerator = transport->GetTimeSigNumerator();
    mProcessContext.timeSigDenominator = transport->GetTimeSigDenominator();
    mProcessContext.projectTimeMusic = transport->GetBeatPosition();
    mProcessContext.barPositionMusic = transport->GetBarStartPosition();
    if (transport->IsPlaying())
      mProcessContext.state |= Vst::ProcessContext::kPlaying;
    if (transport->IsRecording())
      mProcessContext.state |= Vst::ProcessContext::kRecording;
    if (transport->IsCycling())
    {
      mProcessContext.cycleStartMusic = transport->GetCycleStart();
      mProcessContext.cycleEndMusic = transport->GetCycleEnd();
      mProcessContext.state |= Vst::ProcessContext::kCycleActive | Vst::ProcessContext::kCycleValid;
    }
  }
  mProcessContext.systemTime = SystemTimeNanoseconds();
  mProcessContext.state |= Vst::ProcessContext::kSystemTimeValid;
}

// Moves the context on by one sub-block. 480 frames at 48000 Hz are 0.01 s, which at tempo 120
// adds 0.01 * 120 / 60 = 0.02 quarter notes and 10,000,000 ns. The musical position moves only
// while playing or recording; the system time moves either way.
void CVST3AudioProcessor::AdvanceProcessContext(int frames)
{
  Vst::ProcessContext& pc = mProcessContext;
  if (mSampleRate <= 1.0)
    return;
  const double seconds = frames / mSampleRate;
  if ((pc.state & (Vst::ProcessContext::kPlaying | Vst::ProcessContext::kRecording)) != 0)
  {
    pc.projectTimeSamples += frames;
    // Quarter notes per second are tempo / 60 whatever the time signature.
    pc.projectTimeMusic += seconds * pc.tempo / 60.0;
    // The bar length in quarter notes: 4/4 gives 4, 6/8 gives 6 * 4 / 8 = 3.
    const double barLength = pc.timeSigDenominator != 0
                                 ? pc.timeSigNumerator * 4.0 / pc.timeSigDenominator
                                 : static_cast<double>(pc.timeSigNumerator);
    // A loop rather than a single step, because a sub-block can cross more than one short bar. A
    // bar length of 0 would never end it, hence the test.
    if (barLength > 0.0)
      while (pc.projectTimeMusic - pc.barPositionMusic >= barLength)
        pc.barPositionMusic += barLength;
  }
  pc.systemTime += static_cast<int64>(seconds * 1e9);
}

// VST 3 has no input event for MIDI controllers; the plug-in names a parameter for each controller
// instead, and the value goes in as a point on that parameter. Each event input bus is asked, and
// those without an assignment are skipped. channel counts from 1, the plug-in's from 0; value is
// in 0..1.
void CVST3AudioProcessor::AddMappedParameterPoint(int channel, int controller, int offset, double value)
{
  if (mMidiMapping == nullptr)
    return;
  for (int bus = 0; bus < mEventInputs; ++bus)
  {
    Vst::ParamID id = 0;
    if (mMidiMapping->getMidiControllerAssignment(bus, static_cast<int16>(channel - 1),
                                                  static_cast<Vst::CtrlNumber>(controller), id) != kResultOk)
      continue;
    int32 queueIndex = 0;
    int32 pointIndex = 0;
    if (Vst::IParamValueQueue* queue = mInputChanges->addParameterData(id, queueIndex))
      queue->addPoint(offset, value, pointIndex);
  }
}

// Converts the host events that fall in the sub-block from start to start + frames. Every
// sub-block scans the whole list, so an event is picked by its time and not by its place in the
// list.
void CVST3AudioProcessor::ConvertMIDIInput(DSP::CProcessContext const& context, int start, int frames,
                                           int eventsCount)
{
  for (int i = 0; i < eventsCount; ++i)
  {
    MIDI::IConstMIDIEvent const& event = context.mMIDIIn->GetItem(i);
    const double time = event.GetTime();
    // The end is exclusive, so an event on a boundary goes to the later sub-block only. NaN fails
    // the test and is skipped, and with frames at 0 no event passes.
    if (!(time >= start && time < start + frames))
      continue;
    // Event times count from the start of the host block, the plug-in's offsets from the start of
    // the sub-block: time 700 in the sub-block starting at 512 becomes offset 188.
    const int offset = static_cast<int>(time) - start;
    const int channel = MIDI::GetChannel(event);
    Vst::Event e;
    std::memset(&e, 0, sizeof(e));
    e.sampleOffset = offset;
    switch (MIDI::GetEventType(event))
    {
    case MIDI::kNoteOn:
      e.type = Vst::Event::kNoteOnEvent;
      e.noteOn.channel = static_cast<int16>(channel - 1);
      e.noteOn.pitch = static_cast<int16>(MIDI::GetNoteNumber(event));
      e.noteOn.velocity = MIDI::GetVelocity(event) / 127.0f;
      mInputEvents->addEvent(e);
      break;
    case MIDI::kNoteOff:
      e.type = Vst::Event::kNoteOffEvent;
      e.noteOff.channel = static_cast<int16>(channel - 1);
      e.noteOff.pitch = static_cast<int16>(MIDI::GetNoteNumber(event));
      e.noteOff.velocity = MIDI::GetVelocity(event) / 127.0f;
      mInputEvents->addEvent(e);
      break;
    case MIDI::kPolyKeyPressure:
      e.type = Vst::Event::kPolyPressureEvent;
      e.polyPressure.channel = static_cast<int16>(channel - 1);
      e.polyPressure.pitch = static_cast<int16>(MIDI::GetNoteNumber(event));
      // The pressure is read from the third byte, so a shorter message counts as pressure 0.
      e.polyPressure.pressure = (event.GetLength() > 2 ? event.GetData()[2] : 0) / 127.0f;
      mInputEvents->addEvent(e);
      break;
    case MIDI::kControlChange:
    {
      const int number = MIDI::GetControllerNumber(event);
      // VST 3 uses controller numbers above 127 for channel pressure and pitch bend, so a number
      // outside 0..127 must not get through as a plain controller.
      if (number >= 0 && number <= 127)
        AddMappedParameterPoint(channel, number, offset, MIDI::GetControllerValue(event) / 127.0);
      break;
    }
    case MIDI::kChannelPressure:
      AddMappedParameterPoint(channel, Vst::kAfterTouch, offset, MIDI::GetChannelPressure(event) / 127.0);
      break;
    case MIDI::kPitchBend:
      // Shifts the signed bend to 0..1: -8192 gives 0.0 and the centre, 0, gives exactly 0.5.
      AddMappedParameterPoint(channel, Vst::kPitchBend, offset, (MIDI::GetPitchBend(event) + 8192) / 16384.0);
      break;
    case MIDI::kProgramChange:
    {
      const int program = MIDI::GetProgramNumber(event);
      // The program number becomes a normalised value over the parameter's steps: program 64 of
      // 127 steps gives 64 / 127, about 0.504. Programs beyond the last step are dropped, and a
      // step count of 0 would divide by zero.
      if (mProgramChangeIndex >= 0 && mProgramChangeSteps > 0 && program >= 0 && program <= mProgramChangeSteps)
      {
        int32 queueIndex = 0;
        int32 pointIndex = 0;
        if (Vst::IParamValueQueue* queue = mInputChanges->addParameterData(mProgramChangeID, queueIndex))
          queue->addPoint(offset, static_cast<double>(program) / mProgramChangeSteps, pointIndex);
      }
      break;
    }
    default:
      break;
    }
  }
}

// Runs after each sub-block, while the plug-in's offsets still refer to it; adding start turns
// them back into times in the host block. Notes and poly pressure are passed on, other event types
// are dropped.
void CVST3AudioProcessor::SendMIDIOutput(DSP::CProcessContext const& context, int start)
{
  if (context.mMIDIOut != nullptr)
  {
    const int32 count = mOutputEvents->getEventCount();
    for (int32 i = 0; i < count; ++i)
    {
      Vst::Event e;
      if (mOutputEvents->getEvent(i, e) != kResultOk)
        continue;
      int type = -1;
      int16 channel = 0;
      int16 pitch = 0;
      double value = 0.0;
      switch (e.type)
      {
      case Vst::Event::kNoteOnEvent:
        type = MIDI::kNoteOn;
        channel = e.noteOn.channel;
        pitch = e.noteOn.pitch;
        value = e.noteOn.velocity;
        break;
      case Vst::Event::kNoteOffEvent:
        type = MIDI::kNoteOff;
        channel = e.noteOff.channel;
        pitch = e.noteOff.pitch;
        value = e.noteOff.velocity;
        break;
      case Vst::Event::kPolyPressureEvent:
        type = MIDI::kPolyKeyPressure;
        channel = e.polyPressure.channel;
        pitch = e.polyPressure.pitch;
        value = e.polyPressure.pressure;
        break;
      default:
        continue;
      }
      MIDI::CMIDIEvent out;
      out.SetTime(static_cast<double>(start + e.sampleOffset));
      MIDI::SetEventType(out, type);
      // The plug-in counts channels from 0, the MIDI helpers from 1. A channel outside 0..15 goes
      // to channel 1 and a pitch outside the range is clamped, so the message stays well formed.
      MIDI::SetChannel(out, channel >= 0 && channel <= 15 ? channel + 1 : 1);
      MIDI::SetNoteNumber(out, std::min(std::max<int>(pitch, 0), 127));
      out.GetData()[2] = static_cast<uint8_t>(ClampMIDIByte(value));
      context.mMIDIOut->SendEvent(out);
    }
  }
  // Cleared even without a MIDI output; otherwise the events would pile up and be sent again after
  // the next sub-block. Parameter changes coming from the plug-in are discarded here.
  mOutputEvents->clear();
  mOutputChanges->clearQueue();
}

// Delivers queued changes through a process call with no samples, the VST 3 way to update
// parameters when no audio runs. The caller holds the lock and has checked that mProcessor is not
// null. With withTransport, mProcessContext must already be filled; without it, as from the idle
// tick, a context holding only sample rate and system time is built here.
void CVST3AudioProcessor::ProcessParameterChangesOnly(bool withTransport)
{
  Vst::ProcessData data;
  std::memset(&data, 0, sizeof(data));
  data.processMode = mProcessMode;
  data.symbolicSampleSize = Vst::kSample32;
  data.numSamples = 0;
  data.numInputs = mAudioInputs;
  data.numOutputs = mAudioOutputs;
  data.inputs = mInputBuffersEmpty.data();
  data.outputs = mOutputBuffersEmpty.data();
  data.inputParameterChanges = mInputChanges;
  data.inputEvents = mInputEvents;
  if (withTransport)
  {
    data.outputParameterChanges = mOutputChanges;
    data.outputEvents = mOutputEvents;
  }
  else
  {
    std::memset(&mProcessContext, 0, sizeof(mProcessContext));
    mProcessContext.sampleRate = mSampleRate;
    mProcessContext.systemTime = SystemTimeNanoseconds();
    mProcessContext.state = Vst::ProcessContext::kSystemTimeValid;
  }
  data.processContext = &mProcessContext;
  mProcessor->process(data);
  // Everything just delivered is cleared, so that the next call does not repeat it.
  mInputChanges->clearQueue();
  mInputEvents->clear();
  mOutputEvents->clear();
  mOutputChanges->clearQueue();
}

// Runs one host block: collect parameter changes, handle a host-side bypass, point the plug-in's
// channels at host or scratch memory, process in sub-blocks, then copy scratch output back.
void CVST3AudioProcessor::Process(DSP::CProcessContext const& context)
{
  mProcessingLock.Lock();
  mActivitySeen = true;
  mAudioRunning = true;
  // A plug-in that was never set up is not run.
  if (mProcessor == nullptr || !mInitialised)
  {
    mProcessingLock.Unlock();
    return;
  }

  // Collected before the bypass branch, so that a bypassed plug-in still gets its parameter
  // changes and is up to date when bypass ends.
  const bool changes = CollectParameterChanges();
  const int frames = std::max(context.mSampleCount, 0);

  if (mBypassIndex < 0)
  {
    // Latency may change while running, so it is read for each block. The delay line is fed even
    // when bypass is off, which lets a switch to bypass carry on with recent input at the right
    // delay.
    const int latency = GetLatencySamples();
    mBypassDelay.SetDelay(latency);
    if (!mBypassed)
      mBypassDelay.Write(context);
    else
    {
      mBypassDelay.Process(context);
      if (changes)
      {
        FillProcessContext(context);
        ProcessParameterChangesOnly(true);
      }
      mInputChanges->clearQueue();
      mProcessingLock.Unlock();
      mActivitySeen = true;
      return;
    }
  }

  // Inputs: in place when contiguous, else through scratch; a single host stream feeds every channel.
  const int hostInputs = context.mInputs != nullptr ? context.mInputs->GetCount() : 0;
  const int hostOutputs = context.mOutputs != nullptr ? context.mOutputs->GetCount() : 0;
  // k counts channels across all buses and picks both the host stream and the scratch stream: with
  // two stereo buses, the right channel of bus 1 is k = 3.
  int k = 0;
  for (int bus = 0; bus < mAudioInputs; ++bus)
    for (float*& pointer : mInputPointers[static_cast<size_t>(bus)])
    {
      DSP::CDynamicAudioStream& scratch = mScratch[static_cast<size_t>(k)];
      DSP::IAudioStream* host = k < hostInputs ? &context.mInputs->GetItem(k) : nullptr;
      // The plug-in reads plain contiguous floats, so a host stream is used directly only with
      // stride 1, with data and with at least frames samples. The cast is needed because the VST 3
      // buffer struct has no const pointers.
      if (host != nullptr && host->GetStride() == 1 && host->GetConstData() != nullptr &&
          host->GetLength() >= frames)
        pointer = const_cast<float*>(host->GetConstData());
      else
      {
        scratch.SetLength(frames);
        if (host != nullptr)
          CopyWithinLengths(*host, scratch, frames);
        else if (hostInputs == 1)
          CopyWithinLengths(context.mInputs->GetItem(0), scratch, frames);
        else
          DSP::ClearStreamSamples(scratch, frames);
        pointer = scratch.GetData();
      }
      ++k;
    }

  // Outputs: the host's stream when writable and contiguous, else scratch.
  k = 0;
  for (int bus = 0; bus < mAudioOutputs; ++bus)
    for (float*& pointer : mOutputPointers[static_cast<size_t>(bus)])
    {
      DSP::IAudioStream* host = k < hostOutputs ? &context.mOutputs->GetItem(k) : nullptr;
      float* data = nullptr;
      if (host != nullptr && host->GetStride() == 1 && host->GetLength() >= frames)
        data = host->GetData();
      // Recorded per channel, because after processing only the scratch channels need copying
      // back.
      mOutputToScratch[static_cast<size_t>(k)] = data == nullptr;
      if (data == nullptr)
      {
        DSP::CDynamicAudioStream& scratch = mScratch[static_cast<size_t>(k)];
        // Input k may already point into this stream. The length asked for is the same as in the
        // input loop, and the input pointer relies on the stream keeping its memory then; the
        // plug-in processes such a channel in place.
        scratch.SetLength(frames);
        data = scratch.GetData();
      }
      pointer = data;
      ++k;
    }

  // Sub-blocks never exceed the set-up maximum.
  const int subBlock = mBlockSize > 0 ? mBlockSize : kDefaultBlockSize;
  FillProcessContext(context);
  std::memset(&mProcessData, 0, sizeof(mProcessData));
  mProcessData.processMode = mProcessMode;
  mProcessData.symbolicSampleSize = Vst::kSample32;
  mProcessData.numInputs = mAudioInputs;
  mProcessData.numOutputs = mAudioOutputs;
  mProcessData.inputs = mInputBuffers.data();
  mProcessData.outputs = mOutputBuffers.data();
  mProcessData.outputParameterChanges = mOutputChanges;
  mProcessData.inputEvents = mInputEvents;
  mProcessData.outputEvents = mOutputEvents;
  mProcessData.processContext = &mProcessContext;
  // The cap equals the capacity mInputEvents was created with. Events past the first kMaxEvents in
  // the host's list are not looked at.
  const int eventsCount =
      context.mMIDIIn != nullptr ? std::min(context.mMIDIIn->GetCount(), static_cast<int>(kMaxEvents)) : 0;

  // 1300 frames with a sub-block of 512 run as 512, 512 and 276. A host block of 0 frames still
  // makes one call, so that parameter changes reach the plug-in.
  for (int start = 0; start < frames || (start == 0 && frames == 0); start += subBlock)
  {
    const int n = std::min(subBlock, frames - start);
    if (eventsCount > 0)
      ConvertMIDIInput(context, start, n, eventsCount);
    mProcessData.numSamples = n;
    // Null tells the plug-in that nothing changed. The collected changes go out with the first
    // sub-block; later ones carry only points converted from their own MIDI events.
    mProcessData.inputParameterChanges = mInputChanges->getParameterCount() > 0 ? mInputChanges : nullptr;
    mProcessor->process(mProcessData);
    // Events and changes are removed as soon as they are used; the next sub-block would otherwise
    // deliver them a second time.
    mInputEvents->clear();
    mInputChanges->clearQueue();
    SendMIDIOutput(context, start);
    // The buffer structs point at these vectors, so moving the pointers by n is all it takes for
    // the plug-in to see the next sub-block. The next Process sets them afresh.
    for (auto& pointers : mInputPointers)
      for (float*& pointer : pointers)
        pointer += n;
    for (auto& pointers : mOutputPointers)
      for (float*& pointer : pointers)
        pointer += n;
    AdvanceProcessContext(n);
    if (frames == 0)
      break;
  }

  // Outputs back to the host.
  for (int c = 0; c < hostOutputs; ++c)
  {
    DSP::IAudioStream& host = context.mOutputs->GetItem(c);
    if (c < mTotalOutputs)
    {
      if (mOutputToScratch[static_cast<size_t>(c)])
        CopyWithinLengths(mScratch[static_cast<size_t>(c)], host, frames);
    }
    else if (mTotalOutputs == 1)
      CopyWithinLengths(context.mOutputs->GetItem(0), host, frames);
    else
      DSP::ClearStreamSamples(host, std::min(frames, host.GetLength()));
  }

  mProcessingLock.Unlock();
  // Set again at the end, as a tick during a long block may have cleared it.
  mActivitySeen = true;
}

// ---- Idle tick

void CVST3AudioProcessor::OnIdleTick()
{
  if (!mInitialised)
    return;
  if (mActivitySeen.exchange(false))
    mIdleTicks = 0;
  else if (mAudioRunning)
  {
    // TryLock fails while a block or set-up is in progress, which shows that audio has not
    // stopped; the count stays and the next tick tries again.
    if (++mIdleTicks >= kIdleTicksToStop && mProcessingLock.TryLock())
    {
      mAudioRunning = false;
      mProcessingLock.Unlock();
    }
  }
  // While audio runs, Process delivers the changes. Trying the lock instead of waiting keeps the
  // timer thread from being held up; a missed change is still found by comparison at the next
  // tick.
  if (mAudioRunning || !mProcessingLock.TryLock())
    return;
  if (mProcessor != nullptr && CollectParameterChanges())
    ProcessParameterChangesOnly(false);
  mProcessingLock.Unlock();
}

} // namespace VST3Host
} // namespace Audio
} // namespace Corvel
