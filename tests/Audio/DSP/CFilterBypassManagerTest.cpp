// The bypass manager: two-phase fades, latency-aligned dry path, MIDI pass-through.

#include "Corvel/Audio/DSP/CFilterBypassManager.h"

#include <cmath>

#include <gtest/gtest.h>

#include "Corvel/Audio/DSP/CFilterProperties.h"
#include "Corvel/Audio/DSP/Filters/CGain.h"
#include "Corvel/Audio/MIDI/CBufferMIDITarget.h"
#include "FilterTestSupport.h"

using namespace Corvel::Audio::DSP;
using CorvelTest::CChannelBuffers;
using CorvelTest::CProbeFilter;
using CorvelTest::MakeSetup;

namespace {

// Builds a fresh context for each call, with no MIDI and no parameter changes set. The count may
// be shorter than the buffers: some tests pass 2 with buffers of 8 to stop in the middle of a
// fade.
void RunManager(CFilterBypassManagerBase& manager, CChannelBuffers& inputs, CChannelBuffers& outputs, int sampleCount)
{
  CProcessContext context;
  context.mInputs = &inputs.Streams();
  context.mOutputs = &outputs.Streams();
  context.mSampleCount = sampleCount;
  manager.Process(context);
}

// A probe (gain 2, DC input 1) behind a manager at a toy rate: 1000 Hz and 4 ms give a step of 0.25, so
// each fade phase ends on its fifth sample.
class CToyBypassFixture : public ::testing::Test
{
protected:
  CToyBypassFixture() : mProbe(1, 1), mInputs(1, 8), mOutputs(1, 8)
  {
    // With input 1 and gain 2 an output sample equals 1 + mix: 2 is fully wet, 1 fully dry and 1.5
    // halfway. The expected vectors in the fixture's tests can be read as fade positions this way.
    mProbe.SetGainValue(2.0f);
    mProbe.Initialize(MakeSetup(8), 1000.0);
    mManager.Initialize(1000.0, &mProbe, 8);
    mManager.SetRampTime(4.0);
    mInputs.Fill(0, 1.0f);
  }
  // The input stays at 1 from call to call and the channel comes back as a copy, so a difference
  // between two results stems from the manager's state alone.
  std::vector<float> Block()
  {
    RunManager(mManager, mInputs, mOutputs, 8);
    return mOutputs.Channel(0);
  }

  // Declared before the manager, which is given its address, so that it is destroyed after the
  // manager.
  CProbeFilter mProbe;
  CFilterBypassManager mManager;
  CChannelBuffers mInputs;
  CChannelBuffers mOutputs;
};

} // namespace

TEST(CFilterBypassManagerTest, RampStepFollowsRateTimeAndLatency)
{
  struct SCase
  {
    char const* mName;
    double mRate;
    double mMilliseconds;
    int mLatency;
    float mExpected;
  };
  // The fade lasts rate times time in samples, here 44100 * 0.010 = 441, or the latency if that is
  // longer, and the step is the inverse. Latency 1000 exceeds 441 and gives 1/1000; latency 100
  // leaves 1/441. A rate or time of zero gives step 0, not a division by zero.
  const SCase cases[] = {
      {"44.1 kHz, 10 ms, no latency", 44100.0, 10.0, 0, 1.0f / 441.0f},
      {"44.1 kHz, 10 ms, latency 1000", 44100.0, 10.0, 1000, 1.0f / 1000.0f},
      {"44.1 kHz, 10 ms, latency 100 (shorter than the fade)", 44100.0, 10.0, 100, 1.0f / 441.0f},
      {"48 kHz, 10 ms", 48000.0, 10.0, 0, 1.0f / 480.0f},
      {"no rate", 0.0, 10.0, 0, 0.0f},
      {"no time", 48000.0, 0.0, 0, 0.0f},
  };
  for (SCase const& c : cases)
  {
    CProbeFilter probe(1, 1);
    probe.SetLatencyValue(c.mLatency);
    probe.Initialize(MakeSetup(64), c.mRate);
    CFilterBypassManager manager;
    manager.Initialize(c.mRate, &probe, 64);
    manager.SetRampTime(c.mMilliseconds);
    // The tolerance is relative to the expected step, so for the two cases that expect 0 it is 0
    // as well and the step must be exactly zero.
    EXPECT_NEAR(c.mExpected, manager.GetIncrement(), c.mExpected * 1e-6f) << c.mName;
    EXPECT_EQ(c.mLatency, manager.GetLatency()) << c.mName;
  }
}

