/*
 * Lists and loads test VST 2 plug-ins through ListPlugins and LoadPlugin, and checks what the host
 * answers when a plug-in calls back. Each test plug-in keeps a record of settings and counters
 * inside its bundle, which stays loaded between tests. A test therefore resets the record first,
 * changes settings if it needs to, then lists or loads, and finally reads the counters. Tests that
 * change settings reset the record again at the end, so that later tests meet the defaults.
 */
#include <cstring>
#include <memory>

#include <gtest/gtest.h>

#include "Corvel/Audio/VSTHost/CVSTPluginAdapter.h"
#include "tests/Audio/VSTHost/VSTTestSupport.h"

using namespace Corvel::Audio::VSTHost;
using namespace Platform::VST2;
using CorvelTest::ResetVSTState;
using CorvelTest::TestVSTState;
using CorvelTest::VSTPath;

namespace {

// Calls the host as a plug-in would, with the arguments a query does not need set to zero. A null
// effect stands for a call made before the host has an effect to go by.
VstIntPtr Ask(AEffect* effect, int32_t opcode, int32_t index = 0, VstIntPtr value = 0, void* ptr = nullptr)
{
  return HostCallback(effect, opcode, index, value, ptr, 0.0f);
}

TEST(VSTHostCallback, AnswersIdentityAndCanDo)
{
  EXPECT_EQ(2400, Ask(nullptr, audioMasterVersion));
  EXPECT_EQ(1000, Ask(nullptr, audioMasterGetVendorVersion));
  EXPECT_EQ(1, Ask(nullptr, audioMasterGetLanguage));
  EXPECT_EQ(44100, Ask(nullptr, audioMasterGetSampleRate));
  EXPECT_EQ(512, Ask(nullptr, audioMasterGetBlockSize));
  EXPECT_EQ(0, Ask(nullptr, audioMasterGetTime));
  EXPECT_EQ(0, Ask(nullptr, audioMasterIdle));
  EXPECT_EQ(0, Ask(nullptr, 47));

  char text[64];
  // Filling the buffer leaves no zero byte in it, so the string comparisons below hold only if the
  // host writes the terminator itself.
  std::memset(text, 'x', sizeof(text));
  EXPECT_EQ(0, Ask(nullptr, audioMasterGetVendorString, 0, 0, text));
  EXPECT_STREQ("Quorvane Audio", text);
  EXPECT_EQ(0, Ask(nullptr, audioMasterGetProductString, 0, 0, text));
  EXPECT_STREQ("Quorvane's VST Host", text);
  // Without a buffer to write to, the request still returns 0.
  EXPECT_EQ(0, Ask(nullptr, audioMasterGetVendorString));

  struct Case
  {
    char const* text;
    VstIntPtr answer;
  };
  // The last row differs from the fourth only in its capital S, which shows that the match is
  // case-sensitive.
  const Case cases[] = {{"sendVstTimeInfo", 1}, {"receiveVstTimeInfo", 0}, {"sizeWindow", 1},
                        {"sendVstEvents", 1},   {"shellCategory", 1},      {"SendVstEvents", 0}};
  for (Case const& c : cases)
    EXPECT_EQ(c.answer, Ask(nullptr, audioMasterCanDo, 0, 0, const_cast<char*>(c.text))) << c.text;
  EXPECT_EQ(0, Ask(nullptr, audioMasterCanDo));
}

TEST(VSTPluginLoading, ListsOrdinaryBundleAfterOneOpenAndClose)
{
  TestVSTState* state = ResetVSTState(VSTPath("Foo"));
  ASSERT_NE(nullptr, state);
  const std::vector<CVSTPluginListEntry> list = ListPlugins(VSTPath("Foo").c_str());
  ASSERT_EQ(1u, list.size());
  EXPECT_EQ(0, list[0].mShellID);
  EXPECT_STREQ("Foo", list[0].mName.GetText());
  // Listing an ordinary plug-in opens it, and the one open is balanced by one close.
  EXPECT_EQ(1, state->openCount);
  EXPECT_EQ(1, state->closeCount);
}

TEST(VSTPluginLoading, ListsShellEntriesWithoutOpening)
{
  TestVSTState* state = ResetVSTState(VSTPath("Shell"));
  ASSERT_NE(nullptr, state);
  const std::vector<CVSTPluginListEntry> list = ListPlugins(VSTPath("Shell").c_str());
  ASSERT_EQ(3u, list.size());
  EXPECT_EQ(101, list[0].mShellID);
  EXPECT_STREQ("Alpha", list[0].mName.GetText());
  EXPECT_EQ(103, list[2].mShellID);
  EXPECT_STREQ("Gamma", list[2].mName.GetText());
  // The shell is closed once although it was never opened: its entries are read without the open
  // call.
  EXPECT_EQ(0, state->openCount);
  EXPECT_EQ(1, state->closeCount);
}

TEST(VSTPluginLoading, ShellEnumerationIsCapped)
{
  TestVSTState* state = ResetVSTState(VSTPath("Shell"));
  // With this setting the shell keeps naming further plug-ins, so the host's own limit has to end
  // the loop. The call count equals the limit too, so no extra call is made after the last
  // accepted entry.
  state->config.shellNeverEnds = 1;
  const std::vector<CVSTPluginListEntry> list = ListPlugins(VSTPath("Shell").c_str());
  EXPECT_EQ(static_cast<size_t>(kMaxShellPlugins), list.size());
  EXPECT_EQ(kMaxShellPlugins, state->shellCalls);
  ResetVSTState(VSTPath("Shell"));
}

TEST(VSTPluginLoading, ShellIdentifierIsCurrentOnlyInsideTheEntryPoint)
{
  TestVSTState* state = ResetVSTState(VSTPath("Shell"));
  std::unique_ptr<CVSTPluginAdapter> plugin(LoadPlugin(VSTPath("Shell").c_str(), 42));
  ASSERT_NE(nullptr, plugin);
  // The record holds the identifier the plug-in was given while its entry point ran. Once loading
  // is over, the same question gets 0.
  EXPECT_EQ(42, state->entryCurrentId);
  EXPECT_EQ(42, plugin->GetEffect()->uniqueID);
  EXPECT_EQ(0, Ask(plugin->GetEffect(), audioMasterCurrentId));
}

TEST(VSTPluginLoading, FailuresGiveNothing)
{
  EXPECT_TRUE(ListPlugins((CorvelTest::VSTFolder() + "/Missing.vst").c_str()).empty());
  EXPECT_EQ(nullptr, LoadPlugin((CorvelTest::VSTFolder() + "/Missing.vst").c_str(), 0));
  EXPECT_EQ(nullptr, LoadPlugin(nullptr, 0));
}

TEST(VSTPluginLoading, EntryPoints)
{
  // "main" only.
  ResetVSTState(VSTPath("OldMain"));
  std::unique_ptr<CVSTPluginAdapter> old(LoadPlugin(VSTPath("OldMain").c_str(), 0));
  EXPECT_NE(nullptr, old);
  // Both: entered through VSTPluginMain (its "main" gives no plug-in).
  ResetVSTState(VSTPath("Foo"));
  std::unique_ptr<CVSTPluginAdapter> foo(LoadPlugin(VSTPath("Foo").c_str(), 0));
  EXPECT_NE(nullptr, foo);
}

TEST(VSTPluginAdapter, ConstructionReadsTextsAndAnswersWithoutHostObjectUntilReady)
{
  TestVSTState* state = ResetVSTState(VSTPath("Foo"));
  std::unique_ptr<CVSTPluginAdapter> plugin(LoadPlugin(VSTPath("Foo").c_str(), 0));
  ASSERT_NE(nullptr, plugin);
  // The block size the plug-in sees depends on the stage: 512 while it is being opened, 1024 once
  // the adapter is built, and 256 after Init passes on the setup. The sample rate stays at 44100
  // until Init makes it 48000.
  EXPECT_EQ(512, state->openBlockSize);
  EXPECT_EQ(44100, state->openSampleRate);
  EXPECT_EQ(1, state->openCount);
  EXPECT_STREQ("Test Effect", plugin->GetProductInfo().GetName());
  EXPECT_STREQ("Corvel Tests", plugin->GetProductInfo().GetManufacturer());
  EXPECT_EQ(2, plugin->GetProductInfo().GetCategory());
  EXPECT_EQ(nullptr, plugin->GetEditor());
  ASSERT_EQ(2, plugin->GetPresets().GetCount());
  EXPECT_STREQ("Bright", plugin->GetPresets().GetItem(1).GetName());
  // Valid parameter indices are thus 0 to 2, which makes index 3 in the automation call below the
  // first one out of range.
  EXPECT_EQ(3, plugin->GetProcessor().GetParams().GetCount());

  AEffect* effect = plugin->GetEffect();
  EXPECT_EQ(1024, Ask(effect, audioMasterGetBlockSize));
  EXPECT_EQ(44100, Ask(effect, audioMasterGetSampleRate));
  // No editor: the size request is answered and changes nothing.
  EXPECT_EQ(1, Ask(effect, audioMasterSizeWindow, 640, 480));
  // Automation of a parameter beyond the count does nothing.
  EXPECT_EQ(0, Ask(effect, audioMasterAutomate, 3));

  Corvel::Audio::Plugin::ProcessorSetup setup;
  setup.mMaxBlockSize = 256;
  setup.mInputs = 2;
  setup.mOutputs = 2;
  plugin->GetProcessor().Init(setup, 48000.0);
  EXPECT_EQ(256, Ask(effect, audioMasterGetBlockSize));
  EXPECT_EQ(48000, Ask(effect, audioMasterGetSampleRate));

  plugin.reset();
  EXPECT_EQ(1, state->closeCount);
  // The effect pointer was taken before the reset because the adapter can no longer be asked for
  // it. The field reading 0 shows that nothing in the effect still refers to the destroyed
  // adapter.
  EXPECT_EQ(0, effect->resvd1);
}

TEST(VSTPluginAdapter, NameFallbackAndCategories)
{
  struct Case
  {
    int32_t category;
    int32_t flags;
    int code;
  };
  // Category 1 gives code 2 without flags but code 10 with the synth flag, so the flag outranks
  // the category. Values without a code of their own, such as -1, end up at 14.
  const Case cases[] = {{0, 0, 13},  {1, 0, 2},   {2, 0, 10},  {3, 0, 0},  {4, 0, 1},
                        {5, 0, 14},  {6, 0, 7},   {10, 0, 14}, {11, 0, 11}, {12, 0, 14},
                        {-1, 0, 14}, {1, effFlagsIsSynth, 10}};
  for (Case const& c : cases)
  {
    TestVSTState* state = ResetVSTState(VSTPath("Foo"));
    state->config.category = c.category;
    state->config.flags = c.flags;
    // An empty effect name makes the product name fall back to the bundle's file name, "Foo".
    state->config.effectName[0] = 0;
    std::unique_ptr<CVSTPluginAdapter> plugin(LoadPlugin(VSTPath("Foo").c_str(), 0));
    ASSERT_NE(nullptr, plugin);
    EXPECT_EQ(c.code, plugin->GetProductInfo().GetCategory()) << "category " << c.category;
    EXPECT_STREQ("Foo", plugin->GetProductInfo().GetName());
  }
  ResetVSTState(VSTPath("Foo"));
}


// This platform's plain plug-in file, "<folder>/<name>.so", lists and loads as a bundle does.
TEST(VSTPluginLoading, PlainSharedObjectListsAndLoads)
{
  const std::string path = CorvelTest::VSTFolder() + "/Linux/Plain.so";
  TestVSTState* state = ResetVSTState(path);
  ASSERT_NE(nullptr, state);
  const std::vector<CVSTPluginListEntry> list = ListPlugins(path.c_str());
  ASSERT_EQ(1u, list.size());
  // The list shows the file name, while the loaded plug-in below reports the name it gives itself,
  // "Test Effect".
  EXPECT_STREQ("Plain", list[0].mName.GetText());
  std::unique_ptr<CVSTPluginAdapter> plugin(LoadPlugin(path.c_str(), 0));
  ASSERT_NE(nullptr, plugin);
  EXPECT_STREQ("Test Effect", plugin->GetProductInfo().GetName());
}

// Counts beyond the bounds are refused at load, quickly and with the reason, and the plug-in is closed.
TEST(VSTPluginLoading, CountsBeyondTheBoundsAreRefused)
{
  struct Case
  {
    char const* what;
    // A pointer to member lets one loop body overwrite a different count for each row.
    int32_t CorvelTest::TestVSTConfig::*count;
    int32_t value;
  };
  const Case cases[] = {{"programs", &CorvelTest::TestVSTConfig::numPrograms, 1000000000},
                        {"parameters", &CorvelTest::TestVSTConfig::numParams, 1000000000},
                        {"inputs", &CorvelTest::TestVSTConfig::numInputs, 1000000},
                        {"outputs", &CorvelTest::TestVSTConfig::numOutputs, 1000000}};
  for (Case const& c : cases)
  {
    TestVSTState* state = ResetVSTState(VSTPath("Foo"));
    ASSERT_NE(nullptr, state);
    // The member access c.count binds before the .* operator, so this writes the config field that
    // the row selects.
    state->config.*c.count = c.value;
    Corvel::Core::CCharString refusal;
    std::unique_ptr<CVSTPluginAdapter> plugin;
    EXPECT_NO_THROW(plugin.reset(LoadPlugin(VSTPath("Foo").c_str(), 0, &refusal))) << c.what;
    EXPECT_EQ(nullptr, plugin) << c.what;
    // For the third row this is: The plug-in "Foo" declares 1000000 inputs. The refusal has to
    // start with it, and whatever follows is left open.
    const std::string expected = "The plug-in \"Foo\" declares " + std::to_string(c.value) + " " + c.what;
    EXPECT_EQ(0u, std::string(refusal.GetText()).find(expected)) << refusal.GetText();
    // The counts are checked before the plug-in is opened, yet a refused plug-in is still closed
    // once.
    EXPECT_EQ(0, state->openCount) << c.what;
    EXPECT_EQ(1, state->closeCount) << c.what;
  }
  // At the bounds it loads.
  TestVSTState* state = ResetVSTState(VSTPath("Foo"));
  state->config.numPrograms = kMaxPrograms;
  state->config.numInputs = kMaxChannels;
  std::unique_ptr<CVSTPluginAdapter> plugin(LoadPlugin(VSTPath("Foo").c_str(), 0));
  ASSERT_NE(nullptr, plugin);
  EXPECT_EQ(kMaxPrograms, plugin->GetPresets().GetCount());
  // The adapter goes first, so the plug-in is closed before its record returns to the defaults.
  plugin.reset();
  ResetVSTState(VSTPath("Foo"));
}

} // namespace
