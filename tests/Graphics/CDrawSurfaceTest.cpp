/*
 * Checks the two ways of drawing on a bitmap, the software surface a bitmap creates for itself and
 * the native one drawn by the 2D library, and the factory that picks a surface for a context. The
 * tests draw a small scene, then read single pixels back through the bitmap. One test runs the
 * same calls on both surfaces and compares the results; the last one compares a whole picture with
 * a stored PNG and with a table of known colours. A surface does not own its bitmap's pixels, so
 * the bitmap or buffer has to outlive it.
 */
#include "Corvel/Graphics/CDrawSurface.h"

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>

#include <cairo.h>
#include <gtest/gtest.h>

#include "Platform/CoreGraphics/CGCairo.h"

#include "Corvel/Graphics/BitmapContext.h"
#include "Corvel/Graphics/CBitmap.h"
#include "Corvel/Graphics/DrawSurfaceFactory.h"
#include "Corvel/Graphics/IImage.h"
#include "graphics_test_picture/TestPicture.h"
#include "Support/TestData.h"

namespace Corvel {
namespace Graphics {
namespace {

using Core::C2DPoint;
using Core::C2DRectangle;
using Core::C2DSize;
using Core::C2DVector;

// The native (cairo-drawn) surface on a bitmap's pixels: lines and points stroked by the 2D library.
std::unique_ptr<IDrawSurface> NativeSurfaceOn(IBitmap& bitmap)
{
  NativeContextRef context = bitmap.GetNativeBitmap();
  // The surface gives up one reference to the context when it is destroyed. This extra one is for
  // it, so the bitmap keeps its own.
  RetainNative(context);
  return std::unique_ptr<IDrawSurface>(new CBitmapSurface(context, context));
}

CColor PixelOf(IBitmap const& bitmap, int x, int y)
{
  // Makes and frees a pixel access for one read, which is fine for small test bitmaps. The bitmap
  // must have pixels, since an empty one gives a null access.
  return std::unique_ptr<IRGBPixelAccess>(bitmap.CreatePixelAccess())->GetPixel(C2DPoint(x, y));
}

void FillWhite(IDrawSurface& surface, C2DSize const& size)
{
  // The fill colour stays white afterwards, so callers set their own before the next fill.
  surface.SetFillColor(CColor(255, 255, 255));
  surface.FillRectangle(C2DRectangle(0, 0, size.mWidth, size.mHeight));
}

// 4 x 4 tile with a distinct colour per pixel.
std::unique_ptr<CDIBBitmap> MakeTile()
{
  std::unique_ptr<CDIBBitmap> tile(new CDIBBitmap(C2DSize(4, 4), 32));
  std::unique_ptr<IRGBPixelAccess> access(tile->CreatePixelAccess());
  // Red tells the column and green the row: pixel (2, 1) is (120, 60, 100). A flipped, swapped or
  // shifted copy therefore shows up as a wrong colour.
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x)
      access->SetPixel(C2DPoint(x, y), CColor(static_cast<uint8_t>(60 * x), static_cast<uint8_t>(60 * y), 100));
  return tile;
}

TEST(CreateDrawSurface, PicksBySortOfContext)
{
  EXPECT_EQ(nullptr, CreateDrawSurface(nullptr));
  cairo_surface_t* window = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 4, 4);
  NativeContextRef windowContext = CGContextCreateWithCairoSurface(window, 4);
  // The context holds its own reference to the cairo surface, so this one can be dropped at once.
  cairo_surface_destroy(window);
  // Not a bitmap context, so there is no surface for it. The failed call leaves the context with
  // the caller, who uses it again on the next line.
  EXPECT_EQ(nullptr, CreateSurfaceForContext(windowContext));
  std::unique_ptr<IDrawSurface> surface(CreateDrawSurface(windowContext)); // takes the reference
  ASSERT_NE(nullptr, surface);
  EXPECT_EQ(nullptr, dynamic_cast<CBitmapSurface*>(surface.get()));
  EXPECT_NE(nullptr, dynamic_cast<CDrawSurface*>(surface.get()));
  EXPECT_EQ(nullptr, surface->GetBitmap());

