/*
 * Checks a button that steps a parameter through the positions of its film strip, one per click.
 * The press opens a gesture and shows the pushed image, and the step is taken on the release,
 * provided the pointer has not left in between. The tests send events straight to the mouse and
 * keyboard targets and compare the parameter's value with the logged begins and ends, which have
 * to balance even where no step is taken.
 */
#include "Corvel/DataModel/GUIWidgets/CGUIImageParamButton.h"

#include <memory>

#include <gtest/gtest.h>

#include "DataModel/GUIWidgets/ParamWidgetTestSupport.h"

namespace CGUIImageParamButtonTestUnit {
namespace {

using Corvel::DataModel::GUIWidgets::CGUIImageParamButton;
using namespace ParamWidgetTestSupport;

namespace PushableWidget = Corvel::DataModel::GUIWidgets::PushableWidget;

constexpr int kReturn = 1;

// A button with a 3-frame strip on a real parameter 0..1 (default 0.25) at 0.
class ParamButtonTest : public ::testing::Test
{
protected:
  ParamButtonTest() : mParam(0.0, 1.0, 0.0), mButton(&mParam.mParam), mHosted(mButton)
  {
    // Also sets the control's positions: three frames give the values 0, 0.5 and 1.
    mButton.GetButtonGraphics().SetImagesCount(3);
  }
  Corvel::GUI::IMouseTarget& Mouse() { return mHosted.Mouse(); }
  Corvel::GUI::IKeyboardTarget& Keys() { return mHosted.Keys(); }
  CInputEvent At(int x, int y, int modifiers = 0) { return CInputEvent(C2DPoint(x, y), modifiers); }
  // A full press and release inside the button, with no enter event before it.
  void Click()
  {
    Mouse().OnLeftButtonDown(At(1, 1));
    Mouse().OnLeftButtonUp(At(1, 1));
  }

