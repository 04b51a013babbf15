/*
 * Checks the shared base of the parameter widgets: two state objects that turn a widget's enabled,
 * hover, focus and pushed conditions into one number, and free functions for stepping, resetting,
 * picking film-strip frames and wiring input. The state tests drive a hosted widget through its
 * mouse target and setters, then read the value the state object derived from it. The stepping and
 * reset tests work on a real parameter through a control, so the result is read back from the
 * parameter and not from the control. Where order matters, an event log or a recording mouse part
 * captures the sequence in which notifications arrive.
 */
#include "Corvel/DataModel/GUIWidgets/CPushableWidgetState.h"

#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Corvel/DataModel/Controls/CParamControl.h"
#include "Corvel/DataModel/GUIWidgets/CInactiveWidgetState.h"
#include "Corvel/DataModel/GUIWidgets/ParamWidgetFunctions.h"
#include "DataModel/ParamTestSupport.h"
#include "GUI/LightWidgetTestSupport.h"

namespace ParamWidgetFoundationsTestUnit {
namespace {

using Corvel::DataModel::Controls::CParamControl;
using Corvel::DataModel::GUIWidgets::CInactiveWidgetState;
using Corvel::DataModel::GUIWidgets::CPushableWidgetState;
using Corvel::DataModel::Objects::CCaptureParam;
using Corvel::DataModel::Objects::kParamTypeInteger;
using Corvel::DataModel::Objects::kParamTypeReal;
using Corvel::GUI::IMouseEvent;
using CorvelTest::CEventLog;
using CorvelTest::SetUpParam;
using LightWidgetTestSupport::C2DPoint;
using LightWidgetTestSupport::C2DRectangle;
using LightWidgetTestSupport::CFixedMouseEvent;
using LightWidgetTestSupport::CTestHost;
using LightWidgetTestSupport::CTestInputManager;
using LightWidgetTestSupport::CTestWidget;

namespace PushableWidget = Corvel::DataModel::GUIWidgets::PushableWidget;
namespace InactiveWidget = Corvel::DataModel::GUIWidgets::InactiveWidget;
namespace ParamWidget = Corvel::DataModel::GUIWidgets::ParamWidget;

// A hosted widget with an input manager, so that focus works.
class WidgetStateTest : public ::testing::Test
{
protected:
  // The event point (1, 1) lies inside the 20 by 20 widget, so the same event serves for entering,
  // leaving and pressing.
  WidgetStateTest() : mWidget(C2DRectangle(0, 0, 20, 20)), mEvent(C2DPoint(1, 1), false, false, false)
  {
    mWidget.SetHost(&mHost, &mInput);
  }
  ~WidgetStateTest() override { mWidget.SetHost(nullptr, nullptr); }

