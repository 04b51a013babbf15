// The base of leaf filters: set-up, hooks, parameter updates and the silent-input rule.

#include "Corvel/Audio/DSP/CBaseCoreDSPFilter.h"

#include <gtest/gtest.h>

#include "Corvel/Audio/DSP/CFilterProperties.h"
#include "Corvel/Audio/DSP/CFilterPropertiesVariations.h"
#include "FilterTestSupport.h"

using namespace Corvel::Audio::DSP;
using CorvelTest::CChannelBuffers;
using CorvelTest::CProbeFilter;
using CorvelTest::MakeSetup;

namespace {

// Builds a context from outputs, length and optional changes alone, without setting inputs. The
// result is the filter's own answer: true when it processed the block, false when it skipped it.
bool RunSilentBlock(IFilter& filter, CChannelBuffers& outputs, int sampleCount,
                    IConstFilterPropertiesVariations const* changes = nullptr)
{
  CProcessContext context;
  context.mOutputs = &outputs.Streams();
  context.mSampleCount = sampleCount;
  context.mChanges = changes;
  return filter.ProcessSilentInput(context);
}

} // namespace

// A silent block runs while the silent samples counted before it are fewer than the tail. With
// tail 100 and blocks of 64 the counts are 0, 64 and 128, so two blocks run and the third is
// skipped; with tail 128 the third meets 128, which is no longer below the tail. A tail of -1 has
// no end, and a filter that keeps processing ignores the count.
TEST(CBaseCoreDSPFilterTest, SilentInputRunsForTheTailThenSkips)
{
  struct SCase
  {
    char const* mName;
    int mTail;
    bool mKeepsProcessing;
    int mBlockSize;
    std::vector<bool> mExpected;
  };
  const SCase cases[] = {
      {"tail 0 skips at once", 0, false, 64, {false, false, false}},
      {"tail 100, blocks of 64", 100, false, 64, {true, true, false, false}},
      {"tail 128, blocks of 64", 128, false, 64, {true, true, false}},
      {"tail 1", 1, false, 64, {true, false}},
      {"infinite tail", -1, false, 64, {true, true, true, true, true}},
      {"keeps processing when silent", 0, true, 64, {true, true, true}},
  };
  for (SCase const& c : cases)
  {
    CProbeFilter probe(1, 1);
    probe.SetTailValue(c.mTail);
    probe.SetKeepsProcessing(c.mKeepsProcessing);
    probe.Initialize(MakeSetup(c.mBlockSize), 48000.0);
    CChannelBuffers outputs(1, c.mBlockSize);
    int processed = 0;
    long skipped = 0;
    for (size_t block = 0; block < c.mExpected.size(); ++block)
    {
      // Refilled before every block: a skipped block has to clear these values itself, or the old
      // 0.5 would show below.
      outputs.Fill(0, 0.5f);
      const bool result = RunSilentBlock(probe, outputs, c.mBlockSize);
      EXPECT_EQ(c.mExpected[block], result) << c.mName << ", block " << block;
      if (result)
      {
        ++processed;
        EXPECT_TRUE(probe.mInputsSilentAtLastBlock) << c.mName << ": processed on silent streams";
      }
      else
      {
        skipped += c.mBlockSize;
        EXPECT_TRUE(outputs.Streams().GetItem(0).IsSilent()) << c.mName << ", block " << block;
        // The last sample is read as well as the silent flag, because the flag alone would not
        // show that the samples were cleared up to the end of the block.
        EXPECT_EQ(0.0f, outputs.At(0, c.mBlockSize - 1)) << c.mName << ", block " << block;
      }
    }
    // The probe counts runs in blocks and skips in samples: tail 100 over four blocks gives 2 and
    // 128.
    EXPECT_EQ(processed, probe.mBlocks) << c.mName;
    EXPECT_EQ(skipped, probe.mSkipped) << c.mName;
  }
}

// Goes through the tail twice. Two silent blocks bring the count to 128, past the tail of 100, so
// without a restart the block after the normal one would be skipped at once.
TEST(CBaseCoreDSPFilterTest, NormalBlockStartsTheSilenceCountAgain)
{
  CProbeFilter probe(1, 1);
  probe.SetTailValue(100);
  probe.Initialize(MakeSetup(64), 48000.0);
  CChannelBuffers inputs(1, 64);
  CChannelBuffers outputs(1, 64);
  EXPECT_TRUE(RunSilentBlock(probe, outputs, 64));
  EXPECT_TRUE(RunSilentBlock(probe, outputs, 64));
  EXPECT_EQ(128, probe.GetSilentSamples());
  CorvelTest::ProcessBlock(probe, &inputs.Streams(), &outputs.Streams(), 64);
  EXPECT_EQ(0, probe.GetSilentSamples());
  EXPECT_TRUE(RunSilentBlock(probe, outputs, 64));
  EXPECT_TRUE(RunSilentBlock(probe, outputs, 64));
  EXPECT_FALSE(RunSilentBlock(probe, outputs, 64));
}

