/*
 * Loads built-in presets through a small owner object and checks what reaches that owner's
 * parameters. The owner supplies the preset definitions and the parameter vector, and records the
 * index a load selects, so each test can compare parameter values before and after Load. Two
 * further tests cover neighbouring pieces: the values a creation info holds after
 * InitPluginSettings, and a view that shows two constant vectors as one.
 */
#include "Corvel/Audio/Plugin/CAudioPluginLegacyPresets.h"

#include <memory>

#include <gtest/gtest.h>

#include "Corvel/Audio/DSP/CLegacyPresets.h"
#include "Corvel/Audio/Plugin/CAudioPluginCreationInfo.h"
#include "Corvel/Containers/TConstVectorMux.h"
#include "Corvel/CoreUtilities/TCollection.h"
#include "Corvel/DataModel/Objects/CMTCaptureParam.h"
#include "Corvel/DataModel/Objects/CParamInfo.h"
#include "PluginTestSupport.h"

using namespace Corvel;
using namespace Corvel::Audio::Plugin;
using Audio::DSP::CLegacyPreset;
using Audio::DSP::CLegacyPresets;
using DataModel::Objects::CMTCaptureParam;
using DataModel::Objects::ICaptureParam;
using PluginTest::CountingCommand;

namespace {

typedef CoreUtilities::TCollection<CMTCaptureParam, ICaptureParam> Params;

// A core with "Bypass" and three parameters over 0..10, holding the given built-in presets.
class Owner : public ILegacyPresetsOwner
{
public:
  // Starts bypass at 1 and the others at 5, values no preset here writes, so a parameter that Load
  // touched can be told from one it left alone.
  Owner(int count, CLegacyPreset const* definitions) : mPresets(count, definitions), mParams(4)
  {
    for (int i = 0; i < 4; ++i)
    {
      mParams.GetObject(i)->GetParamInfo().SetMax(i == 0 ? 1.0 : 10.0);
      mParams.GetObject(i)->SetValue(i == 0 ? 1.0 : 5.0);
    }
  }
  void SetCurrentPresetIndex(int index) override { mSelected = index; }
  Audio::DSP::ILegacyPresets const* GetDSPLegacyPresets() const override { return &mPresets; }
  // Returns null once mConnected is cleared, which lets a test load a preset while no parameters
  // are available.
  Containers::IVector<ICaptureParam>* GetPluginInputParams() override
  {
    if (!mConnected)
      return nullptr;
    Containers::IVector<ICaptureParam>& params = mParams;
    return &params;
  }

  double Value(int i) { return mParams.GetItem(i).GetValue(); }

