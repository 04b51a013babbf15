/*
 * Checks which pixels a two-image track drawer paints, which points it hits and when it asks for a
 * redraw, then does the same for the graphics of a button. Track images carry their coordinates in
 * their colours, so a pixel read back tells both which image it came from and which place in it.
 * LinearDrawerTest holds one drawer: SetUpDrawer fills the image slots, the test sets margins,
 * position and direction, and Paint or CountFull renders onto a white SCanvas. The button tests
 * drive the drawing through a state value that outlives the graphics listening to it.
 */
#include "Corvel/DataModel/GUIWidgets/CMultiBitmapLinearDrawer.h"

#include <climits>
#include <cmath>
#include <functional>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "Corvel/Core/TValue.h"
#include "Corvel/DataModel/GUIWidgets/CPushableImageWidgetGraphics.h"
#include "Corvel/Graphics/CBitmap.h"
#include "Corvel/Graphics/CImage.h"
#include "Corvel/Graphics/IDrawSurface.h"

namespace CMultiBitmapLinearDrawerTestUnit {
namespace {

using Corvel::Core::C2DPoint;
using Corvel::Core::C2DRectangle;
using Corvel::Core::C2DSize;
using Corvel::DataModel::GUIWidgets::CMultiBitmapLinearDrawer;
using Corvel::DataModel::GUIWidgets::CPushableImageWidgetGraphics;
using Corvel::Graphics::CColor;
using Corvel::Graphics::CDIBBitmap;
using Corvel::Graphics::IDrawSurface;
using Corvel::Graphics::IRGBPixelAccess;
using Corvel::Graphics::ISharedImage;

namespace PushableWidget = Corvel::DataModel::GUIWidgets::PushableWidget;

// Paints a 32-bit bitmap pixel by pixel from colour and returns an image the caller owns. Callers
// dereference the result, so the object made by CreateImage has to be an ISharedImage:
// dynamic_cast gives null for anything else.
std::unique_ptr<ISharedImage> MakeImage(C2DSize const& size, std::function<CColor(int, int)> const& colour)
{
  CDIBBitmap bitmap(size, 32);
  std::unique_ptr<IRGBPixelAccess> access(bitmap.CreatePixelAccess());
  for (int y = 0; y < size.mHeight; ++y)
    for (int x = 0; x < size.mWidth; ++x)
      access->SetPixel(C2DPoint(x, y), colour(x, y));
  return std::unique_ptr<ISharedImage>(dynamic_cast<ISharedImage*>(bitmap.CreateImage()));
}

// The empty track: blue, coded by position; the full track: red, coded by position.
CColor EmptyColour(int x, int y)
{
  // The components are narrowed to 8 bits, so codes stay distinct up to x = 255 and y = 155. The
  // tallest track painted with them has 100 rows and reaches 100 + 99 = 199.
  return CColor(0, static_cast<uint8_t>(x), static_cast<uint8_t>(100 + y));
}
CColor FullColour(int x, int y)
{
  return CColor(static_cast<uint8_t>(100 + y), static_cast<uint8_t>(x), 0);
}
// Separates the full track from the empty one, whose red is 0, and from the bare white canvas,
// whose blue is 255. A pixel the drawer left unpainted is therefore not counted as full.
bool IsFull(CColor const& colour)
{
  return colour.mRed >= 100 && colour.mBlue == 0;
}

// A white canvas the drawer paints on.
struct SCanvas
{
  explicit SCanvas(C2DSize const& size) : mBitmap(size, 32), mSurface(mBitmap.CreateDrawSurface())
  {
    mSurface->SetFillColor(CColor(255, 255, 255));
    mSurface->FillRectangle(C2DRectangle(0, 0, size.mWidth, size.mHeight));
    mAccess.reset(mBitmap.CreatePixelAccess());
  }
  CColor At(int x, int y) { return mAccess->GetPixel(C2DPoint(x, y)); }
  // Has to stay first: the initialiser list makes the surface from it, and members are destroyed
  // in reverse order, so the surface and the pixel access go before the bitmap they came from.
  CDIBBitmap mBitmap;
  std::unique_ptr<IDrawSurface> mSurface;
  std::unique_ptr<IRGBPixelAccess> mAccess;
};

// Keeps a copy of each rectangle an invalidate event passes, so a test can check the number of
// redraws as well as their area. The event is given its address, so it has to be removed from the
// event before it is destroyed.
class CRedrawRecorder : public Corvel::Core::TIArgCommand<C2DRectangle const&>
{
public:
  void Execute(C2DRectangle const& rectangle) override { mRectangles.push_back(rectangle); }
  std::vector<C2DRectangle> mRectangles;
};

// A drawer of the given size with one slot in each set holding track images of that size.
class LinearDrawerTest : public ::testing::Test
{
protected:
  // Prepares slot 0 of both sets, the normal set with the empty track and the selected set with
  // the full one. Margins, position and reversal are left as they were, so a test that calls this
  // in a loop sets the ones it depends on for each case.
  void SetUpDrawer(C2DSize const& size, bool horizontal)
  {
    mEmpty = MakeImage(size, EmptyColour);
    mFull = MakeImage(size, FullColour);
    mDrawer.mNormalImages.SetCount(1);
    mDrawer.mSelectedImages.SetCount(1);
    mDrawer.mNormalImages.SetNormalImage(0, *mEmpty, nullptr);
    mDrawer.mSelectedImages.SetNormalImage(0, *mFull, nullptr);
    // Takes the drawer's size from the images just set. Paint sizes its canvas and CountFull its
    // scan by that result, so this comes after both images.
    mDrawer.UpdateSize();
    mDrawer.SetOrientation(horizontal);
  }
  // Each call starts on a new white canvas of the drawer's size, so pixels from an earlier
  // position cannot pass for newly drawn ones.
  std::unique_ptr<SCanvas> Paint()
  {
    std::unique_ptr<SCanvas> canvas(new SCanvas(mDrawer.GetSize()));
    mDrawer.Draw(*canvas->mSurface, nullptr);
    return canvas;
  }
  // Columns (horizontal) or rows (vertical) showing the full track, counted along the middle line.
  int CountFull(bool horizontal)
  {
    std::unique_ptr<SCanvas> canvas = Paint();
    C2DSize const size = mDrawer.GetSize();
    int count = 0;
    // A 9 x 3 horizontal track is scanned over x = 0..8 at y = 1, a 3 x 14 vertical one over y =
    // 0..13 at x = 1.
    int const length = horizontal ? size.mWidth : size.mHeight;
    for (int i = 0; i < length; ++i)
      count += IsFull(horizontal ? canvas->At(i, size.mHeight / 2) : canvas->At(size.mWidth / 2, i)) ? 1 : 0;
    return count;
  }