// A tail of 100 would let a first silent block run, so here the false result comes from the absent
// outputs. The silence count must stay 0 too, or such a call would use up part of the tail.
TEST(CBaseCoreDSPFilterTest, SilentInputWithoutOutputsDoesNothing)
{
  CProbeFilter probe(1, 1);
  probe.SetTailValue(100);
  probe.Initialize(MakeSetup(64), 48000.0);
  CProcessContext context;
  context.mSampleCount = 64;
  EXPECT_FALSE(probe.ProcessSilentInput(context));
  EXPECT_EQ(0, probe.GetSilentSamples());
  EXPECT_EQ(0, probe.mBlocks);
}

// Parameter changes reach the filter even when its block is skipped, first the start set, then the
// end set. The tail is 0 here, so the first silent block is skipped already.
TEST(CBaseCoreDSPFilterTest, SkippedBlockAppliesStartThenEndValues)
{
  CProbeFilter probe(1, 1);
  probe.Initialize(MakeSetup(64), 48000.0);
  CFilterPropertiesVariations changes;
  changes.InitForFilter(probe, 1);
  changes.EndBlock();
  changes.GetStartSet().GetParamsValues().SetValue(0, 2.0);
  changes.GetStartSet().GetDirtyFlags(kPropertyParams).GetItem(0).SetDirty();
  changes.GetEndSet().GetParamsValues().SetValue(0, 3.0);
  changes.GetEndSet().GetDirtyFlags(kPropertyParams).GetItem(0).SetDirty();
  CChannelBuffers outputs(1, 64);
  probe.mUpdates.clear();
  EXPECT_FALSE(RunSilentBlock(probe, outputs, 64, &changes));
  ASSERT_EQ(2u, probe.mUpdates.size());
  EXPECT_DOUBLE_EQ(2.0, probe.mUpdates[0][0]);
  EXPECT_DOUBLE_EQ(3.0, probe.mUpdates[1][0]);
  EXPECT_FLOAT_EQ(3.0f, probe.GetGain());
}

// A requested count of -1 means automatic and takes the configuration's count; a larger request is
// cut to it, so 3 on a one-input configuration gives 1, while 1 on a two-input one stays 1.
TEST(CBaseCoreDSPFilterTest, InitializeResolvesChannelsAgainstTheConfiguration)
{
  struct SCase
  {
    char const* mName;
    int mConfigurationIndex;
    int mRequestedInputs;
    int mExpectedInputs;
    int mExpectedOutputs;
  };
  // Configurations: 0 = 1 in / 1 out, 1 = 2 in / 1 out; the process info's own lists span the widest (2 / 1).
  const SCase cases[] = {
      {"automatic on 1 input", 0, -1, 1, 1},
      {"request beyond the configuration", 0, 3, 1, 1},
      {"request within", 1, 1, 1, 1},
      {"automatic on 2 inputs", 1, -1, 2, 1},
      {"index beyond the list uses the process info", 5, -1, 2, 1},
      {"no index uses the process info", -1, -1, 2, 1},
  };
  const CIOConfiguration configurations[2] = {CIOConfiguration(1, 1, "Mono"), CIOConfiguration(2, 1, "Side")};
  for (SCase const& c : cases)
  {
    CProbeFilter probe(1, 1);
    probe.ReplaceProcessInfo(CProcessInfo(2, configurations, 0));
    probe.Initialize(MakeSetup(64, false, c.mRequestedInputs, -1, c.mConfigurationIndex), 44100.0);
    EXPECT_EQ(c.mExpectedInputs, probe.GetInputChannels()) << c.mName;
    EXPECT_EQ(c.mExpectedOutputs, probe.GetOutputChannels()) << c.mName;
    EXPECT_DOUBLE_EQ(44100.0, probe.GetSampleRate()) << c.mName;
    // An index outside the list makes the process info itself the current configuration. Addresses
    // are compared, so a copy with equal counts would fail; the cast gives both sides the same
    // pointer type.
    if (c.mConfigurationIndex >= 2 || c.mConfigurationIndex < 0)
      EXPECT_EQ(static_cast<IIOConfiguration const*>(&probe.GetProcessInfo()), &probe.GetCurrentIOConfiguration())
          << c.mName;
    else
      EXPECT_EQ(&probe.GetProcessInfo().GetIOConfigurations().GetItem(c.mConfigurationIndex),
                &probe.GetCurrentIOConfiguration())
          << c.mName;
  }
}

// Each Initialize leads to one reset, and an explicit Reset adds another, so the count goes 1, 2,
// 3. The second argument of MakeSetup asks for the defaults, which arrive as one update with all
// three values.
TEST(CBaseCoreDSPFilterTest, InitializeCallsTheHooksInOrderAndAppliesDefaultsWhenAsked)
{
  CProbeFilter probe(1, 1, 3);
  probe.Initialize(MakeSetup(64), 48000.0);
  EXPECT_EQ(1, probe.mInitializeCalls);
  EXPECT_EQ(1, probe.mResets);
  EXPECT_TRUE(probe.mUpdates.empty()) << "no defaults unless asked";

  probe.Initialize(MakeSetup(64, true), 48000.0);
  ASSERT_EQ(1u, probe.mUpdates.size());
  EXPECT_EQ((std::vector<double>{1.0, 0.1, 0.2}), probe.mUpdates[0]);
  EXPECT_EQ(2, probe.mResets);
  probe.Reset();
  EXPECT_EQ(3, probe.mResets);
}

