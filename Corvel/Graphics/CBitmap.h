#pragma once
// The bitmap classes. CBitmap holds a shared holder of a native bitmap context (which owns the pixel
// buffer through the holder); CSharedBitmap lets several bitmap objects share it; CDIBBitmap owns pixels of
// a given size and depth; CBitmapAdapter views a context that something else owns.

#include "Corvel/Graphics/IBitmap.h"

namespace Corvel {
namespace Graphics {

struct CSharedNativeRef;

class CBitmap : public virtual IBitmap
{
public:
  // Takes over one reference of native (which may be null).
  explicit CBitmap(NativeContextRef native = nullptr);
  ~CBitmap() override;
  CBitmap(CBitmap const&) = delete;
  CBitmap& operator=(CBitmap const&) = delete;

  NativeContextRef GetNativeBitmap() const override;
  Core::C2DSize GetSize() const override;
  int GetBitsPerPixel() const override;
  void const* GetPixels() const override;
  void* GetPixels() override;
  IDrawSurface* CreateDrawSurface() const override;
  IDrawSurface* CreateDrawSurface() override;
  void Clear() override;
  IImage* CreateImage() override;
  IRGBPixelAccess* CreatePixelAccess() override;
  IRGBPixelAccess* CreatePixelAccess() const override;

  // Drops the current pixels (as the destructor does) and holds native instead, taking over its reference.
  virtual void SetNativeBitmap(NativeContextRef native);

protected:
  explicit CBitmap(CSharedNativeRef* holder);
  void DropHolder();

  CSharedNativeRef* mHolder;
};

class CSharedBitmap : public CBitmap, public virtual ISharedBitmap
{
public:
  explicit CSharedBitmap(NativeContextRef native = nullptr) : CBitmap(native) {}

  ISharedBitmap* Clone() const override;
  ISharedBitmap* Clone() override;
  int32_t GetShareCount() const override;

  // New zeroed pixels of size at the current depth when the size changes; no pixels for an empty size.
  void SetSize(Core::C2DSize const& size);

protected:
  explicit CSharedBitmap(CSharedNativeRef* holder) : CBitmap(holder) {}
};

class CDIBBitmap : public CSharedBitmap
{
public:
  // Pixels of size at bitsPerPixel (1 and 8: grey, 16: xRGB 1-5-5-5, 24 and 32: ARGB). An empty size, an
  // unsupported depth or a refused size (see GetBitmapBufferSize) gives a bitmap without pixels that still
  // reports the requested depth.
  CDIBBitmap(Core::C2DSize const& size, int bitsPerPixel);

  int GetBitsPerPixel() const override;

private:
  mutable int32_t mBitsPerPixel;
};

class CBitmapAdapter : public CBitmap
{
public:
  // Holds native without a reference of its own: the owner detaches it before destroying the adapter.
  explicit CBitmapAdapter(NativeContextRef native) : CBitmap(native) {}

  // Returns the context and forgets it; the caller now owns that reference.
  NativeContextRef DetachNativeBitmap();
};

} // namespace Graphics
} // namespace Corvel
