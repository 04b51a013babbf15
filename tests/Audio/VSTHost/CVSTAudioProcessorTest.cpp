/*
 * Drives the VST 2 audio processor with small test plug-ins and checks both sides of the exchange.
 * What the plug-in was told comes back in a record the test can read and write, and what the host
 * produced lands in the streams and MIDI target of a process context. A fixture loads the plug-in,
 * initialises it and builds the streams, after which a test calls Process block by block. Load has
 * to come first because it resets the record, so a test changes the record's configuration after
 * it. The tests cover slicing, channel layouts, bypass and latency, MIDI in both directions,
 * transport time and parameter indices.
 */
#include <cstring>
#include <memory>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "Corvel/Audio/DSP/CAudioStream.h"
#include "Corvel/Audio/DSP/CDynamicAudioStream.h"
#include "Corvel/Audio/DSP/ITransportInfo.h"
#include "Corvel/Audio/MIDI/CBufferMIDITarget.h"
#include "Corvel/Audio/VSTHost/CVSTPluginAdapter.h"
#include "Corvel/CoreUtilities/TDynamicCollection.h"
#include "tests/Audio/VSTHost/VSTTestSupport.h"

using namespace Corvel::Audio;
using namespace Corvel::Audio::VSTHost;
using namespace Platform::VST2;
using CorvelTest::ResetVSTState;
using CorvelTest::TestVSTState;
using CorvelTest::VSTPath;

namespace {

typedef Corvel::CoreUtilities::TDynamicCollection<DSP::CDynamicAudioStream, DSP::IAudioStream> CStreams;
typedef Corvel::CoreUtilities::TDynamicCollection<MIDI::CMIDIEvent, MIDI::IConstMIDIEvent,
                                                  Corvel::Containers::IConstVector<MIDI::IConstMIDIEvent>>
    CEvents;

// A transport whose tempo, signature and play state a test can change between blocks, while its
// positions stay fixed. The fixed values turn up again in the time info test, such as sample
// position 1000 and frame fraction 0.5.
class CTestTransport : public DSP::ITransportInfo
{
public:
  double GetTempo() override { return mTempo; }
  int GetTimeSigNumerator() override { return mNumerator; }
  int GetTimeSigDenominator() override { return mDenominator; }
  bool IsPlaying() override { return mPlaying; }
  bool IsCycling() override { return mCycling; }
  bool IsRecording() override { return false; }
  int64_t GetSamplePosition() override { return 1000; }
  double GetTimePosition() override { return 0.0; }
  double GetBeatPosition() override { return 2.5; }
  double GetBarStartPosition() override { return 0.0; }
  double GetCycleStart() override { return 4.0; }
  double GetCycleEnd() override { return 8.0; }
  int GetFrameRate() override { return mFrameRate; }
  double GetFrameFraction() override { return 0.5; }

