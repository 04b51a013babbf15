/*
 * These tests drive the parameter collection against a fake plug-in that acts as its controller.
 * Host edits go in through SetValue and must reach both the controller and the collection's array
 * of normalized values, while plug-in edits come in through the component handler and must end in
 * the same array. Plain values such as decibels are used on the host side and 0 to 1 on the
 * plug-in side. The handler is reference counted and can outlive the collection, so the tests
 * detach it before the collection goes away.
 */
#include "Corvel/Audio/VST3Host/CVST3HostParamsAdapter.h"

#include <gtest/gtest.h>

#include <memory>

#include "Audio/VST3Host/FakeVST3Plugin.h"
#include "Corvel/Audio/VST3Host/CVST3ComponentHandler.h"
#include "Corvel/Core/TCommand.h"

namespace {

using namespace Corvel::Audio::VST3Host;
using Steinberg::Vst::ParameterInfo;
using VST3Test::CFakeVST3Plugin;

// Counts the notifications of one event provider.
class CCounter
{
public:
  // The event must outlive the counter. The tests declare the counter after the collection, so it
  // is destroyed first.
  explicit CCounter(Corvel::Core::IEventProvider& event) : mEvent(event), mCommand(this, &CCounter::Count)
  {
    mEvent.AddListener(&mCommand);
  }
  ~CCounter()
  {
    // The command is a member, so it has to leave the event before it is destroyed, or the event
    // would keep a dangling pointer.
    Corvel::Core::ICommand* command = &mCommand;
    mEvent.RemoveListener(command, false);
  }
  void Count() { ++mCount; }
  int mCount = 0;

private:
  Corvel::Core::IEventProvider& mEvent;
  Corvel::Core::TCommand<CCounter> mCommand;
};

class VST3ParamsTest : public ::testing::Test
{
protected:
  VST3ParamsTest()
  {
    // The last argument is normalized: 0.5 of the range -24 to 24 gives a default of 0 dB.
    mPlugin.AddParam(10, "Gain", 0, ParameterInfo::kCanAutomate, -24.0, 24.0, 0.5);
    mPlugin.AddParam(11, "Mode", 5, 0, 0.0, 5.0, 0.0);
    mPlugin.AddParam(12, "Switch", 1, ParameterInfo::kCanAutomate, 0.0, 1.0, 0.0);
    mPlugin.AddParam(13, "Meter", 0, ParameterInfo::kIsReadOnly, 0.0, 1.0, 0.0);
  }

