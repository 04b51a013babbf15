#include "Corvel/Graphics/NativeImage.h"

#include "Platform/CoreGraphics/CoreGraphics.h"

#include "Corvel/Graphics/BitmapContext.h"
#include "Corvel/Graphics/CImage.h"
#include "Corvel/Graphics/PNGReader.h"

namespace Corvel {
namespace Graphics {

namespace {

// The platform's image source: PNG is the one format it decodes here, into a 32-bit image.
NativeImageRef DecodeImageFile(char const* path)
{
  NativeContextRef context = ReadPNGFile(path, nullptr, nullptr);
  return context != nullptr ? CreateImageFromContext(context) : nullptr;
}

} // namespace

NativeImageRef LoadNativeImage(char const* path, bool* hasAlpha)
{
  if (hasAlpha != nullptr)
    *hasAlpha = false;
  if (path == nullptr || path[0] == 0)
    return nullptr;
  NativeImageRef image = DecodeImageFile(path);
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