TEST(CBaseCoreDSPFilterTest, ApplyChangesUpdatesParametersOnlyWhenOneIsMarked)
{
  CProbeFilter probe(1, 1, 2);
  probe.AddInputString("Text", "x");
  probe.Initialize(MakeSetup(64), 48000.0);
  CFilterProperties values;
  values.InitFromFilter(probe);
  // Starts from no marks, so each update below can be traced to the flag set just before it.
  values.ClearDirtyFlags();
  values.GetDirtyFlags(kPropertyStrings).GetItem(0).SetDirty();
  probe.ApplyChanges(values);
  EXPECT_TRUE(probe.mUpdates.empty());
  // Value 0 changes without a mark while the mark goes on parameter 1. The one update still
  // carries both, {0.5, 0.1}, so a filter can rely on receiving the full set.
  values.GetParamsValues().SetValue(0, 0.5);
  values.GetDirtyFlags(kPropertyParams).GetItem(1).SetDirty();
  probe.ApplyChanges(values);
  ASSERT_EQ(1u, probe.mUpdates.size());
  EXPECT_EQ((std::vector<double>{0.5, 0.1}), probe.mUpdates[0]) << "all values, not only the marked one";
}

TEST(CBaseCoreDSPFilterTest, NeutralDefaultsOfTheFilterInterface)
{
  CProbeFilter probe(1, 1);
  probe.Initialize(MakeSetup(64), 48000.0);
  // The qualified name calls the base version directly, even where the probe overrides it.
  EXPECT_FALSE(probe.CBaseCoreDSPFilter::HandlesBypass());
  EXPECT_EQ(nullptr, probe.GetInternalState());
  EXPECT_EQ(nullptr, probe.GetOutputDataSync());
  EXPECT_EQ(0, probe.GetReserved());
  EXPECT_EQ(0, probe.GetBaseReserved());
  EXPECT_EQ(-1, probe.GetDefaultLegacyPresetIndex());
  EXPECT_EQ(0, probe.GetLegacyPresets().GetCount());
  EXPECT_EQ(0, probe.GetTailLength());
  EXPECT_EQ(0, probe.GetLatency());
  EXPECT_EQ(0, probe.CBaseCoreDSPFilter::GetOutputParamValues().GetCount());
  EXPECT_EQ(0, probe.GetOutputParamValues2().GetCount());
  EXPECT_EQ(0, probe.GetOutputStrings().GetCount());
  EXPECT_EQ(0, probe.GetOutputStringsDirty().GetCount());
  EXPECT_EQ(0, probe.GetOutputSurfaces().GetCount());
  EXPECT_EQ(0, probe.GetOutputCustomProperties().GetCount());
  EXPECT_EQ(0, probe.GetOutputCustomPropertiesDirty().GetCount());
  probe.SetBypass(true);
  EXPECT_TRUE(probe.IsBypassed());
  probe.Initialize(MakeSetup(64), 48000.0);
  EXPECT_TRUE(probe.IsBypassed()) << "bypass survives Initialize";
}

TEST(CBaseCoreDSPFilterTest, CopyIsDeepAndInfoSettersReplaceCollections)
{
  CProbeFilter probe(1, 1, 3);
  probe.SetTailValue(77);
  probe.SetLatencyValue(5);
  probe.Initialize(MakeSetup(64), 32000.0);
  CProbeFilter copy(probe);
  EXPECT_EQ(77, copy.GetTailLength());
  EXPECT_EQ(5, copy.GetLatency());
  EXPECT_DOUBLE_EQ(32000.0, copy.GetSampleRate());
  ASSERT_EQ(3, copy.GetInputParamInfos().GetCount());
  // Different addresses for the same entry show that the copy owns its infos; sharing them would
  // let a change to one filter reach the other.
  EXPECT_NE(&probe.GetInputParamInfos().GetItem(0), &copy.GetInputParamInfos().GetItem(0));

  CProbeFilter two(1, 1, 2);
  probe.SetInputParamInfos(two.GetInputParamInfos());
  ASSERT_EQ(2, probe.GetInputParamInfos().GetCount());
  EXPECT_STREQ("P1", probe.GetInputParamInfos().GetItem(1).GetName());
  EXPECT_EQ(3, copy.GetInputParamInfos().GetCount()) << "the copy keeps its own infos";
  probe.SetOutputParamInfos(two.GetInputParamInfos());
  EXPECT_EQ(2, probe.GetOutputParamInfos().GetCount());
  CProbeFilter curves(1, 1);
  curves.AddOutputCurve("A", 1.0);
  probe.SetOutputCurveInfos(curves.GetOutputCurveInfos());
  ASSERT_EQ(1, probe.GetOutputCurveInfos().GetCount());
  EXPECT_STREQ("A", probe.GetOutputCurveInfos().GetItem(0).GetName());
}
