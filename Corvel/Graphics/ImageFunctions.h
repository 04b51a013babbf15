#pragma once
// Free functions that load images and build derived images and masks: alpha masks, images masked by the
// brightness of another image, grey copies, and reading a mask pixel.

#include <cstddef>
#include <functional>
#include <string>

#include "Corvel/Core/C2DPoint.h"
#include "Corvel/Graphics/CColor.h"
#include "Corvel/Graphics/NativeTypes.h"

namespace Corvel {
namespace Graphics {

class CDIBBitmap;
class IBitmap;
class IImage;

// Loads an image file: ".png" (any case) through the PNG reader, any other extension through the
// platform's decoders. Null for a null or empty path or an unreadable file. hasAlpha (when given) comes
// from the reader used. The caller owns the image.
// reader (when given) reads the file's bytes instead, at most maxBytes; false when it cannot.
using ImageFileReader = std::function<bool(char const* path, std::size_t maxBytes, std::string& bytes)>;
NativeImageRef LoadImageFile(char const* path, bool* hasAlpha, ImageFileReader const* reader = nullptr);

// A new 8-bit grey bitmap of the image's size whose grey value is the image's alpha.
CDIBBitmap* CreateAlphaMask(IImage const& image);

// A new image: image with the luminance (r + 2g + b) / 4 of mask as alpha (premultiplied).
IImage* CreateMaskedImage(IImage const& image, IImage const& mask);

// A new 8-bit grey bitmap of the image's size with the image drawn into it.
CDIBBitmap* CreateGreyCopy(IImage const& image);

// The bitmap's colour at point, or black outside the bitmap.
CColor GetMaskPixel(IBitmap const& bitmap, Core::C2DPoint const& point);

} // namespace Graphics
} // namespace Corvel
