/*
 * Loads images and derives new ones by drawing the source into a fresh bitmap and then working on
 * its bytes. The 32-bit helpers rely on rows without padding and on the byte order blue, green,
 * red, alpha. Loading has two independent choices: where the bytes come from (a reader or the
 * path) and which decoder takes them (by extension).
 */
#include "Corvel/Graphics/ImageFunctions.h"

#include <cctype>
#include <cstring>
#include <memory>
#include <string>

#include "Corvel/Graphics/CBitmap.h"
#include "Corvel/Graphics/IDrawSurface.h"
#include "Corvel/Graphics/IImage.h"
#include "Corvel/Graphics/NativeImage.h"
#include "Corvel/Graphics/PNGReader.h"

namespace Corvel {
namespace Graphics {

namespace {

bool HasPNGExtension(char const* path)
{
  // Only the text after the last dot counts: "a.PNG" matches, "a.png.bak" does not.
  char const* dot = std::strrchr(path, '.');
  if (dot == nullptr)
    return false;
  std::string extension(dot);
  for (char& c : extension)
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return extension == ".png";
}

// A new bitmap of the image's size and depth with the image drawn at (0, 0), opaque.
CDIBBitmap* DrawIntoBitmap(IImage const& image, int bitsPerPixel)
{
  Core::C2DSize const size = image.GetSize();
  auto* bitmap = new CDIBBitmap(size, bitsPerPixel);
  std::unique_ptr<IDrawSurface> surface(bitmap->CreateDrawSurface());
  if (surface)
    surface->DrawImageWithOpacity(image, Core::C2DPoint(0, 0), Core::C2DPoint(0, 0), size, 255);
  return bitmap;
}

} // namespace

NativeImageRef LoadImageFile(char const* path, bool* hasAlpha, ImageFileReader const* reader)
{
  if (hasAlpha != nullptr)
    *hasAlpha = false;
  if (path == nullptr || path[0] == 0)
    return nullptr;
  // An empty function object counts as no reader. Once a usable reader is given, its failure ends
  // the load; the path is not opened directly as a second try.
  if (reader != nullptr && *reader)
  {
    std::string bytes;
    if (!(*reader)(path, kMaxPNGFileBytes, bytes))
      return nullptr;
    if (!HasPNGExtension(path))
      return LoadNativeImageData(bytes.data(), bytes.size(), hasAlpha);
    NativeContextRef context = ReadPNGData(bytes.data(), bytes.size(), hasAlpha, nullptr);
    return context != nullptr ? CreateImageFromContext(context) : nullptr;
  }
  if (!HasPNGExtension(path))
    return LoadNativeImage(path, hasAlpha);
  NativeContextRef context = ReadPNGFile(path, hasAlpha, nullptr);
  return context != nullptr ? CreateImageFromContext(context) : nullptr;
}

CDIBBitmap* CreateAlphaMask(IImage const& image)
{
  std::unique_ptr<CDIBBitmap> colour(DrawIntoBitmap(image, 32));
  Core::C2DSize const size = colour->GetSize();
  // The request for 1 bit yields the 8-bit grey layout, so the full alpha range fits. Writing
  // through the pixel access leaves that layout's row padding to it.
  auto* mask = new CDIBBitmap(image.GetSize(), 1);
  auto const* pixels = static_cast<uint8_t const*>(colour->GetPixels());
  std::unique_ptr<IRGBPixelAccess> target(mask->CreatePixelAccess());
  if (pixels == nullptr || !target)
    return mask;
  for (int32_t y = 0; y < size.mHeight; ++y)
    for (int32_t x = 0; x < size.mWidth; ++x)
    {
      // For width 10, point (3, 2) has its alpha at byte (2 * 10 + 3) * 4 + 3 = 95.
      uint8_t const alpha = pixels[(static_cast<size_t>(y) * static_cast<size_t>(size.mWidth) + x) * 4 + 3];
      target->SetPixel(Core::C2DPoint(x, y), CColor(alpha, alpha, alpha));
    }
  return mask;
}

IImage* CreateMaskedImage(IImage const& image, IImage const& mask)
{
  Core::C2DSize const size = image.GetSize();
  std::unique_ptr<CDIBBitmap> result(DrawIntoBitmap(image, 32));
  std::unique_ptr<CDIBBitmap> maskPixels(new CDIBBitmap(size, 32));
  {
    std::unique_ptr<IDrawSurface> surface(maskPixels->CreateDrawSurface());
    if (surface)
      surface->DrawImageWithOpacity(mask, Core::C2DPoint(0, 0), Core::C2DPoint(0, 0), mask.GetSize(), 255);
  }
  auto* target = static_cast<uint8_t*>(result->GetPixels());
  auto const* source = static_cast<uint8_t const*>(maskPixels->GetPixels());
  if (target != nullptr && source != nullptr)
  {
    size_t const count = static_cast<size_t>(size.mWidth) * static_cast<size_t>(size.mHeight);
    for (size_t i = 0; i < count; ++i)
    {
      uint8_t const* m = source + 4 * i; // blue, green, red, alpha
      // Green counts twice, so the divisor is 4: red 255, green 255, blue 0 give 765 / 4 = 191. A
      // colour byte of 200 then becomes 200 * 191 / 255 = 149, and alpha becomes 191, replacing
      // the image's own alpha. Scaling the colours along with it keeps them premultiplied.
      uint32_t const luminance = (m[2] + 2u * m[1] + m[0]) / 4u;
      uint8_t* p = target + 4 * i;
      p[0] = static_cast<uint8_t>(p[0] * luminance / 255u);
      p[1] = static_cast<uint8_t>(p[1] * luminance / 255u);
      p[2] = static_cast<uint8_t>(p[2] * luminance / 255u);
      p[3] = static_cast<uint8_t>(luminance);
    }
  }
  // The image keeps the pixels alive after result is destroyed on return.
  return result->CreateImage();
}

CDIBBitmap* CreateGreyCopy(IImage const& image)
{
  return DrawIntoBitmap(image, 8);
}

CColor GetMaskPixel(IBitmap const& bitmap, Core::C2DPoint const& point)
{
  Core::C2DSize const size = bitmap.GetSize();
  // Pixel accesses do not check coordinates, so this must come first. A bitmap without pixels has
  // size (0, 0), which makes every point fall outside.
  if (point.mX < 0 || point.mY < 0 || point.mX >= size.mWidth || point.mY >= size.mHeight)
    return CColor(0, 0, 0);
  std::unique_ptr<IRGBPixelAccess> access(bitmap.CreatePixelAccess());
  return access ? access->GetPixel(point) : CColor(0, 0, 0);
}

} // namespace Graphics
} // namespace Corvel
