/*
 * Evaluates a curve at an input parameter's value on demand and relays the events of both sources
 * as its own. Each setter detaches the old source before it stores and listens to the new one, and
 * the detach methods undo those registrations. One flag per source records its open gesture, and
 * the parameter counts as captured while either flag is set.
 */
#include "Corvel/DataModel/Objects/CCaptureCurveValueParam.h"

#include "Corvel/DataModel/Private/SourceListeners.h"

namespace Corvel {
namespace DataModel {
namespace Objects {

CCaptureCurveValueParam::CCaptureCurveValueParam(IConstCaptureCurve* curve, IConstCaptureParam* xParam)
    : mCurve(nullptr),
      mXParam(nullptr),
      mXCaptured(false),
      mCurveCaptured(false),
      mValueForwarder(this, &CCaptureCurveValueParam::NotifyValueChanged),
      mInfoFollower(this, &CCaptureCurveValueParam::OnCurveInfoChanged),
      mXBegin(nullptr),
      mXEnd(nullptr),
      mCurveBegin(nullptr),
      mCurveEnd(nullptr)
{
  // The setters begin by detaching, so the source pointers and flags must already hold their empty
  // values here.
  SetCurve(curve);
  SetXParam(xParam);
}

CCaptureCurveValueParam::~CCaptureCurveValueParam()
{
  // Destruction ends no capture and fires no event.
  DetachCurve(false);
  DetachXParam(false);
}

double CCaptureCurveValueParam::GetValue() const
{
  if (mCurve == nullptr || mXParam == nullptr)
    return mInfo.GetDefault();
  return mCurve->GetValue().Evaluate(mXParam->GetValue());
}

void CCaptureCurveValueParam::Disconnect()
{
  DetachCurve(true);
  DetachXParam(true);
}

void CCaptureCurveValueParam::SetCurve(IConstCaptureCurve* curve)
{
  DetachCurve(true);
  mCurve = curve;
  if (curve == nullptr)
    return;
  mInfo.CopyFrom(curve->GetInfo().GetYInfo());
  // The begin and end command pointers are kept as members because DetachCurve needs the same ones
  // to stop listening.
  Private::ListenToSource(*curve, mValueForwarder, this, &CCaptureCurveValueParam::OnCurveBegin,
                          &CCaptureCurveValueParam::OnCurveEnd, mCurveBegin, mCurveEnd);
  curve->GetInfo().GetChangedEvent().AddListener(&mInfoFollower);
}

void CCaptureCurveValueParam::SetXParam(IConstCaptureParam* xParam)
{
  DetachXParam(true);
  mXParam = xParam;
  if (xParam == nullptr)
    return;
  Private::ListenToSource(*xParam, mValueForwarder, this, &CCaptureCurveValueParam::OnXBegin,
                          &CCaptureCurveValueParam::OnXEnd, mXBegin, mXEnd);
}

void CCaptureCurveValueParam::DetachCurve(bool notify)
{
  if (mCurve == nullptr)
    return;
  Private::StopListeningToSource(*mCurve, mValueForwarder, mCurveBegin, mCurveEnd);
  Core::ICommand* follower = &mInfoFollower;
  mCurve->GetInfo().GetChangedEvent().RemoveListener(follower, false);
  // Cleared before the capture is released, because that may fire the end event, and a listener
  // calling GetValue then gets the default instead of reaching the detached curve.
  mCurve = nullptr;
  Private::ReleaseSourceCapture(*this, mCurveCaptured, notify, mEndCaptureEvent);
}

void CCaptureCurveValueParam::DetachXParam(bool notify)
{
  if (mXParam == nullptr)
    return;
  Private::StopListeningToSource(*mXParam, mValueForwarder, mXBegin, mXEnd);
  mXParam = nullptr;
  Private::ReleaseSourceCapture(*this, mXCaptured, notify, mEndCaptureEvent);
}

void CCaptureCurveValueParam::OnCurveInfoChanged()
{
  if (mCurve != nullptr)
    mInfo.CopyFrom(mCurve->GetInfo().GetYInfo());
}

void CCaptureCurveValueParam::OnXBegin()
{
  // With overlapping gestures, the input's begin fires the event, the curve's begin adds only its
  // flag, the input's end leaves the curve's flag holding the capture, and the curve's end fires
  // the end event.
  Private::HoldSourceCapture(*this, mXCaptured, mBeginCaptureEvent);
}

void CCaptureCurveValueParam::OnXEnd()
{
  Private::ReleaseSourceCapture(*this, mXCaptured, true, mEndCaptureEvent);
}

void CCaptureCurveValueParam::OnCurveBegin()
{
  Private::HoldSourceCapture(*this, mCurveCaptured, mBeginCaptureEvent);
}

void CCaptureCurveValueParam::OnCurveEnd()
{
  Private::ReleaseSourceCapture(*this, mCurveCaptured, true, mEndCaptureEvent);
}

} // namespace Objects
} // namespace DataModel
} // namespace Corvel
