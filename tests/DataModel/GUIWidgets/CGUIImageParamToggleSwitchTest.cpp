/*
 * Tests a switch that holds its parameter at the maximum while pressed and puts it back to the
 * minimum on release. Mouse and key events go through the hosted widget, and the parameter's log
 * counts gestures and value changes together. Each press has to make one gesture, which begins
 * with the press and ends with the release or when the pointer leaves. The range 2 to 8 with
 * default 5 keeps minimum, maximum and default apart from one another and from 0 and 1.
 */
#include "Corvel/DataModel/GUIWidgets/CGUIImageParamToggleSwitch.h"

#include <memory>

#include <gtest/gtest.h>

#include "DataModel/GUIWidgets/ParamWidgetTestSupport.h"

namespace CGUIImageParamToggleSwitchTestUnit {
namespace {

using Corvel::DataModel::GUIWidgets::CGUIImageParamToggleSwitch;
using namespace ParamWidgetTestSupport;

namespace PushableWidget = Corvel::DataModel::GUIWidgets::PushableWidget;

constexpr int kReturn = 1;
constexpr int kDown = 8;
constexpr int kSpace = 2;

// A switch on a real parameter 2..8 at 2, with value changes logged.
class ToggleSwitchTest : public ::testing::Test
{
protected:
  ToggleSwitchTest() : mParam(2.0, 8.0, 2.0, 5.0), mSwitch(&mParam.mParam), mHosted(mSwitch)
  {
    // Value changes go into the same log as the gestures, so clearing it resets both counts.
    mParam.mLog.Watch(mParam.mParam.GetValueChangedEvent(), "value");
  }
  Corvel::GUI::IMouseTarget& Mouse() { return mHosted.Mouse(); }
  Corvel::GUI::IKeyboardTarget& Keys() { return mHosted.Keys(); }
  CInputEvent At(int x, int y) { return CInputEvent(C2DPoint(x, y)); }

