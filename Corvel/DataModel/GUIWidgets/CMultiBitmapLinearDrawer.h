#pragma once
// CMultiBitmapLinearDrawer: the track of a linear gauge (meter, slider) drawn from two image sets, the
// normal (empty track) and the selected (full track) image of each widget state. Both are cut along the
// travel at the filled length f and the pieces laid side by side; a fixed margin at each end switches
// image only at the extremes. Reverse swaps the roles of the two sets.
//
//   horizontal:  | margin before | filled f  | empty L - f | margin after |   x from 0 to W
//   vertical:    margin after at the top, then empty, then filled, then margin before at the bottom
//
// with L = W (or H) - margin before - margin after and f = (int)((double)((float)L * position) + 0.5).
// Every piece copies the part of its image under the piece, so the images are meant to have the drawer's
// size. GUI thread only.

#include "Corvel/Graphics/C2DGraphicsBase.h"
#include "Corvel/Graphics/CImageCatalog.h"

namespace Corvel {
namespace DataModel {
namespace GUIWidgets {

class CMultiBitmapLinearDrawer : public Graphics::C2DGraphicsBase
{
public:
  CMultiBitmapLinearDrawer();

  // Draws all four pieces; the surface clips, the update region is not used.
  void Draw(Graphics::IDrawSurface& surface, Graphics::ISimple2DRegion const* updateRegion) override;
  bool HitTest(Core::C2DPoint const& point) override;
  // The normal image's transparency, or the selected image's when the normal one is opaque.
  bool IsTransparent() override;

  // Each setter ignores an equal value, else stores it and redraws the whole drawer.
  void SetOrientation(bool horizontal);
  void SetMarginBefore(int pixels);
  void SetMarginAfter(int pixels);
  // A NaN never replaces the stored position.
  void SetPosition(float position);
  void SetCurrentImage(int index);
  void SetReverse(bool reverse);

  bool IsHorizontal() const { return mHorizontal; }
  float GetPosition() const { return mPosition; }
  int GetMarginBefore() const { return mMarginBefore; }
  int GetMarginAfter() const { return mMarginAfter; }
  int GetCurrentImage() const { return mCurrentImage; }

  // The largest width and the largest height over every slot of both sets.
  Core::C2DSize GetMaxImageSize() const;
  // Sizes the drawer to GetMaxImageSize.
  void UpdateSize();

  // Slot n holds the image of widget state n; the owner sets the slot count and fills them.
  Graphics::CDynamicImageCatalog mNormalImages;
  Graphics::CDynamicImageCatalog mSelectedImages;

private:
  // The filled length of length pixels at the current position.
  int FilledLength(int length) const;
  // Draws the part of image mCurrentImage of catalog under piece, or with source moved by sourceShiftX.
  void DrawPiece(Graphics::CImageCatalog const& catalog, Graphics::IDrawSurface& surface,
                 Core::C2DRectangle const& piece, int sourceShiftX = 0) const;

  float mPosition;
  int mCurrentImage;
  bool mReverse;
  bool mHorizontal;
  int mMarginBefore;  // left end when horizontal, bottom end when vertical
  int mMarginAfter;   // right end when horizontal, top end when vertical
};

} // namespace GUIWidgets
} // namespace DataModel
} // namespace Corvel
