/*
 * Checks which pixels a draw surface sets, and with what values, when it draws points, lines,
 * rectangles and fills on 32, 16 and 8-bit bitmaps. The fixture paints a bitmap white, a test
 * draws on it, and the result is read back either as the set of pixels that changed or as raw
 * words. C2DPoint arguments select whole-pixel drawing and C2DFloatPair arguments select drawing
 * with coverage, which spreads a mark over neighbouring pixels. Integer line clipping is also
 * tested by itself, with coordinates near the ends of the 32-bit range.
 */
#include "Corvel/Graphics/TDIBSurface.h"

#include <cstring>
#include <memory>
#include <set>
#include <utility>

#include <gtest/gtest.h>

#include "Corvel/Graphics/BitmapContext.h"
#include "Corvel/Graphics/CBitmap.h"

namespace Corvel {
namespace Graphics {
namespace {

using Core::C2DFloatPair;
using Core::C2DPoint;
using Core::C2DRectangle;
using Core::C2DSize;
using Core::C2DVector;

// A 32-bit bitmap with its software surface, filled white.
class SoftwareSurface : public ::testing::Test
{
protected:
  // Replaces the bitmap and everything made from it, so a test can call it again for another size.
  // The white fill also makes the pixels opaque, hence the 0xFF on top of the words expected
  // later.
  void Make(int width, int height, int bitsPerPixel = 32)
  {
    mBitmap.reset(new CDIBBitmap(C2DSize(width, height), bitsPerPixel));
    mSurface.reset(mBitmap->CreateDrawSurface());
    ASSERT_NE(nullptr, mSurface);
    mAccess.reset(mBitmap->CreatePixelAccess());
    mSurface->SetFillColor(CColor(255, 255, 255));
    mSurface->FillRectangle(C2DRectangle(0, 0, width, height));
  }
  void SetUp() override { Make(12, 8); }

  uint32_t Word(int x, int y) const
  {
    // Holds for the 32-bit layout, where rows follow each other without padding and the width is
    // the row step.
    return static_cast<uint32_t const*>(mBitmap->GetPixels())[y * mBitmap->GetSize().mWidth + x];
  }
  // Pixels that are not white.
  std::set<std::pair<int, int>> Marked() const
  {
    // Found by comparing with the white background, so marks must be drawn in another colour to
    // show up.
    std::set<std::pair<int, int>> marked;
    C2DSize const size = mBitmap->GetSize();
    for (int y = 0; y < size.mHeight; ++y)
      for (int x = 0; x < size.mWidth; ++x)
        if (mAccess->GetPixel(C2DPoint(x, y)) != CColor(255, 255, 255))
          marked.insert({x, y});
    return marked;
  }

