/*
 * Checks how an image knob turns mouse, wheel and keyboard input into values of a real parameter,
 * and which film strip frame it then shows. Events go straight to the knob's mouse and keyboard
 * targets; the parameter's value is read back, and its log gives the number of begun and ended
 * gestures. A gesture should open and close once per drag, wheel step or held key. Images count
 * and positions count are linked: setting 11 images gives steps of 0.1, while -1 positions makes
 * the knob continuous. The last test runs the fine-edit dialogs, which hold gestures of their own.
 */
#include "Corvel/DataModel/GUIWidgets/CGUIImageKnob.h"

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Corvel/DataModel/GUIWidgets/CGUISysParamFineEditDialog.h"
#include "DataModel/GUIWidgets/ParamWidgetTestSupport.h"
#include "Platform/AppKit/AppKit.h"

namespace CGUIImageKnobTestUnit {
namespace {

using Corvel::DataModel::GUIWidgets::CGUIImageParamKnob;
using namespace ParamWidgetTestSupport;

namespace PushableWidget = Corvel::DataModel::GUIWidgets::PushableWidget;

constexpr int kUp = 7;
constexpr int kRight = 10;
// Page down is written as this code plus one.
constexpr int kPageUp = 11;

// A knob on a real parameter 0..1 (default 0.25) at 0.5, continuous (-1 positions) unless a test sets
// positions.
class KnobTest : public ::testing::Test
{
protected:
  // A new knob has two positions, which would snap drag results to 0 or 1; -1 lets the tests check
  // exact distances.
  KnobTest() : mKnob(&mParam.mParam), mHosted(mKnob) { mKnob.GetControl().SetPositionsCount(-1); }

  // Presses at the first point and drags through the rest, leaving the button down so that the
  // caller can look at the open gesture. The list must not be empty, as front() is read
  // unconditionally.
  void Drag(std::vector<C2DPoint> const& points, int modifiers = 0)
  {
    Mouse().OnLeftButtonDown(CInputEvent(points.front(), modifiers));
    for (size_t i = 1; i < points.size(); ++i)
      Mouse().OnMouseDrag(CInputEvent(points[i], modifiers));
  }
  Corvel::GUI::IMouseTarget& Mouse() { return mHosted.Mouse(); }
  Corvel::GUI::IKeyboardTarget& Keys() { return mHosted.Keys(); }

