#pragma once
// CSharedNativeRef: the record that bitmaps and images point to. It owns one reference of a native object
// (a bitmap context for bitmaps, an image for images) and counts the toolkit objects sharing it.

#include <cstdint>

namespace Corvel {
namespace Graphics {

struct CSharedNativeRef
{
  explicit CSharedNativeRef(void* native) : mNative(native), mShareCount(1) {}

  // Adds a sharer.
  void AddRef() { ++mShareCount; }
  // Removes a sharer; the last one releases the native object (when there is one) and frees the holder.
  void Release();

  void* mNative;
  int32_t mShareCount;
};

} // namespace Graphics
} // namespace Corvel
