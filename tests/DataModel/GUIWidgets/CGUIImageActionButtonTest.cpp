/*
 * Checks when a push button bound to an action runs it, and which image state it shows on the way.
 * The fixture chains a counter, a command that calls it, an action holding the command and a
 * button on that action, so a run can be read as a count. Tests send events straight to the
 * button's mouse and keyboard targets, then read the pushable state, the count and the control's
 * capture. The order of the events is the gesture: enter, press, perhaps leave, release.
 */
#include "Corvel/DataModel/GUIWidgets/CGUIImageActionButton.h"

#include <gtest/gtest.h>

#include "Corvel/DataModel/Objects/CAction.h"
#include "GUI/LightWidgetTestSupport.h"

namespace CGUIImageActionButtonTestUnit {
namespace {

using namespace Corvel;
using Corvel::DataModel::GUIWidgets::CGUIImageActionButton;
using Corvel::DataModel::Objects::CAction;
using LightWidgetTestSupport::C2DPoint;
using LightWidgetTestSupport::C2DRectangle;
using LightWidgetTestSupport::CFixedMouseEvent;
using LightWidgetTestSupport::CTestHost;
using LightWidgetTestSupport::CTestInputManager;

namespace PushableWidget = Corvel::DataModel::GUIWidgets::PushableWidget;

// The smallest key event the button takes for Return: code 1, no character (-1), no modifiers and
// no native event behind it.
class CReturnKey : public GUI::IKeyEvent
{
public:
  GUI::INativeEvent* GetNativeEvent() const override { return nullptr; }
  int GetKeyCode() const override { return 1; }
  int GetCharacter() const override { return -1; }
  bool IsModifierKeyDown(int) const override { return false; }
  bool IsKeyEvent() const override { return true; }
};

struct SCounter
{
  void Count() { ++mRuns; }
  int mRuns = 0;
};

// A hosted button over a counting action; the pointer starts outside the button.
class ImageActionButtonTest : public ::testing::Test
{
protected:
  ImageActionButtonTest()
      : mCommand(&mCounter, &SCounter::Count), mAction(&mCommand, 0), mButton(&mAction),
        mAt(C2DPoint(2, 2), true, false, false)
  {
    mButton.SetHost(&mHost, &mInput);
  }
  // Detaches the button while host and input manager still exist.
  ~ImageActionButtonTest() override { mButton.SetHost(nullptr, nullptr); }

  GUI::IMouseTarget& Mouse() { return *mButton.GetMouseTarget(); }
  int State() { return mButton.GetPushableState().GetValue(); }
  int Runs() const { return mCounter.mRuns; }

