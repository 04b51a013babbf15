// The aggregate filter: items, composed descriptions, forwarding, switches, outputs, set-up and copies.

#include "Corvel/Audio/DSP/CAggregateFilter.h"

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "Corvel/Audio/DSP/CFilterChain.h"
#include "Corvel/DataModel/Objects/CEnumToText.h"
#include "FilterTestSupport.h"

using namespace Corvel::Audio::DSP;
using Corvel::DataModel::Objects::CParamInfo;
using CorvelTest::CChannelBuffers;
using CorvelTest::CProbeFilter;
using CorvelTest::MakeSetup;

namespace {

// ToText hands back an array that the caller must release with delete[]. A pointer left null
// becomes an empty string.
std::string Text(Corvel::DataModel::Objects::IConstParamInfo const& info, double value)
{
  char* text = nullptr;
  info.GetValueToText().ToText(text, value);
  std::string result = text != nullptr ? text : "";
  delete[] text;
  return result;
}

// The aggregate's input values, all at their defaults, nothing marked.
CFilterProperties Inputs(IFilter const& aggregate)
{
  // InitFromFilter sizes the set and fills in the defaults. Clearing the flags afterwards means
  // that the marks a test finds later come from SetInput or from the aggregate itself.
  CFilterProperties values;
  values.InitFromFilter(aggregate);
  values.ClearDirtyFlags();
  return values;
}

// Sets the value and its mark together. Tests that call SetValue alone change the value without
// announcing it.
void SetInput(CFilterProperties& values, int index, double value)
{
  values.GetParamsValues().SetValue(index, value);
  values.GetDirtyFlags(kPropertyParams).GetItem(index).SetDirty();
}

// An aggregate of probes: item 0 with 2 parameters exposed, item 1 with 3 parameters of which only
// parameter 2 is exposed and a switch "Active".
class CAggregateFixture : public ::testing::Test
{
protected:
  // Mapping and switch calls act on the item added last, so their order here fixes the aggregate's
  // indices: 0 and 1 are the first probe's parameters, 2 is the switch and 3 is the second probe's
  // parameter 2.
  CAggregateFixture() : mChain(4)
  {
    mFirst = new CProbeFilter(1, 1, 2);
    mSecond = new CProbeFilter(1, 1, 3);
    mChain.AddFilter(mFirst);
    mChain.MapInputParams("A ", nullptr);
    mChain.AddFilter(mSecond);
    mSwitch = mChain.AddBypassParam("Active", true);
    mExposed = mChain.MapInputParam(2);
    mChain.Initialize(MakeSetup(16), 48000.0);
    // Forgets whatever the probes have recorded so far, so that the tests can count applications
    // from zero.
    mFirst->mApplied.clear();
    mSecond->mApplied.clear();
  }

  CFilterChain mChain;
  // Plain pointers for looking into the probes; the chain owns both and deletes them, so they are
  // valid only as long as mChain.
  CProbeFilter* mFirst;
  CProbeFilter* mSecond;
  int mSwitch;
  int mExposed;
};

} // namespace

TEST_F(CAggregateFixture, IndicesFollowTheCallOrder)
{
  // The first probe takes two indices, so the switch gets 2 and the parameter mapped after it gets
  // 3.
  EXPECT_EQ(2, mSwitch);
  EXPECT_EQ(3, mExposed);
  ASSERT_EQ(4, mChain.GetInputParamInfos().GetCount());
  EXPECT_STREQ("A Gain", mChain.GetInputParamInfos().GetItem(0).GetName());
  EXPECT_STREQ("A P1", mChain.GetInputParamInfos().GetItem(1).GetName());
  EXPECT_STREQ("Active", mChain.GetInputParamInfos().GetItem(2).GetName());
  EXPECT_EQ(&mSecond->GetInputParamInfos().GetItem(2), &mChain.GetInputParamInfos().GetItem(3))
      << "an unrenamed parameter shows the sub-filter's own description";
}