  NativeContextRef bitmapContext = CreateDrawingBitmapContext(C2DSize(2, 2), 32);
  void* pixels = GetBitmapContextData(bitmapContext);
  std::unique_ptr<IDrawSurface> bitmapSurface(CreateDrawSurface(bitmapContext));
  EXPECT_NE(nullptr, dynamic_cast<CBitmapSurface*>(bitmapSurface.get()));
  ASSERT_NE(nullptr, bitmapSurface->GetBitmap());
  EXPECT_EQ(pixels, bitmapSurface->GetBitmap()->GetPixels());
  // The surface goes first and releases the context; the pixels are not its own and are freed
  // separately afterwards.
  bitmapSurface.reset();
  DeallocatePixels(pixels);
}

TEST(CDrawSurface, OnePixelRectangleShowsNothingNatively)
{
  CDIBBitmap bitmap(C2DSize(6, 6), 32);
  std::unique_ptr<IDrawSurface> surface = NativeSurfaceOn(bitmap);
  FillWhite(*surface, bitmap.GetSize());
  surface->SetColor(CColor(0, 0, 0));
  surface->DrawRectangle(C2DRectangle(2, 3, 1, 1));
  // The whole bitmap is scanned, so a stray pixel beside the rectangle would be caught as well.
  for (int y = 0; y < 6; ++y)
    for (int x = 0; x < 6; ++x)
      ASSERT_EQ(CColor(255, 255, 255), PixelOf(bitmap, x, y)) << x << "," << y;
}

TEST(CDrawSurface, SavedStateKeepsColourAndClip)
{
  CDIBBitmap bitmap(C2DSize(6, 6), 32);
  std::unique_ptr<IDrawSurface> surface = NativeSurfaceOn(bitmap);
  auto* native = dynamic_cast<CDrawSurface*>(surface.get());
  surface->SetColor(CColor(0, 0, 255));
  surface->SaveState();
  surface->SetColor(CColor(255, 0, 0));
  // Clipped before the translation, so the rectangle is in unshifted coordinates. The clip is read
  // back in shifted ones: 1 - 3 = -2 and 1 - 2 = -1, with the width still 2.
  surface->ClipToRectangle(C2DRectangle(1, 1, 2, 2));
  surface->Translate(C2DVector(3, 2));
  EXPECT_EQ(3, surface->GetOffset().mDx);
  EXPECT_EQ(2, surface->GetOffset().mDy);
  C2DRectangle const clip = surface->GetClipRectangle();
  EXPECT_EQ(-2, clip.mX);
  EXPECT_EQ(-1, clip.mY);
  EXPECT_EQ(2, clip.mWidth);
  // Brings back colour, offset and clip together: blue, offset 0 and the full width of 6.
  surface->RestoreState();
  EXPECT_EQ(CColor(0, 0, 255), native->GetCurrentColor());
  EXPECT_EQ(0, surface->GetOffset().mDx);
  EXPECT_EQ(6, surface->GetClipRectangle().mWidth);
  // An unbalanced RestoreState only restores the native state.
  surface->RestoreState();
  EXPECT_EQ(CColor(0, 0, 255), native->GetCurrentColor());
}

TEST(CDrawSurface, ImagesAndBitmaps)
{
  std::unique_ptr<CDIBBitmap> tile = MakeTile();
  std::unique_ptr<IImage> image(tile->CreateImage());
  CDIBBitmap bitmap(C2DSize(10, 10), 32);
  std::unique_ptr<IDrawSurface> surface(bitmap.CreateDrawSurface());
  FillWhite(*surface, bitmap.GetSize());

  // An empty size draws nothing.
  surface->DrawImage(*image, C2DPoint(0, 0), C2DPoint(0, 0), C2DSize(0, 10));
  EXPECT_EQ(CColor(255, 255, 255), PixelOf(bitmap, 0, 0));

  // Upright, at the destination.
  surface->DrawImage(*image, C2DPoint(0, 0), C2DPoint(1, 2), C2DSize(4, 4));
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x)
      ASSERT_EQ(PixelOf(*tile, x, y), PixelOf(bitmap, 1 + x, 2 + y)) << x << "," << y;

  // A part of the bitmap.
  surface->DrawBitmap(*tile, C2DPoint(2, 1), C2DPoint(6, 6), C2DSize(2, 3));
  EXPECT_EQ(PixelOf(*tile, 2, 1), PixelOf(bitmap, 6, 6));
  // The part starts at (2, 1) and is 2 x 3, so its last pixel (3, 3) lands on (7, 8). The pixel at
  // (8, 6) is the first one right of it and must stay white.
  EXPECT_EQ(PixelOf(*tile, 3, 3), PixelOf(bitmap, 7, 8));
  EXPECT_EQ(CColor(255, 255, 255), PixelOf(bitmap, 8, 6));

