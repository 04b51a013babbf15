/*
 * Implements a region by handing its set operations to HIShape. Rectangles become temporary shapes
 * that are combined with the region's own shape and released again. The modifying methods write
 * the result back into the region's shape, while GetIntersectionBounds writes into the temporary
 * and leaves the region alone. A null shape counts as empty.
 */
#include "Corvel/Graphics/CSimple2DRegion.h"

#include "Platform/CoreGraphics/HIShape.h"

namespace Corvel {
namespace Graphics {

namespace {

CGRect ToCGRect(Core::C2DRectangle const& r)
{
  return CGRectMake(r.mX, r.mY, r.mWidth, r.mHeight);
}

Core::C2DRectangle BoundsOf(HIShapeRef shape)
{
  if (shape == nullptr)
    return Core::C2DRectangle(0, 0, 0, 0);
  CGRect bounds;
  HIShapeGetBounds(shape, &bounds);
  // Adding 0.5 before the cast rounds the size to the nearest integer: a width of 10.6 becomes 11
  // and 10.4 becomes 10.
  return Core::C2DRectangle(static_cast<int32_t>(bounds.origin.x), static_cast<int32_t>(bounds.origin.y),
                            static_cast<int32_t>(bounds.size.width + 0.5), static_cast<int32_t>(bounds.size.height + 0.5));
}

} // namespace

CSimple2DRegion::CSimple2DRegion(Core::C2DRectangle const& rectangle) : mShape(nullptr), mOwned(1)
{
  CGRect const rect = ToCGRect(rectangle);
  mShape = HIShapeCreateMutableWithRect(&rect);
}

CSimple2DRegion::CSimple2DRegion(::HIShape* shape) : mShape(shape), mOwned(1) {}

CSimple2DRegion::~CSimple2DRegion()
{
  if (mOwned != 0 && mShape != nullptr)
    HIShapeRelease(mShape);
}

Core::C2DRectangle CSimple2DRegion::GetBounds() const
{
  return BoundsOf(mShape);
}

bool CSimple2DRegion::IsEmpty() const
{
  return mShape == nullptr || HIShapeIsEmpty(mShape);
}

ISimple2DRegion* CSimple2DRegion::Clone() const
{
  if (mShape == nullptr)
    return new CSimple2DRegion(Core::C2DRectangle(0, 0, 0, 0));
  // The copy comes with a reference of its own, which the new region takes over and releases in
  // its destructor.
  return new CSimple2DRegion(HIShapeCreateMutableCopy(mShape));
}

void CSimple2DRegion::IntersectRectangle(Core::C2DRectangle const& rectangle)
{
  if (mShape == nullptr)
    return;
  CGRect const rect = ToCGRect(rectangle);
  HIShapeRef other = HIShapeCreateMutableWithRect(&rect);
  HIShapeIntersect(mShape, other, mShape);
  HIShapeRelease(other);
}

void CSimple2DRegion::Offset(Core::C2DVector const& offset)
{
  if (mShape != nullptr)
    HIShapeOffset(mShape, offset.mDx, offset.mDy);
}

Core::C2DRectangle CSimple2DRegion::GetIntersectionBounds(Core::C2DRectangle const& rectangle) const
{
  if (mShape == nullptr)
    return Core::C2DRectangle(0, 0, 0, 0);
  CGRect const rect = ToCGRect(rectangle);
  HIShapeRef temporary = HIShapeCreateMutableWithRect(&rect);
  // The result goes into the temporary, which keeps this method const: a region 0,0,100,100 and a
  // rectangle 80,90,50,50 give 80,90,20,10.
  HIShapeIntersect(mShape, temporary, temporary);
  Core::C2DRectangle const bounds = BoundsOf(temporary);
  HIShapeRelease(temporary);
  return bounds;
}

void CSimple2DRegion::AddRectangle(Core::C2DRectangle const& rectangle)
{
  if (mShape == nullptr)
    return;
  CGRect const rect = ToCGRect(rectangle);
  HIShapeRef other = HIShapeCreateMutableWithRect(&rect);
  // The union keeps gaps, though GetBounds spans them: 0,0,10,10 plus 20,0,10,10 has bounds
  // 0,0,30,10.
  HIShapeUnion(mShape, other, mShape);
  HIShapeRelease(other);
}

} // namespace Graphics
} // namespace Corvel
