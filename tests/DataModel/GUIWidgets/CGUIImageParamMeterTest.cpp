/*
 * Tests two meters that display a parameter and take no input: one picks a frame from a film
 * strip, the other fills a track image up to the value. Both fixtures give separate images for the
 * active and the inactive state, in colours that tell which image and frame were drawn. A test
 * sets the parameter or the enabled state, draws onto a white canvas and compares colours, so the
 * whole path from value to picture is covered. Mouse and key events are sent straight to the
 * targets to show that they leave the value alone and begin no gesture.
 */
#include "Corvel/DataModel/GUIWidgets/CGUIImageParamMeter.h"

#include <memory>

#include <gtest/gtest.h>

#include "DataModel/GUIWidgets/ParamWidgetTestSupport.h"

namespace CGUIImageParamMeterTestUnit {
namespace {

using Corvel::DataModel::GUIWidgets::CGUIImageParamLinearMeter;
using Corvel::DataModel::GUIWidgets::CGUIImageParamMeter;
using Corvel::Graphics::ISharedImage;
using namespace ParamWidgetTestSupport;

namespace InactiveWidget = Corvel::DataModel::GUIWidgets::InactiveWidget;

C2DSize const kFrame(6, 4);
CColor const kWhite(255, 255, 255);

// An image meter with a 10-frame strip (variant 0) and its "_disabled" strip (variant 3).
class ImageMeterTest : public ::testing::Test
{
protected:
  ImageMeterTest() : mMeter(&mParam.mParam), mHosted(mMeter)
  {
    // The last argument is the variant, which goes into the frame colours, so FrameColour(3, 6)
    // cannot be mistaken for FrameColour(0, 6).
    mPlain = MakeFilmStrip(10, kFrame, true, 0);
    mDisabled = MakeFilmStrip(10, kFrame, true, 3);
    auto& graphics = mMeter.GetMeterGraphics();
    graphics.SetImagesCount(10);
    graphics.SetNormalImage(InactiveWidget::kActive, *mPlain, nullptr);
    graphics.SetNormalImage(InactiveWidget::kInactive, *mDisabled, nullptr);
    // Comes after the count and the images, because the size follows from both: a strip 40 high
    // with 10 frames gives a height of 4.
    graphics.UpdateSize();
  }
  // Draws the meter afresh and returns the pixel in the middle of the 6 x 4 frame, which stands
  // for the whole frame.
  CColor Shown()
  {
    SCanvas canvas(kFrame);
    mMeter.GetMeterGraphics().Draw(*canvas.mSurface, nullptr);
    return canvas.At(3, 2);
  }

