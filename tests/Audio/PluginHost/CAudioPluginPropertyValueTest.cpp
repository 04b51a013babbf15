/*
 * Checks how a property value that holds a plug-in keeps it alive, sets up its processor and
 * answers interface queries. Settings and the I/O map reach the value through Init and SetIOMap,
 * and the tests read the effect back from the test processor's set-up counter and last set-up.
 * SlotFixture gives most tests a value that is already initialised and loaded, so its counter
 * starts at 1. Plug-in lifetime is followed through an atomic counter that the test plug-in gets
 * by address, which therefore has to outlive the plug-in.
 */
#include "Corvel/Audio/PluginHost/CAudioPluginPropertyValue.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>

#include "Audio/PluginHost/TestAudioPlugin.h"
#include "Audio/PluginHost/TestPluginPropertyValue.h"
#include "Corvel/Audio/DSP/CAutoAudioIOMapper.h"

using Corvel::Audio::DSP::AudioInitSettings;
using Corvel::Audio::DSP::CProcessorIOMap;
using Corvel::Audio::Plugin::IAudioPlugin;
using Corvel::Audio::PluginHost::CAudioPluginPropertyValue;
using Corvel::Audio::PluginHost::IAudioPluginPropertyValue;
using CorvelTest::CTestAudioPlugin;
using CorvelTest::CTestAudioProcessor;
using CorvelTest::CTestPluginPropertyValue;

namespace {

// Host side of a set-up: one bus each way, 48 kHz, blocks of up to 512 frames. Tests vary only the
// channel counts, so a differing set-up can be traced to the plug-in, the map or the mapper.
AudioInitSettings HostSettings(int inputs = 2, int outputs = 2)
{
  AudioInitSettings settings;
  settings.mSampleRate = 48000.0;
  settings.mMaxBlockSize = 512;
  settings.mInputs = inputs;
  settings.mOutputs = outputs;
  settings.mInputBusses = 1;
  settings.mOutputBusses = 1;
  return settings;
}

// A value with a loaded test plug-in of the given channels, set up for the host settings.
struct SlotFixture
{
  // Init comes before Load, so the sample rate is known when the plug-in arrives and it is set up
  // exactly once. In the other order Load would do no set-up and Init would do it, as
  // LoadWithoutSampleRateWaitsForInit shows.
  explicit SlotFixture(int inputs = 2, int outputs = 2)
      : plugin(new CTestAudioPlugin(inputs, outputs, &destroyed)), value(new CTestPluginPropertyValue())
  {
    value->Init(HostSettings());
    value->Load(plugin);
  }
  CTestAudioProcessor& Processor() { return plugin->GetTestProcessor(); }

