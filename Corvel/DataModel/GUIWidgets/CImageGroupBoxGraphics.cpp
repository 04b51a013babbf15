/*
 * Lays out nine images as a resizable frame and draws, hit-tests and judges the transparency of
 * the result. SetSize drives Layout, which turns the current image sizes and the box size into a
 * position and a size for each piece; Draw and HitTest then rely on those stored rectangles.
 * Changing an image or the fill mode only asks for a redraw, so the rectangles can be older than
 * the images until SetSize is called again. Corners keep the normal draw mode, and the fill mode
 * applies to the other five pieces.
 */
#include "Corvel/DataModel/GUIWidgets/CImageGroupBoxGraphics.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <memory>

#include "Corvel/Graphics/CSimple2DRegion.h"
#include "Corvel/Graphics/IDrawSurface.h"

namespace Corvel {
namespace DataModel {
namespace GUIWidgets {

namespace CImageGroupBoxGraphicsUnit {
namespace {

// Coordinates of the layout, computed wide and kept within 32 bits.
int32_t Narrow(int64_t value)
{
  return static_cast<int32_t>(std::min<int64_t>(std::max<int64_t>(value, std::numeric_limits<int32_t>::min()),
                                                std::numeric_limits<int32_t>::max()));
}

// Used for the extents that shrink with the box: a box 15 wide with two corners of 10 leaves -5
// for the top edge, which becomes 0. Positions go through Narrow instead and may be negative.
int32_t Extent(int64_t value)
{
  return value < 0 ? 0 : Narrow(value);
}

bool IsStretchable(int index)
{
  return index == CImageGroupBoxGraphics::kTop || index == CImageGroupBoxGraphics::kLeft ||
         index == CImageGroupBoxGraphics::kCenter || index == CImageGroupBoxGraphics::kRight ||
         index == CImageGroupBoxGraphics::kBottom;
}

} // namespace
} // namespace CImageGroupBoxGraphicsUnit

using CImageGroupBoxGraphicsUnit::Extent;
using CImageGroupBoxGraphicsUnit::IsStretchable;
using CImageGroupBoxGraphicsUnit::Narrow;

char const* CImageGroupBoxGraphics::GetPieceSuffix(int index)
{
  // The order must match EPiece, since the piece index picks the entry.
  static char const* const kSuffixes[kPiecesCount] = {"_top_left",    "_top",    "_top_right",
                                                      "_left",        "_center", "_right",
                                                      "_bottom_left", "_bottom", "_bottom_right"};
  return index >= 0 && index < kPiecesCount ? kSuffixes[index] : nullptr;
}

CImageGroupBoxGraphics::CImageGroupBoxGraphics()
    : mPieces{Graphics::CImageGraphics(true), Graphics::CImageGraphics(true), Graphics::CImageGraphics(true),
              Graphics::CImageGraphics(true), Graphics::CImageGraphics(true), Graphics::CImageGraphics(true),
              Graphics::CImageGraphics(true), Graphics::CImageGraphics(true), Graphics::CImageGraphics(true)},
      mFillMode(kFillTile)
{
  for (Graphics::CImageGraphics& piece : mPieces)
    piece.SetDrawMode(Graphics::CImageGraphics::eNormal);
  // mFillMode already has this value, so no redraw is requested, but the call is still needed to
  // replace the normal mode on the edges and the centre.
  SetFillMode(kFillTile);
}

void CImageGroupBoxGraphics::SetSize(Core::C2DSize const& size)
{
  // The base must store the size first, because Layout reads mSize. Layout also runs for an
  // unchanged size, which is how new image sizes are picked up.
  C2DGraphicsBase::SetSize(size);
  Layout();
}

void CImageGroupBoxGraphics::Layout()
{
  // 64-bit values keep the subtractions below from overflowing before Narrow or Extent brings them
  // into range.
  int64_t w[kPiecesCount];
  int64_t h[kPiecesCount];
  for (int i = 0; i < kPiecesCount; ++i)
  {
    Core::C2DSize const image = mPieces[i].GetImageSize();
    w[i] = image.mWidth;
    h[i] = image.mHeight;
    // This is final for the four corners; the edges and the centre get their sizes replaced below.
    mSizes[i] = Core::C2DVector(image.mWidth, image.mHeight);
  }
  int64_t const width = mSize.mWidth;
  int64_t const height = mSize.mHeight;

  mPositions[kTopLeft] = Core::C2DPoint(0, 0);
  mPositions[kTop] = Core::C2DPoint(Narrow(w[0]), 0);
  // The top edge spans what its two corners leave: in a box 100 wide with corners of 10 and 20, it
  // starts at x 10 and is 70 wide.
  mSizes[kTop] = Core::C2DVector(Extent(width - w[0] - w[2]), Narrow(h[1]));
  mPositions[kTopRight] = Core::C2DPoint(Narrow(width - w[2]), 0);
  mPositions[kLeft] = Core::C2DPoint(0, Narrow(h[0]));
  mSizes[kLeft] = Core::C2DVector(Narrow(w[3]), Extent(height - h[0] - h[6]));
  mPositions[kCenter] = Core::C2DPoint(Narrow(w[3]), Narrow(h[1]));
  // The centre is bounded by the four edge images, not by the corners, so an edge image thinner
  // than its corner lets the centre reach under that corner's area.
  mSizes[kCenter] = Core::C2DVector(Extent(width - w[3] - w[5]), Extent(height - h[1] - h[7]));
  mPositions[kRight] = Core::C2DPoint(Narrow(width - w[5]), Narrow(h[2]));
  mSizes[kRight] = Core::C2DVector(Narrow(w[5]), Extent(height - h[2] - h[8]));
  mPositions[kBottomLeft] = Core::C2DPoint(0, Narrow(height - h[6]));
  mPositions[kBottom] = Core::C2DPoint(Narrow(w[6]), Narrow(height - h[7]));
  mSizes[kBottom] = Core::C2DVector(Extent(width - w[6] - w[8]), Narrow(h[7]));
  // Right and bottom pieces are placed from the far side. In a box smaller than its corners they
  // move over the left and top ones, or to negative coordinates.
  mPositions[kBottomRight] = Core::C2DPoint(Narrow(width - w[8]), Narrow(height - h[8]));

  for (int i = 0; i < kPiecesCount; ++i)
    mPieces[i].SetSize(Core::C2DSize(mSizes[i].mDx, mSizes[i].mDy));
}

Core::C2DRectangle CImageGroupBoxGraphics::GetPieceRectangle(int index) const
{
  return Core::C2DRectangle(mPositions[index].mX, mPositions[index].mY, mSizes[index].mDx, mSizes[index].mDy);
}

void CImageGroupBoxGraphics::Draw(Graphics::IDrawSurface& surface, Graphics::ISimple2DRegion const* updateRegion)
{
  std::unique_ptr<Graphics::CSimple2DRegion> whole;
  if (updateRegion == nullptr)
  {
    // The unique_ptr outside the block keeps this stand-alone region alive for the whole loop. A
    // null region thus means that the entire box is drawn.
    whole.reset(new Graphics::CSimple2DRegion(Core::C2DRectangle(0, 0, mSize.mWidth, mSize.mHeight)));
    updateRegion = whole.get();
  }
  // Pieces are painted in index order, so where rectangles overlap the higher index ends up on
  // top.
  for (int i = 0; i < kPiecesCount; ++i)
  {
    Core::C2DVector const offset(mPositions[i].mX, mPositions[i].mY);
    Core::C2DVector back = offset;
    back.Negate();
    surface.Translate(offset);
    // The caller's region is const and needed again for the next piece, so each piece cuts its own
    // copy.
    std::unique_ptr<Graphics::ISimple2DRegion> part(updateRegion->Clone());
    part->IntersectRectangle(GetPieceRectangle(i));
    if (!part->IsEmpty())
    {
      // The intersection is made in box coordinates, but the piece draws from its own origin: for
      // a left edge at (0, 10), an update area at (0, 20) becomes (0, 10).
      part->Offset(back);
      mPieces[i].Draw(surface, part.get());
    }
    // Undone for skipped pieces too; otherwise the offsets would add up from piece to piece.
    surface.Translate(back);
  }
}

bool CImageGroupBoxGraphics::HitTest(Core::C2DPoint const& point)
{
  for (int i = 0; i < kPiecesCount; ++i)
  {
    Core::C2DRectangle const rectangle = GetPieceRectangle(i);
    // The far sides are exclusive: a piece at x 5 and 10 wide holds 5 to 14. The sums are 64-bit
    // because a position near the 32-bit limit plus a width could overflow.
    bool const inside = point.mX >= rectangle.mX && point.mY >= rectangle.mY &&
                        static_cast<int64_t>(point.mX) < static_cast<int64_t>(rectangle.mX) + rectangle.mWidth &&
                        static_cast<int64_t>(point.mY) < static_cast<int64_t>(rectangle.mY) + rectangle.mHeight;
    if (inside && mPieces[i].HitTest(Core::C2DPoint(point.mX - rectangle.mX, point.mY - rectangle.mY)))
      return true;
  }
  return false;
}

bool CImageGroupBoxGraphics::IsTransparent()
{
  int empty = 0;
  for (Graphics::CImageGraphics& piece : mPieces)
  {
    if (piece.IsTransparent())
      return true;
    Core::C2DSize const image = piece.GetImageSize();
    // Counts pieces whose image has no area. With none the box is opaque, with nine it is
    // transparent, and with some it may have gaps and counts as transparent, unless the centre is
    // the only image.
    empty += image.mWidth == 0 || image.mHeight == 0 ? 1 : 0;
  }
  if (empty == 0)
    return false;
  if (empty == kPiecesCount)
    return true;
  // Only the centre has an extent: it covers the whole box.
  Core::C2DSize const centre = mPieces[kCenter].GetImageSize();
  bool const onlyCentre = empty == kPiecesCount - 1 && centre.mWidth != 0 && centre.mHeight != 0;
  return !onlyCentre;
}

void CImageGroupBoxGraphics::SetNormalImage(int index, Graphics::ISharedImage const& image,
                                            Graphics::ISharedBitmap const* mask)
{
  if (index < 0 || index >= kPiecesCount)
    return;
  mPieces[index].SetImage(image, mask);
  // The constructor registers no listener on the pieces, so the box requests the redraw itself.
  InvalidateAll();
}

void CImageGroupBoxGraphics::SetAlphaImage(int index, Graphics::ISharedImage const& image,
                                           Graphics::ISharedBitmap const* mask, int opacity)
{
  if (index < 0 || index >= kPiecesCount)
    return;
  mPieces[index].SetAlphaImage(image, mask, opacity);
  InvalidateAll();
}

void CImageGroupBoxGraphics::SetFillMode(int mode)
{
  bool const changed = mode != mFillMode;
  mFillMode = mode;
  // Runs even for an unchanged mode, which the constructor depends on; only the redraw is tied to
  // a change.
  for (int i = 0; i < kPiecesCount; ++i)
    if (IsStretchable(i))
      mPieces[i].SetDrawMode(mode);
  if (changed)
    InvalidateAll();
}

} // namespace GUIWidgets
} // namespace DataModel
} // namespace Corvel
