/*
 * Drives a CAUAudioProcessor over a configurable test unit and checks both what the unit received
 * and what ends up in the host's output streams. A typical test opens a unit from a TestUnitSetup,
 * fixes block size, configuration and rate with Init, fills the host buffers with Streams and runs
 * one block with Process. The unit's recordings of renders, MIDI and SysEx are then compared with
 * the expected slices and offsets, and the outputs with the inputs. The process context holds
 * plain pointers, so the streams, events, targets and transport set in it must stay alive until
 * Process returns.
 */
#include <cmath>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Audio/AUHost/Support/ProcessorTestSupport.h"
#include "Audio/AUHost/Support/TestAudioUnit.h"
#include "Corvel/Audio/AUHost/CAUAudioProcessor.h"
#include "Corvel/Audio/MIDI/CBufferMIDITarget.h"
#include "Support/AllocationCounter.h"

namespace CAUAudioProcessorTestUnit {
namespace {

using namespace Corvel::Audio;
using Corvel::Audio::AUHost::CAUAudioProcessor;
using namespace CorvelTest::AUHostTest;

// A processor over a test unit, with host streams.
class AUProcessorTest : public ::testing::Test
{
protected:
  // The setup is copied into a member first, so a temporary from the caller is enough. On a second
  // Open the new processor is constructed before reset deletes the old one, and references
  // returned earlier must not be used after that.
  CTestAudioUnit& Open(TestUnitSetup const& setup)
  {
    mSetup = setup;
    AudioUnit unit = OpenTestUnit(mSetup);
    EXPECT_NE(nullptr, unit);
    mProcessor.reset(new CAUAudioProcessor(unit));
    return TestUnitOf(unit);
  }
  // Looks the unit up through the current processor on each call, so after another Open it gives
  // the new unit.
  CTestAudioUnit& Unit() { return TestUnitOf(mProcessor->GetUnit()); }
  // The default index -1 names no entry of the configuration list; a test that needs a particular
  // entry passes its index, counted from 0. Fields of the setup that are not set here keep their
  // defaults.
  void Init(int maxBlock, int configuration = -1, double rate = 44100.0)
  {
    Plugin::ProcessorSetup setup;
    setup.mMaxBlockSize = maxBlock;
    setup.mConfigurationIndex = configuration;
    mProcessor->Init(setup, rate);
  }
  // Refills the inputs with a ramp and clears the outputs, so nothing left from an earlier block
  // can pass for a result. The MIDI and transport pointers in the context are left alone: a test
  // sets them once and they apply to each later Process.
  void Streams(int inputs, int outputs, int frames)
  {
    FillRamp(mInputs, inputs, frames);
    FillValue(mOutputs, outputs, frames, 0.0f);
    mContext.mInputs = &mInputs;
    mContext.mOutputs = &mOutputs;
    mContext.mSampleCount = frames;
  }
  float Out(int channel, int frame) { return mOutputs.GetElement(channel).GetData()[frame]; }
  float In(int channel, int frame) { return mInputs.GetElement(channel).GetData()[frame]; }

