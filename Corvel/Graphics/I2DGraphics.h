#pragma once
// Drawers: the objects that paint one rectangular area. A drawer draws itself on a draw surface whose
// origin is its top-left corner, tells whether a point hits it and whether it is transparent, and reports
// the rectangles of it that must be redrawn. I2DGraphics is a drawer with a size; light widgets, widget
// cells and action icons hold drawers through this interface.

#include "Corvel/Core/C2DPoint.h"
#include "Corvel/Core/C2DRectangle.h"
#include "Corvel/Core/IEventProvider.h"
#include "Corvel/Graphics/I2DSize.h"

namespace Corvel {
namespace Graphics {

class IDrawSurface;
class ISimple2DRegion;

class I2DDrawer
{
public:
  // Paints the drawer; updateRegion, when not null, is the part of the area that needs painting.
  virtual void Draw(IDrawSurface& surface, ISimple2DRegion const* updateRegion) = 0;
  // Returns whether point (drawer coordinates) counts as a hit on the drawer.
  virtual bool HitTest(Core::C2DPoint const& point) = 0;
  virtual ~I2DDrawer() {}
  // Listeners receive each rectangle of the drawer that must be redrawn.
  virtual Core::TIArgEventProvider<Core::C2DRectangle const&>& GetInvalidateEvent() = 0;
  // Returns whether pixels behind the drawer can show through.
  virtual bool IsTransparent() = 0;
};

class I2DGraphics : public virtual I2DDrawer, public virtual I2DSize
{
};

} // namespace Graphics
} // namespace Corvel