  // Declared before the surface and the accessor made from it, so it is destroyed after them.
  std::unique_ptr<CDIBBitmap> mBitmap;
  std::unique_ptr<IDrawSurface> mSurface;
  std::unique_ptr<IRGBPixelAccess> mAccess;
};

typedef std::set<std::pair<int, int>> PixelSet;

TEST_F(SoftwareSurface, IntegerLineIsBresenham)
{
  mSurface->SetColor(CColor(10, 20, 30));
  mSurface->DrawLine(C2DPoint(0, 0), C2DPoint(3, 1));
  // At x = 1 the exact height is 0.33 and rounds to row 0; at x = 2 it is 0.67 and rounds to row
  // 1. Both end points are drawn.
  EXPECT_EQ((PixelSet{{0, 0}, {1, 0}, {2, 1}, {3, 1}}), Marked());
  EXPECT_EQ(0xFF0A141Eu, Word(2, 1));
}

TEST_F(SoftwareSurface, LinesAreClipped)
{
  mSurface->SetColor(CColor(0, 0, 0));
  // Leaves columns 2 to 5 and rows 2 to 4.
  mSurface->ClipToRectangle(C2DRectangle(2, 2, 4, 3));
  // Both ends left of the clip: nothing.
  mSurface->DrawLine(C2DPoint(0, 0), C2DPoint(1, 7));
  EXPECT_TRUE(Marked().empty());
  // Crossing the clip: cut at both edges, both ends included.
  mSurface->DrawLine(C2DPoint(-10, 3), C2DPoint(20, 3));
  EXPECT_EQ((PixelSet{{2, 3}, {3, 3}, {4, 3}, {5, 3}}), Marked());
}

TEST_F(SoftwareSurface, PointsFollowOffsetAndClip)
{
  mSurface->SetColor(CColor(0, 0, 0));
  mSurface->Translate(C2DVector(10, 5));
  EXPECT_EQ(10, mSurface->GetOffset().mDx);
  EXPECT_EQ(5, mSurface->GetOffset().mDy);
  // The offset is added before the bounds check: (0, 0) becomes pixel (10, 5). The next two land
  // on columns 12 and -1, while the bitmap has columns 0 to 11.
  mSurface->DrawPoint(C2DPoint(0, 0));
  mSurface->DrawPoint(C2DPoint(2, 0));  // pixel (12, 5): outside the bitmap
  mSurface->DrawPoint(C2DPoint(-11, 0)); // outside too
  EXPECT_EQ((PixelSet{{10, 5}}), Marked());
}

TEST_F(SoftwareSurface, RestoreStateRestoresThePenColour)
{
  mSurface->SetColor(CColor(0, 0, 255));
  mSurface->SaveState();
  mSurface->SetColor(CColor(255, 0, 0));
  // The pen colour belongs to the saved state, so the red set in between is dropped and the line
  // comes out blue.
  mSurface->RestoreState();
  mSurface->DrawLine(C2DPoint(0, 0), C2DPoint(2, 0));
  EXPECT_EQ(CColor(0, 0, 255), mAccess->GetPixel(C2DPoint(1, 0)));
}

TEST_F(SoftwareSurface, RectangleOfOnePixelSetsIt)
{
  mSurface->SetColor(CColor(0, 0, 0));
  mSurface->DrawRectangle(C2DRectangle(2, 3, 1, 1));
  EXPECT_EQ((PixelSet{{2, 3}}), Marked());
  // A rectangle without width draws nothing, not even a vertical line, so the count stays at one.
  mSurface->DrawRectangle(C2DRectangle(0, 0, 0, 5));
  EXPECT_EQ(1u, Marked().size());
}

TEST_F(SoftwareSurface, FractionalPointSplats)
{
  mSurface->SetColor(CColor(0, 0, 0));
  // A point on whole coordinates gives one pixel the full coverage and leaves its neighbours
  // white.
  mSurface->DrawPoint(C2DFloatPair(3.0f, 4.0f));
  EXPECT_EQ((PixelSet{{3, 4}}), Marked());
  EXPECT_EQ(0xFF000000u, Word(3, 4));
  // Half-way between four pixels: each gets coverage 63.
  mSurface->DrawPoint(C2DFloatPair(6.5f, 2.5f));
  // Black with coverage 63 over white leaves 255 - 63 = 192. The two pixels checked are opposite
  // corners of the group of four.
  EXPECT_EQ(CColor(192, 192, 192), mAccess->GetPixel(C2DPoint(6, 2)));
  EXPECT_EQ(CColor(192, 192, 192), mAccess->GetPixel(C2DPoint(7, 3)));
}

TEST_F(SoftwareSurface, FractionalHorizontalLines)
{
  mSurface->SetColor(CColor(0, 0, 0));
  mSurface->DrawLine(C2DFloatPair(0.0f, 2.0f), C2DFloatPair(10.0f, 2.0f));
  // Runs over the inner columns; the end pixels at 0 and 10 are not examined.
  for (int x = 1; x < 10; ++x)
  {
    EXPECT_EQ(0xFF000000u, Word(x, 2)) << x;
    EXPECT_EQ(CColor(255, 255, 255), mAccess->GetPixel(C2DPoint(x, 1))) << x;
    EXPECT_EQ(CColor(255, 255, 255), mAccess->GetPixel(C2DPoint(x, 3))) << x;
  }

  // Half-way between rows 2 and 3: blended with coverage 128 and 127. On a new (transparent black) bitmap
  // the alpha field of a blended pixel is the coverage itself.
  CDIBBitmap fresh(C2DSize(12, 8), 32);
  std::unique_ptr<IDrawSurface> surface(fresh.CreateDrawSurface());
  surface->SetColor(CColor(0, 0, 0));
  surface->DrawLine(C2DFloatPair(0.0f, 2.5f), C2DFloatPair(10.0f, 2.5f));
  auto const* words = static_cast<uint32_t const*>(fresh.GetPixels());
  for (int x = 1; x < 10; ++x)
  {
    // The top byte is alpha. The two rows share the full coverage, 128 + 127 = 255, and the rows
    // beyond them stay zero.
    EXPECT_EQ(128u, words[2 * 12 + x] >> 24) << x;
    EXPECT_EQ(127u, words[3 * 12 + x] >> 24) << x;
    EXPECT_EQ(0u, words[1 * 12 + x]) << x;
    EXPECT_EQ(0u, words[4 * 12 + x]) << x;
  }
  // Over white the colour moves the same way: 255 - 128 and 255 - 127 (floor of the shifted product).
  mSurface->SetColor(CColor(0, 0, 0));
  mSurface->DrawLine(C2DFloatPair(0.0f, 4.5f), C2DFloatPair(10.0f, 4.5f));
  EXPECT_EQ(CColor(127, 127, 127), mAccess->GetPixel(C2DPoint(5, 4)));
  EXPECT_EQ(CColor(128, 128, 128), mAccess->GetPixel(C2DPoint(5, 5)));
}

TEST_F(SoftwareSurface, NearlyHorizontalLineCountsAsAxisParallel)
{
  mSurface->SetColor(CColor(0, 0, 0));
  // The line drifts by 0.002 of a pixel over its length. It is treated as horizontal, so row 3
  // gets full coverage instead of a blend with row 4.
  mSurface->DrawLine(C2DFloatPair(0.0f, 3.0f), C2DFloatPair(10.0f, 3.002f));
  for (int x = 1; x < 10; ++x)
    EXPECT_EQ(0xFF000000u, Word(x, 3)) << x;
}

TEST_F(SoftwareSurface, NothingAfterDetach)
{
  // DetachNativeContext is reached through this second interface of the surface, hence the cast.
  auto* adapted = dynamic_cast<IAdaptedDrawSurface*>(mSurface.get());
  ASSERT_NE(nullptr, adapted);
  NativeContextRef context = adapted->DetachNativeContext();
  mSurface->SetColor(CColor(0, 0, 0));
  // Whole-pixel and fractional drawing are both tried, and each call must do nothing once the
  // context is gone.
  mSurface->DrawLine(C2DPoint(0, 0), C2DPoint(5, 5));
  mSurface->DrawPoint(C2DPoint(1, 1));
  mSurface->DrawLine(C2DFloatPair(0, 0), C2DFloatPair(5, 5));
  mSurface->DrawPoint(C2DFloatPair(2, 2));
  EXPECT_TRUE(Marked().empty());
  // The caller holds the reference now.
  ReleaseNative(context);
}

// A fractional line along the last row: the rasteriser's neighbour pixel lies below the bitmap and must not
// be written (the buffer has no row there).
TEST_F(SoftwareSurface, SmoothLinesStayInsideThePixels)
{
  // Replaces the 12 x 8 bitmap from SetUp, so that row 3 and column 7 are the last ones.
  Make(8, 4);
  mSurface->SetColor(CColor(0, 0, 0));
  mSurface->DrawLine(C2DFloatPair(0.0f, 3.0f), C2DFloatPair(7.0f, 2.95f));
  // The same at the right edge: the neighbour pixels would lie in column 8, which in memory is the
  // start of the next row.
  mSurface->DrawLine(C2DFloatPair(7.0f, 0.0f), C2DFloatPair(7.05f, 3.0f));
  for (std::pair<int, int> const& p : Marked())
  {
    EXPECT_LT(p.first, 8);
    EXPECT_LT(p.second, 4);
  }
  // Without this check the loop above would also pass if nothing had been drawn.
  EXPECT_FALSE(Marked().empty());
}

TEST(SoftwareSurfaceFormats, EightBitPenIsGrey)
{
  CDIBBitmap bitmap(C2DSize(4, 2), 8);
  std::unique_ptr<IDrawSurface> surface(bitmap.CreateDrawSurface());
  surface->SetColor(CColor(255, 0, 255));
  surface->DrawLine(C2DPoint(0, 1), C2DPoint(3, 1));
  auto const* bytes = static_cast<uint8_t const*>(bitmap.GetPixels());
  for (int x = 0; x < 4; ++x)
  {
    EXPECT_EQ(0, bytes[x]);
    // Fits a grey with green counted twice: (255 + 2 * 0 + 255) / 4 = 127.5, cut to 127. Index 4 +
    // x is row 1, since a row takes 4 bytes.
    EXPECT_EQ(127, bytes[4 + x]);
  }
}

TEST(SoftwareSurfaceFormats, SixteenBitLineAndPointWriteTheSameWord)
{
  CDIBBitmap bitmap(C2DSize(4, 2), 16);
  std::unique_ptr<IDrawSurface> surface(bitmap.CreateDrawSurface());
  surface->SetColor(CColor(255, 128, 7));
  surface->DrawLine(C2DPoint(0, 0), C2DPoint(3, 0));
  surface->DrawPoint(C2DPoint(2, 1));
  auto const* words = static_cast<uint16_t const*>(bitmap.GetPixels());
  // Five bits for each colour with red on top: 255, 128 and 7 shrink to 31, 16 and 0, and 31 *
  // 1024 + 16 * 32 = 0x7E00.
  EXPECT_EQ(0x7E00, words[0]);
  EXPECT_EQ(words[0], words[3]);
  EXPECT_EQ(words[0], words[4 + 2]);
  EXPECT_EQ(0, words[4 + 1]);
}

// Fills go through the native context: on the 8 and 16-bit layouts they come out in the layout's encoding.
TEST(SoftwareSurfaceFormats, FillsThroughTheNativeContextOnConvertedLayouts)
{
  CDIBBitmap grey(C2DSize(4, 2), 8);
  std::unique_ptr<IDrawSurface> greySurface(grey.CreateDrawSurface());
  greySurface->SetFillColor(CColor(255, 0, 255));
  // Covers columns 1 and 2 of both rows, so columns 0 and 3 have to stay zero.
  greySurface->FillRectangle(C2DRectangle(1, 0, 2, 2));
  auto const* bytes = static_cast<uint8_t const*>(grey.GetPixels());
  EXPECT_EQ(0, bytes[0]);
  EXPECT_EQ(127, bytes[1]);
  EXPECT_EQ(127, bytes[4 + 2]);
  EXPECT_EQ(0, bytes[4 + 3]);

  CDIBBitmap rgb(C2DSize(4, 2), 16);
  std::unique_ptr<IDrawSurface> rgbSurface(rgb.CreateDrawSurface());
  rgbSurface->SetColor(CColor(0, 255, 0));
  rgbSurface->DrawPoint(C2DPoint(0, 0)); // software, kept by the fill below
  rgbSurface->SetFillColor(CColor(255, 128, 7));
  rgbSurface->FillRectangle(C2DRectangle(1, 1, 3, 1));
  auto const* words = static_cast<uint16_t const*>(rgb.GetPixels());
  // Green alone, 31 * 32 = 0x3E0. The point was set without the native context, and the later fill
  // elsewhere must not wipe it out.
  EXPECT_EQ(0x03E0, words[0]);
  // The fill yields the same word as a line drawn with this colour in the test before.
  EXPECT_EQ(0x7E00, words[4 + 1]);
  EXPECT_EQ(0, words[4]);
}

TEST(ClipIntegerLine, CohenSutherland)
{
  // The order is lowest and highest x, then lowest and highest y. The limits belong to the clip,
  // so a line cut at the right ends at 9, not 10.
  SIntClip const clip{0, 9, 0, 9};
  int32_t x0 = -5, y0 = 5, x1 = 15, y1 = 5;
  EXPECT_TRUE(ClipIntegerLine(x0, y0, x1, y1, clip));
  EXPECT_EQ(0, x0);
  EXPECT_EQ(9, x1);
  // The end points are changed in place, so all four are assigned anew for every call.
  x0 = INT32_MIN, y0 = INT32_MIN, x1 = INT32_MAX, y1 = INT32_MAX; // products must not overflow
  EXPECT_TRUE(ClipIntegerLine(x0, y0, x1, y1, clip));
  EXPECT_GE(x0, 0);
  EXPECT_LE(x1, 9);
  // A clip away from the origin: (edge - y0) * (x1 - x0) needs more than 64 bits.
  SIntClip const far{0, 9, 100, 109};
  x0 = -INT32_MAX, y0 = -INT32_MAX, x1 = INT32_MAX, y1 = INT32_MAX;
  EXPECT_FALSE(ClipIntegerLine(x0, y0, x1, y1, far)); // the diagonal passes (100, 100), right of the clip
  x0 = -INT32_MAX, y0 = -INT32_MAX, x1 = 5, y1 = 105;
  EXPECT_TRUE(ClipIntegerLine(x0, y0, x1, y1, far));
  // The line enters through the lower y limit and is cut there. The other end, (5, 105), is
  // already inside and stays as it is.
  EXPECT_EQ(100, y0);
  EXPECT_EQ(5, x1);
  // Both ends lie left of the clip, so the line is rejected although its rows overlap those of the
  // clip.
  x0 = -5, y0 = -5, x1 = -1, y1 = 20;
  EXPECT_FALSE(ClipIntegerLine(x0, y0, x1, y1, clip));
}

} // namespace
} // namespace Graphics
} // namespace Corvel
