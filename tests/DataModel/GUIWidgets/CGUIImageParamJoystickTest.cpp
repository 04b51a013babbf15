/*
 * Tests a joystick that shows two parameters as the place of a thumb image and changes them by
 * dragging. The fixture connects three logged parameters, gives the thumb one colour for the
 * enabled states and another for the disabled one, and sets size and margins. Tests then go either
 * from value to picture, reading the thumb position and drawn pixels, or from mouse to value
 * through the hosted widget. Both directions rest on the same travel, the size less the two
 * margins, which is 80 pixels in the fixture.
 */
#include "Corvel/DataModel/GUIWidgets/CGUIImageParamJoystick.h"

#include <memory>

#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>

#include "Corvel/Layout/LayoutArithmetic.h"

#include "DataModel/GUIWidgets/ParamWidgetTestSupport.h"

namespace CGUIImageParamJoystickTestUnit {
namespace {

using Corvel::Layout::kMaxLayoutValue;

using Corvel::DataModel::GUIWidgets::CGUIImageParamJoystick;
using namespace ParamWidgetTestSupport;

namespace PushableWidget = Corvel::DataModel::GUIWidgets::PushableWidget;

CColor const kNormalThumb(200, 10, 10);
CColor const kDisabledThumb(10, 10, 200);

// A joystick 100 x 100 with margins 10 and a 20 x 20 thumb, on continuous parameters at 0.5.
class JoystickTest : public ::testing::Test
{
protected:
  JoystickTest() : mJoystick(&mX.mParam, &mY.mParam, &mZ.mParam), mHosted(mJoystick)
  {
    // A count of -1 makes the controls continuous, so values such as 0.5 are kept and not moved to
    // a step.
    for (auto* control : {&mJoystick.GetXControl(), &mJoystick.GetYControl(), &mJoystick.GetZControl()})
      control->SetPositionsCount(-1);
    mNormal = MakeImage(C2DSize(20, 20), [](int, int) { return kNormalThumb; });
    mDisabled = MakeImage(C2DSize(20, 20), [](int, int) { return kDisabledThumb; });
    // The same image serves three states, so hovering or focus does not change the expected
    // colour; a second colour shows that the disabled slot was used.
    Graphics().SetNormalImage(PushableWidget::kNormal, *mNormal, nullptr);
    Graphics().SetNormalImage(PushableWidget::kMouseOver, *mNormal, nullptr);
    Graphics().SetNormalImage(PushableWidget::kFocused, *mNormal, nullptr);
    Graphics().SetNormalImage(PushableWidget::kDisabled, *mDisabled, nullptr);
    Graphics().SetSize(C2DSize(100, 100));
    Graphics().SetHMargin(10);
    Graphics().SetVMargin(10);
  }
  Corvel::DataModel::GUIWidgets::CImageJoystickGraphics& Graphics() { return mJoystick.GetJoystickGraphics(); }