TEST_F(CAggregateFixture, FirstForwardingMarksUnexposedInputsOnlyOnce)
{
  // Only aggregate parameter 1 is marked, which is parameter 1 of the first probe. Marks that
  // appear on the second probe must therefore come from the aggregate.
  CFilterProperties values = Inputs(mChain);
  SetInput(values, 1, 0.7);
  mChain.ApplyChanges(values);
  ASSERT_EQ(1u, mFirst->mApplied.size());
  EXPECT_EQ((std::vector<double>{1.0, 0.7}), mFirst->mApplied[0].mParams);
  EXPECT_EQ((std::vector<bool>{false, true}), mFirst->mApplied[0].mParamsDirty) << "exposed: as the incoming set";
  // The second probe is applied to as well, although none of its exposed inputs changed. Its
  // parameters 0 and 1 have no aggregate parameter and carry their defaults; parameter 2 is
  // exposed and stays unmarked like its source.
  ASSERT_EQ(1u, mSecond->mApplied.size());
  EXPECT_EQ((std::vector<double>{1.0, 0.1, 0.2}), mSecond->mApplied[0].mParams);
  EXPECT_EQ((std::vector<bool>{true, true, false}), mSecond->mApplied[0].mParamsDirty)
      << "unexposed: marked on the first call";

  // The same set again without marks: both probes still receive complete values, but with nothing
  // marked.
  values.ClearDirtyFlags();
  mChain.ApplyChanges(values);
  ASSERT_EQ(2u, mSecond->mApplied.size());
  EXPECT_EQ((std::vector<bool>{false, false, false}), mSecond->mApplied[1].mParamsDirty);
  EXPECT_EQ((std::vector<double>{1.0, 0.1, 0.2}), mSecond->mApplied[1].mParams) << "defaults kept for ever";
  EXPECT_EQ((std::vector<double>{1.0, 0.7}), mFirst->mApplied[1].mParams) << "current value, not marked";
  EXPECT_EQ((std::vector<bool>{false, false}), mFirst->mApplied[1].mParamsDirty);

  // After a new Initialize the unexposed defaults must be announced once more, although the
  // incoming set is still unmarked.
  mChain.Initialize(MakeSetup(16), 48000.0);
  mChain.ApplyChanges(values);
  EXPECT_EQ((std::vector<bool>{true, true, false}), mSecond->mApplied.back().mParamsDirty)
      << "Initialize starts the first application again";
}

TEST_F(CAggregateFixture, SwitchValueDecidesWhetherTheItemRuns)
{
  struct SCase
  {
    char const* mName;
    double mValue;
    bool mActive;
  };
  // The values lie on both sides of the limit at 0.5, which itself counts as on. A NaN fails such
  // a comparison and so ends up as off.
  const SCase cases[] = {
      {"0.5 keeps it on", 0.5, true},
      {"1 keeps it on", 1.0, true},
      {"0.49 bypasses it", 0.49, false},
      {"0 bypasses it", 0.0, false},
      {"not a number bypasses it", std::numeric_limits<double>::quiet_NaN(), false},
  };
  for (SCase const& c : cases)
  {
    CFilterProperties values = Inputs(mChain);
    // The switch value is set without its mark, so the aggregate must act on the value itself and
    // not wait for a change flag.
    values.GetParamsValues().SetValue(mSwitch, c.mValue);
    mChain.ApplyChanges(values);
    CAggregateFilter::CFilterItem const& item = mChain.GetItem(1);
    // The same decision is looked at in three places: the item's own record, its bypass manager
    // and the sub-filter that is finally told.
    EXPECT_EQ(!c.mActive, item.mBypassedBySwitch) << c.mName;
    EXPECT_EQ(c.mActive, item.mBypassManager->IsActive()) << c.mName;
    EXPECT_EQ(!c.mActive, mSecond->IsBypassed()) << c.mName;
  }
}

// An item with a manager runs only while its switch is on and the aggregate is not bypassed. The
// steps change one condition at a time and check that neither overrides the other.
TEST_F(CAggregateFixture, BypassedAggregateBypassesEveryItem)
{
  CFilterProperties values = Inputs(mChain);
  mChain.SetBypass(true);
  EXPECT_TRUE(mFirst->IsBypassed()) << "an item without manager is told directly";
  EXPECT_FALSE(mChain.GetItem(1).mBypassManager->IsActive());
  // Applying values evaluates the switch again. With the switch on this must not wake the item
  // while the aggregate is bypassed.
  mChain.ApplyChanges(values);
  EXPECT_FALSE(mChain.GetItem(1).mBypassManager->IsActive()) << "switch on, aggregate bypassed";
  mChain.SetBypass(false);
  EXPECT_FALSE(mFirst->IsBypassed());
  EXPECT_TRUE(mChain.GetItem(1).mBypassManager->IsActive()) << "follows its switch again";

  // Now the switch goes off first. Ending the aggregate's bypass must return to the switch's
  // state, not simply activate everything.
  values.GetParamsValues().SetValue(mSwitch, 0.0);
  mChain.ApplyChanges(values);
  mChain.SetBypass(true);
  mChain.SetBypass(false);
  EXPECT_FALSE(mChain.GetItem(1).mBypassManager->IsActive()) << "a switch that is off keeps its item bypassed";
}