  // As a fixture member it outlives the collections and handlers that the test bodies create on
  // it.
  CFakeVST3Plugin mPlugin;
};

TEST_F(VST3ParamsTest, ExposesUpToTheLastAutomatableParameterWithTypesFromStepCounts)
{
  CVST3HostParamsAdapter params(&mPlugin);
  EXPECT_EQ(4, params.GetParamCount());
  // The non-automatable "Mode" between automatable ones is exposed; the trailing "Meter" is not.
  ASSERT_EQ(3, params.GetCount());
  // A step count of 0 gives a real, 1 a boolean and 5 an integer.
  const struct
  {
    int mIndex;
    char const* mName;
    Corvel::DataModel::Objects::EParamType mType;
  } rows[] = {{0, "Gain", Corvel::DataModel::Objects::kParamTypeReal},
              {1, "Mode", Corvel::DataModel::Objects::kParamTypeInteger},
              {2, "Switch", Corvel::DataModel::Objects::kParamTypeBoolean}};
  for (auto const& row : rows)
  {
    auto const& info = params.GetItem(row.mIndex).GetInfo();
    EXPECT_STREQ(row.mName, info.GetName()) << row.mName;
    EXPECT_EQ(row.mType, info.GetType()) << row.mName;
    EXPECT_STREQ("dB", info.GetUnit()) << row.mName;
  }
  EXPECT_EQ(0, params.FindIndexByID(10));
  EXPECT_EQ(-1, params.FindIndexByID(11));  // not automatable
  // This lookup also finds parameters that are not automatable, and its index is the one
  // GetNormalizedValue takes.
  EXPECT_EQ(1, params.FindParamIndexByID(11));
  EXPECT_EQ(-1, params.FindIndexByID(99));
}

TEST_F(VST3ParamsTest, ValuesRangesAndTextsGoThroughTheController)
{
  CVST3HostParamsAdapter params(&mPlugin);
  auto& gain = params.GetItem(0);
  auto const& info = gain.GetInfo();
  EXPECT_DOUBLE_EQ(-24.0, info.GetMin());
  EXPECT_DOUBLE_EQ(24.0, info.GetMax());
  EXPECT_DOUBLE_EQ(0.0, info.GetDefault());
  EXPECT_DOUBLE_EQ(0.0, gain.GetValue());
  // (12 + 24) / 48 = 0.75, and back again 0.25 * 48 - 24 = -12.
  EXPECT_DOUBLE_EQ(0.75, info.GetPositionMapper().ValueToPosition(12.0));
  EXPECT_DOUBLE_EQ(-12.0, info.GetPositionMapper().PositionToValue(0.25));

  char* text = nullptr;
  info.GetValueToText().ToText(text, 6.0);
  EXPECT_STREQ("6.0 dB", text);
  // ToText hands over an array that the caller must free.
  delete[] text;
  double value = 0.0;
  EXPECT_TRUE(info.GetValueToText().TextToValue("-6", value));
  EXPECT_DOUBLE_EQ(-6.0, value);
  EXPECT_FALSE(info.GetValueToText().TextToValue("loud", value));
}

TEST_F(VST3ParamsTest, SetValueReachesControllerAndValueArrayOnceAndOnlyOnChange)
{
  CVST3HostParamsAdapter params(&mPlugin);
  auto& gain = params.GetItem(0);
  CCounter changed(gain.GetValueChangedEvent());
  gain.SetValue(0.0);  // the controller's value already
  EXPECT_EQ(0, changed.mCount);
  gain.SetValue(12.0);
  EXPECT_EQ(1, changed.mCount);
  EXPECT_DOUBLE_EQ(0.75, mPlugin.FindParam(10)->mNormalized);
  EXPECT_DOUBLE_EQ(0.75, params.GetNormalizedValue(0));
  EXPECT_DOUBLE_EQ(12.0, gain.GetValue());
}

TEST_F(VST3ParamsTest, PerformEditDuringHostSetValueFiresOnce)
{
  CVST3HostParamsAdapter params(&mPlugin);
  CVST3ComponentHandler* handler = new CVST3ComponentHandler(&params);
  // The plug-in reports the host's own edit back from inside setParamNormalized.
  mPlugin.mOnSetParam = [handler](Steinberg::Vst::ParamID id, double value) { handler->performEdit(id, value); };
  CCounter changed(params.GetItem(0).GetValueChangedEvent());
  // -12 dB is 0.25 normalized. The callback re-enters the handler with that value before SetValue
  // returns, and the two paths together may fire only one event.
  params.GetItem(0).SetValue(-12.0);
  EXPECT_EQ(1, changed.mCount);
  // The callback captures the raw handler pointer, which must not be used after the release below.
  mPlugin.mOnSetParam = nullptr;

  // An edit of the plug-in's own fires once and lands in the value array.
  handler->performEdit(10, 0.1);
  // The counter is cumulative: one event from the host's edit and one from the plug-in's.
  EXPECT_EQ(2, changed.mCount);
  EXPECT_DOUBLE_EQ(0.1, params.GetNormalizedValue(0));
  // A non-automatable parameter's value is stored without an event; unknown identifiers are ignored.
  EXPECT_EQ(Steinberg::kResultOk, handler->performEdit(11, 0.4));
  EXPECT_DOUBLE_EQ(0.4, params.GetNormalizedValue(1));
  EXPECT_EQ(Steinberg::kResultOk, handler->performEdit(77, 0.4));
  handler->Detach();
  handler->release();
}

TEST_F(VST3ParamsTest, GesturesFireOnceAndEndWithoutBeginFiresNothing)
{
  CVST3HostParamsAdapter params(&mPlugin);
  CVST3ComponentHandler* handler = new CVST3ComponentHandler(&params);
  auto& gain = params.GetItem(0);
  CCounter begun(gain.GetBeginCaptureEvent());
  CCounter ended(gain.GetEndCaptureEvent());
  handler->endEdit(10);
  EXPECT_EQ(0, ended.mCount);
  handler->beginEdit(10);
  // A repeated begin does not nest, so the first end already finishes the gesture.
  handler->beginEdit(10);
  EXPECT_EQ(1, begun.mCount);
  EXPECT_TRUE(gain.IsCaptured());
  handler->endEdit(10);
  handler->endEdit(10);
  EXPECT_EQ(1, ended.mCount);
  EXPECT_FALSE(gain.IsCaptured());
  handler->beginEdit(11);  // not exposed: ignored
  handler->Detach();
  handler->release();
}

TEST_F(VST3ParamsTest, HandlerAnswersOnlyItsInterfacesAndCountsReferences)
{
  CVST3HostParamsAdapter params(&mPlugin);
  CVST3ComponentHandler* handler = new CVST3ComponentHandler(&params);
  void* obj = nullptr;
  EXPECT_EQ(Steinberg::kResultOk, handler->queryInterface(Steinberg::Vst::IComponentHandler2::iid, &obj));
  EXPECT_EQ(static_cast<Steinberg::Vst::IComponentHandler2*>(handler), obj);
  EXPECT_EQ(Steinberg::kResultOk, handler->queryInterface(Steinberg::Vst::IUnitHandler::iid, &obj));
  EXPECT_EQ(Steinberg::kResultOk, handler->queryInterface(Steinberg::FUnknown::iid, &obj));
  EXPECT_EQ(Steinberg::kNoInterface, handler->queryInterface(Steinberg::Vst::IMidiMapping::iid, &obj));
  // A refused query clears the pointer left by the previous one and adds no reference.
  EXPECT_EQ(nullptr, obj);
  EXPECT_EQ(Steinberg::kNotImplemented, handler->requestOpenEditor("editor"));
  EXPECT_EQ(Steinberg::kResultOk, handler->restartComponent(1));
  // The creator's reference plus three successful queries make four, so this release leaves three.
  EXPECT_EQ(3u, handler->release());
  handler->release();
  handler->release();
  handler->Detach();
  EXPECT_EQ(0u, handler->release());
}

TEST_F(VST3ParamsTest, LatePerformEditAfterUnloadingDoesNothing)
{
  CVST3ComponentHandler* handler = nullptr;
  {
    CVST3HostParamsAdapter params(&mPlugin);
    handler = new CVST3ComponentHandler(&params);
    // The count is now two, so the release inside the block leaves the handler alive after the
    // collection is destroyed.
    handler->addRef();  // the plug-in keeps its own reference
    params.Detach();
    handler->Detach();
    EXPECT_DOUBLE_EQ(0.0, params.GetItem(0).GetValue());
    params.GetItem(0).SetValue(12.0);  // no controller: nothing
    // 12 dB would have been 0.75; the controller still holds its initial 0.5.
    EXPECT_DOUBLE_EQ(0.5, mPlugin.FindParam(10)->mNormalized);
    handler->release();
  }
  // The collection is gone; the plug-in's late calls reach nothing.
  EXPECT_EQ(Steinberg::kResultOk, handler->performEdit(10, 0.9));
  EXPECT_EQ(Steinberg::kResultOk, handler->beginEdit(10));
  EXPECT_EQ(Steinberg::kResultOk, handler->endEdit(10));
  EXPECT_EQ(1, mPlugin.mRefCount.load());
  handler->release();
}

TEST(VST3ParamsWithoutController, HasNoParameters)
{
  // A null controller is accepted and gives an empty collection.
  CVST3HostParamsAdapter params(nullptr);
  EXPECT_EQ(0, params.GetCount());
  EXPECT_EQ(0, params.GetParamCount());
}

} // namespace
