#pragma once
// C2DEmptyGraphics: a drawer that draws nothing. Its two flags, fixed at construction, say whether it is
// transparent and whether it catches the mouse inside its area; a sub-skin widget uses one as the
// background of its graphics wrapper, and the SKIN root as the background of a light root.

#include "Corvel/Graphics/C2DGraphicsBase.h"

namespace Corvel {
namespace Graphics {

class C2DEmptyGraphics : public C2DGraphicsBase
{
public:
  C2DEmptyGraphics(bool transparent, bool hitTestable);

  void Draw(IDrawSurface& surface, ISimple2DRegion const* updateRegion) override;
  // False when not hit-testable; else whether point lies inside the size (0 <= x < width, 0 <= y < height).
  bool HitTest(Core::C2DPoint const& point) override;
  bool IsTransparent() override;

private:
  bool mTransparent;
  bool mHitTestable;
};

} // namespace Graphics
} // namespace Corvel