  // Opacity 0: nothing visible, and the context's alpha is unchanged afterwards.
  surface->DrawImageWithOpacity(*image, C2DPoint(0, 0), C2DPoint(6, 0), C2DSize(4, 4), 0);
  EXPECT_EQ(CColor(255, 255, 255), PixelOf(bitmap, 7, 1));
  EXPECT_DOUBLE_EQ(1.0, CGContextGetAlpha(surface->GetNativeContext()));

  // Stretched twice as large: each source pixel covers a 2 x 2 block's centre.
  CDIBBitmap big(C2DSize(8, 8), 32);
  std::unique_ptr<IDrawSurface> bigSurface(big.CreateDrawSurface());
  bigSurface->StretchBitmap(*tile, C2DRectangle(0, 0, 4, 4), C2DRectangle(0, 0, 8, 8));
  EXPECT_EQ(PixelOf(*tile, 0, 0), PixelOf(big, 0, 0));
  EXPECT_EQ(PixelOf(*tile, 3, 3), PixelOf(big, 7, 7));
}

TEST(CDrawSurface, TextWithoutFontIsNotMeasured)
{
  CDIBBitmap bitmap(C2DSize(4, 4), 32);
  std::unique_ptr<IDrawSurface> surface(bitmap.CreateDrawSurface());
  CTextFormat multiLine(0, Core::Align::eTop, Core::Align::eLeft);
  // No font has been set on the surface, so the size is 0 x 0 and not an estimate.
  EXPECT_EQ(C2DSize(0, 0), surface->GetTextSize("abc", multiLine, 0));
  EXPECT_EQ(C2DSize(0, 0), GetTextSize("abc", CTextFormat(), 0, nullptr, nullptr));
}

// Software and native surfaces agree where both draw the same: fills (also clipped and offset), images and
// bitmaps, and the inner pixels of axis-parallel integer lines (the native stroke's butt caps cover only
// half of each end pixel).
TEST(SurfaceAgreement, SoftwareAndNativeDrawTheSamePixels)
{
  C2DSize const size(24, 16);
  CDIBBitmap softwareBitmap(size, 32), nativeBitmap(size, 32);
  std::unique_ptr<IDrawSurface> software(softwareBitmap.CreateDrawSurface());
  std::unique_ptr<IDrawSurface> native = NativeSurfaceOn(nativeBitmap);
  std::unique_ptr<CDIBBitmap> tile = MakeTile();
  std::unique_ptr<IImage> image(tile->CreateImage());
  // Both surfaces get the same calls in the same order, so a later difference comes from the
  // drawing itself.
  for (IDrawSurface* surface : {software.get(), native.get()})
  {
    FillWhite(*surface, size);
    surface->SetFillColor(CColor(10, 200, 90));
    surface->FillRectangle(C2DRectangle(1, 1, 7, 5));
    surface->SaveState();
    surface->Translate(C2DVector(8, 2));
    // Clipped after the translation, so the rectangle is relative to the offset (8, 2): it covers
    // x 9 to 12 and y 3 to 6. The 9 x 9 fill that follows is cut down to these 16 pixels.
    surface->ClipToRectangle(C2DRectangle(1, 1, 4, 4));
    surface->SetFillColor(CColor(250, 100, 0));
    surface->FillRectangle(C2DRectangle(0, 0, 9, 9));
    // Removes offset and clip; the images below are placed in plain bitmap coordinates.
    surface->RestoreState();
    surface->DrawImage(*image, C2DPoint(0, 0), C2DPoint(16, 1), C2DSize(4, 4));
    surface->DrawImageWithOpacity(*image, C2DPoint(1, 1), C2DPoint(16, 8), C2DSize(3, 3), 100);
    surface->DrawBitmap(*tile, C2DPoint(0, 0), C2DPoint(20, 10), C2DSize(4, 4));
  }
  for (int y = 0; y < size.mHeight; ++y)
    for (int x = 0; x < size.mWidth; ++x)
      ASSERT_EQ(PixelOf(softwareBitmap, x, y), PixelOf(nativeBitmap, x, y)) << x << "," << y;

  // The lines come after the full comparison because their end pixels may differ between the two
  // surfaces.
  for (IDrawSurface* surface : {software.get(), native.get()})
  {
    surface->SetColor(CColor(0, 0, 0));
    surface->DrawLine(C2DPoint(1, 12), C2DPoint(12, 12));
    surface->DrawLine(C2DPoint(14, 6), C2DPoint(14, 15));
  }
  // Leaves out the end pixels: x 1 and 12 of the horizontal line here, y 6 and 15 of the vertical
  // one below.
  for (int x = 2; x < 12; ++x)
    EXPECT_EQ(PixelOf(softwareBitmap, x, 12), PixelOf(nativeBitmap, x, 12)) << x;
  for (int y = 7; y < 15; ++y)
    EXPECT_EQ(PixelOf(softwareBitmap, 14, y), PixelOf(nativeBitmap, 14, y)) << y;
  // The software line does cover its end pixel completely. The native line is checked at an inner
  // pixel instead.
  EXPECT_EQ(CColor(0, 0, 0), PixelOf(softwareBitmap, 1, 12));
  EXPECT_EQ(CColor(0, 0, 0), PixelOf(nativeBitmap, 5, 12));
}

