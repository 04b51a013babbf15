/*
 * Draws into small pixel buffers through CoreGraphics calls, then compares stored words, release
 * counts and region bounds with worked-out values. SContext pairs a zeroed buffer with a bitmap
 * context over it, so a test can draw and then read mPixels directly. Buffer rows run from the top
 * down while the untouched user space has y pointing up, so y 0 is found in the last row. The
 * image tests release colour space and provider once the image exists, which must then keep its
 * pixel source alive.
 */
#include "Platform/CoreGraphics/CoreGraphics.h"

#include <cstdint>
#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include "Platform/CoreGraphics/CGCairo.h"
#include "Platform/CoreGraphics/HIShape.h"

namespace {

// The destructor body releases the context before the vector frees the pixels it draws on. A
// refused layout leaves mContext null, which the refusal checks read.
struct SContext
{
  SContext(size_t width, size_t height, size_t bitsPerComponent, size_t bytesPerRow, bool grey, CGBitmapInfo info)
      : mPixels(bytesPerRow * height, 0)
  {
    CGColorSpaceRef space = grey ? CGColorSpaceCreateDeviceGray() : CGColorSpaceCreateDeviceRGB();
    mContext = CGBitmapContextCreate(mPixels.data(), width, height, bitsPerComponent, bytesPerRow, space, info);
    CGColorSpaceRelease(space);
  }
  ~SContext() { CGContextRelease(mContext); }
  std::vector<uint8_t> mPixels;
  CGContextRef mContext;
};

// Read as a little-endian uint32_t, a pixel is 0xAARRGGBB: opaque red is 0xFFFF0000.
constexpr CGBitmapInfo kARGB = kCGBitmapByteOrder32Little | kCGImageAlphaPremultipliedFirst;
// The top bit is unused, then come five bits each of red, green and blue: full green is 31 << 5 =
// 0x03E0.
constexpr CGBitmapInfo kRGB555 = kCGBitmapByteOrder16Little | kCGImageAlphaNoneSkipFirst;

TEST(CGBitmapContext, LayoutsAndRefusals)
{
  SContext argb(3, 2, 8, 12, false, kARGB);
  ASSERT_NE(nullptr, argb.mContext);
  EXPECT_EQ(32u, CGBitmapContextGetBitsPerPixel(argb.mContext));
  EXPECT_EQ(kCGContextTypeBitmap, CGContextGetType(argb.mContext));
  EXPECT_EQ(argb.mPixels.data(), CGBitmapContextGetData(argb.mContext));
  SContext grey(3, 2, 8, 4, true, kCGImageAlphaNone);
  EXPECT_EQ(8u, CGBitmapContextGetBitsPerPixel(grey.mContext));
  // Three pixels of 2 bytes need 6 bytes, padded here to 8. The skipped bit counts, so 3 x 5 bits
  // still report 16 per pixel.
  SContext rgb(3, 2, 5, 8, false, kRGB555);
  EXPECT_EQ(16u, CGBitmapContextGetBitsPerPixel(rgb.mContext));

  EXPECT_EQ(nullptr, SContext(3, 2, 8, 8, false, kARGB).mContext);         // rows too short
  EXPECT_EQ(nullptr, SContext(3, 2, 8, 12, false, kCGImageAlphaNone).mContext); // unsupported layout
  EXPECT_EQ(nullptr, SContext(0, 2, 8, 12, false, kARGB).mContext);
}

TEST(CGBitmapContext, BaseSpaceIsYUpAndFillsAreExact)
{
  SContext argb(4, 4, 8, 16, false, kARGB);
  CGContextSetRGBFillColor(argb.mContext, 1, 0, 0, 1);
  CGContextFillRect(argb.mContext, CGRectMake(0, 0, 2, 1)); // bottom row in the unflipped base space
  uint32_t word;
  std::memcpy(&word, &argb.mPixels[3 * 16], 4);
  EXPECT_EQ(0xFFFF0000u, word);
  std::memcpy(&word, &argb.mPixels[0], 4);
  EXPECT_EQ(0u, word);

  // The order matters: translating first gives device y = 4 - y, so d is -1 and ty is 4. Scaling
  // first would leave ty at -4.
  CGContextTranslateCTM(argb.mContext, 0, 4);
  CGContextScaleCTM(argb.mContext, 1, -1);
  CGAffineTransform const m = CGContextGetCTM(argb.mContext);
  EXPECT_DOUBLE_EQ(-1, m.d);
  EXPECT_DOUBLE_EQ(4, m.ty);
  // Mapping the clip back through the flip swaps its top and bottom edges, so the box must be
  // normalised to origin 0 and a positive height.
  CGRect const clip = CGContextGetClipBoundingBox(argb.mContext);
  EXPECT_DOUBLE_EQ(0, clip.origin.y);
  EXPECT_DOUBLE_EQ(4, clip.size.height);
}

TEST(CGBitmapContext, ConvertedLayoutsKeepOutsideWrites)
{
  SContext rgb(2, 1, 5, 4, false, kRGB555);
  // Written after the context was made: a context that drew on a copy taken at creation and stored
  // it back whole would wipe this pixel.
  rgb.mPixels[0] = 0x1F; // blue 31 written directly
  CGContextSetRGBFillColor(rgb.mContext, 0, 1, 0, 1);
  CGContextFillRect(rgb.mContext, CGRectMake(1, 0, 1, 1));
  EXPECT_EQ(0x1F, rgb.mPixels[0] | (rgb.mPixels[1] << 8));
  EXPECT_EQ(0x03E0, rgb.mPixels[2] | (rgb.mPixels[3] << 8));

  SContext grey(2, 1, 8, 4, true, kCGImageAlphaNone);
  grey.mPixels[0] = 77;
  CGContextSetRGBFillColor(grey.mContext, 1, 1, 1, 1);
  CGContextFillRect(grey.mContext, CGRectMake(1, 0, 1, 1));
  EXPECT_EQ(77, grey.mPixels[0]);
  EXPECT_EQ(255, grey.mPixels[1]);
}

int gReleases = 0;
void CountRelease(void* info, void const*, size_t)
{
  EXPECT_EQ(&gReleases, info);
  ++gReleases;
}

TEST(CGImage, ProviderReleasedWithTheLastImage)
{
  // Reset here so that repeating the test in one process still counts from zero.
  gReleases = 0;
  std::vector<uint8_t> pixels(4 * 4 * 4, 0xFF);
  CGDataProviderRef provider = CGDataProviderCreateWithData(&gReleases, pixels.data(), pixels.size(), CountRelease);
  CGColorSpaceRef space = CGColorSpaceCreateDeviceRGB();
  CGImageRef image = CGImageCreate(4, 4, 8, 32, 16, space, kARGB, provider, nullptr, true, kCGRenderingIntentDefault);
  CGColorSpaceRelease(space);
  CGDataProviderRelease(provider);
  ASSERT_NE(nullptr, image);
  CGImageRef part = CGImageCreateWithImageInRect(image, CGRectMake(1, 1, 2, 3));
  ASSERT_NE(nullptr, part);
  EXPECT_EQ(2u, CGImageGetWidth(part));
  EXPECT_EQ(3u, CGImageGetHeight(part));
  CGImageRef whole = CGImageCreateWithImageInRect(image, CGRectMake(0, 0, 4, 4));
  // A rectangle covering the whole image returns the same object with a reference of its own,
  // hence the separate release.
  EXPECT_EQ(image, whole);
  CGImageRelease(whole);
  EXPECT_EQ(nullptr, CGImageCreateWithImageInRect(image, CGRectMake(10, 10, 2, 2)));
  CGImageRelease(image);
  EXPECT_EQ(0, gReleases); // the part still holds it
  CGImageRelease(part);
  EXPECT_EQ(1, gReleases);
}

TEST(CGContext, DrawImageFlipsIntoTheRectangle)
{
  // A 1 x 2 image: red above blue.
  uint32_t pixels[2] = {0xFFFF0000u, 0xFF0000FFu};
  CGDataProviderRef provider = CGDataProviderCreateWithData(nullptr, pixels, sizeof pixels, nullptr);
  CGColorSpaceRef space = CGColorSpaceCreateDeviceRGB();
  CGImageRef image = CGImageCreate(1, 2, 8, 32, 4, space, kARGB, provider, nullptr, true, kCGRenderingIntentDefault);
  CGColorSpaceRelease(space);
  CGDataProviderRelease(provider);
  SContext argb(1, 2, 8, 4, false, kARGB);
  // The image's first row goes to the rectangle's upper edge, y 2, which is row 0 of the buffer.
  CGContextDrawImage(argb.mContext, CGRectMake(0, 0, 1, 2), image);
  uint32_t top, bottom;
  std::memcpy(&top, &argb.mPixels[0], 4);
  std::memcpy(&bottom, &argb.mPixels[4], 4);
  EXPECT_EQ(0xFFFF0000u, top);
  EXPECT_EQ(0xFF0000FFu, bottom);
  // Half alpha over transparent black gives premultiplied halves.
  std::memset(argb.mPixels.data(), 0, argb.mPixels.size());
  CGContextSaveGState(argb.mContext);
  CGContextSetAlpha(argb.mContext, 0.5);
  CGContextDrawImage(argb.mContext, CGRectMake(0, 0, 1, 2), image);
  CGContextRestoreGState(argb.mContext);
  EXPECT_DOUBLE_EQ(1.0, CGContextGetAlpha(argb.mContext));
  std::memcpy(&top, &argb.mPixels[0], 4);
  // 255 x 0.5 is 127.5, so rounding either way passes. Red equals alpha because it is stored
  // premultiplied.
  EXPECT_NEAR(128, static_cast<int>(top >> 24), 1);
  EXPECT_NEAR(128, static_cast<int>((top >> 16) & 0xFF), 1);
  CGImageRelease(image);
}

TEST(CGContext, StretchedPartOfAnImageSamplesOnlyThatPart)
{
  // A film strip of two 1 x 2 frames: red above blue. The red frame stretched 20 times keeps pure red up
  // to its edges (filtering over the whole strip blended blue into its last rows).
  uint32_t pixels[4] = {0xFFFF0000u, 0xFFFF0000u, 0xFF0000FFu, 0xFF0000FFu};
  CGDataProviderRef provider = CGDataProviderCreateWithData(nullptr, pixels, sizeof pixels, nullptr);
  CGColorSpaceRef space = CGColorSpaceCreateDeviceRGB();
  CGImageRef strip = CGImageCreate(1, 4, 8, 32, 4, space, kARGB, provider, nullptr, true, kCGRenderingIntentDefault);
  CGColorSpaceRelease(space);
  CGDataProviderRelease(provider);
  // Crop rectangles count rows from the image's top, unlike user space, so y 0 selects the red
  // frame and y 2 the blue one.
  for (CGRect const frameRect : {CGRectMake(0, 0, 1, 2), CGRectMake(0, 2, 1, 2)})
  {
    CGImageRef frame = CGImageCreateWithImageInRect(strip, frameRect);
    SContext argb(4, 40, 8, 16, false, kARGB);
    CGContextDrawImage(argb.mContext, CGRectMake(0, 0, 4, 40), frame);
    uint32_t const expected = frameRect.origin.y == 0 ? 0xFFFF0000u : 0xFF0000FFu;
    // Each source row covers 20 rows here. Rows 0 and 39 are the outer edges, where colour from
    // the neighbouring frame would show; row 20 lies just past the middle.
    for (size_t row : {size_t{0}, size_t{20}, size_t{39}})
    {
      uint32_t pixel;
      std::memcpy(&pixel, &argb.mPixels[row * 16 + 4], 4);
      // Channels are compared one by one, since a margin of 1 on the whole word would only allow
      // for blue.
      for (int shift = 0; shift < 32; shift += 8)
        EXPECT_NEAR(static_cast<int>((expected >> shift) & 0xFF), static_cast<int>((pixel >> shift) & 0xFF), 1)
          << "frame at y " << frameRect.origin.y << ", row " << row << ", pixel " << std::hex << pixel;
    }
    CGImageRelease(frame);
  }
  CGImageRelease(strip);
}

TEST(HIShape, UnionIntersectOffset)
{
  // The origin must not count: if the point (10, 20) entered the union, the bounds would grow
  // downward.
  CGRect const empty = CGRectMake(10, 20, 0, 0);
  HIMutableShapeRef shape = HIShapeCreateMutableWithRect(&empty);
  EXPECT_TRUE(HIShapeIsEmpty(shape));
  CGRect const a = CGRectMake(0, 0, 5, 5), b = CGRectMake(10, 0, 2, 2);
  HIMutableShapeRef shapeA = HIShapeCreateMutableWithRect(&a);
  HIMutableShapeRef shapeB = HIShapeCreateMutableWithRect(&b);
  EXPECT_EQ(0, HIShapeUnion(shape, shapeA, shape));
  EXPECT_EQ(0, HIShapeUnion(shape, shapeB, shape));
  CGRect bounds;
  HIShapeGetBounds(shape, &bounds);
  EXPECT_DOUBLE_EQ(12, bounds.size.width);
  // The band y 0 to 2 holds both rectangles, and y 2 to 5 holds the rest of the first, which makes
  // three.
  EXPECT_EQ(3, HIShapeGetRectangleCount(shape)); // banded: two rectangles share the top band
  HIShapeOffset(shape, 1, 2);
  HIShapeGetBounds(shape, &bounds);
  EXPECT_DOUBLE_EQ(1, bounds.origin.x);
  EXPECT_DOUBLE_EQ(2, bounds.origin.y);
  // The moved first square spans x 1 to 6 and y 2 to 7. Cut with 0 to 5 both ways it leaves x 1 to
  // 5 and y 2 to 5, so 4 x 3.
  EXPECT_EQ(0, HIShapeIntersect(shape, shapeA, shapeA)); // into the second operand
  HIShapeGetBounds(shapeA, &bounds);
  EXPECT_DOUBLE_EQ(1, bounds.origin.x);
  EXPECT_DOUBLE_EQ(4, bounds.size.width);
  EXPECT_DOUBLE_EQ(3, bounds.size.height);
  HIShapeRelease(shape);
  HIShapeRelease(shapeA);
  HIShapeRelease(shapeB);
}

} // namespace
