/*
 * Drives CVST3AudioProcessor against a fake plug-in that records the calls it gets, and compares
 * those records and the output samples with worked-out values. A test first shapes the fake
 * (buses, parameters, latency), then builds the processor, calls Init with a setup and sends
 * blocks through Run. That order matters, because the processor describes the plug-in while it is
 * being built. In the fixture the idle tick comes from a manual timer, so time passes only when a
 * test calls Tick. The last tests do without the fixture, and the final one runs audio, editor and
 * tick on three threads.
 */
#include "Corvel/Audio/VST3Host/CVST3AudioProcessor.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Audio/VST3Host/FakeVST3Plugin.h"
#include "Corvel/Audio/DSP/CAudioStream.h"
#include "Corvel/Audio/DSP/ITransportInfo.h"
#include "Corvel/Audio/MIDI/CBufferMIDITarget.h"
#include "Corvel/Audio/MIDI/CMIDIEvent.h"
#include "Support/ThreadTime.h"

namespace {

using namespace Corvel::Audio;
using namespace Corvel::Audio::VST3Host;
using Steinberg::Vst::Event;
using Steinberg::Vst::ParameterInfo;
using VST3Test::CFakeVST3Plugin;

// A timer provider driven by the test: the idle tick runs when the test says 150 ms have passed.
class CManualTimer : public Corvel::System::ITimerProvider
{
public:
  // Holds a single command, the last one registered, and keeps the period only for checking; Tick
  // does not measure time.
  void RegisterTimer(int periodMs, Corvel::Core::ICommand* command) override
  {
    mPeriod = periodMs;
    mCommand = command;
  }
  void UnregisterTimer(Corvel::Core::ICommand* command, bool destroy) override
  {
    // Cleared before the delete below, so a later Tick cannot run a destroyed command.
    if (command == mCommand)
      mCommand = nullptr;
    if (destroy)
      delete command;
  }
  void Tick(int count = 1)
  {
    // mCommand is tested again on every turn because Execute could unregister it.
    for (int i = 0; i < count && mCommand != nullptr; ++i)
      mCommand->Execute();
  }
  int mPeriod = 0;
  Corvel::Core::ICommand* mCommand = nullptr;
};

// Playing from sample 0; tempo, time signature and musical positions are set by the test. mBeat
// and mBarStart count quarter notes, whatever the denominator.
class CTransport : public DSP::ITransportInfo
{
public:
  double GetTempo() override { return mTempo; }
  int GetTimeSigNumerator() override { return mNumerator; }
  int GetTimeSigDenominator() override { return mDenominator; }
  bool IsPlaying() override { return true; }
  bool IsCycling() override { return false; }
  bool IsRecording() override { return false; }
  int64_t GetSamplePosition() override { return 0; }
  double GetTimePosition() override { return 0.0; }
  double GetBeatPosition() override { return mBeat; }
  double GetBarStartPosition() override { return mBarStart; }
  double GetCycleStart() override { return 0.0; }
  double GetCycleEnd() override { return 0.0; }
  int GetFrameRate() override { return 0; }
  double GetFrameFraction() override { return 0.0; }

  double mTempo = 120.0;
  int mNumerator = 4;
  int mDenominator = 4;
  double mBeat = 0.0;
  double mBarStart = 0.0;
};

// Host streams over owned memory with a given stride (1: contiguous).
class CHostStreams
{
public:
  CHostStreams(int channels, int frames, int stride = 1) : mFrames(frames), mStride(stride)
  {
    // The memory gets its full size before any stream is wrapped around it: the streams work on
    // plain pointers into it, which resizing the vectors would break.
    mMemory.assign(static_cast<size_t>(channels), std::vector<float>(static_cast<size_t>(frames * stride), 0.0f));
    // Goes to the collection with true below; nothing in this class deletes it. The length given
    // to Wrap counts floats, not frames: 3000 frames at stride 2 are 6000.
    mStreams = new DSP::CAudioStream[channels];
    for (int c = 0; c < channels; ++c)
      mStreams[c].Wrap(mMemory[static_cast<size_t>(c)].data(), frames * stride, 0, stride, false);
    mCollection.reset(new DSP::CAudioStreams(channels, mStreams, true));
  }
  float& At(int channel, int frame) { return mMemory[static_cast<size_t>(channel)][static_cast<size_t>(frame * mStride)]; }
  void Ramp(int channel, float start)
  {
    // Neighbouring frames differ by 1, so a sample that is lost, repeated or put in the wrong
    // place shows in the value. Ramp(0, 1) puts 1024 at frame 1023.
    for (int i = 0; i < mFrames; ++i)
      At(channel, i) = start + static_cast<float>(i);
  }
  DSP::CAudioStreams& Get() { return *mCollection; }

private:
  int mFrames;
  int mStride;
  std::vector<std::vector<float>> mMemory;
  DSP::CAudioStream* mStreams;
  std::unique_ptr<DSP::CAudioStreams> mCollection;
};

// A count of -1 leaves the number of channels open; a count of 2 can keep further buses from being
// activated, as the side bus test shows.
Plugin::ProcessorSetup MakeSetup(int maxBlock, int inputs = -1, int outputs = -1)
{
  Plugin::ProcessorSetup setup;
  setup.mMaxBlockSize = maxBlock;
  setup.mInputs = inputs;
  setup.mOutputs = outputs;
  return setup;
}

class VST3ProcessorTest : public ::testing::Test
{
protected:
  // Called by the tests rather than from SetUp, so that they can change mPlugin first. The one
  // fake is passed for all three plug-in arguments.
  void Create()
  {
    mProcessor.reset(new CVST3AudioProcessor(&mPlugin, &mPlugin, &mPlugin, &mTimer));
  }
  void Run(CHostStreams& in, CHostStreams& out, int frames, MIDI::CBufferMIDITarget* midi = nullptr,
           MIDI::IMIDITarget* midiOut = nullptr, DSP::ITransportInfo* transport = nullptr)
  {
    DSP::CProcessContext context;
    context.mInputs = &in.Get();
    context.mOutputs = &out.Get();
    context.mSampleCount = frames;
    context.mMIDIIn = midi != nullptr ? &midi->GetEvents() : nullptr;
    context.mMIDIOut = midiOut;
    context.mTransport = transport;
    mProcessor->Process(context);
  }

