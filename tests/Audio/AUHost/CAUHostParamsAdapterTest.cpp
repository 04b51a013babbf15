/*
 * Checks how a CAUAudioProcessor presents a unit's parameters: their descriptions and texts, their
 * values, and the events for changes and captures. A change made through an adapter, the processor
 * or the unit's own view does not reach the listeners at once but is delivered by the main run
 * loop, which the tests turn by hand with RunLoopPass. A manual clock controls the least interval
 * between two value events. The fixture keeps one probe for each kind of event and counts what
 * arrives.
 */
#include <atomic>
#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "Audio/AUHost/Support/TestAudioUnit.h"
#include "Corvel/Audio/AUHost/CAUAudioProcessor.h"
#include "Corvel/Core/ICommand.h"
#include "Corvel/DataModel/Objects/CLinearPositionMapper.h"
#include "Corvel/DataModel/Objects/CLogPositionMapper.h"
#include "Platform/CoreFoundation/CFRunLoop.h"
#include "Support/ThreadTime.h"

namespace CAUHostParamsAdapterTestUnit {
namespace {

using namespace Corvel::Audio;
using Corvel::Audio::AUHost::CAUAudioProcessor;
using Corvel::Audio::AUHost::CAUHostParamAdapter;
using namespace CorvelTest::AUHostTest;

// Calls a function on each notification.
class CProbe : public Corvel::Core::ICommand
{
public:
  explicit CProbe(std::function<void()> action = nullptr) : mAction(std::move(action)) {}
  // Counts and notes the thread before it runs the action, so the action already sees its own
  // notification counted.
  void Execute() override
  {
    ++mCount;
    mThreads.push_back(std::this_thread::get_id());
    if (mAction)
      mAction();
  }
  int mCount = 0;
  std::vector<std::thread::id> mThreads;
  std::function<void()> mAction;
};

// Makes a single pass. Tests that need everything delivered repeat it until the result is no
// longer above 0.
int RunLoopPass()
{
  return Platform::CoreFoundation::RunLoopRunOnePass(kCFRunLoopDefaultMode);
}

TestParameter Param(char const* name, UInt32 unit = kAudioUnitParameterUnit_Generic, float minimum = 0.0f,
                    float maximum = 1.0f, float defaultValue = 0.0f)
{
  TestParameter parameter;
  parameter.mName = name;
  parameter.mUnit = unit;
  parameter.mMin = minimum;
  parameter.mMax = maximum;
  parameter.mDefault = defaultValue;
  return parameter;
}

// A processor over a test unit, with the main run loop driven by hand on a manual clock.
class AUParamsTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    CFRunLoopGetMain();
    // From here time stands at 1000 seconds and moves only when a test advances it, so the
    // interval checks do not depend on the speed of the machine.
    Platform::CoreFoundation::SetManualClock(true, 1000.0);
  }
  void TearDown() override
  {
    // The processor goes first and the passes after it use up what is still queued, so no event is
    // left for the next test. The probes are members and are still alive at this point. The clock
    // is switched back last.
    mProcessor.reset();
    while (RunLoopPass() > 0) {
    }
    Platform::CoreFoundation::SetManualClock(false);
  }
  void Open(TestUnitSetup const& setup)
  {
    mSetup = setup;
    AudioUnit unit = OpenTestUnit(mSetup);
    ASSERT_NE(nullptr, unit);
    mProcessor.reset(new CAUAudioProcessor(unit));
  }
  void Open(std::vector<TestParameter> const& parameters, bool conversion = false)
  {
    TestUnitSetup setup;
    setup.mPairs = {{2, 2}};
    setup.mParameters = parameters;
    setup.mStringConversion = conversion;
    Open(setup);
  }
  CAUHostParamAdapter& Adapter(int index) { return mProcessor->GetParamsAdapter().GetAdapter(index); }
  CTestAudioUnit& Unit() { return TestUnitOf(mProcessor->GetUnit()); }
  // ToText hands over an array that the caller must delete. A null result is shown as text, so the
  // comparison fails readably rather than building a string from null.
  std::string Text(int index, double value)
  {
    char* text = nullptr;
    Adapter(index).GetInfo().GetValueToText().ToText(text, value);
    std::string result = text ? text : "(null)";
    delete[] text;
    return result;
  }
  // The adapter's events keep pointers to probes that belong to the fixture; Unlisten takes the
  // same three off again.
  void Listen(int index)
  {
    Adapter(index).GetValueChangedEvent().AddListener(&mValue);
    Adapter(index).GetBeginCaptureEvent().AddListener(&mBegin);
    Adapter(index).GetEndCaptureEvent().AddListener(&mEnd);
  }
  void Unlisten(int index)
  {
    Corvel::Core::ICommand* value = &mValue;
    Corvel::Core::ICommand* begin = &mBegin;
    Corvel::Core::ICommand* end = &mEnd;
    Adapter(index).GetValueChangedEvent().RemoveListener(value, false);
    Adapter(index).GetBeginCaptureEvent().RemoveListener(begin, false);
    Adapter(index).GetEndCaptureEvent().RemoveListener(end, false);
  }