  // Both images are declared before the drawer that is given references to them, so they are
  // destroyed after it.
  std::unique_ptr<ISharedImage> mEmpty;
  std::unique_ptr<ISharedImage> mFull;
  CMultiBitmapLinearDrawer mDrawer;
};

// Between the ends the expected length is the margin before plus floor(travel * position + 0.5),
// where travel is the track's length less both margins. The ends differ: at 0 even the margin
// before shows the empty track, and at 1 both margins show the full one.
TEST_F(LinearDrawerTest, FilledLengthRoundsHalfUp)
{
  struct SCase
  {
    char const* mName;
    C2DSize mSize;
    bool mHorizontal;
    int mBefore, mAfter;
    float mPosition;
    int mFull;  // columns or rows showing the full track, margins included
  };
  // In the third row 9 - 2 - 2 leaves a travel of 5; half of it is 2.5, which rounds to 3, and the
  // margin of 2 makes 5. In the last row 14 - 3 - 1 = 10 gives 5, and the margin of 3 makes 8.
  SCase const cases[] = {
      {"travel 5 at 0.5", C2DSize(5, 3), true, 0, 0, 0.5f, 3},
      {"travel 4 at 0.5", C2DSize(4, 3), true, 0, 0, 0.5f, 2},
      {"travel 5 inside margins at 0.5", C2DSize(9, 3), true, 2, 2, 0.5f, 2 + 3},
      {"margins at 0", C2DSize(9, 3), true, 2, 2, 0.0f, 0},
      {"margins at 1", C2DSize(9, 3), true, 2, 2, 1.0f, 9},
      {"vertical travel 5 at 0.5", C2DSize(3, 5), false, 0, 0, 0.5f, 3},
      {"vertical 100 at 0.25", C2DSize(10, 100), false, 0, 0, 0.25f, 25},
      {"vertical margins at 0.5", C2DSize(3, 14), false, 3, 1, 0.5f, 3 + 5},
  };
  for (SCase const& c : cases)
  {
    SetUpDrawer(c.mSize, c.mHorizontal);
    mDrawer.SetMarginBefore(c.mBefore);
    mDrawer.SetMarginAfter(c.mAfter);
    mDrawer.SetPosition(c.mPosition);
    EXPECT_EQ(c.mFull, CountFull(c.mHorizontal)) << c.mName;
  }
}

// Margins a skin may give without bound: the track's length does not overflow and nothing is drawn outside.
TEST_F(LinearDrawerTest, HostileMarginsDrawWithoutOverflow)
{
  // Neither INT_MAX + INT_MAX nor INT_MIN + INT_MIN fits in an int. The mixed pair adds up to -1,
  // but 9 - INT_MIN, a step on the way to the travel, does not fit either.
  struct SCase
  {
    char const* mName;
    int mBefore, mAfter;
  } const cases[] = {{"both at the top", INT_MAX, INT_MAX},
                     {"before at the top", INT_MAX, 0},
                     {"both at the bottom", INT_MIN, INT_MIN},
                     {"mixed", INT_MIN, INT_MAX}};
  for (SCase const& c : cases)
    for (bool horizontal : {true, false})
    {
      SetUpDrawer(C2DSize(9, 9), horizontal);
      mDrawer.SetMarginBefore(c.mBefore);
      mDrawer.SetMarginAfter(c.mAfter);
      mDrawer.SetPosition(0.5f);
      int const full = CountFull(horizontal);
      EXPECT_GE(full, 0) << c.mName << (horizontal ? " horizontal" : " vertical");
      EXPECT_LE(full, 9) << c.mName << (horizontal ? " horizontal" : " vertical");
    }
}

// A quarter of 100 rows is 25, so rows 75..99 show the full track and row 74 is the last empty
// one. The hit test divides the image at the same row.
TEST_F(LinearDrawerTest, VerticalQuarterFillsFromTheBottomAndHitTestsTheSelectedImage)
{
  SetUpDrawer(C2DSize(10, 100), false);
  mDrawer.SetPosition(0.25f);
  std::unique_ptr<SCanvas> canvas = Paint();
  EXPECT_EQ(EmptyColour(4, 0), canvas->At(4, 0));
  EXPECT_EQ(EmptyColour(4, 74), canvas->At(4, 74));
  EXPECT_EQ(FullColour(4, 75), canvas->At(4, 75));  // each piece copies the image under it
  EXPECT_EQ(FullColour(9, 99), canvas->At(9, 99));

  // y 80 is tested against the selected image: its mask sets the answer.
  CDIBBitmap mask(C2DSize(10, 100), 32);
  {
    // The inner block ends the pixel access before the mask is handed to the drawer.
    std::unique_ptr<IRGBPixelAccess> access(mask.CreatePixelAccess());
    for (int y = 0; y < 100; ++y)
      for (int x = 0; x < 10; ++x)
        access->SetPixel(C2DPoint(x, y), y == 80 ? CColor(0, 0, 0) : CColor(255, 255, 255));
  }
  mDrawer.mSelectedImages.SetNormalImage(0, *mFull, &mask);
  // Row 80 lies in the filled part and is black in the mask, so it misses. Row 81 is white and
  // hits, which shows that the mask is read at the point itself.
  EXPECT_FALSE(mDrawer.HitTest(C2DPoint(4, 80)));
  EXPECT_TRUE(mDrawer.HitTest(C2DPoint(4, 81)));
  EXPECT_TRUE(mDrawer.HitTest(C2DPoint(4, 74)));  // the normal image, no mask
}

// At either end one image covers the whole track, margins of 2 and 3 included, and reversing swaps
// which image that is. Comparing all 48 pixels with their position codes also catches an image
// drawn shifted.
TEST_F(LinearDrawerTest, HorizontalExtremesDrawOneWholeImage)
{
  struct SCase
  {
    char const* mName;
    float mPosition;
    bool mReverse;
    bool mFull;
  };
  SCase const cases[] = {{"at 0", 0.0f, false, false},
                         {"at 1", 1.0f, false, true},
                         {"reversed at 0", 0.0f, true, true},
                         {"reversed at 1", 1.0f, true, false}};
  for (SCase const& c : cases)
  {
    SetUpDrawer(C2DSize(12, 4), true);
    mDrawer.SetMarginBefore(2);
    mDrawer.SetMarginAfter(3);
    mDrawer.SetReverse(c.mReverse);
    mDrawer.SetPosition(c.mPosition);
    std::unique_ptr<SCanvas> canvas = Paint();
    int mismatches = 0;
    for (int y = 0; y < 4; ++y)
      for (int x = 0; x < 12; ++x)
        mismatches += canvas->At(x, y) == (c.mFull ? FullColour(x, y) : EmptyColour(x, y)) ? 0 : 1;
    EXPECT_EQ(0, mismatches) << c.mName;
  }
}

// With position 0.3 on a width of 10 the split is at x = 3: x = 2 asks the selected image, which
// has no mask and hits, while x = 3 asks the normal image, whose black mask misses. Were the
// margin of 4 counted, x = 3 would fall on the selected side and hit.
TEST_F(LinearDrawerTest, HorizontalHitTestSplitsAtTheNormalImagesFill)
{
  SetUpDrawer(C2DSize(10, 2), true);
  CDIBBitmap none(C2DSize(10, 2), 32);  // all black: a mask that never hits
  {
    std::unique_ptr<IRGBPixelAccess> access(none.CreatePixelAccess());
    for (int x = 0; x < 10; ++x)
      for (int y = 0; y < 2; ++y)
        access->SetPixel(C2DPoint(x, y), CColor(0, 0, 0));
  }
  mDrawer.mNormalImages.SetNormalImage(0, *mEmpty, &none);
  mDrawer.SetMarginBefore(4);  // margins play no part
  mDrawer.SetPosition(0.3f);   // g = 3
  EXPECT_TRUE(mDrawer.HitTest(C2DPoint(2, 0)));
  EXPECT_FALSE(mDrawer.HitTest(C2DPoint(3, 0)));
  mDrawer.SetReverse(true);
  EXPECT_TRUE(mDrawer.HitTest(C2DPoint(2, 0)));
}

TEST_F(LinearDrawerTest, SettersRedrawTheWholeDrawerOnlyOnAChange)
{
  SetUpDrawer(C2DSize(20, 6), true);
  CRedrawRecorder redraws;
  // Added after SetUpDrawer, so the redraws of the preparation are not recorded.
  mDrawer.GetInvalidateEvent().AddListener(&redraws);
  mDrawer.SetPosition(0.5f);
  mDrawer.SetPosition(0.5f);
  // NaN compares unequal to everything, so a plain test for a changed value would let it through.
  // The position has to stay at 0.5 and no redraw may follow.
  mDrawer.SetPosition(std::nanf(""));
  EXPECT_EQ(0.5f, mDrawer.GetPosition());
  mDrawer.SetOrientation(true);
  mDrawer.SetReverse(false);
  mDrawer.SetMarginBefore(0);
  mDrawer.SetMarginAfter(0);
  mDrawer.SetCurrentImage(0);
  ASSERT_EQ(1u, redraws.mRectangles.size());
  // A reference into the recorder's vector, so it has to be read before the setters below add
  // rectangles, which may move the elements.
  C2DRectangle const& whole = redraws.mRectangles[0];
  EXPECT_TRUE(whole.mX == 0 && whole.mY == 0 && whole.mWidth == 20 && whole.mHeight == 6);
  mDrawer.SetOrientation(false);
  mDrawer.SetReverse(true);
  mDrawer.SetMarginBefore(1);
  mDrawer.SetMarginAfter(1);
  mDrawer.SetCurrentImage(1);
  // The one redraw from before plus one for each of the five changes above.
  EXPECT_EQ(6u, redraws.mRectangles.size());
  // The recorder is a local and is destroyed before the fixture's drawer, which would otherwise
  // keep its address.
  mDrawer.GetInvalidateEvent().RemoveAllListenersOf(&redraws);
}

TEST_F(LinearDrawerTest, MissingImagesDrawNothingAndAreTransparent)
{
  SetUpDrawer(C2DSize(8, 8), true);
  mDrawer.SetPosition(0.5f);
  EXPECT_FALSE(mDrawer.IsTransparent());
  mDrawer.SetCurrentImage(1);  // no such slot
  std::unique_ptr<SCanvas> canvas = Paint();
  // At position 0.5 on a width of 8, x = 2 lies in the filled half and x = 6 in the empty one, so
  // both sets are shown to draw nothing.
  EXPECT_EQ(CColor(255, 255, 255), canvas->At(2, 2));
  EXPECT_EQ(CColor(255, 255, 255), canvas->At(6, 6));
  EXPECT_TRUE(mDrawer.IsTransparent());
  EXPECT_FALSE(mDrawer.HitTest(C2DPoint(1, 1)));
}

// The width of 30 comes from one image and the height of 40 from another in a different set and
// slot, so the extents are taken separately. The two slots without an image do not disturb the
// result.
TEST(CMultiBitmapLinearDrawer, UpdateSizeTakesTheLargestExtentsOfBothSets)
{
  CMultiBitmapLinearDrawer drawer;
  EXPECT_EQ(C2DSize(0, 0), drawer.GetMaxImageSize());
  std::unique_ptr<ISharedImage> tall = MakeImage(C2DSize(20, 40), EmptyColour);
  std::unique_ptr<ISharedImage> wide = MakeImage(C2DSize(30, 10), FullColour);
  drawer.mNormalImages.SetCount(2);
  drawer.mSelectedImages.SetCount(2);
  drawer.mNormalImages.SetNormalImage(1, *tall, nullptr);
  drawer.mSelectedImages.SetNormalImage(0, *wide, nullptr);
  drawer.UpdateSize();
  EXPECT_EQ(C2DSize(30, 40), drawer.GetSize());
}

// --- Pushable image graphics ---

TEST(CPushableImageWidgetGraphics, FollowsTheStateAndAMissingImageShowsNothing)
{
  Corvel::Core::TValue<PushableWidget::EStateValue, Corvel::Core::CEventProvider> state(PushableWidget::kNormal);
  std::unique_ptr<ISharedImage> normal = MakeImage(C2DSize(6, 4), [](int, int) { return CColor(10, 20, 30); });
  std::unique_ptr<ISharedImage> pushed = MakeImage(C2DSize(8, 3), [](int, int) { return CColor(200, 0, 0); });
  CRedrawRecorder redraws;
  {
    // The graphics live in an inner block so that they are destroyed while the state lives on; the
    // change of state after the block then has to reach no dead listener.
    CPushableImageWidgetGraphics graphics(state);
    graphics.GetInvalidateEvent().AddListener(&redraws);
    graphics.SetNormalImage(PushableWidget::kNormal, *normal, nullptr);
    graphics.SetNormalImage(PushableWidget::kPushed, *pushed, nullptr);
    graphics.SetNormalImage(5, *pushed, nullptr);  // ignored
    graphics.SetNormalImage(-1, *pushed, nullptr);
    EXPECT_TRUE(redraws.mRectangles.empty());
    graphics.UpdateSize();
    // Width 8 comes from the pushed image and height 4 from the normal one. Setting images
    // requested no redraw and left the size to this explicit UpdateSize.
    EXPECT_EQ(C2DSize(8, 4), graphics.GetSize());

    SCanvas canvas(C2DSize(8, 4));
    graphics.Draw(*canvas.mSurface, nullptr);
    EXPECT_EQ(CColor(10, 20, 30), canvas.At(5, 3));
    EXPECT_TRUE(graphics.HitTest(C2DPoint(5, 3)));
    EXPECT_FALSE(graphics.IsTransparent());

    state.SetValue(PushableWidget::kMouseOver);  // no hover image
    EXPECT_EQ(1u, redraws.mRectangles.size());
    SCanvas hover(C2DSize(8, 4));
    graphics.Draw(*hover.mSurface, nullptr);
    for (int y = 0; y < 4; ++y)
      for (int x = 0; x < 8; ++x)
        EXPECT_EQ(CColor(255, 255, 255), hover.At(x, y)) << x << ", " << y;
    EXPECT_FALSE(graphics.HitTest(C2DPoint(1, 1)));
    EXPECT_TRUE(graphics.IsTransparent());

    state.SetValue(PushableWidget::kPushed);
    SCanvas down(C2DSize(8, 4));
    graphics.Draw(*down.mSurface, nullptr);
    // The pushed image is 8 x 3, so (7, 2) is its last pixel and (7, 3), just below it, stays
    // white.
    EXPECT_EQ(CColor(200, 0, 0), down.At(7, 2));
    EXPECT_EQ(CColor(255, 255, 255), down.At(7, 3));
    EXPECT_EQ(2u, redraws.mRectangles.size());
    graphics.GetInvalidateEvent().RemoveAllListenersOf(&redraws);
  }
  // The graphics stopped listening to the state.
  state.SetValue(PushableWidget::kDisabled);
}

// The state is already kPushed when the graphics are made and never changes afterwards, so no
// event can tell them about it: the constructor has to read the value itself.
TEST(CPushableImageWidgetGraphics, StartsOnTheCurrentState)
{
  Corvel::Core::TValue<PushableWidget::EStateValue, Corvel::Core::CEventProvider> state(PushableWidget::kPushed);
  std::unique_ptr<ISharedImage> pushed = MakeImage(C2DSize(2, 2), [](int, int) { return CColor(1, 2, 3); });
  CPushableImageWidgetGraphics graphics(state);
  graphics.SetAlphaImage(PushableWidget::kPushed, *pushed, nullptr, 255);
  graphics.UpdateSize();
  SCanvas canvas(C2DSize(2, 2));
  graphics.Draw(*canvas.mSurface, nullptr);
  EXPECT_EQ(CColor(1, 2, 3), canvas.At(1, 1));
  // An alpha image counts as transparent even though at opacity 255 its colour came out unmixed.
  EXPECT_TRUE(graphics.IsTransparent());  // an alpha image
}

} // namespace
} // namespace CMultiBitmapLinearDrawerTestUnit