  CFakeVST3Plugin mPlugin;
  CManualTimer mTimer;
  // Declared last so it is destroyed first: it may still hold references to mPlugin and a command
  // in mTimer at that point.
  std::unique_ptr<CVST3AudioProcessor> mProcessor;
};

TEST(VST3Speakers, ChannelCountsGiveTheStandardArrangements)
{
  // Every mask has as many bits set as there are channels: 0x107 has 1 + 3 = 4. The rows for 15,
  // 16, 23 and 32 fill the lowest bits, while 24 has a pattern of its own.
  const struct
  {
    int mChannels;
    Steinberg::Vst::SpeakerArrangement mArrangement;
  } rows[] = {{0, 0x0},      {1, 0x80000},   {2, 0x3},       {3, 0x7},        {4, 0x107},
              {5, 0x37},     {6, 0x3f},      {7, 0x13f},     {8, 0xff},       {9, 0x2d037},
              {10, 0x2d03f}, {11, 0x2d83f},  {12, 0x2f83f},  {13, 0x2fe37},   {14, 0x2fe3f},
              {24, 0x7307ffff}, {15, 0x7fff}, {16, 0xffff},  {23, 0x7fffff},  {32, 0xffffffffull}};
  for (auto const& row : rows)
    EXPECT_EQ(row.mArrangement, GetSpeakerArrangement(row.mChannels)) << row.mChannels << " channels";
}

// One or two channels on either side make four pairs. Stereo to stereo is the default, which
// leaves three to add.
TEST_F(VST3ProcessorTest, DescribesDefaultAndCandidateConfigurations)
{
  Create();
  DSP::IProcessInfo const& info = mProcessor->GetIOInfo();
  auto const& configurations = info.GetIOConfigurations();
  // Default stereo first, then the accepted mono/stereo combinations not yet listed.
  ASSERT_EQ(4, configurations.GetCount());
  EXPECT_EQ(2, configurations.GetItem(0).GetInputInfos().GetCount());
  EXPECT_EQ(2, configurations.GetItem(0).GetOutputInfos().GetCount());
  EXPECT_STREQ("Main In", configurations.GetItem(0).GetInputBusInfos().GetItem(0).GetName());
  EXPECT_EQ(1, configurations.GetItem(1).GetInputInfos().GetCount());
  EXPECT_EQ(1, configurations.GetItem(1).GetOutputInfos().GetCount());
  EXPECT_EQ(CVST3AudioProcessor::kIdleTickMs, mTimer.mPeriod);
}

// Plug-ins with many buses (8 or 16 a side, within the bound) are described after a bounded number of
// arrangement trials: the plug-in's own arrangement first, then at most 72 channel patterns for each of at
// most 9 active-bus counts (every combination took minutes here).
TEST_F(VST3ProcessorTest, ManyBusesAreDescribedAfterABoundedNumberOfTrials)
{
  for (int buses : {8, 16}) {
    mPlugin.mInputBuses.clear();
    mPlugin.mOutputBuses.clear();
    for (int b = 0; b < buses; ++b) {
      mPlugin.mInputBuses.push_back({2, b == 0, "In " + std::to_string(b)});
      mPlugin.mOutputBuses.push_back({2, b == 0, "Out " + std::to_string(b)});
    }
    int trials = 0;
    // Accepts every arrangement, so no trial ends in a refusal, and counts the calls. It refers to
    // the local trials.
    mPlugin.mAcceptArrangements = [&trials](std::vector<Steinberg::Vst::SpeakerArrangement> const&,
                                            std::vector<Steinberg::Vst::SpeakerArrangement> const&) {
      ++trials;
      return true;
    };
    const double start = CorvelTest::ThreadCPUSeconds();
    Create();
    const double seconds = CorvelTest::ThreadCPUSeconds() - start;
    EXPECT_LE(trials, 72 * 9) << buses;
    EXPECT_LT(seconds, 10.0) << buses;
    auto const& configurations = mProcessor->GetIOInfo().GetIOConfigurations();
    // The default (main buses, stereo) first; the candidates include every bus active at 2 channels each.
    ASSERT_GT(configurations.GetCount(), 1) << buses;
    EXPECT_EQ(2, configurations.GetItem(0).GetInputInfos().GetCount());
    // Looks for one configuration with both marks: 8 buses with 16 input channels, or 16 buses
    // with 32.
    bool allBuses = false;
    for (int i = 0; i < configurations.GetCount(); ++i)
      allBuses |= configurations.GetItem(i).GetInputBusInfos().GetCount() == buses &&
                  configurations.GetItem(i).GetInputInfos().GetCount() == 2 * buses;
    EXPECT_TRUE(allBuses) << buses;
    // Ends the processor while trials, which the accept function refers to, still exists, and
    // before the next round replaces the buses.
    mProcessor.reset();
  }
}

TEST_F(VST3ProcessorTest, InitWithoutBlockSizeSetsUp1024AndSplitsLongBlocksWithEventsInTheirSubBlock)
{
  Create();
  // With a maximum of 0 the processor picks 1024, so the 2500 frames below become 1024 + 1024 +
  // 452.
  mProcessor->Init(MakeSetup(0, 2, 2), 48000.0);
  ASSERT_EQ(1u, mPlugin.mSetupBlockSizes.size());
  EXPECT_EQ(1024, mPlugin.mSetupBlockSizes[0]);
  // Init switches the component off before the setup and on after it, even the first time.
  EXPECT_EQ(std::vector<bool>({false, true}), mPlugin.mActiveStates);
  EXPECT_EQ(std::vector<bool>({true}), mPlugin.mProcessingStates);

  CHostStreams in(2, 2500), out(2, 2500);
  in.Ramp(0, 1.0f);
  in.Ramp(1, -5000.0f);
  MIDI::CBufferMIDITarget midi(8);
  // Times are frames from the start of the host block. The low four bits of the status are the
  // channel, so 0x81 is a note-off on channel index 1.
  midi.SendEvent(MIDI::CMIDIEvent(0x90, 60, 127, 100.0));
  midi.SendEvent(MIDI::CMIDIEvent(0x81, 61, 64, 1500.7));
  midi.SendEvent(MIDI::CMIDIEvent(0xA2, 62, 127, 2100.0));
  midi.SendEvent(MIDI::CMIDIEvent(0x90, 63, 100, 2500.0));  // outside the block: dropped
  Run(in, out, 2500, &midi);

  ASSERT_EQ(3u, mPlugin.mCalls.size());
  EXPECT_EQ(1024, mPlugin.mCalls[0].mSamples);
  EXPECT_EQ(1024, mPlugin.mCalls[1].mSamples);
  EXPECT_EQ(452, mPlugin.mCalls[2].mSamples);
  ASSERT_EQ(1u, mPlugin.mCalls[0].mEvents.size());
  EXPECT_EQ(Event::kNoteOnEvent, mPlugin.mCalls[0].mEvents[0].mType);
  EXPECT_EQ(100, mPlugin.mCalls[0].mEvents[0].mOffset);
  EXPECT_EQ(0, mPlugin.mCalls[0].mEvents[0].mChannel);
  EXPECT_EQ(60, mPlugin.mCalls[0].mEvents[0].mPitch);
  EXPECT_FLOAT_EQ(1.0f, mPlugin.mCalls[0].mEvents[0].mValue);
  ASSERT_EQ(1u, mPlugin.mCalls[1].mEvents.size());
  EXPECT_EQ(Event::kNoteOffEvent, mPlugin.mCalls[1].mEvents[0].mType);
  // The fraction is cut off, then the start of the sub-block is taken away: 1500 - 1024 = 476.
  EXPECT_EQ(1500 - 1024, mPlugin.mCalls[1].mEvents[0].mOffset);
  EXPECT_EQ(1, mPlugin.mCalls[1].mEvents[0].mChannel);
  ASSERT_EQ(1u, mPlugin.mCalls[2].mEvents.size());
  EXPECT_EQ(Event::kPolyPressureEvent, mPlugin.mCalls[2].mEvents[0].mType);
  EXPECT_EQ(2100 - 2048, mPlugin.mCalls[2].mEvents[0].mOffset);
  EXPECT_FLOAT_EQ(1.0f, mPlugin.mCalls[2].mEvents[0].mValue);
  // Every sub-block's audio lands at its place.
  for (int i : {0, 1023, 1024, 2047, 2048, 2499})
  {
    // The frames are the two ends and both sides of the cuts at 1024 and 2048, where a wrong
    // offset would show first.
    EXPECT_FLOAT_EQ(1.0f + i, out.At(0, i)) << i;
    EXPECT_FLOAT_EQ(-5000.0f + i, out.At(1, i)) << i;
  }
}

TEST_F(VST3ProcessorTest, BlocksLongerThanTheDeclaredMaximumAreSliced)
{
  Create();
  // Here the host's own maximum rules instead of 1024: 600 = 256 + 256 + 88.
  mProcessor->Init(MakeSetup(256), 48000.0);
  EXPECT_EQ(256, mPlugin.mSetupBlockSizes.back());
  CHostStreams in(2, 600), out(2, 600);
  in.Ramp(0, 0.0f);
  Run(in, out, 600);
  ASSERT_EQ(3u, mPlugin.mCalls.size());
  EXPECT_EQ(256, mPlugin.mCalls[0].mSamples);
  EXPECT_EQ(256, mPlugin.mCalls[1].mSamples);
  EXPECT_EQ(88, mPlugin.mCalls[2].mSamples);
  EXPECT_FLOAT_EQ(599.0f, out.At(0, 599));
}

// The host's offline rendering changes the plug-in's mode only between blocks, with the component inactive,
// and every block after it is processed in that mode.
TEST_F(VST3ProcessorTest, TheProcessModeChangesBetweenBlocksWithTheComponentInactive)
{
  Create();
  CHostStreams in(2, 64), out(2, 64);
  for (bool offline : {true, false, true}) {
    Plugin::ProcessorSetup setup = MakeSetup(64);
    setup.mOffline = offline;
    // The record keeps growing over the rounds, so the two new entries are looked up from here:
    // off, then on, with the setup between them.
    const size_t activations = mPlugin.mActiveStates.size();
    mProcessor->Init(setup, 48000.0);
    const Steinberg::int32 mode = offline ? Steinberg::Vst::kOffline : Steinberg::Vst::kRealtime;
    EXPECT_EQ(mode, mPlugin.mSetupModes.back());
    EXPECT_FALSE(mPlugin.mActiveAtSetup.back());
    ASSERT_EQ(activations + 2, mPlugin.mActiveStates.size());
    EXPECT_FALSE(mPlugin.mActiveStates[activations]);
    EXPECT_TRUE(mPlugin.mActiveStates[activations + 1]);
    Run(in, out, 64);
    EXPECT_EQ(mode, mPlugin.mCalls.back().mProcessMode);
  }
}

TEST_F(VST3ProcessorTest, NonContiguousStreamsLongerThanTheScratchAreCopiedWhole)
{
  Create();
  mProcessor->Init(MakeSetup(0), 48000.0);
  // Interleaved host buffers (stride 2) of more frames than the set-up block size.
  CHostStreams in(2, 3000, 2), out(2, 3000, 2);
  in.Ramp(0, 1.0f);
  in.Ramp(1, 10000.0f);
  Run(in, out, 3000);
  // Frames 1500 and 2999 lie in the second and third sub-block, so the offset into the interleaved
  // memory has to take the stride into account as well.
  for (int i : {0, 1500, 2999})
  {
    EXPECT_FLOAT_EQ(1.0f + i, out.At(0, i)) << i;
    EXPECT_FLOAT_EQ(10000.0f + i, out.At(1, i)) << i;
  }
}

TEST_F(VST3ProcessorTest, ControllersBecomeMappedParameterPoints)
{
  mPlugin.AddParam(1, "Bend", 0, ParameterInfo::kCanAutomate, 0.0, 1.0, 0.0);
  mPlugin.AddParam(2, "Pressure", 0, ParameterInfo::kCanAutomate, 0.0, 1.0, 0.0);
  mPlugin.AddParam(3, "Mod", 0, ParameterInfo::kCanAutomate, 0.0, 1.0, 0.0);
  // Only channel 0 gets assignments. An ordinary controller is looked up by its MIDI number, here
  // 1 for the modulation wheel.
  mPlugin.mMidiMap[{0, Steinberg::Vst::kPitchBend}] = 1;
  mPlugin.mMidiMap[{0, Steinberg::Vst::kAfterTouch}] = 2;
  mPlugin.mMidiMap[{0, 1}] = 3;
  Create();
  mProcessor->Init(MakeSetup(512), 48000.0);
  CHostStreams in(2, 512), out(2, 512);
  MIDI::CBufferMIDITarget midi(8);
  midi.SendEvent(MIDI::CMIDIEvent(0xE0, 0x00, 0x40, 10.0));  // bend centre
  midi.SendEvent(MIDI::CMIDIEvent(0xD0, 127, 0, 20.0));      // full channel pressure
  midi.SendEvent(MIDI::CMIDIEvent(0xB0, 1, 127, 30.0));      // mapped modulation wheel
  midi.SendEvent(MIDI::CMIDIEvent(0xB0, 7, 100, 40.0));      // volume: no assignment
  midi.SendEvent(MIDI::CMIDIEvent(0xB1, 1, 50, 50.0));       // channel 2: no assignment
  Run(in, out, 512, &midi);
  ASSERT_EQ(1u, mPlugin.mCalls.size());
  auto const& points = mPlugin.mCalls[0].mPoints;
  ASSERT_EQ(3u, points.size());
  EXPECT_EQ(1u, points[0].mID);
  EXPECT_EQ(10, points[0].mOffset);
  // The data bytes make 0x40 * 128 + 0 = 8192, the centre, which has to be exactly 0.5. Dividing
  // by the top value 16383 would give about 0.50003 and fail.
  EXPECT_DOUBLE_EQ(0.5, points[0].mValue);
  EXPECT_EQ(2u, points[1].mID);
  EXPECT_EQ(20, points[1].mOffset);
  EXPECT_DOUBLE_EQ(1.0, points[1].mValue);
  EXPECT_EQ(3u, points[2].mID);
  EXPECT_DOUBLE_EQ(1.0, points[2].mValue);
  EXPECT_TRUE(mPlugin.mCalls[0].mEvents.empty());
}

TEST_F(VST3ProcessorTest, ProgramChangesDriveTheProgramParameter)
{
  // Step count 4 means programs 0 to 4, and program 3 becomes 3 / 4 = 0.75.
  mPlugin.AddParam(5, "Program", 4, ParameterInfo::kCanAutomate | ParameterInfo::kIsProgramChange, 0.0, 4.0, 0.0);
  Create();
  EXPECT_EQ(0, mProcessor->GetProgramChangeParamIndex());
  mProcessor->Init(MakeSetup(256), 48000.0);
  CHostStreams in(2, 256), out(2, 256);
  MIDI::CBufferMIDITarget midi(4);
  midi.SendEvent(MIDI::CMIDIEvent(0xC0, 3, 0, 5.0));
  midi.SendEvent(MIDI::CMIDIEvent(0xC0, 9, 0, 6.0));  // beyond the step count: ignored
  Run(in, out, 256, &midi);
  ASSERT_EQ(1u, mPlugin.mCalls[0].mPoints.size());
  EXPECT_EQ(5, mPlugin.mCalls[0].mPoints[0].mOffset);
  EXPECT_DOUBLE_EQ(0.75, mPlugin.mCalls[0].mPoints[0].mValue);
}

TEST_F(VST3ProcessorTest, OutputEventsBecomeMIDIAtTheirBlockOffset)
{
  Create();
  mProcessor->Init(MakeSetup(0), 48000.0);
  CHostStreams in(2, 1100), out(2, 1100);
  // A block ahead of the one under test: the event time must come out as 7, not as 107, since
  // offsets count from their own block.
  Run(in, out, 100);
  Event e{};
  e.type = Event::kNoteOnEvent;
  e.sampleOffset = 7;
  e.noteOn.channel = 2;
  // Beyond the MIDI range, so it is limited to 127. Velocity 0.5 becomes 63.5, rounded to 64, and
  // channel index 2 is reported as 3 because GetChannel counts from 1.
  e.noteOn.pitch = 200;
  e.noteOn.velocity = 0.5f;
  mPlugin.mEventsToSend.push_back(e);
  Event data{};
  data.type = Event::kDataEvent;
  mPlugin.mEventsToSend.push_back(data);  // no MIDI form: dropped
  MIDI::CBufferMIDITarget sent(8);
  Run(in, out, 100, nullptr, &sent);
  ASSERT_EQ(1, sent.GetCount());
  MIDI::IConstMIDIEvent const& event = sent.GetEvents().GetItem(0);
  EXPECT_EQ(MIDI::kNoteOn, MIDI::GetEventType(event));
  EXPECT_EQ(3, MIDI::GetChannel(event));
  EXPECT_EQ(127, MIDI::GetNoteNumber(event));
  EXPECT_EQ(64, MIDI::GetVelocity(event));
  EXPECT_DOUBLE_EQ(7.0, event.GetTime());
}

TEST_F(VST3ProcessorTest, HostParameterChangesGoOutOnceAtTheNextBlock)
{
  mPlugin.AddParam(10, "Gain", 0, ParameterInfo::kCanAutomate, -24.0, 24.0, 0.5);
  Create();
  mProcessor->Init(MakeSetup(128), 48000.0);
  CHostStreams in(2, 128), out(2, 128);
  Run(in, out, 128);
  EXPECT_FALSE(mPlugin.mCalls.back().mHasParamChanges);
  mProcessor->GetParams().GetItem(0).SetValue(12.0);
  Run(in, out, 128);
  ASSERT_EQ(1u, mPlugin.mCalls.back().mPoints.size());
  EXPECT_EQ(10u, mPlugin.mCalls.back().mPoints[0].mID);
  EXPECT_EQ(0, mPlugin.mCalls.back().mPoints[0].mOffset);
  // Plain 12 in the range -24 to 24 is (12 + 24) / 48 = 0.75 normalised.
  EXPECT_DOUBLE_EQ(0.75, mPlugin.mCalls.back().mPoints[0].mValue);
  Run(in, out, 128);
  EXPECT_FALSE(mPlugin.mCalls.back().mHasParamChanges);
  // SetParamValue sets silently but still sends.
  mProcessor->SetParamValue(0, -24.0);
  mProcessor->SetParamValue(5, 1.0);  // out of range: ignored
  Run(in, out, 128);
  ASSERT_EQ(1u, mPlugin.mCalls.back().mPoints.size());
  EXPECT_DOUBLE_EQ(0.0, mPlugin.mCalls.back().mPoints[0].mValue);
}

TEST_F(VST3ProcessorTest, HostBypassDelaysInputByLatencyAndStillSendsParameterChanges)
{
  mPlugin.AddParam(10, "Gain", 0, ParameterInfo::kCanAutomate, -24.0, 24.0, 0.5);
  mPlugin.mLatency = 3;
  Create();
  EXPECT_EQ(-1, mProcessor->GetBypassParamIndex());
  mProcessor->Init(MakeSetup(64), 48000.0);
  CHostStreams in(2, 64), out(2, 64);
  in.Ramp(0, 1.0f);
  in.Ramp(1, 101.0f);
  // An ordinary block fills the delay history; with a latency of 3, its last three input samples
  // are what the bypassed block starts with.
  Run(in, out, 64);
  const size_t calls = mPlugin.mCalls.size();

  mProcessor->SetBypass(true);
  EXPECT_TRUE(mProcessor->GetBypass());
  Run(in, out, 64);
  EXPECT_EQ(calls, mPlugin.mCalls.size());  // the plug-in does not run
  // The history of the previous block comes out first: 62, 63, 64, then 1, 2, ...
  EXPECT_FLOAT_EQ(62.0f, out.At(0, 0));
  EXPECT_FLOAT_EQ(64.0f, out.At(0, 2));
  EXPECT_FLOAT_EQ(1.0f, out.At(0, 3));
  // Frame 63 carries input frame 63 - 3 = 60, which is 101 + 60 = 161.
  EXPECT_FLOAT_EQ(161.0f, out.At(1, 63));

  mProcessor->GetParams().GetItem(0).SetValue(0.0 + 12.0);
  Run(in, out, 64);
  ASSERT_EQ(calls + 1, mPlugin.mCalls.size());
  // The plug-in gets the change in a call with no samples and no buffers, so its value is up to
  // date when the bypass ends.
  EXPECT_EQ(0, mPlugin.mCalls.back().mSamples);
  EXPECT_TRUE(mPlugin.mCalls.back().mNullBuffers);
  ASSERT_EQ(1u, mPlugin.mCalls.back().mPoints.size());
  EXPECT_DOUBLE_EQ(0.75, mPlugin.mCalls.back().mPoints[0].mValue);

  mProcessor->SetBypass(false);
  Run(in, out, 64);
  EXPECT_EQ(64, mPlugin.mCalls.back().mSamples);
}

TEST_F(VST3ProcessorTest, BypassParameterBypassesInsideThePlugin)
{
  mPlugin.AddParam(20, "Bypass", 1, ParameterInfo::kCanAutomate | ParameterInfo::kIsBypass, 0.0, 1.0, 0.0);
  Create();
  EXPECT_EQ(0, mProcessor->GetBypassParamIndex());
  mProcessor->Init(MakeSetup(64), 48000.0);
  mProcessor->SetBypass(true);
  // The state lives in the plug-in's parameter: SetBypass writes it and GetBypass reads it back,
  // so a switch made in the editor is seen.
  EXPECT_DOUBLE_EQ(1.0, mPlugin.FindParam(20)->mNormalized);
  EXPECT_TRUE(mProcessor->GetBypass());
  mPlugin.FindParam(20)->mNormalized = 0.0;  // switched off in the plug-in's editor
  EXPECT_FALSE(mProcessor->GetBypass());
  mProcessor->SetBypass(true);
  CHostStreams in(2, 64), out(2, 64);
  Run(in, out, 64);
  EXPECT_EQ(64, mPlugin.mCalls.back().mSamples);  // still processes
}

TEST_F(VST3ProcessorTest, EditorChangeReachesStoppedPluginThroughTheIdleTick)
{
  mPlugin.AddParam(10, "Gain", 0, ParameterInfo::kCanAutomate, -24.0, 24.0, 0.5);
  Create();
  mTimer.Tick(3);  // before the first Init nothing happens
  mProcessor->Init(MakeSetup(64), 48000.0);
  CHostStreams in(2, 64), out(2, 64);
  Run(in, out, 64);
  const size_t calls = mPlugin.mCalls.size();

  // This tick sees the block just processed and starts the idle count anew. Nine quiet ticks
  // follow, and the one after the change is the tenth: 10 * 150 = 1500 ms.
  mTimer.Tick();      // activity seen
  mTimer.Tick(9);     // 1350 ms without processing: audio still counts as running
  mProcessor->GetParams().GetItem(0).SetValue(12.0);
  mTimer.Tick();
  // 1500 ms idle: audio counts as stopped, the change goes out in the same tick.
  ASSERT_EQ(calls + 1, mPlugin.mCalls.size());
  EXPECT_EQ(0, mPlugin.mCalls.back().mSamples);
  EXPECT_TRUE(mPlugin.mCalls.back().mNullBuffers);
  EXPECT_FALSE(mPlugin.mCalls.back().mHasOutputEvents);
  EXPECT_EQ(Steinberg::Vst::ProcessContext::kSystemTimeValid, mPlugin.mCalls.back().mContextState);
  ASSERT_EQ(1u, mPlugin.mCalls.back().mPoints.size());
  EXPECT_DOUBLE_EQ(0.75, mPlugin.mCalls.back().mPoints[0].mValue);

  // Each later editor change reaches the plug-in at the next tick (within 150 ms); no change, no call.
  mTimer.Tick();
  EXPECT_EQ(calls + 1, mPlugin.mCalls.size());
  mProcessor->GetParams().GetItem(0).SetValue(-24.0);
  mTimer.Tick();
  ASSERT_EQ(calls + 2, mPlugin.mCalls.size());
  EXPECT_DOUBLE_EQ(0.0, mPlugin.mCalls.back().mPoints[0].mValue);

  // Processing again: the tick keeps quiet.
  Run(in, out, 64);
  // Run alone accounts for the third call. The tick after it sends nothing, so the new value waits
  // for the next block.
  mProcessor->GetParams().GetItem(0).SetValue(0.0);
  mTimer.Tick();
  EXPECT_EQ(calls + 3, mPlugin.mCalls.size());
  EXPECT_EQ(64, mPlugin.mCalls.back().mSamples);
}

TEST_F(VST3ProcessorTest, MonoHostInputFeedsBothPluginInputs)
{
  Create();
  mProcessor->Init(MakeSetup(64), 48000.0);
  CHostStreams in(1, 64), out(2, 64);
  in.Ramp(0, 5.0f);
  Run(in, out, 64);
  EXPECT_FLOAT_EQ(5.0f, out.At(0, 0));
  // The right output, at 5 + 63, proves the single host channel also went to the second plug-in
  // input.
  EXPECT_FLOAT_EQ(68.0f, out.At(1, 63));
}

TEST_F(VST3ProcessorTest, MonoPluginOutputFeedsBothHostOutputs)
{
  mPlugin.mInputBuses = {{1, true, "In"}};
  mPlugin.mOutputBuses = {{1, true, "Out"}};
  mPlugin.mAcceptArrangements = [](std::vector<Steinberg::Vst::SpeakerArrangement> const& ins,
                                   std::vector<Steinberg::Vst::SpeakerArrangement> const& outs) {
    return ins[0] == GetSpeakerArrangement(1) && outs[0] == GetSpeakerArrangement(1);
  };
  Create();
  EXPECT_EQ(1, mProcessor->GetIOInfo().GetIOConfigurations().GetCount());
  mProcessor->Init(MakeSetup(64), 48000.0);
  CHostStreams in(2, 64), out(2, 64);
  in.Ramp(0, 1.0f);
  // The second host input gets values that must not turn up: the mono plug-in hears channel 0
  // only, so frame 0 is 1 on both outputs, not 500 or a mix.
  in.Ramp(1, 500.0f);
  // An old value in the output, which has to be replaced by 1 + 10 = 11.
  out.At(1, 10) = 99.0f;
  Run(in, out, 64);
  EXPECT_FLOAT_EQ(1.0f, out.At(0, 0));
  EXPECT_FLOAT_EQ(1.0f, out.At(1, 0));
  EXPECT_FLOAT_EQ(11.0f, out.At(1, 10));
}

TEST_F(VST3ProcessorTest, SecondInputBusIsActivatedOnlyWhenChosenAndRoomIsLeft)
{
  mPlugin.mInputBuses = {{2, true, "Main"}, {2, false, "Side"}};
  Create();
  auto const& configurations = mProcessor->GetIOInfo().GetIOConfigurations();
  int withSide = -1;
  for (int i = 0; i < configurations.GetCount() && withSide < 0; ++i)
    if (configurations.GetItem(i).GetInputBusInfos().GetCount() == 2 &&
        configurations.GetItem(i).GetInputInfos().GetCount() == 4)
      withSide = i;
  ASSERT_GE(withSide, 0);
  EXPECT_STREQ("Side", configurations.GetItem(withSide).GetInputBusInfos().GetItem(1).GetName());
  EXPECT_EQ(2, configurations.GetItem(withSide).GetInputBusInfos().GetItem(1).GetFirstChannel());

  Plugin::ProcessorSetup setup = MakeSetup(64, 2, 2);
  setup.mConfigurationIndex = withSide;
  // Emptied so that index 1 means the second activation of this Init. An entry is direction, bus
  // index, on or off.
  mPlugin.mActivations.clear();
  mProcessor->Init(setup, 48000.0);
  EXPECT_EQ(std::vector<int>({Steinberg::Vst::kInput, 1, 0}), mPlugin.mActivations[1]);  // no room left

  // With 2 inputs Main used them up; -1 leaves the count open, so Side fits and four channels
  // result.
  setup.mInputs = -1;
  mPlugin.mActivations.clear();
  mProcessor->Init(setup, 48000.0);
  EXPECT_EQ(std::vector<int>({Steinberg::Vst::kInput, 1, 1}), mPlugin.mActivations[1]);
  EXPECT_EQ(4, mProcessor->GetIOConfiguration().GetInputInfos().GetCount());

  // The default configuration does not activate the side bus.
  setup.mConfigurationIndex = 0;
  mPlugin.mActivations.clear();
  mProcessor->Init(setup, 48000.0);
  EXPECT_EQ(std::vector<int>({Steinberg::Vst::kInput, 1, 0}), mPlugin.mActivations[1]);
}

TEST_F(VST3ProcessorTest, MusicalPositionAdvancesByTempoInEveryTimeSignature)
{
  Create();
  mProcessor->Init(MakeSetup(0), 48000.0);
  CHostStreams in(2, 3072), out(2, 3072);
  CTransport transport;
  transport.mNumerator = 6;
  transport.mDenominator = 8;
  // Just short of the bar line at 6 * 4 / 8 = 3. A sub-block adds 1024 / 48000 * 2, about 0.0427,
  // so the second one starts near 3.0227, in the next bar.
  transport.mBeat = 2.98;
  transport.mBarStart = 0.0;
  Run(in, out, 3072, nullptr, nullptr, &transport);
  ASSERT_EQ(3u, mPlugin.mCalls.size());
  // 120 beats per minute: 2 quarter notes per second whatever the denominator.
  const double step = 1024.0 / 48000.0 * 2.0;
  EXPECT_DOUBLE_EQ(2.98, mPlugin.mCalls[0].mProjectTimeMusic);
  EXPECT_NEAR(2.98 + step, mPlugin.mCalls[1].mProjectTimeMusic, 1e-12);
  EXPECT_NEAR(2.98 + 2 * step, mPlugin.mCalls[2].mProjectTimeMusic, 1e-12);
  // A 6/8 bar is 3 quarter notes: the bar start moves once the position passes 3.
  EXPECT_DOUBLE_EQ(0.0, mPlugin.mCalls[0].mBarPosition);
  EXPECT_DOUBLE_EQ(3.0, mPlugin.mCalls[1].mBarPosition);
  EXPECT_EQ(1024, mPlugin.mCalls[1].mProjectTimeSamples);
}

TEST_F(VST3ProcessorTest, ReleasesEveryPluginReferenceAndStopsTheTick)
{
  Create();
  // The fake has one reference of its own, so anything above 1 belongs to the processor.
  EXPECT_GT(mPlugin.mRefCount.load(), 1);
  mProcessor->Detach();
  EXPECT_EQ(1, mPlugin.mRefCount.load());
  EXPECT_EQ(nullptr, mTimer.mCommand);
  // Without plug-in interfaces every call is harmless.
  mProcessor->Init(MakeSetup(64), 48000.0);
  CHostStreams in(2, 64), out(2, 64);
  Run(in, out, 64);
  EXPECT_EQ(0, mProcessor->GetLatencySamples());
  // After Detach there is nothing left to release; the count must not drop below 1 here.
  mProcessor.reset();
  EXPECT_EQ(1, mPlugin.mRefCount.load());
}

} // namespace

