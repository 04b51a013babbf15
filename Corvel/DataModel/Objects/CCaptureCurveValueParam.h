#pragma once
// CCaptureCurveValueParam: a read-only parameter whose value is a curve evaluated at the value of an input
// parameter (for example the gain of a response curve at a chosen frequency). It follows its sources: its
// value-changed event fires when the curve or the input changes, its description is a copy of the curve's
// y axis kept up to date, and it is captured while any source is (one begin and one end per gesture, also
// when gestures on several sources overlap). The value is computed at each call and not clamped; without a
// curve or an input it is the description's default. The sources are not owned: detach them (Disconnect)
// before they die.

#include "Corvel/Core/CEventProvider.h"
#include "Corvel/Core/TCommand.h"
#include "Corvel/DataModel/Objects/CParamInfo.h"
#include "Corvel/DataModel/Objects/CaptureObjectTypes.h"

namespace Corvel {
namespace DataModel {
namespace Objects {

class CCaptureCurveValueParam : public virtual TIConstCaptureObjectWrapper<double, IConstParamInfo>
{
public:
  CCaptureCurveValueParam(IConstCaptureCurve* curve = nullptr, IConstCaptureParam* xParam = nullptr);
  CCaptureCurveValueParam(CCaptureCurveValueParam const&) = delete;
  CCaptureCurveValueParam& operator=(CCaptureCurveValueParam const&) = delete;
  ~CCaptureCurveValueParam() override;

  Core::IEventProvider& GetValueChangedEvent() override { return mValueChangedEvent; }
  double GetValue() const override;
  IConstParamInfo const& GetInfo() const override { return mInfo; }
  IConstParamInfo const& GetInfo() override { return mInfo; }
  Core::IEventProvider& GetBeginCaptureEvent() override { return mBeginCaptureEvent; }
  Core::IEventProvider& GetEndCaptureEvent() override { return mEndCaptureEvent; }
  bool IsCaptured() const override { return mXCaptured || mCurveCaptured; }
  // Detaches from the curve and the input; the description keeps its last copy.
  void Disconnect() override;

  // Changing a source notifies no value change. A source detached during its gesture no longer counts as
  // captured (which may end this parameter's capture).
  void SetCurve(IConstCaptureCurve* curve);
  void SetXParam(IConstCaptureParam* xParam);

private:
  void DetachCurve(bool notify);
  void DetachXParam(bool notify);
  void NotifyValueChanged() { mValueChangedEvent.Notify(); }
  void OnCurveInfoChanged();
  void OnXBegin();
  void OnXEnd();
  void OnCurveBegin();
  void OnCurveEnd();

  Core::CEventProvider mValueChangedEvent;
  Core::CEventProvider mBeginCaptureEvent;
  Core::CEventProvider mEndCaptureEvent;
  IConstCaptureCurve* mCurve;
  IConstCaptureParam* mXParam;
  CParamInfo mInfo;
  bool mXCaptured;
  bool mCurveCaptured;
  Core::TCommand<CCaptureCurveValueParam> mValueForwarder;
  Core::TCommand<CCaptureCurveValueParam> mInfoFollower;
  Core::ICommand* mXBegin;
  Core::ICommand* mXEnd;
  Core::ICommand* mCurveBegin;
  Core::ICommand* mCurveEnd;
};

} // namespace Objects
} // namespace DataModel
} // namespace Corvel
