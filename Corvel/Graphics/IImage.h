#pragma once
// Images: shared, immutable pictures over one native image.

#include <cstdint>

#include "Corvel/Core/C2DSize.h"
#include "Corvel/Graphics/NativeTypes.h"

namespace Corvel {
namespace Graphics {

class IImage
{
public:
  virtual NativeImageRef GetNativeImage() = 0;
  virtual NativeImageRef GetNativeImage() const = 0;
  // The native image's size; (0, 0) without one.
  virtual Core::C2DSize GetSize() const = 0;
  // 0 without a native image.
  virtual int GetBitsPerPixel() const = 0;
  virtual ~IImage() {}
};

class ISharedImage : public virtual IImage
{
public:
  // A new image object sharing the same native image (the caller owns it).
  virtual ISharedImage* Clone() const = 0;
  virtual ISharedImage* Clone() = 0;
  virtual int32_t GetRefCount() const = 0;
};

} // namespace Graphics
} // namespace Corvel
