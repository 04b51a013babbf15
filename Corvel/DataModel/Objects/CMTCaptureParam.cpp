#include "Corvel/DataModel/Objects/CMTCaptureParam.h"

#include "Corvel/DataModel/Private/ParamClamp.h"

namespace Corvel {
namespace DataModel {
namespace Objects {

CMTCaptureParam::CMTCaptureParam() : mValue(0.0), mCaptured(false) {}

CMTCaptureParam::~CMTCaptureParam() = default;

void CMTCaptureParam::SetValue(double value)
{
  const double clamped = Private::ClampParamValue(value, mInfo.GetMin(), mInfo.GetMax());
  if (!Private::ParamValueDiffers(clamped, mValue.load()))
    return;
  // Of two threads storing the same value, only the one that changed it notifies.
  const double previous = mValue.exchange(clamped);
  if (Private::ParamValueDiffers(clamped, previous))
    mValueChangedEvent.Notify();
}

void CMTCaptureParam::BeginCapture()
{
  if (mCaptured.exchange(true))
    return;
  mBeginCaptureEvent.Notify();
}

void CMTCaptureParam::EndCapture()
{
  if (!mCaptured.exchange(false))
    return;
  mEndCaptureEvent.Notify();
}

} // namespace Objects
} // namespace DataModel
} // namespace Corvel
