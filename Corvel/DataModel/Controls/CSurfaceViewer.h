#pragma once
// CSurfaceViewer: the model side of a surface display. It keeps one configuration per axis, following
// the surface description's x, y and z axes, relays the surface's value and capture events, and tells
// the display when anything shown changes: the surface's value, a configuration (configuration-changed,
// then changed), the zoom of an axis (zoom-changed), or the surface itself. Setting another surface
// re-reads the axes and fires the changed event once.
//
// The surface is not owned and must outlive the viewer. No locks: used on the widgets' thread.

#include "Corvel/Core/CEventProvider.h"
#include "Corvel/Core/IUpdate.h"
#include "Corvel/Core/TIConnect.h"
#include "Corvel/DataModel/Controls/CParamViewerConfig.h"
#include "Corvel/DataModel/Controls/ISurfaceViewer.h"

namespace Corvel {
namespace DataModel {
namespace Controls {

class CSurfaceViewer : public virtual ISurfaceViewer, public virtual Core::IUpdate,
                       public virtual Core::TIConnect<Objects::IConstCaptureSurface>
{
public:
  // surface must not be null.
  explicit CSurfaceViewer(Objects::IConstCaptureSurface* surface);
  CSurfaceViewer(CSurfaceViewer const&) = delete;
  CSurfaceViewer& operator=(CSurfaceViewer const&) = delete;
  ~CSurfaceViewer() override;

  Core::IEventProvider& GetBeginCaptureEvent() override { return mBeginCaptureEvent; }
  Core::IEventProvider& GetEndCaptureEvent() override { return mEndCaptureEvent; }
  bool IsCaptured() const override { return mSurface->IsCaptured(); }
  IParamViewerConfig const& GetXConfig() const override { return mXConfig; }
  IParamViewerConfig& GetXConfig() override { return mXConfig; }
  IParamViewerConfig const& GetYConfig() const override { return mYConfig; }
  IParamViewerConfig& GetYConfig() override { return mYConfig; }
  IParamViewerConfig const& GetZConfig() const override { return mZConfig; }
  IParamViewerConfig& GetZConfig() override { return mZConfig; }
  double Evaluate(double xPosition, double yPosition, bool clamp) override;
  void ResetPositionsCount() override;
  Core::IEventProvider& GetChangedEvent() override { return mChangedEvent; }
  Core::IEventProvider& GetConfigChangedEvent() override { return mConfigChangedEvent; }
  Core::IEventProvider& GetZoomChangedEvent() override { return mZoomChangedEvent; }
  Objects::IConstCaptureSurface& GetSurface() override { return *mSurface; }
  // SetSurface (surface).
  void Connect(Objects::IConstCaptureSurface* surface) override;
  // Fires the changed event.
  void Update() override;
  // Follows surface from now on; null is ignored.
  void SetSurface(Objects::IConstCaptureSurface* surface);

private:
  void RemoveSurfaceListeners();
  void OnConfigChanged();
  void OnZoomChanged() { mZoomChangedEvent.Notify(); }
  void OnSurfaceBeginCapture() { mBeginCaptureEvent.Notify(); }
  void OnSurfaceEndCapture() { mEndCaptureEvent.Notify(); }

  Objects::IConstCaptureSurface* mSurface;
  CParamViewerConfig mXConfig;
  CParamViewerConfig mYConfig;
  CParamViewerConfig mZConfig;
  Core::CEventProvider mChangedEvent;
  Core::CEventProvider mBeginCaptureEvent;
  Core::CEventProvider mEndCaptureEvent;
  Core::CEventProvider mConfigChangedEvent;
  Core::CEventProvider mZoomChangedEvent;
  Core::ICommand* mSurfaceValueListener;
  Core::ICommand* mSurfaceBeginListener;
  Core::ICommand* mSurfaceEndListener;
  Core::ICommand* mConfigListeners[3];  // x, y, z
  Core::ICommand* mZoomListeners[3];    // x, y, z
  bool mConnecting;  // set while SetSurface reloads the axes: their changes fire one changed event at the end
};

} // namespace Controls
} // namespace DataModel
} // namespace Corvel