  TestUnitSetup mSetup;
  std::unique_ptr<CAUAudioProcessor> mProcessor;
  CStreams mInputs;
  CStreams mOutputs;
  DSP::CProcessContext mContext;
};

// One pair of two inputs and two outputs. The default gain of 0.5 makes a rendered sample half its
// input, which tells rendered audio from audio that was merely copied.
TestUnitSetup Stereo(float gain = 0.5f)
{
  TestUnitSetup setup;
  setup.mPairs = {{2, 2}};
  setup.mGain = gain;
  return setup;
}

TEST_F(AUProcessorTest, TailAndLatencyAreConvertedWithTheSampleRate)
{
  struct Row
  {
    char const* name;
    double tail;
    double latency;
    double rate;
    int tailSamples;
    int latencySamples;
  };
  // Seconds times rate gives samples: 0.5 s at 48000 is 24000, and 0.0001 s at 44100 is 4.41,
  // which rounds to 4. A product too large for int stops at 2147483647, and a tail of -1 comes
  // through as -1 samples.
  const Row rows[] = {
    {"unknown tail", -1.0, 0.0, 44100.0, -1, 0},
    {"half a second", 0.5, 0.0, 48000.0, 24000, 0},
    {"latency rounds", 0.0, 0.0001, 44100.0, 0, 4},
    {"beyond int saturates", 1e300, 1e300, 48000.0, 2147483647, 2147483647},
  };
  for (Row const& row : rows) {
    TestUnitSetup setup = Stereo();
    setup.mTail = row.tail;
    setup.mLatency = std::min(row.latency, 1.0);  // the unit's own delay line stays small
    Open(setup);
    Unit().GetLatency();
    Init(256, -1, row.rate);
    EXPECT_EQ(row.tailSamples, mProcessor->GetTailSamples()) << row.name;
    // The latency of the last row was capped to one second above, so that row compares only its
    // tail.
    if (row.latency <= 1.0) {
      EXPECT_EQ(row.latencySamples, mProcessor->GetLatencySamples()) << row.name;
    }
  }
  // A unit that does not answer the tail query gives 0, which differs from the -1 of a unit that
  // answers with an unknown tail.
  TestUnitSetup withoutTail = Stereo();
  withoutTail.mHasTail = false;
  Open(withoutTail);
  EXPECT_EQ(0, mProcessor->GetTailSamples()) << "failing query";
}

// One unit description and the number of configurations the processor must list for it. The
// reported input bus count lets a unit claim more buses than it has, as the last row does with
// 100000 against 1.
struct ConfigurationRow
{
  char const* name;
  int inputBuses;
  int outputBuses;
  std::vector<AUChannelInfo> pairs;
  std::vector<UInt32> inputChannels;
  int reportedInputBuses;
  int expected;
};

TEST_F(AUProcessorTest, ConfigurationsFollowTheSupportedChannels)
{
  // The pair (-1,-1) gives equal counts from 1 to 8. Adding (2,2) leaves 8, since that pair is
  // already among them, while (1,2) adds a ninth. The pair (-2,-2) gives 0 to 2 channels on each
  // side independently, so 3 times 3 is 9. In the bounded row each side runs from 0 to 64, which
  // makes 65 times 65.
  const ConfigurationRow rows[] = {
    {"(-1,-1)", 1, 1, {{-1, -1}}, {}, -1, 8},
    {"(-1,-1) and (2,2)", 1, 1, {{-1, -1}, {2, 2}}, {}, -1, 8},
    {"(-1,-1) and (1,2)", 1, 1, {{-1, -1}, {1, 2}}, {}, -1, 9},
    {"(-2,-2)", 1, 1, {{-2, -2}}, {}, -1, 9},
    {"(2,-1)", 1, 1, {{2, -1}}, {}, -1, 0},
    {"stream formats 2+1 in, 2 out", 2, 1, {}, {2, 1}, -1, 2},
    {"two output buses (2,2)", 1, 2, {{2, 2}}, {}, -1, 2},
    // Bounded: any count up to 64 channels per side; 64 buses per scope.
    {"(-32768,-32768)", 1, 1, {{-32768, -32768}}, {}, -1, 65 * 65},
    {"100000 input buses", 1, 1, {{1, 1}}, {}, 100000, CAUAudioProcessor::kMaxBuses},
  };
  for (ConfigurationRow const& row : rows) {
    TestUnitSetup setup;
    setup.mInputBuses = row.inputBuses;
    setup.mOutputBuses = row.outputBuses;
    setup.mPairs = row.pairs;
    setup.mInputChannels = row.inputChannels;
    setup.mReportedInputBuses = row.reportedInputBuses;
    Open(setup);
    auto const& list = mProcessor->GetIOInfo().GetIOConfigurations();
    // Has to be an ASSERT: the checks below index into the list and would run past its end if it
    // were shorter.
    ASSERT_EQ(row.expected, list.GetCount()) << row.name;
    if (std::string(row.name) == "(-1,-1)" || std::string(row.name) == "(-1,-1) and (1,2)") {
      for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(i + 1, list.GetItem(i).GetInputInfos().GetCount()) << row.name << " " << i;
        EXPECT_EQ(i + 1, list.GetItem(i).GetOutputInfos().GetCount()) << row.name << " " << i;
      }
    }
    // The pair that is not part of the equal-count series comes after it, at index 8.
    if (std::string(row.name) == "(-1,-1) and (1,2)") {
      EXPECT_EQ(1, list.GetItem(8).GetInputInfos().GetCount());
      EXPECT_EQ(2, list.GetItem(8).GetOutputInfos().GetCount());
    }
    // The outputs vary fastest, so the index is three times the inputs plus the outputs: item 5
    // has one input and two outputs.
    if (std::string(row.name) == "(-2,-2)")
      for (int i = 0; i < 9; ++i) {
        EXPECT_EQ(i / 3, list.GetItem(i).GetInputInfos().GetCount()) << i;
        EXPECT_EQ(i % 3, list.GetItem(i).GetOutputInfos().GetCount()) << i;
      }
    // No pairs are given here, so the configurations follow the bus formats. The first uses one
    // input bus and the second both. Channels are numbered across buses: bus 0 holds channels 0
    // and 1, so bus 1 starts at channel 2.
    if (std::string(row.name) == "stream formats 2+1 in, 2 out") {
      auto const& one = list.GetItem(0);
      auto const& two = list.GetItem(1);
      ASSERT_EQ(1, one.GetInputBusInfos().GetCount());
      EXPECT_EQ(2, one.GetInputBusInfos().GetItem(0).GetChannelsCount());
      ASSERT_EQ(2, two.GetInputBusInfos().GetCount());
      EXPECT_EQ(0, two.GetInputBusInfos().GetItem(0).GetFirstChannel());
      EXPECT_EQ(2, two.GetInputBusInfos().GetItem(1).GetFirstChannel());
      EXPECT_EQ(1, two.GetInputBusInfos().GetItem(1).GetChannelsCount());
      for (auto const* configuration : {&one, &two}) {
        ASSERT_EQ(1, configuration->GetOutputBusInfos().GetCount());
        EXPECT_EQ(2, configuration->GetOutputBusInfos().GetItem(0).GetChannelsCount());
      }
      // The I/O info's own configuration: the most buses, the most channels.
      EXPECT_EQ(2, mProcessor->GetIOInfo().GetInputBusInfos().GetCount());
      EXPECT_EQ(3, mProcessor->GetIOInfo().GetInputInfos().GetCount());
    }
  }
}

// Two pairs give the valid indexes 0 and 1. Index 2 is just past the end, and the processor then
// uses its I/O info itself as the configuration.
TEST_F(AUProcessorTest, InitAtTheConfigurationCountKeepsTheOwnConfiguration)
{
  TestUnitSetup setup;
  setup.mPairs = {{1, 1}, {2, 2}};
  Open(setup);
  Init(256, 2);
  // Both checks compare addresses, not contents. The cast selects the IIOConfiguration base of the
  // I/O info, so that both pointers refer to the same subobject.
  EXPECT_EQ(static_cast<DSP::IIOConfiguration const*>(&mProcessor->GetIOInfo()), &mProcessor->GetIOConfiguration());
  Init(256, 0);
  EXPECT_EQ(&mProcessor->GetIOInfo().GetIOConfigurations().GetItem(0), &mProcessor->GetIOConfiguration());
  // Choosing the mono entry must also reach the unit, whose input bus now has one channel.
  EXPECT_EQ(1u, Unit().GetInput(0)->NumberChannels());
}

// The host's offline rendering reaches the unit before each Initialize, and live rendering again after it.
TEST_F(AUProcessorTest, TheUnitIsToldItRendersOfflineBeforeItIsInitialised)
{
  Open(Stereo());
  std::vector<bool> expected;
  // The flag goes on, off and on again, so a value that was set once and then kept would show. The
  // unit records one entry for each Initialize, so each Init has to initialise it anew.
  for (bool offline : {true, false, true}) {
    Plugin::ProcessorSetup setup;
    setup.mMaxBlockSize = 256;
    setup.mOffline = offline;
    mProcessor->Init(setup, 48000.0);
    expected.push_back(offline);
  }
  EXPECT_EQ(expected, Unit().mOfflineAtInitialize);
}

TEST_F(AUProcessorTest, WithoutABlockSizeRendersInSlicesOf1024)
{
  TestUnitSetup setup = Stereo();
  setup.mOutputBuses = 2;
  setup.mInputBuses = 2;
  Open(setup);
  Init(0, 3);  // two buses on each side
  // A declared block size of 0 still needs a real maximum in the unit, because a unit may refuse
  // to render more frames than this property allows.
  UInt32 maximum = 0;
  UInt32 size = sizeof maximum;
  ASSERT_EQ(noErr, AudioUnitGetProperty(mProcessor->GetUnit(), kAudioUnitProperty_MaximumFramesPerSlice,
                                        kAudioUnitScope_Global, 0, &maximum, &size));
  EXPECT_EQ(1024u, maximum);
  // Four bytes per frame at 32 bits per channel leave room for one channel in a frame, so each
  // channel has a buffer of its own.
  for (auto const& format : Unit().mFormatsSet) {
    EXPECT_EQ(kAudioFormatLinearPCM, format.mFormatID);
    EXPECT_EQ(41u, format.mFormatFlags);
    EXPECT_EQ(32u, format.mBitsPerChannel);
    EXPECT_EQ(4u, format.mBytesPerFrame);
  }
  // Reads the formats back from the buses as well, which shows that both buses of both scopes
  // ended up with the format and not just that it was offered.
  for (AudioUnitScope scope : {kAudioUnitScope_Input, kAudioUnitScope_Output})
    for (UInt32 bus = 0; bus < 2; ++bus) {
      EXPECT_EQ(41u, Unit().GetIOElement(scope, bus)->GetStreamFormat().mFormatFlags) << scope << bus;
      EXPECT_EQ(kAudioFormatLinearPCM, Unit().GetIOElement(scope, bus)->GetStreamFormat().mFormatID);
    }
  Streams(4, 4, 3000);
  // Only the advance is compared. Two buses are rendered in each slice, yet the time must move by
  // the 3000 frames of the block and not by twice that.
  const double before = mProcessor->GetRenderTimeStamp().mSampleTime;
  mProcessor->Process(mContext);
  std::vector<UInt32> bus0;
  // Keeping bus 0 alone gives one entry per slice; the total of 6 below is three slices times two
  // output buses.
  for (RenderCall const& call : Unit().mRenders)
    if (call.mBus == 0)
      bus0.push_back(call.mFrames);
  EXPECT_EQ((std::vector<UInt32>{1024, 1024, 952}), bus0);
  EXPECT_EQ(6u, Unit().mRenders.size());
  EXPECT_EQ(3000.0, mProcessor->GetRenderTimeStamp().mSampleTime - before);
  // Frames 1023 and 1024 lie on either side of the first slice boundary and 2999 is the last
  // frame. The four channels cover both stereo buses.
  for (int c = 0; c < 4; ++c)
    for (int i : {0, 1023, 1024, 2999})
      EXPECT_FLOAT_EQ(0.5f * In(c, i), Out(c, i)) << "channel " << c << " frame " << i;
}

TEST_F(AUProcessorTest, ABlockLongerThanTheDeclaredMaximumIsRenderedInSlices)
{
  Open(Stereo());
  Init(512);
  Streams(2, 2, 3000);
  mProcessor->Process(mContext);
  std::vector<UInt32> frames;
  for (RenderCall const& call : Unit().mRenders)
    frames.push_back(call.mFrames);
  // Five full slices of 512 make 2560 frames, and the remaining 440 form the last one. The frames
  // checked below sit on both sides of the first and the last boundary.
  EXPECT_EQ((std::vector<UInt32>{512, 512, 512, 512, 512, 440}), frames);
  for (int c = 0; c < 2; ++c)
    for (int i : {0, 511, 512, 2559, 2560, 2999})
      EXPECT_FLOAT_EQ(0.5f * In(c, i), Out(c, i)) << "channel " << c << " frame " << i;
}

TEST_F(AUProcessorTest, AUnitThatCannotRenderGivesSilenceNotStaleAudio)
{
  struct Row
  {
    char const* name;
    bool refuseFormats;
    bool failInitialize;
    OSStatus renderError;
  };
  // The first two rows fail during Init and the third only while rendering, so in the third the
  // formats still count as accepted.
  const Row rows[] = {
    {"refused format", true, false, noErr},
    {"failed initialize", false, true, noErr},
    {"render error", false, false, kAudioUnitErr_NoConnection},
  };
  for (Row const& row : rows) {
    TestUnitSetup setup = Stereo();
    setup.mRefuseFormats = row.refuseFormats;
    setup.mFailInitialize = row.failInitialize;
    setup.mRenderError = row.renderError;
    Open(setup);
    Init(256, -1, 48000.0);  // formats that differ from the unit's own
    EXPECT_EQ(!row.refuseFormats && !row.failInitialize, mProcessor->AreFormatsAccepted()) << row.name;
    Streams(2, 2, 256);
    // Written after Streams has cleared the outputs, so the zeros found later must come from
    // Process itself. The fixed seed repeats the same noise on each run.
    std::mt19937 noise(7);
    std::uniform_real_distribution<float> sample(-1.0f, 1.0f);
    for (int c = 0; c < 2; ++c)
      for (int i = 0; i < 256; ++i)
        mOutputs.GetElement(c).GetData()[i] = sample(noise);
    mProcessor->Process(mContext);
    // Counting the samples that are not zero gives one message for a failing row rather than up to
    // 512.
    int sounding = 0;
    for (int c = 0; c < 2; ++c)
      for (int i = 0; i < 256; ++i)
        sounding += Out(c, i) != 0.0f ? 1 : 0;
    EXPECT_EQ(0, sounding) << row.name;
    // A unit that was never made ready must not be asked to render at all. With a render error the
    // call does take place, so that row is left out.
    if (row.refuseFormats || row.failInitialize) {
      EXPECT_TRUE(Unit().mRenders.empty()) << row.name;
    }
  }
}

TEST_F(AUProcessorTest, OneInputStreamFeedsEveryInputChannel)
{
  // A gain of 1 lets the samples be compared exactly. The host gives one stream for a unit with
  // two input channels, and both outputs must carry it.
  Open(Stereo(1.0f));
  Init(256);
  Streams(1, 2, 256);
  mProcessor->Process(mContext);
  for (int i = 0; i < 256; ++i) {
    ASSERT_EQ(In(0, i), Out(0, i)) << i;
    ASSERT_EQ(In(0, i), Out(1, i)) << i;
  }
}

TEST_F(AUProcessorTest, TheInputCallbackGivesSilenceForABusBeyondTheConfiguration)
{
  Open(Stereo());
  Init(256);
  Streams(2, 2, 64);
  // A normal block runs first, so the processor has already been given real input when the
  // callback is asked for a bus it does not have.
  mProcessor->Process(mContext);
  // Filled with ones, so the zeros checked at the end must have been written by the callback.
  std::vector<float> left(64, 1.0f), right(64, 1.0f);
  // AudioBufferList is declared with a single buffer at its end, so a list of two needs a larger
  // block of raw storage.
  std::vector<unsigned char> storage(AudioBufferListSize(2));
  auto* list = reinterpret_cast<AudioBufferList*>(storage.data());
  list->mNumberBuffers = 2;
  list->mBuffers[0] = AudioBuffer{1, 64 * 4, left.data()};
  list->mBuffers[1] = AudioBuffer{1, 64 * 4, right.data()};
  AudioUnitRenderActionFlags flags = 0;
  AudioTimeStamp stamp{};
  // Calls the callback as the unit would, with the processor as its context pointer. Bus 3 lies
  // beyond the stereo configuration, and that still counts as success. The flags start at 0, so
  // the value 16 comes from the callback.
  EXPECT_EQ(noErr, CAUAudioProcessor::RenderInput(mProcessor.get(), &flags, &stamp, 3, 64, list));
  EXPECT_EQ(16u, flags);
  for (int i = 0; i < 64; ++i) {
    ASSERT_EQ(0.0f, left[i]);
    ASSERT_EQ(0.0f, right[i]);
  }
}

TEST_F(AUProcessorTest, StridedHostStreamsAreCopiedInAndOut)
{
  Open(Stereo());
  Init(128);
  // With a maximum of 128 the slices are 128, 128 and 44 frames.
  const int frames = 300;  // three slices
  std::vector<float> in(static_cast<size_t>(frames) * 2), out(static_cast<size_t>(frames) * 2, 9.0f);
  // Each element has its own value, so swapped channels or a slice copied to the wrong place would
  // show up in the comparison.
  for (int i = 0; i < frames * 2; ++i)
    in[static_cast<size_t>(i)] = static_cast<float>(i);
  // Both channels share one interleaved buffer: they start at elements 0 and 1 and step by 2. A
  // copy that ignored the step would mix left and right.
  const DSP::CAudioStream inputs[2] = {DSP::CAudioStream(in.data(), frames * 2, 0, 2),
                                       DSP::CAudioStream(in.data(), frames * 2, 1, 2)};
  const DSP::CAudioStream outputs[2] = {DSP::CAudioStream(out.data(), frames * 2, 0, 2),
                                        DSP::CAudioStream(out.data(), frames * 2, 1, 2)};
  CStridedStreams inputStreams(2, inputs);
  CStridedStreams outputStreams(2, outputs);
  DSP::CProcessContext context;
  context.mInputs = &inputStreams;
  context.mOutputs = &outputStreams;
  context.mSampleCount = frames;
  mProcessor->Process(context);
  for (int i = 0; i < frames * 2; ++i)
    ASSERT_FLOAT_EQ(0.5f * in[static_cast<size_t>(i)], out[static_cast<size_t>(i)]) << i;
}

TEST_F(AUProcessorTest, MIDIReachesTheUnitWithOffsetsAndLongMessagesAsSysEx)
{
  Open(Stereo());
  Init(512);
  Streams(2, 2, 1000);
  CEvents events;
  events.SetSize(3, false);
  // The fractional position 17.9 is cut down to frame 17, not rounded up to 18.
  events.GetElement(0) = MIDI::CMIDIEvent(0x90, 60, 100, 17.9);
  // The constructor takes three bytes, so the closing 0xF7 is written as the fourth and the length
  // is raised to 4. A message of that length goes to the unit as SysEx and does not appear among
  // the short ones.
  events.GetElement(1) = MIDI::CMIDIEvent(0xF0, 0x7E, 0x01, 30.0);
  events.GetElement(1).GetData()[3] = 0xF7;
  events.GetElement(1).SetLength(4);
  events.GetElement(2) = MIDI::CMIDIEvent(0x80, 60, 0, 700.0);  // in the second slice
  mContext.mMIDIIn = &events;
  mProcessor->Process(mContext);
  ASSERT_EQ(2u, Unit().mMIDI.size());
  EXPECT_EQ(0x90u, Unit().mMIDI[0].mStatus);
  EXPECT_EQ(17u, Unit().mMIDI[0].mOffset);
  EXPECT_EQ(0, Unit().mMIDI[0].mRenderCalls);
  EXPECT_EQ(0x80u, Unit().mMIDI[1].mStatus);
  // Offsets count from the start of the slice: 700 less the first 512 frames is 188. One render
  // had been made by then, so the event was held back until its own slice.
  EXPECT_EQ(700u - 512u, Unit().mMIDI[1].mOffset);
  EXPECT_EQ(1, Unit().mMIDI[1].mRenderCalls);
  ASSERT_EQ(1u, Unit().mSysEx.size());
  EXPECT_EQ((std::vector<uint8_t>{0xF0, 0x7E, 0x01, 0xF7}), Unit().mSysEx[0]);
}

// Records each event with the unit's render calls made before it arrived.
class CRecordingTarget : public MIDI::IMIDITarget
{
public:
  // Holds a reference to the unit, so the target is usable only as long as that unit exists.
  explicit CRecordingTarget(CTestAudioUnit& unit) : mUnit(unit) {}
  bool SendEvent(MIDI::IConstMIDIEvent const& event) override
  {
    // The event is copied, so it can be examined after the block has ended.
    mEvents.emplace_back(event);
    mRenderCalls.push_back(static_cast<int>(mUnit.mRenders.size()));
    return true;
  }
  // Passes the events on one by one, so that each gets its own render count.
  bool SendEvents(Corvel::Containers::IConstVector<MIDI::IConstMIDIEvent> const& events) override
  {
    for (int i = 0; i < events.GetCount(); ++i)
      SendEvent(events.GetItem(i));
    return true;
  }
  CTestAudioUnit& mUnit;
  std::vector<MIDI::CMIDIEvent> mEvents;
  std::vector<int> mRenderCalls;
};

TEST_F(AUProcessorTest, MIDISentWhileNoBlockRunsReachesTheNextBlocksTargetBeforeItsRender)
{
  Open(Stereo());
  Init(256);
  // No block is running, so there is no target yet and the events have to wait. The middle packet
  // has five bytes.
  ASSERT_EQ(noErr, Unit().SendMIDIPackets({{0x90, 60, 100}, {0xB0, 7, 64, 0x00, 0x11}, {0x80, 60, 0}}));
  CRecordingTarget target(Unit());
  Streams(2, 2, 64);
  mContext.mMIDIOut = &target;
  mProcessor->Process(mContext);
  ASSERT_EQ(3u, target.mEvents.size());
  // A count of 0 for all three means they were handed over before the block's first render.
  EXPECT_EQ((std::vector<int>{0, 0, 0}), target.mRenderCalls);
  EXPECT_EQ(0x90, target.mEvents[0].GetData()[0]);
  EXPECT_EQ(4, target.mEvents[1].GetLength());  // cut to four bytes
  EXPECT_EQ(0x80, target.mEvents[2].GetData()[0]);
  mProcessor->Process(mContext);
  EXPECT_EQ(3u, target.mEvents.size()) << "the queue was emptied";
}

TEST_F(AUProcessorTest, AUnitWithoutOutputsGetsItsMIDIAndTimeButNoRender)
{
  TestUnitSetup setup;
  setup.mOutputBuses = 0;
  setup.mPairs = {{2, 0}};
  Open(setup);
  Init(256);
  Streams(2, 0, 200);
  CEvents events;
  events.SetSize(1, false);
  events.GetElement(0) = MIDI::CMIDIEvent(0x90, 64, 90, 5.0);
  mContext.mMIDIIn = &events;
  mProcessor->Process(mContext);
  // The context still points to the same event, so the second block sends it again: two MIDI
  // messages, and 2 times 200 frames on the clock, though nothing is rendered.
  mProcessor->Process(mContext);
  EXPECT_TRUE(Unit().mRenders.empty());
  EXPECT_EQ(2u, Unit().mMIDI.size());
  EXPECT_EQ(400.0, mProcessor->GetRenderTimeStamp().mSampleTime);
}

TEST_F(AUProcessorTest, HostCallbacksAnswerFromTheBlocksTransport)
{
  Open(Stereo());
  Init(256);
  CTestTransport transport;
  Streams(2, 2, 64);
  mContext.mTransport = &transport;
  mProcessor->Process(mContext);
  UInt32 delta = 1;
  Float32 numerator = 0;
  UInt32 denominator = 0;
  Float64 downBeat = 0;
  Unit().CallHostMusicalTimeLocation(&delta, &numerator, &denominator, &downBeat);
  // At 120 beats per minute and 44100 Hz a beat lasts 22050 samples. From beat 3.25 to beat 4 is
  // 0.75 of a beat, or 16537.5 samples, cut to 16537.
  EXPECT_EQ(16537u, delta);
  EXPECT_EQ(3.0f, numerator);
  EXPECT_EQ(8u, denominator);
  EXPECT_EQ(3.0, downBeat);
  Float64 beat = 0, tempo = 0;
  Unit().CallHostBeatAndTempo(&beat, &tempo);
  EXPECT_EQ(3.25, beat);
  EXPECT_EQ(120.0, tempo);
  // A tempo of 0 gives a beat no length, so the distance to the next one is reported as 0. Null
  // arguments are values the caller does not want.
  transport.mTempo = 0.0;
  mProcessor->Process(mContext);
  Unit().CallHostMusicalTimeLocation(&delta, nullptr, nullptr, nullptr);
  EXPECT_EQ(0u, delta);

  // The change flag starts as true, so the false read back must have been written by the callback.
  Boolean playing = false, changed = true;
  Unit().CallHostTransportState(&playing, &changed, nullptr, nullptr, nullptr, nullptr);
  EXPECT_FALSE(changed);
  transport.mPlaying = true;
  mProcessor->Process(mContext);
  Float64 sample = 0;
  Unit().CallHostTransportState(&playing, &changed, &sample, nullptr, nullptr, nullptr);
  EXPECT_TRUE(playing);
  EXPECT_TRUE(changed);
  EXPECT_EQ(1000.0, sample);
  // Asking again within the same block no longer reports the change: the first query used it up.
  Unit().CallHostTransportState(&playing, &changed, nullptr, nullptr, nullptr, nullptr);
  EXPECT_FALSE(changed);
}

TEST_F(AUProcessorTest, AUnitWithItsOwnBypassRendersEveryBlock)
{
  TestUnitSetup setup = Stereo();
  setup.mBypassProperty = true;
  Open(setup);
  Init(256);
  ASSERT_TRUE(mProcessor->IsBypassSupported());
  mProcessor->SetBypass(true);
  EXPECT_TRUE(Unit().Bypassed());
  Streams(2, 2, 64);
  mProcessor->Process(mContext);
  mProcessor->Process(mContext);
  // Rendering goes on under bypass because the unit does the bypassing itself. The output equals
  // the input, where a gain of 0.5 would have halved it.
  EXPECT_EQ(2u, Unit().mRenders.size());
  EXPECT_EQ(In(1, 10), Out(1, 10));
  // GetBypass reports the unit's own state.
  const UInt32 off = 0;
  // Switches the property directly on the unit, without going through SetBypass.
  AudioUnitSetProperty(mProcessor->GetUnit(), kAudioUnitProperty_BypassEffect, kAudioUnitScope_Global, 0, &off,
                       sizeof off);
  EXPECT_FALSE(mProcessor->GetBypass());
}

TEST_F(AUProcessorTest, WithoutItsOwnBypassTheInputsAreDelayedByTheLatency)
{
  TestUnitSetup setup = Stereo();
  // Written as a fraction of the default rate so that it converts back to exactly 64 samples.
  setup.mLatency = 64.0 / 44100.0;
  Open(setup);
  Init(100);
  ASSERT_FALSE(mProcessor->IsBypassSupported());
  ASSERT_EQ(64, mProcessor->GetLatencySamples());
  std::vector<float> input, output;
  std::mt19937 noise(3);
  std::uniform_real_distribution<float> sample(-1.0f, 1.0f);
  for (int block = 0; block < 6; ++block) {
    // Three blocks are rendered and three bypassed, so the bypass begins at sample 300.
    if (block == 3)
      mProcessor->SetBypass(true);
    Streams(2, 2, 100);
    for (int i = 0; i < 100; ++i) {
      // The right channel is the negated left one, so a channel that was swapped or delayed by
      // another amount would break the comparison.
      const float value = sample(noise);
      mInputs.GetElement(0).GetData()[i] = value;
      mInputs.GetElement(1).GetData()[i] = -value;
      input.push_back(value);
    }
    const size_t renders = Unit().mRenders.size();
    mProcessor->Process(mContext);
    // Each block before the switch adds one render, and the bypassed blocks add none.
    EXPECT_EQ(block < 3 ? renders + 1 : renders, Unit().mRenders.size()) << "block " << block;
    for (int i = 0; i < 100; ++i)
      output.push_back(Out(0, i));
    if (block >= 3) {
      for (int i = 0; i < 100; ++i)
        ASSERT_EQ(-Out(0, i), Out(1, i));
    }
  }
  // The first bypassed sample, 300, must equal input 236, which arrived while the unit was still
  // rendering. The processor therefore has to keep recording its inputs before bypass is switched
  // on.
  for (size_t n = 300; n < output.size(); ++n)
    ASSERT_EQ(input[n - 64], output[n]) << n;
  EXPECT_TRUE(mProcessor->GetBypass());
}

TEST_F(AUProcessorTest, WithoutLatencyTheBypassedOutputsAreTheInputs)
{
  Open(Stereo());
  Init(64);
  Streams(2, 2, 64);
  mProcessor->Process(mContext);
  mProcessor->SetBypass(true);
  for (int block = 0; block < 2; ++block) {
    // Fresh streams for each block: the outputs start at zero again, so matching samples must come
    // from this block. The render count stays at 1, from the block before the bypass.
    Streams(2, 2, 64);
    mProcessor->Process(mContext);
    for (int c = 0; c < 2; ++c)
      for (int i = 0; i < 64; ++i)
        ASSERT_EQ(In(c, i), Out(c, i)) << "block " << block << " channel " << c << " frame " << i;
  }
  EXPECT_EQ(1u, Unit().mRenders.size());
}

TEST_F(AUProcessorTest, ProcessAllocatesNothingAfterInit)
{
  TestUnitSetup setup = Stereo();
  setup.mLatency = 0.001;
  Open(setup);
  Init(512);
  CEvents events;
  events.SetSize(64, false);
  // The last event lies at 63 times 7, frame 441, so all of them fall within the block of 512.
  for (int i = 0; i < 64; ++i)
    events.GetElement(i) = MIDI::CMIDIEvent(0x90, static_cast<uint8_t>(i), 100, i * 7.0);
  MIDI::CBufferMIDITarget target(64);
  CTestTransport transport;
  Streams(1, 2, 512);
  mContext.mMIDIIn = &events;
  mContext.mMIDIOut = &target;
  mContext.mTransport = &transport;
  // This first block and the packets sent after it come before the counter is created, so what
  // they allocate is not counted.
  mProcessor->Process(mContext);
  Unit().SendMIDIPackets({{0x90, 1, 2}});
  CorvelTest::CAllocationCounter counter;
  for (int block = 0; block < 8; ++block) {
    // Emptying the target before each block leaves its 64 places free, so it has no reason to
    // grow.
    target.SetCount(0);
    mProcessor->Process(mContext);
  }
  // The switch to bypass and the block after it are counted too, and the latency of 0.001 s brings
  // the delayed path into that block.
  mProcessor->SetBypass(true);
  mProcessor->Process(mContext);
  EXPECT_EQ(0, counter.Count());
}

} // namespace
} // namespace CAUAudioProcessorTestUnit