TEST_F(CToyBypassFixture, SwitchingOffFadesTheOutputThenTheInput)
{
  EXPECT_EQ((std::vector<float>(8, 2.0f)), Block()) << "settled on: wet";
  mManager.SetBypassed(true);
  // The record holds false from before the switch. The switch adds true at once, before another
  // block runs, so the filter learns of the bypass when the fade begins and not when it ends.
  EXPECT_EQ(std::vector<bool>({false, true}), mProbe.mBypassCalls);
  EXPECT_EQ(CFilterBypassManagerBase::kStateOutputFade, mManager.GetState());
  // The first sample still uses position 1, then each sample takes off 0.25: positions 1, 0.75,
  // 0.5, 0.25 and 0 give 2 down to 1. The last three samples hold the dry value.
  EXPECT_EQ((std::vector<float>{2.0f, 1.75f, 1.5f, 1.25f, 1.0f, 1.0f, 1.0f, 1.0f}), Block());
  // The next phase has been entered but has not moved: its position is back at 1, although three
  // samples of the block were left after the output fade ended. The input fade starts with the
  // next block.
  EXPECT_EQ(CFilterBypassManagerBase::kStateInputFade, mManager.GetState());
  EXPECT_FLOAT_EQ(1.0f, mManager.GetPosition());
  EXPECT_EQ((std::vector<float>(8, 1.0f)), Block()) << "input fading out, output dry";
  EXPECT_EQ(CFilterBypassManagerBase::kStateSettled, mManager.GetState());
  // Taken as a base because earlier blocks may have added to the counter; the check below looks at
  // the one settled block.
  const int skips = mProbe.mSkipCalls;
  EXPECT_EQ((std::vector<float>(8, 1.0f)), Block()) << "settled off: dry";
  EXPECT_EQ(skips + 1, mProbe.mSkipCalls) << "the filter runs its silent-input rule (tail 0: it skips)";
}

TEST_F(CToyBypassFixture, SwitchingOnFadesTheInputThenTheOutput)
{
  mManager.SetBypassed(true);
  // Two blocks are needed to settle: the first completes the output fade, the second the input
  // fade.
  Block();
  Block();
  mManager.SetBypassed(false);
  // Switching on runs the phases in the opposite order. The filter is fed a rising input first,
  // while its output is not yet heard, and is mixed in only after that.
  EXPECT_EQ(CFilterBypassManagerBase::kStateInputFade, mManager.GetState());
  EXPECT_FLOAT_EQ(0.0f, mManager.GetPosition());
  EXPECT_EQ((std::vector<float>(8, 1.0f)), Block()) << "output stays dry while the input fades in";
  EXPECT_EQ(CFilterBypassManagerBase::kStateOutputFade, mManager.GetState());
  // The output fade starts from position 0 on a block of its own, so the rise 1, 1.25, 1.5, 1.75,
  // 2 mirrors the fall when switching off.
  EXPECT_EQ((std::vector<float>{1.0f, 1.25f, 1.5f, 1.75f, 2.0f, 2.0f, 2.0f, 2.0f}), Block());
  EXPECT_EQ(CFilterBypassManagerBase::kStateSettled, mManager.GetState());
  EXPECT_TRUE(mManager.IsActive());
}

// Switched on while the input is silent: the input fade runs its course on the silent blocks as it does on
// sound, so that filters switched together (an M/S encoder and its decoder) are in the same phase when the
// sound comes.
TEST_F(CToyBypassFixture, SwitchingOnDuringSilenceFadesTheInputOnTheSilentBlocks)
{
  mManager.SetBypassed(true);
  Block();
  Block();
  mManager.SetBypassed(false);
  // The input streams stay unset here; a silent block is described by its outputs and its length.
  CProcessContext silent;
  silent.mOutputs = &mOutputs.Streams();
  silent.mSampleCount = 8;
  mManager.ProcessSilentInput(silent);
  // Eight silent samples outlast the five-sample input fade, so the manager is now ready for the
  // output fade at position 0, just as after a block with sound.
  EXPECT_EQ(CFilterBypassManagerBase::kStateOutputFade, mManager.GetState());
  EXPECT_FLOAT_EQ(0.0f, mManager.GetPosition());
  EXPECT_EQ((std::vector<float>{1.0f, 1.25f, 1.5f, 1.75f, 2.0f, 2.0f, 2.0f, 2.0f}), Block());
  EXPECT_EQ(CFilterBypassManagerBase::kStateSettled, mManager.GetState());
}