TEST_F(CAggregateFixture, BuildingFailures)
{
  // A refused call must leave the published list as it was, hence the count of 4 after it.
  EXPECT_EQ(-1, mChain.AddBypassParam("Again", true)) << "the last item already has a switch";
  EXPECT_EQ(4, mChain.GetInputParamInfos().GetCount());
  // The second probe has three parameters, so 2 is its last valid index.
  EXPECT_EQ(-1, mChain.MapInputParam(3)) << "index beyond the sub-filter's parameters";
  // The new probe becomes the last item, the one the mapping calls act on, and it has no
  // parameters to offer.
  mChain.AddFilter(new CProbeFilter(1, 1, 0));
  EXPECT_EQ(-1, mChain.MapInputParams(nullptr, nullptr)) << "no parameters";
  EXPECT_EQ(-1, mChain.MapOutputParams(nullptr, nullptr));
  EXPECT_EQ(4, mChain.GetInputParamInfos().GetCount());

  // With no item added there is nothing for a switch or a mapping to attach to; the calls must
  // fail or do nothing and publish no parameter.
  CFilterChain empty;
  EXPECT_EQ(-1, empty.AddBypassParam("Active", true));
  EXPECT_EQ(-1, empty.MapInputParam(0));
  empty.BindBypassParam(0);
  EXPECT_EQ(0, empty.GetInputParamInfos().GetCount());
}

TEST(CAggregateFilterTest, BypassParameterDescription)
{
  struct SCase
  {
    bool mDefaultOn;
    double mDefault;
  };
  // The default passed as a bool must appear as 1.0 or 0.0 in the description, while range and
  // texts are the same in both cases.
  for (SCase const& c : {SCase{true, 1.0}, SCase{false, 0.0}})
  {
    CFilterChain chain(1);
    chain.AddFilter(new CProbeFilter(1, 1));
    const int index = chain.AddBypassParam("Analysis", c.mDefaultOn);
    auto const& info = chain.GetInputParamInfos().GetItem(index);
    EXPECT_STREQ("Analysis", info.GetName());
    EXPECT_EQ(Corvel::DataModel::Objects::kParamTypeBoolean, info.GetType());
    EXPECT_EQ(0.0, info.GetMin());
    EXPECT_EQ(1.0, info.GetMax());
    EXPECT_EQ(c.mDefault, info.GetDefault());
    EXPECT_EQ("Off", Text(info, 0.0));
    EXPECT_EQ("On", Text(info, 1.0));
  }
}

TEST(CAggregateFilterTest, RenamedCopiesKeepEverythingButTheName)
{
  CProbeFilter* probe = new CProbeFilter(1, 1, 2);
  CFilterChain chain(1);
  chain.AddFilter(probe);
  // The result is the index of the last parameter mapped, here 1 for two parameters; when there is
  // nothing to map it is -1.
  EXPECT_EQ(1, chain.MapInputParams("P", nullptr));
  ASSERT_EQ(2, chain.GetInputParamInfos().GetCount());
  for (int i = 0; i < 2; ++i)
  {
    auto const& own = probe->GetInputParamInfos().GetItem(i);
    auto const& shown = chain.GetInputParamInfos().GetItem(i);
    EXPECT_EQ(std::string("P") + own.GetName(), shown.GetName());
    EXPECT_EQ(own.GetMin(), shown.GetMin());
    EXPECT_EQ(own.GetMax(), shown.GetMax());
    EXPECT_EQ(own.GetDefault(), shown.GetDefault());
    // The texts are compared to show that the copy also keeps the conversion from value to text,
    // not just the numbers.
    EXPECT_EQ(Text(own, 0.25), Text(shown, 0.25));
  }
}