namespace {

TEST(VST3ProcessorModelThread, IdleTickRunsOnTheProcessWideMessageLoopThread)
{
  CFakeVST3Plugin plugin;
  {
    // Without a timer argument the processor uses the shared message loop thread and holds a
    // reference to it. The end of the block destroys the processor, and the count can only reach 0
    // if nothing else in the process holds one.
    CVST3AudioProcessor processor(&plugin, &plugin, &plugin);
    EXPECT_GE(Corvel::System::CModelThreadHolder::GetReferenceCount(), 1);
    processor.Init(MakeSetup(64), 48000.0);
  }
  EXPECT_EQ(0, Corvel::System::CModelThreadHolder::GetReferenceCount());
  EXPECT_EQ(1, plugin.mRefCount.load());
}

TEST(VST3ProcessorUninitialised, DoesNotRunThePluginBeforeInit)
{
  CFakeVST3Plugin plugin;
  CManualTimer timer;
  // No Init follows, so the plug-in has no block size or sample rate yet and must not be called.
  CVST3AudioProcessor processor(&plugin, &plugin, &plugin, &timer);
  CHostStreams in(2, 64), out(2, 64);
  DSP::CProcessContext context;
  context.mInputs = &in.Get();
  context.mOutputs = &out.Get();
  context.mSampleCount = 64;
  processor.Process(context);
  EXPECT_TRUE(plugin.mCalls.empty());
}

} // namespace

