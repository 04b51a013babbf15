#pragma once
// HIShape stand-in: mutable areas made of rectangles (the shapes of the platform's HIToolbox), backed by
// cairo regions. Coordinates are floating point; a rectangle covers the whole pixels it touches (origin
// rounded down, far edge rounded up). Shapes are reference counted: HIShapeRetain / HIShapeRelease.

#include "Platform/CoreGraphics/CoreGraphics.h"

typedef struct HIShape* HIShapeRef;
typedef struct HIShape* HIMutableShapeRef;

HIMutableShapeRef HIShapeCreateMutable();
HIMutableShapeRef HIShapeCreateMutableWithRect(CGRect const* rect);
HIMutableShapeRef HIShapeCreateMutableCopy(HIShapeRef shape);
HIShapeRef HIShapeRetain(HIShapeRef shape);
void HIShapeRelease(HIShapeRef shape);

// Bounds of the shape into outRect (all 0 for an empty shape); returns outRect.
CGRect* HIShapeGetBounds(HIShapeRef shape, CGRect* outRect);
bool HIShapeIsEmpty(HIShapeRef shape);
// Stores the intersection / union of a and b into result (which may be a or b). Return 0 on success.
int HIShapeIntersect(HIShapeRef a, HIShapeRef b, HIMutableShapeRef result);
int HIShapeUnion(HIShapeRef a, HIShapeRef b, HIMutableShapeRef result);
int HIShapeOffset(HIMutableShapeRef shape, CGFloat dx, CGFloat dy);
// Stand-in addition: the shape's rectangles, for tests.
int HIShapeGetRectangleCount(HIShapeRef shape);
