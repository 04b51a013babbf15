/*
 * Turns a pair of x and y positions into the z position of a surface by way of three axis
 * configurations, and merges the events of the surface and the axes into the viewer's own.
 * SetSurface does the wiring for both the constructor and Connect: it moves the three surface
 * listeners, then reloads the axes. The axis listeners stay attached from construction to
 * destruction, because the configurations are members that merely change description.
 */
#include "Corvel/DataModel/Controls/CSurfaceViewer.h"

#include "Corvel/Core/TCommand.h"

namespace Corvel {
namespace DataModel {
namespace Controls {

CSurfaceViewer::CSurfaceViewer(Objects::IConstCaptureSurface* surface)
    : mSurface(surface),
      mXConfig(surface->GetInfo().GetXInfo()),
      mYConfig(surface->GetInfo().GetYInfo()),
      mZConfig(surface->GetInfo().GetZInfo()),
      mSurfaceValueListener(nullptr),
      mSurfaceBeginListener(nullptr),
      mSurfaceEndListener(nullptr),
      mConnecting(false)
{
  CParamViewerConfig* configs[3] = {&mXConfig, &mYConfig, &mZConfig};
  for (int i = 0; i < 3; ++i)
  {
    mConfigListeners[i] = new Core::TCommand<CSurfaceViewer>(this, &CSurfaceViewer::OnConfigChanged);
    mZoomListeners[i] = new Core::TCommand<CSurfaceViewer>(this, &CSurfaceViewer::OnZoomChanged);
    configs[i]->GetConfigChangedEvent().AddListener(mConfigListeners[i]);
    configs[i]->GetZoomChangedEvent().AddListener(mZoomListeners[i]);
  }
  // Needs mSurface already set, since SetSurface first detaches from it; the three surface
  // listeners are still null at this point.
  SetSurface(surface);
}

CSurfaceViewer::~CSurfaceViewer()
{
  // Dereferences mSurface, so the surface must still be alive here.
  RemoveSurfaceListeners();
  CParamViewerConfig* configs[3] = {&mXConfig, &mYConfig, &mZConfig};
  for (int i = 0; i < 3; ++i)
  {
    configs[i]->GetConfigChangedEvent().RemoveListener(mConfigListeners[i], true);
    configs[i]->GetZoomChangedEvent().RemoveListener(mZoomListeners[i], true);
  }
}

void CSurfaceViewer::RemoveSurfaceListeners()
{
  mSurface->GetValueChangedEvent().RemoveListener(mSurfaceValueListener, true);
  mSurface->GetBeginCaptureEvent().RemoveListener(mSurfaceBeginListener, true);
  mSurface->GetEndCaptureEvent().RemoveListener(mSurfaceEndListener, true);
}

void CSurfaceViewer::Connect(Objects::IConstCaptureSurface* surface)
{
  SetSurface(surface);
}

void CSurfaceViewer::SetSurface(Objects::IConstCaptureSurface* surface)
{
  if (surface == nullptr)
    return;
  // Must run before mSurface is overwritten, or the listeners would stay registered on the
  // previous surface.
  RemoveSurfaceListeners();
  mSurface = surface;
  mSurfaceValueListener = new Core::TCommand<Core::IUpdate>(this, &Core::IUpdate::Update);
  mSurfaceBeginListener = new Core::TCommand<CSurfaceViewer>(this, &CSurfaceViewer::OnSurfaceBeginCapture);
  mSurfaceEndListener = new Core::TCommand<CSurfaceViewer>(this, &CSurfaceViewer::OnSurfaceEndCapture);
  mSurface->GetValueChangedEvent().AddListener(mSurfaceValueListener);
  mSurface->GetBeginCaptureEvent().AddListener(mSurfaceBeginListener);
  mSurface->GetEndCaptureEvent().AddListener(mSurfaceEndListener);
  // Holds back only the changed event: configuration-changed still goes out during the reload,
  // when later axes may still have the previous surface's description.
  mConnecting = true;
  mXConfig.SetParamInfo(mSurface->GetInfo().GetXInfo());
  mYConfig.SetParamInfo(mSurface->GetInfo().GetYInfo());
  mZConfig.SetParamInfo(mSurface->GetInfo().GetZInfo());
  mConnecting = false;
  mChangedEvent.Notify();
}

void CSurfaceViewer::Update()
{
  mChangedEvent.Notify();
}

void CSurfaceViewer::OnConfigChanged()
{
  mConfigChangedEvent.Notify();
  if (!mConnecting)
    mChangedEvent.Notify();
}

// With linear, unzoomed real axes, x position 0.5 on a range of 0..10 gives 5; a surface value of
// 3 on a z range of 0..4 then returns 0.75.
double CSurfaceViewer::Evaluate(double xPosition, double yPosition, bool clamp)
{
  const double x = mXConfig.PositionToValue(xPosition);
  const double y = mYConfig.PositionToValue(yPosition);
  return mZConfig.ValueToPosition(mSurface->GetValue().Evaluate(x, y), clamp);
}

// mConnecting stays false here, so each axis that reports a change causes its own changed event.
void CSurfaceViewer::ResetPositionsCount()
{
  mXConfig.ResetPositionsCount();
  mYConfig.ResetPositionsCount();
  mZConfig.ResetPositionsCount();
}

} // namespace Controls
} // namespace DataModel
} // namespace Corvel