#include <thread>

#include "Corvel/Audio/VST3Host/CVST3ComponentHandler.h"

namespace {

TEST(VST3ProcessorThreads, EditsFromOtherThreadsWhileProcessingAndTicking)
{
  CFakeVST3Plugin plugin;
  plugin.AddParam(10, "Gain", 0, ParameterInfo::kCanAutomate, -24.0, 24.0, 0.5);
  plugin.AddParam(11, "Tone", 0, ParameterInfo::kCanAutomate, 0.0, 1.0, 0.5);
  CManualTimer timer;
  CVST3AudioProcessor processor(&plugin, &plugin, &plugin, &timer);
  // Reference-counted, hence a plain pointer: the release at the end gives up the reference from
  // new.
  CVST3ComponentHandler* handler = new CVST3ComponentHandler(&processor.GetParamsAdapter());
  processor.Init(MakeSetup(64), 48000.0);

  std::thread audio([&processor] {
    CHostStreams in(2, 64), out(2, 64);
    DSP::CProcessContext context;
    context.mInputs = &in.Get();
    context.mOutputs = &out.Get();
    context.mSampleCount = 64;
    for (int i = 0; i < 300; ++i)
      processor.Process(context);
  });
  std::thread editor([&processor, handler] {
    for (int i = 0; i <= 300; ++i)
    {
      // The loop includes 300, so the last values are known: 300 % 7 = 6 gives -24 + 48 = 24, and
      // 300 % 5 = 0 gives tone 0.
      processor.GetParams().GetItem(0).SetValue(-24.0 + 48.0 * (i % 7) / 6.0);
      handler->performEdit(11, (i % 5) / 4.0);
    }
  });
  for (int i = 0; i < 300; ++i)
    timer.Tick();
  audio.join();
  editor.join();

  // Once audio has stopped, the last values reach the plug-in through the tick.
  timer.Tick(CVST3AudioProcessor::kIdleTicksToStop + 1);
  // -1 lies outside the normalised range, so a parameter that got no point shows.
  double gain = -1.0, tone = -1.0;
  // Later points overwrite earlier ones. Both threads are joined, so the record no longer changes.
  for (auto const& call : plugin.mCalls)
    for (auto const& point : call.mPoints)
      (point.mID == 10 ? gain : tone) = point.mValue;
  EXPECT_DOUBLE_EQ(processor.GetParamsAdapter().GetNormalizedValue(0), gain);
  EXPECT_DOUBLE_EQ(0.0, tone);
  // Cut off from the parameters before the processor that owns them goes out of scope.
  handler->Detach();
  handler->release();
}

} // namespace
