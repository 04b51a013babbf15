#pragma once
// CCurveViewer: the model side of a curve display. It keeps one configuration per axis, following the
// curve description's x and y axes, relays the curve's value and capture events, and tells the display
// when anything shown changes: the curve's value, a configuration (configuration-changed, then changed),
// the zoom of an axis (zoom-changed), the orientation, or the curve itself. Connecting to another curve
// re-reads both axes and fires the changed event once.
//
// The curve is not owned and must outlive the viewer. No locks: used on the widgets' thread.

#include "Corvel/Core/CEventProvider.h"
#include "Corvel/Core/IUpdate.h"
#include "Corvel/Core/TIConnect.h"
#include "Corvel/DataModel/Controls/CParamViewerConfig.h"
#include "Corvel/DataModel/Controls/ICurveViewer.h"

namespace Corvel {
namespace DataModel {
namespace Controls {

class CCurveViewer : public virtual ICurveViewer, public virtual Core::IUpdate,
                     public virtual Core::TIConnect<Objects::IConstCaptureCurve>
{
public:
  // curve must not be null.
  explicit CCurveViewer(Objects::IConstCaptureCurve* curve);
  CCurveViewer(CCurveViewer const&) = delete;
  CCurveViewer& operator=(CCurveViewer const&) = delete;
  ~CCurveViewer() override;

  Core::IEventProvider& GetBeginCaptureEvent() override { return mBeginCaptureEvent; }
  Core::IEventProvider& GetEndCaptureEvent() override { return mEndCaptureEvent; }
  bool IsCaptured() const override { return mCurve->IsCaptured(); }
  void SetVertical(bool vertical) override;
  bool IsVertical() override { return mVertical; }
  IParamViewerConfig const& GetInputRange() const override { return mXConfig; }
  IParamViewerConfig& GetInputRange() override { return mXConfig; }
  IParamViewerConfig const& GetOutputRange() const override { return mYConfig; }
  IParamViewerConfig& GetOutputRange() override { return mYConfig; }
  Objects::IConstCaptureCurve& GetCurve() override { return *mCurve; }
  double Evaluate(double xPosition, bool clamp) override;
  void ResetPositionsCount() override;
  Core::IEventProvider& GetChangedEvent() override { return mChangedEvent; }
  Core::IEventProvider& GetConfigChangedEvent() override { return mConfigChangedEvent; }
  Core::IEventProvider& GetZoomChangedEvent() override { return mZoomChangedEvent; }
  // Follows curve from now on; null is ignored.
  void Connect(Objects::IConstCaptureCurve* curve) override;
  // Fires the changed event.
  void Update() override;

private:
  void RemoveCurveListeners();
  void OnConfigChanged();
  void OnZoomChanged() { mZoomChangedEvent.Notify(); }
  void OnCurveBeginCapture() { mBeginCaptureEvent.Notify(); }
  void OnCurveEndCapture() { mEndCaptureEvent.Notify(); }

  Objects::IConstCaptureCurve* mCurve;
  CParamViewerConfig mXConfig;
  CParamViewerConfig mYConfig;
  Core::CEventProvider mChangedEvent;
  Core::CEventProvider mBeginCaptureEvent;
  Core::CEventProvider mEndCaptureEvent;
  Core::CEventProvider mConfigChangedEvent;
  Core::CEventProvider mZoomChangedEvent;
  Core::ICommand* mCurveValueListener;
  Core::ICommand* mCurveBeginListener;
  Core::ICommand* mCurveEndListener;
  Core::ICommand* mXConfigListener;
  Core::ICommand* mYConfigListener;
  Core::ICommand* mXZoomListener;
  Core::ICommand* mYZoomListener;
  bool mVertical;
  bool mConnecting;  // set while Connect reloads the axes: their changes fire one changed event at the end
};

} // namespace Controls
} // namespace DataModel
} // namespace Corvel
