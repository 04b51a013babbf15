/*
 * Registers the objects of a plug-in in a skin model and checks their names, descriptions, values
 * and notifications. Most tests call Register on the fixture's own model, change something on one
 * side, tick the skin's timer and compare the other side. Changes coming from the plug-in show up
 * after a tick, while writes to a MIDI setting object reach the setting at once. Four counters
 * stand for the listeners, so a test can tell which of them a change reached. A
 * CSkinModelExposure, where given, limits the objects to the names it holds.
 */
#include "Corvel/Audio/Plugin/GUI/PluginObjects.h"

#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <limits>
#include <memory>
#include <string>

#include "Audio/Plugin/GUI/Objects/PluginObjectsTestSupport.h"
#include "Corvel/AppEngine/CSkinModelExposure.h"
#include "Corvel/Core/IRefreshTime.h"
#include "Corvel/Core/TCommand.h"
#include "Corvel/Serialization/CMemDataObject.h"
#include "DataModel/TestListener.h"

namespace PluginObjectsTestUnit {
namespace {

using namespace PluginObjectsTest;
using Corvel::AppEngine::CSkinModelExposure;
using Corvel::Audio::Plugin::RegisterPluginObjects;
using Objects::ICaptureParam;
using Objects::IConstCaptureParam;

// Works on three inputs and one output with a MIDI controller, so valid numbers are 0 to 2 for
// inputs and 0 for outputs.
class PluginObjects : public ::testing::Test
{
protected:
  PluginObjects() : mPlugin(3, 1) {}

  // A null filter holds no name back; with an exposure, its names decide. Nothing is registered
  // until a test calls this, which leaves room to change parameter descriptions first.
  void Register(CSkinModelExposure const* filter)
  {
    RegisterPluginObjects(mPlugin.mConnections, mSkin.mModel, filter, &mFirst.mCommand, &mSecond.mCommand,
                          &mMIDIIn.mCommand, &mMIDIOut.mCommand, false);
  }

