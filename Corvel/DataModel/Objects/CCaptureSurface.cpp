/*
 * Holds a surface and announces its replacement. The constructor puts a surface in place even when
 * given none, SetValue swaps in a clone and then notifies, and the two capture operations share
 * one flag, each with its own event.
 */
#include "Corvel/DataModel/Objects/CCaptureSurface.h"

#include "Corvel/DataModel/Private/CaptureFlag.h"
#include "Corvel/Math/TBinaryFunction.h"

namespace Corvel {
namespace DataModel {
namespace Objects {

CConstCaptureSurface::CConstCaptureSurface(Math::IBinaryFunction const* surface, int ownershipMode)
    : mInfo("", ""), mCaptured(false)
{
  // GetValue dereferences the held pointer unchecked, so null must be replaced here.
  if (surface != nullptr)
    mFunction.Set(surface, ownershipMode);
  else
    mFunction.Set(Math::TBinaryFunction<&Math::FunctionsLibrary::Average>::GetInstance().Clone(),
                  Core::TOwnership<Math::IBinaryFunction const>::kOwned);
}

CConstCaptureSurface::~CConstCaptureSurface() = default;

CCaptureSurface::CCaptureSurface() = default;

CCaptureSurface::~CCaptureSurface() = default;

void CCaptureSurface::SetValue(Math::IBinaryFunction const& surface)
{
  // The clone is made before Set runs, so even the surface held now may be passed.
  mFunction.Set(surface.Clone(), Core::TOwnership<Math::IBinaryFunction const>::kOwned);
  mValueChangedEvent.Notify();
}

void CCaptureSurface::BeginCapture()
{
  Private::ChangeCaptured(mCaptured, true, mBeginCaptureEvent);
}

void CCaptureSurface::EndCapture()
{
  Private::ChangeCaptured(mCaptured, false, mEndCaptureEvent);
}

} // namespace Objects
} // namespace DataModel
} // namespace Corvel