TEST_F(CToyBypassFixture, SwitchDuringAFadeReversesItWhereItIs)
{
  mManager.SetBypassed(true);
  RunManager(mManager, mInputs, mOutputs, 2);
  // The two samples used positions 1 and 0.75, which leaves 0.5 for the next one.
  EXPECT_FLOAT_EQ(0.5f, mManager.GetPosition());
  mManager.SetBypassed(false);
  EXPECT_EQ(CFilterBypassManagerBase::kStateOutputFade, mManager.GetState());
  // The sign of the increment gives the direction: positive moves the position back towards 1.
  EXPECT_GT(mManager.GetIncrement(), 0.0f);
  // Continues from 0.5 without a jump: 1.5, 1.75, then 2 on the third sample. The switch came
  // before the input had begun to fade, so the filter needs no input fade to recover.
  EXPECT_EQ((std::vector<float>{1.5f, 1.75f, 2.0f, 2.0f, 2.0f, 2.0f, 2.0f, 2.0f}), Block());
  EXPECT_EQ(CFilterBypassManagerBase::kStateSettled, mManager.GetState()) << "no input fade on the way back";
}

TEST_F(CToyBypassFixture, ResetRampSettlesOnTheTarget)
{
  mManager.SetBypassed(true);
  RunManager(mManager, mInputs, mOutputs, 2);
  // Called at position 0.5 while heading for bypass. The rest of the output fade and the whole
  // input fade are dropped, and the position lands on 0.
  mManager.ResetRamp();
  EXPECT_EQ(CFilterBypassManagerBase::kStateSettled, mManager.GetState());
  EXPECT_FLOAT_EQ(0.0f, mManager.GetPosition());
  EXPECT_EQ((std::vector<float>(8, 1.0f)), Block());
}

// SetRampTime is not called here, so there is no fade to run. The first block after each switch
// must be wholly dry (1) or wholly wet (3), from its first sample.
TEST(CFilterBypassManagerTest, WithoutRampEverySwitchIsImmediate)
{
  CProbeFilter probe(1, 1);
  probe.SetGainValue(3.0f);
  probe.Initialize(MakeSetup(4), 1000.0);
  CFilterBypassManager manager;
  manager.Initialize(1000.0, &probe, 4);
  CChannelBuffers inputs(1, 4), outputs(1, 4);
  inputs.Fill(0, 1.0f);
  manager.SetBypassed(true);
  RunManager(manager, inputs, outputs, 4);
  EXPECT_EQ((std::vector<float>(4, 1.0f)), outputs.Channel(0));
  manager.SetBypassed(false);
  RunManager(manager, inputs, outputs, 4);
  EXPECT_EQ((std::vector<float>(4, 3.0f)), outputs.Channel(0));
}

TEST(CFilterBypassManagerTest, FilterThatHandlesBypassProcessesEveryBlockItself)
{
  CProbeFilter probe(1, 1);
  probe.SetHandlesBypass(true);
  probe.SetGainValue(2.0f);
  probe.Initialize(MakeSetup(4), 1000.0);
  CFilterBypassManager manager;
  manager.Initialize(1000.0, &probe, 4);
  // A ramp is set on purpose: if the manager mixed here, the block would fall from 2 towards 1
  // instead of staying at 2.
  manager.SetRampTime(4.0);
  manager.SetBypassed(true);
  // The manager still hands the flag on to the filter, which is then responsible for the bypass
  // itself. This probe keeps applying its gain, which is how the test tells its output from the
  // dry input.
  EXPECT_TRUE(probe.IsBypassed());
  CChannelBuffers inputs(1, 4), outputs(1, 4);
  inputs.Fill(0, 1.0f);
  RunManager(manager, inputs, outputs, 4);
  EXPECT_EQ((std::vector<float>(4, 2.0f)), outputs.Channel(0)) << "the filter's own output";
  EXPECT_EQ(1, probe.mBlocks);
}