  TestUnitSetup mSetup;
  std::unique_ptr<CAUAudioProcessor> mProcessor;
  CProbe mValue;
  CProbe mBegin;
  CProbe mEnd;
};

TEST_F(AUParamsTest, OneCaptureForEachParameterWithItsDescription)
{
  // The logarithmic flag decides the mapper: this parameter gets a logarithmic one, while the
  // first, without the flag, gets a linear one.
  TestParameter log = Param("Frequency", kAudioUnitParameterUnit_Hertz, 20.0f, 20000.0f, 1000.0f);
  log.mLogarithmic = true;
  Open({Param("Gain", kAudioUnitParameterUnit_Decibels, -60.0f, 12.0f, -6.0f), log});
  ASSERT_EQ(2, mProcessor->GetParams().GetCount());
  auto const& info = mProcessor->GetParams().GetItem(0).GetInfo();
  EXPECT_STREQ("Gain", info.GetName());
  EXPECT_STREQ("dB", info.GetUnit());
  EXPECT_EQ(-60.0, info.GetMin());
  EXPECT_EQ(12.0, info.GetMax());
  EXPECT_EQ(-6.0, info.GetDefault());
  EXPECT_EQ(-6.0, mProcessor->GetParams().GetItem(0).GetValue());
  EXPECT_EQ(Corvel::DataModel::Objects::kParamTypeReal, info.GetType());
  EXPECT_NE(nullptr, dynamic_cast<Corvel::DataModel::Objects::CLinearPositionMapper const*>(&info.GetPositionMapper()));
  EXPECT_NE(nullptr, dynamic_cast<Corvel::DataModel::Objects::CLogPositionMapper const*>(
                       &mProcessor->GetParams().GetItem(1).GetInfo().GetPositionMapper()));
  EXPECT_TRUE(Adapter(0).HasListener());
}

// A unit with as many parameters as a hosted unit may have attaches one listener per parameter in time that
// grows linearly (each listener is found, indexed and disposed of in constant time), and its events still
// reach only their own parameter's adapter. One more parameter than the bound attaches none.
TEST_F(AUParamsTest, TheMostParametersAllowedAttachQuicklyAndOneMoreIsRefused)
{
  const std::vector<TestParameter> parameters(static_cast<size_t>(Corvel::Audio::AUHost::kMaxParams), Param("p"));
  const double start = CorvelTest::ThreadCPUSeconds();
  Open(parameters);
  // Well under a second of CPU in a Release build; the bound leaves room for sanitizers (a listener search
  // over all listeners took minutes here).
  EXPECT_LT(CorvelTest::ThreadCPUSeconds() - start, 30.0);
  ASSERT_EQ(Corvel::Audio::AUHost::kMaxParams, mProcessor->GetParams().GetCount());
  // Only adapter 40000 has a listener while its neighbour changes as well, so a count of 1 shows
  // that events do not cross over. The index requires kMaxParams to be greater than 40000.
  Listen(40000);
  Adapter(40000).SetValue(0.5);
  Adapter(39999).SetValue(0.25);
  while (RunLoopPass() > 0) {
  }
  EXPECT_EQ(1, mValue.mCount);
  mProcessor.reset();

  TestUnitSetup setup;
  setup.mPairs = {{2, 2}};
  setup.mParameters.assign(static_cast<size_t>(Corvel::Audio::AUHost::kMaxParams) + 1, Param("p"));
  AudioUnit unit = OpenTestUnit(setup);
  ASSERT_NE(nullptr, unit);
  // The unit itself reports the full count, so the empty list below is the processor's refusal and
  // not a missing answer from the unit.
  EXPECT_EQ(static_cast<UInt32>(Corvel::Audio::AUHost::kMaxParams) + 1, Corvel::Audio::AUHost::GetParameterCount(unit));
  mSetup = setup;
  mProcessor.reset(new CAUAudioProcessor(unit));
  EXPECT_EQ(0, mProcessor->GetParams().GetCount());
}

