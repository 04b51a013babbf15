/*
 * Computes a parameter from a surface and two inputs without storing the result: GetValue reads
 * the sources whenever it is called. Value changes of the three sources pass through one shared
 * forwarder to this object's event. Gestures set one flag per source, and the object counts as
 * captured while at least one flag is set. Each setter detaches the former source before it
 * attaches the new one.
 */
#include "Corvel/DataModel/Objects/CCaptureSurfaceValueParam.h"

#include "Corvel/DataModel/Private/SourceListeners.h"

namespace Corvel {
namespace DataModel {
namespace Objects {

CCaptureSurfaceValueParam::CCaptureSurfaceValueParam(IConstCaptureSurface* surface, IConstCaptureParam* xParam,
                                                     IConstCaptureParam* yParam)
    : mSurface(nullptr),
      mXParam(nullptr),
      mYParam(nullptr),
      mXCaptured(false),
      mYCaptured(false),
      mSurfaceCaptured(false),
      mValueForwarder(this, &CCaptureSurfaceValueParam::NotifyValueChanged),
      mInfoFollower(this, &CCaptureSurfaceValueParam::OnSurfaceInfoChanged),
      mXBegin(nullptr),
      mXEnd(nullptr),
      mYBegin(nullptr),
      mYEnd(nullptr),
      mSurfaceBegin(nullptr),
      mSurfaceEnd(nullptr)
{
  // The source pointers are still null here, so the detach step in each setter returns at once.
  SetSurface(surface);
  SetXParam(xParam);
  SetYParam(yParam);
}

CCaptureSurfaceValueParam::~CCaptureSurfaceValueParam()
{
  // Destruction ends no capture and fires no event.
  DetachSurface(false);
  DetachXParam(false);
  DetachYParam(false);
}

double CCaptureSurfaceValueParam::GetValue() const
{
  // With one source missing the result is the description's default. With all three, the average
  // surface and inputs 2 and 4, for example, give 3.
  if (mSurface == nullptr || mXParam == nullptr || mYParam == nullptr)
    return mInfo.GetDefault();
  return mSurface->GetValue().Evaluate(mXParam->GetValue(), mYParam->GetValue());
}

void CCaptureSurfaceValueParam::Disconnect()
{
  DetachSurface(true);
  DetachXParam(true);
  DetachYParam(true);
}

void CCaptureSurfaceValueParam::SetSurface(IConstCaptureSurface* surface)
{
  DetachSurface(true);
  mSurface = surface;
  if (surface == nullptr)
    return;
  // This makes the first copy; OnSurfaceInfoChanged repeats it whenever the surface's description
  // changes.
  mInfo.CopyFrom(surface->GetInfo().GetZInfo());
  Private::ListenToSource(*surface, mValueForwarder, this, &CCaptureSurfaceValueParam::OnSurfaceBegin,
                          &CCaptureSurfaceValueParam::OnSurfaceEnd, mSurfaceBegin, mSurfaceEnd);
  surface->GetInfo().GetChangedEvent().AddListener(&mInfoFollower);
}

void CCaptureSurfaceValueParam::SetXParam(IConstCaptureParam* xParam)
{
  DetachXParam(true);
  mXParam = xParam;
  if (xParam == nullptr)
    return;
  // Only the value and the gestures of an input are followed. Its description is not, because this
  // object's description comes from the surface.
  Private::ListenToSource(*xParam, mValueForwarder, this, &CCaptureSurfaceValueParam::OnXBegin,
                          &CCaptureSurfaceValueParam::OnXEnd, mXBegin, mXEnd);
}

void CCaptureSurfaceValueParam::SetYParam(IConstCaptureParam* yParam)
{
  DetachYParam(true);
  mYParam = yParam;
  if (yParam == nullptr)
    return;
  Private::ListenToSource(*yParam, mValueForwarder, this, &CCaptureSurfaceValueParam::OnYBegin,
                          &CCaptureSurfaceValueParam::OnYEnd, mYBegin, mYEnd);
}

void CCaptureSurfaceValueParam::DetachSurface(bool notify)
{
  if (mSurface == nullptr)
    return;
  // The begin and end commands are the ones SetSurface registered, so they must be unregistered
  // while mSurface still points to their source.
  Private::StopListeningToSource(*mSurface, mValueForwarder, mSurfaceBegin, mSurfaceEnd);
  Core::ICommand* follower = &mInfoFollower;
  mSurface->GetInfo().GetChangedEvent().RemoveListener(follower, false);
  // Cleared before the capture is released: a listener of the end event that calls GetValue then
  // gets the default and does not reach the detached surface.
  mSurface = nullptr;
  Private::ReleaseSourceCapture(*this, mSurfaceCaptured, notify, mEndCaptureEvent);
}

void CCaptureSurfaceValueParam::DetachXParam(bool notify)
{
  if (mXParam == nullptr)
    return;
  // The same order as in DetachSurface: stop listening, clear the pointer, then release the
  // capture.
  Private::StopListeningToSource(*mXParam, mValueForwarder, mXBegin, mXEnd);
  mXParam = nullptr;
  Private::ReleaseSourceCapture(*this, mXCaptured, notify, mEndCaptureEvent);
}

void CCaptureSurfaceValueParam::DetachYParam(bool notify)
{
  if (mYParam == nullptr)
    return;
  Private::StopListeningToSource(*mYParam, mValueForwarder, mYBegin, mYEnd);
  mYParam = nullptr;
  Private::ReleaseSourceCapture(*this, mYCaptured, notify, mEndCaptureEvent);
}

void CCaptureSurfaceValueParam::OnSurfaceInfoChanged()
{
  // Without a surface the last copy of the description stays.
  if (mSurface != nullptr)
    mInfo.CopyFrom(mSurface->GetInfo().GetZInfo());
}

void CCaptureSurfaceValueParam::OnXBegin()
{
  // Each source has its own flag, so overlapping gestures join: with x held from second 1 to 3 and
  // y from 2 to 4, IsCaptured stays true from 1 to 4.
  Private::HoldSourceCapture(*this, mXCaptured, mBeginCaptureEvent);
}

void CCaptureSurfaceValueParam::OnXEnd()
{
  Private::ReleaseSourceCapture(*this, mXCaptured, true, mEndCaptureEvent);
}

void CCaptureSurfaceValueParam::OnYBegin()
{
  Private::HoldSourceCapture(*this, mYCaptured, mBeginCaptureEvent);
}

void CCaptureSurfaceValueParam::OnYEnd()
{
  Private::ReleaseSourceCapture(*this, mYCaptured, true, mEndCaptureEvent);
}

void CCaptureSurfaceValueParam::OnSurfaceBegin()
{
  Private::HoldSourceCapture(*this, mSurfaceCaptured, mBeginCaptureEvent);
}

void CCaptureSurfaceValueParam::OnSurfaceEnd()
{
  // The true lets the end event fire, unlike the silent detach in the destructor.
  Private::ReleaseSourceCapture(*this, mSurfaceCaptured, true, mEndCaptureEvent);
}

} // namespace Objects
} // namespace DataModel
} // namespace Corvel
