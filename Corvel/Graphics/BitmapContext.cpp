/*
 * Allocates zero-filled pixel buffers, wraps bitmap contexts around them and builds images over
 * the same memory. A depth is first checked and turned into a row size and native format, then the
 * buffer and its context are created. The context does not own its buffer, so releasing it leaves
 * the pixels to be freed separately. Images reach the pixels through a data provider whose
 * callback decides who frees them. A shared image adds a count to the bitmap's holder, and
 * whichever sharer finds the count at 1 frees the buffer.
 */
#include "Corvel/Graphics/BitmapContext.h"

#include <cstdlib>

#include "Platform/CoreGraphics/CoreGraphics.h"

#include "Corvel/Graphics/CSharedNativeRef.h"

namespace Corvel {
namespace Graphics {

namespace {

constexpr uint32_t kFlags16 = kCGBitmapByteOrder16Little | kCGImageAlphaNoneSkipFirst;  // 0x1006
constexpr uint32_t kFlags32 = kCGBitmapByteOrder32Little | kCGImageAlphaPremultipliedFirst; // 0x2002

// Bytes per row of the native layouts; widths are checked by the callers.
size_t NativeBytesPerRow(int bitsPerPixel, size_t width)
{
  // Grey rows are padded to 4 bytes, so width 5 gives (40 + 31) / 32 = 2 words, or 8 bytes. 16-bit
  // rows round the width up to even, so width 3 gives 8 bytes. Depths 1 and 24 are stored as 8 and
  // 32 bits per pixel.
  switch (bitsPerPixel)
  {
  case 1:
  case 8: return ((width * 8 + 31) / 32) * 4;
  case 16: return (width + width % 2) * 2;
  case 24:
  case 32: return width * 4;
  default: return 0;
  }
}

} // namespace

// Dropping the last count releases the context and deletes the holder, so callers must not touch
// it afterwards. The pixel buffer is not freed here; DropHolder and ReleaseSharedPixels do that
// around this call.
void CSharedNativeRef::Release()
{
  if (--mShareCount > 0)
    return;
  ReleaseNative(mNative);
  delete this;
}

SBitmapFormat GetBitmapFormat(int bitsPerPixel, Core::C2DSize const& size)
{
  SBitmapFormat format;
  // An out-of-range width becomes 0 and yields 0 bytes per row, but the colour space is still
  // created and has to be released.
  size_t const width = size.mWidth > 0 && size.mWidth <= kMaxBitmapSide ? static_cast<size_t>(size.mWidth) : 0;
  switch (bitsPerPixel)
  {
  case 1:
  case 8:
    format.mFlags = kCGImageAlphaNone;
    format.mColorSpace = CGColorSpaceCreateDeviceGray();
    format.mBitsPerComponent = 8;
    break;
  case 16:
    format.mFlags = kFlags16;
    format.mColorSpace = CGColorSpaceCreateDeviceRGB();
    // Three channels of 5 bits use 15 of the 16 bits; the skipped alpha bit is the remaining one.
    format.mBitsPerComponent = 5;
    break;
  case 24:
  case 32:
    format.mFlags = kFlags32;
    format.mColorSpace = CGColorSpaceCreateDeviceRGB();
    format.mBitsPerComponent = 8;
    break;
  default: return format;
  }
  format.mBytesPerRow = NativeBytesPerRow(bitsPerPixel, width);
  return format;
}

void ReleaseColorSpace(::CGColorSpace* space)
{
  CGColorSpaceRelease(space);
}

size_t GetBytesPerRow(int bitsPerPixel, int32_t width)
{
  if (width < 0 || width > kMaxBitmapSide)
    return 0;
  size_t const w = static_cast<size_t>(width);
  // Packed rows differ from the native ones: width 5 gives (120 + 31) / 32 = 4 words, or 16 bytes,
  // where NativeBytesPerRow gives 20.
  if (bitsPerPixel == 24)
    return ((w * 24 + 31) / 32) * 4;
  if (bitsPerPixel == 1)
    return 0;
  return NativeBytesPerRow(bitsPerPixel, w);
}

bool GetBitmapBufferSize(Core::C2DSize const& size, int bitsPerPixel, size_t& bytes, char const** error)
{
  // Cleared before the checks so that a refused request also leaves 0 in the output.
  bytes = 0;
  // Negative sides must be refused before the casts to size_t below, which would turn them into
  // huge values.
  if (size.mWidth < 0 || size.mHeight < 0)
  {
    if (error != nullptr)
      *error = "bitmap size is negative";
    return false;
  }
  if (size.mWidth > kMaxBitmapSide || size.mHeight > kMaxBitmapSide)
  {
    if (error != nullptr)
      *error = "bitmap size exceeds 16384 pixels per side";
    return false;
  }
  size_t const rowBytes = NativeBytesPerRow(bitsPerPixel, static_cast<size_t>(size.mWidth));
  // Both factors are at most 16384 * 4 and 16384: the product fits size_t without overflow.
  bytes = rowBytes * static_cast<size_t>(size.mHeight);
  return true;
}

NativeContextRef CreateBitmapContext(Core::C2DSize const& size, int bitsPerPixel)
{
  if (size.mWidth == 0 || size.mHeight == 0)
    return nullptr;
  size_t bytes = 0;
  // This check comes before the format is requested, so returning here leaves no colour space to
  // release. The zero test catches unsupported depths.
  if (!GetBitmapBufferSize(size, bitsPerPixel, bytes, nullptr) || bytes == 0)
    return nullptr;
  SBitmapFormat const format = GetBitmapFormat(bitsPerPixel, size);
  void* buffer = std::calloc(bytes, 1);
  if (buffer == nullptr)
  {
    ReleaseColorSpace(format.mColorSpace);
    return nullptr;
  }
  CGContextRef context = CGBitmapContextCreate(buffer, static_cast<size_t>(size.mWidth), static_cast<size_t>(size.mHeight),
                                               format.mBitsPerComponent, format.mBytesPerRow, format.mColorSpace,
                                               format.mFlags);
  // The context keeps its own reference to the colour space, so ours is dropped whether or not
  // creation succeeded.
  ReleaseColorSpace(format.mColorSpace);
  // Without a context nothing else knows the buffer, so it is freed here.
  if (context == nullptr)
    std::free(buffer);
  return context;
}

NativeContextRef CreateDrawingBitmapContext(Core::C2DSize const& size, int bitsPerPixel)
{
  CGContextRef context = CreateBitmapContext(size, bitsPerPixel);
  if (context != nullptr)
  {
    // User space is mirrored below, so the text matrix mirrors glyphs once more to keep them
    // upright.
    CGContextSetTextMatrix(context, CGAffineTransform{1, 0, 0, -1, 0, 0});
    // Translation has to precede the scale. Together they map user y to height - y, so at height
    // 50 the user row 10 lands at 40, measured from the bottom.
    CGContextTranslateCTM(context, 0, size.mHeight);
    CGContextScaleCTM(context, 1, -1);
  }
  return context;
}

Core::C2DSize GetBitmapContextSize(NativeContextRef native)
{
  if (native == nullptr)
    return Core::C2DSize(0, 0);
  return Core::C2DSize(static_cast<int32_t>(CGBitmapContextGetWidth(native)),
                       static_cast<int32_t>(CGBitmapContextGetHeight(native)));
}

int GetBitmapContextBitsPerPixel(NativeContextRef native)
{
  return native != nullptr ? static_cast<int>(CGBitmapContextGetBitsPerPixel(native)) : 0;
}

void* GetBitmapContextData(NativeContextRef native)
{
  if (native == nullptr || CGContextGetType(native) != kCGContextTypeBitmap)
    return nullptr;
  return CGBitmapContextGetData(native);
}

NativeContextRef AsBitmapContext(NativeContextRef native)
{
  return GetBitmapContextData(native) != nullptr ? native : nullptr;
}

void ReleaseNative(void* native)
{
  if (native != nullptr)
    CGObjectRelease(native);
}

void RetainNative(void* native)
{
  if (native != nullptr)
    CGObjectRetain(native);
}

void DeallocatePixels(void* buffer)
{
  std::free(buffer);
}

NativeImageRef CreateImageFromBitmapContext(NativeContextRef native, bool adopt, PixelsReleaseCallback releaseCallback,
                                            void* callbackInfo)
{
  if (native == nullptr)
    return nullptr;
  void* buffer = GetBitmapContextData(native);
  size_t const width = CGBitmapContextGetWidth(native);
  size_t const height = CGBitmapContextGetHeight(native);
  int const bitsPerPixel = static_cast<int>(CGBitmapContextGetBitsPerPixel(native));
  if (buffer == nullptr || (bitsPerPixel != 1 && bitsPerPixel != 8 && bitsPerPixel != 16 && bitsPerPixel != 24 &&
                            bitsPerPixel != 32))
  {
    // This image is a copy independent of the buffer, so an adopting call can free both pixels and
    // context at once.
    CGImageRef copy = CGBitmapContextCreateImage(native);
    if (adopt)
    {
      DeallocatePixels(buffer);
      CGContextRelease(native);
    }
    return copy;
  }
  // The height plays no part in the format, so 0 is passed.
  SBitmapFormat const format = GetBitmapFormat(bitsPerPixel, Core::C2DSize(static_cast<int32_t>(width), 0));
  int const imageBitsPerPixel = bitsPerPixel == 1 ? 8 : bitsPerPixel == 24 ? 32 : bitsPerPixel;
  PixelsReleaseCallback callback = releaseCallback;
  // When neither adopting nor given a callback, the image frees nothing, and the pixels must
  // outlive it.
  if (callback == nullptr && adopt)
    callback = DeletePixels;
  CGDataProviderRef provider =
      CGDataProviderCreateWithData(callbackInfo, buffer, height * format.mBytesPerRow, callback);
  CGImageRef image = CGImageCreate(width, height, format.mBitsPerComponent, static_cast<size_t>(imageBitsPerPixel),
                                   format.mBytesPerRow, format.mColorSpace, format.mFlags, provider, nullptr, true,
                                   kCGRenderingIntentDefault);
  // The image holds its own provider reference. If image creation failed, this is the last one and
  // the callback runs now.
  CGDataProviderRelease(provider);
  ReleaseColorSpace(format.mColorSpace);
  if (adopt)
    CGContextRelease(native);
  return image;
}

NativeImageRef CreateImageSharingPixels(CSharedNativeRef& holder)
{
  auto* native = static_cast<NativeContextRef>(holder.mNative);
  if (GetBitmapContextData(native) == nullptr)
    return CreateImageFromBitmapContext(native, false, nullptr, nullptr); // a copy, or null
  // The count grows first: a refused image releases its provider at once, which releases the holder again.
  holder.AddRef();
  NativeImageRef image =
      CreateImageFromBitmapContext(native, false, ReleaseSharedPixels, &holder);
  return image;
}

void ReleaseSharedPixels(void* holder, void const* buffer, size_t)
{
  auto* shared = static_cast<CSharedNativeRef*>(holder);
  // The count is read first because Release may delete the holder. If a bitmap is destroyed while
  // one image lives, the count falls from 2 to 1 and the pixels stay; the image's callback then
  // reads 1 and frees them.
  int32_t const count = shared->mShareCount;
  shared->Release();
  if (count == 1)
    DeallocatePixels(const_cast<void*>(buffer));
}

void DeletePixels(void*, void const* buffer, size_t)
{
  DeallocatePixels(const_cast<void*>(buffer));
}

} // namespace Graphics
} // namespace Corvel