  SLoggedParam mParam;
  CGUIImageParamButton mButton;
  SHosted mHosted;
};

TEST_F(ParamButtonTest, ClicksStepThroughThePositions)
{
  struct SCase
  {
    char const* mName;
    bool mLoop;
    double mValues[3];
  };
  // The third click is where the cases differ: from 1.0 a looping button wraps to 0, the other
  // stays at 1.0 but still logs its gesture.
  SCase const cases[] = {{"loop", true, {0.5, 1.0, 0.0}}, {"no loop", false, {0.5, 1.0, 1.0}}};
  for (SCase const& c : cases)
  {
    mParam.mParam.SetValue(0.0);
    mParam.mLog.Clear();
    mButton.SetLoop(c.mLoop);
    for (double value : c.mValues)
    {
      Click();
      EXPECT_DOUBLE_EQ(value, mParam.Value()) << c.mName;
    }
    EXPECT_EQ(3, mParam.Begins()) << c.mName;
    EXPECT_EQ(3, mParam.Ends()) << c.mName;
  }
}

TEST_F(ParamButtonTest, ReleasedOutsideTakesNoStep)
{
  Mouse().OnLeftButtonDown(At(1, 1));
  EXPECT_EQ(PushableWidget::kPushed, mButton.GetWidgetState().GetValue());
  Mouse().OnMouseLeave(At(-3, 1));
  EXPECT_EQ(PushableWidget::kFocused, mButton.GetWidgetState().GetValue());
  // The gesture ends as the pointer leaves, not at the release, which then adds neither a begin
  // nor an end.
  EXPECT_EQ(1, mParam.Ends());
  Mouse().OnLeftButtonUp(At(-3, 1));
  EXPECT_DOUBLE_EQ(0.0, mParam.Value());
  EXPECT_EQ(1, mParam.Begins());
  EXPECT_EQ(1, mParam.Ends());
}

TEST_F(ParamButtonTest, OutAndBackInTakesOneStepInASecondGesture)
{
  Mouse().OnLeftButtonDown(At(1, 1));
  Mouse().OnMouseLeave(At(-3, 1));
  // The leave closed the first gesture, so re-entering with the button held opens a second one.
  // The step comes once, with the release in that second gesture.
  Mouse().OnMouseEnter(At(1, 1));
  EXPECT_TRUE(mButton.GetWidgetState().IsPushed());
  Mouse().OnLeftButtonUp(At(1, 1));
  EXPECT_DOUBLE_EQ(0.5, mParam.Value());
  EXPECT_EQ(2, mParam.Begins());
  EXPECT_EQ(2, mParam.Ends());
}

TEST_F(ParamButtonTest, DoubleClickTakesTwoSteps)
{
  Click();
  // Stands for the second press and takes no step by itself; the release after it moves 0.5 on to
  // 1.0.
  Mouse().OnLeftDoubleClick(At(1, 1));
  Mouse().OnLeftButtonUp(At(1, 1));
  EXPECT_DOUBLE_EQ(1.0, mParam.Value());
  EXPECT_EQ(2, mParam.Begins());
  EXPECT_EQ(2, mParam.Ends());
}

TEST_F(ParamButtonTest, HeldReturnTakesOneStepOnRelease)
{
  // Repeated key downs keep one gesture open and step nothing, so holding Return cannot race
  // through the positions.
  for (int i = 0; i < 3; ++i)
    Keys().OnKeyDown(CKeyEvent(kReturn));
  EXPECT_DOUBLE_EQ(0.0, mParam.Value());
  EXPECT_TRUE(mButton.GetWidgetState().IsPushed());
  Keys().OnKeyUp(CKeyEvent(kReturn));
  EXPECT_DOUBLE_EQ(0.5, mParam.Value());
  EXPECT_EQ(1, mParam.Begins());
  EXPECT_EQ(1, mParam.Ends());
}

TEST_F(ParamButtonTest, ResetKeys)
{
  mParam.mParam.SetValue(1.0);
  // Unlike the knob, the button takes only the small letter.
  EXPECT_FALSE(Keys().WantsKey(Character('D')));
  Keys().OnKeyDown(Character('D'));
  EXPECT_DOUBLE_EQ(1.0, mParam.Value());
  EXPECT_TRUE(Keys().WantsKey(Character('d')));
  Keys().OnKeyDown(Character('d'));
  // The default lies between the positions 0 and 0.5 and is kept as it is, without snapping.
  EXPECT_DOUBLE_EQ(0.25, mParam.Value());
  EXPECT_EQ(0, mParam.Begins());

  // A click with the reset key resets in one gesture and takes no step.
  mParam.mParam.SetValue(1.0);
  Mouse().OnLeftButtonDown(At(1, 1, kAlt));
  EXPECT_FALSE(mButton.GetWidgetState().IsPushed());
  Mouse().OnLeftButtonUp(At(1, 1, kAlt));
  EXPECT_DOUBLE_EQ(0.25, mParam.Value());
  EXPECT_EQ(1, mParam.Begins());
  EXPECT_EQ(1, mParam.Ends());

  // A right click resets from press to release.
  mParam.mParam.SetValue(1.0);
  Mouse().OnRightButtonDown(At(1, 1));
  EXPECT_DOUBLE_EQ(0.25, mParam.Value());
  // Still the end of the click before; the right button's gesture is open until its release.
  EXPECT_EQ(1, mParam.Ends());
  Mouse().OnRightButtonUp(At(1, 1));
  EXPECT_EQ(2, mParam.Ends());
}

TEST_F(ParamButtonTest, ContinuousConfigurationNeverSteps)
{
  mButton.GetControl().SetPositionsCount(-1);
  Click();
  EXPECT_DOUBLE_EQ(0.0, mParam.Value());
  // One image also means one position, so there is no other to step to. Both clicks still open and
  // close a gesture.
  mButton.GetButtonGraphics().SetImagesCount(1);
  Click();
  EXPECT_DOUBLE_EQ(0.0, mParam.Value());
  EXPECT_EQ(2, mParam.Ends());
}

TEST_F(ParamButtonTest, DisabledButtonStillClosesItsGesture)
{
  mButton.SetEnabled(false);
  // The disabled button shows no push, but a begin has to be matched by an end, or the parameter
  // would stay captured.
  Click();
  EXPECT_EQ(1, mParam.Begins());
  EXPECT_EQ(1, mParam.Ends());
  EXPECT_FALSE(mButton.GetWidgetState().IsPushed());
  EXPECT_FALSE(mButton.GetControl().IsCaptured());
}

TEST_F(ParamButtonTest, ShowsThePositionsFrameOfTheStateStrip)
{
  C2DSize const frame(5, 5);
  std::unique_ptr<Corvel::Graphics::ISharedImage> plain = MakeFilmStrip(3, frame, false, 0);
  std::unique_ptr<Corvel::Graphics::ISharedImage> pushed = MakeFilmStrip(3, frame, false, 2);
  auto& graphics = mButton.GetButtonGraphics();
  graphics.SetImageOrientation(0);
  graphics.SetNormalImage(PushableWidget::kNormal, *plain, nullptr);
  // The unpressed states share one strip, so the colour changes with the push alone, whichever of
  // them the release leads to.
  graphics.SetNormalImage(PushableWidget::kFocused, *plain, nullptr);
  graphics.SetNormalImage(PushableWidget::kMouseOver, *plain, nullptr);
  graphics.SetNormalImage(PushableWidget::kPushed, *pushed, nullptr);
  graphics.UpdateSize();
  EXPECT_EQ(frame, mButton.GetSize());
  auto shown = [&]() {
    SCanvas canvas(frame);
    graphics.Draw(*canvas.mSurface, nullptr);
    return canvas.At(2, 2);
  };
  EXPECT_TRUE(SameColour(FrameColour(0, 0), shown()));
  Mouse().OnLeftButtonDown(At(1, 1));
  // The strip changes on the press, the frame not yet: the step to frame 1 follows with the
  // release.
  EXPECT_TRUE(SameColour(FrameColour(2, 0), shown()));
  Mouse().OnLeftButtonUp(At(1, 1));
  EXPECT_TRUE(SameColour(FrameColour(0, 1), shown()));
}

} // namespace
} // namespace CGUIImageParamButtonTestUnit
