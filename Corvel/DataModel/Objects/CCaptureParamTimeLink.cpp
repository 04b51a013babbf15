#include "Corvel/DataModel/Objects/CCaptureParamTimeLink.h"

namespace Corvel {
namespace DataModel {
namespace Objects {

CCaptureParamTimeLink::CCaptureParamTimeLink(System::ITimerProvider* timer, IConstCaptureParam* source,
                                             ICaptureParam* destination)
    : TCaptureObjectTimeLink<IConstCaptureParam, ICaptureParam>(timer, source, destination),
      mStartValue(0.0),
      mTargetValue(0.0)
{
}

// The base unregisters the tick and detaches both ends; detaching calls none of the hooks of this class.
CCaptureParamTimeLink::~CCaptureParamTimeLink() = default;

bool CCaptureParamTimeLink::PrepareAnimation()
{
  if (mSource == nullptr || mDestination == nullptr)
    return false;
  mStartValue = mDestination->GetValue();
  mTargetValue = mSource->GetValue();
  return mStartValue != mTargetValue;
}

bool CCaptureParamTimeLink::Step(double alpha)
{
  if (mDestination == nullptr)
    return true;
  if (mDestination->GetValue() == mTargetValue)
    return false;
  mDestination->SetValue(mStartValue + (mTargetValue - mStartValue) * alpha);
  // Read back: the destination applies its own limits.
  return mDestination->GetValue() != mTargetValue;
}

} // namespace Objects
} // namespace DataModel
} // namespace Corvel
