/*
 * Routes parameter value changes, new descriptions and configuration changes to Update, which
 * recomputes the stored position. Gesture events bypass Update and drive the capture mirror
 * directly. The listeners are members registered by address, so each must be taken off its event
 * before it is destroyed.
 */
#include "Corvel/DataModel/Controls/CBaseParamViewer.h"

namespace Corvel {
namespace DataModel {
namespace Controls {

CBaseParamViewer::CBaseParamViewer(Objects::IConstCaptureParam* param)
    : CParamViewerConfig(param->GetInfo()),
      mPosition(0.0),
      mCaptured(false),
      mParam(nullptr),
      mValueListener(this, &CBaseParamViewer::Update),
      mBeginListener(&mParamCapture, &Core::CCapture::BeginCapture),
      mEndListener(&mParamCapture, &Core::CCapture::EndCapture),
      mConfigListener(this, &CBaseParamViewer::Update)
{
  GetConfigChangedEvent().AddListener(&mConfigListener);
  SetParam(param);
}

CBaseParamViewer::~CBaseParamViewer()
{
  RemoveParamListeners();
  GetConfigChangedEvent().RemoveAllListenersOf(&mConfigListener);
}

void CBaseParamViewer::AddParamListeners()
{
  mParam->GetValueChangedEvent().AddListener(&mValueListener);
  mParam->GetBeginCaptureEvent().AddListener(&mBeginListener);
  mParam->GetEndCaptureEvent().AddListener(&mEndListener);
}

void CBaseParamViewer::RemoveParamListeners()
{
  if (mParam == nullptr)
    return;
  mParam->GetValueChangedEvent().RemoveAllListenersOf(&mValueListener);
  mParam->GetBeginCaptureEvent().RemoveAllListenersOf(&mBeginListener);
  mParam->GetEndCaptureEvent().RemoveAllListenersOf(&mEndListener);
}

void CBaseParamViewer::SetParam(Objects::IConstCaptureParam* param)
{
  if (param == nullptr)
    return;
  RemoveParamListeners();
  // Must be set before SetParamInfo, which fires the configuration event and so already runs
  // Update against mParam.
  mParam = param;
  AddParamListeners();
  // The mirror shows the gesture state of the parameter now followed.
  if (mParam->IsCaptured())
    mParamCapture.BeginCapture();
  else
    mParamCapture.EndCapture();
  SetParamInfo(mParam->GetInfo());
  Update();
}

void CBaseParamViewer::Update()
{
  if (mParam == nullptr)
    return;
  // Clamping means a value that moves while beyond the zoomed window stays at 0 or 1 and fires
  // nothing.
  const double position = ValueToPosition(mParam->GetValue(), true);
  if (position == mPosition)
    return;
  mPosition = position;
  mPositionChangedEvent.Notify();
}

} // namespace Controls
} // namespace DataModel
} // namespace Corvel
