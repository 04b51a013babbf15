/*
 * Ties a curve to two axis configurations and merges their events into a few that a display can
 * listen to. Curve value changes arrive through Update, axis changes through OnConfigChanged and
 * OnZoomChanged. The axis listeners live as long as the viewer, while the three curve listeners
 * are created anew on each effective Connect.
 */
#include "Corvel/DataModel/Controls/CCurveViewer.h"

#include "Corvel/Core/TCommand.h"

namespace Corvel {
namespace DataModel {
namespace Controls {

CCurveViewer::CCurveViewer(Objects::IConstCaptureCurve* curve)
    : mCurve(curve),
      mXConfig(curve->GetInfo().GetXInfo()),
      mYConfig(curve->GetInfo().GetYInfo()),
      mCurveValueListener(nullptr),
      mCurveBeginListener(nullptr),
      mCurveEndListener(nullptr),
      mXConfigListener(new Core::TCommand<CCurveViewer>(this, &CCurveViewer::OnConfigChanged)),
      mYConfigListener(new Core::TCommand<CCurveViewer>(this, &CCurveViewer::OnConfigChanged)),
      mXZoomListener(new Core::TCommand<CCurveViewer>(this, &CCurveViewer::OnZoomChanged)),
      mYZoomListener(new Core::TCommand<CCurveViewer>(this, &CCurveViewer::OnZoomChanged)),
      mVertical(false),
      mConnecting(false)
{
  mXConfig.GetConfigChangedEvent().AddListener(mXConfigListener);
  mYConfig.GetConfigChangedEvent().AddListener(mYConfigListener);
  mXConfig.GetZoomChangedEvent().AddListener(mXZoomListener);
  mYConfig.GetZoomChangedEvent().AddListener(mYZoomListener);
  Connect(curve);
}

CCurveViewer::~CCurveViewer()
{
  // The curve is still used here, so it has to be alive when the viewer is destroyed.
  RemoveCurveListeners();
  mXConfig.GetConfigChangedEvent().RemoveListener(mXConfigListener, true);
  mYConfig.GetConfigChangedEvent().RemoveListener(mYConfigListener, true);
  mXConfig.GetZoomChangedEvent().RemoveListener(mXZoomListener, true);
  mYConfig.GetZoomChangedEvent().RemoveListener(mYZoomListener, true);
}

void CCurveViewer::RemoveCurveListeners()
{
  mCurve->GetValueChangedEvent().RemoveListener(mCurveValueListener, true);
  mCurve->GetBeginCaptureEvent().RemoveListener(mCurveBeginListener, true);
  mCurve->GetEndCaptureEvent().RemoveListener(mCurveEndListener, true);
}

void CCurveViewer::Connect(Objects::IConstCaptureCurve* curve)
{
  if (curve == nullptr)
    return;
  // Has to come before the pointers are overwritten, since they are the only record of which
  // commands are registered on the old curve.
  RemoveCurveListeners();
  mCurve = curve;
  mCurveValueListener = new Core::TCommand<Core::IUpdate>(this, &Core::IUpdate::Update);
  mCurveBeginListener = new Core::TCommand<CCurveViewer>(this, &CCurveViewer::OnCurveBeginCapture);
  mCurveEndListener = new Core::TCommand<CCurveViewer>(this, &CCurveViewer::OnCurveEndCapture);
  mCurve->GetValueChangedEvent().AddListener(mCurveValueListener);
  mCurve->GetBeginCaptureEvent().AddListener(mCurveBeginListener);
  mCurve->GetEndCaptureEvent().AddListener(mCurveEndListener);
  // Between the two calls x already describes the new curve and y still the old one. Holding back
  // the changed event keeps a display from drawing that mixture; configuration-changed still fires
  // for each axis.
  mConnecting = true;
  mXConfig.SetParamInfo(mCurve->GetInfo().GetXInfo());
  mYConfig.SetParamInfo(mCurve->GetInfo().GetYInfo());
  mConnecting = false;
  mChangedEvent.Notify();
}

void CCurveViewer::Update()
{
  mChangedEvent.Notify();
}

void CCurveViewer::OnConfigChanged()
{
  mConfigChangedEvent.Notify();
  if (!mConnecting)
    mChangedEvent.Notify();
}

void CCurveViewer::SetVertical(bool vertical)
{
  if (vertical == mVertical)
    return;
  mVertical = vertical;
  mConfigChangedEvent.Notify();
  mChangedEvent.Notify();
}

double CCurveViewer::Evaluate(double xPosition, bool clamp)
{
  // The x axis undoes its zoom, quantising and scale to get a curve input, and the y axis then
  // applies its own to the result.
  const double x = mXConfig.PositionToValue(xPosition);
  return mYConfig.ValueToPosition(mCurve->GetValue().Evaluate(x), clamp);
}

void CCurveViewer::ResetPositionsCount()
{
  // Each axis whose count really changes notifies separately, so one call can fire the changed
  // event twice.
  mXConfig.ResetPositionsCount();
  mYConfig.ResetPositionsCount();
}

} // namespace Controls
} // namespace DataModel
} // namespace Corvel
