/*
 * Wraps one mutable HIShape that lives as long as the region object and is changed in place by the
 * modifying methods.
 */
#pragma once
// CSimple2DRegion: ISimple2DRegion on a mutable platform shape.

#include <cstdint>

#include "Corvel/Graphics/ISimple2DRegion.h"

struct HIShape;

namespace Corvel {
namespace Graphics {

class CSimple2DRegion : public virtual ISimple2DRegion
{
public:
  explicit CSimple2DRegion(Core::C2DRectangle const& rectangle);
  ~CSimple2DRegion() override;
  // A copy would hold the same mShape and release it a second time; Clone makes an independent
  // region instead.
  CSimple2DRegion(CSimple2DRegion const&) = delete;
  CSimple2DRegion& operator=(CSimple2DRegion const&) = delete;

  Core::C2DRectangle GetBounds() const override;
  bool IsEmpty() const override;
  ISimple2DRegion* Clone() const override;
  void IntersectRectangle(Core::C2DRectangle const& rectangle) override;
  void Offset(Core::C2DVector const& offset) override;
  Core::C2DRectangle GetIntersectionBounds(Core::C2DRectangle const& rectangle) const override;
  // Adds rectangle to the region.
  virtual void AddRectangle(Core::C2DRectangle const& rectangle);

private:
  // Takes over the caller's reference to shape.
  explicit CSimple2DRegion(::HIShape* shape);

  ::HIShape* mShape;
  // Nonzero makes the destructor release mShape.
  int32_t mOwned;
};

} // namespace Graphics
} // namespace Corvel
