/*
 * Checks how images are stored, drawn and hit-tested, from a single catalog slot up to drawers
 * that choose among several strips or images. MakeImage turns a colour function into a shared
 * image, a catalog or drawer takes it, and Draw paints it onto an SCanvas, whose pixels are
 * compared with the colour of the expected source position. Redraw requests take a second path: an
 * InvalidateCounter on the drawer's invalidate event stores the rectangles it is sent. It lives on
 * the test's stack, so it is taken off the event before the test ends.
 */
#include "Corvel/Graphics/CImageCatalog.h"

#include <cstring>
#include <functional>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "Corvel/Core/ICommand.h"
#include "Corvel/Graphics/CBitmap.h"
#include "Corvel/Graphics/CImage.h"
#include "Corvel/Graphics/CImageGraphics.h"
#include "Corvel/Graphics/CMultiFilmStripDrawer.h"
#include "Corvel/Graphics/CSimple2DRegion.h"
#include "Corvel/Graphics/IDrawSurface.h"
#include "Corvel/Graphics/ImageFunctions.h"

namespace Corvel {
namespace Graphics {
namespace ImagesTestUnit {
namespace {

using Core::C2DPoint;
using Core::C2DRectangle;
using Core::C2DSize;

class InvalidateCounter : public Core::TIArgCommand<C2DRectangle const&>
{
public:
  void Execute(C2DRectangle const& rectangle) override { mRectangles.push_back(rectangle); }
  // Kept in order of arrival. Tests read the size after a call to tell whether that call asked for
  // a redraw.
  std::vector<C2DRectangle> mRectangles;
};

// An opaque image whose pixel colours are given by a function of (x, y).
std::unique_ptr<ISharedImage> MakeImage(C2DSize const& size, std::function<CColor(int, int)> const& colour)
{
  // The pixels are all set before CreateImage runs. Catalogs and drawers take an ISharedImage, so
  // the new image is cast to that interface, and the caller owns the result.
  CDIBBitmap bitmap(size, 32);
  std::unique_ptr<IRGBPixelAccess> access(bitmap.CreatePixelAccess());
  for (int y = 0; y < size.mHeight; ++y)
    for (int x = 0; x < size.mWidth; ++x)
      access->SetPixel(C2DPoint(x, y), colour(x, y));
  return std::unique_ptr<ISharedImage>(dynamic_cast<ISharedImage*>(bitmap.CreateImage()));
}

// Row y of a strip coded in red (low byte) and green (high byte).
CColor RowColour(int, int y)
{
  // Row 600 is 0x258, which gives red 88 and green 2. The constant blue of 9 keeps even row 0
  // apart from the black of a canvas nobody has drawn on.
  return CColor(static_cast<uint8_t>(y & 0xFF), static_cast<uint8_t>(y >> 8), 9);
}

struct SCanvas
{
  explicit SCanvas(C2DSize const& size)
      : mBitmap(size, 32), mSurface(mBitmap.CreateDrawSurface()), mAccess(mBitmap.CreatePixelAccess())
  {
  }
  CColor At(int x, int y) { return mAccess->GetPixel(C2DPoint(x, y)); }
  // Declared first because the surface and the accessor are made from it: members are built in
  // this order and destroyed in reverse, so the bitmap outlives both.
  CDIBBitmap mBitmap;
  std::unique_ptr<IDrawSurface> mSurface;
  std::unique_ptr<IRGBPixelAccess> mAccess;
};

TEST(CImageCatalog, EmptySlotsAndElements)
{
  CDynamicImageCatalog catalog(2);
  EXPECT_TRUE(catalog.IsTransparent(0));
  EXPECT_EQ(C2DSize(0, 0), catalog.GetImageSize(0));
  EXPECT_FALSE(catalog.HitTest(0, C2DPoint(0, 0), C2DPoint(0, 0), kMaskHitThreshold));
  // An index past the last slot answers like an empty slot.
  EXPECT_TRUE(catalog.IsTransparent(7));
  EXPECT_FALSE(catalog.HasSameImage(0, 1));

  std::unique_ptr<ISharedImage> image = MakeImage(C2DSize(4, 3), RowColour);
  catalog.SetNormalImage(0, *image, nullptr);
  catalog.SetAlphaImage(1, *image, nullptr, 128);
  // One reference is the test's own and each of the two slots adds one.
  EXPECT_EQ(3, image->GetRefCount());
  EXPECT_FALSE(catalog.IsTransparent(0));
  // The alpha of 128 makes slot 1 transparent although its image is opaque. HasSameImage below
  // still matches the two slots, so it disregards alpha.
  EXPECT_TRUE(catalog.IsTransparent(1));
  EXPECT_EQ(C2DSize(4, 3), catalog.GetImageSize(1));
  EXPECT_TRUE(catalog.HasSameImage(0, 1));
  // The second point is where the image's top left corner lies: (13, 22) less (10, 20) is pixel
  // (3, 2), the last one of a 4 x 3 image. The two misses fall on columns 4 and -1.
  EXPECT_TRUE(catalog.HitTest(0, C2DPoint(13, 22), C2DPoint(10, 20), kMaskHitThreshold));
  EXPECT_FALSE(catalog.HitTest(0, C2DPoint(14, 22), C2DPoint(10, 20), kMaskHitThreshold));
  EXPECT_FALSE(catalog.HitTest(0, C2DPoint(9, 22), C2DPoint(10, 20), kMaskHitThreshold));

  // Shrinking drops slot 1 together with its reference. Growing again adds empty slots and leaves
  // slot 0 as it was.
  catalog.SetCount(1);
  EXPECT_EQ(2, image->GetRefCount());
  catalog.SetCount(3);
  EXPECT_TRUE(catalog.IsTransparent(2));
  EXPECT_FALSE(catalog.IsTransparent(0));
}

TEST(CImageCatalog, MaskLuminanceOf51HitsAnd50Misses)
{
  CDIBBitmap mask(C2DSize(3, 1), 8);
  {
    // The inner block ends the pixel access before the mask is handed to the catalog.
    std::unique_ptr<IRGBPixelAccess> access(mask.CreatePixelAccess());
    access->SetPixel(C2DPoint(0, 0), CColor(51, 51, 51));
    access->SetPixel(C2DPoint(1, 0), CColor(50, 50, 50));
    access->SetPixel(C2DPoint(2, 0), CColor(255, 255, 255));
  }
  std::unique_ptr<ISharedImage> image = MakeImage(C2DSize(10, 10), RowColour);
  CImageCatalog catalog(1);
  catalog.SetNormalImage(0, *image, &mask);
  // The mask alone decides here: the image is opaque, yet a mask value of 50 misses while 51 is
  // the lowest that hits.
  EXPECT_TRUE(catalog.HitTest(0, C2DPoint(0, 0), C2DPoint(0, 0), kMaskHitThreshold));
  EXPECT_FALSE(catalog.HitTest(0, C2DPoint(1, 0), C2DPoint(0, 0), kMaskHitThreshold));
  EXPECT_TRUE(catalog.HitTest(0, C2DPoint(2, 0), C2DPoint(0, 0), kMaskHitThreshold));
  // Outside the mask (though inside the image): no hit.
  EXPECT_FALSE(catalog.HitTest(0, C2DPoint(3, 0), C2DPoint(0, 0), kMaskHitThreshold));
  // Reading outside the mask gives black instead of failing, which is below the hit threshold.
  EXPECT_EQ(CColor(0, 0, 0), GetMaskPixel(mask, C2DPoint(-1, 0)));
}

TEST(CImageGraphics, RepeatModeAlignsTilesToTheOrigin)
{
  // The factors keep the colours within a byte (2 * 99 = 198, 5 * 39 = 195), so each of the 100 x
  // 40 source pixels has a colour of its own and a sample tells exactly where it came from.
  std::unique_ptr<ISharedImage> image =
      MakeImage(C2DSize(100, 40), [](int x, int y) { return CColor(static_cast<uint8_t>(2 * x), static_cast<uint8_t>(5 * y), 7); });
  CImageGraphics drawer(true);
  drawer.SetImage(*image, nullptr);
  drawer.SetSize(C2DSize(400, 60));
  drawer.SetDrawMode(CImageGraphics::eRepeat);

  SCanvas canvas(C2DSize(400, 60));
  // Covers columns 250 to 319 and rows 10 to 49, so it crosses a tile edge both ways, at x = 300
  // and y = 40. Tiles are counted from the drawer's origin, not from the region's corner: column
  // 250 shows source column 250 - 2 * 100 = 50.
  CSimple2DRegion region(C2DRectangle(250, 10, 70, 40));
  drawer.Draw(*canvas.mSurface, &region);
  EXPECT_EQ(CColor(100, 50, 7), canvas.At(250, 10)); // source (50, 10)
  EXPECT_EQ(CColor(198, 195, 7), canvas.At(299, 39)); // source (99, 39)
  EXPECT_EQ(CColor(0, 0, 7), canvas.At(300, 40));     // next tile both ways: source (0, 0)
  EXPECT_EQ(CColor(38, 45, 7), canvas.At(319, 49));   // source (19, 9)
  EXPECT_EQ(CColor(0, 0, 0), canvas.At(249, 10));     // outside the update area
  EXPECT_EQ(CColor(0, 0, 0), canvas.At(320, 10));

  // The last pixel of the 400 x 60 area hits although it lies far outside the 100 x 40 image,
  // because the tiles fill the whole size.
  EXPECT_TRUE(drawer.HitTest(C2DPoint(399, 59)));
  EXPECT_FALSE(drawer.IsTransparent());
}

TEST(CImageGraphics, ModesAndNotifications)
{
  std::unique_ptr<ISharedImage> image = MakeImage(C2DSize(10, 10), RowColour);
  CImageGraphics drawer(true);
  EXPECT_TRUE(drawer.IsTransparent());
  EXPECT_EQ(C2DSize(0, 0), drawer.GetImageSize());
  InvalidateCounter counter;
  drawer.GetInvalidateEvent().AddListener(&counter);
  drawer.SetImage(*image, nullptr);
  EXPECT_TRUE(counter.mRectangles.empty()) << "SetImage leaves the redraw to the caller";
  drawer.FitToImage();
  EXPECT_EQ(C2DSize(10, 10), drawer.GetSize());
  EXPECT_FALSE(drawer.HitTest(C2DPoint(10, 3)));
  drawer.SetDrawMode(CImageGraphics::eStretch);
  // Setting the mode it already has sends nothing: FitToImage and both SetDrawMode calls together
  // leave one rectangle. The count is asserted because element 0 is read next.
  drawer.SetDrawMode(CImageGraphics::eStretch);
  ASSERT_EQ(1u, counter.mRectangles.size());
  // Refers into the vector, so it is used only before SetSize below, which could bring another
  // rectangle and move the elements.
  C2DRectangle const& whole = counter.mRectangles[0];
  EXPECT_TRUE(whole.mX == 0 && whole.mY == 0 && whole.mWidth == 10 && whole.mHeight == 10);
  // In stretch mode the drawer's 10 x 10 size does not bound the hit test; before the switch (10,
  // 3) already missed.
  EXPECT_TRUE(drawer.HitTest(C2DPoint(500, 500)));

  // Stretched to 20 x 20: source row 5 shows at rows 10 and 11.
  drawer.SetSize(C2DSize(20, 20));
  SCanvas canvas(C2DSize(20, 20));
  // Without an update region the whole area is painted, as the two opposite corners show.
  drawer.Draw(*canvas.mSurface, nullptr);
  EXPECT_EQ(RowColour(0, 0), canvas.At(0, 0));
  EXPECT_EQ(RowColour(0, 9), canvas.At(19, 19));

  // The constructor flag governs hit testing: with false, even a point inside the image misses.
  CImageGraphics plain(false);
  plain.SetImage(*image, nullptr);
  EXPECT_FALSE(plain.HitTest(C2DPoint(1, 1)));
  drawer.GetInvalidateEvent().RemoveAllListenersOf(&counter);
}

TEST(CMultiFilmStripDrawer, ShowsOneFrameOfTheCurrentStrip)
{
  std::unique_ptr<ISharedImage> strip = MakeImage(C2DSize(40, 1000), RowColour);
  CMultiFilmStripDrawer drawer;
  drawer.mStrips.SetCount(2);
  drawer.mStrips.SetNormalImage(0, *strip, nullptr);
  drawer.mStrips.SetNormalImage(1, *strip, nullptr);
  // Must be set before FitToImages, which divides the strip by it: 1000 rows / 25 frames = 40 rows
  // a frame.
  drawer.mFramesCount = 25;
  drawer.FitToImages();
  EXPECT_EQ(C2DSize(40, 40), drawer.GetSize());

  InvalidateCounter counter;
  drawer.GetInvalidateEvent().AddListener(&counter);
  drawer.SetCurrentFrame(3);
  EXPECT_EQ(1u, counter.mRectangles.size());
  drawer.SetCurrentStrip(1); // the same picture: no redraw
  EXPECT_EQ(1u, counter.mRectangles.size());

  SCanvas canvas(C2DSize(40, 40));
  drawer.Draw(*canvas.mSurface, nullptr);
  // Frame 3 starts at strip row 3 * 40 = 120 and ends at row 159.
  EXPECT_EQ(RowColour(0, 120), canvas.At(0, 0));
  EXPECT_EQ(RowColour(0, 159), canvas.At(39, 39));
  EXPECT_TRUE(drawer.HitTest(C2DPoint(0, 39)));

  // One frame past the strip: nothing is drawn.
  drawer.SetCurrentFrame(25);
  // Frames run from 0 to 24, so frame 25 would start at row 1000, just past the end. The index is
  // not pulled back to 24, or rows 960 to 999 would show here.
  SCanvas empty(C2DSize(40, 40));
  drawer.Draw(*empty.mSurface, nullptr);
  EXPECT_EQ(CColor(0, 0, 0), empty.At(0, 0));
  EXPECT_FALSE(drawer.HitTest(C2DPoint(0, 0)));
  drawer.GetInvalidateEvent().RemoveAllListenersOf(&counter);
}

TEST(CMultiFilmStripDrawer, FitsToTheLargestStripInEachDirection)
{
  std::unique_ptr<ISharedImage> narrow = MakeImage(C2DSize(30, 600), RowColour);
  std::unique_ptr<ISharedImage> wide = MakeImage(C2DSize(40, 500), RowColour);
  CMultiFilmStripDrawer drawer;
  drawer.mStrips.SetCount(2);
  drawer.mStrips.SetNormalImage(0, *narrow, nullptr);
  drawer.mStrips.SetNormalImage(1, *wide, nullptr);
  drawer.mFramesCount = 10;
  drawer.FitToImages();
  // Width and height come from different strips: 40 from the wide one and 600 / 10 = 60 from the
  // narrow one.
  EXPECT_EQ(C2DSize(40, 60), drawer.GetSize());
  drawer.mOrientation = CMultiFilmStripDrawer::eHorizontal;
  // Fitted again because the frames now lie side by side: 40 / 10 = 4 wide and the full 600 high.
  drawer.FitToImages();
  EXPECT_EQ(C2DSize(4, 600), drawer.GetSize());
  drawer.SetCurrentFrame(2);
  // The offset goes by the current strip, not the fitted size: strip 0 is 30 wide, so its frames
  // are 3 wide and frame 2 starts at 6, where the fitted width of 4 would give 8.
  EXPECT_EQ(6, drawer.GetFrameOffset().mDx);
  EXPECT_EQ(0, drawer.GetFrameOffset().mDy);
}

// Points beside the current frame hit nothing, not a neighbouring frame of the strip.
TEST(CMultiFilmStripDrawer, HitsOnlyTheCurrentFrame)
{
  std::unique_ptr<ISharedImage> strip = MakeImage(C2DSize(40, 400), RowColour);
  CMultiFilmStripDrawer drawer;
  drawer.mStrips.SetCount(1);
  drawer.mStrips.SetNormalImage(0, *strip, nullptr);
  drawer.mFramesCount = 10;
  struct SCase
  {
    int32_t mOrientation;
    C2DPoint mInside;
    C2DPoint mBefore;
    C2DPoint mAfter;
  };
  // Vertical frames are 40 x 40; horizontal ones 4 x 400.
  SCase const cases[] = {
      {CMultiFilmStripDrawer::eVertical, C2DPoint(39, 39), C2DPoint(20, -1), C2DPoint(20, 40)},
      {CMultiFilmStripDrawer::eHorizontal, C2DPoint(3, 399), C2DPoint(-1, 20), C2DPoint(4, 20)},
  };
  for (SCase const& c : cases)
  {
    drawer.mOrientation = c.mOrientation;
    // Frame 5 has neighbours on both sides. Vertically it covers rows 200 to 239, so y = -1 and y
    // = 40 would reach real pixels in rows 199 and 240 if the hit test merely added the offset.
    drawer.SetCurrentFrame(5);
    EXPECT_TRUE(drawer.HitTest(C2DPoint(0, 0))) << c.mOrientation;
    EXPECT_TRUE(drawer.HitTest(c.mInside)) << c.mOrientation;
    EXPECT_FALSE(drawer.HitTest(c.mBefore)) << c.mOrientation;
    EXPECT_FALSE(drawer.HitTest(c.mAfter)) << c.mOrientation;
  }
}

TEST(CMultiImageDrawer, ShowsTheCurrentImage)
{
  std::unique_ptr<ISharedImage> a = MakeImage(C2DSize(5, 8), [](int, int) { return CColor(1, 2, 3); });
  std::unique_ptr<ISharedImage> b = MakeImage(C2DSize(7, 6), [](int, int) { return CColor(4, 5, 6); });
  CMultiImageDrawer drawer;
  EXPECT_EQ(C2DSize(0, 0), drawer.GetMaxImageSize());
  EXPECT_TRUE(drawer.IsTransparent());
  drawer.mImages.SetCount(2);
  drawer.mImages.SetNormalImage(0, *a, nullptr);
  drawer.mImages.SetNormalImage(1, *b, nullptr);
  drawer.FitToImages();
  // The largest width, 7 from b, and the largest height, 8 from a.
  EXPECT_EQ(C2DSize(7, 8), drawer.GetSize());
  InvalidateCounter counter;
  drawer.GetInvalidateEvent().AddListener(&counter);
  drawer.SetCurrentImage(1);
  // Selecting the image already shown asks for no second redraw.
  drawer.SetCurrentImage(1);
  EXPECT_EQ(1u, counter.mRectangles.size());
  SCanvas canvas(C2DSize(7, 8));
  drawer.Draw(*canvas.mSurface, nullptr);
  EXPECT_EQ(CColor(4, 5, 6), canvas.At(6, 5));
  // Row 6 is inside the drawer's 7 x 8 but below the 7 x 6 image b, so nothing is painted there
  // and the point does not hit.
  EXPECT_EQ(CColor(0, 0, 0), canvas.At(6, 6));
  EXPECT_TRUE(drawer.HitTest(C2DPoint(6, 5)));
  EXPECT_FALSE(drawer.HitTest(C2DPoint(6, 6)));
  drawer.GetInvalidateEvent().RemoveAllListenersOf(&counter);
}

TEST(ImageFunctions, AlphaMaskAndMaskedImage)
{
  // Premultiplied 32-bit pixels with alpha 0, 51, 255.
  CDIBBitmap source(C2DSize(3, 1), 32);
  // 0x33 is 51, so the middle word is white already multiplied by an alpha of 51.
  uint32_t const words[3] = {0x00000000u, 0x33333333u, 0xFF804020u};
  std::memcpy(source.GetPixels(), words, sizeof(words));
  std::unique_ptr<IImage> image(source.CreateImage());
  std::unique_ptr<CDIBBitmap> mask(CreateAlphaMask(*image));
  ASSERT_EQ(8, mask->GetBitsPerPixel());
  EXPECT_EQ(CColor(0, 0, 0), GetMaskPixel(*mask, C2DPoint(0, 0)));
  EXPECT_EQ(CColor(51, 51, 51), GetMaskPixel(*mask, C2DPoint(1, 0)));
  EXPECT_EQ(CColor(255, 255, 255), GetMaskPixel(*mask, C2DPoint(2, 0)));

  std::unique_ptr<ISharedImage> colour = MakeImage(C2DSize(3, 1), [](int, int) { return CColor(200, 100, 50); });
  std::unique_ptr<ISharedImage> brightness =
      MakeImage(C2DSize(3, 1), [](int x, int) { return x == 0 ? CColor(0, 0, 0) : x == 1 ? CColor(100, 100, 100) : CColor(255, 255, 255); });
  std::unique_ptr<IImage> masked(CreateMaskedImage(*colour, *brightness));
  ASSERT_EQ(C2DSize(3, 1), masked->GetSize());
  // A new bitmap starts as transparent black, so drawing onto it leaves the image's premultiplied
  // words unchanged for comparison. The surface is gone before they are read.
  CDIBBitmap readBack(C2DSize(3, 1), 32);
  {
    std::unique_ptr<IDrawSurface> surface(readBack.CreateDrawSurface());
    surface->DrawImage(*masked, C2DPoint(0, 0), C2DPoint(0, 0), C2DSize(3, 1));
  }
  auto const* pixels = static_cast<uint32_t const*>(readBack.GetPixels());
  EXPECT_EQ(0x00000000u, pixels[0]);
  // The luminance becomes alpha 0x64 and the scaled colours are rounded down: 78.4, 39.2 and 19.6
  // give 0x4E, 0x27 and 0x13.
  EXPECT_EQ(0x644E2713u, pixels[1]); // L 100: 200, 100, 50 scaled by 100 / 255
  EXPECT_EQ(0xFFC86432u, pixels[2]);

  std::unique_ptr<CDIBBitmap> grey(CreateGreyCopy(*colour));
  EXPECT_EQ(8, grey->GetBitsPerPixel());
  // The second 200 is the green of 100 counted twice, and 112.5 is cut to 112.
  EXPECT_EQ(CColor(112, 112, 112), GetMaskPixel(*grey, C2DPoint(1, 0))); // (200 + 200 + 50) / 4
}

} // namespace
} // namespace ImagesTestUnit
} // namespace Graphics
} // namespace Corvel