  double mTempo = 120.0;
  int mNumerator = 3;
  int mDenominator = 8;
  bool mPlaying = false;
  bool mCycling = false;
  int mFrameRate = 2;
};

// A loaded test plug-in with host streams of a given length.
class VSTProcessorTest : public ::testing::Test
{
protected:
  // The channel counts are written to the record before the plug-in is created. When a test loads
  // repeatedly, reset() receives the new plug-in first and then destroys the previous one.
  void Load(char const* name, int32_t inputs = 2, int32_t outputs = 2)
  {
    mState = ResetVSTState(VSTPath(name));
    ASSERT_NE(nullptr, mState);
    mState->config.numInputs = inputs;
    mState->config.numOutputs = outputs;
    mPlugin.reset(LoadPlugin(VSTPath(name).c_str(), 0));
    ASSERT_NE(nullptr, mPlugin);
  }
  // Dereferences the loaded plug-in, so Load must have succeeded before this is called.
  CVSTAudioProcessor& Processor() { return mPlugin->GetVSTProcessor(); }
  void Init(int maxBlock, int inputs = 2, int outputs = 2)
  {
    Plugin::ProcessorSetup setup;
    setup.mMaxBlockSize = maxBlock;
    setup.mInputs = inputs;
    setup.mOutputs = outputs;
    Processor().Init(setup, 44100.0);
  }
  // Streams: inputs ramp (input c: c * 1000 + i), outputs zero.
  void MakeStreams(int inputs, int outputs, int frames)
  {
    mInputs.SetSize(inputs, false);
    mOutputs.SetSize(outputs, false);
    for (int c = 0; c < inputs; ++c)
    {
      mInputs.GetElement(c).SetLength(frames);
      // The added 1 keeps every input sample above zero: input 0 starts at 1 and input 1 at 1001.
      // A zero in an output therefore means silence or delay, not the start of the ramp.
      for (int i = 0; i < frames; ++i)
        mInputs.GetElement(c).GetData()[i] = static_cast<float>(c * 1000 + i + 1);
    }
    for (int c = 0; c < outputs; ++c)
      mOutputs.GetElement(c).SetLength(frames);
    // The context holds pointers to the fixture's streams and keeps them from block to block. A
    // test that wants other streams, or none, replaces the pointers after this call.
    mContext.mInputs = &mInputs;
    mContext.mOutputs = &mOutputs;
    mContext.mSampleCount = frames;
  }
  void TearDown() override
  {
    mPlugin.reset();
    if (mState != nullptr)
      ResetVSTState(VSTPath("Foo"));
  }