TEST(CAggregateFilterTest, SubstituteChangesOnlyWhatTheHostSees)
{
  CProbeFilter* probe = new CProbeFilter(1, 1, 2);
  CFilterChain chain(1);
  chain.AddFilter(probe);
  CParamInfo substitute(Corvel::DataModel::Objects::kParamTypeReal, "Level", "dB", nullptr, nullptr, nullptr, -10.0,
                        10.0, 0.0);
  // Probe parameter 1 is exposed twice, as aggregate parameter 0 under the substitute and as 1
  // under its own description.
  EXPECT_EQ(0, chain.MapInputParam(1, &substitute));
  EXPECT_EQ(1, chain.MapInputParam(1)) << "mapped twice: the later one feeds it";
  EXPECT_STREQ("Level", chain.GetInputParamInfos().GetItem(0).GetName());
  // The chain must hold a description of its own: the local one is declared after the chain and is
  // destroyed before it.
  EXPECT_NE(static_cast<void const*>(&substitute), static_cast<void const*>(&chain.GetInputParamInfos().GetItem(0)));
  chain.Initialize(MakeSetup(8), 48000.0);
  CFilterProperties values = Inputs(chain);
  SetInput(values, 0, 5.0);
  // Both inputs lead to the same probe parameter and both are marked. The later mapping decides,
  // so the probe must see 0.3 and not 5.0.
  SetInput(values, 1, 0.3);
  chain.ApplyChanges(values);
  EXPECT_DOUBLE_EQ(0.3, probe->mApplied.back().mParams[1]);
}

TEST(CAggregateFilterTest, CustomPropertiesAndItemsTravelByReference)
{
  CProbeFilter* probe = new CProbeFilter(1, 1, 1);
  probe->AddInputCustomProperty("Slot A");
  probe->AddInputCustomProperty("Slot B");
  probe->AddInputString("Name", "probe");
  CFilterChain chain(1);
  chain.AddFilter(probe);
  // Only the second slot is exposed, so aggregate property 0 is probe property 1. The different
  // indices would reveal a mix-up of the two numberings.
  EXPECT_EQ(0, chain.MapCustomProperty(1));
  ASSERT_EQ(1, chain.GetInputCustomPropertyInfos().GetCount());
  EXPECT_STREQ("Slot B", chain.GetInputCustomPropertyInfos().GetItem(0).GetName());
  EXPECT_EQ(0, chain.GetInputStringInfos().GetCount()) << "strings are never published";
  chain.Initialize(MakeSetup(8), 48000.0);

  CFilterProperties values = Inputs(chain);
  // A plain pointer that takes no reference of its own, kept for comparing identity and for
  // reading the count at the end.
  IRefCountDynamicPropertyValue* incoming = values.GetCustomProperties().GetValue(0);
  values.GetDirtyFlags(kPropertyCustomProperties).GetItem(0).SetDirty();
  probe->mApplied.clear();
  chain.ApplyChanges(values);
  ASSERT_EQ(1u, probe->mApplied.size());
  CProbeFilter::SApplied const& applied = probe->mApplied[0];
  ASSERT_EQ(2u, applied.mCustomProperties.size());
  EXPECT_EQ(incoming, applied.mCustomProperties[1]) << "the incoming item itself";
  EXPECT_NE(nullptr, applied.mCustomProperties[0]) << "the default of the unexposed one";
  // The two marks have different causes: slot 0 is an unexposed default announced on the first
  // application, slot 1 carries the mark of the incoming item.
  EXPECT_EQ((std::vector<bool>{true, true}), applied.mItemsDirty[kPropertyCustomProperties]);
  EXPECT_EQ((std::vector<std::string>{"probe"}), applied.mStrings);
  // The one remaining reference belongs to values. A reference still held after forwarding would
  // make this 2.
  EXPECT_EQ(1, incoming->GetRefCount()) << "the forwarding set released its reference";
}

