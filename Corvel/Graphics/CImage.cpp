/*
 * Gives several image objects one native image by way of a counted holder. Each image object owns
 * one share of the holder and gives it back in its destructor. Cloning therefore copies no pixels,
 * and the reference count is that of the holder, not of a single object.
 */
#include "Corvel/Graphics/CImage.h"

#include "Platform/CoreGraphics/CoreGraphics.h"

#include "Corvel/Graphics/CSharedNativeRef.h"

namespace Corvel {
namespace Graphics {

Core::C2DSize GetNativeImageSize(NativeImageRef native)
{
  if (native == nullptr)
    return Core::C2DSize(0, 0);
  return Core::C2DSize(static_cast<int32_t>(static_cast<float>(CGImageGetWidth(native)) + 0.5f),
                       static_cast<int32_t>(static_cast<float>(CGImageGetHeight(native)) + 0.5f));
}

CImage::CImage(NativeImageRef native) : mHolder(new CSharedNativeRef(native)) {}

// Takes over a share that the caller has already added; it does not call AddRef itself.
CImage::CImage(CSharedNativeRef* holder) : mHolder(holder) {}

CImage::~CImage()
{
  mHolder->Release();
}

NativeImageRef CImage::GetNativeImage()
{
  // Even an image built from null has a holder, so a missing image shows as a null mNative.
  return static_cast<NativeImageRef>(mHolder->mNative);
}

NativeImageRef CImage::GetNativeImage() const
{
  return static_cast<NativeImageRef>(mHolder->mNative);
}

Core::C2DSize CImage::GetSize() const
{
  return GetNativeImageSize(GetNativeImage());
}

int CImage::GetBitsPerPixel() const
{
  NativeImageRef native = GetNativeImage();
  return native != nullptr ? static_cast<int>(CGImageGetBitsPerPixel(native)) : 0;
}

ISharedImage* CSharedImage::Clone() const
{
  // The share is added before the new object exists, because that object's destructor will release
  // it.
  mHolder->AddRef();
  return new CSharedImage(mHolder);
}

ISharedImage* CSharedImage::Clone()
{
  // The cast selects the const overload; without it this method would call itself.
  return static_cast<CSharedImage const*>(this)->Clone();
}

int32_t CSharedImage::GetRefCount() const
{
  return mHolder->mShareCount;
}

} // namespace Graphics
} // namespace Corvel
