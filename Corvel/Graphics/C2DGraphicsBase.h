#pragma once
// C2DGraphicsBase: the base of every drawer, holding its size and its two events. Derived drawers request
// a redraw by notifying the invalidate event with a rectangle in drawer coordinates (NotifyInvalidate).
// C2DRectangleGraphics outlines its area with a one-pixel frame; CColorDrawer fills it with one colour.

#include "Corvel/Core/CEventProvider.h"
#include "Corvel/Core/TArgEventProvider.h"
#include "Corvel/Graphics/CColor.h"
#include "Corvel/Graphics/I2DGraphics.h"

namespace Corvel {
namespace Graphics {

class C2DGraphicsBase : public virtual I2DGraphics
{
public:
  C2DGraphicsBase();
  ~C2DGraphicsBase() override;
  C2DGraphicsBase(C2DGraphicsBase const&) = delete;
  C2DGraphicsBase& operator=(C2DGraphicsBase const&) = delete;

  Core::TIArgEventProvider<Core::C2DRectangle const&>& GetInvalidateEvent() override;
  // Stores a changed size (negative extents become 0) and notifies the size-changed event.
  void SetSize(Core::C2DSize const& size) override;
  Core::C2DSize GetSize() override;
  Core::IEventProvider& GetSizeChangedEvent() override;

protected:
  // Asks the listeners to redraw rectangle (drawer coordinates).
  void NotifyInvalidate(Core::C2DRectangle const& rectangle);
  // Asks for a redraw of the whole area.
  void InvalidateAll();

  Core::C2DSize mSize;
  Core::CEventProvider mSizeChangedEvent;
  Core::TArgEventProvider<Core::C2DRectangle const&> mInvalidateEvent;
};

class C2DRectangleGraphics : public C2DGraphicsBase
{
public:
  C2DRectangleGraphics();

  void Draw(IDrawSurface& surface, ISimple2DRegion const* updateRegion) override;
  // The frame never catches the mouse.
  bool HitTest(Core::C2DPoint const& point) override;
  bool IsTransparent() override;

  // A changed colour is stored and the whole area invalidated.
  void SetColor(CColor const& color);
  CColor const& GetColor() const { return mColor; }

private:
  CColor mColor;
  int32_t mPenStyle;
};

class CColorDrawer : public C2DGraphicsBase
{
public:
  CColorDrawer(CColor const& color, bool hitTestable);

  // Fills the bounds of updateRegion when given, else the whole area.
  void Draw(IDrawSurface& surface, ISimple2DRegion const* updateRegion) override;
  // The hit flag, whatever the point.
  bool HitTest(Core::C2DPoint const& point) override;
  bool IsTransparent() override;

private:
  CColor mColor;
  bool mHitTestable;
};

} // namespace Graphics
} // namespace Corvel
