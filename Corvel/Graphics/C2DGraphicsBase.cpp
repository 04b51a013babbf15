/*
 * Keeps a drawer's size and events, and implements two simple drawers on top, a frame and a solid
 * fill. Setters store the new value and then notify, and listeners are expected to respond by
 * calling Draw with a surface. Drawing uses drawer coordinates, with the origin at the top-left of
 * the area.
 */
#include "Corvel/Graphics/C2DGraphicsBase.h"

#include "Corvel/Graphics/IDrawSurface.h"
#include "Corvel/Graphics/ISimple2DRegion.h"

namespace Corvel {
namespace Graphics {

C2DGraphicsBase::C2DGraphicsBase() : mSize(0, 0) {}

C2DGraphicsBase::~C2DGraphicsBase() = default;

Core::TIArgEventProvider<Core::C2DRectangle const&>& C2DGraphicsBase::GetInvalidateEvent()
{
  return mInvalidateEvent;
}

void C2DGraphicsBase::SetSize(Core::C2DSize const& size)
{
  if (size == mSize)
    return;
  mSize = Core::C2DSize(size.mWidth < 0 ? 0 : size.mWidth, size.mHeight < 0 ? 0 : size.mHeight);
  // Sent after the size is stored, so a listener that calls GetSize already sees the new value.
  mSizeChangedEvent.Notify();
}

Core::C2DSize C2DGraphicsBase::GetSize()
{
  return mSize;
}

Core::IEventProvider& C2DGraphicsBase::GetSizeChangedEvent()
{
  return mSizeChangedEvent;
}

void C2DGraphicsBase::NotifyInvalidate(Core::C2DRectangle const& rectangle)
{
  mInvalidateEvent.Notify(rectangle);
}

void C2DGraphicsBase::InvalidateAll()
{
  Core::C2DSize const size = GetSize();
  NotifyInvalidate(Core::C2DRectangle(0, 0, size.mWidth, size.mHeight));
}

C2DRectangleGraphics::C2DRectangleGraphics() : mColor(255, 255, 255), mPenStyle(0) {}

void C2DRectangleGraphics::Draw(IDrawSurface& surface, ISimple2DRegion const*)
{
  if (mSize.mWidth == 0 && mSize.mHeight == 0)
    return;
  // These settings are not restored afterwards, so they stay on the surface for whatever is drawn
  // next.
  surface.SetBackgroundTransparent(true);
  surface.SetColor(mColor);
  surface.SetPenStyle(mPenStyle);
  surface.DrawRectangle(Core::C2DRectangle(0, 0, mSize.mWidth, mSize.mHeight));
}

bool C2DRectangleGraphics::HitTest(Core::C2DPoint const&)
{
  return false;
}

bool C2DRectangleGraphics::IsTransparent()
{
  return true;
}

void C2DRectangleGraphics::SetColor(CColor const& color)
{
  if (color == mColor)
    return;
  // Stored before invalidating, so a listener that redraws at once uses the new colour.
  mColor = color;
  InvalidateAll();
}

CColorDrawer::CColorDrawer(CColor const& color, bool hitTestable) : mColor(color), mHitTestable(hitTestable) {}

void CColorDrawer::Draw(IDrawSurface& surface, ISimple2DRegion const* updateRegion)
{
  // With a region of several separate parts, the gaps between them inside the bounds are filled
  // too.
  Core::C2DRectangle const area = updateRegion != nullptr
                                      ? updateRegion->GetBounds()
                                      : Core::C2DRectangle(0, 0, mSize.mWidth, mSize.mHeight);
  surface.SetFillColor(mColor);
  surface.FillRectangle(area);
}

bool CColorDrawer::HitTest(Core::C2DPoint const&)
{
  return mHitTestable;
}

bool CColorDrawer::IsTransparent()
{
  return false;
}

} // namespace Graphics
} // namespace Corvel