  // The plug-in side is declared first so that it is destroyed last, after the skin model whose
  // objects refer to it.
  CPluginSide mPlugin;
  CSkinSide mSkin;
  Counter mFirst, mSecond, mMIDIIn, mMIDIOut;
};

TEST_F(PluginObjects, ThreeInputsGiveThreeNumberedObjectsWithPauseSwitches)
{
  Register(nullptr);
  for (char const* name : {"dsp.input0", "dsp.input1", "dsp.input2", "dsp.input0.paused", "dsp.input2.paused",
                           "dsp.output0", "dsp.output0.paused", "dsp.input_curve0", "dsp.output_curve0.paused",
                           "dsp.input_string0", "dsp.output_string0", "dsp.sample_rate", "dsp.max_block_size",
                           "dsp.connected_inputs_count", "dsp.output_busses_count", "midi.last_message",
                           "midi.last_message.channel", "midi.input2.cc", "midi.output0.enabled"})
    EXPECT_TRUE(mSkin.Has(name)) << name;
  // Numbers start at 0, so input3 and output1 lie one past the end. The sample rate has no pause
  // switch, and the connections hold no private outputs or input surfaces.
  for (char const* name : {"dsp.input3", "dsp.input3.paused", "dsp.output1", "dsp.sample_rate.paused",
                           "dsp.private_output0", "dsp.input_surface0", "midi.input3.cc", "midi.output1.cc"})
    EXPECT_FALSE(mSkin.Has(name)) << name;
  ICaptureParam* const input = mSkin.Find<ICaptureParam>("dsp.input1");
  ASSERT_NE(input, nullptr);
  // The object carries the description of the plug-in's own parameter, which CPluginSide named by
  // its index.
  EXPECT_STREQ(input->GetInfo().GetName(), "In 1");
}

TEST_F(PluginObjects, TheExposureDecidesWhichObjectsExist)
{
  struct Row
  {
    // Whether dsp.input1 and its pause switch must exist once the referenced name has been
    // exposed.
    char const* referenced;
    bool input, paused;
  } const rows[] = {
      {"dsp.input1", true, false},
      // The exposure records every prefix of a name, so the switch brings its parameter.
      {"dsp.input1.paused", true, true},
      {"dsp.input2", false, false},
  };
  for (Row const& row : rows)
  {
    // Each row gets a new model; an object registered for an earlier row would otherwise satisfy
    // or spoil the next one.
    CSkinSide skin;
    CSkinModelExposure exposure;
    exposure.AddName(row.referenced);
    // The listeners are optional: registration also works with null for all four commands.
    RegisterPluginObjects(mPlugin.mConnections, skin.mModel, &exposure, nullptr, nullptr, nullptr, nullptr, false);
    EXPECT_EQ(skin.Has("dsp.input1"), row.input) << row.referenced;
    EXPECT_EQ(skin.Has("dsp.input1.paused"), row.paused) << row.referenced;
    EXPECT_FALSE(skin.Has("dsp.input0")) << row.referenced;
  }
}

TEST_F(PluginObjects, AnEmptyExposureCreatesOnlyTheLastMessage)
{
  CSkinModelExposure exposure;
  Register(&exposure);
  // The iterator is created for the caller, who has to delete it; the unique_ptr does so.
  std::unique_ptr<Corvel::Containers::IConstValueIterator<char const*>> names(
      mSkin.mModel.GetObjects().CreateNamesIterator());
  // Joining all names into one string checks the whole set at once, since an extra object would
  // lengthen it and a missing one would leave it empty.
  std::string seen;
  for (names->First(); !names->IsDone(); names->Next())
    seen += std::string(names->GetValue()) + ";";
  EXPECT_EQ(seen, "midi.last_message;");
  Corvel::Runtime::IDynamicObject* const lastMessage = mSkin.mModel.GetObjects().FindObject("midi.last_message");
  ASSERT_NE(lastMessage, nullptr);
  Corvel::Core::IRefreshTime* const refresh =
      Corvel::AppEngine::QueryInterface<Corvel::Core::IRefreshTime>(*lastMessage);
  ASSERT_NE(refresh, nullptr);
  EXPECT_EQ(refresh->GetRefreshTime(), 50);
}

TEST_F(PluginObjects, WithoutMIDIControllerThereIsNoMIDIObject)
{
  // With false the controller pointer in the connections stays null. The dsp objects must not
  // depend on it, hence the check of dsp.input0.
  CPluginSide plugin(1, 1, false);
  CSkinSide skin;
  RegisterPluginObjects(plugin.mConnections, skin.mModel, nullptr, nullptr, nullptr, nullptr, nullptr, false);
  EXPECT_TRUE(skin.Has("dsp.input0"));
  EXPECT_FALSE(skin.Has("midi.last_message"));
  EXPECT_FALSE(skin.Has("midi.input0.cc"));
}

TEST_F(PluginObjects, APausedOutputFreezesUntilResumed)
{
  Register(nullptr);
  IConstCaptureParam* const output = mSkin.Find<IConstCaptureParam>("dsp.output0");
  ICaptureParam* const paused = mSkin.Find<ICaptureParam>("dsp.output0.paused");
  ASSERT_NE(output, nullptr);
  ASSERT_NE(paused, nullptr);
  // Item gives the concrete parameter, which can be written; GetItem of the outputs offers just
  // the read-only interface.
  Objects::CCaptureParam& plugin = mPlugin.mOutputs.Item(0);
  plugin.SetValue(1.0);
  mSkin.mTimer.Tick();
  EXPECT_EQ(output->GetValue(), 1.0);
  // The switch itself takes effect immediately, with no tick between writing and reading it.
  paused->SetValue(1.0);
  EXPECT_EQ(paused->GetValue(), 1.0);
  // Attached after the first change was delivered, so the count covers the paused phase and the
  // resumption alone.
  CorvelTest::CCountingListener changed(output->GetValueChangedEvent());
  plugin.SetValue(2.0);
  plugin.SetValue(3.0);
  mSkin.mTimer.Tick();
  mSkin.mTimer.Tick();
  EXPECT_EQ(output->GetValue(), 1.0);
  EXPECT_EQ(changed.GetCount(), 0);
  // Resuming does not fetch the value by itself. The object still reads 1.0 until the next tick,
  // which delivers 3.0 in a single event; the 2.0 in between is never reported.
  paused->SetValue(0.0);
  EXPECT_EQ(output->GetValue(), 1.0);
  mSkin.mTimer.Tick();
  EXPECT_EQ(output->GetValue(), 3.0);
  EXPECT_EQ(changed.GetCount(), 1);
}

TEST_F(PluginObjects, ATwoStateInputNotifiesOnlyTheFirstListener)
{
  // The type is changed before registration, so it is already in place when the listeners are
  // attached.
  mPlugin.mInputs.Item(0).GetParamInfo().SetType(Objects::kParamTypeTwoState);
  Register(nullptr);
  mPlugin.mInputs.GetItem(0).SetValue(1.0);
  mSkin.mTimer.Tick();
  EXPECT_EQ(mFirst.mCount, 1);
  EXPECT_EQ(mSecond.mCount, 0);
  // Input 1 keeps its ordinary type and notifies both listeners: the first goes from 1 to 2, the
  // second from 0 to 1.
  mPlugin.mInputs.GetItem(1).SetValue(1.0);
  mSkin.mTimer.Tick();
  EXPECT_EQ(mFirst.mCount, 2);
  EXPECT_EQ(mSecond.mCount, 1);
  EXPECT_EQ(mMIDIIn.mCount, 0);
}

TEST_F(PluginObjects, MIDISettingObjectsReachTheirListenersAndTakeTheParameterDescription)
{
  Register(nullptr);
  ICaptureParam* const cc = mSkin.Find<ICaptureParam>("midi.input2.cc");
  ICaptureParam* const minimum = mSkin.Find<ICaptureParam>("midi.input0.min");
  ASSERT_NE(cc, nullptr);
  ASSERT_NE(minimum, nullptr);
  EXPECT_EQ(cc->GetInfo().GetDefault(), 65.0);
  EXPECT_STREQ(cc->GetInfo().GetName(), "In 2 CC");
  // Changes the setting behind the objects, so the new number 7 has to travel from the plug-in
  // side to the skin through a tick.
  mPlugin.mMIDI->GetInputMIDISettings().GetItem(2).SetNumber(7);
  mSkin.mTimer.Tick();
  EXPECT_EQ(cc->GetValue(), 7.0);
  // The limit objects borrow name, unit and range from the parameter they control, here "In 0" in
  // dB with a maximum of 10.
  EXPECT_STREQ(minimum->GetInfo().GetName(), "In 0 min");
  EXPECT_STREQ(minimum->GetInfo().GetUnit(), "dB");
  EXPECT_EQ(minimum->GetInfo().GetMax(), 10.0);
  // The five objects of a setting share its change event; without polling each reports the change.
  EXPECT_EQ(mMIDIIn.mCount, 5);
  EXPECT_EQ(mMIDIOut.mCount, 0);
  // The general listeners hear MIDI setting changes too, as often as the MIDI input listener does.
  EXPECT_EQ(mFirst.mCount, 5);
  EXPECT_EQ(mSecond.mCount, 5);
  ICaptureParam* const outputCC = mSkin.Find<ICaptureParam>("midi.output0.cc");
  ASSERT_NE(outputCC, nullptr);
  // The opposite direction needs no tick: the setting holds 9 and the output listener has run once
  // as soon as SetValue returns.
  outputCC->SetValue(9.0);
  EXPECT_EQ(mPlugin.mMIDI->GetOutputMIDISettings().GetItem(0).GetNumber(), 9);
  EXPECT_EQ(mMIDIOut.mCount, 1);
}

TEST_F(PluginObjects, MIDISettingWritesAreClampedSoThatTheStateLoadsAgain)
{
  Register(nullptr);
  double const inf = std::numeric_limits<double>::infinity();
  double const nan = std::numeric_limits<double>::quiet_NaN();
  ICaptureParam* const minimum = mSkin.Find<ICaptureParam>("midi.input0.min");
  ASSERT_NE(minimum, nullptr);
  // The expected limits are read from the object, so the rows for min and max follow the
  // parameter's range instead of repeating it.
  double const low = minimum->GetInfo().GetMin();
  double const high = minimum->GetInfo().GetMax();
  Plugin::IMIDICCSetting& input = mPlugin.mMIDI->GetInputMIDISettings().GetItem(0);
  Plugin::IMIDICCSetting& output = mPlugin.mMIDI->GetOutputMIDISettings().GetItem(0);
  // These readers widen channel and number to double, which lets the integer and the
  // floating-point fields share one column of the table.
  auto channel = [](Plugin::IMIDICCSetting& setting) { return static_cast<double>(setting.GetChannel()); };
  auto number = [](Plugin::IMIDICCSetting& setting) { return static_cast<double>(setting.GetNumber()); };
  auto lower = [](Plugin::IMIDICCSetting& setting) { return setting.GetMin(); };
  auto upper = [](Plugin::IMIDICCSetting& setting) { return setting.GetMax(); };
  // A row writes a value through the named object and states what the setting must then hold. For
  // example, channel 1000 becomes 16, number 5000 becomes 127 and a minimum of 1e9 becomes the
  // upper limit. NaN needs its own rows because comparisons with it are false: it ends at 127 for
  // the number and at the lower limit for the minimum.
  struct Row
  {
    char const* name;
    // A reference to the live setting, not a copy, so that field sees the value just written.
    Plugin::IMIDICCSetting& setting;
    std::function<double(Plugin::IMIDICCSetting&)> field;
    double written;
    double held;
  } const rows[] = {
      {"midi.input0.channel", input, channel, -5.0, 0.0},   {"midi.input0.channel", input, channel, 1000.0, 16.0},
      {"midi.input0.channel", input, channel, 3.0, 3.0},    {"midi.input0.cc", input, number, 1000.0, 127.0},
      {"midi.input0.cc", input, number, 5000.0, 127.0},     {"midi.input0.cc", input, number, -1.0, 0.0},
      {"midi.input0.cc", input, number, 1e300, 127.0},     {"midi.input0.cc", input, number, nan, 127.0},
      {"midi.output0.channel", output, channel, -inf, 0.0}, {"midi.input0.min", input, lower, 1e9, high},
      {"midi.input0.min", input, lower, -inf, low},         {"midi.input0.min", input, lower, nan, low},
      {"midi.input0.max", input, upper, inf, high},         {"midi.input0.max", input, upper, -1e9, low},
  };
  // The rows run in order on the same settings and leave their last values behind. The first input
  // setting ends with channel 3, number 127 and both limits at the lower bound, and that state is
  // then saved below.
  for (Row const& row : rows)
  {
    ICaptureParam* const object = mSkin.Find<ICaptureParam>(row.name);
    ASSERT_NE(object, nullptr) << row.name;
    object->SetValue(row.written);
    EXPECT_EQ(row.field(row.setting), row.held) << row.name << " " << row.written;
    EXPECT_EQ(object->GetValue(), row.held) << "read back: " << row.name << " " << row.written;
  }
  // Every setting saved after such writes loads again.
  for (auto* settings : {&mPlugin.mMIDI->GetInputMIDISettings(), &mPlugin.mMIDI->GetOutputMIDISettings()})
    for (int i = 0; i < settings->GetCount(); ++i)
    {
      // The round trip goes through memory: a setting built from the live one is serialized, then
      // a default one reads the data and must accept it and give the same channel.
      Corvel::Serialization::CMemDataObject saved;
      ASSERT_TRUE(Plugin::CMIDICCSetting(settings->GetItem(i)).Serialize(saved)) << i;
      Plugin::CMIDICCSetting loaded;
      EXPECT_TRUE(loaded.DeSerialize(saved)) << i;
      EXPECT_EQ(loaded.GetChannel(), settings->GetItem(i).GetChannel()) << i;
    }
}

TEST_F(PluginObjects, ValueDescriptionsWithAndWithoutProcessInformation)
{
  Register(nullptr);
  struct Row
  {
    char const* name;
    char const* label;
    // A double holds INT_MAX exactly, so counts and the sample rate, whose maximum is the largest
    // finite double, can be compared in one column.
    double maximum;
  } const rows[] = {
      {"dsp.connected_inputs_count", "Connected Audio Inputs", INT_MAX},
      {"dsp.connected_outputs_count", "Connected Audio Outputs", INT_MAX},
      {"dsp.input_busses_count", "Audio Input Busses", INT_MAX},
      {"dsp.output_busses_count", "Audio Output Busses", INT_MAX},
      {"dsp.sample_rate", "Sample Rate", 1.7976931348623157e308},
  };
  for (Row const& row : rows)
  {
    IConstCaptureParam* const value = mSkin.Find<IConstCaptureParam>(row.name);
    ASSERT_NE(value, nullptr) << row.name;
    EXPECT_STREQ(value->GetInfo().GetName(), row.label) << row.name;
    EXPECT_EQ(value->GetInfo().GetMax(), row.maximum) << row.name;
  }
  IConstCaptureParam* const sampleRate = mSkin.Find<IConstCaptureParam>("dsp.sample_rate");
  // The starting value is readable without a tick; the later change to 48000 is checked after one.
  EXPECT_EQ(sampleRate->GetValue(), 44100.0);
  mPlugin.mSampleRate.SetValue(48000.0);
  mSkin.mTimer.Tick();
  EXPECT_EQ(sampleRate->GetValue(), 48000.0);
}

} // namespace
} // namespace PluginObjectsTestUnit