  // Points into the test plug-in's record and is not owned by the fixture.
  TestVSTState* mState = nullptr;
  std::unique_ptr<CVSTPluginAdapter> mPlugin;
  CStreams mInputs;
  CStreams mOutputs;
  DSP::CProcessContext mContext;
};

// A VST 2 plug-in answers 0 when it does not report a tail and 1 when it has none, so these become
// -1 and 0, while 4410 passes through as a sample count. The configuration changes between calls,
// so the processor has to ask again each time.
TEST_F(VSTProcessorTest, TailAnswers)
{
  Load("Foo");
  const int answers[3][2] = {{0, -1}, {1, 0}, {4410, 4410}};
  for (auto const& row : answers)
  {
    mState->config.tailAnswer = row[0];
    EXPECT_EQ(row[1], Processor().GetTailSamples()) << "answer " << row[0];
  }
}

// A maximum of 0 counts as not given, and 1024 takes its place. A block of 3000 frames then runs
// as 1024 + 1024 + 952.
TEST_F(VSTProcessorTest, InitWithoutBlockSizeSlicesAt1024)
{
  Load("Foo");
  Init(0);
  EXPECT_EQ(1024, mState->blockSize);
  EXPECT_EQ(44100.0f, mState->sampleRate);
  // Init switches the plug-in on exactly once, with no separate Start.
  ASSERT_EQ(1, mState->mainsChangedCount);
  EXPECT_EQ(1, mState->mainsChanged[0]);
  MakeStreams(2, 2, 3000);
  Processor().Process(mContext);
  ASSERT_EQ(3, mState->processCalls);
  EXPECT_EQ(1024, mState->processFrames[0]);
  EXPECT_EQ(1024, mState->processFrames[1]);
  EXPECT_EQ(952, mState->processFrames[2]);
  // Output = input x 0.5, across the slices.
  EXPECT_FLOAT_EQ(0.5f * 2999.0f + 0.5f, mOutputs.GetElement(0).GetData()[2999]);
  EXPECT_FLOAT_EQ(0.5f * 1001.0f, mOutputs.GetElement(1).GetData()[0]);
}

// 1200 frames against a maximum of 512 give 512 + 512 + 176.
TEST_F(VSTProcessorTest, BlockLongerThanDeclaredMaximumIsSliced)
{
  Load("Foo");
  Init(512);
  EXPECT_EQ(512, mState->blockSize);
  MakeStreams(2, 2, 1200);
  Processor().Process(mContext);
  ASSERT_EQ(3, mState->processCalls);
  EXPECT_EQ(512, mState->processFrames[0]);
  EXPECT_EQ(512, mState->processFrames[1]);
  EXPECT_EQ(176, mState->processFrames[2]);
}

TEST_F(VSTProcessorTest, SpeakerArrangements)
{
  // Only one and two channels, and none, get a named arrangement here; 6 and 10 are sent as user
  // defined. The plug-in is loaded with 10 inputs and 10 outputs so that the largest case fits.
  struct Case
  {
    int channels;
    int32_t type;
  };
  const Case cases[] = {{2, kSpeakerArrStereo}, {1, kSpeakerArrMono}, {6, kSpeakerArrUserDefined},
                        {10, kSpeakerArrUserDefined}, {0, kSpeakerArrEmpty}};
  for (Case const& c : cases)
  {
    Load("Foo", 10, 10);
    Init(256, c.channels, c.channels);
    EXPECT_EQ(c.type, mState->inputArrangementType) << c.channels;
    EXPECT_EQ(c.channels, mState->inputArrangementChannels) << c.channels;
    EXPECT_EQ(c.channels, mState->outputArrangementChannels) << c.channels;
    // With no channels there is no last speaker to look at.
    if (c.channels > 0)
    {
      EXPECT_EQ(kSpeakerUndefined, mState->inputArrangementLastSpeakerType) << c.channels;
    }
    EXPECT_EQ(c.channels, Processor().GetIOConfiguration().GetInputInfos().GetCount());
  }
}

// The plug-in was loaded with two inputs and two outputs, so -1 ends up as a stereo arrangement.
TEST_F(VSTProcessorTest, NegativeChannelCountMeansThePluginsOwn)
{
  Load("Foo");
  Init(256, -1, -1);
  EXPECT_EQ(kSpeakerArrStereo, mState->inputArrangementType);
  EXPECT_EQ(2, mState->inputArrangementChannels);
  EXPECT_EQ(2, mState->outputArrangementChannels);
}

TEST_F(VSTProcessorTest, RefusedArrangementKeepsThePluginsLayout)
{
  Load("Foo");
  // Set after Load, which resets the record, and before Init, which proposes the arrangement.
  mState->config.acceptArrangement = 0;
  Init(256, 1, 1);
  // One channel was asked for, but the plug-in's two remain in force, along with its own pin
  // names.
  EXPECT_EQ(2, Processor().GetIOConfiguration().GetInputInfos().GetCount());
  EXPECT_EQ(2, Processor().GetIOConfiguration().GetOutputInfos().GetCount());
  EXPECT_STREQ("Pin In", Processor().GetIOInfo().GetInputInfos().GetItem(0).GetName());
}

TEST_F(VSTProcessorTest, MonoSourceFeedsEveryInputAndMissingInputsAreSilent)
{
  Load("Foo");
  Init(256);
  MakeStreams(1, 2, 64);
  Processor().Process(mContext);
  // Sample 9 of the single input is 10, and both outputs show half of it, so the second plug-in
  // input was fed from the same source.
  EXPECT_FLOAT_EQ(0.5f * 10.0f, mOutputs.GetElement(0).GetData()[9]);
  EXPECT_FLOAT_EQ(0.5f * 10.0f, mOutputs.GetElement(1).GetData()[9]);

  // The outputs still hold 5.0 from the block before, so reading 0 shows that they were written
  // again with silence.
  mContext.mInputs = nullptr;
  Processor().Process(mContext);
  EXPECT_FLOAT_EQ(0.0f, mOutputs.GetElement(1).GetData()[9]);
}

TEST_F(VSTProcessorTest, StridedOutputReceivesThePluginsOutput)
{
  Load("Foo");
  Init(256);
  MakeStreams(2, 0, 16);
  // Two channels of 16 frames share this buffer, one on the even and one on the odd indices. The
  // fill of -1 makes a sample that was not written stand out.
  std::vector<float> interleaved(32, -1.0f);
  Corvel::CoreUtilities::TDynamicCollection<DSP::CAudioStream, DSP::IAudioStream> outputs;
  outputs.SetSize(2, false);
  outputs.GetElement(0) = DSP::CAudioStream(interleaved.data(), 16, 0, 2);
  outputs.GetElement(1) = DSP::CAudioStream(interleaved.data() + 1, 16, 0, 2);
  mContext.mOutputs = &outputs;
  Processor().Process(mContext);
  // Indices 6 and 7 are frame 3 of the two channels, where the ramps hold 4 and 1004.
  EXPECT_FLOAT_EQ(0.5f * 4.0f, interleaved[6]);
  EXPECT_FLOAT_EQ(0.5f * 1004.0f, interleaved[7]);
}

// This plug-in gets no bypass call, so the host bypasses it: Process leaves the plug-in out and
// delays the input by its 64 samples of latency. The first input sample thus comes out at index
// 64, after 64 samples of silence.
TEST_F(VSTProcessorTest, HostBypassDelaysTheInputByTheLatency)
{
  Load("Latent");
  Init(256);
  EXPECT_EQ(64, Processor().GetLatencySamples());
  EXPECT_EQ(4410, Processor().GetTailSamples());
  Processor().SetBypass(true);
  EXPECT_EQ(0, mState->bypassCalls);
  MakeStreams(2, 2, 128);
  Processor().Process(mContext);
  EXPECT_EQ(0, mState->processCalls);
  EXPECT_FLOAT_EQ(0.0f, mOutputs.GetElement(0).GetData()[63]);
  EXPECT_FLOAT_EQ(1.0f, mOutputs.GetElement(0).GetData()[64]);
  EXPECT_FLOAT_EQ(1001.0f, mOutputs.GetElement(1).GetData()[64]);
  EXPECT_TRUE(Processor().GetBypass());
}

// This plug-in is told about the bypass, so the host keeps processing with it and leaves the rest
// to the plug-in.
TEST_F(VSTProcessorTest, PluginBypassKeepsThePluginRunning)
{
  Load("Chunky");
  Init(256);
  Processor().SetBypass(true);
  EXPECT_EQ(1, mState->bypassCalls);
  EXPECT_EQ(1, mState->lastBypass);
  MakeStreams(2, 2, 32);
  Processor().Process(mContext);
  EXPECT_EQ(1, mState->processCalls);
}

// Of the 2100 events the last 52 are over the limit and do not reach the plug-in.
TEST_F(VSTProcessorTest, MIDIInputIsLimitedTo2048EventsPerBlock)
{
  Load("Foo");
  Init(256);
  MakeStreams(2, 2, 32);
  CEvents events;
  events.SetSize(2100, false);
  for (int i = 0; i < 2100; ++i)
    events.GetElement(i) = MIDI::CMIDIEvent(0x90, 60, 100, 3.7);
  mContext.mMIDIIn = &events;
  Processor().Process(mContext);
  EXPECT_EQ(2048, mState->eventsReceived);
}

// Events sent by the plug-in between blocks wait in a queue of 2048 and go to the target of the
// next Process call, which leaves the queue empty.
TEST_F(VSTProcessorTest, MIDIOutputWaitsForTheNextBlocksTarget)
{
  Load("Foo");
  Init(256);
  std::vector<VstMidiEvent> records(2049);
  // VstEvents ends in an array of pointers that is longer than its declaration, so it is laid out
  // in a raw buffer with room for 2049 of them.
  std::vector<unsigned char> memory(sizeof(VstEvents) + 2049 * sizeof(VstEvent*), 0);
  VstEvents* events = reinterpret_cast<VstEvents*>(memory.data());
  events->numEvents = 2049;
  for (int i = 0; i < 2049; ++i)
  {
    std::memset(&records[i], 0, sizeof(VstMidiEvent));
    records[i].type = kVstMidiType;
    records[i].byteSize = sizeof(VstMidiEvent);
    // Offsets repeat from 0 to 6, so the event at index 3 must arrive with time 3.
    records[i].deltaFrames = i % 7;
    records[i].midiData[0] = static_cast<char>(0xB0);
    records[i].midiData[1] = 7;
    records[i].midiData[2] = 64;
    events->events[i] = reinterpret_cast<VstEvent*>(&records[i]);
  }
  // The 2049th queued event is refused.
  EXPECT_EQ(0, HostCallback(mPlugin->GetEffect(), audioMasterProcessEvents, 0, 0, events, 0.0f));

  // The target has room for 4096 events, so the count of 2048 comes from the queue's limit and not
  // from the target's.
  MIDI::CBufferMIDITarget target(4096);
  MakeStreams(2, 2, 32);
  mContext.mMIDIOut = &target;
  Processor().Process(mContext);
  ASSERT_EQ(2048, target.GetCount());
  EXPECT_EQ(0xB0, target.GetEvents().GetItem(0).GetData()[0]);
  EXPECT_EQ(3, target.GetEvents().GetItem(3).GetTime());

  // Between blocks the queue is empty again: one event is taken.
  events->numEvents = 1;
  EXPECT_EQ(1, HostCallback(mPlugin->GetEffect(), audioMasterProcessEvents, 0, 0, events, 0.0f));
  // A null event list is answered with 0.
  EXPECT_EQ(0, HostCallback(mPlugin->GetEffect(), audioMasterProcessEvents, 0, 0, nullptr, 0.0f));
}

// The time record is fetched once and read after each block, so the test relies on Process
// updating it in place at the same address.
TEST_F(VSTProcessorTest, TimeInfoDefaultsAndTransportChanges)
{
  Load("Foo");
  Init(256);
  VstTimeInfo* info =
      reinterpret_cast<VstTimeInfo*>(HostCallback(mPlugin->GetEffect(), audioMasterGetTime, 0, 0, nullptr, 0.0f));
  ASSERT_NE(nullptr, info);
  MakeStreams(2, 2, 32);

  CTestTransport transport;
  // Zero stands for an unknown tempo and signature. The record then carries 100 and 4/4, with the
  // valid flags cleared so that a plug-in can tell these from real values.
  transport.mTempo = 0.0;
  transport.mNumerator = 0;
  transport.mDenominator = 0;
  transport.mPlaying = true;
  transport.mCycling = true;
  mContext.mTransport = &transport;
  Processor().Process(mContext);
  EXPECT_EQ(100.0, info->tempo);
  EXPECT_EQ(4, info->timeSigNumerator);
  EXPECT_EQ(4, info->timeSigDenominator);
  EXPECT_EQ(0, info->flags & kVstTempoValid);
  EXPECT_EQ(0, info->flags & kVstTimeSigValid);
  EXPECT_NE(0, info->flags & kVstTransportPlaying);
  EXPECT_NE(0, info->flags & kVstTransportCycleActive);
  EXPECT_NE(0, info->flags & kVstTransportChanged);
  EXPECT_EQ(44100.0, info->sampleRate);
  EXPECT_EQ(1000.0, info->samplePos);
  // The offset counts 80ths of a frame, so the fraction 0.5 gives 40. The transport's frame rate
  // code 2 stands for 25 frames per second.
  EXPECT_EQ(40, info->smpteOffset);
  EXPECT_EQ(kVstSmpte25fps, info->smpteFrameRate);

  // Still playing: the changed flag lasts one block.
  transport.mTempo = 90.0;
  transport.mNumerator = 7;
  transport.mDenominator = 8;
  Processor().Process(mContext);
  EXPECT_EQ(0, info->flags & kVstTransportChanged);
  EXPECT_NE(0, info->flags & kVstTempoValid);
  EXPECT_NE(0, info->flags & kVstTimeSigValid);
  EXPECT_EQ(7, info->timeSigNumerator);

  transport.mPlaying = false;
  Processor().Process(mContext);
  // Stopping raises the changed flag just as starting did, while the playing flag goes out.
  EXPECT_NE(0, info->flags & kVstTransportChanged);
  EXPECT_EQ(0, info->flags & kVstTransportPlaying);

  // No transport: zeroed record with the defaults.
  mContext.mTransport = nullptr;
  Processor().Process(mContext);
  // The tempo returns to 100 and does not stay at the 90 of the last transport.
  EXPECT_EQ(100.0, info->tempo);
  EXPECT_EQ(0.0, info->ppqPos);
  EXPECT_EQ(44100.0, info->sampleRate);
}

// MIDI sent from another thread while blocks run reaches a block's target exactly once, whether it
// arrives during a block or between blocks.
TEST_F(VSTProcessorTest, MIDIFromAnotherThreadDuringProcessing)
{
  Load("Foo");
  Init(64);
  MakeStreams(2, 2, 64);
  // The target collects events over all the blocks and is not emptied in between, so its final
  // count is the total. The 1000 events also fit into the queue of 2048, so none is refused even
  // if they arrive between two blocks.
  MIDI::CBufferMIDITarget target(4096);
  mContext.mMIDIOut = &target;
  AEffect* effect = mPlugin->GetEffect();
  const int sent = 1000;
  // Only the effect is captured; the constant count can be used in the lambda without a capture.
  std::thread sender([effect] {
    VstMidiEvent record;
    std::memset(&record, 0, sizeof(record));
    record.type = kVstMidiType;
    record.byteSize = sizeof(VstMidiEvent);
    record.midiData[0] = static_cast<char>(0x90);
    VstEvents events;
    events.numEvents = 1;
    events.reserved = 0;
    events.events[0] = reinterpret_cast<VstEvent*>(&record);
    for (int i = 0; i < sent; ++i)
      HostCallback(effect, audioMasterProcessEvents, 0, 0, &events, 0.0f);
  });
  for (int block = 0; block < 200; ++block)
    Processor().Process(mContext);
  sender.join();
  // One more block after the join delivers what was sent after the loop's last block.
  Processor().Process(mContext);
  EXPECT_EQ(sent, target.GetCount());
}

// Codes 0 and 8 have no VST counterpart: the function returns false but still sets the rate to 24
// fps. Starting from -5 shows that the rate is written in either case. The test for >= 0 works
// because the constant for 24 fps is itself 0.
TEST(VSTFrameRate, TransportCodes)
{
  const int expected[11] = {-1, kVstSmpte24fps, kVstSmpte25fps, kVstSmpte2997fps, kVstSmpte2997dfps,
                            kVstSmpte30fps, kVstSmpte30dfps, kVstSmpte239fps, -1, kVstSmpte599fps, kVstSmpte60fps};
  for (int code = 0; code < 11; ++code)
  {
    int rate = -5;
    const bool valid = ToVSTFrameRate(code, rate);
    EXPECT_EQ(expected[code] >= 0, valid) << code;
    EXPECT_EQ(expected[code] >= 0 ? expected[code] : kVstSmpte24fps, rate) << code;
  }
}

// A repeated Start or Stop does not reach the plug-in again, so four calls leave two changes, on
// and then off.
TEST_F(VSTProcessorTest, StartStopAndParameterIndices)
{
  Load("Foo");
  Processor().Start();
  Processor().Start();
  Processor().Stop();
  Processor().Stop();
  ASSERT_EQ(2, mState->mainsChangedCount);
  EXPECT_EQ(1, mState->mainsChanged[0]);
  EXPECT_EQ(0, mState->mainsChanged[1]);

  // The count is compared with its value at this point, so parameter calls made earlier do not
  // matter. Indices -1 and 3 lie outside the plug-in's range and are dropped without a call.
  const int before = mState->setParameterCount;
  Processor().SetParamValue(-1, 0.3);
  Processor().SetParamValue(3, 0.3);
  EXPECT_EQ(before, mState->setParameterCount);
  Processor().SetParamValue(1, 0.3);
  EXPECT_EQ(before + 1, mState->setParameterCount);
  EXPECT_FLOAT_EQ(0.3f, mState->params[1]);
}


// A plug-in that reports its latency only once it processes (as a linear-phase equaliser does): the
// host bypass delays by that latency, not by the one known at Init.
TEST_F(VSTProcessorTest, HostBypassFollowsALatencyReportedAfterInit)
{
  Load("Foo");
  Init(256);
  ASSERT_EQ(0, Processor().GetLatencySamples());
  // Written straight into the effect after Init, as a plug-in would do while running.
  mPlugin->GetEffect()->initialDelay = 3000;
  MakeStreams(1, 1, 256);
  // Twelve blocks hold 3072 samples, just more than the latency, so the bypassed thirteenth block
  // has real input to return. Its first sample is 3072 - 3000 + 1 = 73. This works only if the
  // delay line is also fed while bypass is off.
  for (int block = 0; block < 13; ++block)
  {
    if (block == 12)
      Processor().SetBypass(true);
    float* const input = mInputs.GetElement(0).GetData();
    for (int i = 0; i < 256; ++i)
      input[i] = static_cast<float>(block * 256 + i + 1);
    Processor().Process(mContext);
  }
  // Sample n of the bypassed block is input sample n - 3000.
  float const* const output = mOutputs.GetElement(0).GetData();
  for (int i : {0, 100, 255})
    EXPECT_FLOAT_EQ(static_cast<float>(12 * 256 + i - 3000 + 1), output[i]) << i;
}

// A latency reported late and longer than the bypass line's first room (32,768 samples): the line grows
// between blocks, so the bypassed plug-in stays aligned with 40,000 samples as with 20,000.
TEST_F(VSTProcessorTest, HostBypassFollowsALongLatencyOnceTheLineGrewBetweenBlocks)
{
  for (int latency : {20000, 40000})
  {
    Load("Foo");
    Init(256);
    mPlugin->GetEffect()->initialDelay = latency;
    MakeStreams(1, 1, 256);
    // Chosen so that the bypassed block starts past the latency. For 40000 it is block 158, which
    // starts at sample 40448 and returns 449 first; for 20000 it is block 80, which starts at
    // 20480 and returns 481.
    const int bypassed = latency / 256 + 2;
    for (int block = 0; block <= bypassed; ++block)
    {
      if (block == 1)
        Processor().ReserveLatencyRoom();  // changes applied between blocks
      if (block == bypassed)
        Processor().SetBypass(true);
      float* const input = mInputs.GetElement(0).GetData();
      for (int i = 0; i < 256; ++i)
        input[i] = static_cast<float>(block * 256 + i + 1);
      Processor().Process(mContext);
    }
    float const* const output = mOutputs.GetElement(0).GetData();
    for (int i : {0, 100, 255})
      EXPECT_FLOAT_EQ(static_cast<float>(bypassed * 256 + i - latency + 1), output[i]) << latency << " at " << i;
  }
}

// A block longer than the plug-in's maximum is sliced; each slice gets its own events, offsets inside it.
TEST_F(VSTProcessorTest, SlicedBlockSendsEachSliceItsOwnEvents)
{
  Load("Foo");
  Init(256);
  MakeStreams(2, 2, 600);
  CEvents events;
  events.SetSize(4, false);
  const struct
  {
    double time;
    int note;
    int call;
    // The event at 599 sits on the last frame of the block and gets 87, the last offset in a slice
    // of 88.
    int delta;
  } expected[] = {{10.0, 60, 0, 10}, {300.0, 61, 1, 44}, {520.0, 62, 2, 8}, {599.0, 63, 2, 87}};
  for (int i = 0; i < 4; ++i)
    events.GetElement(i) = MIDI::CMIDIEvent(0x90, static_cast<uint8_t>(expected[i].note), 100, expected[i].time);
  mContext.mMIDIIn = &events;
  Processor().Process(mContext);
  ASSERT_EQ(3, mState->processCalls);
  // Four events in total over the three calls means that none was lost or sent twice at a slice
  // boundary.
  ASSERT_EQ(4, mState->eventCount);
  for (int i = 0; i < 4; ++i)
  {
    EXPECT_EQ(expected[i].note, mState->eventNote[i]) << i;
    EXPECT_EQ(expected[i].call, mState->eventCall[i]) << "note " << expected[i].note;
    EXPECT_EQ(expected[i].delta, mState->eventDelta[i]) << "note " << expected[i].note;
  }
}

} // namespace