  // Declaration order matters: the command points at the counter, the action at the command and
  // the button at the action. Destruction runs backwards, so the button goes before what it points
  // at.
  SCounter mCounter;
  Core::TCommand<SCounter> mCommand;
  CAction mAction;
  CTestHost mHost;
  CTestInputManager mInput;
  CGUIImageActionButton mButton;
  CFixedMouseEvent mAt;
};

TEST_F(ImageActionButtonTest, PressAndReleaseRunTheActionOnceOnTheRelease)
{
  Mouse().OnMouseEnter(mAt);
  Mouse().OnLeftButtonDown(mAt);
  EXPECT_EQ(State(), PushableWidget::kPushed);
  EXPECT_EQ(Runs(), 0);
  Mouse().OnLeftButtonUp(mAt);
  EXPECT_EQ(Runs(), 1);
  EXPECT_EQ(State(), PushableWidget::kMouseOver);
  EXPECT_FALSE(mButton.GetControl().IsCaptured());
}

TEST_F(ImageActionButtonTest, EachRunIsBracketedByTheControlsCapture)
{
  // One entry per run, holding whether the control was captured at that moment. Comparing with a
  // single true therefore checks both that there was one run and that it fell inside the capture.
  std::vector<bool> captured;
  struct SProbe
  {
    void Run() { mCaptured->push_back(mControl->IsCaptured()); }
    std::vector<bool>* mCaptured;
    DataModel::Controls::CActionControl* mControl;
  } probe{&captured, &mButton.GetControl()};
  Core::TCommand<SProbe> command(&probe, &SProbe::Run);
  mAction.SetCommand(&command, 0);
  Mouse().OnMouseEnter(mAt);
  Mouse().OnLeftButtonDown(mAt);
  Mouse().OnLeftButtonUp(mAt);
  EXPECT_EQ(captured, std::vector<bool>{true});
  EXPECT_FALSE(mButton.GetControl().IsCaptured());
  // The command is a local and dies before the fixture's action, so the action must let go of its
  // pointer here.
  mAction.SetCommand(nullptr, 0);
}

TEST_F(ImageActionButtonTest, DraggedOffAndReleasedOutsideRunsNothing)
{
  Mouse().OnMouseEnter(mAt);
  Mouse().OnLeftButtonDown(mAt);
  // Leaving takes the pushed state away although the button is still held, which is why the
  // release that follows finds nothing to run.
  Mouse().OnMouseLeave(mAt);
  EXPECT_EQ(State(), PushableWidget::kFocused) << "back to the image without the press";
  EXPECT_FALSE(mButton.GetPushableState().IsPushed());
  Mouse().OnLeftButtonUp(mAt);
  EXPECT_EQ(Runs(), 0);
  // The next entry without a press does not push it again.
  Mouse().OnMouseEnter(mAt);
  EXPECT_EQ(State(), PushableWidget::kMouseOver);
}

TEST_F(ImageActionButtonTest, LeftAndReEnteredDuringThePressShowsPushedAndRunsOnTheRelease)
{
  Mouse().OnMouseEnter(mAt);
  Mouse().OnLeftButtonDown(mAt);
  Mouse().OnMouseLeave(mAt);
  // Re-entering with the button still held pushes again, unlike an entry after the release.
  Mouse().OnMouseEnter(mAt);
  EXPECT_EQ(State(), PushableWidget::kPushed);
  Mouse().OnLeftButtonUp(mAt);
  EXPECT_EQ(Runs(), 1);
}

TEST_F(ImageActionButtonTest, ExecuteOnMouseDownRunsOnThePress)
{
  mButton.GetUserControl().SetExecuteOnMouseDown(true);
  Mouse().OnMouseEnter(mAt);
  Mouse().OnLeftButtonDown(mAt);
  EXPECT_EQ(Runs(), 1);
  Mouse().OnLeftButtonUp(mAt);
  EXPECT_EQ(Runs(), 1);
  EXPECT_EQ(State(), PushableWidget::kMouseOver);
}

TEST_F(ImageActionButtonTest, DoubleClickRunsTwiceWithEitherSetting)
{
  // The count reaches 2 by different routes. Run on release counts 0, 1, 2 over press, release and
  // double click; run on press counts 1, 1, 2. The double click runs the action by itself and
  // leaves nothing pushed, without a further release.
  for (bool onDown : {false, true})
  {
    mCounter.mRuns = 0;
    mButton.GetUserControl().SetExecuteOnMouseDown(onDown);
    Mouse().OnMouseEnter(mAt);
    Mouse().OnLeftButtonDown(mAt);
    Mouse().OnLeftButtonUp(mAt);
    Mouse().OnLeftDoubleClick(mAt);
    EXPECT_EQ(Runs(), 2) << "execute on mouse down " << onDown;
    EXPECT_FALSE(mButton.GetPushableState().IsPushed());
    // Leaves the button so that the second round starts with the pointer outside again.
    Mouse().OnMouseLeave(mAt);
  }
}

TEST_F(ImageActionButtonTest, ReturnRunsOnceOnTheKeyUp)
{
  CReturnKey key;
  GUI::IKeyboardTarget& keyboard = *mButton.GetKeyboardTarget();
  EXPECT_TRUE(keyboard.WantsKey(key));
  keyboard.OnKeyDown(key);
  EXPECT_EQ(State(), PushableWidget::kPushed);
  EXPECT_EQ(Runs(), 0);
  keyboard.OnKeyUp(key);
  EXPECT_EQ(Runs(), 1);
  EXPECT_NE(State(), PushableWidget::kPushed);

  // With execute on mouse down Return only pushes and releases.
  mButton.GetUserControl().SetExecuteOnMouseDown(true);
  keyboard.OnKeyDown(key);
  EXPECT_EQ(State(), PushableWidget::kPushed);
  keyboard.OnKeyUp(key);
  // Still 1 from the first half: in this mode neither key down nor key up added a run.
  EXPECT_EQ(Runs(), 1);
  EXPECT_NE(State(), PushableWidget::kPushed);
}

TEST_F(ImageActionButtonTest, DisabledActionShowsTheDisabledImage)
{
  mAction.Enable(false);
  EXPECT_FALSE(mButton.IsEnabled());
  EXPECT_EQ(State(), PushableWidget::kDisabled);
  mAction.Enable(true);
  EXPECT_TRUE(mButton.IsEnabled());
  EXPECT_EQ(State(), PushableWidget::kNormal);
}

TEST_F(ImageActionButtonTest, PushedFromTheSkinGoesUpWhenThePointerEnters)
{
  // Sets the state directly, with no press behind it, so the entry clears it instead of treating
  // it as a held button.
  mButton.GetPushableState().SetPushed(true);
  EXPECT_EQ(State(), PushableWidget::kPushed);
  Mouse().OnMouseEnter(mAt);
  EXPECT_FALSE(mButton.GetPushableState().IsPushed());
  EXPECT_EQ(State(), PushableWidget::kMouseOver);
  EXPECT_EQ(Runs(), 0);
}

// Uses its own host because the fixture's button has an action; it must therefore detach by hand
// at the end. A press on a button without an action must not leave the control captured.
TEST(ImageActionButton, WithoutActionNothingRuns)
{
  CTestHost host;
  CTestInputManager input;
  CGUIImageActionButton button(nullptr);
  button.SetHost(&host, &input);
  EXPECT_FALSE(button.IsEnabled());
  CFixedMouseEvent at(C2DPoint(1, 1), true, false, false);
  button.GetMouseTarget()->OnLeftButtonDown(at);
  button.GetMouseTarget()->OnLeftButtonUp(at);
  EXPECT_FALSE(button.GetControl().IsCaptured());
  button.SetHost(nullptr, nullptr);
}

} // namespace
} // namespace CGUIImageActionButtonTestUnit
