/*
 * Shows a constant as a read-only parameter. GetValue asks the held constant on every call, so a
 * change to it is visible at once, but listeners hear of it only through NotifyValueChanged.
 */
#include "Corvel/DataModel/Objects/CConstantToCaptureParamAdapter.h"

#include "Corvel/Math/CConstant.h"

namespace Corvel {
namespace DataModel {
namespace Objects {

CConstantToCaptureParamAdapter::CConstantToCaptureParamAdapter(Math::IConstant const* constant, int ownershipMode)
    : mCaptured(false)
{
  if (constant != nullptr)
    mConstant.Set(constant, ownershipMode);
  else
    mConstant.Set(new Math::CConstant(0.0), Core::TOwnership<Math::IConstant const>::kOwned);
}

// The events are not copied, and the copy starts uncaptured even when the other is captured.
CConstantToCaptureParamAdapter::CConstantToCaptureParamAdapter(CConstantToCaptureParamAdapter const& other)
    : Core::IValueChangedEventProvider(),
      Core::TIConstValue<double>(),
      Core::IConstCapture(),
      TIConstCaptureValue<double>(),
      IConstCaptureParam(),
      mInfo(other.mInfo),
      mConstant(other.mConstant),
      mCaptured(false)
{
}

CConstantToCaptureParamAdapter::~CConstantToCaptureParamAdapter() = default;

double CConstantToCaptureParamAdapter::GetValue() const
{
  // A copy of an adapter without a constant has none either, hence the check.
  Math::IConstant const* constant = mConstant.Get();
  return constant != nullptr ? constant->GetValue() : 0.0;
}

} // namespace Objects
} // namespace DataModel
} // namespace Corvel
