#pragma once
// ISimple2DRegion: an area of the plane made of rectangles, in whole pixels: the invalid area of a widget
// tree, and the part of a drawer that needs painting.

#include "Corvel/Core/C2DRectangle.h"
#include "Corvel/Core/C2DVector.h"

namespace Corvel {
namespace Graphics {

class ISimple2DRegion
{
public:
  // The bounding rectangle; (0, 0, 0, 0) for an empty region.
  virtual Core::C2DRectangle GetBounds() const = 0;
  virtual bool IsEmpty() const = 0;
  // A new independent copy (the caller owns it).
  virtual ISimple2DRegion* Clone() const = 0;
  // Keeps only the part inside rectangle.
  virtual void IntersectRectangle(Core::C2DRectangle const& rectangle) = 0;
  virtual void Offset(Core::C2DVector const& offset) = 0;
  // Bounds of the part inside rectangle; the region is unchanged.
  virtual Core::C2DRectangle GetIntersectionBounds(Core::C2DRectangle const& rectangle) const = 0;
  virtual ~ISimple2DRegion() {}
};

} // namespace Graphics
} // namespace Corvel