TEST(CFilterBypassManagerTest, WithoutFilterNothingHappens)
{
  CFilterBypassManager manager;
  CChannelBuffers inputs(1, 4), outputs(1, 4);
  inputs.Fill(0, 1.0f);
  // The value 5 differs from the input (1) and from silence (0), so a copy or a clear by the
  // manager would show.
  outputs.Fill(0, 5.0f);
  RunManager(manager, inputs, outputs, 4);
  EXPECT_EQ((std::vector<float>(4, 5.0f)), outputs.Channel(0));
  CProcessContext context;
  context.mOutputs = &outputs.Streams();
  context.mSampleCount = 4;
  EXPECT_FALSE(manager.ProcessSilentInput(context));
}

TEST(CFilterBypassManagerTest, MidiPassesThroughWhileBypassed)
{
  CProbeFilter probe(1, 1);
  probe.Initialize(MakeSetup(4), 1000.0);
  CFilterBypassManager manager;
  manager.Initialize(1000.0, &probe, 4);
  Corvel::Audio::MIDI::CBufferMIDITarget source(4);
  // A note-on at time 1 and its note-off at time 3; the distinct times let the test see that they
  // survive the pass-through.
  source.SendEvent(Corvel::Audio::MIDI::CMIDIEvent(0x90, 60, 100, 1.0));
  source.SendEvent(Corvel::Audio::MIDI::CMIDIEvent(0x80, 60, 0, 3.0));
  Corvel::Audio::MIDI::CBufferMIDITarget target(8);
  CChannelBuffers inputs(1, 4), outputs(1, 4);
  CProcessContext context;
  context.mInputs = &inputs.Streams();
  context.mOutputs = &outputs.Streams();
  context.mSampleCount = 4;
  context.mMIDIIn = &source.GetEvents();
  context.mMIDIOut = &target;

  manager.Process(context);
  EXPECT_EQ(2, probe.mMIDIReceived) << "active: the filter gets the events";
  // The manager must not forward the events itself while the filter is active, or they would reach
  // the target without having gone through the filter.
  EXPECT_EQ(0, target.GetCount());

  // No ramp time is set, so the bypass holds for the whole of the next block.
  manager.SetBypassed(true);
  manager.Process(context);
  EXPECT_EQ(2, probe.mMIDIReceived) << "bypassed: the filter gets none";
  ASSERT_EQ(2, target.GetCount());
  EXPECT_EQ(0x90, target.GetEvents().GetItem(0).GetData()[0]);
  EXPECT_DOUBLE_EQ(3.0, target.GetEvents().GetItem(1).GetTime());
  // The same context is used again and the target is not emptied in between, so the two events of
  // this call come on top of the first two: 2 + 2 = 4.
  manager.ProcessSilentInput(context);
  EXPECT_EQ(4, target.GetCount()) << "silent blocks pass MIDI through too";
}

TEST(CFilterBypassManagerTest, WithoutLatencyTheDryPathIsTheInputItself)
{
  CProbeFilter probe(1, 1);
  probe.Initialize(MakeSetup(4), 1000.0);
  CFilterBypassManager manager;
  manager.Initialize(1000.0, &probe, 4);
  manager.SetBypassed(true);
  CChannelBuffers inputs(1, 4), outputs(1, 4);
  for (int n = 0; n < 4; ++n)
    inputs.At(0, n) = n + 1.0f;
  RunManager(manager, inputs, outputs, 4);
  EXPECT_EQ((std::vector<float>{1.0f, 2.0f, 3.0f, 4.0f}), outputs.Channel(0));
  // The line exists even with latency 0, but the samples must go straight from input to output. A
  // line that is still silent after a block with sound shows that nothing was written to it.
  IAudioStream const& line = manager.GetDelayLines().GetItem(0);
  EXPECT_TRUE(line.IsSilent()) << "no copy into the delay line";
}

