/*
 * Tests a slider made of a track, drawn empty or filled, and a thumb that travels between the
 * track's margins. SetUpSlider builds it in either orientation; tests then set the value and read
 * the thumb place, or send mouse events and read the value. One travel length ties the two
 * together, since it places the thumb, turns a click into a value and scales a drag. It changes
 * with the widget's size, so tests resize the slider and expect thumb, mouse and keyboard to
 * follow. Others push margins, centres and sizes to their limits.
 */
#include "Corvel/DataModel/GUIWidgets/CGUIImageSlider.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <memory>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "Corvel/Layout/LayoutArithmetic.h"
#include "DataModel/GUIWidgets/ParamWidgetTestSupport.h"

namespace CGUIImageSliderTestUnit {
namespace {

using Corvel::DataModel::GUIWidgets::CSkinLinearParamSlider;
using Corvel::Graphics::ISharedImage;
using namespace ParamWidgetTestSupport;
using Corvel::Layout::kMaxLayoutValue;

// Turns a point into a pair, which gtest can compare and print with both numbers when a check
// fails.
std::pair<int, int> XY(C2DPoint const& point)
{
  return std::make_pair(point.mX, point.mY);
}

CColor const kEmpty(0, 0, 200);
CColor const kFilled(200, 0, 0);
CColor const kThumb(0, 200, 0);

// A slider on a real parameter 0..1 (default 0.25) at 0.5: a 100 x 8 track (empty blue, filled red) with
// margins 10 and 10 and an 11 x 12 thumb, the same images in the normal and hover slots; laid along the
// given orientation (the vertical track is 8 x 100).
class SliderTest : public ::testing::Test
{
protected:
  SliderTest() : mSlider(&mParam.mParam), mHosted(mSlider) {}

  // Called by the tests and not by the constructor, because the orientation differs and one test
  // sets the thumb centre beforehand. It can be called again on the same slider, as the test with
  // the extreme values does.
  void SetUpSlider(bool horizontal)
  {
    C2DSize const track = horizontal ? C2DSize(100, 8) : C2DSize(8, 100);
    C2DSize const thumb = horizontal ? C2DSize(11, 12) : C2DSize(12, 11);
    mEmpty = MakeImage(track, [](int, int) { return kEmpty; });
    mFilled = MakeImage(track, [](int, int) { return kFilled; });
    mThumb = MakeImage(thumb, [](int, int) { return kThumb; });
    auto& graphics = mSlider.GetSliderGraphics();
    for (int state : {1, 3})
    {
      graphics.GetTrack().mNormalImages.SetNormalImage(state, *mEmpty, nullptr);
      graphics.GetTrack().mSelectedImages.SetNormalImage(state, *mFilled, nullptr);
      graphics.GetThumb().mImages.SetNormalImage(state, *mThumb, nullptr);
    }
    graphics.GetTrack().SetMarginBefore(10);
    graphics.GetTrack().SetMarginAfter(10);
    // The order matters from here on: the orientation decides which side is the length, then track
    // and thumb take their sizes from the images, and the preferred size is worked out from both.
    mSlider.SetOrientation(horizontal);
    graphics.GetTrack().UpdateSize();
    graphics.GetThumb().FitToImages();
    mSlider.SetSize(graphics.GetPreferredSize());
  }
  Corvel::GUI::IMouseTarget& Mouse() { return mHosted.Mouse(); }
  C2DPoint Thumb() { return mSlider.GetSliderGraphics().GetThumbPosition(); }

