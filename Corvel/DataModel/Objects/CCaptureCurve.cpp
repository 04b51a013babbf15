/*
 * Keeps a curve's function in an ownership holder that is filled from construction on, and
 * announces replacements and capture changes through the object's events.
 */
#include "Corvel/DataModel/Objects/CCaptureCurve.h"

#include "Corvel/DataModel/Private/CaptureFlag.h"
#include "Corvel/Math/TFunction.h"

namespace Corvel {
namespace DataModel {
namespace Objects {

CConstCaptureCurve::CConstCaptureCurve(Math::IFunction const* function, int ownershipMode)
    : mInfo("", ""), mCaptured(false)
{
  // GetValue dereferences the holder without a check, so null is replaced by an owned identity
  // clone and the passed ownership mode is then ignored.
  if (function != nullptr)
    mFunction.Set(function, ownershipMode);
  else
    mFunction.Set(Math::TFunction<&Math::FunctionsLibrary::Identity>::GetInstance().Clone(),
                  Core::TOwnership<Math::IFunction const>::kOwned);
}

CConstCaptureCurve::~CConstCaptureCurve() = default;

CCaptureCurve::CCaptureCurve() = default;

CCaptureCurve::~CCaptureCurve() = default;

void CCaptureCurve::SetValue(Math::IFunction const& function)
{
  // The clone is stored before the event, so listeners that call GetValue read the new function.
  mFunction.Set(function.Clone(), Core::TOwnership<Math::IFunction const>::kOwned);
  mValueChangedEvent.Notify();
}

void CCaptureCurve::BeginCapture()
{
  Private::ChangeCaptured(mCaptured, true, mBeginCaptureEvent);
}

void CCaptureCurve::EndCapture()
{
  Private::ChangeCaptured(mCaptured, false, mEndCaptureEvent);
}

} // namespace Objects
} // namespace DataModel
} // namespace Corvel
