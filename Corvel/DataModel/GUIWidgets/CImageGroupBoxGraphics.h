#pragma once
// CImageGroupBoxGraphics: a frame drawn from nine images (nine-slice) that fits any size. The corners are
// drawn once at their image size; the edges and the centre tile (fill mode 1) or stretch (fill mode 2)
// over what the corners leave:
//
//   0 top left     1 top      2 top right
//   3 left         4 centre   5 right
//   6 bottom left  7 bottom   8 bottom right
//
// The pieces are laid out at every SetSize from the image sizes of that moment; images of unequal sizes
// are not reconciled (a top edge higher than its corner overlaps the left edge). GUI thread only.

#include "Corvel/Core/C2DPoint.h"
#include "Corvel/Core/C2DVector.h"
#include "Corvel/Graphics/C2DGraphicsBase.h"
#include "Corvel/Graphics/CImageGraphics.h"

namespace Corvel {
namespace DataModel {
namespace GUIWidgets {

class CImageGroupBoxGraphics : public Graphics::C2DGraphicsBase
{
public:
  static constexpr int kPiecesCount = 9;
  enum EPiece
  {
    kTopLeft = 0,
    kTop = 1,
    kTopRight = 2,
    kLeft = 3,
    kCenter = 4,
    kRight = 5,
    kBottomLeft = 6,
    kBottom = 7,
    kBottomRight = 8
  };
  // Fill modes of the edges and the centre (draw modes of CImageGraphics).
  enum EFillMode
  {
    kFillTile = 1,
    kFillStretch = 2
  };

  // The image-name suffix of a piece ("_top_left" ...); null outside 0..8.
  static char const* GetPieceSuffix(int index);

  CImageGroupBoxGraphics();

  // Stores the size (negative extents become 0), notifying a change, then always lays out the pieces.
  void SetSize(Core::C2DSize const& size) override;
  void Draw(Graphics::IDrawSurface& surface, Graphics::ISimple2DRegion const* updateRegion) override;
  // A hit on the first piece, in index order, whose rectangle holds the point and whose image takes it.
  bool HitTest(Core::C2DPoint const& point) override;
  bool IsTransparent() override;

  // Set the image of piece index (0..8; others are ignored) and redraw the whole box, even when nothing
  // changed. The layout follows at the next SetSize.
  void SetNormalImage(int index, Graphics::ISharedImage const& image, Graphics::ISharedBitmap const* mask);
  void SetAlphaImage(int index, Graphics::ISharedImage const& image, Graphics::ISharedBitmap const* mask,
                     int opacity);
  // Draw mode of the edges and the centre (the corners keep drawing once); a change redraws the box.
  void SetFillMode(int mode);
  int GetFillMode() const { return mFillMode; }

  // The last layout of piece index.
  Core::C2DPoint GetPiecePosition(int index) const { return mPositions[index]; }
  Core::C2DVector GetPieceSize(int index) const { return mSizes[index]; }

private:
  void Layout();
  Core::C2DRectangle GetPieceRectangle(int index) const;

  Graphics::CImageGraphics mPieces[kPiecesCount];
  Core::C2DPoint mPositions[kPiecesCount];
  Core::C2DVector mSizes[kPiecesCount];
  int32_t mFillMode;
};

} // namespace GUIWidgets
} // namespace DataModel
} // namespace Corvel
