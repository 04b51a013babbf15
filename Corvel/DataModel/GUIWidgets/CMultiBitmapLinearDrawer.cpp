/*
 * Draws a linear gauge by cutting two image sets at a filled length and joining the parts. The
 * setters store the position, margins, orientation, image index and role swap and request a redraw
 * on a change; Draw then derives the pieces afresh from that state. FilledLength serves both Draw
 * and HitTest, so they round alike. The size does not follow the images by itself: UpdateSize has
 * to be called once the catalogs are filled.
 */
#include "Corvel/DataModel/GUIWidgets/CMultiBitmapLinearDrawer.h"

#include <algorithm>
#include <cmath>

#include "Corvel/DataModel/GUIWidgets/ParamWidgetFunctions.h"
#include "Corvel/Layout/LayoutArithmetic.h"

namespace Corvel {
namespace DataModel {
namespace GUIWidgets {

CMultiBitmapLinearDrawer::CMultiBitmapLinearDrawer()
    : mPosition(0.0f), mCurrentImage(0), mReverse(false), mHorizontal(false), mMarginBefore(0), mMarginAfter(0)
{
}

// For length 101 and position 0.5 the product is 50.5, and adding 0.5 gives 51.
int CMultiBitmapLinearDrawer::FilledLength(int length) const
{
  // Single-precision product, double-precision rounding, truncated toward zero.
  return static_cast<int>(static_cast<double>(static_cast<float>(length) * mPosition) + 0.5);
}

void CMultiBitmapLinearDrawer::DrawPiece(Graphics::CImageCatalog const& catalog, Graphics::IDrawSurface& surface,
                                         Core::C2DRectangle const& piece, int sourceShiftX) const
{
  // Lets Draw pass its pieces unchecked: a margin of 0, an empty fill or a full track gives a
  // piece without area.
  if (piece.mWidth <= 0 || piece.mHeight <= 0)
    return;
  // Source and target share coordinates, so neighbouring pieces of images with the drawer's size
  // join without a visible jump.
  Core::C2DRectangle const source(piece.mX + sourceShiftX, piece.mY, piece.mWidth, piece.mHeight);
  catalog.DrawImage(mCurrentImage, surface, source, Core::C2DPoint(piece.mX, piece.mY));
}

void CMultiBitmapLinearDrawer::Draw(Graphics::IDrawSurface& surface, Graphics::ISimple2DRegion const*)
{
  Graphics::CImageCatalog const& filled = mReverse ? mNormalImages : mSelectedImages;
  Graphics::CImageCatalog const& empty = mReverse ? mSelectedImages : mNormalImages;
  // The comparisons are exact on purpose of the margins' role as end marks: at 0.01 the start
  // margin is already filled, and at 0.99 the end margin is still empty.
  Graphics::CImageCatalog const& atStart = mPosition == 0.0f ? empty : filled;
  Graphics::CImageCatalog const& atEnd = mPosition == 1.0f ? filled : empty;
  int const width = mSize.mWidth;
  int const height = mSize.mHeight;

  if (mHorizontal)
  {
    int const length = width - mMarginBefore - mMarginAfter;
    int const fill = FilledLength(length);
    // A fill image of another width than the drawer is read from its right end.
    int const shift = filled.GetImageSize(mCurrentImage).mWidth - width;
    DrawPiece(atStart, surface, Core::C2DRectangle(0, 0, mMarginBefore, height));
    // With a fill image 120 wide, a drawer 100 wide, a margin of 10 and a fill of 30, the shift is
    // 20: image columns 30 to 59 land on x 10 to 39.
    DrawPiece(filled, surface, Core::C2DRectangle(mMarginBefore, 0, fill, height), shift);
    DrawPiece(empty, surface, Core::C2DRectangle(mMarginBefore + fill, 0, length - fill, height));
    DrawPiece(atEnd, surface, Core::C2DRectangle(width - mMarginAfter, 0, mMarginAfter, height));
  }
  else
  {
    // Vertical travel runs upward. With height 100, margins of 10 and position 0.25, the length is
    // 80 and the fill 20: empty covers y 10 to 69, filled 70 to 89 and the start margin 90 to 99.
    int const length = height - mMarginBefore - mMarginAfter;
    int const fill = FilledLength(length);
    DrawPiece(atEnd, surface, Core::C2DRectangle(0, 0, width, mMarginAfter));
    DrawPiece(empty, surface, Core::C2DRectangle(0, mMarginAfter, width, length - fill));
    DrawPiece(filled, surface, Core::C2DRectangle(0, mMarginAfter + length - fill, width, fill));
    DrawPiece(atStart, surface, Core::C2DRectangle(0, height - mMarginBefore, width, mMarginBefore));
  }
}

bool CMultiBitmapLinearDrawer::HitTest(Core::C2DPoint const& point)
{
  Core::C2DSize const normalSize = mNormalImages.GetImageSize(mCurrentImage);
  int const length = mHorizontal ? normalSize.mWidth : normalSize.mHeight;
  int const fill = FilledLength(length);
  // The filled part is at the left or at the bottom: for an image 100 high at position 0.25 the
  // fill is 25, so y from 75 on tests the selected image.
  bool const inFill = mHorizontal ? point.mX < fill : point.mY >= length - fill;
  Graphics::CImageCatalog const& catalog = inFill ? mSelectedImages : mNormalImages;
  return catalog.HitTest(mCurrentImage, point, Core::C2DPoint(0, 0), Graphics::kMaskHitThreshold);
}

bool CMultiBitmapLinearDrawer::IsTransparent()
{
  return mNormalImages.IsTransparent(mCurrentImage) || mSelectedImages.IsTransparent(mCurrentImage);
}

void CMultiBitmapLinearDrawer::SetOrientation(bool horizontal)
{
  if (ParamWidget::ChangeSetting(mHorizontal, horizontal))
    InvalidateAll();
}

void CMultiBitmapLinearDrawer::SetMarginBefore(int pixels)
{
  // Bounded as layout values are, so that the track's length never overflows.
  if (ParamWidget::ChangeSetting(mMarginBefore, Layout::BoundedLayoutValue(pixels)))
    InvalidateAll();
}

void CMultiBitmapLinearDrawer::SetMarginAfter(int pixels)
{
  // Bounded as layout values are, so that the track's length never overflows.
  if (ParamWidget::ChangeSetting(mMarginAfter, Layout::BoundedLayoutValue(pixels)))
    InvalidateAll();
}

void CMultiBitmapLinearDrawer::SetPosition(float position)
{
  // NaN differs from every value, itself included, so it would always count as a change, and
  // converting it to int in FilledLength is undefined.
  if (std::isnan(position))
    return;
  if (ParamWidget::ChangeSetting(mPosition, position))
    InvalidateAll();
}

void CMultiBitmapLinearDrawer::SetCurrentImage(int index)
{
  if (ParamWidget::ChangeSetting(mCurrentImage, index))
    InvalidateAll();
}

void CMultiBitmapLinearDrawer::SetReverse(bool reverse)
{
  if (ParamWidget::ChangeSetting(mReverse, reverse))
    InvalidateAll();
}

Core::C2DSize CMultiBitmapLinearDrawer::GetMaxImageSize() const
{
  Core::C2DSize largest(0, 0);
  for (Graphics::CImageCatalog const* catalog : {&mNormalImages, &mSelectedImages})
    for (int i = 0; i < catalog->GetCount(); ++i)
    {
      // Width and height are maximised separately and may come from different images: 20 by 100
      // and 50 by 10 give 50 by 100. Without images the result is 0 by 0.
      Core::C2DSize const size = catalog->GetImageSize(i);
      largest.mWidth = std::max(largest.mWidth, size.mWidth);
      largest.mHeight = std::max(largest.mHeight, size.mHeight);
    }
  return largest;
}

void CMultiBitmapLinearDrawer::UpdateSize()
{
  SetSize(GetMaxImageSize());
}

} // namespace GUIWidgets
} // namespace DataModel
} // namespace Corvel
