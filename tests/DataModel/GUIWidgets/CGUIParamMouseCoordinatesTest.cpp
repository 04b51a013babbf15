/*
 * Checks that hovering over a pad writes the pointer's place into two parameters, x growing to the
 * right and y growing upward. The fixture binds the pad to both parameters, and the tests send
 * mouse events through the host and read the values back. Hovering writes without opening a
 * gesture, while drags, leaving and points outside the pad write nothing.
 */
#include "Corvel/DataModel/GUIWidgets/CGUIParamMouseCoordinates.h"

#include <gtest/gtest.h>

#include "DataModel/GUIWidgets/ParamWidgetTestSupport.h"

namespace CGUIParamMouseCoordinatesTestUnit {
namespace {

using Corvel::DataModel::GUIWidgets::CGUIParamMouseCoordinates;
using namespace ParamWidgetTestSupport;

// A pad of 101 x 51 on continuous parameters 0..1 at 0.3.
class MouseCoordinatesTest : public ::testing::Test
{
protected:
  // The order of the members matters: mPad takes pointers to the parameters of mX and mY, and
  // mHosted wraps mPad.
  MouseCoordinatesTest() : mX(0.0, 1.0, 0.3), mY(0.0, 1.0, 0.3), mPad(&mX.mParam, &mY.mParam), mHosted(mPad)
  {
    mPad.GetXControl().SetPositionsCount(-1);
    mPad.GetYControl().SetPositionsCount(-1);
    // There are 100 steps between the first and last column and 50 between the rows: x 50 is 50 /
    // 100 = 0.5 and y 25 is 1 - 25 / 50 = 0.5.
    mPad.GetGraphics()->SetSize(C2DSize(101, 51));
  }
  void Move(int x, int y) { mHosted.Mouse().OnMouseMove(CInputEvent(C2DPoint(x, y))); }

  SLoggedParam mX;
  SLoggedParam mY;
  CGUIParamMouseCoordinates mPad;
  SHosted mHosted;
};

TEST_F(MouseCoordinatesTest, HoverSetsNormalisedPositions)
{
  struct SCase
  {
    C2DPoint mPoint;
    double mX;
    double mY;
  };
  // The order of the cases matters: the last two expect the values left by the point (100, 0).
  SCase const cases[] = {{C2DPoint(50, 25), 0.5, 0.5},
                         {C2DPoint(0, 50), 0.0, 0.0},
                         {C2DPoint(100, 0), 1.0, 1.0},
                         {C2DPoint(101, 10), 1.0, 1.0},  // outside: unchanged
                         {C2DPoint(-1, 10), 1.0, 1.0}};
  for (SCase const& c : cases)
  {
    Move(c.mPoint.mX, c.mPoint.mY);
    EXPECT_NEAR(c.mX, mX.Value(), 1e-9) << c.mPoint.mX << ", " << c.mPoint.mY;
    EXPECT_NEAR(c.mY, mY.Value(), 1e-9) << c.mPoint.mX << ", " << c.mPoint.mY;
  }
  EXPECT_EQ(0, mX.Begins() + mX.Ends() + mY.Begins() + mY.Ends());
}

TEST_F(MouseCoordinatesTest, DragAndLeaveChangeNothing)
{
  Move(50, 25);
  mHosted.Mouse().OnLeftButtonDown(CInputEvent(C2DPoint(50, 25)));
  mHosted.Mouse().OnMouseDrag(CInputEvent(C2DPoint(100, 0)));
  mHosted.Mouse().OnLeftButtonUp(CInputEvent(C2DPoint(100, 0)));
  mHosted.Mouse().OnMouseLeave(CInputEvent(C2DPoint(200, 200)));
  EXPECT_NEAR(0.5, mX.Value(), 1e-9);
  EXPECT_NEAR(0.5, mY.Value(), 1e-9);
  // Hovering works again after the release and the leave, so the drag leaves no state behind that
  // blocks it.
  Move(100, 0);
  EXPECT_NEAR(1.0, mX.Value(), 1e-9);
}

TEST_F(MouseCoordinatesTest, OnePixelAxisNeverChanges)
{
  // One column leaves 0 steps to divide by, so x keeps 0.3 while row 0 of 51 still sets y to 1.
  mPad.GetGraphics()->SetSize(C2DSize(1, 51));
  Move(0, 0);
  EXPECT_DOUBLE_EQ(0.3, mX.Value());
  EXPECT_NEAR(1.0, mY.Value(), 1e-9);
  mPad.GetGraphics()->SetSize(C2DSize(101, 1));
  Move(100, 0);
  EXPECT_NEAR(1.0, mX.Value(), 1e-9);
  // The first move left y at 1. Back at 0.3, an unwanted write of the maximum would show.
  mY.mParam.SetValue(0.3);
  Move(100, 0);
  EXPECT_DOUBLE_EQ(0.3, mY.Value());
}

TEST_F(MouseCoordinatesTest, DisabledAxisIgnoresMovesWhileTheOtherFollows)
{
  mPad.GetXControl().Enable(false);
  Move(100, 0);
  EXPECT_DOUBLE_EQ(0.3, mX.Value());
  EXPECT_NEAR(1.0, mY.Value(), 1e-9);
}

TEST_F(MouseCoordinatesTest, ReversedXSetsTheMaximumAtTheLeftEdge)
{
  mPad.GetXControl().SetReverse(true);
  Move(0, 25);
  EXPECT_NEAR(1.0, mX.Value(), 1e-9);
}

} // namespace
} // namespace CGUIParamMouseCoordinatesTestUnit
