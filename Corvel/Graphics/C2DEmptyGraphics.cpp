/*
 * Leaves the surface untouched when drawing, and answers hit tests from the size kept in the base
 * class.
 */
#include "Corvel/Graphics/C2DEmptyGraphics.h"

namespace Corvel {
namespace Graphics {

C2DEmptyGraphics::C2DEmptyGraphics(bool transparent, bool hitTestable)
    : mTransparent(transparent), mHitTestable(hitTestable)
{
}

void C2DEmptyGraphics::Draw(IDrawSurface& surface, ISimple2DRegion const* updateRegion)
{
  (void)surface;
  (void)updateRegion;
}

bool C2DEmptyGraphics::HitTest(Core::C2DPoint const& point)
{
  if (!mHitTestable)
    return false;
  // An area with zero width or height catches no point, since no coordinate is both at least 0 and
  // below 0.
  return point.GetX() >= 0 && point.GetX() < mSize.GetWidth() && point.GetY() >= 0 &&
         point.GetY() < mSize.GetHeight();
}

bool C2DEmptyGraphics::IsTransparent()
{
  return mTransparent;
}

} // namespace Graphics
} // namespace Corvel
