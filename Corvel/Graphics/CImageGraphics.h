#pragma once
// CImageGraphics: the drawer of one image, drawn at its origin (normal), tiled from its origin (repeat) or
// stretched over its area (stretch, through a cached rendering). An optional mouse mask decides hits.

#include "Corvel/Graphics/C2DGraphicsBase.h"
#include "Corvel/Graphics/CBitmap.h"
#include "Corvel/Graphics/CImageCatalog.h"

namespace Corvel {
namespace Graphics {

class CImageGraphics : public C2DGraphicsBase
{
public:
  enum EDrawMode
  {
    eNormal = 0,
    eRepeat = 1,
    eStretch = 2
  };

  explicit CImageGraphics(bool hitTestable);

  // Neither setter asks for a redraw: the caller redraws.
  void SetImage(ISharedImage const& image, ISharedBitmap const* mask);
  void SetAlphaImage(ISharedImage const& image, ISharedBitmap const* mask, int32_t opacity);
  void SetDrawMode(int32_t mode);
  int32_t GetDrawMode() const { return mDrawMode; }
  Core::C2DSize GetImageSize() const;
  // Sizes the drawer to its image.
  void FitToImage();

  void Draw(IDrawSurface& surface, ISimple2DRegion const* updateRegion) override;
  bool HitTest(Core::C2DPoint const& point) override;
  bool IsTransparent() override;

private:
  void RefreshCache();
  void DrawTiles(IDrawSurface& surface, Core::C2DRectangle const& area);

  CImageCatalog mCatalog;
  int32_t mDrawMode;
  CDIBBitmap mCache;
  bool mCacheDirty;
  bool mHitTestable;
};

} // namespace Graphics
} // namespace Corvel
