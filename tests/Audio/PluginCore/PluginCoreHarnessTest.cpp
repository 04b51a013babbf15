// Headless harness: the build's processor (whichever product definition this program links) inside a
// plug-in core with test parameter adapters. It initialises, renders a tone while parameters move, checks
// the parameter lists of the build, and saves and restores the whole state.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "Corvel/Audio/DSP/CAudioStream.h"
#include "Corvel/DataModel/Objects/EParamType.h"
#include "Corvel/Serialization/CXmlDataObject.h"
#include "PluginsFilters/TolvaneMixer/TolvaneProductDefinition.h"

#include "Audio/Plugin/CoreTestSupport.h"
#include "Audio/Plugin/ModelFixtures.h"
#include "Audio/Plugin/PluginTestSupport.h"

namespace {

using Corvel::Audio::DSP::CAudioStream;
using Corvel::Audio::DSP::CAudioStreams;

// Returned as std::string so that comparisons with a literal compare text and not pointers.
std::string Variant()
{
  return PluginsFilters::GetPackageInfo()->GetVariant();
}

// Renders blocks of a 1 kHz tone through the core; returns the largest output magnitude (NaN if any).
class CRenderer
{
public:
  // Channel counts come from the filter's current I/O configuration. Each buffer is interleaved
  // and shared by its streams, which get the channel as offset and the channel count as step. With
  // two channels and a block of 256 the buffer has 512 floats, and sample i of channel 1 is at 2 *
  // i + 1.
  CRenderer(CoreTest::CTestHost& host, int block) : mHost(host), mBlock(block)
  {
    auto const& io = host.mCore->GetFilter()->GetCurrentIOConfiguration();
    mInputs = io.GetInputInfos().GetCount();
    mOutputs = io.GetOutputInfos().GetCount();
    mIn.assign(static_cast<size_t>(block * mInputs), 0.0f);
    mOut.assign(static_cast<size_t>(block * mOutputs), 0.0f);
    mInStreams.resize(static_cast<size_t>(mInputs));
    mOutStreams.resize(static_cast<size_t>(mOutputs));
    for (int c = 0; c < mInputs; ++c)
      mInStreams[c].Wrap(mIn.data(), block * mInputs, c, mInputs, false);
    for (int c = 0; c < mOutputs; ++c)
      mOutStreams[c].Wrap(mOut.data(), block * mOutputs, c, mOutputs, false);
    // The collections and streams work on the vectors' storage, so none of the vectors may be
    // resized after this point.
    mInCollection.reset(new CAudioStreams(mInputs, mInStreams.data(), false));
    mOutCollection.reset(new CAudioStreams(mOutputs, mOutStreams.data(), false));
  }
  float Render(int blocks)
  {
    float peak = 0.0f;
    for (int b = 0; b < blocks; ++b)
    {
      // mPhase runs on across blocks and calls, so the tone has no jump at a block border. At
      // 48000 Hz one period of 1000 Hz is 48 samples; at phase 12 the sine is 1 and the input 0.5.
      for (int i = 0; i < mBlock; ++i, ++mPhase)
        for (int c = 0; c < mInputs; ++c)
          mIn[static_cast<size_t>(i * mInputs + c)] =
              0.5f * static_cast<float>(std::sin(2.0 * M_PI * 1000.0 * mPhase / 48000.0));
      Corvel::Audio::DSP::CProcessContext context;
      context.mInputs = mInCollection.get();
      context.mOutputs = mOutCollection.get();
      context.mSampleCount = mBlock;
      // Parameter 0 is the bypass switch and counts as on above 0.5. It is read again for each
      // block, so a test can switch it between Render calls.
      mHost.mCore->ProcessBlock(context, mHost.Param(0).GetValue() > 0.5);
      for (float sample : mOut)
      {
        // Needs its own check: std::max(peak, NaN) returns peak, so a NaN would otherwise vanish.
        // Infinite samples are reported as NaN too.
        if (!std::isfinite(sample))
          return NAN;
        peak = std::max(peak, std::fabs(sample));
      }
    }
    return peak;
  }

private:
  CoreTest::CTestHost& mHost;
  int mBlock;
  int mInputs = 0;
  int mOutputs = 0;
  long mPhase = 0;
  std::vector<float> mIn;
  std::vector<float> mOut;
  std::vector<CAudioStream> mInStreams;
  std::vector<CAudioStream> mOutStreams;
  std::unique_ptr<CAudioStreams> mInCollection;
  std::unique_ptr<CAudioStreams> mOutCollection;
};

// The rate must match the 48000 used for the tone in CRenderer, and a renderer's block must not
// exceed the size given here.
void Initialize(CoreTest::CTestHost& host, int block)
{
  Corvel::Audio::DSP::CFilterSetup setup;
  setup.mMaxBlockSize = block;
  host.mCore->InitializeProcessing(48000.0, setup);
}

TEST(PluginCoreHarness, ParameterListsOfTheBuild)
{
  PluginTest::TempFolder folder;
  CoreTest::CTestHost host(folder.Path(), PluginsFilters::CreateFilter());
  const int inputs = host.mCore->GetInputParamInfos().GetCount();
  const int outputs = host.mCore->GetOutputParamInfos().GetCount();
  EXPECT_STREQ("Bypass", host.mCore->GetInputParamInfos().GetItem(0).GetName());
  // Only one branch runs in a given program, depending on the product linked. The leading 1 in
  // each input count is the Bypass parameter checked above.
  if (Variant() == "Mono")
  {
    EXPECT_EQ(1 + 51, inputs);
    EXPECT_EQ(24, outputs);
  }
  else if (Variant() == "Dual")
  {
    EXPECT_EQ(1 + 92, inputs);
    EXPECT_EQ(48, outputs);
    EXPECT_STREQ("M/S", host.mCore->GetInputParamInfos().GetItem(1).GetName());
  }
  else
  {
    EXPECT_EQ(1 + 66, inputs);
    EXPECT_EQ(48, outputs);
  }
}

TEST(PluginCoreHarness, RendersWhileParametersMoveAndPublishesOutputs)
{
  PluginTest::TempFolder folder;
  CoreTest::CTestHost host(folder.Path(), PluginsFilters::CreateFilter());
  Initialize(host, 256);
  CRenderer renderer(host, 256);
  // 40 blocks of 256 samples are 10240 samples, about 0.21 seconds. A NaN fails here as well,
  // since it compares false with any number.
  EXPECT_GT(renderer.Render(40), 0.01f);
  // Every parameter to a point inside its range, block after block.
  for (int i = 1; i < host.mParams.GetCount(); ++i)
  {
    auto const& info = host.Param(i).GetInfo();
    // 30 percent of the way up the range: from -20 to 20 this gives -8. The loop starts at 1, so
    // bypass stays untouched.
    host.Param(i).SetValue(info.GetMin() + 0.3 * (info.GetMax() - info.GetMin()));
    // Changes pile up in groups of eight before a block is rendered. Those after the last multiple
    // of eight are picked up by the 40 blocks that follow.
    if (i % 8 == 0)
    {
      EXPECT_FALSE(std::isnan(renderer.Render(1)));
    }
  }
  EXPECT_FALSE(std::isnan(renderer.Render(40)));
  // Meters and curves were published on the render thread.
  EXPECT_TRUE(host.mCore->RefreshOutputs(true));
  // Render passes this on to ProcessBlock, so the next blocks take the bypass path.
  host.Param(0).SetValue(1.0);  // Bypass
  EXPECT_FALSE(std::isnan(renderer.Render(20)));
}

TEST(PluginCoreHarness, SaveThenRestoreGivesTheSameState)
{
  PluginTest::TempFolder folder;
  CoreTest::CTestHost host(folder.Path(), PluginsFilters::CreateFilter());
  for (int i = 0; i < host.mParams.GetCount(); ++i)
  {
    // Values on each parameter's steps: a state restores values limited to the range and steps.
    auto const& info = host.Param(i).GetInfo();
    // Spreads the values over the ranges: i = 1 gives 0.37 and i = 3 gives 0.11, as 111 % 100 is
    // 11. 37 and 100 share no factor, so the fractions repeat only after 100 parameters and
    // mixed-up parameters are likely to show.
    host.Param(i).SetValue(Corvel::DataModel::Objects::LimitParamValue(
        info.GetType(), info.GetMin() + ((i * 37) % 100) / 100.0 * (info.GetMax() - info.GetMin()), info.GetMin(),
        info.GetMax()));
  }
  host.mCore->GetMIDIInputDefault().SetValue(false);
  host.mCore->GetMIDIController().GetInputMIDISettings().GetItem(1).SetNumber(21);
  host.mCore->GetMIDIOutputDefault().SetValue(false);
  // A build may have no MIDI output settings, so item 0 is touched only if there is one. The check
  // after the restore has the same condition.
  if (host.mCore->GetMIDIController().GetOutputMIDISettings().GetCount() > 0)
  {
    host.mCore->GetMIDIController().GetOutputMIDISettings().GetItem(0).SetChannel(5);
  }

  Corvel::Serialization::CXmlDataObject document("Preset");
  ASSERT_TRUE(host.mCore->WriteState(document));
  // Print allocates the text and the caller frees it with delete[]. Going through text tests
  // printing and parsing too, not just the document in memory.
  char* text = nullptr;
  ASSERT_TRUE(document.Print(text));
  Corvel::Serialization::CXmlDataObject reread("Preset");
  ASSERT_TRUE(reread.Parse(text, std::strlen(text)));
  delete[] text;

  // A second core with its own filter, so what it holds after ReadState cannot be left over from
  // the first.
  CoreTest::CTestHost other(folder.Path(), PluginsFilters::CreateFilter());
  ASSERT_TRUE(other.mCore->ReadState(reread));
  for (int i = 0; i < host.mParams.GetCount(); ++i)
  {
    EXPECT_NEAR(host.Param(i).GetValue(), other.Param(i).GetValue(), 1e-9) << i;
  }
  auto& a = host.mCore->GetInputCustomProperties();
  auto& b = other.mCore->GetInputCustomProperties();
  ASSERT_EQ(a.GetCount(), b.GetCount());
  for (int i = 0; i < a.GetCount(); ++i)
  {
    // GetValue returns copies that the caller owns; the unique_ptrs free them even when a check
    // fails.
    std::unique_ptr<Corvel::DataModel::Objects::IDynamicPropertyValue> va(a.GetFactory(i).GetValue());
    std::unique_ptr<Corvel::DataModel::Objects::IDynamicPropertyValue> vb(b.GetFactory(i).GetValue());
    EXPECT_TRUE(va->IsEqual(*vb)) << i;
  }
  auto& sa = host.mCore->GetInputStrings();
  auto& sb = other.mCore->GetInputStrings();
  for (int i = 0; i < sa.GetCount(); ++i)
  {
    // The array form is needed because these texts are allocated with new[].
    std::unique_ptr<char[]> ta(sa.GetFactory(i).GetValue());
    std::unique_ptr<char[]> tb(sb.GetFactory(i).GetValue());
    EXPECT_STREQ(ta.get(), tb.get());
  }
  EXPECT_FALSE(other.mCore->GetMIDIInputDefault().GetValue());
  EXPECT_EQ(21, other.mCore->GetMIDIController().GetInputMIDISettings().GetItem(1).GetNumber());
  if (other.mCore->GetMIDIController().GetOutputMIDISettings().GetCount() > 0)
  {
    EXPECT_EQ(5, other.mCore->GetMIDIController().GetOutputMIDISettings().GetItem(0).GetChannel());
  }
}

} // namespace
