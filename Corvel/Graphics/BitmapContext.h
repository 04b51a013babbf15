#pragma once
// Native bitmap contexts and the native images that share their pixels. Pixel buffers are allocated by
// CreateBitmapContext and freed by whoever holds the context (a bitmap's CSharedNativeRef) or by the last
// native image sharing them.

#include <cstddef>
#include <cstdint>

#include "Corvel/Core/C2DSize.h"
#include "Corvel/Graphics/NativeTypes.h"

struct CGColorSpace;

namespace Corvel {
namespace Graphics {

struct CSharedNativeRef;

// Largest bitmap side in pixels; bigger requests (from skins or image files) are refused.
constexpr int32_t kMaxBitmapSide = 16384;

struct SBitmapFormat
{
  uint32_t mFlags = 0;
  ::CGColorSpace* mColorSpace = nullptr; // released by the caller (ReleaseColorSpace)
  size_t mBytesPerRow = 0;
  size_t mBitsPerComponent = 0;
};

// The native format for a requested depth: 1 or 8 grey, 16 xRGB 1-5-5-5, 24 or 32 premultiplied ARGB.
// Unsupported depths: no colour space, 0 bytes per row and bits per component.
SBitmapFormat GetBitmapFormat(int bitsPerPixel, Core::C2DSize const& size);
void ReleaseColorSpace(::CGColorSpace* space);

// Bytes per row of a depth in the layout of pixel access and the software surfaces (24 bits: 3 bytes per
// pixel); 0 for other depths or a width outside 0..kMaxBitmapSide.
size_t GetBytesPerRow(int bitsPerPixel, int32_t width);

// Checks a bitmap request and computes its buffer size. Returns false with a message in error (when given)
// for a size beyond kMaxBitmapSide per side or a negative size; true with bytes = 0 for an empty size or an
// unsupported depth.
bool GetBitmapBufferSize(Core::C2DSize const& size, int bitsPerPixel, size_t& bytes, char const** error);

// A context over a new zero-filled buffer, or null (empty or refused size, unsupported depth).
NativeContextRef CreateBitmapContext(Core::C2DSize const& size, int bitsPerPixel);
// The same, with user space flipped so that the origin is the top-left pixel corner and y grows downward.
NativeContextRef CreateDrawingBitmapContext(Core::C2DSize const& size, int bitsPerPixel);

Core::C2DSize GetBitmapContextSize(NativeContextRef native);
int GetBitmapContextBitsPerPixel(NativeContextRef native);
// The pixel buffer of a bitmap context; null for null or for a context that is not a bitmap context.
void* GetBitmapContextData(NativeContextRef native);
// native when it is a bitmap context with pixels, else null.
NativeContextRef AsBitmapContext(NativeContextRef native);
void ReleaseNative(void* native);
void RetainNative(void* native);
// Frees a pixel buffer allocated by CreateBitmapContext (null is allowed).
void DeallocatePixels(void* buffer);

typedef void (*PixelsReleaseCallback)(void* info, void const* buffer, size_t size);

// A native image over the context's pixels (no copy). With adopt, the context is released and the image
// alone owns the pixels (freed by releaseCallback, or deallocated when none is given).
NativeImageRef CreateImageFromBitmapContext(NativeContextRef native, bool adopt, PixelsReleaseCallback releaseCallback,
                                            void* callbackInfo);
// A native image sharing the holder's pixels; the holder's count grows by one while the image lives.
NativeImageRef CreateImageSharingPixels(CSharedNativeRef& holder);
// Release callback of CreateImageSharingPixels: releases the holder; the last sharer frees the buffer.
void ReleaseSharedPixels(void* holder, void const* buffer, size_t size);
// Release callback of adopted pixels.
void DeletePixels(void* info, void const* buffer, size_t size);

} // namespace Graphics
} // namespace Corvel
