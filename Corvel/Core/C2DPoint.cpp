#include "Corvel/Core/C2DPoint.h"

#include "Corvel/Core/C2DRectangle.h"

namespace Corvel {
namespace Core {

bool C2DPoint::IsInside(C2DRectangle const& rectangle) const {
  // In 64 bits, so that a rectangle reaching the end of the coordinate range does not overflow.
  return mX >= rectangle.mX && mY >= rectangle.mY && int64_t(mX) < int64_t(rectangle.mX) + rectangle.mWidth &&
         int64_t(mY) < int64_t(rectangle.mY) + rectangle.mHeight;
}

} // namespace Core
} // namespace Corvel
