#pragma once
// Image elements (an image with an optional mouse mask, drawn plainly or with an opacity) and the indexed
// image catalogs that drawers keep their images in. A slot that was never set is empty: it is transparent,
// measures (0, 0), draws nothing and never hits.

#include "Corvel/Core/C2DPoint.h"
#include "Corvel/Core/C2DRectangle.h"
#include "Corvel/Core/C2DSize.h"
#include "Corvel/Core/TNCDynamicVector.h"

namespace Corvel {
namespace Graphics {

class IDrawSurface;
class ISharedBitmap;
class ISharedImage;

// Threshold of the drawers' mask hit tests: a mask grey value of 51 or more hits.
constexpr float kMaskHitThreshold = 0.2f;

class CImageElement
{
public:
  // Takes over image and mask (either may be null).
  CImageElement(ISharedImage* image, ISharedBitmap* mask);
  virtual ~CImageElement();
  CImageElement(CImageElement const&) = delete;
  CImageElement& operator=(CImageElement const&) = delete;

  // The whole image at destination.
  virtual void Draw(IDrawSurface& surface, Core::C2DPoint const& destination) = 0;
  // The part of the image inside source (clipped to the image) at destination.
  virtual void Draw(IDrawSurface& surface, Core::C2DRectangle const& source, Core::C2DPoint const& destination) = 0;
  virtual bool IsTransparent() const = 0;

  ISharedImage* GetImage() const { return mImage; }
  ISharedBitmap* GetMask() const { return mMask; }

protected:
  // source clipped to the image's area.
  Core::C2DRectangle ClipToImage(Core::C2DRectangle const& source) const;

  ISharedImage* mImage;
  ISharedBitmap* mMask;
};

class CNormalImageElement : public CImageElement
{
public:
  CNormalImageElement(ISharedImage* image, ISharedBitmap* mask) : CImageElement(image, mask) {}

  void Draw(IDrawSurface& surface, Core::C2DPoint const& destination) override;
  void Draw(IDrawSurface& surface, Core::C2DRectangle const& source, Core::C2DPoint const& destination) override;
  bool IsTransparent() const override { return false; }
};

class CAlphaImageElement : public CImageElement
{
public:
  // opacity 0..255
  CAlphaImageElement(ISharedImage* image, ISharedBitmap* mask, int32_t opacity)
      : CImageElement(image, mask), mOpacity(opacity)
  {
  }

  void Draw(IDrawSurface& surface, Core::C2DPoint const& destination) override;
  void Draw(IDrawSurface& surface, Core::C2DRectangle const& source, Core::C2DPoint const& destination) override;
  bool IsTransparent() const override { return true; }

private:
  int32_t mOpacity;
};

class CImageCatalog
{
public:
  explicit CImageCatalog(int count);
  virtual ~CImageCatalog();
  CImageCatalog(CImageCatalog const&) = delete;
  CImageCatalog& operator=(CImageCatalog const&) = delete;

  int GetCount() const { return mElements.GetSize(); }

  // Replaces the element at index with one holding a clone of image and of mask (when given).
  void SetNormalImage(int index, ISharedImage const& image, ISharedBitmap const* mask);
  void SetAlphaImage(int index, ISharedImage const& image, ISharedBitmap const* mask, int32_t opacity);

  void DrawImage(int index, IDrawSurface& surface, Core::C2DRectangle const& source,
                 Core::C2DPoint const& destination) const;
  // Whether point, taken relative to origin, hits the element's image (or its mask above threshold).
  bool HitTest(int index, Core::C2DPoint const& point, Core::C2DPoint const& origin, float threshold) const;
  bool IsTransparent(int index) const;
  Core::C2DSize GetImageSize(int index) const;
  // The element's image; index must be inside the catalog.
  ISharedImage* GetImage(int index) const;
  bool HasSameImage(int a, int b) const;

protected:
  CImageElement* GetElement(int index) const;
  void SetElement(int index, CImageElement* element);

  Core::TNCDynamicVector<CImageElement*> mElements;
};

class CDynamicImageCatalog : public CImageCatalog
{
public:
  explicit CDynamicImageCatalog(int count = 0) : CImageCatalog(count) {}

  // Growing adds empty slots; shrinking deletes the elements beyond count.
  void SetCount(int count);
};

} // namespace Graphics
} // namespace Corvel