TEST_F(AUParamsTest, UnitTexts)
{
  struct Row
  {
    UInt32 unit;
    char const* text;
  };
  const Row rows[] = {{24, "ms"},    {7, ""},     {26, "widgets"}, {0, ""},   {3, "%"},     {16, "%"},
                      {4, "s"},      {5, "Samps"}, {6, "Degr."},   {15, "Degr."}, {8, "Hz"}, {9, "Cents"},
                      {20, "Cents"}, {10, "S-T"}, {11, "MIDI"},    {12, "MIDI"}, {13, "dB"}, {14, "Gain"},
                      {17, "Gain"},  {18, "L/R"}, {19, "Mtrs"},    {21, "8ve"},  {22, "BPM"}, {23, "Beats"},
                      {25, "Ratio"}, {27, ""},    {2, ""}};
  std::vector<TestParameter> parameters;
  for (Row const& row : rows) {
    parameters.push_back(Param("p", row.unit));
    // Each parameter carries the custom name, but only the row with unit 26 may show it.
    parameters.back().mUnitName = "widgets";
  }
  Open(parameters);
  for (size_t i = 0; i < sizeof rows / sizeof rows[0]; ++i) {
    char const* unit = mProcessor->GetParams().GetItem(static_cast<int>(i)).GetInfo().GetUnit();
    // A null unit text and an empty one are treated as equal.
    EXPECT_STREQ(rows[i].text, unit ? unit : "") << "unit " << rows[i].unit;
  }
  // The argument is a position in the table above and not a unit number: 14 is the row with unit
  // 11, 26 the row with unit 2 and 0 the row with unit 24.
  auto type = [&](int index) { return mProcessor->GetParams().GetItem(index).GetInfo().GetType(); };
  EXPECT_EQ(Corvel::DataModel::Objects::kParamTypeInteger, type(14));  // MIDI note
  EXPECT_EQ(Corvel::DataModel::Objects::kParamTypeBoolean, type(26));
  EXPECT_EQ(Corvel::DataModel::Objects::kParamTypeReal, type(0));
}

TEST_F(AUParamsTest, NamesFromTheFixedFieldAreCutTo52Characters)
{
  // Sixty characters do not fit the fixed field, so the first parameter loses eight of them, while
  // the one with a CoreFoundation name keeps all sixty.
  const std::string sixty(60, 'n');
  TestParameter plain = Param(sixty.c_str());
  TestParameter cf = Param(sixty.c_str());
  cf.mCFName = true;
  Open({plain, cf});
  EXPECT_EQ(std::string(52, 'n'), mProcessor->GetParams().GetItem(0).GetInfo().GetName());
  EXPECT_EQ(sixty, mProcessor->GetParams().GetItem(1).GetInfo().GetName());
}

TEST_F(AUParamsTest, IndexedValuesShowTheirStrings)
{
  TestParameter indexed = Param("Mode", kAudioUnitParameterUnit_Indexed, 0.0f, 2.0f);
  indexed.mValueStrings = {"Low", "Mid", "High"};
  // Run once with the unit's own string conversion and once without. The value strings apply in
  // both cases; the difference shows for values that have no string.
  for (bool conversion : {true, false}) {
    Open({indexed}, conversion);
    EXPECT_EQ(Corvel::DataModel::Objects::kParamTypeInteger, mProcessor->GetParams().GetItem(0).GetInfo().GetType());
    // The value is cut toward zero to get its index: 1.7 gives 1 and -0.5 gives 0, where rounding
    // would have chosen High for the first. 3.0 lies past the three strings and falls back to a
    // number.
    EXPECT_EQ("Mid", Text(0, 1.7));
    EXPECT_EQ("Low", Text(0, -0.5));
    EXPECT_EQ(conversion ? "3u" : "3", Text(0, 3.0));
    // No string for values that have no index, and no undefined conversion on the way.
    for (double odd : {std::numeric_limits<double>::quiet_NaN(), 1e300, -1e300,
                       std::numeric_limits<double>::infinity()}) {
      const std::string text = Text(0, odd);
      EXPECT_TRUE(text != "Low" && text != "Mid" && text != "High") << odd;
    }
    double value = 0.0;
    // The unit's conversion reads its own notation with the trailing u; without it the text is
    // read as a plain number.
    EXPECT_TRUE(mProcessor->GetParams().GetItem(0).GetInfo().GetValueToText().TextToValue(conversion ? "1.5u" : "2",
                                                                                         value));
    EXPECT_EQ(conversion ? 1.5 : 2.0, value);
  }
}

