#include "Corvel/Graphics/NativeImage.h"

#include "Platform/CoreGraphics/CoreGraphics.h"

#include "Corvel/Graphics/BitmapContext.h"
#include "Corvel/Graphics/CImage.h"
#include "Corvel/Graphics/PNGReader.h"

namespace Corvel {
namespace Graphics {

namespace {

// The platform's image source: PNG is the one format it decodes here, into a 32-bit image.
NativeImageRef ImageOfContext(NativeContextRef context)
{
  return context != nullptr ? CreateImageFromContext(context) : nullptr;
}

// A decoded image in the depth images are drawn from; hasAlpha (when given) set for 32 bits.
NativeImageRef ToDrawingDepth(NativeImageRef image, bool* hasAlpha)
{
  if (image == nullptr)
    return nullptr;
  switch (GetNativeImageBitsPerPixel(image))
  {
  case 24:
  {
    Core::C2DSize const size = GetNativeImageSize(image);
    NativeContextRef context = CreateBitmapContext(size, 24);
    if (context == nullptr)
      return image;
    CGContextDrawImage(context, CGRectMake(0, 0, size.mWidth, size.mHeight), image);
    CGImageRelease(image);
    return CreateImageFromContext(context);
  }
  case 32:
    if (hasAlpha != nullptr)
      *hasAlpha = true;
    return image;
  default: return image;
  }
}

} // namespace

NativeImageRef LoadNativeImage(char const* path, bool* hasAlpha)
{
  if (hasAlpha != nullptr)
    *hasAlpha = false;
  if (path == nullptr || path[0] == 0)
    return nullptr;
  return ToDrawingDepth(ImageOfContext(ReadPNGFile(path, nullptr, nullptr)), hasAlpha);
}

NativeImageRef LoadNativeImageData(void const* data, size_t size, bool* hasAlpha)
{
  if (hasAlpha != nullptr)
    *hasAlpha = false;
  return ToDrawingDepth(ImageOfContext(ReadPNGData(data, size, nullptr, nullptr)), hasAlpha);
}

int GetNativeImageBitsPerPixel(NativeImageRef native)
{
  return native != nullptr ? static_cast<int>(CGImageGetBitsPerPixel(native)) : 0;
}

NativeImageRef CreateImageFromContext(NativeContextRef context)
{
  return CreateImageFromBitmapContext(context, true, nullptr, nullptr);
}

} // namespace Graphics
} // namespace Corvel
