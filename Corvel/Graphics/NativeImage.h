#pragma once
// Native images: decoding image files through the platform's decoders, their depth, and turning a bitmap
// context into an image that owns its pixels. (The size of a native image: GetNativeImageSize, CImage.h.)

#include <cstddef>

#include "Corvel/Graphics/NativeTypes.h"

namespace Corvel {
namespace Graphics {

// Decodes the image file at path, or null. hasAlpha (when given) tells whether the image has an alpha
// channel. The caller owns the image. The decoders of this platform read PNG files.
NativeImageRef LoadNativeImage(char const* path, bool* hasAlpha);
// The same for an image file's bytes.
NativeImageRef LoadNativeImageData(void const* data, size_t size, bool* hasAlpha);

// Bits per pixel of a native image; 0 for null.
int GetNativeImageBitsPerPixel(NativeImageRef native);

// An image that takes over the context's pixels; the context is released.
NativeImageRef CreateImageFromContext(NativeContextRef context);

} // namespace Graphics
} // namespace Corvel