  SLoggedParam mParam;
  CGUIImageParamMeter mMeter;
  SHosted mHosted;
  std::unique_ptr<ISharedImage> mPlain, mDisabled;
};

TEST_F(ImageMeterTest, ShowsTheNearestOfTenFrames)
{
  EXPECT_EQ(kFrame, mMeter.GetSize());
  struct SCase
  {
    double mValue;
    int mFrame;
  };
  // The frame is value * 9 rounded to the nearest, with halves going up. 0.0555 gives 0.4995 and
  // frame 0, 0.0556 gives 0.5004 and frame 1; 0.5 gives 4.5 and frame 5; 0.9444 gives 8.4996 and
  // frame 8, 0.94445 gives 8.50005 and frame 9.
  SCase const cases[] = {{0.0, 0},    {0.0555, 0}, {0.0556, 1},  {0.5, 5},
                         {0.9444, 8}, {0.94445, 9}, {1.0, 9},    {0.3, 3}};
  for (SCase const& c : cases)
  {
    mParam.mParam.SetValue(c.mValue);
    EXPECT_TRUE(SameColour(FrameColour(0, c.mFrame), Shown())) << c.mValue;
  }
}

TEST_F(ImageMeterTest, DisabledShowsTheDisabledStripAtTheSameFrame)
{
  mParam.mParam.SetValue(0.7);
  mMeter.SetEnabled(false);
  EXPECT_EQ(InactiveWidget::kInactive, mMeter.GetWidgetState().GetValue());
  // 0.7 * 9 = 6.3, so frame 6 shows in both strips; disabling changes the strip and not the frame.
  EXPECT_TRUE(SameColour(FrameColour(3, 6), Shown()));
  mMeter.SetEnabled(true);
  EXPECT_TRUE(SameColour(FrameColour(0, 6), Shown()));

  // Without a "_disabled" strip nothing is drawn while disabled.
  SLoggedParam param;
  CGUIImageParamMeter bare(&param.mParam);
  bare.GetMeterGraphics().SetImagesCount(10);
  bare.GetMeterGraphics().SetNormalImage(InactiveWidget::kActive, *mPlain, nullptr);
  bare.GetMeterGraphics().UpdateSize();
  bare.SetEnabled(false);
  SCanvas canvas(kFrame);
  bare.GetMeterGraphics().Draw(*canvas.mSurface, nullptr);
  // White is the ground of the canvas, so the plain strip was not used as a substitute.
  EXPECT_TRUE(SameColour(kWhite, canvas.At(3, 2)));
}

// The handlers are called directly, although the meter reports that it is not sensitive to the
// mouse, so they have to ignore the events themselves.
TEST_F(ImageMeterTest, ClicksChangeNothing)
{
  EXPECT_FALSE(mMeter.IsMouseSensitive());
  mHosted.Mouse().OnLeftButtonDown(CInputEvent(C2DPoint(1, 1), kAlt));
  mHosted.Mouse().OnLeftButtonUp(CInputEvent(C2DPoint(1, 1)));
  mHosted.Mouse().OnRightButtonDown(CInputEvent(C2DPoint(1, 1)));
  mHosted.Mouse().OnMouseWheel(CInputEvent(C2DPoint(1, 1), 0, 3));
  mHosted.Keys().OnKeyDown(Character('d'));
  EXPECT_DOUBLE_EQ(0.5, mParam.Value());
  EXPECT_EQ(0, mParam.Begins());
}

TEST_F(ImageMeterTest, FollowsTheParameterItIsConnectedTo)
{
  mParam.mParam.SetValue(0.0);
  SLoggedParam other(0.0, 1.0, 1.0);
  // The other parameter is at 1.0, so the picture changes on connecting, without a value change.
  // From then on the first parameter has no effect; 0.2 * 9 = 1.8 on the new one gives frame 2.
  mMeter.GetViewer().Connect(&other.mParam);
  EXPECT_TRUE(SameColour(FrameColour(0, 9), Shown()));
  mParam.mParam.SetValue(0.5);
  EXPECT_TRUE(SameColour(FrameColour(0, 9), Shown()));
  other.mParam.SetValue(0.2);
  EXPECT_TRUE(SameColour(FrameColour(0, 2), Shown()));
  mMeter.GetViewer().Connect(&mParam.mParam);  // before other goes
}

// A count of 0 would leave nothing to divide the strip by. It is raised to 1, in the viewer as
// well, and the single frame is then the whole strip of 6 x 40.
TEST_F(ImageMeterTest, ImagesCountBelowOneCountsAsOne)
{
  auto& graphics = mMeter.GetMeterGraphics();
  graphics.SetImagesCount(0);
  EXPECT_EQ(1, graphics.GetImagesCount());
  EXPECT_EQ(1, mMeter.GetViewer().GetPositionsCount());
  graphics.UpdateSize();
  EXPECT_EQ(C2DSize(6, 40), mMeter.GetSize());
}

// Four different colours, one for each pairing of empty or filled with enabled or disabled, so a
// counted column names the image it came from.
CColor const kEmpty(0, 0, 200);
CColor const kFilled(200, 0, 0);
CColor const kEmptyDisabled(0, 0, 100);
CColor const kFilledDisabled(100, 0, 0);

// A horizontal linear meter over a 50 x 6 track with margins 5 and 5, no thumb.
class LinearMeterTest : public ::testing::Test
{
protected:
  LinearMeterTest() : mMeter(&mParam.mParam), mHosted(mMeter)
  {
    C2DSize const size(50, 6);
    mImages[0] = MakeImage(size, [](int, int) { return kEmpty; });
    mImages[1] = MakeImage(size, [](int, int) { return kFilled; });
    mImages[2] = MakeImage(size, [](int, int) { return kEmptyDisabled; });
    mImages[3] = MakeImage(size, [](int, int) { return kFilledDisabled; });
    auto& track = mMeter.GetMeterGraphics().GetTrack();
    track.mNormalImages.SetNormalImage(InactiveWidget::kActive, *mImages[0], nullptr);
    track.mSelectedImages.SetNormalImage(InactiveWidget::kActive, *mImages[1], nullptr);
    track.mNormalImages.SetNormalImage(InactiveWidget::kInactive, *mImages[2], nullptr);
    track.mSelectedImages.SetNormalImage(InactiveWidget::kInactive, *mImages[3], nullptr);
    track.SetMarginBefore(5);
    track.SetMarginAfter(5);
    track.SetOrientation(true);
    track.UpdateSize();
    // The meter takes its size from the track, so the images, margins and orientation have to be
    // set by now.
    mMeter.SetSize(mMeter.GetMeterGraphics().GetPreferredSize());
  }
  // How many of the 50 columns show colour.
  int Count(CColor const& colour)
  {
    // One row is enough, since the images have the same colour over their whole height.
    SCanvas canvas(C2DSize(50, 6));
    mMeter.GetMeterGraphics().Draw(*canvas.mSurface, nullptr);
    int count = 0;
    for (int x = 0; x < 50; ++x)
      count += SameColour(colour, canvas.At(x, 3)) ? 1 : 0;
    return count;
  }

