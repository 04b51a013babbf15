/*
 * Adds writing to the viewer: positions become parameter values, and gestures are opened and
 * closed on the parameter. The position is not stored by SetPosition but comes back through the
 * value listener of the base. mCaptured records the control's own gesture and keeps begin and end
 * calls paired.
 */
#include "Corvel/DataModel/Controls/CParamControl.h"

#include <cmath>
#include <limits>

namespace Corvel {
namespace DataModel {
namespace Controls {

CParamControl::CParamControl(Objects::ICaptureParam* param)
    : CBaseParamViewer(param),
      mEnabled(true),
      mControlledParam(nullptr),
      mStepMultiplier(kStepMultiplier),
      mFineRatio(kDefaultFineRatio),
      mFineMode(false)
{
  Connect(param);
}

CParamControl::~CParamControl()
{
  // End the gesture this control began; its own listeners are going away with it, so only the
  // parameter hears of it.
  if (mCaptured && mControlledParam != nullptr)
  {
    mCaptured = false;
    mControlledParam->EndCapture();
  }
}

void CParamControl::Enable(bool enabled)
{
  if (enabled == mEnabled)
    return;
  mEnabled = enabled;
  mEnableChangedEvent.Notify();
}

void CParamControl::Connect(Objects::ICaptureParam* param)
{
  if (param == nullptr)
    return;
  // The gesture must end while mControlledParam still names the old parameter. Reconnecting the
  // same parameter leaves it open.
  if (param != mControlledParam)
    EndCapture();
  mControlledParam = param;
  SetParam(param);
}

void CParamControl::BeginCapture()
{
  if (mCaptured)
    return;
  // Set before notifying, so a listener that calls BeginCapture again returns at once.
  mCaptured = true;
  mBeginCaptureEvent.Notify();
  mControlledParam->BeginCapture();
}

void CParamControl::EndCapture()
{
  if (!mCaptured)
    return;
  mCaptured = false;
  mEndCaptureEvent.Notify();
  mControlledParam->EndCapture();
}

void CParamControl::SetPosition(double position)
{
  if (!mEnabled || std::isnan(position))
    return;
  if (position < 0.0)
    position = 0.0;
  else if (position > 1.0)
    position = 1.0;
  mControlledParam->SetValue(PositionToValue(position));
}

void CParamControl::ResetToDefault()
{
  if (!mEnabled)
    return;
  mControlledParam->SetValue(mControlledParam->GetInfo().GetDefault());
}

void CParamControl::BeginPositionCapture()
{
  // Marks only the capture mirror; the parameter hears no gesture.
  mParamCapture.BeginCapture();
}

void CParamControl::EndPositionCapture()
{
  mParamCapture.EndCapture();
}

void CParamControl::SetFineMode(bool on)
{
  if (on == mFineMode)
    return;
  mFineMode = on;
  const int count = GetPositionsCount();
  if (mFineRatio == 0 || count == -1)
    return;
  if (on)
  {
    // Kept within 32 bits: a count that cannot be held refuses fine mode like a discrete parameter does.
    const int64_t wanted = static_cast<int64_t>(count - 1) * mFineRatio + 1;
    const int64_t limited = wanted > std::numeric_limits<int32_t>::max() ? -1 : wanted;
    if (limited != -1)
      SetPositionsCount(static_cast<int>(limited));
    // A discrete parameter cuts the request back to its natural count, so reading the count back
    // reveals the refusal, and the old count is restored.
    if (limited == -1 || GetPositionsCount() != limited)
    {
      SetPositionsCount(count);
      mFineMode = false;
    }
  }
  else
  {
    ApplyPositionsCount((count - 1) / mFineRatio + 1);
  }
}

void CParamControl::SetFineRatio(int ratio)
{
  if (ratio < 1)
    ratio = 1;
  if (ratio == mFineRatio)
    return;
  if (mFineMode)
  {
    // Leaving fine mode divides by the ratio that multiplied the count, so it has to run before
    // the new ratio is stored.
    SetFineMode(false);
    mFineRatio = ratio;
    SetFineMode(true);
  }
  else
  {
    mFineRatio = ratio;
  }
}

} // namespace Controls
} // namespace DataModel
} // namespace Corvel