TEST_F(AUParamsTest, UpdateReplacesTheMapper)
{
  TestParameter log = Param("Frequency", kAudioUnitParameterUnit_Hertz, 20.0f, 20000.0f, 1000.0f);
  log.mLogarithmic = true;
  Open({log});
  auto& info = Adapter(0).GetParamInfo();
  // Used only before Update, since the mapper it points to is replaced there.
  auto const* before = &info.GetPositionMapper();
  EXPECT_NE(nullptr, dynamic_cast<Corvel::DataModel::Objects::CLogPositionMapper const*>(before));
  // Changes the flag in the setup that the open unit is using. The adapter cannot notice this by
  // itself, so Update has to ask the unit again.
  const_cast<TestUnitSetup&>(Unit().Setup()).mParameters[0].mLogarithmic = false;
  info.Update();
  EXPECT_NE(nullptr, dynamic_cast<Corvel::DataModel::Objects::CLinearPositionMapper const*>(&info.GetPositionMapper()));
}

TEST_F(AUParamsTest, SettingTheCurrentValueDoesNothing)
{
  Open({Param("Gain", kAudioUnitParameterUnit_LinearGain, 0.0f, 2.0f, 1.0f)});
  Listen(0);
  Adapter(0).SetValue(1.0);
  // The unit stores single precision, where neighbouring values near 1 are about 1e-7 apart, so
  // the added 1e-12 vanishes and no event may follow.
  Adapter(0).SetValue(1.0 + 1e-12);  // the same value in the unit's precision
  RunLoopPass();
  EXPECT_EQ(0, mValue.mCount);
  Adapter(0).SetValue(0.25);
  EXPECT_EQ(0, mValue.mCount) << "delivered on the main run loop";
  RunLoopPass();
  EXPECT_EQ(1, mValue.mCount);
  EXPECT_EQ(0.25, Adapter(0).GetValue());
  Unlisten(0);
}

TEST_F(AUParamsTest, GesturesFromTheHostSideSendEachEdgeOnce)
{
  Open({Param("Gain")});
  Listen(0);
  // An end without a begin sends nothing, nor does a second begin or a second end.
  Adapter(0).EndCapture();
  Adapter(0).BeginCapture();
  Adapter(0).BeginCapture();
  EXPECT_TRUE(Adapter(0).IsCaptured());
  RunLoopPass();
  EXPECT_EQ(1, mBegin.mCount);
  EXPECT_EQ(0, mEnd.mCount);
  Adapter(0).EndCapture();
  Adapter(0).EndCapture();
  RunLoopPass();
  EXPECT_EQ(1, mEnd.mCount);
  EXPECT_FALSE(Adapter(0).IsCaptured());
  Unlisten(0);
}

TEST_F(AUParamsTest, AGestureInTheUnitsViewArrivesOnTheMainThread)
{
  Open({Param("Gain"), Param("Other")});
  bool capturedDuringValue = false;
  // Reads the flag while the value event is being delivered, which shows that the event lies
  // between the begin and the end of the capture.
  mValue.mAction = [&] { capturedDuringValue = Adapter(0).IsCaptured(); };
  Listen(0);
  // Stands for a begin, three values and an end made in the unit's view. Nothing arrives before
  // the pass, not even the captured flag. The three values then merge into one event, and the
  // adapter reads the last, 0.5.
  Unit().ViewGesture(0, {0.3f, 0.4f, 0.5f});
  EXPECT_EQ(0, mBegin.mCount + mValue.mCount + mEnd.mCount);
  EXPECT_FALSE(Adapter(0).IsCaptured());
  RunLoopPass();
  EXPECT_EQ(1, mBegin.mCount);
  EXPECT_EQ(1, mValue.mCount);
  EXPECT_EQ(1, mEnd.mCount);
  EXPECT_TRUE(capturedDuringValue);
  EXPECT_FALSE(Adapter(0).IsCaptured());
  EXPECT_EQ(std::this_thread::get_id(), mValue.mThreads[0]);
  EXPECT_EQ(0.5, Adapter(0).GetValue());
  Unlisten(0);
}

