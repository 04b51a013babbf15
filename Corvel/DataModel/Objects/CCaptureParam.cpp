/*
 * Keeps a number inside the range of its own description, both when a value is set and when the
 * range changes.
 */
#include "Corvel/DataModel/Objects/CCaptureParam.h"

#include "Corvel/DataModel/Private/ParamClamp.h"

namespace Corvel {
namespace DataModel {
namespace Objects {

CCaptureParam::CCaptureParam()
    : mInfoListener(this, &CCaptureParam::OnInfoChanged), mValue(0.0), mCaptured(false)
{
  mInfo.GetChangedEvent().AddListener(&mInfoListener);
}

CCaptureParam::~CCaptureParam()
{
  // The listener is declared after mInfo and so is destroyed first; removing it here keeps mInfo
  // from holding a dangling pointer.
  mInfo.GetChangedEvent().RemoveAllListenersOf(&mInfoListener);
}

void CCaptureParam::SetValue(double value)
{
  const double clamped = Private::ClampParamValue(value, mInfo.GetMin(), mInfo.GetMax());
  // The comparison uses the clamped value: with range 0 to 10 and value 5, setting 12 stores 10
  // and notifies a change, and setting 15 next notifies value-set alone.
  if (Private::ParamValueDiffers(clamped, mValue))
  {
    mValue = clamped;
    mValueChangedEvent.Notify();
  }
  mValueSetEvent.Notify();
}

void CCaptureParam::BeginCapture()
{
  if (mCaptured)
    return;
  mCaptured = true;
  mBeginCaptureEvent.Notify();
}

void CCaptureParam::EndCapture()
{
  if (!mCaptured)
    return;
  mCaptured = false;
  mEndCaptureEvent.Notify();
}

void CCaptureParam::OnInfoChanged()
{
  // Narrowing the range to 0 to 4 turns a stored 7 into 4, without a value-set event.
  const double clamped = Private::ClampParamValue(mValue, mInfo.GetMin(), mInfo.GetMax());
  if (Private::ParamValueDiffers(clamped, mValue))
  {
    mValue = clamped;
    mValueChangedEvent.Notify();
  }
}

} // namespace Objects
} // namespace DataModel
} // namespace Corvel