// The test picture against the checked-in reference: every channel of every pixel within 2.
TEST(TestPicture, MatchesTheReferencePNG)
{
  std::string const path = CorvelTest::TestDataFolder() + "/Graphics/test_picture.png";
  cairo_surface_t* reference = cairo_image_surface_create_from_png(path.c_str());
  ASSERT_EQ(CAIRO_STATUS_SUCCESS, cairo_surface_status(reference)) << path;
  std::unique_ptr<CDIBBitmap> picture = RenderTestPicture();
  ASSERT_EQ(kTestPictureWidth, cairo_image_surface_get_width(reference));
  ASSERT_EQ(kTestPictureHeight, cairo_image_surface_get_height(reference));
  cairo_surface_flush(reference);
  auto const* referenceBytes = cairo_image_surface_get_data(reference);
  int const referenceStride = cairo_image_surface_get_stride(reference);
  auto const* pictureBytes = static_cast<uint8_t const*>(picture->GetPixels());
  int worst = 0;
  // Walks over bytes, not pixels, so alpha is compared too. The picture's rows are taken as width
  // times 4 bytes because 32-bit rows need no padding; the reference uses the stride cairo
  // reports.
  for (int y = 0; y < kTestPictureHeight; ++y)
    for (int i = 0; i < kTestPictureWidth * 4; ++i)
      worst = std::max(worst, std::abs(referenceBytes[y * referenceStride + i] - pictureBytes[y * kTestPictureWidth * 4 + i]));
  EXPECT_LE(worst, 2);

  // Key pixels by value, in the picture and in the reference (so that neither can drift with the other).
  struct SKey
  {
    char const* mWhat;
    int mX, mY;
    CColor mColor;
  };
  // The half-opaque entry is red (220, 30, 30) mixed evenly with white: (220 + 255) / 2 = 237 and
  // (30 + 255) / 2 = 142, both rounded down.
  SKey const keys[] = {
    {"border", 0, 0, CColor(0, 0, 0)},
    {"light blue fill", 3, 3, CColor(200, 220, 255)},
    {"red outline", 4, 6, CColor(200, 0, 0)},
    {"inside the outline", 8, 7, CColor(200, 220, 255)},
    {"white background", 10, 40, CColor(255, 255, 255)},
    {"clipped orange fill", 30, 30, CColor(255, 160, 0)},
    {"outside the clip", 25, 25, CColor(255, 255, 255)},
    {"tile red quarter", 41, 31, CColor(220, 30, 30)},
    {"tile blue quarter", 45, 31, CColor(30, 30, 220)},
    {"tile yellow quarter", 45, 35, CColor(230, 210, 20)},
    {"half-opaque red over white", 51, 31, CColor(237, 142, 142)},
    {"lower half of the tile: green", 41, 41, CColor(30, 180, 30)},
  };
  for (SKey const& key : keys)
  {
    uint8_t const* r = referenceBytes + key.mY * referenceStride + key.mX * 4; // B, G, R, A
    CColor const fromReference(r[2], r[1], r[0]);
    CColor const fromPicture = PixelOf(*picture, key.mX, key.mY);
    // The same expected colour is held against both sources, within 1 per channel, which is
    // tighter than the 2 allowed for the whole picture.
    for (CColor const& seen : {fromReference, fromPicture})
    {
      EXPECT_NEAR(key.mColor.mRed, seen.mRed, 1) << key.mWhat;
      EXPECT_NEAR(key.mColor.mGreen, seen.mGreen, 1) << key.mWhat;
      EXPECT_NEAR(key.mColor.mBlue, seen.mBlue, 1) << key.mWhat;
    }
  }
  // Released last, because the reference bytes point into this surface.
  cairo_surface_destroy(reference);
}

} // namespace
} // namespace Graphics
} // namespace Corvel