TEST_F(AUParamsTest, ChangesBeforeOneRunLoopPassGiveOneValueEvent)
{
  Open({Param("Gain", kAudioUnitParameterUnit_Generic, 0.0f, 200.0f)});
  Listen(0);
  // A hundred changes before the pass are merged into one event; listeners read the newest value
  // and do not see those in between.
  for (int i = 1; i <= 100; ++i)
    Adapter(0).SetValue(i);
  RunLoopPass();
  EXPECT_EQ(1, mValue.mCount);
  // The processor's SetParamValue takes the same road.
  Platform::CoreFoundation::AdvanceManualClock(1.0);
  for (int i = 101; i <= 200; ++i)
    mProcessor->SetParamValue(0, i);
  EXPECT_EQ(1, mValue.mCount);
  RunLoopPass();
  EXPECT_EQ(2, mValue.mCount);
  EXPECT_EQ(200.0, Adapter(0).GetValue());
  mProcessor->SetParamValue(1, 3.0);  // beyond the parameters: nothing
  Unlisten(0);
}

TEST_F(AUParamsTest, OneParametersChangesArriveAtMostOncePerInterval)
{
  Open({Param("Gain", kAudioUnitParameterUnit_Generic, 0.0f, 10.0f)});
  Listen(0);
  // The first change has no earlier one to wait for and is delivered in the next pass.
  Unit().ViewSetValue(0, 1.0f);
  RunLoopPass();
  EXPECT_EQ(1, mValue.mCount);
  // The begin goes through at once, but the value is too close to the previous one. The end is
  // held back with it, so that a listener never sees the capture close before its value.
  Unit().ViewGesture(0, {2.0f});
  RunLoopPass();
  EXPECT_EQ(1, mBegin.mCount);
  EXPECT_EQ(1, mValue.mCount) << "within the interval: the change waits";
  EXPECT_EQ(0, mEnd.mCount) << "events keep their order";
  // These 0.06 seconds are enough to pass the interval, so the waiting value and the end behind it
  // both arrive.
  Platform::CoreFoundation::AdvanceManualClock(0.06);
  RunLoopPass();
  EXPECT_EQ(2, mValue.mCount);
  EXPECT_EQ(1, mEnd.mCount);
  Unlisten(0);
}

TEST_F(AUParamsTest, DetachedAdaptersReadZeroAndIgnoreValues)
{
  Open({Param("Gain", kAudioUnitParameterUnit_Generic, 0.0f, 1.0f, 0.5f)});
  // From here the adapters no longer reach the unit: the value reads 0 and not the 0.5 it had, and
  // setting it has no effect.
  mProcessor->GetParamsAdapter().Detach();
  EXPECT_EQ(0.0, Adapter(0).GetValue());
  Adapter(0).SetValue(0.7);
  EXPECT_FALSE(Adapter(0).HasListener());
  double value = 0.0;
  EXPECT_FALSE(Adapter(0).GetInfo().GetValueToText().TextToValue("0.3", value));
  // Turning a value into text still works without the unit, with two decimals, while reading a
  // value from text fails.
  EXPECT_EQ("0.70", Text(0, 0.7));
}

// The captured flag is written by the capture operations on their thread and by the listener on the main
// thread.
class AUParamsThreadingTest : public AUParamsTest
{
};

TEST_F(AUParamsThreadingTest, CaptureFlagIsSharedSafelyBetweenThreads)
{
  Open({Param("Gain")});
  std::atomic<bool> done{false};
  // Makes 2000 gestures on a second thread while the main thread delivers their events, so both
  // sides write the flag at the same time.
  std::thread editor([&] {
    for (int i = 0; i < 2000; ++i) {
      Adapter(0).BeginCapture();
      Adapter(0).EndCapture();
    }
    done.store(true);
  });
  while (!done.load())
    RunLoopPass();
  // After the join no new event can be queued by that thread, so the passes that follow can empty
  // the queue.
  editor.join();
  while (RunLoopPass() > 0) {
  }
  // Which side wrote the flag last depends on the interleaving (a gesture the listener reported can make
  // the editor's own end a no-op); a gesture made once both sides are quiet settles it.
  Adapter(0).BeginCapture();
  Adapter(0).EndCapture();
  while (RunLoopPass() > 0) {
  }
  EXPECT_FALSE(Adapter(0).IsCaptured());
}

} // namespace
} // namespace CAUHostParamsAdapterTestUnit
