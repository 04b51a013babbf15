// The adapter's render road over the mono build: bypass threshold, silent input through the tail entry,
// one DSP run per time stamp, the MIDI input queue and the MIDI output packets.

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include "Corvel/Audio/MIDI/CMIDIEvent.h"
#include "Support/AUPlugTestSupport.h"

namespace {

using AUPlugTest::CPlugHost;
using CorvelExt::AUPlugin::CAUPlug;

// An opened, initialised instance whose inputs give `level` at frame `at` of every block (else zero).
struct CRenderFixture
{
  // With the default level, both buses are silent. The frame index counts from the start of each
  // block.
  explicit CRenderFixture(float level = 0.0f, UInt32 at = 0)
  {
    // ASSERT macros return from the function and cannot be used in a constructor, so failures here
    // are recorded and the test goes on.
    EXPECT_EQ(noErr, host.Open());
    // Captures by value, since the inputs are pulled by later renders, long after the
    // constructor's arguments are gone.
    EXPECT_EQ(noErr, host.ConnectInputs([level, at](UInt32 bus, UInt32, UInt32 frames, Float32* samples) {
      for (UInt32 i = 0; i < frames; ++i)
        samples[i] = bus == 0 && i == at ? level : 0.0f;
    }));
    EXPECT_EQ(noErr, AudioUnitInitialize(host.Unit()));
  }
  uint64_t Blocks() { return host.Plug().GetBlockStats().blocks.load(); }
  uint64_t TailBlocks() { return host.Plug().GetBlockStats().tailBlocks.load(); }