  CLegacyPresets mPresets;
  Params mParams;
  bool mConnected = true;
  // Starts at -1, so a selected index of 0 proves that Load called SetCurrentPresetIndex.
  int mSelected = -1;
};

// A default-constructed preset belongs to no list: its name is an empty string rather than null,
// and Load reports false.
TEST(LegacyPresetsTest, AnEmptyListGivesNoPreset)
{
  Owner owner(0, nullptr);
  CAudioPluginLegacyPresets presets(&owner);
  EXPECT_EQ(0, presets.GetCount());
  CAudioPluginLegacyPreset orphan;
  EXPECT_STREQ("", orphan.GetName());
  EXPECT_FALSE(orphan.Load());
}

// Preset values begin at the parameter after bypass: {2, 3} goes to parameters 1 and 2, parameter
// 3 keeps 5, and bypass is cleared to 0.
TEST(LegacyPresetsTest, ValuesPresetSetsTheParametersItHasValuesForInGestures)
{
  const double values[] = {2.0, 3.0};
  CLegacyPreset definitions[] = {CLegacyPreset(0, "Warm", "", 2, values)};
  Owner owner(1, definitions);
  CAudioPluginLegacyPresets presets(&owner);
  ASSERT_EQ(1, presets.GetCount());
  EXPECT_STREQ("Warm", presets.GetItem(0).GetName());

  CountingCommand begins;
  owner.mParams.GetItem(1).GetBeginCaptureEvent().AddListener(&begins);
  EXPECT_TRUE(presets.GetItem(0).Load());
  EXPECT_EQ(0, owner.mSelected);
  EXPECT_EQ(0.0, owner.Value(0));
  EXPECT_EQ(2.0, owner.Value(1));
  EXPECT_EQ(3.0, owner.Value(2));
  EXPECT_EQ(5.0, owner.Value(3)); // no value for it
  EXPECT_EQ(1, begins.GetCount());
  // The counter is destroyed before the owner, so it has to leave the event first.
  owner.mParams.GetItem(1).GetBeginCaptureEvent().RemoveAllListenersOf(&begins);
}

// For this kind a value only marks its parameter: zero leaves it alone, non-zero draws a random
// value. With {0, 1, 0} just parameter 2 changes, to something in [0, 10).
TEST(LegacyPresetsTest, RandomPresetWithZeroValuesOnlyClearsBypassAndSelects)
{
  const double zeros[] = {0.0, 0.0, 0.0};
  const double some[] = {0.0, 1.0, 0.0};
  CLegacyPreset definitions[] = {CLegacyPreset(1, "Dice", "", 3, zeros), CLegacyPreset(1, "Some", "", 3, some)};
  Owner owner(2, definitions);
  CAudioPluginLegacyPresets presets(&owner);
  EXPECT_TRUE(presets.GetItem(0).Load());
  EXPECT_EQ(0.0, owner.Value(0));
  for (int i = 1; i < 4; ++i)
    EXPECT_EQ(5.0, owner.Value(i));

  EXPECT_TRUE(presets.GetItem(1).Load());
  EXPECT_EQ(1, owner.mSelected);
  EXPECT_EQ(5.0, owner.Value(1));
  EXPECT_GE(owner.Value(2), 0.0);
  EXPECT_LT(owner.Value(2), 10.0);
  EXPECT_EQ(5.0, owner.Value(3));

  // Without parameters Load still succeeds and selects the preset, but bypass stays at 1.
  owner.mConnected = false;
  owner.mParams.GetItem(0).SetValue(1.0);
  EXPECT_TRUE(presets.GetItem(0).Load());
  EXPECT_EQ(0, owner.mSelected);
  EXPECT_EQ(1.0, owner.Value(0));
}

// Fields changed beforehand are overwritten: the refresh rate goes from 10 back to 50 and the undo
// history from 3 to 128.
TEST(CreationInfoTest, DefaultsStandWhenNoHookFillsAField)
{
  CAudioPluginCreationInfo info;
  info.defaultOutputRefreshRate = 10.0;
  info.options.saveState = false;
  info.options.undoHistorySize = 3;
  InitPluginSettings(info);
  EXPECT_EQ(nullptr, info.filter);
  EXPECT_EQ(nullptr, info.pluginGUI);
  EXPECT_EQ(nullptr, info.productInfo);
  EXPECT_EQ(nullptr, info.packageInfo);
  EXPECT_EQ(50.0, info.defaultOutputRefreshRate);
  EXPECT_TRUE(info.options.saveState);
  EXPECT_EQ(128, info.options.undoHistorySize);
  EXPECT_TRUE(info.options.editorFlag2);
  EXPECT_FALSE(info.options.notifyCapturesOnGUIThread);
  EXPECT_FALSE(info.options.programChangeOnGUIThread);
}

// Indices run on from one vector into the other: 0 is "Bypass" and 1 to 2 are the DSP entries.
// After Swap the DSP entries take 0 to 1 and "Bypass" moves to 2.
TEST(ConstVectorMuxTest, ShowsTheFirstVectorThenTheSecondAndSwaps)
{
  typedef CoreUtilities::TCollection<DataModel::Objects::CParamInfo, DataModel::Objects::IConstParamInfo,
                                     Containers::IConstVector<DataModel::Objects::IConstParamInfo>>
      Infos;
  Infos bypass(1), dsp(2);
  bypass.GetObject(0)->SetName("Bypass");
  dsp.GetObject(0)->SetName("Gain");
  dsp.GetObject(1)->SetName("Pan");
  Containers::TConstVectorMux<DataModel::Objects::IConstParamInfo> mux(&bypass, &dsp);
  ASSERT_EQ(3, mux.GetCount());
  EXPECT_STREQ("Bypass", mux.GetItem(0).GetName());
  EXPECT_STREQ("Pan", mux.GetItem(2).GetName());
  mux.Swap();
  EXPECT_STREQ("Gain", mux.GetItem(0).GetName());
  EXPECT_STREQ("Bypass", mux.GetItem(2).GetName());
}

} // namespace
