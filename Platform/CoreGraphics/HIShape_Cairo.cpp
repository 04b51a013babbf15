/*
 * Keeps areas of whole pixels as reference-counted cairo regions. Floating-point rectangles are
 * rounded outwards and limited on the way in, and the operations then work on integers. Results of
 * the set operations are built so that the target may also be one of the operands. Functions that
 * return a status give 0 or kParamErr.
 */
#include "Platform/CoreGraphics/HIShape.h"

#include <cmath>
#include <utility>

#include <cairo.h>

struct HIShape
{
  cairo_region_t* mRegion;
  int mRefs;
};

namespace {

constexpr int kParamErr = -50;

// Takes over the region in either case: a failed one is destroyed and gives null, a good one goes
// into a shape with one reference. The creating functions can therefore pass cairo's result on
// unchecked.
HIShape* Wrap(cairo_region_t* region)
{
  if (cairo_region_status(region) != CAIRO_STATUS_SUCCESS)
  {
    cairo_region_destroy(region);
    return nullptr;
  }
  return new HIShape{region, 1};
}

int ToInt(double value)
{
  // Written as a negated comparison so that NaN ends up here too, as the cast below is undefined
  // for it. With both limits at a billion, the difference of two results is at most 2000000000 and
  // still fits an int.
  if (!(value > -1e9))
    return -1000000000;
  if (value > 1e9)
    return 1000000000;
  return static_cast<int>(value);
}

} // namespace

HIMutableShapeRef HIShapeCreateMutable()
{
  return Wrap(cairo_region_create());
}

HIMutableShapeRef HIShapeCreateMutableWithRect(CGRect const* rect)
{
  if (rect == nullptr)
    return HIShapeCreateMutable();
  double x0 = rect->origin.x, y0 = rect->origin.y;
  double x1 = x0 + rect->size.width, y1 = y0 + rect->size.height;
  // A negative width or height describes the same area from the opposite corner.
  if (x1 < x0)
    std::swap(x0, x1);
  if (y1 < y0)
    std::swap(y0, y1);
  cairo_rectangle_int_t r;
  r.x = ToInt(std::floor(x0));
  r.y = ToInt(std::floor(y0));
  // The size comes from the rounded edges, not from the rounded width: x = 1.2 with width 2.5 runs
  // from 1 to 4, so it is 3 wide.
  r.width = ToInt(std::ceil(x1)) - r.x;
  r.height = ToInt(std::ceil(y1)) - r.y;
  // Without this, an empty rectangle between pixel borders would grow: x = 1.5 with width 0 would
  // round to the column from 1 to 2.
  if (x1 == x0 || y1 == y0)
    r.width = r.height = 0;
  return Wrap(cairo_region_create_rectangle(&r));
}

HIMutableShapeRef HIShapeCreateMutableCopy(HIShapeRef shape)
{
  if (shape == nullptr)
    return nullptr;
  return Wrap(cairo_region_copy(shape->mRegion));
}

HIShapeRef HIShapeRetain(HIShapeRef shape)
{
  if (shape != nullptr)
    ++shape->mRefs;
  return shape;
}

void HIShapeRelease(HIShapeRef shape)
{
  if (shape != nullptr && --shape->mRefs == 0)
  {
    cairo_region_destroy(shape->mRegion);
    delete shape;
  }
}

CGRect* HIShapeGetBounds(HIShapeRef shape, CGRect* outRect)
{
  if (outRect == nullptr)
    return nullptr;
  *outRect = CGRectMake(0, 0, 0, 0);
  if (shape != nullptr && !cairo_region_is_empty(shape->mRegion))
  {
    cairo_rectangle_int_t r;
    cairo_region_get_extents(shape->mRegion, &r);
    *outRect = CGRectMake(r.x, r.y, r.width, r.height);
  }
  return outRect;
}

bool HIShapeIsEmpty(HIShapeRef shape)
{
  return shape == nullptr || cairo_region_is_empty(shape->mRegion);
}

int HIShapeIntersect(HIShapeRef a, HIShapeRef b, HIMutableShapeRef result)
{
  if (a == nullptr || b == nullptr || result == nullptr)
    return kParamErr;
  if (result == a)
    return cairo_region_intersect(result->mRegion, b->mRegion) == CAIRO_STATUS_SUCCESS ? 0 : kParamErr;
  // Works on a copy of a, because result may be b and must not be overwritten while it is still
  // being read.
  cairo_region_t* copy = cairo_region_copy(a->mRegion);
  cairo_status_t const status = cairo_region_intersect(copy, b->mRegion);
  // On success the copy becomes the result and the old region is the one destroyed below. On
  // failure the copy is destroyed and result keeps its former area.
  if (status == CAIRO_STATUS_SUCCESS)
    std::swap(copy, result->mRegion);
  cairo_region_destroy(copy);
  return status == CAIRO_STATUS_SUCCESS ? 0 : kParamErr;
}

int HIShapeUnion(HIShapeRef a, HIShapeRef b, HIMutableShapeRef result)
{
  if (a == nullptr || b == nullptr || result == nullptr)
    return kParamErr;
  if (result == a)
    return cairo_region_union(result->mRegion, b->mRegion) == CAIRO_STATUS_SUCCESS ? 0 : kParamErr;
  // Same scheme as in HIShapeIntersect: result may be b, and it changes only if the union
  // succeeds.
  cairo_region_t* copy = cairo_region_copy(a->mRegion);
  cairo_status_t const status = cairo_region_union(copy, b->mRegion);
  if (status == CAIRO_STATUS_SUCCESS)
    std::swap(copy, result->mRegion);
  cairo_region_destroy(copy);
  return status == CAIRO_STATUS_SUCCESS ? 0 : kParamErr;
}

int HIShapeOffset(HIMutableShapeRef shape, CGFloat dx, CGFloat dy)
{
  if (shape == nullptr)
    return kParamErr;
  // Rounds each offset down, so 0.5 does not move the shape and -0.5 moves it by -1.
  cairo_region_translate(shape->mRegion, ToInt(std::floor(dx)), ToInt(std::floor(dy)));
  return 0;
}

int HIShapeGetRectangleCount(HIShapeRef shape)
{
  // Counts the rectangles cairo splits the region into, which need not be those that were put in.
  return shape != nullptr ? cairo_region_num_rectangles(shape->mRegion) : 0;
}