  CPlugHost host;
  std::vector<std::vector<Float32>> out;
};

TEST(AUPlugRenderTest, BypassAtExactlyOneHalfIsOff)
{
  // A nonzero first sample keeps the input from being silent, so each block takes the normal
  // entry.
  CRenderFixture fixture(0.25f);
  struct Case
  {
    float value;
    bool bypassed;
  };
  // The expected state flips with each case, so a flag left over from the previous block would
  // fail. 0.5 itself is off; only values above it bypass.
  for (Case const& c : {Case{0.5f, false}, Case{0.50001f, true}, Case{0.0f, false}, Case{1.0f, true}}) {
    ASSERT_EQ(noErr, AudioUnitSetParameter(fixture.host.Unit(), 0, kAudioUnitScope_Global, 0, c.value, 0));
    ASSERT_EQ(noErr, fixture.host.RenderBlock(0, 64, fixture.out));
    EXPECT_EQ(c.bypassed, fixture.host.Plug().GetBlockStats().bypassed.load()) << c.value;
  }
}

// The threshold applies to the magnitude and includes its own value: 1e-10 of either sign is still
// silence, 2e-10 of either sign is not.
TEST(AUPlugRenderTest, SilentInputTakesTheTailEntryAndOneSampleAboveTheThresholdDoesNot)
{
  struct Case
  {
    float level;
    bool tail;
  };
  for (Case const& c : {Case{0.0f, true}, Case{1e-10f, true}, Case{-1e-10f, true}, Case{2e-10f, false},
                        Case{-2e-10f, false}}) {
    // A new instance per case starts the counters at zero. The sample sits at frame 17, so looking
    // at the first frame alone would miss it.
    CRenderFixture fixture(c.level, 17);
    ASSERT_EQ(noErr, fixture.host.RenderBlock(0, 64, fixture.out));
    EXPECT_EQ(1u, fixture.Blocks());
    // A tail block is also counted as a block, so Blocks is 1 in both cases.
    EXPECT_EQ(c.tail ? 1u : 0u, fixture.TailBlocks()) << c.level;
  }
}

TEST(AUPlugRenderTest, ASecondPullWithTheSameTimeStampDoesNotRunTheDSPAgain)
{
  CRenderFixture fixture(0.5f);
  std::vector<Float32> left(256), right(256);
  std::vector<unsigned char> storage(AudioBufferListSize(2));
  auto* list = reinterpret_cast<AudioBufferList*>(storage.data());
  list->mNumberBuffers = 1;
  list->mBuffers[0] = AudioBuffer{1, 256 * sizeof(Float32), left.data()};
  AudioTimeStamp time{};
  time.mSampleTime = 1024.0;
  time.mFlags = kAudioTimeStampSampleTimeValid;
  AudioUnitRenderActionFlags flags = 0;
  ASSERT_EQ(noErr, AudioUnitRender(fixture.host.Unit(), &flags, &time, 0, 256, list));
  // The render may set bits in flags, so they are cleared before the next pull.
  flags = 0;
  // The second pull keeps the time stamp but brings its own buffer, as a host does when it reads
  // the same block twice.
  list->mBuffers[0].mData = right.data();
  ASSERT_EQ(noErr, AudioUnitRender(fixture.host.Unit(), &flags, &time, 0, 256, list));
  EXPECT_EQ(1u, fixture.Blocks());
  // 1024 + 256 = 1280 is a new time stamp, so the DSP runs a second time.
  time.mSampleTime += 256.0;
  ASSERT_EQ(noErr, AudioUnitRender(fixture.host.Unit(), &flags, &time, 0, 256, list));
  EXPECT_EQ(2u, fixture.Blocks());
}

TEST(AUPlugRenderTest, The2049thMIDIEventIsNotQueuedButReachesTheControllerHandling)
{
  CRenderFixture fixture;
  // Fills the queue to its limit. The offsets stay within 0..63, inside the 64-frame block
  // rendered at the end.
  for (int i = 0; i < 2048; ++i)
    ASSERT_EQ(noErr, MusicDeviceMIDIEvent(fixture.host.Unit(), 0x90, UInt32(i % 128), 100, UInt32(i % 64)));
  EXPECT_EQ(2048, fixture.host.Plug().GetQueuedMIDIEventCount());
  // The host still gets noErr although the queue is full; the count stays at 2048, while the
  // controller state takes number 21 and value 99.
  ASSERT_EQ(noErr, MusicDeviceMIDIEvent(fixture.host.Unit(), 0xB3, 21, 99, 5));
  EXPECT_EQ(2048, fixture.host.Plug().GetQueuedMIDIEventCount());
  auto& received = fixture.host.Plug().GetCore().GetMIDIController().GetLastCCMessage();
  EXPECT_EQ(21, received.GetControllerNumber());
  EXPECT_EQ(99, received.GetValue());
  ASSERT_EQ(noErr, fixture.host.RenderBlock(0, 64, fixture.out));
  EXPECT_EQ(0, fixture.host.Plug().GetQueuedMIDIEventCount()) << "emptied after the block";
}

// A MIDI event of any length (system exclusive data from a DSP).
class CLongEvent : public Corvel::Audio::MIDI::IConstMIDIEvent
{
public:
  // Implements the read-only event interface directly, so a test can pick lengths far beyond a
  // short channel message.
  explicit CLongEvent(int length) : mData(size_t(length), 0xF7) {}
  int32_t GetLength() const override { return int32_t(mData.size()); }
  uint8_t const* GetData() const override { return mData.data(); }
  double GetTime() const override { return 7.0; }

private:
  std::vector<uint8_t> mData;
};

// The callback overwrites the fields with each packet, except calls, which adds up; answer is what
// the callback returns to its caller.
struct CPacketLog
{
  int calls = 0;
  UInt16 length = 0;
  Float64 sampleTime = 0.0;
  UInt32 flags = 0;
  OSStatus answer = noErr;
};

// Copies out what the test needs while the list is at hand, and looks at the first packet only.
OSStatus RecordPacket(void* userData, AudioTimeStamp const* time, UInt32, MIDIPacketList const* list)
{
  auto* log = static_cast<CPacketLog*>(userData);
  ++log->calls;
  log->length = list->packet[0].length;
  log->sampleTime = time->mSampleTime;
  log->flags = time->mFlags;
  return log->answer;
}

TEST(AUPlugRenderTest, TheMIDITargetBoundsAPacketByThePacketList)
{
  CPacketLog log;
  AUMIDIOutputCallbackStruct output{&RecordPacket, &log};
  AudioTimeStamp block{};
  // The flags of this block time stay zero, so the valid-sample-time flag checked below has to be
  // set by the target.
  block.mSampleTime = 4096.0;
  CorvelExt::AUPlugin::CAUMIDITarget target(output, block);
  Corvel::Audio::MIDI::CMIDIEvent note;
  note.SetLength(3);
  note.GetData()[0] = 0x90;
  // An event's time is an offset in frames from the block's start: 4096 + 3 gives the 4099
  // expected below.
  note.SetTime(3.0);
  ASSERT_TRUE(target.SendEvent(note));
  EXPECT_EQ(3, log.length);
  EXPECT_EQ(4099.0, log.sampleTime);
  EXPECT_EQ(UInt32(kAudioTimeStampSampleTimeValid), log.flags);

  // The limit works out to 268 - 14 = 254 bytes: the first length sits on it and the others lie
  // beyond it, yet SendEvent must still answer true.
  for (int length : {254, 255, 300, 4000}) {
    CLongEvent event(length);
    ASSERT_TRUE(target.SendEvent(event));
    EXPECT_LE(log.length, 268 - 14) << length;
  }
  // An error from the host's callback comes back from SendEvent as false.
  log.answer = -1;
  EXPECT_FALSE(target.SendEvent(note));
  CorvelExt::AUPlugin::CAUMIDITarget silent(AUMIDIOutputCallbackStruct{nullptr, nullptr}, block);
  EXPECT_FALSE(silent.SendEvent(note)) << "no host callback";
}

// Fails without touching the buffers, so whatever they held must not reach the output.
OSStatus FailingPull(void*, AudioUnitRenderActionFlags*, AudioTimeStamp const*, UInt32, UInt32, AudioBufferList*)
{
  return -1;
}

// The mono build's side chain (input bus 1) never stands in for a main input that is missing.
TEST(AUPlugRenderTest, EachInputBusKeepsItsOwnChannels)
{
  struct Case
  {
    char const* name;
    AURenderCallback main;  // null: the main bus is not connected
  };
  for (Case const& c : {Case{"unconnected main bus", nullptr}, Case{"failing main pull", &FailingPull}}) {
    CPlugHost host;
    ASSERT_EQ(noErr, host.Open());
    // Both buses first deliver a constant 0.5; the main bus then has its callback replaced, which
    // leaves the side chain as the only source of signal.
    ASSERT_EQ(noErr, host.ConnectInputs([](UInt32, UInt32, UInt32 frames, Float32* samples) {
      for (UInt32 i = 0; i < frames; ++i)
        samples[i] = 0.5f;
    }));
    AURenderCallbackStruct main{c.main, nullptr};
    ASSERT_EQ(noErr, AudioUnitSetProperty(host.Unit(), kAudioUnitProperty_SetRenderCallback, kAudioUnitScope_Input,
                                          0, &main, sizeof main));
    ASSERT_EQ(noErr, AudioUnitInitialize(host.Unit()));
    std::vector<std::vector<Float32>> out;
    float peak = 0.0f;
    for (int block = 0; block < 8; ++block) {
      // The render itself must succeed even when the main pull returns an error.
      ASSERT_EQ(noErr, host.RenderBlock(0, 256, out)) << c.name;
      for (auto const& channel : out)
        for (Float32 sample : channel)
          peak = std::max(peak, std::fabs(sample));
    }
    // The peak runs over all eight blocks and every channel, so a side chain sample that leaks
    // through late would still show.
    EXPECT_EQ(0.0f, peak) << c.name << ": a missing main input is silence";
  }
}

} // namespace
