/*
 * Pins down three helpers with small fixed cases: filling in missing channel counts, mapping
 * between a normalized 0 to 1 position and a parameter value, and handing context to a slot value.
 * The mapping tests share a fixture whose parameter and MIDI setting start with the same range, so
 * a test changes just the setting's bounds. The context tests use doubles that answer interface
 * queries by id and record what they receive. SetObjectContext reaches them through GetMember, and
 * the tests then read the recorded pointers, settings and call counts.
 */
#include "Corvel/Audio/Plugin/PluginFunctions.h"
#include "Corvel/Audio/Plugin/ISampleRateConnect.h"

#include <gtest/gtest.h>

#include "Corvel/Audio/Plugin/CMIDICCSetting.h"
#include "Corvel/Audio/Plugin/IMetadataConnect.h"
#include "Corvel/Audio/Plugin/IPreferencesConnect.h"
#include "Corvel/Audio/Plugin/MIDICCValueMapping.h"
#include "Corvel/DataModel/Objects/CCustomPropertyInfo.h"
#include "Corvel/DataModel/Objects/CParamInfo.h"

#include <string>

using namespace Corvel;
using namespace Corvel::Audio::Plugin;

namespace {

// A zero count takes the value of the other count, and two zeros become stereo: 0 in and 1 out
// gives 1 and 1, 0 and 0 gives 2 and 2. Counts that are both nonzero stay as they are, even when
// they differ, as with 4 in and 2 out.
TEST(PluginFunctionsTest, NormalizeChannelCounts)
{
  struct Row
  {
    int inputs, outputs, expectedInputs, expectedOutputs;
  } rows[] = {{0, 0, 2, 2}, {0, 1, 1, 1}, {2, 0, 2, 2}, {1, 2, 1, 2}, {4, 2, 4, 2}};
  for (Row const& row : rows)
  {
    // The function changes its arguments in place, so it works on copies and the row keeps the
    // original counts for the failure message.
    int inputs = row.inputs, outputs = row.outputs;
    NormalizeChannelCounts(inputs, outputs);
    EXPECT_EQ(row.expectedInputs, inputs) << row.inputs << "," << row.outputs;
    EXPECT_EQ(row.expectedOutputs, outputs) << row.inputs << "," << row.outputs;
  }
}

// Gives parameter and setting the same range of -10 to 10, so at first the setting covers the
// parameter's whole scale and a position maps straight through.
class ParamMappingTest : public ::testing::Test
{
protected:
  ParamMappingTest()
  {
    mInfo.SetMin(-10.0);
    mInfo.SetMax(10.0);
    mSetting.SetMin(-10.0);
    mSetting.SetMax(10.0);
  }
  DataModel::Objects::CParamInfo mInfo;
  CInputMIDICCSetting mSetting;
};

TEST_F(ParamMappingTest, BoundsMapToTheEndsAndReversedBoundsReverse)
{
  EXPECT_DOUBLE_EQ(-10.0, NormalizedToParamValue(mInfo, mSetting, 0.0));
  EXPECT_DOUBLE_EQ(10.0, NormalizedToParamValue(mInfo, mSetting, 127.0 / 127.0));
  // 5 lies 15 above the minimum on a scale 20 wide, and 15 / 20 is 0.75.
  EXPECT_DOUBLE_EQ(0.75, ParamValueToNormalized(mInfo, mSetting, 5.0));
  // With the setting's bounds swapped, position 0 gives the upper end, and 5 is measured downwards
  // from 10: 5 / 20 is 0.25.
  mSetting.SetMin(10.0);
  mSetting.SetMax(-10.0);
  EXPECT_DOUBLE_EQ(10.0, NormalizedToParamValue(mInfo, mSetting, 0.0));
  EXPECT_DOUBLE_EQ(0.25, ParamValueToNormalized(mInfo, mSetting, 5.0));
}

TEST_F(ParamMappingTest, EqualBoundsDoNotDivideAndValuesBeyondTheMaximumGiveOne)
{
  // 50 is far above the maximum of 10 and is held at 1 instead of being extrapolated.
  EXPECT_DOUBLE_EQ(1.0, ParamValueToNormalized(mInfo, mSetting, 50.0));
  mSetting.SetMin(0.0);
  mSetting.SetMax(0.0);
  // Position of 0 is 0.5 on the parameter's scale; N(v) - N(min) clipped, not divided by zero.
  const double position = ParamValueToNormalized(mInfo, mSetting, 2.0);
  EXPECT_TRUE(position >= 0.0 && position <= 1.0);
  // On the parameter's scale 2 sits at 12 / 20 = 0.6 and the bound 0 at 0.5, which leaves 0.1. The
  // subtraction is not exact in binary floating point, hence the tolerance.
  EXPECT_NEAR(0.1, position, 1e-12);
}

// A slot value double answering the three context interfaces.
class ContextValue : public virtual Runtime::IDynamicObject,
                     public virtual IMetadataConnect,
                     public virtual IPreferencesConnect,
                     public virtual Audio::DSP::IAudioInit
{
public:
  Runtime::IDynamicObject* GetMember(char const* key) override
  {
    std::string id(key);
    // The metadata answer can be switched off, so one class serves both as a value that takes
    // metadata and as one that does not.
    if ((id == IMetadataConnect::kInterfaceID && mMetadataAnswered) || id == IPreferencesConnect::kInterfaceID ||
        id == Audio::DSP::IAudioInit::kInterfaceID)
      return this;
    return nullptr;
  }
  Runtime::IDynamicObject* GetMember(char const* key) const override
  {
    // The lookup changes nothing, so the const overload can share the other one and both give the
    // same answers.
    return const_cast<ContextValue*>(this)->GetMember(key);
  }
  void ConnectMetadata(Runtime::INamedObjectsFactory& metadata) override { mMetadata = &metadata; }
  void DisconnectMetadata() override { mMetadata = nullptr; }
  void ConnectPreferences(Runtime::INamedObjectsFactory& preferences) override { mPreferences = &preferences; }
  void DisconnectPreferences() override { mPreferences = nullptr; }
  void Init(Audio::DSP::AudioInitSettings const& settings) override
  {
    mSettings = settings;
    // Counted as well as stored, because default settings alone would not show whether Init was
    // called.
    ++mInits;
  }

  bool mMetadataAnswered = true;
  Runtime::INamedObjectsFactory* mMetadata = nullptr;
  Runtime::INamedObjectsFactory* mPreferences = nullptr;
  Audio::DSP::AudioInitSettings mSettings;
  int mInits = 0;
};

// Creates no objects; the tests need it just as something whose address can be recognised after it
// has been handed on.
class Factory : public Runtime::IClonableNamedObjectsFactory
{
public:
  void* CreateNamedObject(char const*, char const*) override { return nullptr; }
  IClonableNamedObjectsFactory* Clone() const override { return new Factory(); }
};

TEST(SetObjectContextTest, HandsEachAnsweredInterfaceItsContextAndSkipsNullArguments)
{
  Factory factory;
  DataModel::Objects::CCustomPropertyInfo info("slot", "", &factory);
  Factory preferences;
  Audio::DSP::AudioInitSettings settings;
  settings.mSampleRate = 48000.0;
  settings.mMaxBlockSize = 256;

  ContextValue value;
  SetObjectContext(value, &info, &preferences, &settings);
  // Compared with the factory the info hands out and not with the local one, so the check does not
  // depend on whether the info keeps the original or a clone.
  EXPECT_EQ(info.GetObjectsFactory(), value.mMetadata);
  EXPECT_EQ(&preferences, value.mPreferences);
  EXPECT_EQ(1, value.mInits);
  EXPECT_EQ(settings, value.mSettings);

  // Covers both reasons for a skip: the metadata is supplied but its interface is not answered,
  // while preferences and settings are null although their interfaces are answered.
  ContextValue untouched;
  untouched.mMetadataAnswered = false;
  SetObjectContext(untouched, &info, nullptr, nullptr);
  EXPECT_EQ(nullptr, untouched.mMetadata);
  EXPECT_EQ(nullptr, untouched.mPreferences);
  EXPECT_EQ(0, untouched.mInits);
}

// A value keeping a sample rate of its own, counting the rates it is given.
class RateValue : public virtual Runtime::IDynamicObject, public virtual ISampleRateConnect
{
public:
  Runtime::IDynamicObject* GetMember(char const* key) override
  {
    // Answers the sample rate interface and nothing else, so a call to SetSampleRate can come just
    // from that path and not from an Init.
    return std::string(key) == ISampleRateConnect::kInterfaceID ? this : nullptr;
  }
  Runtime::IDynamicObject* GetMember(char const* key) const override
  {
    return const_cast<RateValue*>(this)->GetMember(key);
  }
  void SetSampleRate(double sampleRate) override
  {
    mRate = sampleRate;
    ++mSets;
  }
  double GetSampleRate() const override { return mRate; }

  // Equals the first rate the test passes, which makes that first call the case where nothing
  // differs.
  double mRate = 44100.0;
  int mSets = 0;
};

TEST(SetObjectContextTest, SetsAnOwnSampleRateOnlyWhenItDiffers)
{
  Audio::DSP::AudioInitSettings settings;
  settings.mSampleRate = 44100.0;
  RateValue value;
  SetObjectContext(value, nullptr, nullptr, &settings);
  // Own rate and settings both say 44100, so the setter must not run; a value may do costly work
  // on each rate it is given.
  EXPECT_EQ(0, value.mSets);
  settings.mSampleRate = 96000.0;
  SetObjectContext(value, nullptr, nullptr, &settings);
  EXPECT_EQ(1, value.mSets);
  EXPECT_EQ(96000.0, value.mRate);
  // Null settings carry no rate, so the count stays at 1 and the value keeps 96000.
  SetObjectContext(value, nullptr, nullptr, nullptr);
  EXPECT_EQ(1, value.mSets);
}

} // namespace
