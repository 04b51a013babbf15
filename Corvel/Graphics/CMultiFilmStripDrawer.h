#pragma once
// Drawers that show one picture chosen by a value: CMultiFilmStripDrawer shows one frame of one of several
// film strips (all frames of a strip side by side or stacked), CMultiImageDrawer one image of a set. The
// owning widget sizes the catalogs, sets their images and writes the frames count and orientation.

#include "Corvel/Graphics/C2DGraphicsBase.h"
#include "Corvel/Graphics/CImageCatalog.h"

namespace Corvel {
namespace Graphics {

class CMultiFilmStripDrawer : public C2DGraphicsBase
{
public:
  enum EOrientation
  {
    eHorizontal = 0,
    eVertical = 1
  };

  CMultiFilmStripDrawer();

  void Draw(IDrawSurface& surface, ISimple2DRegion const* updateRegion) override;
  bool HitTest(Core::C2DPoint const& point) override;
  bool IsTransparent() override;

  void SetCurrentStrip(int32_t index);
  int32_t GetCurrentStrip() const { return mCurrentStrip; }
  void SetCurrentFrame(int32_t frame);
  int32_t GetCurrentFrame() const { return mCurrentFrame; }
  // Sizes the drawer to one frame of the largest strip.
  void FitToImages();
  // Where the current frame starts inside the current strip.
  Core::C2DVector GetFrameOffset() const;

  CDynamicImageCatalog mStrips;
  // Frames per strip, at least 1 (the owning widget keeps it so).
  int32_t mFramesCount;
  int32_t mOrientation;

private:
  int32_t mCurrentStrip;
  int32_t mCurrentFrame;
};

class CMultiImageDrawer : public C2DGraphicsBase
{
public:
  CMultiImageDrawer();

  void Draw(IDrawSurface& surface, ISimple2DRegion const* updateRegion) override;
  bool HitTest(Core::C2DPoint const& point) override;
  bool IsTransparent() override;

  void SetCurrentImage(int32_t index);
  int32_t GetCurrentImage() const { return mCurrentImage; }
  // The largest width and the largest height over all images.
  Core::C2DSize GetMaxImageSize() const;
  void FitToImages();

  CDynamicImageCatalog mImages;

private:
  int32_t mCurrentImage;
};

} // namespace Graphics
} // namespace Corvel