TEST(CFilterBypassManagerTest, BypassKeepsTheSignalAlignedWithTheFilterLatency)
{
  // A delay of 5 samples behind a 20-sample fade (1000 Hz, 20 ms), blocks of 7, input x[n] = n + 1.
  constexpr int kLatency = 5;
  // Seven does not divide 20, so a fade of 20 samples ends inside a block and not on its edge. The
  // latency of 5 is shorter than the fade and leaves its length alone.
  constexpr int kBlock = 7;
  CProbeFilter probe(1, 1);
  probe.SetLatencyValue(kLatency);
  probe.Initialize(MakeSetup(kBlock), 1000.0);
  CFilterBypassManager manager;
  manager.Initialize(1000.0, &probe, kBlock);
  manager.SetRampTime(20.0);
  CChannelBuffers inputs(1, kBlock), outputs(1, kBlock);
  std::vector<float> in;
  std::vector<float> out;
  std::vector<bool> switchingOn;
  // Bypass goes on at sample 28 and off at sample 140. The 16 blocks between them and the 20 after
  // give both phases time to finish.
  for (int block = 0; block < 40; ++block)
  {
    if (block == 4)
      manager.SetBypassed(true);
    if (block == 20)
      manager.SetBypassed(false);
    for (int n = 0; n < kBlock; ++n)
    {
      // The count of samples so far, plus one, makes the input a ramp across block edges. Each
      // value occurs once, so a shift by even one sample changes the result.
      inputs.At(0, n) = static_cast<float>(in.size() + 1);
      in.push_back(inputs.At(0, n));
    }
    RunManager(manager, inputs, outputs, kBlock);
    for (int n = 0; n < kBlock; ++n)
    {
      out.push_back(outputs.At(0, n));
      switchingOn.push_back(block >= 20);
    }
  }
  // The first five outputs have no input five samples earlier to be compared with.
  for (size_t n = kLatency; n < out.size(); ++n)
  {
    // Wet and dry are the same delayed signal here, so whatever the mix, the result is x[n - 5] as
    // long as both are aligned. An undelayed dry path would give values up to 5 too high.
    const float delayed = in[n - kLatency];
    if (!switchingOn[n])
      EXPECT_FLOAT_EQ(delayed, out[n]) << "sample " << n << ": on, switching off and off follow x[n - 5]";
    else
    {
      // Switching on, the output is the delayed input scaled by a gain between 0 and 1: never shifted.
      EXPECT_GE(out[n], 0.0f) << "sample " << n;
      EXPECT_LE(out[n], delayed * (1.0f + 1e-6f)) << "sample " << n;
    }
  }
  EXPECT_FLOAT_EQ(in[out.size() - 1 - kLatency], out.back()) << "settled on again";
  EXPECT_EQ(CFilterBypassManagerBase::kStateSettled, manager.GetState());
}

TEST(CFilterBypassManagerTest, GrownLatencyNeverReplaysStaleSamples)
{
  // The lines first carry long blocks of large values, then short blocks; when the latency grows past the
  // history the lines hold, the missing history reads as silence and the rest stays in order.
  CProbeFilter probe(1, 1);
  probe.SetLatencyValue(4);
  probe.Initialize(MakeSetup(256), 1000.0);
  CFilterBypassManager manager;
  manager.Initialize(1000.0, &probe, 256);
  // Without a ramp the manager is dry from the first block, so the outputs read the delay lines
  // directly.
  manager.SetBypassed(true);
  CChannelBuffers big(1, 256), inputs(1, 64), outputs(1, 256);
  // The marker 1000 lies above every value of the ramp that follows, which ends at 320, so a
  // leftover from this block cannot pass for a valid sample.
  big.Fill(0, 1000.0f);
  RunManager(manager, big, outputs, 256);
  float next = 1.0f;
  for (int block = 0; block < 3; ++block)
  {
    for (int n = 0; n < 64; ++n)
      inputs.At(0, n) = next++;
    RunManager(manager, inputs, outputs, 64);
  }
  // The lines now hold 4 + 64 samples: 125 .. 192.
  probe.SetLatencyValue(100);
  for (int n = 0; n < 64; ++n)
    inputs.At(0, n) = next++;
  // The filter is not initialized again after its latency changed; the manager picks up the new
  // value while it processes this block.
  RunManager(manager, inputs, outputs, 64);
  EXPECT_EQ(100, manager.GetLatency());
  // The block carries 193 .. 256, so with latency 100 output n should be 93 + n. The line's oldest
  // sample is 125, which is reached at n = 32; the 32 samples before it are gone and read as 0.
  for (int n = 0; n < 32; ++n)
    EXPECT_EQ(0.0f, outputs.At(0, n)) << "sample " << n << ": history the line never held";
  for (int n = 32; n < 64; ++n)
    EXPECT_EQ(125.0f + (n - 32), outputs.At(0, n)) << "sample " << n;

  // Shrinking again keeps the newest history.
  probe.SetLatencyValue(3);
  for (int n = 0; n < 64; ++n)
    inputs.At(0, n) = next++;
  const float first = inputs.At(0, 0);
  RunManager(manager, inputs, outputs, 64);
  // The block starts at 257 and the delay is now 3, so the first output is 254, taken from the
  // kept history. The last is 320 - 3 = 317, from the block itself.
  EXPECT_EQ(first - 3.0f, outputs.At(0, 0));
  EXPECT_EQ(first + 60.0f, outputs.At(0, 63));
}

