// Opening test VST3 modules: class lists, entry and exit, product information, controller pairing and the
// adapter's set-up and teardown.

#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "Corvel/Audio/VST3Host/CVST3PluginAdapter.h"
#include "tests/Audio/VST3Host/VST3TestSupport.h"

namespace {

using namespace Corvel::Audio::VST3Host;
using namespace VST3Test;

// Runs the plug-in host against test VST3 bundles and judges it by what the bundles themselves
// recorded. The module tests call GetModuleClasses or CreatePluginAdapter, and many then read
// counters in the TestVST3State that ResetVST3State returned for the same path. The reset
// therefore has to come before the module is opened, and an adapter has to be destroyed before
// exit and teardown counts are read. The first test needs no bundle and checks how category text
// becomes a code.
TEST(VST3Category, SubCategoriesGiveTheCategoryCode)
{
  struct SCase
  {
    char const* mText;
    int mCode;
  } const cases[] = {{"Fx|Analyzer", 0},  {"Fx|Dynamics|Comp", 1}, {"Fx|Filter", 4},      {"Fx|Distortion", 5},
                     {"Fx|Delay", 6},     {"Fx|Reverb|Room", 7},   {"Fx|Modulation", 8},  {"Instrument|Synth", 10},
                     {"Fx|Generator", 11}, {"Fx", 2},              {"Fx|Tools", 2},       {"Spatial", 14},
                     {"", 14},            {"fx|Reverb", 14}};
  // An unlisted sub-category after "Fx" falls back to 2, as "Fx|Tools" shows. Text with an unknown
  // first part gives 14, and the match is case-sensitive, so "fx|Reverb" gives 14 rather than 7.
  for (SCase const& row : cases)
    EXPECT_EQ(row.mCode, ToCategoryCode(row.mText)) << row.mText;
  // Null is kept apart from empty text: it gives 13, while "" gives 14 in the table above.
  EXPECT_EQ(13, ToCategoryCode(nullptr));
}

TEST(VST3Module, ProductInfoComesFromTheExtendedClassInformation)
{
  struct SCase
  {
    char const* mModule;
    int mCategory;
    char const* mManufacturer;
    char const* mVersion;
  } const cases[] = {{"TestGain", 7, "Quorvane Test", "1.2.3"},
                     {"NoEntry", 2, "Quorvane Test", "1.2.3"},
                     {"Sub/Foo", 14, "Quorvane Test", "1.2.3"},
                     // No extended information: the factory's vendor, category left at 13.
                     {"Factory1", 13, "Quorvane Factory", ""}};
  for (SCase const& row : cases)
  {
    std::unique_ptr<CVST3PluginAdapter> adapter(CreatePluginAdapter(VST3Path(row.mModule).c_str(), kGainCID));
    // The assertion must be fatal, because the checks below dereference the adapter.
    ASSERT_NE(nullptr, adapter) << row.mModule;
    EXPECT_STREQ("Test Gain", adapter->GetProductInfo().GetName()) << row.mModule;
    EXPECT_EQ(row.mCategory, adapter->GetProductInfo().GetCategory()) << row.mModule;
    EXPECT_STREQ(row.mManufacturer, adapter->GetProductInfo().GetManufacturer()) << row.mModule;
    EXPECT_STREQ(row.mManufacturer, adapter->GetProductInfo().GetCopyright()) << row.mModule;
    EXPECT_STREQ(row.mVersion, adapter->GetProductInfo().GetVersion()) << row.mModule;
  }
}

TEST(VST3Module, ListsTheAudioModuleClassesInFactoryOrder)
{
  TestVST3State* state = ResetVST3State(VST3Path("TestGain"));
  ASSERT_NE(nullptr, state);
  const std::vector<CVST3ModuleClass> classes = GetModuleClasses(VST3Path("TestGain").c_str());
  ASSERT_EQ(3u, classes.size());
  EXPECT_TRUE(classes[0].mClassID == kGainCID);
  EXPECT_STREQ("Test Gain", classes[0].mName.GetText());
  EXPECT_TRUE(classes[1].mClassID == kSingleCID);
  EXPECT_STREQ("Test Single", classes[1].mName.GetText());
  EXPECT_TRUE(classes[2].mClassID == kOrphanCID);
  // Listing opens and closes the module by itself: one entry is matched by one exit, and no
  // component instance is left behind.
  EXPECT_EQ(1, state->entries);
  EXPECT_EQ(1, state->exits);
  EXPECT_EQ(0, state->componentsAlive);
}

TEST(VST3Module, EntryIsOptionalAndARefusingEntryRejectsTheModule)
{
  EXPECT_EQ(3u, GetModuleClasses(VST3Path("NoEntry").c_str()).size());
  std::unique_ptr<CVST3PluginAdapter> adapter(CreatePluginAdapter(VST3Path("NoEntry").c_str(), kGainCID));
  EXPECT_NE(nullptr, adapter);

  TestVST3State* state = ResetVST3State(VST3Path("BadEntry"));
  ASSERT_NE(nullptr, state);
  EXPECT_TRUE(GetModuleClasses(VST3Path("BadEntry").c_str()).empty());
  EXPECT_EQ(nullptr, CreatePluginAdapter(VST3Path("BadEntry").c_str(), kGainCID));
  // Listing and creating each try the entry function once, which makes two entries for the two
  // calls above.
  EXPECT_EQ(2, state->entries);
  EXPECT_EQ(0, state->exits);  // no exit after a refused entry
  EXPECT_EQ(0, state->componentsAlive);

  EXPECT_TRUE(GetModuleClasses((VST3Folder() + "/Missing.vst3").c_str()).empty());
  EXPECT_EQ(nullptr, CreatePluginAdapter((VST3Folder() + "/Missing.vst3").c_str(), kGainCID));
}

TEST(VST3Module, UnknownClassClosesTheModule)
{
  TestVST3State* state = ResetVST3State(VST3Path("TestGain"));
  ASSERT_NE(nullptr, state);
  // The module has already been entered when the class turns out to be absent, so the failing path
  // must still run the exit: one entry, one exit.
  EXPECT_EQ(nullptr, CreatePluginAdapter(VST3Path("TestGain").c_str(), Steinberg::FUID(1, 2, 3, 4)));
  EXPECT_EQ(1, state->entries);
  EXPECT_EQ(1, state->exits);
}

TEST(VST3Adapter, SeparateControllerIsCreatedConnectedAndTornDown)
{
  TestVST3State* state = ResetVST3State(VST3Path("TestGain"));
  ASSERT_NE(nullptr, state);
  // Set before creation, so the state the component hands to its controller carries 1.5. The
  // controllerGain check below proves the value arrived and not merely that a call was made.
  state->gain = 1.5f;
  CVST3PluginAdapter* adapter = CreatePluginAdapter(VST3Path("TestGain").c_str(), kGainCID);
  ASSERT_NE(nullptr, adapter);
  EXPECT_EQ(1, state->factoryControllerInstances);
  EXPECT_EQ(1, state->componentInitializes);
  EXPECT_EQ(1, state->controllerInitializes);
  // One pair needs two connects, since VST3 connection points are told about each other
  // separately. The teardown below expects two disconnects in return.
  EXPECT_EQ(2, state->connects);
  EXPECT_EQ(1, state->componentStatesToController);
  EXPECT_FLOAT_EQ(1.5f, state->controllerGain);
  EXPECT_EQ(1, state->handlersSet);
  EXPECT_EQ(2, state->knobMode);
  EXPECT_NE(nullptr, adapter->GetEditor());
  EXPECT_NE(nullptr, adapter->GetController());
  EXPECT_EQ(1, state->entries);
  // The module stays open for as long as the adapter lives; the exit is expected after the delete.
  EXPECT_EQ(0, state->exits);

  // Deleted by hand rather than by a smart pointer, because the counters below are meaningful
  // after destruction and state must still be read in this scope.
  delete adapter;
  EXPECT_EQ(2, state->disconnects);
  // Component and controller were each initialized once, so each is terminated once.
  EXPECT_EQ(2, state->terminates);
  EXPECT_EQ(1, state->exits);
  EXPECT_EQ(0, state->componentsAlive);
  EXPECT_EQ(0, state->controllersAlive);
  EXPECT_EQ(0, state->viewsAlive);
}

TEST(VST3Adapter, ComponentThatIsItsOwnControllerGetsNoSecondInstance)
{
  TestVST3State* state = ResetVST3State(VST3Path("TestGain"));
  ASSERT_NE(nullptr, state);
  CVST3PluginAdapter* adapter = CreatePluginAdapter(VST3Path("TestGain").c_str(), kSingleCID);
  ASSERT_NE(nullptr, adapter);
  EXPECT_EQ(0, state->factoryControllerInstances);
  EXPECT_EQ(1, state->componentInitializes);
  // The controller is the component itself, already initialized on the line above. A second
  // initialize would count here, and the single terminate below matches the single initialize.
  EXPECT_EQ(0, state->controllerInitializes);
  EXPECT_EQ(1, state->handlersSet);
  EXPECT_EQ(2, state->knobMode);
  EXPECT_NE(nullptr, adapter->GetEditor());
  EXPECT_EQ(5, adapter->GetPresets().GetCount());
  delete adapter;
  EXPECT_EQ(1, state->terminates);
  EXPECT_EQ(0, state->componentsAlive);
  EXPECT_EQ(0, state->controllersAlive);
}

TEST(VST3Adapter, ComponentNamingNoControllerGetsNoneOfTheFactorysControllers)
{
  // The factory offers two controller classes; neither belongs to this component.
  TestVST3State* state = ResetVST3State(VST3Path("TestGain"));
  ASSERT_NE(nullptr, state);
  std::unique_ptr<CVST3PluginAdapter> adapter(CreatePluginAdapter(VST3Path("TestGain").c_str(), kOrphanCID));
  ASSERT_NE(nullptr, adapter);
  EXPECT_EQ(0, state->factoryControllerInstances);
  EXPECT_EQ(nullptr, adapter->GetController());
  EXPECT_EQ(nullptr, adapter->GetEditor());
  EXPECT_EQ(0, adapter->GetPresets().GetCount());
  // Parameters, presets and the editor all come from a controller, so without one the adapter
  // still loads but reports none of them.
  EXPECT_EQ(0, adapter->GetProcessor().GetParams().GetCount());
  EXPECT_EQ(0, state->handlersSet);
}

TEST(VST3Adapter, ViewWithoutTheNativeViewTypeGivesNoEditor)
{
  TestVST3State* state = ResetVST3State(VST3Path("NoEntry"));
  ASSERT_NE(nullptr, state);
  std::unique_ptr<CVST3PluginAdapter> adapter(CreatePluginAdapter(VST3Path("NoEntry").c_str(), kGainCID));
  ASSERT_NE(nullptr, adapter);
  EXPECT_EQ(nullptr, adapter->GetEditor());
  EXPECT_EQ(0, state->viewsAlive);  // the refused view was released
}

} // namespace
