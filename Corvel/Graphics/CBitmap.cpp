/*
 * Implements bitmaps as thin objects around a counted holder of a native context. Size, depth and
 * pixels are read from that context on demand, so a bitmap without one reports an empty size and
 * null pixels. Clones and images add counts to the same holder, and the pixel buffer is freed when
 * the last of them lets go.
 */
#include "Corvel/Graphics/CBitmap.h"

#include <cstring>

#include "Corvel/Graphics/BitmapContext.h"
#include "Corvel/Graphics/CDrawSurface.h"
#include "Corvel/Graphics/CImage.h"
#include "Corvel/Graphics/CSharedNativeRef.h"
#include "Corvel/Graphics/DrawSurfaceFactory.h"
#include "Corvel/Graphics/TDIBPixelAccess.h"

namespace Corvel {
namespace Graphics {

CBitmap::CBitmap(NativeContextRef native) : mHolder(new CSharedNativeRef(native)) {}

// Adopts a count the caller has already added, as Clone does; nothing is added here.
CBitmap::CBitmap(CSharedNativeRef* holder) : mHolder(holder) {}

CBitmap::~CBitmap()
{
  DropHolder();
}

void CBitmap::DropHolder()
{
  if (mHolder == nullptr)
    return;
  // The buffer is found through the context, so it must be freed before Release lets the context
  // go. A count above 1 means a clone or image still uses the pixels, and a null native means they
  // were detached.
  if (mHolder->mShareCount == 1 && mHolder->mNative != nullptr)
    DeallocatePixels(GetBitmapContextData(static_cast<NativeContextRef>(mHolder->mNative)));
  mHolder->Release();
  mHolder = nullptr;
}

NativeContextRef CBitmap::GetNativeBitmap() const
{
  return mHolder != nullptr ? static_cast<NativeContextRef>(mHolder->mNative) : nullptr;
}

Core::C2DSize CBitmap::GetSize() const
{
  return GetBitmapContextSize(GetNativeBitmap());
}

int CBitmap::GetBitsPerPixel() const
{
  return GetBitmapContextBitsPerPixel(GetNativeBitmap());
}

void const* CBitmap::GetPixels() const
{
  return GetBitmapContextData(GetNativeBitmap());
}

void* CBitmap::GetPixels()
{
  return GetBitmapContextData(GetNativeBitmap());
}

IDrawSurface* CBitmap::CreateDrawSurface() const
{
  NativeContextRef native = GetNativeBitmap();
  if (native == nullptr)
    return nullptr;
  // The surface releases its context when destroyed, so it needs a reference of its own. That
  // reference does not keep the pixel buffer alive, so the pixels must outlast the surface.
  RetainNative(native);
  IDrawSurface* surface = CreateSurfaceForContext(native);
  if (surface == nullptr)
    ReleaseNative(native);
  return surface;
}

IDrawSurface* CBitmap::CreateDrawSurface()
{
  return static_cast<CBitmap const*>(this)->CreateDrawSurface();
}

void CBitmap::Clear()
{
  void* pixels = GetPixels();
  if (pixels == nullptr)
    return;
  Core::C2DSize const size = GetSize();
  size_t const rowBytes = GetBytesPerRow(GetBitsPerPixel(), size.mWidth);
  // At 32 bits, a 10 x 4 bitmap clears 40 * 4 = 160 bytes. A depth without a known row size is
  // left as it is.
  if (rowBytes != 0 && size.mHeight > 0)
    std::memset(pixels, 0, rowBytes * static_cast<size_t>(size.mHeight));
}

IImage* CBitmap::CreateImage()
{
  NativeImageRef image = mHolder != nullptr ? CreateImageSharingPixels(*mHolder) : nullptr;
  // The result is an image object even without pixels; it then wraps a null native image.
  return new CSharedImage(image);
}

IRGBPixelAccess* CBitmap::CreatePixelAccess()
{
  void* pixels = GetPixels();
  if (pixels == nullptr)
    return nullptr;
  Core::C2DSize const size = GetSize();
  switch (GetBitsPerPixel())
  {
  case 8: return new TDIBPixelAccess<CDIB8MonoIterator>(pixels, size.mWidth, size.mHeight);
  case 16: return new TDIBPixelAccess<CDIB16BGRIterator>(pixels, size.mWidth, size.mHeight);
  case 24: return new TDIBPixelAccess<CDIB24BGRIterator>(pixels, size.mWidth, size.mHeight);
  case 32: return new TDIBPixelAccess<CDIB32BGRIterator>(pixels, size.mWidth, size.mHeight);
  default: return nullptr;
  }
}

IRGBPixelAccess* CBitmap::CreatePixelAccess() const
{
  return const_cast<CBitmap*>(this)->CreatePixelAccess();
}

void CBitmap::SetNativeBitmap(NativeContextRef native)
{
  // The old pixels may be freed here, so native must not be a context over them.
  DropHolder();
  mHolder = new CSharedNativeRef(native);
}

ISharedBitmap* CSharedBitmap::Clone() const
{
  if (mHolder == nullptr)
    return new CSharedBitmap(static_cast<NativeContextRef>(nullptr));
  // The new object's destructor will drop one count, so that count is added before the holder is
  // handed over.
  mHolder->AddRef();
  return new CSharedBitmap(mHolder);
}

ISharedBitmap* CSharedBitmap::Clone()
{
  return static_cast<CSharedBitmap const*>(this)->Clone();
}

int32_t CSharedBitmap::GetShareCount() const
{
  return mHolder != nullptr ? mHolder->mShareCount : 0;
}

void CSharedBitmap::SetSize(Core::C2DSize const& size)
{
  if (size == GetSize())
    return;
  if (size.mWidth > 0 && size.mHeight > 0)
    SetNativeBitmap(CreateDrawingBitmapContext(size, GetBitsPerPixel()));
  else
    SetNativeBitmap(nullptr);
}

CDIBBitmap::CDIBBitmap(Core::C2DSize const& size, int bitsPerPixel)
    : CSharedBitmap(CreateDrawingBitmapContext(size, bitsPerPixel)), mBitsPerPixel(bitsPerPixel)
{
}

int CDIBBitmap::GetBitsPerPixel() const
{
  // The last known depth is remembered, so a bitmap that has lost its pixels can still be resized
  // at that depth.
  if (GetNativeBitmap() != nullptr)
    mBitsPerPixel = CBitmap::GetBitsPerPixel();
  return mBitsPerPixel;
}

NativeContextRef CBitmapAdapter::DetachNativeBitmap()
{
  NativeContextRef native = GetNativeBitmap();
  // With a null native left in the holder, the destructor frees neither the pixels nor the
  // context.
  if (mHolder != nullptr)
    mHolder->mNative = nullptr;
  return native;
}

} // namespace Graphics
} // namespace Corvel
