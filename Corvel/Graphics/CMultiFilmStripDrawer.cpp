/*
 * Shows one picture out of a catalog, either a frame cut from a film strip or a whole image. For
 * strips, GetFrameOffset turns the current frame into a position inside the strip, and both
 * drawing and hit testing shift their coordinates by it, so they agree on what is visible. The
 * index setters ignore an unchanged value and otherwise store it before asking for a redraw.
 * Neither drawer resizes itself on such a change; FitToImages does that from the catalog's largest
 * dimensions.
 */
#include "Corvel/Graphics/CMultiFilmStripDrawer.h"

#include <algorithm>

#include "Corvel/Graphics/ISimple2DRegion.h"

namespace Corvel {
namespace Graphics {

namespace {

// A region is reduced to its bounding rectangle, so gaps inside it are drawn too.
Core::C2DRectangle DrawArea(ISimple2DRegion const* updateRegion, Core::C2DSize const& size)
{
  return updateRegion != nullptr ? updateRegion->GetBounds() : Core::C2DRectangle(0, 0, size.mWidth, size.mHeight);
}

// Width and height are maximised separately and may come from different images: 40x10 and 20x30
// give 40x30. An empty catalog gives 0x0.
Core::C2DSize MaxImageSize(CImageCatalog const& catalog)
{
  Core::C2DSize largest(0, 0);
  for (int i = 0; i < catalog.GetCount(); ++i)
  {
    Core::C2DSize const size = catalog.GetImageSize(i);
    largest.mWidth = std::max(largest.mWidth, size.mWidth);
    largest.mHeight = std::max(largest.mHeight, size.mHeight);
  }
  return largest;
}

} // namespace

CMultiFilmStripDrawer::CMultiFilmStripDrawer()
    : mFramesCount(1), mOrientation(eVertical), mCurrentStrip(0), mCurrentFrame(0)
{
}

// Multiplying before dividing spreads the rounding over the frames: a vertical strip 101 high with
// 3 frames starts them at 0, 33 and 67. The product is formed in 64 bits because size times frame
// can exceed 32 bits, and a frames count below 1 is taken as 1 to keep the division valid.
Core::C2DVector CMultiFilmStripDrawer::GetFrameOffset() const
{
  Core::C2DSize const strip = mStrips.GetImageSize(mCurrentStrip);
  int32_t const frames = std::max(mFramesCount, 1);
  if (mOrientation == eHorizontal)
    return Core::C2DVector(static_cast<int32_t>(static_cast<int64_t>(strip.mWidth) * mCurrentFrame / frames), 0);
  return Core::C2DVector(0, static_cast<int32_t>(static_cast<int64_t>(strip.mHeight) * mCurrentFrame / frames));
}

void CMultiFilmStripDrawer::Draw(IDrawSurface& surface, ISimple2DRegion const* updateRegion)
{
  Core::C2DRectangle const area = DrawArea(updateRegion, GetSize());
  Core::C2DVector const offset = GetFrameOffset();
  // The source is shifted by the frame offset but the destination is not: with an offset of 33,
  // row 5 of the drawer shows row 38 of the strip.
  mStrips.DrawImage(mCurrentStrip, surface,
                    Core::C2DRectangle(area.mX + offset.mDx, area.mY + offset.mDy, area.mWidth, area.mHeight),
                    Core::C2DPoint(area.mX, area.mY));
}

bool CMultiFilmStripDrawer::HitTest(Core::C2DPoint const& point)
{
  // Only the current frame: a point beside it would hit a neighbouring frame of the strip.
  Core::C2DSize const strip = mStrips.GetImageSize(mCurrentStrip);
  int32_t const frames = std::max(mFramesCount, 1);
  // A frame ends where the next one starts, so its extent follows the same rounding as the
  // offsets: the 101 high strip with 3 frames has heights 33, 34 and 34.
  int64_t const next = mCurrentFrame + int64_t(1);
  Core::C2DVector const offset = GetFrameOffset();
  int32_t const width = mOrientation == eHorizontal
                            ? static_cast<int32_t>(strip.mWidth * next / frames) - offset.mDx
                            : strip.mWidth;
  int32_t const height = mOrientation == eHorizontal
                             ? strip.mHeight
                             : static_cast<int32_t>(strip.mHeight * next / frames) - offset.mDy;
  if (point.mX < 0 || point.mY < 0 || point.mX >= width || point.mY >= height)
    return false;
  return mStrips.HitTest(mCurrentStrip, Core::C2DPoint(point.mX + offset.mDx, point.mY + offset.mDy),
                         Core::C2DPoint(0, 0), kMaskHitThreshold);
}

bool CMultiFilmStripDrawer::IsTransparent()
{
  return mStrips.IsTransparent(mCurrentStrip);
}

void CMultiFilmStripDrawer::SetCurrentStrip(int32_t index)
{
  if (index == mCurrentStrip)
    return;
  int32_t const previous = mCurrentStrip;
  mCurrentStrip = index;
  // The new index is stored even when both strips share an image, since later hit tests and draws
  // use it; just the redraw is saved.
  if (!mStrips.HasSameImage(previous, index))
    InvalidateAll();
}

void CMultiFilmStripDrawer::SetCurrentFrame(int32_t frame)
{
  if (frame == mCurrentFrame)
    return;
  mCurrentFrame = frame;
  InvalidateAll();
}

void CMultiFilmStripDrawer::FitToImages()
{
  Core::C2DSize size = MaxImageSize(mStrips);
  int32_t const frames = std::max(mFramesCount, 1);
  // The division rounds down, so 101 high with 3 frames gives a drawer 33 high.
  if (mOrientation == eHorizontal)
    size.mWidth /= frames;
  else
    size.mHeight /= frames;
  SetSize(size);
}

CMultiImageDrawer::CMultiImageDrawer() : mCurrentImage(0) {}

void CMultiImageDrawer::Draw(IDrawSurface& surface, ISimple2DRegion const* updateRegion)
{
  Core::C2DRectangle const area = DrawArea(updateRegion, GetSize());
  // The image sits at the drawer's origin, so the area is also the source rectangle.
  mImages.DrawImage(mCurrentImage, surface, area, Core::C2DPoint(area.mX, area.mY));
}

bool CMultiImageDrawer::HitTest(Core::C2DPoint const& point)
{
  return mImages.HitTest(mCurrentImage, point, Core::C2DPoint(0, 0), kMaskHitThreshold);
}

bool CMultiImageDrawer::IsTransparent()
{
  return mImages.IsTransparent(mCurrentImage);
}

void CMultiImageDrawer::SetCurrentImage(int32_t index)
{
  if (index == mCurrentImage)
    return;
  mCurrentImage = index;
  InvalidateAll();
}

Core::C2DSize CMultiImageDrawer::GetMaxImageSize() const
{
  return MaxImageSize(mImages);
}

void CMultiImageDrawer::FitToImages()
{
  SetSize(GetMaxImageSize());
}

} // namespace Graphics
} // namespace Corvel