TEST(CAggregateFilterTest, OutputValuesAndCurvesComeFromTheSubFilters)
{
  CProbeFilter* probe = new CProbeFilter(1, 1);
  probe->AddOutputParam("Level", -12.0);
  probe->AddOutputParam("Peak", -3.0);
  probe->AddOutputCurve("Response", 1.0);
  probe->AddOutputCurve("Phase", 0.0);
  // Changes the curve before it is mapped, so its flag is already set on the probe when the chain
  // takes it over.
  probe->ChangeCurve(1, 0.5);
  CFilterChain chain(1);
  chain.AddFilter(probe);
  EXPECT_EQ(1, chain.MapOutputParams("OUT ", nullptr));
  EXPECT_EQ(0, chain.MapOutputCurve(0));
  EXPECT_EQ(1, chain.MapOutputCurve(1));
  // The flag is moved, not copied: it is set in the aggregate and cleared in the probe, so one
  // change is reported once.
  EXPECT_TRUE(chain.GetOutputCurvesDirty().GetItem(1).IsDirty()) << "a flag set before mapping moves at once";
  EXPECT_FALSE(probe->GetCurveDirty(1).IsDirty());
  EXPECT_STREQ("OUT Peak", chain.GetOutputParamInfos().GetItem(1).GetName());

  // Output values are fetched on request; until this call the aggregate's own values need not
  // match the probe's.
  chain.UpdateOutputValues();
  EXPECT_EQ(-12.0, chain.GetOutputParamValues().GetValue(0));
  EXPECT_EQ(-3.0, chain.GetOutputParamValues().GetValue(1));
  EXPECT_EQ(0, chain.GetOutputParamValues2().GetCount());

  // Plays the part of the consumer, which clears the aggregate's flag once it has taken the curve.
  chain.GetOutputCurvesDirty().GetItem(1).ClearDirty();
  probe->ChangeCurve(0, 4.0);
  chain.UpdateOutputCurves();
  EXPECT_EQ(1, probe->mCurveUpdates);
  EXPECT_TRUE(chain.GetOutputCurvesDirty().GetItem(0).IsDirty());
  EXPECT_FALSE(probe->GetCurveDirty(0).IsDirty());
  // Curve 1 has not changed since its flag was cleared, so the update for curve 0 must not mark it
  // again.
  EXPECT_FALSE(chain.GetOutputCurvesDirty().GetItem(1).IsDirty());
  EXPECT_EQ(4.0, chain.GetOutputCurves().GetValue(0).Evaluate(100.0));
  // Nothing has changed on the probe this time, and its unset flag must not overwrite the one
  // still waiting in the aggregate.
  chain.UpdateOutputCurves();
  EXPECT_TRUE(chain.GetOutputCurvesDirty().GetItem(0).IsDirty()) << "stays set until the consumer clears it";
}

TEST(CAggregateFilterTest, AutomaticIOWidensTheChannelListsUntilAProcessInfoIsSet)
{
  CFilterChain chain(3);
  chain.AddFilter(new CProbeFilter(2, 2));
  chain.AddFilter(new CProbeFilter(1, 4));
  // Each direction takes the largest count separately: inputs max(2, 1) = 2, outputs max(2, 4) =
  // 4.
  EXPECT_EQ(2, chain.GetProcessInfo().GetInputInfos().GetCount());
  ASSERT_EQ(4, chain.GetProcessInfo().GetOutputInfos().GetCount());
  EXPECT_STREQ("Out", chain.GetProcessInfo().GetOutputInfos().GetItem(3).GetName());
  EXPECT_STREQ("In", chain.GetProcessInfo().GetInputInfos().GetItem(1).GetName());

  // Setting the process info explicitly ends the automatic mode, so the filter with six channels
  // added next no longer changes the lists.
  chain.SetProcessInfo(CProcessInfo(1, 1));
  EXPECT_FALSE(chain.IsAutomaticIO());
  chain.AddFilter(new CProbeFilter(6, 6));
  EXPECT_EQ(1, chain.GetProcessInfo().GetInputInfos().GetCount());
  EXPECT_EQ(1, chain.GetProcessInfo().GetOutputInfos().GetCount());
}

TEST(CAggregateFilterTest, InitializeClampsEachItemToItsOwnConfigurations)
{
  // Configuration 0 asks for two inputs and one output. The wide probe can take that as it is, the
  // narrow one offers a single input.
  const CIOConfiguration chainConfigurations[2] = {CIOConfiguration(2, 1, "Side chain"), CIOConfiguration(1, 1, "Mono")};
  CProbeFilter* wide = new CProbeFilter(2, 1);
  CProbeFilter* narrow = new CProbeFilter(1, 1);
  CFilterChain chain(2);
  chain.AddFilter(wide);
  chain.AddFilter(narrow);
  chain.SetProcessInfo(CProcessInfo(2, chainConfigurations, 0));
  chain.Initialize(MakeSetup(32, false, -1, -1, 0), 44100.0);
  EXPECT_EQ(2, chain.GetActiveInputsCount());
  EXPECT_EQ(1, chain.GetActiveOutputsCount());
  EXPECT_EQ(2, wide->mSetup.mInputChannels);
  EXPECT_EQ(1, wide->mSetup.mOutputChannels);
  // The item's set-up is cut down to what its sub-filter offers; the aggregate keeps its two
  // active inputs.
  EXPECT_EQ(1, narrow->mSetup.mInputChannels) << "2 requested, 1 offered";
  EXPECT_EQ(32, narrow->mSetup.mMaxBlockSize);
  EXPECT_EQ(2, wide->GetInputChannels());
  EXPECT_EQ(1, narrow->GetInputChannels());
  EXPECT_DOUBLE_EQ(44100.0, narrow->GetSampleRate());

  // Index 7 lies beyond the two configurations. The current configuration must then be the process
  // info object itself, which the comparison of addresses checks.
  chain.Initialize(MakeSetup(32, false, -1, -1, 7), 44100.0);
  EXPECT_EQ(static_cast<IIOConfiguration const*>(&chain.GetProcessInfo()), &chain.GetCurrentIOConfiguration());
}

