#pragma once
// PNG decoding with libpng. Every image becomes a 32-bit premultiplied bitmap context (alpha, red, green,
// blue in a native little-endian word), flipped for drawing with the origin at the top-left corner.
// Images wider or higher than kMaxBitmapSide (BitmapContext.h) are refused before any pixel memory is taken.

#include <cstddef>

#include "Corvel/Core/CCharString.h"
#include "Corvel/Graphics/NativeTypes.h"

namespace Corvel {
namespace Graphics {

// The largest PNG file read from disk.
constexpr std::size_t kMaxPNGFileBytes = std::size_t(256) << 20;

// Decodes the PNG file at path into a new bitmap context (the caller releases it), or null when the file
// cannot be opened, is not a PNG file, is damaged or is too large. hasAlpha (when given) tells whether some
// pixel is not opaque; error (when given) receives the reason of a failure.
NativeContextRef ReadPNGFile(char const* path, bool* hasAlpha = nullptr, Core::CCharString* error = nullptr);

// The same for a PNG file held in memory.
NativeContextRef ReadPNGData(void const* data, size_t size, bool* hasAlpha = nullptr,
                             Core::CCharString* error = nullptr);

} // namespace Graphics
} // namespace Corvel
