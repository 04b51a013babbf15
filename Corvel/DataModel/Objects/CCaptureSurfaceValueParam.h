#pragma once
// CCaptureSurfaceValueParam: a read-only parameter whose value is a surface evaluated at the values of two
// input parameters. It follows its sources as CCaptureCurveValueParam does (see there); its description is
// a copy of the surface's z axis. The sources are not owned: detach them (Disconnect) before they die.

#include "Corvel/Core/CEventProvider.h"
#include "Corvel/Core/TCommand.h"
#include "Corvel/DataModel/Objects/CParamInfo.h"
#include "Corvel/DataModel/Objects/CaptureObjectTypes.h"

namespace Corvel {
namespace DataModel {
namespace Objects {

class CCaptureSurfaceValueParam : public virtual TIConstCaptureObjectWrapper<double, IConstParamInfo>
{
public:
  CCaptureSurfaceValueParam(IConstCaptureSurface* surface = nullptr, IConstCaptureParam* xParam = nullptr,
                            IConstCaptureParam* yParam = nullptr);
  CCaptureSurfaceValueParam(CCaptureSurfaceValueParam const&) = delete;
  CCaptureSurfaceValueParam& operator=(CCaptureSurfaceValueParam const&) = delete;
  ~CCaptureSurfaceValueParam() override;

  Core::IEventProvider& GetValueChangedEvent() override { return mValueChangedEvent; }
  double GetValue() const override;
  IConstParamInfo const& GetInfo() const override { return mInfo; }
  IConstParamInfo const& GetInfo() override { return mInfo; }
  Core::IEventProvider& GetBeginCaptureEvent() override { return mBeginCaptureEvent; }
  Core::IEventProvider& GetEndCaptureEvent() override { return mEndCaptureEvent; }
  bool IsCaptured() const override { return mXCaptured || mYCaptured || mSurfaceCaptured; }
  // Detaches from the surface and both inputs; the description keeps its last copy.
  void Disconnect() override;

  // Changing a source notifies no value change. A source detached during its gesture no longer counts as
  // captured (which may end this parameter's capture).
  void SetSurface(IConstCaptureSurface* surface);
  void SetXParam(IConstCaptureParam* xParam);
  void SetYParam(IConstCaptureParam* yParam);

private:
  void DetachSurface(bool notify);
  void DetachXParam(bool notify);
  void DetachYParam(bool notify);
  void NotifyValueChanged() { mValueChangedEvent.Notify(); }
  void OnSurfaceInfoChanged();
  void OnXBegin();
  void OnXEnd();
  void OnYBegin();
  void OnYEnd();
  void OnSurfaceBegin();
  void OnSurfaceEnd();

  Core::CEventProvider mValueChangedEvent;
  Core::CEventProvider mBeginCaptureEvent;
  Core::CEventProvider mEndCaptureEvent;
  IConstCaptureSurface* mSurface;
  IConstCaptureParam* mXParam;
  IConstCaptureParam* mYParam;
  CParamInfo mInfo;
  bool mXCaptured;
  bool mYCaptured;
  bool mSurfaceCaptured;
  Core::TCommand<CCaptureSurfaceValueParam> mValueForwarder;
  Core::TCommand<CCaptureSurfaceValueParam> mInfoFollower;
  Core::ICommand* mXBegin;
  Core::ICommand* mXEnd;
  Core::ICommand* mYBegin;
  Core::ICommand* mYEnd;
  Core::ICommand* mSurfaceBegin;
  Core::ICommand* mSurfaceEnd;
};

} // namespace Objects
} // namespace DataModel
} // namespace Corvel
