#pragma once
// Bitmaps: rectangles of pixels in memory that the toolkit draws into and reads back. Every bitmap's pixels
// live in a native bitmap context, so they can be drawn natively, rasterised by the software surfaces, read
// and written pixel by pixel, or handed out as a native image without copying.
//
// Pixel layouts (rows top first, every row starting on a 4-byte boundary):
//   8 bits   one grey byte                                   ((w * 8 + 31) / 32) * 4 bytes per row
//   16 bits  little-endian word x RRRRR GGGGG BBBBB         (w + w % 2) * 2 bytes per row
//   32 bits  little-endian word A R G B, premultiplied       w * 4 bytes per row  (memory: B G R A)
// A request for 1 bit gives the 8-bit layout, a request for 24 the 32-bit layout.

#include "Corvel/Core/C2DPoint.h"
#include "Corvel/Core/C2DSize.h"
#include "Corvel/Graphics/CColor.h"
#include "Corvel/Graphics/NativeTypes.h"

namespace Corvel {
namespace Graphics {

class IDrawSurface;
class IImage;

// Reads and writes single pixels of one layout. Coordinates are not checked: callers keep them inside the
// bitmap.
class IRGBPixelAccess
{
public:
  virtual CColor GetPixel(Core::C2DPoint const& point) = 0;
  virtual void SetPixel(Core::C2DPoint const& point, CColor const& color) = 0;
  virtual ~IRGBPixelAccess() {}
};

class IBitmap
{
public:
  // The native bitmap context, or null without pixels.
  virtual NativeContextRef GetNativeBitmap() const = 0;
  // (0, 0) without pixels.
  virtual Core::C2DSize GetSize() const = 0;
  // 8, 16 or 32; 0 without pixels.
  virtual int GetBitsPerPixel() const = 0;
  virtual void const* GetPixels() const = 0;
  virtual void* GetPixels() = 0;
  // A new surface drawing into the pixels (the caller deletes it before the pixels go), or null.
  virtual IDrawSurface* CreateDrawSurface() const = 0;
  virtual IDrawSurface* CreateDrawSurface() = 0;
  // Zeroes every pixel byte.
  virtual void Clear() = 0;
  // A new image over the same pixels (the caller owns it); it keeps the pixels alive.
  virtual IImage* CreateImage() = 0;
  // A new pixel access for the bitmap's layout (the caller owns it), or null.
  virtual IRGBPixelAccess* CreatePixelAccess() = 0;
  virtual IRGBPixelAccess* CreatePixelAccess() const = 0;
  virtual ~IBitmap() {}
};

// A bitmap whose pixels may be shared by several bitmap objects.
class ISharedBitmap : public virtual IBitmap
{
public:
  virtual ISharedBitmap* Clone() const = 0;
  virtual ISharedBitmap* Clone() = 0;
  virtual int32_t GetShareCount() const = 0;
};

} // namespace Graphics
} // namespace Corvel