  SLoggedParam mParam;
  CGUIImageParamToggleSwitch mSwitch;
  SHosted mHosted;
};

TEST_F(ToggleSwitchTest, ClickPulsesFromMaximumBackToMinimumInOneGesture)
{
  Mouse().OnLeftButtonDown(At(1, 1));
  EXPECT_DOUBLE_EQ(8.0, mParam.Value());
  EXPECT_EQ(PushableWidget::kPushed, mSwitch.GetWidgetState().GetValue());
  EXPECT_EQ(1, mParam.Begins());
  EXPECT_EQ(0, mParam.Ends());
  Mouse().OnLeftButtonUp(At(1, 1));
  EXPECT_DOUBLE_EQ(2.0, mParam.Value());
  EXPECT_FALSE(mSwitch.GetWidgetState().IsPushed());
  EXPECT_EQ(1, mParam.Begins());
  EXPECT_EQ(1, mParam.Ends());
}

// Three key downs before one key up stand for a held key that repeats. The first begins the
// gesture, and the repeats neither begin another nor let the value go.
TEST_F(ToggleSwitchTest, HeldKeyKeepsTheMaximumAndRepeatsStartNoGesture)
{
  for (int code : {kReturn, kDown})
  {
    // Starts the counts again, so that 1 is expected for both keys.
    mParam.mLog.Clear();
    EXPECT_TRUE(Keys().WantsKey(CKeyEvent(code)));
    for (int i = 0; i < 3; ++i)
      Keys().OnKeyDown(CKeyEvent(code));
    EXPECT_DOUBLE_EQ(8.0, mParam.Value()) << code;
    EXPECT_EQ(1, mParam.Begins()) << code;
    Keys().OnKeyUp(CKeyEvent(code));
    EXPECT_DOUBLE_EQ(2.0, mParam.Value()) << code;
    EXPECT_EQ(1, mParam.Ends()) << code;
  }
  // Other keys do nothing.
  EXPECT_FALSE(Keys().WantsKey(CKeyEvent(kSpace)));
  Keys().OnKeyDown(CKeyEvent(kSpace));
  Keys().OnKeyDown(Character('d'));
  EXPECT_DOUBLE_EQ(2.0, mParam.Value());
}

TEST_F(ToggleSwitchTest, DoubleClickGivesTwoPulses)
{
  Mouse().OnLeftButtonDown(At(1, 1));
  Mouse().OnLeftButtonUp(At(1, 1));
  // The second press of a double click arrives as this event in place of a button down, and has to
  // press just the same. The value goes 8, 2, 8, 2, which makes the four changes.
  Mouse().OnLeftDoubleClick(At(1, 1));
  Mouse().OnLeftButtonUp(At(1, 1));
  EXPECT_EQ(2, mParam.Begins());
  EXPECT_EQ(2, mParam.Ends());
  EXPECT_EQ(4, mParam.mLog.Count("value"));
  EXPECT_DOUBLE_EQ(2.0, mParam.Value());
}

// The press is remembered while the button is held: leaving ends the gesture, and coming back
// begins a second one.
TEST_F(ToggleSwitchTest, DraggingOutReleasesAndBackInPressesAgain)
{
  Mouse().OnMouseEnter(At(1, 1));
  Mouse().OnLeftButtonDown(At(1, 1));
  Mouse().OnMouseLeave(At(-5, 1));
  EXPECT_DOUBLE_EQ(2.0, mParam.Value());
  EXPECT_EQ(1, mParam.Ends());
  EXPECT_FALSE(mSwitch.GetWidgetState().IsPushed());
  Mouse().OnMouseEnter(At(1, 1));
  EXPECT_DOUBLE_EQ(8.0, mParam.Value());
  EXPECT_EQ(2, mParam.Begins());
  EXPECT_TRUE(mSwitch.GetWidgetState().IsPushed());
  Mouse().OnLeftButtonUp(At(1, 1));
  EXPECT_DOUBLE_EQ(2.0, mParam.Value());
  EXPECT_EQ(2, mParam.Ends());

  // Released outside: a later hover does not press.
  Mouse().OnLeftButtonDown(At(1, 1));
  Mouse().OnMouseLeave(At(-5, 1));
  // The release outside has to forget the press, or the next enter would begin a fourth gesture.
  Mouse().OnLeftButtonUp(At(-5, 1));
  Mouse().OnMouseEnter(At(1, 1));
  EXPECT_DOUBLE_EQ(2.0, mParam.Value());
  EXPECT_EQ(3, mParam.Begins());
  EXPECT_EQ(3, mParam.Ends());
}

// Starting from 5 shows that the ends are set outright and do not depend on the value before the
// press.
TEST_F(ToggleSwitchTest, ReversedPressSetsTheMinimum)
{
  mParam.mParam.SetValue(5.0);
  mSwitch.GetControl().SetReverse(true);
  Mouse().OnLeftButtonDown(At(1, 1));
  EXPECT_DOUBLE_EQ(2.0, mParam.Value());
  Mouse().OnLeftButtonUp(At(1, 1));
  EXPECT_DOUBLE_EQ(8.0, mParam.Value());
}

TEST_F(ToggleSwitchTest, PushedFromTheSkinChangesOnlyTheImage)
{
  std::unique_ptr<Corvel::Graphics::ISharedImage> plain = MakeImage(C2DSize(4, 4), [](int, int) {
    return FrameColour(0, 0);
  });
  std::unique_ptr<Corvel::Graphics::ISharedImage> pushed = MakeImage(C2DSize(4, 4), [](int, int) {
    return FrameColour(2, 0);
  });
  auto& graphics = mSwitch.GetSwitchGraphics();
  graphics.SetNormalImage(PushableWidget::kNormal, *plain, nullptr);
  graphics.SetNormalImage(PushableWidget::kPushed, *pushed, nullptr);
  graphics.UpdateSize();
  // The pushed state is set without an input event, so the picture changes while the value stays
  // at 2 and no gesture begins.
  mSwitch.GetWidgetState().SetPushed(true);
  SCanvas canvas(C2DSize(4, 4));
  graphics.Draw(*canvas.mSurface, nullptr);
  EXPECT_TRUE(SameColour(FrameColour(2, 0), canvas.At(2, 2)));
  EXPECT_DOUBLE_EQ(2.0, mParam.Value());
  EXPECT_EQ(0, mParam.Begins());
}

} // namespace
} // namespace CGUIImageParamToggleSwitchTestUnit
