/*
 * Drives invisible buttons, a toggle switch and a drop-down list with synthetic mouse and key
 * events and checks what reaches the bound action or parameter. A test builds the widget on a
 * local action or parameter, mostly hosts it in SHosted, and presses and releases at (2, 2). The
 * parameter's log then gives the value and the number of gestures begun and ended. Only the first
 * test draws, to show that the canvas stays white.
 */
#include "Corvel/DataModel/GUIWidgets/CGUIInvisibleControls.h"

#include <gtest/gtest.h>

#include "Corvel/DataModel/Objects/CAction.h"
#include "DataModel/GUIWidgets/ParamWidgetTestSupport.h"

namespace CGUIInvisibleControlsTestUnit {
namespace {

using Corvel::DataModel::GUIWidgets::CGUIInvisibleActionButton;
using Corvel::DataModel::GUIWidgets::CGUIInvisibleParamButton;
using Corvel::DataModel::GUIWidgets::CGUIInvisibleParamDropDownList;
using Corvel::DataModel::GUIWidgets::CGUIInvisibleParamToggleSwitch;
using Corvel::DataModel::Objects::CAction;
using Corvel::DataModel::Objects::kParamTypeInteger;
using namespace ParamWidgetTestSupport;

namespace PushableWidget = Corvel::DataModel::GUIWidgets::PushableWidget;

// The target of the action's command. mCount tells one execution from none or from two.
struct SRuns
{
  void Run() { ++mCount; }
  int mCount = 0;
};

// The events go straight to the widget's mouse target without a hit test first, so this also
// serves widgets whose size was never set.
void Click(Corvel::GUI::ILightWidget& widget)
{
  widget.GetMouseTarget()->OnLeftButtonDown(CInputEvent(C2DPoint(2, 2)));
  widget.GetMouseTarget()->OnLeftButtonUp(CInputEvent(C2DPoint(2, 2)));
}

TEST(InvisibleControls, AreasHitInsideTheirSizeOnlyAndDrawNothing)
{
  SRuns runs;
  Corvel::Core::TCommand<SRuns> command(&runs, &SRuns::Run);
  CAction action(&command, 0);
  CGUIInvisibleActionButton button(&action);
  struct SCase
  {
    C2DSize mSize;
    C2DSize mStored;
    bool mHits;
  };
  // A negative side is stored as 0, so -5 x 10 becomes 0 x 10. An area with a side of 0 holds no
  // point, not even its own corner (0, 0).
  SCase const cases[] = {{C2DSize(10, 10), C2DSize(10, 10), true},
                         {C2DSize(0, 10), C2DSize(0, 10), false},
                         {C2DSize(10, 0), C2DSize(10, 0), false},
                         {C2DSize(-5, 10), C2DSize(0, 10), false}};
  for (SCase const& c : cases)
  {
    button.SetSize(c.mSize);
    EXPECT_EQ(c.mStored, button.GetSize()) << c.mSize.mWidth << " x " << c.mSize.mHeight;
    EXPECT_EQ(c.mHits, button.HitTest(C2DPoint(0, 0))) << c.mSize.mWidth << " x " << c.mSize.mHeight;
  }
  button.SetSize(C2DSize(10, 10));
  // The right edge is exclusive: a width of 10 covers columns 0 to 9, so x 10 misses although y 5
  // is inside.
  EXPECT_FALSE(button.HitTest(C2DPoint(10, 5)));
  EXPECT_TRUE(button.IsTransparent());
  SCanvas canvas(C2DSize(10, 10));
  button.GetGraphics()->Draw(*canvas.mSurface, nullptr);
  EXPECT_TRUE(SameColour(CColor(255, 255, 255), canvas.At(5, 5)));
}

TEST(InvisibleControls, ActionButtonFollowsItsActionsEnabledState)
{
  SRuns runs;
  Corvel::Core::TCommand<SRuns> command(&runs, &SRuns::Run);
  CAction action(&command, 0);
  // The action is disabled before the button exists, so the first checks cover the state taken
  // over at the start and not a change event.
  action.Enable(false);
  CGUIInvisibleActionButton button(&action);
  button.SetSize(C2DSize(10, 10));
  SHosted hosted(button);
  EXPECT_FALSE(button.IsEnabled());
  EXPECT_EQ(PushableWidget::kDisabled, button.GetPushableState().GetValue());
  action.Enable(true);
  EXPECT_TRUE(button.IsEnabled());
  Click(button);
  EXPECT_EQ(1, runs.mCount);
}

TEST(InvisibleControls, ParamButtonCyclesThroughTheTypesPositions)
{
  struct SCase
  {
    char const* mName;
    bool mLoop;
    double mValues[4];
  };
  // Four clicks from 0 in the range 0..3 give 1, 2, 3 and then either wrap to 0 or stay at 3.
  SCase const cases[] = {{"loop", true, {1.0, 2.0, 3.0, 0.0}}, {"no loop", false, {1.0, 2.0, 3.0, 3.0}}};
  for (SCase const& c : cases)
  {
    // A new parameter for each case, so the second case starts from 0 again and not from where the
    // first one ended.
    SLoggedParam param(0.0, 3.0, 0.0, 0.0, kParamTypeInteger);
    CGUIInvisibleParamButton button(&param.mParam);
    button.SetSize(C2DSize(10, 10));
    SHosted hosted(button);
    button.SetLoop(c.mLoop);
    for (double value : c.mValues)
    {
      Click(button);
      EXPECT_DOUBLE_EQ(value, param.Value()) << c.mName;
    }
  }
}

TEST(InvisibleControls, ParamButtonOnARealParameterWithoutPositionsNeverSteps)
{
  SLoggedParam param(0.0, 1.0, 0.5);
  CGUIInvisibleParamButton button(&param.mParam);
  SHosted hosted(button);
  Click(button);
  EXPECT_DOUBLE_EQ(0.5, param.Value());
  // The click still opens and closes one gesture, although the value stays at 0.5.
  EXPECT_EQ(1, param.Begins());
  EXPECT_EQ(1, param.Ends());
}

TEST(InvisibleControls, ToggleSwitchHoldsTheMaximumWhilePushed)
{
  SLoggedParam param(-1.0, 1.0, -1.0);
  CGUIInvisibleParamToggleSwitch toggle(&param.mParam);
  SHosted hosted(toggle);
  hosted.Mouse().OnLeftButtonDown(CInputEvent(C2DPoint(2, 2)));
  EXPECT_DOUBLE_EQ(1.0, param.Value());
  EXPECT_EQ(PushableWidget::kPushed, toggle.GetWidgetState().GetValue());
  hosted.Mouse().OnLeftButtonUp(CInputEvent(C2DPoint(2, 2)));
  EXPECT_DOUBLE_EQ(-1.0, param.Value());
  // The release happens over the widget, so the state falls back to mouse-over and not to normal.
  EXPECT_EQ(PushableWidget::kMouseOver, toggle.GetWidgetState().GetValue());
  EXPECT_EQ(1, param.Begins());
  EXPECT_EQ(1, param.Ends());
}

TEST(InvisibleControls, MenuButtonWithoutHostShowsNothingAndStepsByKeys)
{
  SLoggedParam param(0.0, 2.0, 0.0, 1.0, kParamTypeInteger);
  CGUIInvisibleParamDropDownList menu(&param.mParam);
  menu.SetSize(C2DSize(10, 10));
  CorvelTest::CEventLog log;
  log.Watch(menu.GetAction().GetExecutingChangedEvent(), "executing");
  Click(menu);
  // One click changes the executing state twice, so it does not stay on when no menu can be shown.
  EXPECT_EQ(2, log.Count("executing"));
  EXPECT_DOUBLE_EQ(0.0, param.Value());
  menu.GetKeyboardTarget()->OnKeyDown(CKeyEvent(8));
  menu.GetKeyboardTarget()->OnKeyUp(CKeyEvent(8));
  EXPECT_DOUBLE_EQ(1.0, param.Value());
  menu.GetMouseTarget()->OnRightButtonDown(CInputEvent(C2DPoint(2, 2)));
  EXPECT_DOUBLE_EQ(1.0, param.Value());
  EXPECT_EQ(2, param.Ends());
}

} // namespace
} // namespace CGUIInvisibleControlsTestUnit
