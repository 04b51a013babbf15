/*
 * Checks the wrappers that present MIDI assignment fields, received MIDI messages, a proxy's pause
 * state and plain values as parameters. Each test builds a small source object, creates wrappers
 * over it and compares values, infos and notification counts after writes to the wrapper or to the
 * source. Sources are declared before their wrappers, and wrappers before the counting listeners,
 * so destruction in reverse order removes the listeners first and the sources last.
 */
#include "Corvel/DataModel/Bindings/BindingInstances.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "Corvel/Core/TValue.h"
#include "Corvel/DataModel/Objects/CCaptureParam.h"
#include "DataModel/TestListener.h"
#include "System/ThreadTestSupport.h"

namespace BindingInstancesTestUnit {
namespace {

using namespace Corvel::DataModel::Bindings;
using Corvel::DataModel::Objects::CCaptureParam;
using Corvel::DataModel::Objects::CConstCaptureParamTimerProxy;
using Corvel::DataModel::Objects::CParamInfo;
using Corvel::DataModel::Objects::IConstParamInfo;
using CorvelTest::CCountingListener;

// An assignment whose setters notify only on a change, like the plug-in's.
class CSetting : public Corvel::Audio::Plugin::IMIDICCSetting
{
public:
  void SetMidiEnabled(bool enabled) override { Store(mEnabled, enabled); }
  bool IsMidiEnabled() const override { return mEnabled; }
  int GetType() const override { return mType; }
  void SetType(int type) override { Store(mType, type); }
  int GetChannel() const override { return mChannel; }
  void SetChannel(int channel) override { Store(mChannel, channel); }
  int GetNumber() const override { return mNumber; }
  void SetNumber(int number) override { Store(mNumber, number); }
  void SetAutomationEnabled(bool enabled) override { Store(mAutomation, enabled); }
  bool IsAutomationEnabled() const override { return mAutomation; }
  int GetCurve() const override { return mCurve; }
  void SetCurve(int curve) override { Store(mCurve, curve); }
  double GetMin() const override { return mMin; }
  void SetMin(double value) override { Store(mMin, value); }
  double GetMax() const override { return mMax; }
  void SetMax(double value) override { Store(mMax, value); }
  // One event serves all fields, so a listener learns that something changed but not which field.
  Corvel::Core::IEventProvider& GetChangedEvent() override { return mChanged; }

private:
  template <class T>
  void Store(T& field, T value)
  {
    // The notification counts in the tests depend on this: writing the value already held has to
    // stay silent.
    if (field == value)
      return;
    // Stored before the event fires, so a listener that reads the getter sees the new value.
    field = value;
    mChanged.Notify();
  }

  bool mEnabled = false;
  bool mAutomation = false;
  int mType = 0;
  // Has to differ from 5, because a test counts the notification caused by SetChannel(5).
  int mChannel = 1;
  int mNumber = 7;
  int mCurve = 0;
  double mMin = 0.0;
  double mMax = 1.0;
  Corvel::System::CMTEventProvider mChanged;
};

// A message whose fields are set directly by the test. Setting a field notifies nobody; the test
// fires mChanged itself. The changed and received events are the same provider.
class CMessage : public Corvel::Audio::Plugin::IConstMIDICCMessage
{
public:
  int GetChannel() const override { return mChannel; }
  int GetControllerNumber() const override { return mNumber; }
  int GetValue() const override { return 0; }
  Corvel::Core::IEventProvider& GetChangedEvent() const override { return mChanged; }
  Corvel::Core::IEventProvider& GetReceivedEvent() const override { return mChanged; }