  // The parameters come before the joystick and the joystick before its host, so whatever is
  // pointed to is built first and destroyed last.
  SLoggedParam mX;
  SLoggedParam mY;
  SLoggedParam mZ;
  CGUIImageParamJoystick mJoystick;
  SHosted mHosted;
  std::unique_ptr<Corvel::Graphics::ISharedImage> mNormal;
  std::unique_ptr<Corvel::Graphics::ISharedImage> mDisabled;
};

TEST_F(JoystickTest, ThumbSitsOnTheValuesInsideTheMargins)
{
  struct SCase
  {
    double mX;
    double mY;
    C2DPoint mThumb;
  };
  // The thumb centre lies at margin + value * travel, and half the thumb is taken off: 10 + 0.5 *
  // 80 - 10 = 40. Vertically the value grows upwards, so 0 gives 80 and 1 gives 0.
  SCase const cases[] = {{0.5, 0.5, C2DPoint(40, 40)}, {0.0, 0.0, C2DPoint(0, 80)}, {1.0, 1.0, C2DPoint(80, 0)}};
  for (SCase const& c : cases)
  {
    mX.mParam.SetValue(c.mX);
    mY.mParam.SetValue(c.mY);
    EXPECT_EQ(c.mThumb.mX, Graphics().GetThumbPosition().mX) << c.mX << ", " << c.mY;
    EXPECT_EQ(c.mThumb.mY, Graphics().GetThumbPosition().mY) << c.mX << ", " << c.mY;
    SCanvas canvas(C2DSize(100, 100));
    Graphics().Draw(*canvas.mSurface, nullptr);
    EXPECT_EQ(kNormalThumb, canvas.At(c.mThumb.mX + 10, c.mThumb.mY + 10)) << c.mX << ", " << c.mY;
    // A point off the thumb must stay white. A thumb at 40 covers columns 40 to 59, so the centre
    // column 50 will not do there and column 5 is used.
    EXPECT_EQ(CColor(255, 255, 255), canvas.At(c.mThumb.mX == 40 ? 5 : 50, 50)) << c.mX << ", " << c.mY;
  }
}

TEST_F(JoystickTest, PixelRangesFollowTheTravel)
{
  EXPECT_DOUBLE_EQ(80.0, mJoystick.GetMousePart().GetXPixelRange());
  EXPECT_DOUBLE_EQ(80.0, mJoystick.GetMousePart().GetYPixelRange());
  Graphics().SetHMargin(20);
  EXPECT_DOUBLE_EQ(60.0, mJoystick.GetMousePart().GetXPixelRange());
  EXPECT_DOUBLE_EQ(80.0, mJoystick.GetMousePart().GetYPixelRange());
  // A drag across the whole travel covers the whole range.
  mHosted.Mouse().OnLeftButtonDown(CInputEvent(C2DPoint(50, 50)));
  // With the horizontal margin at 20, 30 pixels to the right are 30 / 60 = 0.5, and 40 pixels up
  // are 40 / 80 = 0.5. Added to the starting 0.5, both values reach 1.
  mHosted.Mouse().OnMouseDrag(CInputEvent(C2DPoint(80, 10)));
  mHosted.Mouse().OnLeftButtonUp(CInputEvent(C2DPoint(80, 10)));
  EXPECT_NEAR(1.0, mX.Value(), 1e-9);
  EXPECT_NEAR(1.0, mY.Value(), 1e-9);
  EXPECT_FALSE(mJoystick.GetWidgetState().IsPushed());
}

// Twice a margin of INT_MAX does not fit into an int, so size less margins needs limited operands.
// Whatever the input, the results have to stay within the layout limit; their exact values are
// left open.
TEST_F(JoystickTest, HostileMarginsAndSizesStayDefined)
{
  struct SRow
  {
    int mMargin;
    int mSize;
  } const rows[] = {{INT_MAX, 100}, {INT_MIN, 100}, {10, INT_MAX}, {INT_MAX, INT_MAX}, {INT_MIN, INT_MAX}};
  for (SRow const& row : rows)
  {
    Graphics().SetSize(C2DSize(row.mSize, row.mSize));
    Graphics().SetHMargin(row.mMargin);
    Graphics().SetVMargin(row.mMargin);
    for (double value : {0.0, 0.5, 1.0})
    {
      mX.mParam.SetValue(value);
      mY.mParam.SetValue(value);
      C2DPoint const thumb = Graphics().GetThumbPosition();
      EXPECT_LE(std::abs(thumb.mX), kMaxLayoutValue) << row.mMargin << " " << row.mSize;
      EXPECT_LE(std::abs(thumb.mY), kMaxLayoutValue) << row.mMargin << " " << row.mSize;
    }
    EXPECT_LE(std::abs(mJoystick.GetMousePart().GetXPixelRange()), kMaxLayoutValue);
  }
}

// The thumb covers 40 to 59 on both axes: its first and last pixels hit, while 39 and 60 already
// miss.
TEST_F(JoystickTest, OnlyTheThumbHits)
{
  EXPECT_TRUE(Graphics().HitTest(C2DPoint(40, 40)));
  EXPECT_TRUE(Graphics().HitTest(C2DPoint(59, 59)));
  for (C2DPoint const& p : {C2DPoint(39, 40), C2DPoint(60, 50), C2DPoint(5, 5), C2DPoint(95, 50), C2DPoint(0, 0)})
    EXPECT_FALSE(Graphics().HitTest(p)) << p.mX << ", " << p.mY;
}

TEST_F(JoystickTest, DisabledShowsTheDisabledThumb)
{
  mJoystick.SetEnabled(false);
  SCanvas canvas(C2DSize(100, 100));
  Graphics().Draw(*canvas.mSurface, nullptr);
  EXPECT_EQ(kDisabledThumb, canvas.At(50, 50));
}

// The old place has to be redrawn too, or the thumb would leave a copy of itself behind. The order
// is old, then new: 40 for the value 0.5 and 80 for 1.0. The width 20 shows that the redraw is
// limited to the thumb.
TEST_F(JoystickTest, MoveRedrawsTheOldAndTheNewThumb)
{
  LightWidgetTestSupport::CTestHost& host = mHosted.mHost;
  host.mRedraws.clear();
  mX.mParam.SetValue(1.0);
  // Stops the test here if there are fewer entries, since the lines below index the first two.
  ASSERT_GE(host.mRedraws.size(), 2u);
  EXPECT_EQ(40, host.mRedraws[0].mX);
  EXPECT_EQ(80, host.mRedraws[1].mX);
  EXPECT_EQ(20, host.mRedraws[1].mWidth);
}

// Built without the fixture, which would set the images. The canvas keeps its white ground.
TEST(Joystick, WithoutThumbNothingIsDrawnOrHit)
{
  SLoggedParam x;
  SLoggedParam y;
  SLoggedParam z;
  CGUIImageParamJoystick joystick(&x.mParam, &y.mParam, &z.mParam);
  joystick.GetGraphics()->SetSize(C2DSize(30, 30));
  EXPECT_FALSE(joystick.GetGraphics()->HitTest(C2DPoint(15, 15)));
  SCanvas canvas(C2DSize(30, 30));
  joystick.GetGraphics()->Draw(*canvas.mSurface, nullptr);
  EXPECT_EQ(CColor(255, 255, 255), canvas.At(15, 15));
}

} // namespace
} // namespace CGUIImageParamJoystickTestUnit
