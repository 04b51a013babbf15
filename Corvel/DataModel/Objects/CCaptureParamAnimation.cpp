/*
 * Stores a requested value at once and lets the mover bring the target to it over time. SetValue
 * notifies, the mover hears this object as its source, and the target follows; changes others make
 * to the target come back through the target listeners. mSettingOwnValue and the mover's stepping
 * state tell the two directions apart.
 */
#include "Corvel/DataModel/Objects/CCaptureParamAnimation.h"

namespace Corvel {
namespace DataModel {
namespace Objects {

CCaptureParamAnimation::CCaptureParamAnimation(System::ITimerProvider* timer, ICaptureParam* target)
    : mValue(0.0),
      mCaptured(false),
      mEnabled(true),
      mDuration(kDefaultDurationMs),
      mMover(timer, nullptr, nullptr),
      mTargetValueListener(this, &CCaptureParamAnimation::OnTargetValueChanged),
      mTargetInfoListener(this, &CCaptureParamAnimation::OnTargetInfoChanged),
      mSettingOwnValue(false)
{
  mMover.Enable(true);
  if (target != nullptr)
    Connect(target);
}

CCaptureParamAnimation::~CCaptureParamAnimation()
{
  Disconnect();
}

void CCaptureParamAnimation::Disconnect()
{
  // The mover's destination is the only record of the target, so the listeners must come off
  // before the mover is disconnected.
  if (ICaptureParam* target = mMover.GetDestination())
  {
    target->GetValueChangedEvent().RemoveAllListenersOf(&mTargetValueListener);
    target->GetInfo().GetChangedEvent().RemoveAllListenersOf(&mTargetInfoListener);
  }
  mMover.Disconnect();
}

void CCaptureParamAnimation::Connect(ICaptureParam* target)
{
  Disconnect();
  if (target == nullptr)
    return;
  mInfo.CopyFrom(target->GetInfo());
  mMover.SetDestination(target);
  // The target's value is taken over before the mover gets this object as its source, so this
  // notification does not reach the mover.
  SetValue(target->GetValue());
  mMover.SetSource(this);
  target->GetValueChangedEvent().AddListener(&mTargetValueListener);
  target->GetInfo().GetChangedEvent().AddListener(&mTargetInfoListener);
}

void CCaptureParamAnimation::SetValue(double value)
{
  // A disabled animation moves the target during the notification; the flag makes
  // OnTargetValueChanged ignore the change that comes back.
  mSettingOwnValue = true;
  if (value != mValue)
  {
    mValue = value;
    mValueChangedEvent.Notify();
  }
  mSettingOwnValue = false;
}

void CCaptureParamAnimation::BeginCapture()
{
  if (mCaptured)
    return;
  mCaptured = true;
  mBeginCaptureEvent.Notify();
}

void CCaptureParamAnimation::EndCapture()
{
  if (!mCaptured)
    return;
  mCaptured = false;
  mEndCaptureEvent.Notify();
}

void CCaptureParamAnimation::Enable(bool enabled)
{
  if (enabled == mEnabled)
    return;
  mEnabled = enabled;
  // Duration 0 makes the mover jump, while mDuration keeps the configured time for the next
  // enable.
  mMover.SetDurationMs(enabled ? mDuration : 0);
  mEnableChangedEvent.Notify();
}

void CCaptureParamAnimation::SetDurationMs(int ms)
{
  mDuration = ms;
  // While disabled, a new duration of 400 is only stored; the mover stays at 0 until Enable (true)
  // hands it 400.
  if (mEnabled)
    mMover.SetDurationMs(ms);
}

void CCaptureParamAnimation::OnTargetValueChanged()
{
  // Someone else moved the target: follow it without moving it again.
  if (mSettingOwnValue || mMover.IsStepping())
    return;
  ICaptureParam* target = mMover.GetDestination();
  if (target == nullptr)
    return;
  SetValue(target->GetValue());
}

void CCaptureParamAnimation::OnTargetInfoChanged()
{
  // The whole description is copied again, so a changed range or default of the target shows up
  // here too.
  if (ICaptureParam* target = mMover.GetDestination())
    mInfo.CopyFrom(target->GetInfo());
}

} // namespace Objects
} // namespace DataModel
} // namespace Corvel
