#pragma once
// CBaseParamViewer: a viewer configuration bound to a parameter. It recomputes its position (clamped to
// 0..1) whenever the parameter's value or the configuration changes and fires the position-changed event
// only when the position really moves; a mirror of the parameter's capture state follows the
// parameter's gestures. The base of the read-only viewer CParamViewer and of the control CParamControl.
//
// The parameter is not owned; it and its description must outlive the binding. No locks: used on the
// widgets' thread, where events fire synchronously.

#include "Corvel/Core/CEventProvider.h"
#include "Corvel/Core/IUpdate.h"
#include "Corvel/Core/TCommand.h"
#include "Corvel/DataModel/CCapture.h"
#include "Corvel/DataModel/Controls/CParamViewerConfig.h"
#include "Corvel/DataModel/Controls/IParamViewer.h"

namespace Corvel {
namespace DataModel {
namespace Controls {

class CBaseParamViewer : public CParamViewerConfig, public virtual IParamViewer, public virtual Core::IUpdate
{
public:
  // param must not be null.
  explicit CBaseParamViewer(Objects::IConstCaptureParam* param);
  ~CBaseParamViewer() override;

  Core::IEventProvider& GetPositionChangedEvent() override { return mPositionChangedEvent; }
  Objects::IConstCaptureParam* GetConstParam() override { return mParam; }
  double GetPosition() override { return mPosition; }
  Core::ICapture& GetParamCapture() override { return mParamCapture; }
  Core::IEventProvider& GetBeginCaptureEvent() override { return mBeginCaptureEvent; }
  Core::IEventProvider& GetEndCaptureEvent() override { return mEndCaptureEvent; }
  // The viewer's own gesture: always false for a plain viewer.
  bool IsCaptured() const override { return mCaptured; }
  // Recomputes the position from the parameter's value.
  void Update() override;

  // Follows param from now on (its description included) and recomputes the position. Null is ignored.
  void SetParam(Objects::IConstCaptureParam* param);

protected:
  double mPosition;
  Core::CEventProvider mBeginCaptureEvent;
  Core::CEventProvider mEndCaptureEvent;
  bool mCaptured;
  Core::CCapture mParamCapture;
  Objects::IConstCaptureParam* mParam;
  Core::CEventProvider mPositionChangedEvent;

private:
  void AddParamListeners();
  void RemoveParamListeners();

  Core::TCommand<CBaseParamViewer> mValueListener;
  Core::TCommand<Core::CCapture> mBeginListener;
  Core::TCommand<Core::CCapture> mEndListener;
  Core::TCommand<CBaseParamViewer> mConfigListener;
};

} // namespace Controls
} // namespace DataModel
} // namespace Corvel