TEST(CFilterBypassManagerTest, SineThroughGainSwitchesWithoutClicks)
{
  // +6 dB gain behind a manager at 44.1 kHz, 10 ms; switched at block boundaries, also during fades. The
  // mix of dry and wet, read back from each output sample, moves by at most one step per sample.
  constexpr double kRate = 44100.0;
  constexpr int kBlock = 64;
  Filters::CGain gain(1);
  gain.Initialize(MakeSetup(kBlock), kRate);
  CFilterProperties values;
  values.InitFromFilter(gain);
  values.GetParamsValues().SetValue(0, 6.0);
  // The gain is set before the first block, so the factor stays constant and only the bypass
  // changes the level.
  gain.ApplyChanges(values);
  const double factor = gain.GetGainFactor();
  CFilterBypassManager manager;
  manager.Initialize(kRate, &gain, kBlock);
  manager.SetRampTime(10.0);
  const double step = manager.GetIncrement();
  ASSERT_GT(step, 0.0);

  // One phase takes 441 samples, almost 7 blocks, so the switches at 12, 33 and 34 come before the
  // fades under way have finished. The seven switches are an odd number, so the run ends bypassed.
  const int switches[] = {3, 10, 12, 30, 33, 34, 60};
  CChannelBuffers inputs(1, kBlock), outputs(1, kBlock);
  double previousMix = 1.0;
  int gap = 1;
  long t = 0;
  bool bypassed = false;
  int checked = 0;
  for (int block = 0; block < 90; ++block)
  {
    for (int s : switches)
      if (s == block)
      {
        bypassed = !bypassed;
        manager.SetBypassed(bypassed);
      }
    // The sine's phase comes from t + n, and t moves on only in the checking loop below, so the
    // wave runs on smoothly over block edges and any jump comes from the manager.
    for (int n = 0; n < kBlock; ++n)
      inputs.At(0, n) = static_cast<float>(0.8 * std::sin(2.0 * M_PI * 997.0 * static_cast<double>(t + n) / kRate));
    RunManager(manager, inputs, outputs, kBlock);
    for (int n = 0; n < kBlock; ++n, ++t)
    {
      const double x = inputs.At(0, n);
      // Near a zero crossing the division by x would blow up rounding errors, so such samples are
      // skipped. The gap counts them, because the mix goes on moving meanwhile.
      if (std::fabs(x) < 0.05)
      {
        ++gap;
        continue;
      }
      // Solves output = x * (1 + mix * (factor - 1)) for the mix: 0 when the output equals the
      // input, 1 when it has the full gain.
      const double mix = (outputs.At(0, n) / x - 1.0) / (factor - 1.0);
      EXPECT_NEAR(previousMix, mix, gap * step + 1e-4) << "sample " << t;
      EXPECT_GE(mix, -1e-4) << "sample " << t;
      EXPECT_LE(mix, 1.0 + 1e-4) << "sample " << t;
      previousMix = mix;
      gap = 1;
      ++checked;
    }
  }
  // Guards against a run that skips nearly everything and so passes without testing; 90 blocks of
  // 64 give 5760 samples.
  EXPECT_GT(checked, 4000);
  EXPECT_NEAR(0.0, previousMix, 1e-4) << "ends bypassed";
}