TEST(CAggregateFilterTest, EmptyAggregateReachesNothing)
{
  CFilterChain chain;
  // The condition concerns all items and therefore holds when there are none.
  EXPECT_TRUE(chain.HandlesBypass());
  chain.Initialize(MakeSetup(16, true), 48000.0);
  chain.Terminate();
  chain.Reset();
  // This set has not been initialised from the filter, so the aggregate must accept one without
  // entries when it has nothing to forward.
  CFilterProperties values;
  chain.ApplyChanges(values);
  chain.SetBypass(true);
  EXPECT_TRUE(chain.IsBypassed());
  EXPECT_EQ(13, chain.GetProductInfo().GetCategory());
  EXPECT_STREQ("", chain.GetProductInfo().GetName());
  EXPECT_STREQ("", chain.GetProductInfo().GetManufacturer());
  EXPECT_EQ(0, chain.GetLegacyPresets().GetCount());
  EXPECT_EQ(-1, chain.GetDefaultLegacyPresetIndex());
  EXPECT_EQ(nullptr, chain.GetInternalState());
  EXPECT_EQ(nullptr, chain.GetOutputDataSync());
}

TEST(CAggregateFilterTest, HandlesBypassWhenEveryItemIsCovered)
{
  CFilterChain chain(2);
  CProbeFilter* first = new CProbeFilter(1, 1);
  chain.AddFilter(first);
  // The first probe neither handles bypass itself nor has a switch yet, and one uncovered item is
  // enough for the answer no.
  EXPECT_FALSE(chain.HandlesBypass());
  chain.AddBypassParam("On", true);
  EXPECT_TRUE(chain.HandlesBypass()) << "a bypass manager covers it";
  CProbeFilter* second = new CProbeFilter(1, 1);
  second->SetHandlesBypass(true);
  chain.AddFilter(second);
  EXPECT_TRUE(chain.HandlesBypass()) << "the sub-filter covers itself";
}

TEST(CAggregateFilterTest, ProductInfoCopiesWithTheNameAsShortName)
{
  CFilterChain chain;
  chain.SetProductInfo(CFilterProductInfo("Quorvane Audio", "Tolvane Mixer", "2.54", "", "", 2, ""));
  // The short name must come from the product name; no text given to the constructor has to repeat
  // it.
  EXPECT_STREQ("Tolvane Mixer", chain.GetProductInfo().GetShortName());
  EXPECT_STREQ("2.54", chain.GetProductInfo().GetVersion());
  EXPECT_EQ(2, chain.GetProductInfo().GetCategory());
}

TEST(CAggregateFilterTest, DestructionDeletesOwnedSubFiltersOnly)
{
  // The flags are declared before the filters that write to them on destruction, so they still
  // exist when those are destroyed. The borrowed filter likewise outlives the chain in the inner
  // scope.
  bool ownedDeleted = false;
  bool borrowedDeleted = false;
  CProbeFilter borrowed(1, 1);
  borrowed.SetDeletedFlag(&borrowedDeleted);
  {
    CFilterChain chain(2);
    CProbeFilter* owned = new CProbeFilter(1, 1);
    owned->SetDeletedFlag(&ownedDeleted);
    // The second argument settles ownership: 1 hands the filter to the chain, 0 leaves it with the
    // caller.
    chain.AddFilter(owned, 1);
    chain.AddFilter(&borrowed, 0);
  }
  EXPECT_TRUE(ownedDeleted);
  EXPECT_FALSE(borrowedDeleted);
}

