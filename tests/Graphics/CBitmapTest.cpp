/*
 * Checks how bitmaps store, share and release their pixels at depths of 8, 16 and 32 bits. Much of
 * it reads the raw buffer next to the pixel access object, so byte order, row padding and rounding
 * are fixed as well as the colours. The sharing tests delete the bitmap before its clone or image,
 * to show that the pixels stay until the last sharer is gone. Others cover refused sizes,
 * resizing, the cost of small fills and the surface type chosen for a depth.
 */
#include "Corvel/Graphics/CBitmap.h"

#include <chrono>
#include <cstring>
#include <memory>

#include <gtest/gtest.h>

#include "Platform/CoreGraphics/CoreGraphics.h"

#include "Corvel/Graphics/BitmapContext.h"
#include "Corvel/Graphics/CDrawSurface.h"
#include "Corvel/Graphics/IImage.h"
#include "Corvel/Graphics/TDIBSurface.h"

namespace Corvel {
namespace Graphics {
namespace {

using Core::C2DPoint;
using Core::C2DSize;

size_t BytesPerRow(IBitmap const& bitmap)
{
  return CGBitmapContextGetBytesPerRow(bitmap.GetNativeBitmap());
}

struct SFormatCase
{
  int mRequested;
  int mReported;
  size_t mBytesPerRow;
};

TEST(CDIBBitmap, FormatsOfRequestedDepths)
{
  // Rows are padded to a multiple of 4 bytes. With width 3, 8 bits need 3 bytes and take 4, 16
  // bits need 6 and take 8, and 32 bits need exactly 12. A request for 24 bits is stored as 32,
  // and one for 1 bit as 8.
  SFormatCase const cases[] = {{24, 32, 12}, {32, 32, 12}, {1, 8, 4}, {8, 8, 4}, {16, 16, 8}};
  for (SFormatCase const& c : cases)
  {
    CDIBBitmap bitmap(C2DSize(3, 2), c.mRequested);
    EXPECT_EQ(c.mReported, bitmap.GetBitsPerPixel()) << "requested " << c.mRequested;
    EXPECT_EQ(c.mBytesPerRow, BytesPerRow(bitmap)) << "requested " << c.mRequested;
    EXPECT_EQ(3, bitmap.GetSize().mWidth);
    EXPECT_EQ(2, bitmap.GetSize().mHeight);
    ASSERT_NE(nullptr, bitmap.GetPixels());
    // Zero-filled.
    auto const* bytes = static_cast<uint8_t const*>(bitmap.GetPixels());
    // The row size includes the padding, so the padding bytes are checked for zero too.
    for (size_t i = 0; i < 2 * c.mBytesPerRow; ++i)
      ASSERT_EQ(0, bytes[i]);
  }
}

TEST(CDIBBitmap, EmptySizeOrUnsupportedDepthHasNoPixels)
{
  CDIBBitmap empty(C2DSize(0, 10), 32);
  EXPECT_EQ(nullptr, empty.GetPixels());
  EXPECT_EQ(nullptr, empty.GetNativeBitmap());
  EXPECT_EQ(32, empty.GetBitsPerPixel());
  // One zero side is enough to make the whole size 0 x 0, although a height of 10 was asked for.
  // The depth is kept.
  EXPECT_EQ(C2DSize(0, 0), empty.GetSize());
  EXPECT_EQ(nullptr, empty.CreatePixelAccess());
  EXPECT_EQ(nullptr, empty.CreateDrawSurface());
  empty.Clear();
  // Unlike the pixel access and the draw surface, the image object exists even without pixels; it
  // just holds no native image.
  std::unique_ptr<IImage> image(empty.CreateImage());
  EXPECT_EQ(nullptr, image->GetNativeImage());
  EXPECT_EQ(C2DSize(0, 0), image->GetSize());

  CDIBBitmap odd(C2DSize(3, 3), 12);
  EXPECT_EQ(nullptr, odd.GetPixels());
  EXPECT_EQ(12, odd.GetBitsPerPixel());
}

// Sizes come from skins and image files: huge or negative ones are refused with a message instead of
// overflowing the buffer size computation.
TEST(CDIBBitmap, RefusesSizesBeyondTheLimit)
{
  // Starts at 1 so that the reset to 0 on refusal can be seen.
  size_t bytes = 1;
  char const* error = nullptr;
  EXPECT_FALSE(GetBitmapBufferSize(C2DSize(70000, 70000), 32, bytes, &error));
  ASSERT_NE(nullptr, error);
  EXPECT_NE(nullptr, std::strstr(error, "16384"));
  EXPECT_EQ(0u, bytes);
  error = nullptr;
  EXPECT_FALSE(GetBitmapBufferSize(C2DSize(-4, 4), 8, bytes, &error));
  EXPECT_NE(nullptr, error);
  // The limit itself is allowed: 16384 on both sides passes, and one more pixel, as in the 16385 x
  // 1 bitmap below, is refused.
  EXPECT_TRUE(GetBitmapBufferSize(C2DSize(16384, 16384), 8, bytes, &error));
  EXPECT_EQ(16384u * 16384u, bytes);
  // 24 bits count as 32 here too: 3 pixels x 4 bytes x 2 rows = 24 bytes.
  EXPECT_TRUE(GetBitmapBufferSize(C2DSize(3, 2), 24, bytes, &error));
  EXPECT_EQ(24u, bytes);

  // 70000 x 70000 x 4 overflows 32 bits into a small number; the bitmap must get no pixels at all.
  CDIBBitmap huge(C2DSize(70000, 70000), 32);
  EXPECT_EQ(nullptr, huge.GetPixels());
  EXPECT_EQ(C2DSize(0, 0), huge.GetSize());
  CDIBBitmap wide(C2DSize(16385, 1), 8);
  EXPECT_EQ(nullptr, wide.GetPixels());
  CDIBBitmap negative(C2DSize(-3, 5), 32);
  EXPECT_EQ(nullptr, negative.GetPixels());
}

TEST(TDIBPixelAccess, ThirtyTwoBitStoresBGRA)
{
  CDIBBitmap bitmap(C2DSize(3, 2), 32);
  std::unique_ptr<IRGBPixelAccess> access(bitmap.CreatePixelAccess());
  ASSERT_NE(nullptr, access);
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 3; ++x)
      EXPECT_EQ(CColor(0, 0, 0), access->GetPixel(C2DPoint(x, y)));
  access->SetPixel(C2DPoint(1, 1), CColor(10, 20, 30));
  // Pixel (1, 1) lies one row of 12 bytes and one pixel of 4 bytes into the buffer.
  auto const* bytes = static_cast<uint8_t const*>(bitmap.GetPixels()) + 12 + 4;
  EXPECT_EQ(30, bytes[0]);
  EXPECT_EQ(20, bytes[1]);
  EXPECT_EQ(10, bytes[2]);
  // The colour was given without alpha; writing it makes the pixel opaque.
  EXPECT_EQ(255, bytes[3]);
  EXPECT_EQ(CColor(10, 20, 30), access->GetPixel(C2DPoint(1, 1)));
}

TEST(TDIBPixelAccess, EightAndSixteenBitConversions)
{
  CDIBBitmap grey(C2DSize(3, 2), 8);
  std::unique_ptr<IRGBPixelAccess> greyAccess(grey.CreatePixelAccess());
  greyAccess->SetPixel(C2DPoint(2, 1), CColor(255, 0, 255));
  // A plain average of the three channels would be 170, so 127 also fixes the weighting. The
  // offset is one padded row of 4 bytes plus 2 pixels.
  EXPECT_EQ(127, static_cast<uint8_t const*>(grey.GetPixels())[4 + 2]);
  EXPECT_EQ(CColor(127, 127, 127), greyAccess->GetPixel(C2DPoint(2, 1)));

  CDIBBitmap rgb(C2DSize(3, 2), 16);
  std::unique_ptr<IRGBPixelAccess> rgbAccess(rgb.CreatePixelAccess());
  rgbAccess->SetPixel(C2DPoint(1, 1), CColor(255, 128, 7));
  uint16_t word;
  std::memcpy(&word, static_cast<uint8_t const*>(rgb.GetPixels()) + 8 + 2, 2);
  // Each channel keeps its upper 5 bits: 255 / 8 = 31, 128 / 8 = 16 and 7 / 8 = 0. Reading back
  // multiplies by 8, so 255 returns as 248 and 7 is lost.
  EXPECT_EQ(31, (word >> 10) & 31);
  EXPECT_EQ(16, (word >> 5) & 31);
  EXPECT_EQ(0, word & 31);
  EXPECT_EQ(CColor(248, 128, 0), rgbAccess->GetPixel(C2DPoint(1, 1)));
}

// A small fill on an 8- or 16-bit bitmap converts only the pixels it can touch, not the whole bitmap: 200
// fills of 4 x 4 take far less time than 20 fills of the whole 1024 x 768 bitmap (about 10 times more
// when every fill converted everything). Pixels written from outside stay as written.
TEST(CDIBBitmap, SmallFillsOnEightAndSixteenBitsConvertOnlyTheirArea)
{
  for (int depth : {8, 16})
  {
    SCOPED_TRACE(depth);
    CDIBBitmap bitmap(C2DSize(1024, 768), depth);
    std::unique_ptr<IDrawSurface> surface(bitmap.CreateDrawSurface());
    ASSERT_NE(nullptr, surface);
    auto* bytes = static_cast<uint8_t*>(bitmap.GetPixels());
    size_t const bytesPerPixel = static_cast<size_t>(depth / 8);
    size_t const rowBytes = CGBitmapContextGetBytesPerRow(bitmap.GetNativeBitmap());
    // Writes pixel (1000, 700) behind the surface's back while the surface already exists.
    std::memset(bytes + 700 * rowBytes + 1000 * bytesPerPixel, 0x42, bytesPerPixel);

    surface->SetFillColor(CColor(255, 255, 255));
    using Clock = std::chrono::steady_clock;
    Clock::time_point const start = Clock::now();
    // 20 whole fills touch 15,728,640 pixels, the 200 small ones together 3,200, which leaves a
    // wide margin for timing noise.
    for (int i = 0; i < 20; ++i)
      surface->FillRectangle(Core::C2DRectangle(0, 0, 1024, 768));
    Clock::time_point const wholeDone = Clock::now();
    surface->SetFillColor(CColor(0, 0, 0));
    // x runs from 0 to 252 in steps of 4 and then starts again, on rows 10 to 13. Rows 20 to 23
    // stay white for the check below.
    for (int i = 0; i < 200; ++i)
      surface->FillRectangle(Core::C2DRectangle(i % 64 * 4, 10, 4, 4));
    Clock::time_point const smallDone = Clock::now();
    EXPECT_LT((smallDone - wholeDone).count(), (wholeDone - start).count());

    // The whole fills have overwritten the first mark, so it is set again before one more small
    // fill.
    std::memset(bytes + 700 * rowBytes + 1000 * bytesPerPixel, 0x42, bytesPerPixel);
    surface->FillRectangle(Core::C2DRectangle(8, 20, 4, 4));
    EXPECT_EQ(0x42, bytes[700 * rowBytes + 1000 * bytesPerPixel]);
    // The last fill covers x 8 to 11 and y 20 to 23: (9, 21) is inside and black, (13, 21) is just
    // outside and still white.
    EXPECT_EQ(0, bytes[21 * rowBytes + 9 * bytesPerPixel]);
    EXPECT_NE(0, bytes[21 * rowBytes + 13 * bytesPerPixel]);
  }
}

TEST(CSharedBitmap, CloneSharesPixelsUntilTheLastGoes)
{
  // Held by a raw pointer so that the original can be deleted while its clone lives on.
  auto* first = new CDIBBitmap(C2DSize(4, 4), 32);
  std::unique_ptr<IRGBPixelAccess>(first->CreatePixelAccess())->SetPixel(C2DPoint(2, 2), CColor(1, 2, 3));
  std::unique_ptr<ISharedBitmap> clone(first->Clone());
  EXPECT_EQ(2, clone->GetShareCount());
  EXPECT_EQ(first->GetPixels(), clone->GetPixels());
  delete first;
  EXPECT_EQ(1, clone->GetShareCount());
  EXPECT_EQ(CColor(1, 2, 3), std::unique_ptr<IRGBPixelAccess>(clone->CreatePixelAccess())->GetPixel(C2DPoint(2, 2)));
  clone.reset(); // frees the pixels and releases the context (checked by the leak sanitizer)
}

TEST(CSharedBitmap, ImageOutlivesItsBitmapAndSeesLaterDrawing)
{
  auto* bitmap = new CDIBBitmap(C2DSize(2, 2), 32);
  std::unique_ptr<IImage> image(bitmap->CreateImage());
  ASSERT_NE(nullptr, image->GetNativeImage());
  EXPECT_EQ(C2DSize(2, 2), image->GetSize());
  // The image counts as a sharer beside the bitmap, which is why it can outlive it.
  EXPECT_EQ(2, bitmap->GetShareCount());
  std::unique_ptr<IRGBPixelAccess>(bitmap->CreatePixelAccess())->SetPixel(C2DPoint(0, 0), CColor(9, 8, 7));
  delete bitmap;

  // Drawing the image after its bitmap is gone shows the pixels written before.
  CDIBBitmap target(C2DSize(2, 2), 32);
  std::unique_ptr<IDrawSurface> surface(target.CreateDrawSurface());
  surface->DrawImage(*image, C2DPoint(0, 0), C2DPoint(0, 0), C2DSize(2, 2));
  EXPECT_EQ(CColor(9, 8, 7), std::unique_ptr<IRGBPixelAccess>(target.CreatePixelAccess())->GetPixel(C2DPoint(0, 0)));
  image.reset(); // last sharer: frees the pixels
}

TEST(CSharedBitmap, SetSize)
{
  CDIBBitmap bitmap(C2DSize(3, 3), 16);
  void const* pixels = bitmap.GetPixels();
  bitmap.SetSize(C2DSize(3, 3));
  // Setting the size it already has keeps the same buffer.
  EXPECT_EQ(pixels, bitmap.GetPixels());

  std::unique_ptr<IRGBPixelAccess>(bitmap.CreatePixelAccess())->SetPixel(C2DPoint(0, 0), CColor(255, 255, 255));
  bitmap.SetSize(C2DSize(5, 4));
  EXPECT_EQ(C2DSize(5, 4), bitmap.GetSize());
  EXPECT_EQ(16, bitmap.GetBitsPerPixel());
  auto const* bytes = static_cast<uint8_t const*>(bitmap.GetPixels());
  // A new size gives zeroed pixels; the white pixel set before is not carried over.
  for (size_t i = 0; i < 4 * BytesPerRow(bitmap); ++i)
    ASSERT_EQ(0, bytes[i]);

  bitmap.SetSize(C2DSize(0, 5));
  EXPECT_EQ(nullptr, bitmap.GetPixels());
  // An empty bitmap remembers its depth, so the next real size brings back 16-bit pixels.
  EXPECT_EQ(16, bitmap.GetBitsPerPixel());
  bitmap.SetSize(C2DSize(2, 2));
  EXPECT_EQ(16, bitmap.GetBitsPerPixel());
  EXPECT_NE(nullptr, bitmap.GetPixels());
}

TEST(CBitmap, ClearZeroesEveryByte)
{
  CDIBBitmap bitmap(C2DSize(3, 3), 8);
  // 3 rows of 4 bytes: the padding byte of each row is filled as well, and Clear must reach it.
  std::memset(bitmap.GetPixels(), 0xAB, 3 * 4);
  bitmap.Clear();
  auto const* bytes = static_cast<uint8_t const*>(bitmap.GetPixels());
  for (size_t i = 0; i < 12; ++i)
    ASSERT_EQ(0, bytes[i]);
}

TEST(CBitmapAdapter, DetachedAdapterFreesNothing)
{
  NativeContextRef context = CreateDrawingBitmapContext(C2DSize(2, 2), 32);
  void* pixels = GetBitmapContextData(context);
  {
    CBitmapAdapter adapter(context);
    EXPECT_EQ(pixels, adapter.GetPixels());
    // Detaching hands the context back to the caller, who then has to free the pixels and release
    // the context, two separate steps at the end of the test.
    EXPECT_EQ(context, adapter.DetachNativeBitmap());
    EXPECT_EQ(nullptr, adapter.GetNativeBitmap());
  }
  // Still usable: the adapter released neither the context nor the pixels.
  EXPECT_EQ(pixels, GetBitmapContextData(context));
  DeallocatePixels(pixels);
  ReleaseNative(context);
}

TEST(CBitmap, CreateDrawSurfacePicksTheSoftwareSurfaceOfTheDepth)
{
  CDIBBitmap b8(C2DSize(2, 2), 8), b16(C2DSize(2, 2), 16), b32(C2DSize(2, 2), 32);
  std::unique_ptr<IDrawSurface> s8(b8.CreateDrawSurface()), s16(b16.CreateDrawSurface()), s32(b32.CreateDrawSurface());
  EXPECT_NE(nullptr, dynamic_cast<TDIBSurface<CDIB8MonoIterator>*>(s8.get()));
  EXPECT_NE(nullptr, dynamic_cast<TDIBSurface<CDIB16BGRIterator>*>(s16.get()));
  EXPECT_NE(nullptr, dynamic_cast<TDIBSurface<CDIB32BGRIterator>*>(s32.get()));
  // The surface draws on the bitmap's own pixels, not on a copy.
  EXPECT_EQ(b32.GetPixels(), s32->GetBitmap()->GetPixels());
}

} // namespace
} // namespace Graphics
} // namespace Corvel
