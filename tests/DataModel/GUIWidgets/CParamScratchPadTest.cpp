/*
 * Drives a three-parameter pad with mouse and key events and checks the resulting values together
 * with the begin and end notifications around them. A drag changes X and Y, the wheel and the plus
 * and minus keys change Z, and resets reach all three. Events go through the host to the pad and
 * on to the parameters, whose logs count the gestures. Each edit is expected to be one closed
 * gesture, except the reset by key, which opens none.
 */
#include "Corvel/DataModel/GUIWidgets/CParamScratchPad.h"

#include <gtest/gtest.h>

#include "Corvel/DataModel/GUIWidgets/CGUISysParamFineEditDialog.h"
#include "DataModel/GUIWidgets/ParamWidgetTestSupport.h"

namespace CParamScratchPadTestUnit {
namespace {

using Corvel::DataModel::GUIWidgets::CParamScratchPad;
using namespace ParamWidgetTestSupport;

constexpr int kDown = 8;
constexpr int kRight = 10;
constexpr int kPageUp = 11;

// A pad on three real parameters 0..1 at 0.5 with default 0.25, all continuous.
class ScratchPadTest : public ::testing::Test
{
protected:
  // Builds the pad on the parameters and the host on the pad. The member order below fixes that
  // order, and on destruction the host goes first and the parameters last.
  ScratchPadTest() : mPad(&mX.mParam, &mY.mParam, &mZ.mParam), mHosted(mPad)
  {
    // A count of -1 makes a control continuous, so the steps expected below are not snapped to
    // positions.
    mPad.GetXControl().SetPositionsCount(-1);
    mPad.GetYControl().SetPositionsCount(-1);
    mPad.GetZControl().SetPositionsCount(-1);
  }
  Corvel::GUI::IMouseTarget& Mouse() { return mHosted.Mouse(); }
  Corvel::GUI::IKeyboardTarget& Keys() { return mHosted.Keys(); }
  // Zeroes the counts of begins and ends, so that a case in a loop sees its own gesture and not
  // those before it.
  void ClearLogs()
  {
    for (SLoggedParam* p : {&mX, &mY, &mZ})
      p->mLog.Clear();
  }

