#include "Corvel/DataModel/TCaptureObjectTimerProxy.h"

#include "Corvel/Core/CAutoLock.h"
#include "Corvel/Core/TCommand.h"

namespace Corvel {
namespace DataModel {

template <class T, class Info>
TConstCaptureObjectTimerProxy<T, Info>::TConstCaptureObjectTimerProxy(SourceType* source,
                                                                       System::ITimerProvider* timer,
                                                                       Core::ILock* sourceLock)
    : mCaptured(false),
      mSourceCaptured(false),
      mSourceChanged(false),
      mCachedValue(),
      mSource(source),
      mSourceLock(sourceLock != nullptr ? sourceLock : dynamic_cast<Core::ILock*>(source)),
      mTimer(timer),
      mValueListener(new Core::TCommand<TConstCaptureObjectTimerProxy>(
          this, &TConstCaptureObjectTimerProxy::OnSourceValueChanged)),
      mTickCommand(new Core::TCommand<TConstCaptureObjectTimerProxy>(this, &TConstCaptureObjectTimerProxy::OnTimer)),
      mBeginListener(new Core::TCommand<TConstCaptureObjectTimerProxy>(
          this, &TConstCaptureObjectTimerProxy::OnSourceBeginCapture)),
      mEndListener(new Core::TCommand<TConstCaptureObjectTimerProxy>(
          this, &TConstCaptureObjectTimerProxy::OnSourceEndCapture)),
      mRunning(true),
      mRefreshTime(kDefaultRefreshTimeMs),
      mUpdatesEnabled(true),
      mPolling(false)
{
  {
    Private::COptionalAutoLock lock(mSourceLock);
    mCachedValue.Assign(mSource->GetValue());
    mCaptured.store(mSource->IsCaptured());
    mSourceCaptured.store(mCaptured.load());
  }
  mSource->GetBeginCaptureEvent().AddListener(mBeginListener);
  mSource->GetEndCaptureEvent().AddListener(mEndListener);
  mSource->GetValueChangedEvent().AddListener(mValueListener);
  if (mTimer != nullptr)
    mTimer->RegisterTimer(mRefreshTime, mTickCommand);
}

template <class T, class Info>
TConstCaptureObjectTimerProxy<T, Info>::~TConstCaptureObjectTimerProxy()
{
  mSource->GetValueChangedEvent().RemoveListener(mValueListener, true);
  mSource->GetBeginCaptureEvent().RemoveListener(mBeginListener, true);
  mSource->GetEndCaptureEvent().RemoveListener(mEndListener, true);
  if (mTimer != nullptr)
    mTimer->UnregisterTimer(mTickCommand, true);
  else
    delete mTickCommand;
}

template <class T, class Info>
void TConstCaptureObjectTimerProxy<T, Info>::SetRefreshTime(int ms)
{
  // A period of 0 would spin the timer thread.
  if (ms < kShortestRefreshTimeMs)
    ms = kShortestRefreshTimeMs;
  Core::ICommand* tick =
      new Core::TCommand<TConstCaptureObjectTimerProxy>(this, &TConstCaptureObjectTimerProxy::OnTimer);
  if (mTimer != nullptr)
  {
    mTimer->UnregisterTimer(mTickCommand, true);
    mTickCommand = tick;
    mTimer->RegisterTimer(ms, mTickCommand);
  }
  else
  {
    delete mTickCommand;
    mTickCommand = tick;
  }
  mRefreshTime = ms;
}

template <class T, class Info>
void TConstCaptureObjectTimerProxy<T, Info>::UpdateValue()
{
  Core::CAutoLock lock(mUpdateLock);
  if (!mUpdatesEnabled)
    return;
  const bool polling = mPolling.load();
  // A change reported from now on is flagged for the next update.
  const bool changed = mSourceChanged.exchange(false);
  if (!changed && !polling)
    return;
  bool differs = false;
  {
    Private::COptionalAutoLock sourceLock(mSourceLock);
    differs = mCachedValue.Assign(mSource->GetValue());
  }
  if (differs || !polling)
    mValueChangedEvent.Notify();
}

template <class T, class Info>
void TConstCaptureObjectTimerProxy<T, Info>::EnableUpdate(bool enable)
{
  Core::CAutoLock lock(mUpdateLock);
  mUpdatesEnabled = enable;
}

template <class T, class Info>
void TConstCaptureObjectTimerProxy<T, Info>::OnTimer()
{
  if (!mRunning.load())
    return;
  const bool captured = mSourceCaptured.load();
  const bool previous = mCaptured.exchange(captured);
  if (captured && !previous)
    mBeginCaptureEvent.Notify();
  UpdateValue();
  if (!captured && previous)
    mEndCaptureEvent.Notify();
}

template class TConstCaptureObjectTimerProxy<double, Objects::IConstParamInfo>;
template class TConstCaptureObjectTimerProxy<Math::IFunction const&, Objects::IConstCurveInfo>;
template class TConstCaptureObjectTimerProxy<Math::IBinaryFunction const&, Objects::IConstSurfaceInfo>;
template class TConstCaptureObjectTimerProxy<char const*, Objects::IConstStringInfo>;
template class TConstCaptureObjectTimerProxy<Objects::IDynamicPropertyValue const&,
                                             Objects::IConstCustomPropertyInfo>;

template class TCaptureObjectTimerProxy<Objects::CConstCaptureCurveTimerProxy, Objects::ICaptureCurve>;
template class TCaptureObjectTimerProxy<Objects::CConstCaptureSurfaceTimerProxy, Objects::ICaptureSurface>;
template class TCaptureObjectTimerProxy<Objects::CConstCaptureStringTimerProxy, Objects::ICaptureString>;
template class TCaptureObjectTimerProxy<Objects::CConstCaptureCustomPropertyTimerProxy,
                                        Objects::ICaptureCustomProperty>;

} // namespace DataModel
} // namespace Corvel