  // The knob keeps working on this parameter and the host wrapper on the knob, so they are
  // declared in this order and destroyed in the reverse one.
  SLoggedParam mParam;
  CGUIImageParamKnob mKnob;
  SHosted mHosted;
};

TEST_F(KnobTest, VerticalDragFollowsThePointerFromItsStart)
{
  struct SCase
  {
    char const* mName;
    int mModifiers;
    double mValue;
  };
  // Both cases move 30 pixels up from 0.5. A plain drag covers the range in 60 pixels, giving 0.5
  // + 30/60 = 1.0; with Shift it takes 600, giving 0.5 + 30/600 = 0.55.
  SCase const cases[] = {{"plain", 0, 1.0}, {"Shift from the start", kShift, 0.55}};
  for (SCase const& c : cases)
  {
    mParam.mParam.SetValue(0.5);
    // Cleared after the value is set, so that the counts below cover this case's drag alone.
    mParam.mLog.Clear();
    Drag({C2DPoint(10, 100), C2DPoint(10, 90), C2DPoint(10, 70)}, c.mModifiers);
    EXPECT_TRUE(mKnob.GetWidgetState().IsPushed()) << c.mName;
    EXPECT_NEAR(c.mValue, mParam.Value(), 1e-9) << c.mName;
    Mouse().OnLeftButtonUp(CInputEvent(C2DPoint(10, 70), c.mModifiers));
    EXPECT_FALSE(mKnob.GetWidgetState().IsPushed()) << c.mName;
    EXPECT_EQ(1, mParam.Begins()) << c.mName;
    EXPECT_EQ(1, mParam.Ends()) << c.mName;
  }
}

TEST_F(KnobTest, ShiftPressedMidDragNeitherJumpsNorLosesTheDistance)
{
  // 12 pixels up at 60 per range add 0.2 to 0.5.
  Drag({C2DPoint(0, 100), C2DPoint(0, 88)});
  EXPECT_NEAR(0.7, mParam.Value(), 1e-9);
  // Same point, but now with Shift. Were the whole distance rescaled to fine mode, the value would
  // fall back to 0.52; instead the drag restarts from the value reached.
  Mouse().OnMouseDrag(CInputEvent(C2DPoint(0, 88), kShift));
  EXPECT_NEAR(0.7, mParam.Value(), 1e-9);
  Mouse().OnMouseDrag(CInputEvent(C2DPoint(0, 76), kShift));
  EXPECT_NEAR(0.7 + 12.0 / 600.0, mParam.Value(), 1e-9);
  // Releasing Shift restarts from here again.
  Mouse().OnMouseDrag(CInputEvent(C2DPoint(0, 70), 0));
  EXPECT_NEAR(0.72 + 6.0 / 60.0, mParam.Value(), 1e-9);
}

// The key up of Shift reaches the keyboard target while the mouse holds the parameter. It must not
// end the mouse's capture, or the rest of the drag would fall outside the gesture. The three moves
// of 6 pixels add 0.1, 0.01 and 0.1.
TEST_F(KnobTest, ShiftKeyReleasedMidDragKeepsTheDragsGesture)
{
  constexpr int kShiftKeyCode = 5;
  Drag({C2DPoint(0, 100), C2DPoint(0, 94)});
  Keys().OnKeyDown(CKeyEvent(kShiftKeyCode, -1, kShift));
  Mouse().OnMouseDrag(CInputEvent(C2DPoint(0, 88), kShift));
  Keys().OnKeyUp(CKeyEvent(kShiftKeyCode));
  EXPECT_TRUE(mParam.mParam.IsCaptured());
  Mouse().OnMouseDrag(CInputEvent(C2DPoint(0, 82)));
  EXPECT_NEAR(0.6 + 6.0 / 600.0 + 6.0 / 60.0, mParam.Value(), 1e-9);
  Mouse().OnLeftButtonUp(CInputEvent(C2DPoint(0, 82)));
  EXPECT_EQ(1, mParam.Begins());
  EXPECT_EQ(1, mParam.Ends());
}

TEST_F(KnobTest, HorizontalOrientationIgnoresVerticalMoves)
{
  mKnob.SetOrientation(true);
  Drag({C2DPoint(50, 50), C2DPoint(50, 0)});
  EXPECT_DOUBLE_EQ(0.5, mParam.Value());
  Mouse().OnMouseDrag(CInputEvent(C2DPoint(56, 0)));
  EXPECT_NEAR(0.6, mParam.Value(), 1e-9);
  // Measured from the press at x 50 and not from the last point: 0.5 - 6/60 = 0.4. The jump of y
  // to 90 has no effect.
  Mouse().OnMouseDrag(CInputEvent(C2DPoint(44, 90)));
  EXPECT_NEAR(0.4, mParam.Value(), 1e-9);
}

// With a range of 0 there is no distance to divide by, so a drag of 100 pixels leaves the value
// alone. The arrow key does nothing either, as the continuous knob takes its key step from the
// same range.
TEST_F(KnobTest, PixelRangeZeroDisablesDragging)
{
  mKnob.SetPixelRange(0);
  Drag({C2DPoint(0, 100), C2DPoint(0, 0)});
  EXPECT_DOUBLE_EQ(0.5, mParam.Value());
  Keys().OnKeyDown(CKeyEvent(kUp));
  Keys().OnKeyUp(CKeyEvent(kUp));
  EXPECT_DOUBLE_EQ(0.5, mParam.Value());
}

TEST_F(KnobTest, WheelStepIsOneGestureOfOnePositionOrAFineOne)
{
  // Replaces the fixture's continuous setting: 11 images give 11 positions, so a step is 1/10 and
  // a fine step with Shift 1/100.
  mKnob.GetKnobGraphics().SetImagesCount(11);
  mParam.mParam.SetValue(0.0);
  Mouse().OnMouseWheel(CInputEvent(C2DPoint(1, 1), 0, 1));
  EXPECT_NEAR(0.1, mParam.Value(), 1e-9);
  Mouse().OnMouseWheel(CInputEvent(C2DPoint(1, 1), kShift, 1));
  EXPECT_NEAR(0.11, mParam.Value(), 1e-9);
  // Fine mode lasts for the one wheel event and does not leak into the next.
  EXPECT_FALSE(mKnob.GetControl().IsFineMode());
  Mouse().OnMouseWheel(CInputEvent(C2DPoint(1, 1), 0, -1));
  EXPECT_NEAR(0.0, mParam.Value(), 1e-9);  // snapped back to the nearest of 11 positions
  EXPECT_EQ(3, mParam.Begins());
  EXPECT_EQ(3, mParam.Ends());
}

TEST_F(KnobTest, ContinuousWheelStepUsesThePixelRange)
{
  Mouse().OnMouseWheel(CInputEvent(C2DPoint(1, 1), 0, 3));
  // Three wheel units count as three pixels of the 60 pixel range: 0.5 + 3/60.
  EXPECT_NEAR(0.55, mParam.Value(), 1e-9);
}

// The default is set on the press already, but the gesture stays open until the release, so a
// begin without an end is expected in between.
TEST_F(KnobTest, RightClickResetsInOneGestureFromPressToRelease)
{
  Mouse().OnRightButtonDown(CInputEvent(C2DPoint(1, 1)));
  EXPECT_DOUBLE_EQ(0.25, mParam.Value());
  EXPECT_EQ(1, mParam.Begins());
  EXPECT_EQ(0, mParam.Ends());
  Mouse().OnRightButtonUp(CInputEvent(C2DPoint(1, 1)));
  EXPECT_EQ(1, mParam.Ends());
}

TEST_F(KnobTest, LeftPressWithTheResetKeyResetsWithoutDrag)
{
  struct SCase
  {
    char const* mName;
    int mResetKey;
    int mModifiers;
    bool mResets;
  };
  // A press that resets starts no drag, so the later 6 pixel move leaves 0.25. In the last case
  // Alt is no longer the reset key, and the same events are a plain drag to 0.5 + 6/60 = 0.6.
  // Either way there is one gesture.
  SCase const cases[] = {{"Alt by default", 0, kAlt, true},
                         {"Control when set", 2, kControl, true},
                         {"Alt when Control is the key", 2, kAlt, false}};
  for (SCase const& c : cases)
  {
    mParam.mParam.SetValue(0.5);
    mParam.mLog.Clear();
    mKnob.GetMousePart().SetResetModifierKey(c.mResetKey);
    Mouse().OnLeftButtonDown(CInputEvent(C2DPoint(0, 100), c.mModifiers));
    EXPECT_EQ(c.mResets ? 0.25 : 0.5, mParam.Value()) << c.mName;
    EXPECT_EQ(!c.mResets, mKnob.GetWidgetState().IsPushed()) << c.mName;
    Mouse().OnMouseDrag(CInputEvent(C2DPoint(0, 94), c.mModifiers));
    EXPECT_NEAR(c.mResets ? 0.25 : 0.6, mParam.Value(), 1e-9) << c.mName;
    Mouse().OnLeftButtonUp(CInputEvent(C2DPoint(0, 94), c.mModifiers));
    EXPECT_EQ(1, mParam.Begins()) << c.mName;
    EXPECT_EQ(1, mParam.Ends()) << c.mName;
  }
}

// The character sets the default directly without opening a gesture, so the log shows no begin.
// Both letter cases work.
TEST_F(KnobTest, ResetKeysWorkWithoutCapture)
{
  for (char c : {'d', 'D'})
  {
    mParam.mParam.SetValue(0.9);
    mParam.mLog.Clear();
    EXPECT_TRUE(Keys().WantsKey(Character(c)));
    Keys().OnKeyDown(Character(c));
    Keys().OnKeyUp(Character(c));
    EXPECT_DOUBLE_EQ(0.25, mParam.Value()) << c;
    EXPECT_EQ(0, mParam.Begins()) << c;
  }
}

// Reversing turns the position round but not the meaning of the keys: plus raises the value from
// 0.5 to 0.6 while the position falls.
TEST_F(KnobTest, PlusMovesTowardsTheMaximumEvenWhenReversed)
{
  mKnob.GetKnobGraphics().SetImagesCount(11);
  mKnob.GetControl().SetReverse(true);
  double const position = mKnob.GetControl().GetPosition();
  Keys().OnKeyDown(Character('+'));
  Keys().OnKeyUp(Character('+'));
  EXPECT_NEAR(0.6, mParam.Value(), 1e-9);
  EXPECT_LT(mKnob.GetControl().GetPosition(), position);
  Keys().OnKeyDown(Character('-'));
  Keys().OnKeyUp(Character('-'));
  EXPECT_NEAR(0.5, mParam.Value(), 1e-9);
  EXPECT_EQ(2, mParam.Ends());
}

TEST_F(KnobTest, HeldArrowKeyKeepsOneCaptureUntilReleased)
{
  mKnob.GetKnobGraphics().SetImagesCount(11);
  // Key downs without a key up stand for the auto-repeat of a held key: three steps of 0.1 from
  // 0.5, inside one gesture.
  for (int i = 0; i < 3; ++i)
    Keys().OnKeyDown(CKeyEvent(kRight));
  EXPECT_NEAR(0.8, mParam.Value(), 1e-9);
  EXPECT_EQ(1, mParam.Begins());
  EXPECT_EQ(0, mParam.Ends());
  Keys().OnKeyUp(CKeyEvent(kRight));
  EXPECT_EQ(1, mParam.Ends());
  // A page step is five steps; Shift makes the steps fine.
  Keys().OnKeyDown(CKeyEvent(kPageUp + 1));
  Keys().OnKeyUp(CKeyEvent(kPageUp + 1));
  // 0.8 less five steps of 0.1.
  EXPECT_NEAR(0.3, mParam.Value(), 1e-9);
  Keys().OnKeyDown(CKeyEvent(kUp, -1, kShift));
  Keys().OnKeyUp(CKeyEvent(kUp, -1, kShift));
  EXPECT_NEAR(0.31, mParam.Value(), 1e-9);
}

TEST_F(KnobTest, WantedKeys)
{
  struct SCase
  {
    int mCode;
    int mCharacter;
    bool mWanted;
  };
  // Rows with a code pass -1 as the character and rows with a character pass code 0, so one of the
  // two decides each row. Code 5 is the Shift key.
  SCase const cases[] = {{5, -1, true},  {7, -1, true},  {8, -1, true},  {9, -1, true},  {10, -1, true},
                         {11, -1, true}, {12, -1, true}, {0, '+', true}, {0, '-', true}, {0, 'e', true},
                         {0, 'E', true}, {0, 'x', false}, {1, -1, false}, {4, -1, false}};
  for (SCase const& c : cases)
    EXPECT_EQ(c.mWanted, Keys().WantsKey(CKeyEvent(c.mCode, c.mCharacter))) << c.mCode << " " << c.mCharacter;
}

TEST_F(KnobTest, ShowsTheNearestFrameOfTheStateStrip)
{
  C2DSize const frame(8, 6);
  // The last argument picks the strip's colour set, which FrameColour takes as its first argument.
  // One pixel thus tells both the state and the frame.
  std::unique_ptr<Corvel::Graphics::ISharedImage> plain = MakeFilmStrip(11, frame, true, 0);
  std::unique_ptr<Corvel::Graphics::ISharedImage> hover = MakeFilmStrip(11, frame, true, 1);
  std::unique_ptr<Corvel::Graphics::ISharedImage> pushed = MakeFilmStrip(11, frame, true, 2);
  std::unique_ptr<Corvel::Graphics::ISharedImage> disabled = MakeFilmStrip(11, frame, true, 3);
  auto& graphics = mKnob.GetKnobGraphics();
  graphics.SetImagesCount(11);
  graphics.SetNormalImage(PushableWidget::kNormal, *plain, nullptr);
  graphics.SetNormalImage(PushableWidget::kMouseOver, *hover, nullptr);
  graphics.SetNormalImage(PushableWidget::kPushed, *pushed, nullptr);
  graphics.SetAlphaImage(PushableWidget::kDisabled, *disabled, nullptr, 255);
  graphics.UpdateSize();
  // The knob is as large as one frame, not as the whole strip of 11.
  EXPECT_EQ(frame, mKnob.GetSize());

  // Draws on a new canvas each time, so no pixel of an earlier state can be left over, and samples
  // the middle of the frame.
  auto shown = [&]() {
    SCanvas canvas(frame);
    graphics.Draw(*canvas.mSurface, nullptr);
    return canvas.At(4, 3);
  };
  mParam.mParam.SetValue(0.3);
  // Ten steps over the range: 0.3 falls on frame 3, and 0.96 further down is nearest to frame 10.
  EXPECT_TRUE(SameColour(FrameColour(0, 3), shown()));
  mParam.mParam.SetValue(0.96);
  EXPECT_TRUE(SameColour(FrameColour(0, 10), shown()));
  Mouse().OnMouseEnter(CInputEvent(C2DPoint(1, 1)));
  EXPECT_TRUE(SameColour(FrameColour(1, 10), shown()));
  Mouse().OnLeftButtonDown(CInputEvent(C2DPoint(1, 30)));
  Mouse().OnMouseDrag(CInputEvent(C2DPoint(1, 54)));  // 24 of 60 pixels down, snapped to 0.6
  EXPECT_TRUE(SameColour(FrameColour(2, 6), shown()));
  Mouse().OnLeftButtonUp(CInputEvent(C2DPoint(1, 54)));
  // The pointer never left, yet the disabled strip wins over the hover one, and the frame stays at
  // 6.
  mKnob.SetEnabled(false);
  EXPECT_TRUE(SameColour(FrameColour(3, 6), shown()));
}

// Only the shown frame is hit: a point above a knob on a later frame must not hit the frame before it in the
// strip (a drag leaving the knob upwards would enter it again and keep its hover look).
TEST_F(KnobTest, HitsOnlyTheShownFrame)
{
  C2DSize const frame(8, 6);
  std::unique_ptr<Corvel::Graphics::ISharedImage> plain = MakeFilmStrip(11, frame, true, 0);
  auto& graphics = mKnob.GetKnobGraphics();
  graphics.SetImagesCount(11);
  graphics.SetNormalImage(PushableWidget::kNormal, *plain, nullptr);
  graphics.UpdateSize();
  struct SCase
  {
    char const* mWhat;
    C2DPoint mPoint;
    bool mHit;
  };
  SCase const cases[] = {
      {"top-left corner", C2DPoint(0, 0), true},   {"bottom-right corner", C2DPoint(7, 5), true},
      {"above", C2DPoint(4, -1), false},           {"far above", C2DPoint(4, -11), false},
      {"below", C2DPoint(4, 6), false},            {"left", C2DPoint(-1, 3), false},
      {"right", C2DPoint(8, 3), false},
  };
  // Shows frames 0, 5 and 10, so the outside points are tried with neighbouring frames on both
  // sides of the shown one and on one side only.
  for (double value : {0.0, 0.5, 1.0})
  {
    mParam.mParam.SetValue(value);
    for (SCase const& c : cases)
      EXPECT_EQ(c.mHit, mKnob.HitTest(c.mPoint)) << c.mWhat << " on " << value;
  }
}

TEST_F(KnobTest, ImagesCountBelowOneCountsAsOne)
{
  auto& graphics = mKnob.GetKnobGraphics();
  // The correction has to reach the graphics, the film strip and the control's positions alike;
  // otherwise frame and position would no longer match.
  for (int count : {0, -4})
  {
    graphics.SetImagesCount(count);
    EXPECT_EQ(1, graphics.GetImagesCount()) << count;
    EXPECT_EQ(1, graphics.GetFilmStrip().mFramesCount) << count;
    EXPECT_EQ(1, mKnob.GetControl().GetPositionsCount()) << count;
    EXPECT_EQ(0, graphics.GetFilmStrip().GetCurrentFrame()) << count;
  }
}

TEST_F(KnobTest, ConstructionMakesTwoPositionsAndFrames)
{
  SLoggedParam param;
  // Built here because the fixture has already changed the positions of its own knob.
  CGUIImageParamKnob knob(&param.mParam);
  EXPECT_EQ(2, knob.GetControl().GetPositionsCount());
  EXPECT_EQ(2, knob.GetKnobGraphics().GetImagesCount());
  EXPECT_TRUE(knob.GetAutoFocus());
}

// Headless fine-edit dialogs of a knob without host window.
TEST(KnobFineEdit, DoubleClickingTwiceLeavesOnlyTheSecondDialogOpen)
{
  // Set before the double click opens the first dialog.
  Platform::AppKit::SetHeadless(true);
  SLoggedParam param;
  CGUIImageParamKnob knob(&param.mParam);
  Corvel::GUI::IMouseTarget& mouse = *knob.GetMouseTarget();
  mouse.OnLeftButtonDown(CInputEvent(C2DPoint(3, 4)));
  mouse.OnLeftButtonUp(CInputEvent(C2DPoint(3, 4)));
  mouse.OnLeftDoubleClick(CInputEvent(C2DPoint(3, 4)));
  ASSERT_NE(nullptr, knob.GetMousePart().GetFineEditDialog());
  EXPECT_TRUE(knob.GetMousePart().GetFineEditDialog()->IsCreated());
  EXPECT_FALSE(knob.GetMousePart().IsDragging());  // the second press starts no drag
  EXPECT_EQ(2, param.Begins());  // the click, then the dialog's gesture
  EXPECT_EQ(1, param.Ends());
  // This release belongs to the double click and must not end the gesture, which the dialog now
  // holds.
  mouse.OnLeftButtonUp(CInputEvent(C2DPoint(3, 4)));
  EXPECT_TRUE(param.mParam.IsCaptured());

  mouse.OnLeftDoubleClick(CInputEvent(C2DPoint(3, 4)));
  ASSERT_NE(nullptr, knob.GetMousePart().GetFineEditDialog());
  EXPECT_TRUE(knob.GetMousePart().GetFineEditDialog()->IsCreated());
  // The first dialog ended its gesture when it went; the second holds its own.
  EXPECT_EQ(3, param.Begins());
  EXPECT_EQ(2, param.Ends());
  EXPECT_TRUE(param.mParam.IsCaptured());

  // "e" opens the keyboard part's own dialog; the mouse part keeps its object (whose window closed itself
  // when the new one became key).
  EXPECT_TRUE(knob.GetKeyboardTarget()->WantsKey(Character('e')));
  knob.GetKeyboardTarget()->OnKeyDown(Character('e'));
  ASSERT_NE(nullptr, knob.GetKeyboardPart().GetFineEditDialog());
  EXPECT_TRUE(knob.GetKeyboardPart().GetFineEditDialog()->IsCreated());
  EXPECT_NE(nullptr, knob.GetMousePart().GetFineEditDialog());
}

} // namespace
} // namespace CGUIImageKnobTestUnit