  // Declared first, so it is destroyed last: the value may delete the plug-in in its own
  // destructor, and the plug-in still counts here.
  std::atomic<int> destroyed{0};
  // Not owned by this pointer. The value and its clones keep the plug-in alive, so it must not be
  // followed once the last of them is gone.
  CTestAudioPlugin* plugin;
  std::unique_ptr<CTestPluginPropertyValue> value;
};

TEST(CAudioPluginPropertyValueTest, NewValueHasNoPluginAndAutomaticMap)
{
  CTestPluginPropertyValue value;
  EXPECT_EQ(value.GetPlugin(), nullptr);
  EXPECT_EQ(value.QueryInterface(IAudioPlugin::kInterfaceID), nullptr);
  EXPECT_FALSE(value.GetIOMap().IsCustom());
  // Before any Init the sample rate is 0 and the channel counts are -1, which is how a value that
  // was not yet set up can be told from one with real settings.
  EXPECT_EQ(value.GetSettings().mSampleRate, 0.0);
  EXPECT_EQ(value.GetSettings().mInputs, -1);
  EXPECT_EQ(value.GetSettings().mOutputBusses, 0);
}

TEST(CAudioPluginPropertyValueTest, QueriesAnswerTheTableOnly)
{
  SlotFixture slot;
  IAudioPluginPropertyValue& value = *slot.value;
  EXPECT_EQ(value.QueryInterface(nullptr), nullptr);
  EXPECT_EQ(value.QueryInterface(Corvel::DataModel::Objects::IDynamicPropertyValue::kInterfaceID), nullptr);
  // A well-formed identifier that is not in the table gives null, just like a null identifier.
  EXPECT_EQ(value.QueryInterface("{e900ad5c-b0a3-480f-a963-328411029ee6}"), nullptr);
  // The query answers an untyped pointer, so each expected pointer is first cast to exactly the
  // interface asked for. With several base classes the same object can have a different address
  // for each of them.
  EXPECT_EQ(value.QueryInterface(IAudioPlugin::kInterfaceID), static_cast<IAudioPlugin*>(slot.plugin));
  EXPECT_EQ(value.QueryConstInterface(IAudioPlugin::kInterfaceID), static_cast<IAudioPlugin*>(slot.plugin));
  EXPECT_EQ(value.QueryInterface(CAudioPluginPropertyValue::kInterfaceID),
            static_cast<CAudioPluginPropertyValue*>(slot.value.get()));
  EXPECT_EQ(value.QueryInterface(Corvel::Audio::DSP::IAudioInit::kInterfaceID),
            static_cast<Corvel::Audio::DSP::IAudioInit*>(slot.value.get()));
  EXPECT_EQ(value.QueryInterface(Corvel::Audio::Plugin::IMetadataConnect::kInterfaceID),
            static_cast<Corvel::Audio::Plugin::IMetadataConnect*>(slot.value.get()));
  EXPECT_EQ(value.QueryInterface(Corvel::Audio::Plugin::IPreferencesConnect::kInterfaceID),
            static_cast<Corvel::Audio::Plugin::IPreferencesConnect*>(slot.value.get()));
  // Through the dynamic-object query the value itself answers its facets.
  EXPECT_NE(dynamic_cast<Corvel::Audio::DSP::IAudioInit*>(value.GetMember(Corvel::Audio::DSP::IAudioInit::kInterfaceID)),
            nullptr);
  // QueryInterface passes this identifier on to the loaded plug-in, but GetMember does not: it
  // answers for the value's own facets.
  EXPECT_EQ(value.GetMember(IAudioPlugin::kInterfaceID), nullptr);
}

TEST(CAudioPluginPropertyValueTest, InitSetsUpAgainOnlyWhenSettingsChange)
{
  SlotFixture slot;
  CTestAudioProcessor& processor = slot.Processor();
  ASSERT_EQ(processor.GetInitCount(), 1);
  EXPECT_TRUE(processor.IsStarted());
  EXPECT_EQ(processor.GetSampleRate(), 48000.0);
  EXPECT_EQ(processor.GetSetup().mMaxBlockSize, 512);

  // The same settings again leave the counter at 1, so a running plug-in is not restarted for
  // nothing.
  slot.value->Init(HostSettings());
  EXPECT_EQ(processor.GetInitCount(), 1);

  // Pointers to members let one loop change the five integer fields one at a time. The counter
  // goes from 1 to 6 in the loop and to 7 with the sample rate change after it.
  int AudioInitSettings::*const fields[] = {&AudioInitSettings::mMaxBlockSize, &AudioInitSettings::mInputs,
                                            &AudioInitSettings::mOutputs, &AudioInitSettings::mInputBusses,
                                            &AudioInitSettings::mOutputBusses};
  int expected = 1;
  for (auto field : fields)
  {
    // Starts from the settings now in force, not from HostSettings, so exactly one field differs
    // from the previous Init in each round.
    AudioInitSettings changed = slot.value->GetSettings();
    changed.*field += 1;
    slot.value->Init(changed);
    EXPECT_EQ(processor.GetInitCount(), ++expected);
  }
  AudioInitSettings rate = slot.value->GetSettings();
  rate.mSampleRate = 96000.0;
  slot.value->Init(rate);
  EXPECT_EQ(processor.GetInitCount(), ++expected);
  EXPECT_EQ(processor.GetSampleRate(), 96000.0);
}

TEST(CAudioPluginPropertyValueTest, IOMapIsAnsweredOnlyWhileCustom)
{
  // The plug-in has more channels than the host's 2/2, so the counts below come from the map and
  // the host and not from the plug-in's limit.
  SlotFixture slot(4, 4);
  CTestAudioProcessor& processor = slot.Processor();
  EXPECT_EQ(slot.value->QueryConstInterface(CProcessorIOMap::kInterfaceID), nullptr);

  // A default map equals the one already in place, so nothing is set up again.
  slot.value->SetIOMap(CProcessorIOMap());
  EXPECT_EQ(processor.GetInitCount(), 1);

  CProcessorIOMap map;
  map.SetInputsCount(1);
  slot.value->SetIOMap(map);
  EXPECT_EQ(processor.GetInitCount(), 2);
  EXPECT_EQ(processor.GetSetup().mInputs, 1);
  // The map sets the inputs only. The outputs stay automatic and keep the host's 2.
  EXPECT_EQ(processor.GetSetup().mOutputs, 2);
  void const* const answer = slot.value->QueryConstInterface(CProcessorIOMap::kInterfaceID);
  ASSERT_NE(answer, nullptr);
  // Compared by content, since the answer need not be the address of the local map.
  EXPECT_EQ(*static_cast<CProcessorIOMap const*>(answer), map);

  slot.value->SetIOMap(map);
  EXPECT_EQ(processor.GetInitCount(), 2);
  // Routing alone counts as a change: the number of inputs is still 1, yet the processor is set up
  // a third time.
  map.SetInputChannel(0, 1);
  slot.value->SetIOMap(map);
  EXPECT_EQ(processor.GetInitCount(), 3);
}

TEST(CAudioPluginPropertyValueTest, PluginWithFewerChannelsIsSetUpWithItsOwnCounts)
{
  // The host offers 2/2 and the plug-in has 1/1, so the smaller count wins on both sides.
  SlotFixture slot(1, 1);
  EXPECT_EQ(slot.Processor().GetSetup().mInputs, 1);
  EXPECT_EQ(slot.Processor().GetSetup().mOutputs, 1);

  // A custom map asking for more channels than the plug-in has is limited the same way.
  CProcessorIOMap map;
  // Both requests, 6 inputs and 3 outputs, come down to 1.
  map.SetInputsCount(6);
  map.SetOutputsCount(3);
  slot.value->SetIOMap(map);
  EXPECT_EQ(slot.Processor().GetSetup().mInputs, 1);
  EXPECT_EQ(slot.Processor().GetSetup().mOutputs, 1);
}

TEST(CAudioPluginPropertyValueTest, ClonesShareThePluginAndNeverCompareEqual)
{
  SlotFixture slot;
  // Clone hands over a new object, which the caller has to delete.
  std::unique_ptr<Corvel::DataModel::Objects::IDynamicPropertyValue> clone(slot.value->Clone());
  IAudioPluginPropertyValue* const cloneValue = dynamic_cast<IAudioPluginPropertyValue*>(clone.get());
  ASSERT_NE(cloneValue, nullptr);
  EXPECT_EQ(cloneValue->QueryInterface(IAudioPlugin::kInterfaceID), static_cast<IAudioPlugin*>(slot.plugin));
  // One reference belongs to the original value and one to the clone. The raw pointer in the
  // fixture adds none.
  EXPECT_EQ(cloneValue->GetPlugin()->GetRefCount(), 2);
  EXPECT_FALSE(slot.value->IsEqual(*clone));
  // Even a value compared with itself is unequal, so equality cannot be used to find out whether a
  // slot holds the same plug-in.
  EXPECT_FALSE(slot.value->IsEqual(*slot.value));

  // Dropping the original must leave the plug-in working for the clone, which still reads its name
  // below.
  slot.value.reset();
  EXPECT_EQ(slot.destroyed.load(), 0);
  EXPECT_EQ(cloneValue->GetPluginName(), Corvel::Core::CCharString("Test Plug-In"));
  clone.reset();
  EXPECT_EQ(slot.destroyed.load(), 1);
}

// The last copy may be dropped on another thread (the audio thread); the plug-in goes with it.
TEST(CAudioPluginPropertyValueTest, LastCopyReleasedOnAnotherThreadDeletesThePlugin)
{
  SlotFixture slot;
  std::unique_ptr<Corvel::DataModel::Objects::IDynamicPropertyValue> clones[4];
  for (auto& clone : clones)
    clone.reset(slot.value->Clone());
  // The original goes before the threads start. The four clones then hold the last references, so
  // the deletion is bound to happen on one of the threads.
  slot.value.reset();
  std::thread threads[4];
  for (int i = 0; i < 4; ++i)
    threads[i] = std::thread([&clones, i] { clones[i].reset(); });
  // The counter may be read only after all threads are joined. A result of 1 shows that the racing
  // releases deleted the plug-in once, neither twice nor not at all.
  for (auto& thread : threads)
    thread.join();
  EXPECT_EQ(slot.destroyed.load(), 1);
}

TEST(CAudioPluginPropertyValueTest, LoadWithoutSampleRateWaitsForInit)
{
  std::atomic<int> destroyed{0};
  CTestAudioPlugin* const plugin = new CTestAudioPlugin(2, 2, &destroyed);
  CTestPluginPropertyValue value;
  // A new value has a sample rate of 0, so Load keeps the plug-in without setting it up, and the
  // first Init makes up for it.
  value.Load(plugin);
  EXPECT_EQ(plugin->GetTestProcessor().GetInitCount(), 0);
  value.Init(HostSettings());
  EXPECT_EQ(plugin->GetTestProcessor().GetInitCount(), 1);
}

TEST(CAudioPluginPropertyValueTest, MetadataMapperAdaptsTheHostSettings)
{
  // The prototype and the factory are declared before the value, so they are still there when the
  // value is destroyed.
  Corvel::Audio::DSP::CAutoAudioIOMapper prototype(2, 2);
  Corvel::Audio::DSP::CAutoAudioIOMappingFactory metadata(&prototype);
  std::atomic<int> destroyed{0};
  CTestAudioPlugin* const plugin = new CTestAudioPlugin(2, 2, &destroyed);
  CTestPluginPropertyValue value;
  value.ConnectMetadata(metadata);
  ASSERT_NE(value.GetInitConfig(), nullptr);
  // A proposal of 1 in / 2 out always becomes 2/2.
  value.Init(HostSettings(1, 2));
  value.Load(plugin);
  EXPECT_EQ(plugin->GetTestProcessor().GetSetup().mInputs, 2);
  EXPECT_EQ(plugin->GetTestProcessor().GetSetup().mOutputs, 2);

  value.DisconnectMetadata();
  EXPECT_EQ(value.GetInitConfig(), nullptr);
  // A dictionary without "AudioInitConfig" leaves no mapper.
  class CNothing : public Corvel::Runtime::INamedObjectsFactory
  {
  public:
    void* CreateNamedObject(char const*, char const*) override { return nullptr; }
  } nothing;
  // The factory answers null for every name, so connecting it ends in the same state as being
  // disconnected.
  value.ConnectMetadata(nothing);
  EXPECT_EQ(value.GetInitConfig(), nullptr);
}

TEST(CAudioPluginPropertyValueTest, DecimalTextIsPlainDigits)
{
  EXPECT_EQ(Corvel::Audio::PluginHost::ToDecimalText(0u), Corvel::Core::CCharString("0"));
  // The largest 32-bit unsigned number. Converted through a signed int it would come out as -1.
  EXPECT_EQ(Corvel::Audio::PluginHost::ToDecimalText(4294967295u), Corvel::Core::CCharString("4294967295"));
}

} // namespace