  // Members are destroyed in reverse order, so the host and the input manager must stay declared
  // before the widget that is given pointers to them.
  CTestHost mHost;
  CTestInputManager mInput;
  CTestWidget mWidget;
  CFixedMouseEvent mEvent;
};

TEST_F(WidgetStateTest, PushableStateFollowsTheWidgetWithPushedBeforeHoverBeforeFocus)
{
  CPushableWidgetState state(&mWidget);
  EXPECT_EQ(PushableWidget::kNormal, state.GetValue());
  EXPECT_FALSE(state.IsPushed());

  // Conditions are added from weakest to strongest without removing the earlier ones, so each
  // check proves that the newer one wins over those still in force.
  mWidget.SetFocus(true);
  EXPECT_EQ(PushableWidget::kFocused, state.GetValue());
  mWidget.GetMouseTarget()->OnMouseEnter(mEvent);
  EXPECT_EQ(PushableWidget::kMouseOver, state.GetValue());  // hover shows before focus
  state.SetPushed(true);
  EXPECT_EQ(PushableWidget::kPushed, state.GetValue());

  // Disabled shows 0 even while pushed, and 4 again on enable without a new press.
  mWidget.SetEnabled(false);
  EXPECT_EQ(PushableWidget::kDisabled, state.GetValue());
  mWidget.SetEnabled(true);
  EXPECT_EQ(PushableWidget::kPushed, state.GetValue());

  // Releasing uncovers the conditions beneath in reverse: hover is still on, then focus, then
  // normal.
  state.SetPushed(false);
  EXPECT_EQ(PushableWidget::kMouseOver, state.GetValue());
  mWidget.GetMouseTarget()->OnMouseLeave(mEvent);
  EXPECT_EQ(PushableWidget::kFocused, state.GetValue());
  mWidget.SetFocus(false);
  EXPECT_EQ(PushableWidget::kNormal, state.GetValue());
}

TEST_F(WidgetStateTest, PushableStateIsComputedAtConstruction)
{
  // Disabling comes before the state object exists, so no later widget event can deliver this
  // value; the constructor has to work it out itself.
  mWidget.SetEnabled(false);
  CPushableWidgetState state(&mWidget);
  EXPECT_EQ(PushableWidget::kDisabled, state.GetValue());
}

TEST_F(WidgetStateTest, SetPushedFiresValueChangedBeforePushedChangedAndNothingWhenUnchanged)
{
  CPushableWidgetState state(&mWidget);
  CEventLog log;
  log.Watch(state.GetValueChangedEvent(), "value");
  log.Watch(state.mPushedChangedEvent, "pushed");

  state.SetPushed(false);
  EXPECT_TRUE(log.GetLog().empty());
  state.SetPushed(true);
  // The value comes first, so a listener to the pushed event already reads the new state value.
  EXPECT_EQ((std::vector<std::string>{"value", "pushed"}), log.GetLog());
  state.SetPushed(true);
  EXPECT_EQ(2u, log.GetLog().size());

  // Disabled: the value stays 0, so only the pushed-changed event fires.
  mWidget.SetEnabled(false);
  log.Clear();
  state.SetPushed(false);
  EXPECT_EQ((std::vector<std::string>{"pushed"}), log.GetLog());
  EXPECT_EQ(PushableWidget::kDisabled, state.GetValue());
}

TEST_F(WidgetStateTest, StatesStopListeningWhenDestroyed)
{
  {
    // Both objects die at the inner brace while the widget lives on, which is what makes the later
    // enable changes a test of their unsubscribing.
    CPushableWidgetState pushable(&mWidget);
    CInactiveWidgetState inactive(&mWidget);
  }
  // The widget's state event would reach freed states here.
  mWidget.SetEnabled(false);
  mWidget.SetEnabled(true);
  SUCCEED();
}

TEST_F(WidgetStateTest, InactiveStateIsActiveWhileEnabled)
{
  CInactiveWidgetState state(&mWidget);
  EXPECT_EQ(InactiveWidget::kActive, state.GetValue());
  // Hover and focus change the pushable state but must leave this one alone; only enabling counts.
  mWidget.GetMouseTarget()->OnMouseEnter(mEvent);
  mWidget.SetFocus(true);
  EXPECT_EQ(InactiveWidget::kActive, state.GetValue());
  mWidget.SetEnabled(false);
  EXPECT_EQ(InactiveWidget::kInactive, state.GetValue());
  mWidget.SetEnabled(true);
  EXPECT_EQ(InactiveWidget::kActive, state.GetValue());
}

TEST(ParamWidgetFoundations, StateImageSuffixes)
{
  // The index is the state value, so the order here must match the state constants, and
  // kStatesCount must not exceed these five entries or the loop reads past the table.
  char const* const pushable[] = {"_disabled", "", "_focus", "_hover", "_pushed"};
  for (int state = 0; state < PushableWidget::kStatesCount; ++state)
    EXPECT_STREQ(pushable[state], PushableWidget::GetStateSuffix(state)) << "state " << state;
  // A value just outside the range on either side yields a null pointer, so callers must check
  // before using the suffix as text.
  EXPECT_EQ(nullptr, PushableWidget::GetStateSuffix(5));
  EXPECT_EQ(nullptr, PushableWidget::GetStateSuffix(-1));
  EXPECT_STREQ("_disabled", InactiveWidget::GetStateSuffix(0));
  EXPECT_STREQ("", InactiveWidget::GetStateSuffix(1));
  EXPECT_EQ(nullptr, InactiveWidget::GetStateSuffix(2));
}

TEST(ParamWidgetFoundations, ResetModifierKeyIsControlOnlyForCtrl)
{
  struct SCase
  {
    char const* mText;
    int mKey;
  };
  // The match is exact and case-sensitive: "Ctrl" falls back to Alt just as "shift" and a missing
  // text do.
  SCase const cases[] = {{nullptr, IMouseEvent::kAltKey}, {"ctrl", IMouseEvent::kControlKey},
                         {"shift", IMouseEvent::kAltKey}, {"Ctrl", IMouseEvent::kAltKey},
                         {"", IMouseEvent::kAltKey},      {"alt", IMouseEvent::kAltKey}};
  for (SCase const& c : cases)
    EXPECT_EQ(c.mKey, ParamWidget::ReadResetModifierKey(c.mText)) << (c.mText ? c.mText : "(none)");
}

TEST(ParamWidgetFoundations, KeyAndWheelStepSizes)
{
  struct SCase
  {
    char const* mName;
    int mPositions;  // -1: continuous
    bool mFine;
    // For a continuous control, the number of plain steps that cover the whole range; the cases
    // with positions get their step from the position count.
    double mPixelRange;
    double mSteps;
    bool mPage;
    double mStartValue;
    double mValue;  // parameter 0..1 after the step
  };
  // Three positions lie 1 / (3 - 1) = 0.5 apart. Shift divides a step by 10, giving 0.05, and a
  // page multiplies it by 5, giving 5/60. With pixel range 100, two steps from 0.5 add 2/100. A
  // zero pixel range moves nothing. Results are clamped: 0.99 + 3/60 = 1.04 becomes 1, and 0.01 -
  // 5/60 becomes 0.
  SCase const cases[] = {
      {"3 positions", 3, false, 60.0, 1.0, false, 0.0, 0.5},
      {"3 positions, Shift", 3, true, 60.0, 1.0, false, 0.0, 0.05},
      {"3 positions, down from the top", 3, false, 60.0, -1.0, false, 1.0, 0.5},
      {"continuous", -1, false, 60.0, 1.0, false, 0.0, 1.0 / 60.0},
      {"continuous, Shift", -1, true, 60.0, 1.0, false, 0.0, 1.0 / 600.0},
      {"continuous, page", -1, false, 60.0, 1.0, true, 0.0, 5.0 / 60.0},
      {"continuous, pixel range 100", -1, false, 100.0, 2.0, false, 0.5, 0.52},
      {"continuous, pixel range 0", -1, false, 0.0, 1.0, false, 0.25, 0.25},
      {"continuous, limited to 1", -1, false, 60.0, 3.0, false, 0.99, 1.0},
      {"continuous, limited to 0", -1, false, 60.0, -1.0, true, 0.01, 0.0},
  };
  for (SCase const& c : cases)
  {
    CCaptureParam param;
    SetUpParam(param, kParamTypeReal, 0.0, 1.0, c.mStartValue);
    CParamControl control(&param);
    // Position count and fine mode must be set before the step, since StepPosition gets them only
    // through the control.
    control.SetPositionsCount(c.mPositions);
    control.SetFineMode(c.mFine);
    ParamWidget::StepPosition(control, c.mSteps, c.mPixelRange, c.mPage);
    EXPECT_NEAR(c.mValue, param.GetValue(), 1e-12) << c.mName;
  }
}

TEST(ParamWidgetFoundations, StepOnAnIntegerParameterOfThreePositions)
{
  CCaptureParam param;
  SetUpParam(param, kParamTypeInteger, 0.0, 2.0, 0.0);
  CParamControl control(&param);
  // No position count is set here: the integer range 0..2 itself gives three positions. The
  // increment is in normalized position, so 0.5 of the range moves the value from 0 to 1.
  EXPECT_DOUBLE_EQ(0.5, ParamWidget::GetStepIncrement(control, ParamWidget::kDefaultPixelRange));
  ParamWidget::StepPosition(control, 1.0, ParamWidget::kDefaultPixelRange, false);
  EXPECT_DOUBLE_EQ(1.0, param.GetValue());
}

TEST(ParamWidgetFoundations, FrameIndexFromPosition)
{
  struct SCase
  {
    int mFrames;
    double mPosition;
    int mFrame;
  };
  // The expected frames follow position * (frames - 1) rounded to nearest, halves up: 3 frames at
  // 0.25 give 0.5, so frame 1, while 0.24 gives 0.48, so frame 0. Position 2.0 is held at the last
  // frame, and zero frames or a NaN position give frame 0.
  SCase const cases[] = {{1, 0.0, 0},   {1, 0.7, 0},  {1, 1.0, 0},  {2, 0.0, 0},    {2, 0.49, 0},
                         {2, 0.5, 1},   {2, 1.0, 1},  {3, 0.24, 0}, {3, 0.25, 1},   {3, 0.75, 2},
                         {101, 0.5, 50}, {64, 1.0, 63}, {0, 0.5, 0},  {2, std::nan(""), 0}, {4, 2.0, 3}};
  for (SCase const& c : cases)
    EXPECT_EQ(c.mFrame, ParamWidget::FrameIndexFromPosition(c.mFrames, c.mPosition))
        << c.mFrames << " frames at " << c.mPosition;
}

TEST(ParamWidgetFoundations, ResetIsOneGesture)
{
  CCaptureParam param;
  // The value 7 differs from the default 4, so the reset causes a real change and a value event
  // between begin and end.
  SetUpParam(param, kParamTypeReal, 0.0, 10.0, 7.0, 4.0);
  CParamControl control(&param);
  CEventLog log;
  log.Watch(param.GetBeginCaptureEvent(), "begin");
  log.Watch(param.GetValueChangedEvent(), "value");
  log.Watch(param.GetEndCaptureEvent(), "end");
  ParamWidget::ResetToDefaultInGesture(control);
  EXPECT_EQ((std::vector<std::string>{"begin", "value", "end"}), log.GetLog());
  EXPECT_DOUBLE_EQ(4.0, param.GetValue());
  EXPECT_FALSE(control.IsCaptured());
}

// A mouse part that records what reaches it.
class CRecordingMousePart : public Corvel::GUI::CMouseTarget
{
public:
  CRecordingMousePart() : Corvel::GUI::CMouseTarget(nullptr) {}
  void OnLeftButtonDown(IMouseEvent const& event) override
  {
    // State and hover are sampled before the base class handles the press, so they show what the
    // widget had already updated on its own. mWidget must be set before the first press.
    mStates.push_back(mWidget->GetState().GetValue());
    mOver.push_back(mWidget->IsMouseOver());
    CMouseTarget::OnLeftButtonDown(event);
  }
  Corvel::GUI::CLightWidget* mWidget = nullptr;
  std::vector<int> mStates;
  std::vector<bool> mOver;
};

TEST_F(WidgetStateTest, AttachedPartsSeeTheUpdatedStateAndDetachStopsThem)
{
  CRecordingMousePart part;
  part.mWidget = &mWidget;
  ParamWidget::AttachInputParts(mWidget, &part, nullptr);
  EXPECT_TRUE(mWidget.GetAutoFocus());
  // No enter event was sent, yet the part must find the widget hovered: the widget updates its
  // state before passing the press on.
  mWidget.GetMouseTarget()->OnLeftButtonDown(mEvent);
  ASSERT_EQ(1u, part.mStates.size());
  EXPECT_TRUE(part.mOver[0]);
  EXPECT_EQ(Corvel::GUI::IWidgetBase::kMouseOver, part.mStates[0]);
  ParamWidget::DetachInputParts(mWidget);
  // The count staying at 1 shows that the press no longer reaches the part, which the test still
  // owns.
  mWidget.GetMouseTarget()->OnLeftButtonDown(mEvent);
  EXPECT_EQ(1u, part.mStates.size());

  ParamWidget::MakeDisplayOnly(mWidget);
  EXPECT_FALSE(mWidget.IsMouseSensitive());
}

TEST(ParamWidgetFoundations, ChangeSettingStoresOnlyADifferentValue)
{
  // The setting is passed by reference, and the result tells the caller whether it was changed.
  int stored = 3;
  EXPECT_FALSE(ParamWidget::ChangeSetting(stored, 3));
  EXPECT_TRUE(ParamWidget::ChangeSetting(stored, 4));
  EXPECT_EQ(4, stored);
}

} // namespace
} // namespace ParamWidgetFoundationsTestUnit
