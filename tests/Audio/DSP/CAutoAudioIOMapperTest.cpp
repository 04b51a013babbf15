/*
 * Checks how a mapper settles the channel and bus counts for a plug-in, and how its factory hands
 * mappers out. A table feeds AdjustInitInfo the mapper's own counts, the plug-in's counts and a
 * proposed setup, then compares the returned setup field by field. The factory is asked by name
 * and interface ID, and its objects are cast back to the concrete mapper to read their counts.
 */
#include "Corvel/Audio/DSP/CAutoAudioIOMapper.h"

#include <gtest/gtest.h>

#include <memory>

#include "Corvel/Audio/DSP/CProcessInfo.h"

namespace {

using namespace Corvel::Audio::DSP;

// Rows fill these fields by position, and nearly all are int, so reordering them would still
// compile but feed counts into the wrong field.
struct CMappingCase
{
  char const* mName;
  int mMapperIn, mMapperOut;
  int mProposedIn, mProposedOut, mProposedInBusses, mProposedOutBusses;
  int mPluginIn, mPluginOut;
  // Expected result, in the same order as the proposal: channels first, then buses.
  int mIn, mOut, mInBusses, mOutBusses;
};

TEST(CAutoAudioIOMapperTest, AdjustsChannelsAndBuses)
{
  // With a 1/1 mapper and 2 inputs proposed, a 2/1 plug-in keeps both and gets 2 input buses,
  // while a 2/2 plug-in drops to 1/1. Buses already given, such as 3/1, survive in the side-chain
  // case. A 1/2 proposal becomes 2/2 with 1/1 buses even when 3/3 buses were proposed and the
  // mapper is 4/4, so that rule wins over raising counts to the mapper's.
  const CMappingCase cases[] = {
      {"1/1 proposed to a 2/2 plug-in", 1, 1, 1, 1, 0, 0, 2, 2, 1, 1, 0, 0},
      {"side chain offered to a 2/2 plug-in", 1, 1, 2, 1, 0, 0, 2, 2, 1, 1, 1, 1},
      {"side chain offered to a 2/1 plug-in", 1, 1, 2, 1, 0, 0, 2, 1, 2, 1, 2, 0},
      {"side chain kept when buses already given", 1, 1, 2, 1, 3, 1, 2, 1, 2, 1, 3, 1},
      {"1/4 to a 1/4 plug-in", 1, 1, 1, 4, 0, 0, 1, 4, 1, 4, 0, 4},
      {"0/2 to an instrument", 0, 0, 0, 2, 0, 0, 0, 2, 0, 2, 0, 2},
      {"more outputs to an effect", 1, 1, 1, 3, 0, 0, 2, 2, 1, 1, 1, 1},
      {"1/2 always ends 2/2", 1, 1, 1, 2, 0, 0, 1, 4, 2, 2, 1, 1},
      {"1/2 with a wide mapper", 4, 4, 1, 2, 3, 3, 0, 2, 2, 2, 1, 1},
      {"counts raised to the mapper's", 2, 2, 1, 1, 0, 0, 2, 2, 2, 2, 0, 0},
  };
  for (CMappingCase const& c : cases)
  {
    const CAutoAudioIOMapper mapper(c.mMapperIn, c.mMapperOut);
    const CProcessInfo plugin(c.mPluginIn, c.mPluginOut);
    AudioInitSettings proposed;
    proposed.mSampleRate = 44100.0;
    proposed.mMaxBlockSize = 512;
    proposed.mInputs = c.mProposedIn;
    proposed.mOutputs = c.mProposedOut;
    proposed.mInputBusses = c.mProposedInBusses;
    proposed.mOutputBusses = c.mProposedOutBusses;
    // A nonzero pattern, so a result that left this word at zero would not match.
    proposed.mLastWord = 0xA5C3F00Fu;
    // Copied before the call to show that the proposal itself is not modified and the changes
    // appear just in the returned value.
    const AudioInitSettings before = proposed;
    const AudioInitSettings result = mapper.AdjustInitInfo(plugin, proposed);
    EXPECT_TRUE(proposed == before) << c.mName;
    EXPECT_EQ(result.mSampleRate, 44100.0) << c.mName;
    EXPECT_EQ(result.mMaxBlockSize, 512) << c.mName;
    EXPECT_EQ(result.mInputs, c.mIn) << c.mName;
    EXPECT_EQ(result.mOutputs, c.mOut) << c.mName;
    EXPECT_EQ(result.mInputBusses, c.mInBusses) << c.mName;
    EXPECT_EQ(result.mOutputBusses, c.mOutBusses) << c.mName;
    EXPECT_EQ(result.mLastWord, 0xA5C3F00Fu) << c.mName << ": the last word passes through";
  }
}

TEST(CAutoAudioIOMapperTest, FactoryHandsOutAMapperPerRequest)
{
  const CAutoAudioIOMapper prototype(1, 1);
  CAutoAudioIOMappingFactory factory(&prototype);
  std::unique_ptr<IAudioInitConfig> first(
      static_cast<IAudioInitConfig*>(factory.CreateNamedObject("AudioInitConfig", IAudioInitConfig::kInterfaceID)));
  std::unique_ptr<IAudioInitConfig> second(
      static_cast<IAudioInitConfig*>(factory.CreateNamedObject("AudioInitConfig", IAudioInitConfig::kInterfaceID)));
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  // Both objects are still held here, so different addresses prove separate mappers; had the first
  // been freed, its address could have been reused.
  EXPECT_NE(first.get(), second.get());
  CAutoAudioIOMapper const* mapper = dynamic_cast<CAutoAudioIOMapper const*>(first.get());
  ASSERT_NE(mapper, nullptr);
  EXPECT_EQ(mapper->GetInputsCount(), 1);
  EXPECT_EQ(mapper->GetOutputsCount(), 1);

  // Name and ID must both match; a wrong or null value in either one yields null.
  EXPECT_EQ(factory.CreateNamedObject("AudioInitConfig", "{00000000-0000-0000-0000-000000000000}"), nullptr);
  EXPECT_EQ(factory.CreateNamedObject("Other", IAudioInitConfig::kInterfaceID), nullptr);
  EXPECT_EQ(factory.CreateNamedObject(nullptr, IAudioInitConfig::kInterfaceID), nullptr);
  EXPECT_EQ(factory.CreateNamedObject("AudioInitConfig", nullptr), nullptr);

  std::unique_ptr<Corvel::Runtime::IClonableNamedObjectsFactory> clone(factory.Clone());
  CAutoAudioIOMappingFactory const* cloned = dynamic_cast<CAutoAudioIOMappingFactory const*>(clone.get());
  ASSERT_NE(cloned, nullptr);
  ASSERT_NE(cloned->GetPrototype(), nullptr);
  // The clone has a prototype of its own with equal counts, so the two factories do not share one.
  EXPECT_NE(cloned->GetPrototype(), factory.GetPrototype());
  EXPECT_EQ(cloned->GetPrototype()->GetInputsCount(), 1);

  // A factory without a prototype still creates a mapper, with a count of zero, rather than
  // returning null.
  CAutoAudioIOMappingFactory empty(nullptr);
  std::unique_ptr<IAudioInitConfig> zero(
      static_cast<IAudioInitConfig*>(empty.CreateNamedObject("AudioInitConfig", IAudioInitConfig::kInterfaceID)));
  ASSERT_NE(zero, nullptr);
  EXPECT_EQ(dynamic_cast<CAutoAudioIOMapper const*>(zero.get())->GetOutputsCount(), 0);
}

} // namespace