  SLoggedParam mParam;
  CGUIImageParamLinearMeter mMeter;
  SHosted mHosted;
  // In the order empty, filled, empty disabled, filled disabled.
  std::unique_ptr<ISharedImage> mImages[4];
};

// The margins leave a travel of 40, so 0.5 fills 5 + 20 = 25 columns. At the two ends the margins
// go with the picture: 0 fills none and 1 fills 50, not 5 and 45.
TEST_F(LinearMeterTest, EmptyAtZeroFilledAtOne)
{
  EXPECT_EQ(C2DSize(50, 6), mMeter.GetSize());
  mParam.mParam.SetValue(0.0);
  EXPECT_EQ(50, Count(kEmpty));
  mParam.mParam.SetValue(1.0);
  EXPECT_EQ(50, Count(kFilled));
  mParam.mParam.SetValue(0.5);
  EXPECT_EQ(25, Count(kFilled));
  EXPECT_EQ(25, Count(kEmpty));
}

TEST_F(LinearMeterTest, DisabledShowsTheDisabledImages)
{
  mParam.mParam.SetValue(1.0);
  mMeter.SetEnabled(false);
  EXPECT_EQ(50, Count(kFilledDisabled));
  // The pointer enters while the meter is disabled, so that enabling finds it already inside.
  mHosted.Mouse().OnMouseEnter(CInputEvent(C2DPoint(1, 1)));
  mMeter.SetEnabled(true);
  EXPECT_EQ(50, Count(kFilled));  // hover shows the plain images
}

// Reversing turns the value 0.2 into the position 0.8. The drawing is checked just for a
// difference between its two ends, the position for its amount.
TEST_F(LinearMeterTest, ReversedFillsFromTheOtherEnd)
{
  mParam.mParam.SetValue(0.2);
  mMeter.GetViewer().SetReverse(true);
  SCanvas canvas(C2DSize(50, 6));
  mMeter.GetMeterGraphics().Draw(*canvas.mSurface, nullptr);
  EXPECT_FALSE(SameColour(canvas.At(0, 3), canvas.At(49, 3)));
  EXPECT_NEAR(0.8, mMeter.GetMeterGraphics().GetTrack().GetPosition(), 1e-6);
}

// A press and a drag along the track, which would move a slider, leave the value at 0.5.
TEST_F(LinearMeterTest, ClicksChangeNothing)
{
  EXPECT_FALSE(mMeter.IsMouseSensitive());
  mHosted.Mouse().OnLeftButtonDown(CInputEvent(C2DPoint(40, 3)));
  mHosted.Mouse().OnMouseDrag(CInputEvent(C2DPoint(45, 3)));
  mHosted.Mouse().OnLeftButtonUp(CInputEvent(C2DPoint(45, 3)));
  EXPECT_DOUBLE_EQ(0.5, mParam.Value());
  EXPECT_EQ(0, mParam.Begins());
}

} // namespace
} // namespace CGUIImageParamMeterTestUnit