  int mChannel = 0;
  int mNumber = 0;
  // Mutable because the const getters hand it out as a non-const reference.
  mutable Corvel::Core::CEventProvider mChanged;
};

// A range of -24 to 12 with a default of -6, three different numbers, so a test can tell a range
// end from the default.
CParamInfo GainInfo()
{
  return CParamInfo(Corvel::DataModel::Objects::kParamTypeReal, "Gain", "dB", "", nullptr, nullptr, -24.0, 12.0,
                    -6.0);
}

// ToText hands over an array that the caller frees with delete[], so the text is copied into the
// string first. A null result becomes an empty string.
std::string Text(IConstParamInfo const& info, double value)
{
  char* text = nullptr;
  info.GetValueToText().ToText(text, value);
  std::string const result = text != nullptr ? text : "";
  delete[] text;
  return result;
}

TEST(MIDIWrappers, ConvertWrittenValues)
{
  CSetting setting;
  std::unique_ptr<CMIDIIntWrapper> channel(CreateMIDIChannelWrapper(&setting, "Gain"));
  std::unique_ptr<CMIDIEnabledWrapper> enabled(CreateMIDIEnabledWrapper(&setting, "Gain"));
  // 3.9 arrives as 3: the fraction is cut off, not rounded.
  channel->SetValue(3.9);
  EXPECT_EQ(setting.GetChannel(), 3);
  // -0.5 is cut towards zero and gives 0, where a plain floor would give -1.
  channel->SetValue(-0.5);
  EXPECT_EQ(setting.GetChannel(), 0);
  // The switch point isn't 0.5: already 0.2 enables the assignment, and the wrapper then reads
  // back 1.0 rather than the 0.2 written.
  enabled->SetValue(0.2);
  EXPECT_TRUE(setting.IsMidiEnabled());
  EXPECT_DOUBLE_EQ(enabled->GetValue(), 1.0);
}

TEST(MIDIWrappers, OneChangeNotifiesEveryWrapperOfTheAssignment)
{
  CSetting setting;
  CParamInfo const info = GainInfo();
  std::unique_ptr<CMIDIIntWrapper> channel(CreateMIDIChannelWrapper(&setting, "Gain"));
  std::unique_ptr<CMIDIIntWrapper> number(CreateMIDINumberWrapper(&setting, "Gain"));
  std::unique_ptr<CMIDIRangeWrapper> low(CreateMIDIRangeWrapper(&setting, info, false));
  std::unique_ptr<CMIDIRangeWrapper> high(CreateMIDIRangeWrapper(&setting, info, true));
  std::unique_ptr<CMIDIEnabledWrapper> enabled(CreateMIDIEnabledWrapper(&setting, "Gain"));
  CCountingListener c1(channel->GetValueChangedEvent());
  CCountingListener c2(number->GetValueChangedEvent());
  CCountingListener c3(low->GetValueChangedEvent());
  CCountingListener c4(high->GetValueChangedEvent());
  CCountingListener c5(enabled->GetValueChangedEvent());
  // Only the channel changes, yet all five counters go to 1, since the wrappers share the
  // assignment's single event.
  setting.SetChannel(5);
  for (CCountingListener* counter : {&c1, &c2, &c3, &c4, &c5})
    EXPECT_EQ(counter->GetCount(), 1);
  // The channel is 5 already, so Store returns early and the count stays at 1; the wrapper adds no
  // notification of its own.
  channel->SetValue(5.0);
  EXPECT_EQ(c1.GetCount(), 1);
  // The last argument of CreateMIDIRangeWrapper picks the end: false gives "Gain min", true gives
  // "Gain max". The upper limit of 12 comes from the gain's own info.
  EXPECT_STREQ(low->GetInfo().GetName(), "Gain min");
  EXPECT_STREQ(high->GetInfo().GetName(), "Gain max");
  EXPECT_DOUBLE_EQ(high->GetInfo().GetMax(), 12.0);
}

TEST(MIDIWrappers, InfosOfTheTable)
{
  CSetting setting;
  CMessage message;
  std::unique_ptr<CMIDIIntWrapper> channel(CreateMIDIChannelWrapper(&setting, "Gain"));
  std::unique_ptr<CMIDIIntWrapper> number(CreateMIDINumberWrapper(&setting, "Gain"));
  std::unique_ptr<CMIDIEnabledWrapper> enabled(CreateMIDIEnabledWrapper(&setting, "Gain"));
  std::unique_ptr<CMIDIMessageWrapper> lastChannel(CreateMIDIMessageChannelWrapper(&message));
  // With true the channel range starts at 0, giving 0 to 16 with default 0 instead of 1 to 16 with
  // default 1.
  std::unique_ptr<CMIDIMessageWrapper> lastChannel0(CreateMIDIMessageChannelWrapper(&message, true));
  std::unique_ptr<CMIDIMessageWrapper> lastNumber(CreateMIDIMessageNumberWrapper(&message));
  // The rows hold references to infos that belong to the wrappers above, so those have to outlive
  // the table.
  struct SRow
  {
    char const* row;
    IConstParamInfo const& info;
    char const* name;
    double min, max, def;
  } const rows[] = {
      {"channel", channel->GetInfo(), "Gain Channel", 0, 16, 0},
      {"cc", number->GetInfo(), "Gain CC", 0, 127, 65},
      {"enabled", enabled->GetInfo(), "Gain Enabled", 0, 1, 0},
      {"last channel", lastChannel->GetInfo(), "Channel", 1, 16, 1},
      {"last channel from 0", lastChannel0->GetInfo(), "Channel", 0, 16, 0},
      {"last cc", lastNumber->GetInfo(), "CC", 0, 127, 0},
  };
  for (SRow const& row : rows)
  {
    // Adds the row's label to a failure message, as all rows share the same four checks.
    SCOPED_TRACE(row.row);
    EXPECT_STREQ(row.info.GetName(), row.name);
    EXPECT_DOUBLE_EQ(row.info.GetMin(), row.min);
    EXPECT_DOUBLE_EQ(row.info.GetMax(), row.max);
    EXPECT_DOUBLE_EQ(row.info.GetDefault(), row.def);
  }
  // Controller numbers are shown without decimals, so 64.4 reads "64".
  EXPECT_EQ(Text(number->GetInfo(), 64.4), "64");
  EXPECT_EQ(Text(enabled->GetInfo(), 1.0), "On");
  // The field is set before the event is fired by hand; the wrapper passes the event on once and
  // reads the new channel.
  message.mChannel = 9;
  CCountingListener changed(lastChannel->GetValueChangedEvent());
  message.mChanged.Notify();
  EXPECT_EQ(changed.GetCount(), 1);
  EXPECT_DOUBLE_EQ(lastChannel->GetValue(), 9.0);
}

TEST(MIDIWrappers, DialogRangeWrappers)
{
  CSetting setting;
  CParamInfo const info = GainInfo();
  std::unique_ptr<CMIDIRangeWrapper> pane(CreateMIDIDialogRangeWrapper(&setting, info, false, false));
  std::unique_ptr<CMIDIRangeWrapper> dialog(CreateMIDIDialogRangeWrapper(&setting, info, true, true));
  // The defaults are the two ends of the gain's range, not its own default of -6.
  EXPECT_DOUBLE_EQ(pane->GetInfo().GetDefault(), -24.0);
  EXPECT_DOUBLE_EQ(dialog->GetInfo().GetDefault(), 12.0);
  // No " min" is added here, unlike the name from CreateMIDIRangeWrapper.
  EXPECT_STREQ(pane->GetInfo().GetName(), "Gain");
  CCountingListener paneChanged(pane->GetValueChangedEvent());
  CCountingListener dialogChanged(dialog->GetValueChangedEvent());
  // Both writes count. The second can't come from the assignment, which stays silent for an equal
  // value, so this wrapper notifies by itself.
  pane->SetValue(0.0);
  pane->SetValue(0.0);
  EXPECT_EQ(paneChanged.GetCount(), 2);
  // Only real changes of the assignment: the second write holds the value already.
  dialog->SetValue(5.0);
  dialog->SetValue(5.0);
  EXPECT_EQ(dialogChanged.GetCount(), 1);
}

TEST(PauseSwitch, PausesItsProxyAndNotifiesEveryWrite)
{
  CCaptureParam source;
  ThreadTestSupport::FakeTimerProvider timer;
  // The proxy runs on a fake timer, so the result doesn't depend on real time.
  CConstCaptureParamTimerProxy proxy(&source, &timer);
  std::unique_ptr<TPauseSwitch<CConstCaptureParamTimerProxy>> pause(
      CreatePauseSwitch(&proxy, "dsp.output0.paused"));
  EXPECT_STREQ(pause->GetInfo().GetName(), "dsp.output0.paused");
  EXPECT_DOUBLE_EQ(pause->GetInfo().GetMax(), 1.0);
  CCountingListener changed(pause->GetValueChangedEvent());
  pause->SetValue(1.0);
  // Repeating the same value still notifies, which gives the count of 2.
  pause->SetValue(1.0);
  EXPECT_EQ(changed.GetCount(), 2);
  EXPECT_TRUE(proxy.IsPaused());
  EXPECT_DOUBLE_EQ(pause->GetValue(), 1.0);
  // Disconnecting cuts the switch off but doesn't resume the proxy: the switch reads 0 while the
  // proxy stays paused.
  pause->Disconnect();
  EXPECT_DOUBLE_EQ(pause->GetValue(), 0.0);
  EXPECT_TRUE(proxy.IsPaused());
}

TEST(ValueParams, FollowThePlainValueUntilDisconnected)
{
  Corvel::Core::TValue<int, Corvel::Core::CEventProvider> inputs(2);
  CParamInfo info(Corvel::DataModel::Objects::kParamTypeInteger, "dsp.connected_inputs_count", "", "", nullptr,
                  nullptr, 0.0, 8.0, 0.0);
  std::unique_ptr<CIntValueParam> param(CreateValueParam(&inputs, info));
  EXPECT_DOUBLE_EQ(param->GetValue(), 2.0);
  EXPECT_FALSE(param->IsCaptured());
  CCountingListener changed(param->GetValueChangedEvent());
  inputs.SetValue(1);
  EXPECT_EQ(changed.GetCount(), 1);
  EXPECT_DOUBLE_EQ(param->GetValue(), 1.0);
  // From here the change to 3 no longer reaches the listener, and the parameter reads 0.0 instead
  // of keeping its last value of 1.0.
  param->Disconnect();
  inputs.SetValue(3);
  EXPECT_EQ(changed.GetCount(), 1);
  EXPECT_DOUBLE_EQ(param->GetValue(), 0.0);

  // A double source selects the overload that returns a CDoubleValueParam, and the rate comes
  // through unchanged.
  Corvel::Core::TValue<double, Corvel::Core::CEventProvider> rate(48000.0);
  std::unique_ptr<CDoubleValueParam> sampleRate(CreateValueParam(&rate, CParamInfo()));
  EXPECT_DOUBLE_EQ(sampleRate->GetValue(), 48000.0);
}

} // namespace
} // namespace BindingInstancesTestUnit
