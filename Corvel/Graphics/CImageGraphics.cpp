/*
 * Draws one picture, kept as entry 0 of a catalog, in the way the draw mode selects. Normal and
 * repeat modes draw straight from the catalog, while stretch mode copies from a bitmap rendered at
 * the drawer's size. The image setters mark that bitmap dirty, and RefreshCache renders it again
 * on the next stretch draw or hit test, as it also does after a size change. Drawing covers the
 * bounds of the update region, or the whole drawer when there is none.
 */
#include "Corvel/Graphics/CImageGraphics.h"

#include <algorithm>
#include <memory>

#include "Corvel/Graphics/CImage.h"
#include "Corvel/Graphics/IDrawSurface.h"
#include "Corvel/Graphics/ISimple2DRegion.h"

namespace Corvel {
namespace Graphics {

namespace {

// Maps coordinates left of or above the origin onto the tile grid, where plain % would stay
// negative: -3 with modulus 10 gives -3, then 7. The modulus must be positive, so callers rule out
// empty images first.
int32_t PositiveModulo(int32_t value, int32_t modulus)
{
  int32_t const r = value % modulus;
  return r < 0 ? r + modulus : r;
}

} // namespace

CImageGraphics::CImageGraphics(bool hitTestable)
    : mCatalog(1), mDrawMode(eNormal), mCache(Core::C2DSize(0, 0), 32), mCacheDirty(false), mHitTestable(hitTestable)
{
  CSharedImage empty;
  mCatalog.SetAlphaImage(0, empty, nullptr, 255);
}

void CImageGraphics::SetImage(ISharedImage const& image, ISharedBitmap const* mask)
{
  mCatalog.SetNormalImage(0, image, mask);
  mCacheDirty = true;
}

void CImageGraphics::SetAlphaImage(ISharedImage const& image, ISharedBitmap const* mask, int32_t opacity)
{
  mCatalog.SetAlphaImage(0, image, mask, opacity);
  mCacheDirty = true;
}

void CImageGraphics::SetDrawMode(int32_t mode)
{
  if (mode == mDrawMode)
    return;
  // The cached rendering depends on the image and the size but not on the mode, so it is not
  // marked dirty here.
  mDrawMode = mode;
  InvalidateAll();
}

Core::C2DSize CImageGraphics::GetImageSize() const
{
  return mCatalog.GetImageSize(0);
}

void CImageGraphics::FitToImage()
{
  SetSize(GetImageSize());
}

void CImageGraphics::RefreshCache()
{
  Core::C2DSize const size = GetSize();
  // The size is compared before the dirty flag is tested, because a resized bitmap must be
  // rendered again even for an unchanged image.
  if (mCache.GetSize() != size)
  {
    mCache.SetSize(size);
    mCacheDirty = true;
  }
  if (!mCacheDirty)
    return;
  std::unique_ptr<IDrawSurface> surface(mCache.CreateDrawSurface());
  ISharedImage* image = mCatalog.GetImage(0);
  if (surface && image != nullptr)
  {
    Core::C2DSize const imageSize = image->GetSize();
    Core::C2DSize const cacheSize = mCache.GetSize();
    surface->StretchImage(*image, Core::C2DRectangle(0, 0, imageSize.mWidth, imageSize.mHeight),
                          Core::C2DRectangle(0, 0, cacheSize.mWidth, cacheSize.mHeight));
  }
  mCacheDirty = false;
}

void CImageGraphics::DrawTiles(IDrawSurface& surface, Core::C2DRectangle const& area)
{
  Core::C2DSize const image = GetImageSize();
  if (image.mWidth <= 0 || image.mHeight <= 0)
    return;
  int32_t const right = area.mX + area.mWidth;
  int32_t const bottom = area.mY + area.mHeight;
  // The first tile may be cut by the area's edge and start inside the image; the loop headers then
  // reset the source to 0 for the following tiles. With an image 10 wide and an area from x 25 to
  // 45, the pieces are 5 wide from source 5, then 10 and 5 wide from source 0.
  int32_t sourceY = PositiveModulo(area.mY, image.mHeight);
  for (int32_t y = area.mY; y < bottom; sourceY = 0)
  {
    int32_t const height = std::min(image.mHeight - sourceY, bottom - y);
    int32_t sourceX = PositiveModulo(area.mX, image.mWidth);
    for (int32_t x = area.mX; x < right; sourceX = 0)
    {
      int32_t const width = std::min(image.mWidth - sourceX, right - x);
      mCatalog.DrawImage(0, surface, Core::C2DRectangle(sourceX, sourceY, width, height), Core::C2DPoint(x, y));
      x += width;
    }
    y += height;
  }
}

void CImageGraphics::Draw(IDrawSurface& surface, ISimple2DRegion const* updateRegion)
{
  Core::C2DSize const size = GetSize();
  Core::C2DRectangle const area =
      updateRegion != nullptr ? updateRegion->GetBounds() : Core::C2DRectangle(0, 0, size.mWidth, size.mHeight);
  switch (mDrawMode)
  {
  case eStretch:
  {
    RefreshCache();
    // The cache matches the drawer pixel for pixel, so one corner serves as both source and
    // destination.
    Core::C2DPoint const corner(area.mX, area.mY);
    Core::C2DSize const extent(area.mWidth, area.mHeight);
    if (mCatalog.IsTransparent(0))
      surface.DrawBitmapWithOpacity(mCache, corner, corner, extent, 255);
    else
      surface.DrawBitmap(mCache, corner, corner, extent);
    break;
  }
  case eRepeat: DrawTiles(surface, area); break;
  default: mCatalog.DrawImage(0, surface, area, Core::C2DPoint(area.mX, area.mY)); break;
  }
}

bool CImageGraphics::HitTest(Core::C2DPoint const& point)
{
  if (!mHitTestable)
    return false;
  switch (mDrawMode)
  {
  case eStretch: RefreshCache(); return true;
  case eRepeat:
  {
    // The point is wrapped into the first tile so that one mask serves the whole pattern: x 27 on
    // an image 10 wide tests column 7.
    Core::C2DSize const image = GetImageSize();
    if (image.mWidth <= 0 || image.mHeight <= 0)
      return false;
    return mCatalog.HitTest(0, Core::C2DPoint(PositiveModulo(point.mX, image.mWidth), PositiveModulo(point.mY, image.mHeight)),
                            Core::C2DPoint(0, 0), kMaskHitThreshold);
  }
  default: return mCatalog.HitTest(0, point, Core::C2DPoint(0, 0), kMaskHitThreshold);
  }
}

bool CImageGraphics::IsTransparent()
{
  return mCatalog.IsTransparent(0);
}

} // namespace Graphics
} // namespace Corvel
