/*
 * Exercises two-way bindings between doubles and live objects: MIDI CC settings, an enable flag, a
 * plain value and capture parameters. A test writes through the binding or changes the object
 * directly, then compares the other side or the event log. Further tests look a binding up by name
 * in a skin model and mirror gestures between linked parameters. Bound objects are declared before
 * their bindings, so they are destroyed after them.
 */
#include "Corvel/Audio/Plugin/GUI/SetupValueBindings.h"

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "AppEngine/ModelTestSupport.h"
#include "Corvel/AppEngine/CSkinModel.h"
#include "Corvel/Audio/Plugin/CMIDICCSetting.h"
#include "Corvel/DataModel/Objects/CMultipleCaptureParamLink.h"
#include "DataModel/GUIWidgets/FineEditTestSupport.h"
#include "DataModel/ParamTestSupport.h"

namespace SetupValueBindingsTestUnit {
namespace {

using namespace Corvel;
using namespace Corvel::Audio::Plugin;
using AppEngine::Testing::CRecordingLog;
using DataModel::Objects::CCaptureParam;
using ParamLog = FineEditTestSupport::TCaptureLog<double>;

class CEnableFlag : public Core::IEnable
{
public:
  bool IsEnabled() override { return mOn; }
  Core::IEventProvider& GetEnableChangedEvent() override { return mEvent; }
  void Enable(bool on) override
  {
    // An unchanged state fires no event, so the log in the test below holds one entry per real
    // change.
    if (on == mOn)
      return;
    mOn = on;
    mEvent.Notify();
  }
  bool mOn = false;
  Core::CEventProvider mEvent;
};

TEST(SetupValueBindings, WritesConvertTowardZeroAndFlagsAsNonZero)
{
  CMIDICCSetting setting;
  std::unique_ptr<CMIDICCIntBinding> channel(BindChannel(setting, MakeSetupInfo(1, 0, 16, 0)));
  std::unique_ptr<CMIDICCFlagBinding> midi(BindMidiEnabled(setting, MakeSetupInfo(0, 0, 1, 0)));
  std::unique_ptr<CMIDICCIntBinding> curve(BindCurve(setting, MakeSetupInfo(1, 0, 12, 6)));
  // Truncation turns 7.9 into 7, where rounding would give 8. The read-back is the stored 7.0, not
  // the 7.9 that was written.
  channel->SetValue(7.9);
  EXPECT_EQ(7, setting.GetChannel());
  EXPECT_DOUBLE_EQ(7.0, channel->GetValue());
  // The integer conversion would make 0.5 a 0, but a flag counts any non-zero value as on and then
  // reads back as exactly 1.
  midi->SetValue(0.5);
  EXPECT_TRUE(setting.IsMidiEnabled());
  EXPECT_DOUBLE_EQ(1.0, midi->GetValue());
  setting.SetCurve(12);
  EXPECT_DOUBLE_EQ(12.0, curve->GetValue());
}

TEST(SetupValueBindings, FollowTheObjectsEventsAndReadTheDefaultWhenUnbound)
{
  CMIDICCSetting setting;
  setting.SetNumber(10);
  std::unique_ptr<CMIDICCIntBinding> number(BindNumber(setting, MakeSetupInfo(1, 0, 127, 65)));
  // The log is attached after the number was set to 10, so its first entry is the 20.
  ParamLog log(*number);
  setting.SetNumber(20);
  setting.SetNumber(20);  // unchanged: no event
  EXPECT_EQ(log.mLog, (std::vector<std::string>{"value:20"}));
  // Once disconnected, the binding no longer reads the setting's 20 but falls back to the 65 given
  // as the last argument of MakeSetupInfo.
  number->Disconnect();
  EXPECT_DOUBLE_EQ(65.0, number->GetValue());

  CEnableFlag flag;
  std::unique_ptr<CEnableBinding> enable(BindEnable(flag));
  ParamLog enableLog(*enable);
  enable->SetValue(1.0);
  EXPECT_TRUE(flag.mOn);
  // This change bypasses the binding and must still reach its listeners as "value:0".
  flag.Enable(false);
  EXPECT_EQ(enableLog.mLog, (std::vector<std::string>{"value:1", "value:0"}));

  Core::TValue<double, Core::CEventProvider> rate(20.0);
  std::unique_ptr<CDoubleValueBinding> rateBinding(BindValue(rate, MakeSetupInfo(2, 1, 500, 20)));
  rateBinding->SetValue(42.5);
  EXPECT_DOUBLE_EQ(42.5, rate.GetValue());

  CCaptureParam master;
  CorvelTest::SetUpParam(master, DataModel::Objects::kParamTypeInteger, 0, 12, 6, 6);
  CCaptureParamBinding masterBinding(&master, &CCaptureParam::GetValue, &CCaptureParam::SetValue, nullptr, nullptr,
                                     &master.GetValueChangedEvent());
  masterBinding.SetValue(3.0);
  EXPECT_DOUBLE_EQ(3.0, master.GetValue());
}

TEST(SetupValueBindings, OneBeginAndOneEndPerGesture)
{
  CMIDICCSetting setting;
  std::unique_ptr<CMIDICCIntBinding> channel(BindChannel(setting, MakeSetupInfo(1, 0, 16, 0)));
  ParamLog log(*channel);
  channel->BeginCapture();
  // A begin during a running gesture and a surplus end add no entries, so the four calls leave one
  // pair.
  channel->BeginCapture();
  EXPECT_TRUE(channel->IsCaptured());
  channel->EndCapture();
  channel->EndCapture();
  EXPECT_EQ(log.mLog, (std::vector<std::string>{"begin", "end"}));
}

TEST(SetupValueBindings, LookUpReportsMissingNamesAndWrongKinds)
{
  CMIDICCSetting setting;
  CRecordingLog log;
  AppEngine::Testing::CManualTimers timers;
  AppEngine::CSkinModel model(&timers, nullptr, &log);
  CMIDICCFlagBinding* midi = BindMidiEnabled(setting, MakeSetupInfo(0, 0, 1, 0));
  ASSERT_TRUE(model.AddParamWrapper("midiEnabled", midi, nullptr, 1));
  ASSERT_TRUE(model.AddConstParamWrapper("message", BindChannel(setting, MakeSetupInfo(1, 0, 16, 0)), nullptr, 1));

  // The last argument selects error reporting: "nothing" is looked up with true and with false,
  // yet one error is expected for it.
  EXPECT_EQ(midi, FindSetupParam(model, "midiEnabled", true));
  EXPECT_EQ(nullptr, FindSetupParam(model, "nothing", true));
  EXPECT_EQ(nullptr, FindSetupParam(model, "nothing", false));
  EXPECT_EQ(nullptr, FindSetupParam(model, "message", true));
  std::vector<std::string> const expected{"nothing: Unknown identifier (object does not exist).",
                                          "message: Unknown parameter identifier (wrong object type)."};
  EXPECT_EQ(expected, log.Errors());
}

TEST(SetupValueBindings, MultipleLinkMirrorsGestures)
{
  CCaptureParam a, b;
  CorvelTest::SetUpParam(a, DataModel::Objects::kParamTypeBoolean, 0, 1, 0);
  CorvelTest::SetUpParam(b, DataModel::Objects::kParamTypeBoolean, 0, 1, 0);
  DataModel::Objects::CMultipleCaptureParamLink link;
  // Both parameters are source and destination, so the link runs both ways, and the logs would
  // show a gesture echoed back as an extra "begin".
  for (CCaptureParam* p : {&a, &b})
  {
    link.AddSource(p);
    link.AddDestination(p);
  }
  link.Enable(true);
  ParamLog logB(b);
  a.BeginCapture();
  EXPECT_TRUE(b.IsCaptured());
  a.EndCapture();
  EXPECT_FALSE(b.IsCaptured());
  EXPECT_EQ(logB.mLog, (std::vector<std::string>{"begin", "end"}));

  // A gesture already running on b is not begun again.
  logB.mLog.clear();
  b.BeginCapture();
  a.BeginCapture();
  EXPECT_EQ(logB.mLog, (std::vector<std::string>{"begin"}));
  // Ending the gesture on a also releases b, although b's own gesture was begun first and
  // b.EndCapture is not called.
  a.EndCapture();
  EXPECT_FALSE(b.IsCaptured());
}

} // namespace
} // namespace SetupValueBindingsTestUnit