  SLoggedParam mX;
  SLoggedParam mY;
  SLoggedParam mZ;
  CParamScratchPad mPad;
  SHosted mHosted;
};

// A full range takes 40 pixels: 20 to the right add 0.5 and 10 up add 0.25, as y grows downwards
// on screen but upwards in value. Moving 40 down would give -0.5 and is clamped to 0. Shift
// divides the movement by ten, so the same drag adds 0.05 and 0.025.
TEST_F(ScratchPadTest, DragMovesXAndYFromItsStart)
{
  struct SCase
  {
    char const* mName;
    C2DPoint mEnd;
    int mModifiers;
    double mX;
    double mY;
  };
  SCase const cases[] = {{"right and up", C2DPoint(120, 90), 0, 1.0, 0.75},
                         {"down, clamped", C2DPoint(100, 140), 0, 0.5, 0.0},
                         {"Shift throughout", C2DPoint(120, 90), kShift, 0.55, 0.525}};
  for (SCase const& c : cases)
  {
    mX.mParam.SetValue(0.5);
    mY.mParam.SetValue(0.5);
    ClearLogs();
    Mouse().OnLeftButtonDown(CInputEvent(C2DPoint(100, 100), c.mModifiers));
    // An intermediate stop must neither alter the final value nor open a second gesture.
    Mouse().OnMouseDrag(CInputEvent(C2DPoint(105, 97), c.mModifiers));
    Mouse().OnMouseDrag(CInputEvent(c.mEnd, c.mModifiers));
    Mouse().OnLeftButtonUp(CInputEvent(c.mEnd, c.mModifiers));
    EXPECT_NEAR(c.mX, mX.Value(), 1e-9) << c.mName;
    EXPECT_NEAR(c.mY, mY.Value(), 1e-9) << c.mName;
    for (SLoggedParam* p : {&mX, &mY})
    {
      EXPECT_EQ(1, p->Begins()) << c.mName;
      EXPECT_EQ(1, p->Ends()) << c.mName;
    }
    EXPECT_EQ(0, mZ.Begins()) << c.mName;
    EXPECT_DOUBLE_EQ(0.5, mZ.Value()) << c.mName;
  }
}

// Pressing or releasing Shift without moving has to leave the values alone, so the new rate
// applies from the current point on and not back to the start of the drag.
TEST_F(ScratchPadTest, ShiftMidDragMakesNothingJump)
{
  Mouse().OnLeftButtonDown(CInputEvent(C2DPoint(0, 100)));
  Mouse().OnMouseDrag(CInputEvent(C2DPoint(8, 96)));
  // 8 of 40 pixels add 0.2 to X, and 4 pixels up add 0.1 to Y.
  EXPECT_NEAR(0.7, mX.Value(), 1e-9);
  EXPECT_NEAR(0.6, mY.Value(), 1e-9);
  Mouse().OnMouseDrag(CInputEvent(C2DPoint(8, 96), kShift));
  EXPECT_NEAR(0.7, mX.Value(), 1e-9);
  EXPECT_NEAR(0.6, mY.Value(), 1e-9);
  Mouse().OnMouseDrag(CInputEvent(C2DPoint(16, 92), kShift));
  // With Shift the next 8 pixels count as 8/400 = 0.02. Applying the fine rate to all 16 pixels
  // would give 0.54 instead of 0.72.
  EXPECT_NEAR(0.7 + 0.02, mX.Value(), 1e-9);
  EXPECT_NEAR(0.6 + 0.01, mY.Value(), 1e-9);
  Mouse().OnMouseDrag(CInputEvent(C2DPoint(16, 92)));
  EXPECT_NEAR(0.72, mX.Value(), 1e-9);
  Mouse().OnMouseDrag(CInputEvent(C2DPoint(20, 92)));
  // Back at the coarse rate, 4 pixels add 4/40 = 0.1 to the 0.72 kept.
  EXPECT_NEAR(0.82, mX.Value(), 1e-9);
  Mouse().OnLeftButtonUp(CInputEvent(C2DPoint(20, 92)));
}

// One notch moves a continuous control by 1/40, or 1/400 with Shift. With 5 positions there are 4
// intervals, so a notch moves by one of them, 1/4.
TEST_F(ScratchPadTest, WheelStepsZ)
{
  struct SCase
  {
    char const* mName;
    int mPositions;
    int mModifiers;
    double mStep;
  };
  SCase const cases[] = {{"continuous", -1, 0, 1.0 / 40.0},
                         {"continuous, Shift", -1, kShift, 1.0 / 400.0},
                         {"5 positions", 5, 0, 0.25}};
  for (SCase const& c : cases)
  {
    mPad.GetZControl().SetPositionsCount(c.mPositions);
    mZ.mParam.SetValue(0.5);
    ClearLogs();
    Mouse().OnMouseWheel(CInputEvent(C2DPoint(1, 1), c.mModifiers, 1));
    EXPECT_NEAR(0.5 + c.mStep, mZ.Value(), 1e-9) << c.mName;
    EXPECT_EQ(1, mZ.Begins()) << c.mName;
    EXPECT_EQ(1, mZ.Ends()) << c.mName;
    EXPECT_EQ(0, mX.Begins()) << c.mName;
  }
}

TEST_F(ScratchPadTest, RightClickResetsAllInOneGestureEach)
{
  Mouse().OnRightButtonDown(CInputEvent(C2DPoint(1, 1)));
  Mouse().OnRightButtonUp(CInputEvent(C2DPoint(1, 1)));
  for (SLoggedParam* p : {&mX, &mY, &mZ})
  {
    EXPECT_DOUBLE_EQ(0.25, p->Value());
    EXPECT_EQ(1, p->Begins());
    EXPECT_EQ(1, p->Ends());
  }
}

// With Alt held the press is the reset itself, so the drag and the release that follow must
// neither change a value nor add a gesture.
TEST_F(ScratchPadTest, ResetKeyClickResetsAndStartsNoDrag)
{
  Mouse().OnLeftButtonDown(CInputEvent(C2DPoint(10, 10), kAlt));
  EXPECT_FALSE(mPad.GetMousePart().IsDragging());
  Mouse().OnMouseDrag(CInputEvent(C2DPoint(30, 0), kAlt));
  Mouse().OnLeftButtonUp(CInputEvent(C2DPoint(30, 0), kAlt));
  for (SLoggedParam* p : {&mX, &mY, &mZ})
  {
    EXPECT_DOUBLE_EQ(0.25, p->Value());
    EXPECT_EQ(1, p->Begins());
    EXPECT_EQ(1, p->Ends());
  }
}

// A step key opens its gesture on the press and closes it on the release, so a host sees the whole
// time the key is held as one edit.
TEST_F(ScratchPadTest, KeysStepAndReset)
{
  Keys().OnKeyDown(CKeyEvent(kRight));
  EXPECT_NEAR(0.5 + 1.0 / 40.0, mX.Value(), 1e-9);
  EXPECT_EQ(1, mX.Begins());
  EXPECT_EQ(0, mX.Ends());
  Keys().OnKeyUp(CKeyEvent(kRight));
  EXPECT_EQ(1, mX.Ends());
  Keys().OnKeyDown(CKeyEvent(kDown));
  Keys().OnKeyUp(CKeyEvent(kDown));
  EXPECT_NEAR(0.5 - 1.0 / 40.0, mY.Value(), 1e-9);
  Keys().OnKeyDown(CKeyEvent(kPageUp));
  Keys().OnKeyUp(CKeyEvent(kPageUp));
  // Y stood at 0.475 after the Down key, so passing 0.5 proves that this key steps by more than
  // 1/40.
  EXPECT_GT(mY.Value(), 0.5);
  // Both cases of the letter reset. Starting from 0.9 makes sure that a value of 0.25 comes from
  // the key, and the cleared logs show that no gesture was opened.
  for (char c : {'d', 'D'})
  {
    for (SLoggedParam* p : {&mX, &mY, &mZ})
      p->mParam.SetValue(0.9);
    ClearLogs();
    Keys().OnKeyDown(Character(c));
    Keys().OnKeyUp(Character(c));
    for (SLoggedParam* p : {&mX, &mY, &mZ})
    {
      EXPECT_DOUBLE_EQ(0.25, p->Value()) << c;
      EXPECT_EQ(0, p->Begins()) << c;
      EXPECT_EQ(0, p->Ends()) << c;
    }
  }
}

// Reversing the control must not turn the keys round: plus still adds 1/40 and minus takes it off
// again, each in its own gesture.
TEST_F(ScratchPadTest, PlusRaisesZEvenWhenReversed)
{
  mPad.GetZControl().SetReverse(true);
  Keys().OnKeyDown(Character('+'));
  Keys().OnKeyUp(Character('+'));
  EXPECT_NEAR(0.5 + 1.0 / 40.0, mZ.Value(), 1e-9);
  Keys().OnKeyDown(Character('-'));
  Keys().OnKeyUp(Character('-'));
  EXPECT_NEAR(0.5, mZ.Value(), 1e-9);
  EXPECT_EQ(2, mZ.Begins());
  EXPECT_EQ(2, mZ.Ends());
}

// The drag shows the ranges at work in the mouse part: 50 of 200 pixels add 0.25 to X. The plus
// key shows them in the keyboard part, where a range of 10 makes the step 1/10.
TEST_F(ScratchPadTest, PixelRangesReachBothParts)
{
  mPad.SetXPixelRange(200);
  mPad.SetYPixelRange(0);
  mPad.SetZPixelRange(10);
  EXPECT_EQ(200, mPad.GetXPixelRange());
  EXPECT_EQ(0, mPad.GetYPixelRange());
  EXPECT_EQ(10, mPad.GetZPixelRange());
  Mouse().OnLeftButtonDown(CInputEvent(C2DPoint(0, 100)));
  Mouse().OnMouseDrag(CInputEvent(C2DPoint(50, 50)));
  Mouse().OnLeftButtonUp(CInputEvent(C2DPoint(50, 50)));
  EXPECT_NEAR(0.75, mX.Value(), 1e-9);
  EXPECT_DOUBLE_EQ(0.5, mY.Value());  // a range of 0 disables the axis
  Keys().OnKeyDown(Character('+'));
  Keys().OnKeyUp(Character('+'));
  EXPECT_NEAR(0.6, mZ.Value(), 1e-9);
}

// Mouse and keyboard part each hold their own dialog pointer, so both are checked. The disabled
// half runs first, while neither part has a dialog yet.
TEST(ScratchPadFineEdit, DialogOnlyWhenEnabled)
{
  SLoggedParam x;
  SLoggedParam y;
  SLoggedParam z;
  CParamScratchPad pad(&x.mParam, &y.mParam, &z.mParam);
  SHosted hosted(pad);
  pad.EnableFineEditDialog(false);
  hosted.Mouse().OnLeftDoubleClick(CInputEvent(C2DPoint(2, 2)));
  hosted.Keys().OnKeyDown(Character('e'));
  hosted.Keys().OnKeyUp(Character('e'));
  EXPECT_EQ(nullptr, pad.GetMousePart().GetFineEditDialog());
  EXPECT_EQ(nullptr, pad.GetKeyboardPart().GetFineEditDialog());
  pad.EnableFineEditDialog(true);
  hosted.Mouse().OnLeftDoubleClick(CInputEvent(C2DPoint(2, 2)));
  hosted.Keys().OnKeyDown(Character('e'));
  hosted.Keys().OnKeyUp(Character('e'));
  EXPECT_NE(nullptr, pad.GetMousePart().GetFineEditDialog());
  EXPECT_NE(nullptr, pad.GetKeyboardPart().GetFineEditDialog());
}

} // namespace
} // namespace CParamScratchPadTestUnit