TEST(CFilterBypassManagerTest, SilentInputWhileBypassedRunsTheFilterOnSilence)
{
  CProbeFilter probe(1, 1);
  // With tail -1 the probe processes silent blocks instead of skipping them, so its block count
  // shows whether the manager still runs it under bypass.
  probe.SetTailValue(-1);
  probe.Initialize(MakeSetup(4), 1000.0);
  CFilterBypassManager manager;
  manager.Initialize(1000.0, &probe, 4);
  manager.SetBypassed(true);
  CChannelBuffers outputs(1, 4);
  outputs.Fill(0, 9.0f);
  CProcessContext context;
  context.mOutputs = &outputs.Streams();
  context.mSampleCount = 4;
  // The return value is the filter's answer and not a statement about the dry output, which is
  // silent here although the result is true.
  EXPECT_TRUE(manager.ProcessSilentInput(context)) << "the filter's result";
  EXPECT_EQ(1, probe.mBlocks);
  EXPECT_EQ((std::vector<float>(4, 0.0f)), outputs.Channel(0)) << "the dry path: silence";
}

TEST(CFilterBypassManagerTest, FilterWithoutInputsHasSilenceAsItsDryPath)
{
  // A generator (no inputs, silent output) with latency: while it fades or is bypassed the outputs get
  // silence, never what they held before the block.
  CProbeFilter probe(0, 1);
  probe.SetLatencyValue(3);
  probe.Initialize(MakeSetup(8), 1000.0);
  CFilterBypassManager manager;
  manager.Initialize(1000.0, &probe, 8);
  manager.SetRampTime(4.0);
  CChannelBuffers inputs(0, 8), outputs(1, 8);
  const std::vector<float> silence(8, 0.0f);
  manager.SetBypassed(true);
  for (int block = 0; block < 4; ++block)
  {
    // Refilled before each block, since a manager that left the outputs alone would otherwise pass
    // on the silence of the block before.
    outputs.Fill(0, 9.0f);
    RunManager(manager, inputs, outputs, 8);
    EXPECT_EQ(silence, outputs.Channel(0)) << "switching off, block " << block;
  }
  EXPECT_EQ(CFilterBypassManagerBase::kStateSettled, manager.GetState());
  outputs.Fill(0, 9.0f);
  CProcessContext silent;
  silent.mOutputs = &outputs.Streams();
  silent.mSampleCount = 8;
  manager.ProcessSilentInput(silent);
  EXPECT_EQ(silence, outputs.Channel(0)) << "bypassed, silent block";
  manager.SetBypassed(false);
  for (int block = 0; block < 4; ++block)
  {
    outputs.Fill(0, 9.0f);
    RunManager(manager, inputs, outputs, 8);
    EXPECT_EQ(silence, outputs.Channel(0)) << "switching on, block " << block;
  }
}

TEST_F(CToyBypassFixture, OutputFadeEndingOnSilentInputSettles)
{
  mManager.SetBypassed(true);
  CProcessContext context;
  context.mOutputs = &mOutputs.Streams();
  context.mSampleCount = 8;
  mManager.ProcessSilentInput(context);
  // One silent call goes through the five-sample output fade and straight to settled. With sound,
  // the same fade would be followed by an input fade in the next block.
  EXPECT_EQ(CFilterBypassManagerBase::kStateSettled, mManager.GetState()) << "no input fade-out on silence";
  EXPECT_FALSE(mManager.IsActive());
}

TEST(CFilterBypassManagerTest, CopyDrivesTheSameFilterWithItsOwnBuffers)
{
  CProbeFilter probe(1, 1);
  probe.SetLatencyValue(3);
  probe.Initialize(MakeSetup(4), 1000.0);
  CFilterBypassManager manager;
  manager.Initialize(1000.0, &probe, 4);
  manager.SetRampTime(4.0);
  manager.SetBypassed(true);
  // Copied right after the switch, before a block has run, so the fade state and the increment
  // have to be carried over as well as the settings.
  CFilterBypassManager copy(manager);
  // Both managers point to the one probe on the stack; the copy does not clone the filter.
  EXPECT_EQ(&probe, copy.GetFilter());
  EXPECT_EQ(manager.GetState(), copy.GetState());
  EXPECT_EQ(manager.GetIncrement(), copy.GetIncrement());
  EXPECT_EQ(3, copy.GetLatency());
  EXPECT_EQ(1, copy.GetDelayLines().GetCount());
  // False although no sample of the fade has run: this tells where the switch is heading, not how
  // far the mix has come.
  EXPECT_FALSE(copy.IsActive());
}