TEST(CAggregateFilterTest, ItemsBeyondTheReservedCapacityStayWhereTheyAre)
{
  // Declared before the chain because the probes write their flags when the chain deletes them at
  // the end of the test.
  bool deleted[3] = {false, false, false};
  CProbeFilter* probes[3];
  // Room is reserved for one item and four are added, so the storage has to grow while earlier
  // items and mappings are in use.
  CFilterChain chain(1);
  for (int i = 0; i < 3; ++i)
  {
    probes[i] = new CProbeFilter(1, 1);
    probes[i]->SetDeletedFlag(&deleted[i]);
    chain.AddFilter(probes[i]);
    chain.MapInputParams(nullptr, nullptr);
  }
  // The address is taken before another addition; code that holds a reference to an item relies on
  // it remaining valid.
  CAggregateFilter::CFilterItem const* first = &chain.GetItem(0);
  chain.AddFilter(new CProbeFilter(1, 1));
  EXPECT_EQ(first, &chain.GetItem(0)) << "items never move";
  for (int i = 0; i < 3; ++i)
  {
    EXPECT_EQ(probes[i], chain.GetFilter(i)) << "item " << i << " keeps the filter the subclass added";
    EXPECT_FALSE(deleted[i]) << "item " << i;
    // A mapping without prefix shows the probe's own description, so equal addresses prove that
    // the entry still leads to the right probe.
    EXPECT_EQ(&probes[i]->GetInputParamInfos().GetItem(0), &chain.GetInputParamInfos().GetItem(i));
  }
  chain.Initialize(MakeSetup(8), 48000.0);
  CFilterProperties values = Inputs(chain);
  // One parameter is exposed per probe, so aggregate parameter 2 is the gain of the third.
  SetInput(values, 2, 2.0);
  chain.ApplyChanges(values);
  EXPECT_FLOAT_EQ(2.0f, probes[2]->GetGain());
}

TEST(CAggregateFilterTest, CopyWorksOnClonesOfTheSubFilters)
{
  // Set when the original's first probe is deleted, to confirm later that the clone is tested
  // without its source.
  bool sourceDeleted = false;
  CProbeFilter* first = new CProbeFilter(1, 1, 2);
  // A gain other than the one applied later, so the output at the end shows that the clone took
  // the new value and not this one.
  first->SetGainValue(2.0f);
  first->SetDeletedFlag(&sourceDeleted);
  first->AddOutputCurve("Response", 3.0);
  std::unique_ptr<CFilterChain> chain(new CFilterChain(2));
  chain->AddFilter(first);
  chain->MapInputParams("X ", nullptr);
  chain->MapOutputCurves(nullptr, nullptr);
  chain->AddFilter(new CProbeFilter(1, 1));
  chain->AddBypassParam("Active", true);
  chain->Initialize(MakeSetup(8), 48000.0);

  std::unique_ptr<IFilter> copy(chain->Clone());
  // The cast to a reference throws if Clone returned another type, which ends the test instead of
  // continuing with a null pointer.
  CFilterChain& clone = dynamic_cast<CFilterChain&>(*copy);
  ASSERT_EQ(2, clone.GetItemsCount());
  for (int i = 0; i < 2; ++i)
  {
    ASSERT_NE(nullptr, clone.GetFilter(i)) << "item " << i;
    EXPECT_NE(chain->GetFilter(i), clone.GetFilter(i)) << "item " << i;
  }
  ASSERT_TRUE(clone.GetItem(1).mBypassManager != nullptr);
  // The manager must point to the clone's sub-filter. One still tied to the original would switch
  // the wrong filter and dangle once the original is deleted.
  EXPECT_EQ(clone.GetFilter(1), clone.GetItem(1).mBypassManager->GetFilter());
  EXPECT_STREQ("X Gain", clone.GetInputParamInfos().GetItem(0).GetName());
  // Renamed descriptions belong to the aggregate, so the copy needs its own; sharing them would
  // leave it with dangling entries.
  EXPECT_NE(&chain->GetInputParamInfos().GetItem(0), &clone.GetInputParamInfos().GetItem(0));
  EXPECT_NE(&chain->GetInputParamInfos().GetItem(2), &clone.GetInputParamInfos().GetItem(2))
      << "the switch is the copy's own description";
  EXPECT_STREQ("Active", clone.GetInputParamInfos().GetItem(2).GetName());
  // Mapped curves are references into a sub-filter, so they must lead to the cloned probe and not
  // to the original's.
  EXPECT_EQ(&clone.GetFilter(0)->GetOutputCurves().GetValue(0), &clone.GetOutputCurves().GetValue(0));
  EXPECT_STREQ("Response", clone.GetOutputCurveInfos().GetItem(0).GetName());

  // The copy runs on its own, also after the original is gone.
  chain.reset();
  // From here on, whatever the clone still took from the original would be gone; the calls below
  // go through parameters, bypass, reset, outputs and processing.
  EXPECT_TRUE(sourceDeleted);
  clone.Initialize(MakeSetup(8), 48000.0);
  CFilterProperties values = Inputs(clone);
  SetInput(values, 0, 3.0);
  clone.ApplyChanges(values);
  clone.SetBypass(false);
  clone.Reset();
  clone.UpdateOutputValues();
  clone.UpdateOutputCurves();
  CChannelBuffers inputs(1, 8), outputs(1, 8);
  inputs.Fill(0, 1.0f);
  CorvelTest::ProcessBlock(clone, &inputs.Streams(), &outputs.Streams(), 8);
  // Ones go in, the first probe multiplies by the 3.0 just applied and the second leaves the level
  // as it is, so all eight samples are 3.
  EXPECT_EQ((std::vector<float>(8, 3.0f)), outputs.Channel(0));
  EXPECT_EQ(3.0, clone.GetOutputCurves().GetValue(0).Evaluate(1.0));
  clone.Terminate();
}

