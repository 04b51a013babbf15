#pragma once
// CImage and CSharedImage: image objects over a shared holder of one native image. Constructing from a native
// image takes over one reference of it; the last image object sharing the holder releases it.

#include "Corvel/Graphics/IImage.h"

namespace Corvel {
namespace Graphics {

struct CSharedNativeRef;

class CImage : public virtual IImage
{
public:
  explicit CImage(NativeImageRef native = nullptr);
  ~CImage() override;
  CImage(CImage const&) = delete;
  CImage& operator=(CImage const&) = delete;

  NativeImageRef GetNativeImage() override;
  NativeImageRef GetNativeImage() const override;
  Core::C2DSize GetSize() const override;
  int GetBitsPerPixel() const override;

protected:
  explicit CImage(CSharedNativeRef* holder);
  CSharedNativeRef* mHolder;
};

class CSharedImage : public CImage, public virtual ISharedImage
{
public:
  explicit CSharedImage(NativeImageRef native = nullptr) : CImage(native) {}

  ISharedImage* Clone() const override;
  ISharedImage* Clone() override;
  int32_t GetRefCount() const override;

private:
  explicit CSharedImage(CSharedNativeRef* holder) : CImage(holder) {}
};

// Width and height of a native image; (0, 0) for null.
Core::C2DSize GetNativeImageSize(NativeImageRef native);

} // namespace Graphics
} // namespace Corvel