  SLoggedParam mParam;
  CSkinLinearParamSlider mSlider;
  SHosted mHosted;
  std::unique_ptr<ISharedImage> mEmpty, mFilled, mThumb;
};

TEST_F(SliderTest, HostileCentresAndMarginsStayDefined)
{
  struct SRow
  {
    // One number serves both axes, so the row means the same in either orientation.
    int mCenter;
    int mMargin;
  } const rows[] = {{INT_MIN, 10}, {INT_MAX, 10}, {-1, INT_MAX}, {-1, INT_MIN}, {INT_MAX, INT_MAX}};
  for (bool horizontal : {true, false})
    for (SRow const& row : rows)
    {
      // Restores images, margins and size before each row; the centres are overwritten straight
      // after.
      SetUpSlider(horizontal);
      auto& graphics = mSlider.GetSliderGraphics();
      graphics.mThumbCenter = C2DPoint(row.mCenter, row.mCenter);
      graphics.mTrackCenter = C2DPoint(row.mCenter, row.mCenter);
      graphics.GetTrack().SetMarginBefore(row.mMargin);
      graphics.GetTrack().SetMarginAfter(row.mMargin);
      mSlider.SetSize(graphics.GetPreferredSize());
      for (double value : {0.0, 0.5, 1.0})
      {
        mParam.mParam.SetValue(value);
        C2DPoint const thumb = Thumb();
        C2DPoint const track = graphics.GetTrackOffset();
        // Widened before abs, because the negative of INT_MIN does not fit into an int. The limit
        // is a multiple in long long for the same reason.
        EXPECT_LE(std::abs(static_cast<long long>(thumb.mX)), 4LL * kMaxLayoutValue) << row.mCenter << " " << row.mMargin;
        EXPECT_LE(std::abs(static_cast<long long>(track.mY)), 4LL * kMaxLayoutValue) << row.mCenter << " " << row.mMargin;
      }
      // Called just to run their arithmetic on these inputs; the results are not checked.
      graphics.GetTravelLength();
      graphics.HitTest(C2DPoint(1, 1));
    }
}

TEST_F(SliderTest, HorizontalThumbTravelsBetweenTheMargins)
{
  SetUpSlider(true);
  // The thumb is 12 high and the track 8, so the widget takes 12 and the track starts at (12 - 8)
  // / 2 = 2.
  EXPECT_EQ(C2DSize(100, 12), mSlider.GetSize());
  EXPECT_EQ(XY(C2DPoint(0, 2)), XY(mSlider.GetSliderGraphics().GetTrackOffset()));  // centred on the thumb
  struct SCase
  {
    double mValue;
    int mX;
  };
  // The thumb centre, 5 pixels in from its left edge, moves over the columns 10 to 89. Value 0
  // gives 10 - 5 = 5 and 0.5 gives 50 - 5 = 45. Value 1 stands on the last column of the travel,
  // so it gives 89 - 5 = 84 and not 85.
  SCase const cases[] = {{0.0, 5}, {1.0, 84}, {0.5, 45}};
  for (SCase const& c : cases)
  {
    mParam.mParam.SetValue(c.mValue);
    EXPECT_EQ(XY(C2DPoint(c.mX, 0)), XY(Thumb())) << c.mValue;
  }
  // The picture: filled up to the middle, the thumb over it.
  SCanvas canvas(mSlider.GetSize());
  mSlider.GetSliderGraphics().Draw(*canvas.mSurface, nullptr);
  EXPECT_TRUE(SameColour(kFilled, canvas.At(20, 6)));
  EXPECT_TRUE(SameColour(kThumb, canvas.At(50, 6)));
  EXPECT_TRUE(SameColour(kEmpty, canvas.At(80, 6)));
  EXPECT_TRUE(SameColour(CColor(255, 255, 255), canvas.At(80, 10)));  // below the track, beside the thumb
  // The track covers rows 2 to 9 of 12, so the ground shows through above and below it.
  EXPECT_TRUE(mSlider.GetSliderGraphics().IsTransparent());
}

// The same numbers as in the horizontal case, but counted from the bottom: the value 1 has the
// small coordinate 5 and the value 0 the large one, 84.
TEST_F(SliderTest, VerticalSliderHasItsMaximumAtTheTop)
{
  SetUpSlider(false);
  EXPECT_EQ(C2DSize(12, 100), mSlider.GetSize());
  mParam.mParam.SetValue(1.0);
  EXPECT_EQ(XY(C2DPoint(0, 5)), XY(Thumb()));
  mParam.mParam.SetValue(0.0);
  EXPECT_EQ(XY(C2DPoint(0, 84)), XY(Thumb()));
  // A click at the middle of the travel.
  Mouse().OnLeftButtonDown(CInputEvent(C2DPoint(4, 50)));
  EXPECT_NEAR(0.5, mParam.Value(), 1e-9);
  // 8 pixels up are 8 / 80 = 0.1 more, because the vertical drag counts upwards.
  Mouse().OnMouseDrag(CInputEvent(C2DPoint(4, 42)));
  EXPECT_NEAR(0.6, mParam.Value(), 1e-9);
  Mouse().OnLeftButtonUp(CInputEvent(C2DPoint(4, 42)));
}

TEST_F(SliderTest, ClickOnTheTrackJumpsAndDragsFromThere)
{
  SetUpSlider(true);
  mParam.mParam.SetValue(0.0);
  // Drops what setting the value may have logged, so the counts below belong to the mouse alone.
  mParam.mLog.Clear();
  // At value 0 the thumb covers columns 5 to 15, so this press lands on the bare track and jumps
  // to (50 - 10) / 80 = 0.5. The jump and the drag after it share one gesture.
  Mouse().OnLeftButtonDown(CInputEvent(C2DPoint(50, 4)));
  EXPECT_NEAR(0.5, mParam.Value(), 1e-9);
  EXPECT_TRUE(mSlider.GetWidgetState().IsPushed());
  Mouse().OnMouseDrag(CInputEvent(C2DPoint(58, 4)));
  EXPECT_NEAR(0.6, mParam.Value(), 1e-9);  // pixel range = travel 80
  Mouse().OnLeftButtonUp(CInputEvent(C2DPoint(58, 4)));
  EXPECT_EQ(1, mParam.Begins());
  EXPECT_EQ(1, mParam.Ends());
}

TEST_F(SliderTest, ClickOnTheThumbDoesNotMoveIt)
{
  SetUpSlider(true);
  // The thumb covers columns 45 to 55. A jump would give (47 - 10) / 80 = 0.4625; on the thumb the
  // value stays, and the drag counts from where it was gripped.
  Mouse().OnLeftButtonDown(CInputEvent(C2DPoint(47, 4)));
  EXPECT_DOUBLE_EQ(0.5, mParam.Value());
  Mouse().OnMouseDrag(CInputEvent(C2DPoint(55, 4)));
  EXPECT_NEAR(0.6, mParam.Value(), 1e-9);
  Mouse().OnLeftButtonUp(CInputEvent(C2DPoint(55, 4)));
}

// At column 90 a plain click would jump to the maximum. With the key held the default 0.25 is set
// instead, the slider is not pushed, and the gesture is still begun and ended once.
TEST_F(SliderTest, ClickWithTheResetKeyResetsWithoutJumping)
{
  SetUpSlider(true);
  Mouse().OnLeftButtonDown(CInputEvent(C2DPoint(90, 4), kAlt));
  EXPECT_DOUBLE_EQ(0.25, mParam.Value());
  EXPECT_FALSE(mSlider.GetWidgetState().IsPushed());
  Mouse().OnLeftButtonUp(CInputEvent(C2DPoint(90, 4), kAlt));
  EXPECT_EQ(1, mParam.Begins());
  EXPECT_EQ(1, mParam.Ends());
}

TEST_F(SliderTest, DragRangeFollowsTheTrackLength)
{
  SetUpSlider(true);
  EXPECT_DOUBLE_EQ(80.0, mSlider.GetMousePart().GetPixelRange());
  // A range set by hand lasts until the next resize, which works it out again as 200 - 20 = 180
  // for both mouse and keyboard.
  mSlider.SetPixelRange(40);
  EXPECT_DOUBLE_EQ(40.0, mSlider.GetKeyboardPart().GetPixelRange());
  mSlider.SetSize(C2DSize(200, 12));
  EXPECT_EQ(C2DSize(200, 8), mSlider.GetSliderGraphics().GetTrack().GetSize());
  EXPECT_DOUBLE_EQ(180.0, mSlider.GetMousePart().GetPixelRange());
  EXPECT_DOUBLE_EQ(180.0, mSlider.GetKeyboardPart().GetPixelRange());
  mParam.mParam.SetValue(1.0);
  // The travel now ends on column 189, so the thumb's left edge is at 189 - 5 = 184.
  EXPECT_EQ(XY(C2DPoint(184, 0)), XY(Thumb()));
  // A track of no travel: a click sets 0 and dragging does nothing.
  mSlider.SetSize(C2DSize(20, 12));
  mParam.mParam.SetValue(0.5);
  Mouse().OnLeftButtonDown(CInputEvent(C2DPoint(19, 7)));
  EXPECT_DOUBLE_EQ(0.0, mParam.Value());
  Mouse().OnMouseDrag(CInputEvent(C2DPoint(30, 7)));
  EXPECT_DOUBLE_EQ(0.0, mParam.Value());
  Mouse().OnLeftButtonUp(CInputEvent(C2DPoint(30, 7)));
}

// Margins wider than the track: a negative travel counts as none, so the thumb is never dragged backwards.
TEST_F(SliderTest, MarginsBeyondTheTrackGiveNoTravel)
{
  SetUpSlider(true);
  // 12 - 10 - 10 = -8. The travel length itself keeps the negative number, while the two pixel
  // ranges stop at 0.
  mSlider.SetSize(C2DSize(12, 12));
  ASSERT_LT(mSlider.GetSliderGraphics().GetTravelLength(), 0);
  EXPECT_DOUBLE_EQ(0.0, mSlider.GetMousePart().GetPixelRange());
  EXPECT_DOUBLE_EQ(0.0, mSlider.GetKeyboardPart().GetPixelRange());
  mParam.mParam.SetValue(0.5);
  Mouse().OnLeftButtonDown(CInputEvent(C2DPoint(6, 6)));
  // What the press itself gives is left open; the check is that the drag adds nothing to it.
  double const pressed = mParam.Value();
  Mouse().OnMouseDrag(CInputEvent(C2DPoint(26, 6)));
  EXPECT_DOUBLE_EQ(pressed, mParam.Value()) << "dragging has no effect";
  Mouse().OnLeftButtonUp(CInputEvent(C2DPoint(26, 6)));
}

TEST_F(SliderTest, ThumbCentreZeroPutsItsLeftEdgeOnThePosition)
{
  // Set before the set-up, because the preferred size allows for a thumb that sticks out, and that
  // depends on its centre.
  mSlider.GetSliderGraphics().mThumbCenter.mX = 0;
  SetUpSlider(true);
  // The thumb ends at the margin after the travel: no overhang.
  EXPECT_EQ(C2DSize(100, 8), mSlider.GetSliderGraphics().GetTrack().GetSize());
  EXPECT_EQ(C2DSize(100, 12), mSlider.GetSize());
  mParam.mParam.SetValue(0.0);
  EXPECT_EQ(XY(C2DPoint(10, 0)), XY(Thumb()));
  mParam.mParam.SetValue(1.0);
  // The left edge stands on column 89 and the 11 wide thumb ends on column 99, the last one of the
  // widget.
  EXPECT_EQ(XY(C2DPoint(89, 0)), XY(Thumb()));
}

TEST_F(SliderTest, WideThumbOverhangsAreCountedInBothSizes)
{
  struct SCase
  {
    char const* mName;
    bool mHorizontal;
    // Counted from the thumb's left or top edge. It may lie beyond the thumb, as 15 does on a
    // length of 11.
    int mCenter;  // thumb centre along the travel
    int mBefore, mAfter;
    C2DSize mPreferred;
  };
  // Thumb 11 long on a 100 track. Vertically the margin after is at the top: the thumb sticks out by
  // max(0, ty - after) above and max(0, 10 - ty - before) below, as it is placed.
  SCase const cases[] = {{"horizontal, centre 15", true, 15, 10, 10, C2DSize(105, 12)},
                         {"vertical, centre 15", false, 15, 10, 10, C2DSize(12, 105)},
                         {"vertical, centre 8, margins 2 and 10", false, 8, 2, 10, C2DSize(12, 100)},
                         {"vertical, centre 1, margins 2 and 0", false, 1, 2, 0, C2DSize(12, 108)}};
  for (SCase const& c : cases)
  {
    // A new slider for each case, so that no centre, margin or size is carried over from the one
    // before.
    SLoggedParam param;
    CSkinLinearParamSlider slider(&param.mParam);
    auto& graphics = slider.GetSliderGraphics();
    (c.mHorizontal ? graphics.mThumbCenter.mX : graphics.mThumbCenter.mY) = c.mCenter;
    std::unique_ptr<ISharedImage> track = MakeImage(c.mHorizontal ? C2DSize(100, 8) : C2DSize(8, 100),
                                                    [](int, int) { return kEmpty; });
    std::unique_ptr<ISharedImage> thumb = MakeImage(c.mHorizontal ? C2DSize(11, 12) : C2DSize(12, 11),
                                                    [](int, int) { return kThumb; });
    graphics.GetTrack().mNormalImages.SetNormalImage(1, *track, nullptr);
    graphics.GetThumb().mImages.SetNormalImage(1, *thumb, nullptr);
    graphics.GetTrack().SetMarginBefore(c.mBefore);
    graphics.GetTrack().SetMarginAfter(c.mAfter);
    slider.SetOrientation(c.mHorizontal);
    graphics.GetTrack().UpdateSize();
    graphics.GetThumb().FitToImages();
    C2DSize const preferred = graphics.GetPreferredSize();
    EXPECT_EQ(c.mPreferred, preferred) << c.mName;
    slider.SetSize(preferred);
    // Resizing to the preferred size has to take the same overhang off again, or the track would
    // grow to 105 or 108 and the thumb would travel too far.
    EXPECT_EQ(c.mHorizontal ? C2DSize(100, 8) : C2DSize(8, 100), graphics.GetTrack().GetSize()) << c.mName;
    // At both ends the thumb stays inside the widget.
    for (double value : {0.0, 1.0})
    {
      param.mParam.SetValue(value);
      C2DPoint const thumb = graphics.GetThumbPosition();
      EXPECT_GE(std::min(thumb.mX, thumb.mY), 0) << c.mName << " at " << value;
      // The thumb is 12 across the travel but 11 along it, so adding 12 on both axes needs one
      // pixel of allowance along the travel.
      EXPECT_LE(thumb.mX + 12, preferred.mWidth + (c.mHorizontal ? 1 : 0)) << c.mName << " at " << value;
      EXPECT_LE(thumb.mY + 12, preferred.mHeight + (c.mHorizontal ? 0 : 1)) << c.mName << " at " << value;
    }
  }
}

} // namespace
} // namespace CGUIImageSliderTestUnit