TEST(CAggregateFilterTest, OneSwitchDrivesSeveralItems)
{
  CFilterChain chain(2);
  chain.AddFilter(new CProbeFilter(1, 1));
  const int toggle = chain.AddBypassParam("M/S", false);
  chain.AddFilter(new CProbeFilter(1, 1));
  // Binding attaches the existing switch to the last item without publishing another parameter;
  // the predicate replaces the usual limit of 0.5 for this item alone.
  chain.BindBypassParam(toggle, [](double value) { return value > 0.9; });
  chain.Initialize(MakeSetup(8), 48000.0);
  CFilterProperties values = Inputs(chain);
  // A value between the two limits separates the rules: 0.6 is on for the first item but not above
  // 0.9 for the second. At 1.0 the second comes on too.
  values.GetParamsValues().SetValue(toggle, 0.6);
  chain.ApplyChanges(values);
  EXPECT_TRUE(chain.GetItem(0).mBypassManager->IsActive()) << "the default rule";
  EXPECT_FALSE(chain.GetItem(1).mBypassManager->IsActive()) << "its own predicate";
  values.GetParamsValues().SetValue(toggle, 1.0);
  chain.ApplyChanges(values);
  EXPECT_TRUE(chain.GetItem(1).mBypassManager->IsActive());
}

TEST_F(CAggregateFixture, ItemVariationsFollowTheMapping)
{
  CFilterPropertiesVariations changes;
  changes.InitForFilter(mChain, 2);
  changes.EndBlock();
  // Two orders of variation for the aggregate's four parameters; the loop below fills them by
  // aggregate index.
  changes.SetVariationsCount(kPropertyParams, 2, 4);
  // In the first order only parameter 1, which belongs to item 0, and parameter 3, which belongs
  // to item 1, change.
  const double first[4] = {0.0, 0.5, 0.0, 0.25};
  const double second[4] = {0.0, 0.0, 0.0, 0.0};
  for (int k = 0; k < 4; ++k)
  {
    changes.GetVariationsList(kPropertyParams).GetElement(0).SetValue(k, first[k]);
    changes.GetVariationsList(kPropertyParams).GetElement(1).SetValue(k, second[k]);
  }
  CFilterPropertiesVariations buffer;
  // Translates the aggregate's variations into the sub-filter's numbering: 0.25 moves from index 3
  // to 2, and the unexposed parameters 0 and 1 get zero.
  mChain.ApplyItemVariations(mChain.GetItem(1), changes, buffer, false);
  ASSERT_EQ(1, buffer.GetVariations(kPropertyParams).GetCount()) << "the all-zero second order is trimmed";
  IConstVariationVector const& vector = buffer.GetVariations(kPropertyParams).GetItem(0);
  // Three entries, one per parameter of the second probe; the switch has no entry because it is
  // not a sub-filter parameter.
  ASSERT_EQ(3, vector.GetCount());
  EXPECT_EQ(0.0, vector.GetValue(0));
  EXPECT_EQ(0.0, vector.GetValue(1));
  EXPECT_EQ(0.25, vector.GetValue(2)) << "sub-filter parameter 2 is aggregate parameter 3";
  // Marks for unexposed defaults belong to the start values only. Marks on the end values would
  // report a change within the block that does not take place.
  EXPECT_TRUE(HasChanges(buffer.GetStartValues(), kPropertyParams)) << "first application marks the defaults";
  EXPECT_FALSE(HasChanges(buffer.GetEndValues(), kPropertyParams));

  // The same buffer is used for the other item, so what the first call left in it must be
  // replaced, not added to.
  mChain.ApplyItemVariations(mChain.GetItem(0), changes, buffer, false);
  ASSERT_EQ(1, buffer.GetVariations(kPropertyParams).GetCount());
  EXPECT_EQ(0.5, buffer.GetVariations(kPropertyParams).GetItem(0).GetValue(1));
}
