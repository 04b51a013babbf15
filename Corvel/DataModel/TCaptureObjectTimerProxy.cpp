/*
 * Carries a source's changes over to the timer's thread. The source's listeners only set atomic
 * flags; OnTimer compares the capture flag with the state last published, lets UpdateValue refresh
 * the value between the begin and end events, and fires the proxy's own events. One constructor
 * wraps a capture object and keeps a copy of its value, the other wraps a factory and keeps a
 * cache filled by the next read. Exactly one of mSource and mFactory is set, and the shared
 * methods branch on that.
 */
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
      mFactory(nullptr),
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
    // Clone-based copies start out null and GetValue dereferences them, so this first Assign must
    // come before any read of the proxy.
    mCachedValue.Assign(mSource->GetValue());
    mCaptured.store(mSource->IsCaptured());
    // Both flags start equal, so a gesture already running at construction is visible through
    // IsCaptured but gives no begin event on the first tick.
    mSourceCaptured.store(mCaptured.load());
  }
  mSource->GetBeginCaptureEvent().AddListener(mBeginListener);
  mSource->GetEndCaptureEvent().AddListener(mEndListener);
  mSource->GetValueChangedEvent().AddListener(mValueListener);
  if (mTimer != nullptr)
    mTimer->RegisterTimer(mRefreshTime, mTickCommand);
}

template <class T, class Info>
TConstCaptureObjectTimerProxy<T, Info>::TConstCaptureObjectTimerProxy(FactoryType* source,
                                                                       System::ITimerProvider* timer)
    : mCaptured(false),
      mSourceCaptured(false),
      mSourceChanged(false),
      mCachedValue(),
      mSource(nullptr),
      mSourceLock(nullptr),
      mFactory(source),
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
  // No value is read here: the cache stays empty until the first GetValue asks the factory for a
  // copy.
  mFactory->GetBeginCaptureEvent().AddListener(mBeginListener);
  mFactory->GetEndCaptureEvent().AddListener(mEndListener);
  mFactory->GetValueChangedEvent().AddListener(mValueListener);
  if (mTimer != nullptr)
    mTimer->RegisterTimer(mRefreshTime, mTickCommand);
  const bool captured = mFactory->IsCaptured();
  mCaptured.store(captured);
  mSourceCaptured.store(captured);
}

template <class T, class Info>
Core::IConstCapture& TConstCaptureObjectTimerProxy<T, Info>::SourceCapture() const
{
  if (mFactory != nullptr)
    return *mFactory;
  return *mSource;
}

template <class T, class Info>
Core::IEventProvider& TConstCaptureObjectTimerProxy<T, Info>::SourceValueChangedEvent() const
{
  if (mFactory != nullptr)
    return mFactory->GetValueChangedEvent();
  return mSource->GetValueChangedEvent();
}

template <class T, class Info>
TConstCaptureObjectTimerProxy<T, Info>::~TConstCaptureObjectTimerProxy()
{
  // The constructors allocated these commands, so true has each one deleted as it is removed. The
  // source is still used here and must be alive.
  SourceValueChangedEvent().RemoveListener(mValueListener, true);
  SourceCapture().GetBeginCaptureEvent().RemoveListener(mBeginListener, true);
  SourceCapture().GetEndCaptureEvent().RemoveListener(mEndListener, true);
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
  // Unregistering deletes the old command, so the new registration needs one of its own. An
  // unchanged period is registered anew as well; a period of 3 is stored and registered as 10.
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
  // Held through the notification, so EnableUpdate called from another thread waits until a
  // running update and its listeners have finished.
  Core::CAutoLock lock(mUpdateLock);
  // Leaves before the flag is touched: a change reported while updates are off stays flagged and
  // is published by the first update after they are on again.
  if (!mUpdatesEnabled)
    return;
  if (mFactory != nullptr)
  {
    // The flag is cleared before the copy goes: a later change flags again or is in the next copy.
    if (!mSourceChanged.exchange(false))
      return;
    // Emptied before the notification, so a listener that calls GetValue gets a new copy rather
    // than the old one.
    mFactoryCache.Clear();
    mValueChangedEvent.Notify();
    return;
  }
  const bool polling = mPolling.load();
  // A change reported from now on is flagged for the next update.
  const bool changed = mSourceChanged.exchange(false);
  if (!changed && !polling)
    return;
  bool differs = false;
  {
    // Released before the notification, so the proxy's listeners do not hold up the source's
    // writers.
    Private::COptionalAutoLock sourceLock(mSourceLock);
    differs = mCachedValue.Assign(mSource->GetValue());
  }
  // If the source goes from 0.5 to 0.7 and back between two ticks, Assign finds no difference:
  // flag mode still notifies, polling mode stays silent. Curves and surfaces count as different on
  // every read, so polling them notifies on every tick.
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
  // The listeners go on setting flags during a pause, so the first tick after it publishes the
  // latest state.
  if (!mRunning.load())
    return;
  const bool captured = mSourceCaptured.load();
  // The exchange yields the state last published, and only a difference fires an event. A gesture
  // that ends and a new one that begins between two ticks read true both times and appear as one.
  // The new state is stored before UpdateValue runs, so on the closing tick value listeners
  // already see IsCaptured return false, although the end event comes after them.
  const bool previous = mCaptured.exchange(captured);
  if (captured && !previous)
    mBeginCaptureEvent.Notify();
  UpdateValue();
  if (!captured && previous)
    mEndCaptureEvent.Notify();
}

// The members defined above are visible only in this file, so a further value kind needs its own
// line here.
template class TConstCaptureObjectTimerProxy<double, Objects::IConstParamInfo>;
template class TConstCaptureObjectTimerProxy<Math::IFunction const&, Objects::IConstCurveInfo>;
template class TConstCaptureObjectTimerProxy<Math::IBinaryFunction const&, Objects::IConstSurfaceInfo>;
template class TConstCaptureObjectTimerProxy<char const*, Objects::IConstStringInfo>;
template class TConstCaptureObjectTimerProxy<Objects::IDynamicPropertyValue const&,
                                             Objects::IConstCustomPropertyInfo>;

// The writable proxies have their bodies in the header. Their factory constructor is itself a
// template, which these lines do not instantiate; that happens where it is used.
template class TCaptureObjectTimerProxy<Objects::CConstCaptureCurveTimerProxy, Objects::ICaptureCurve>;
template class TCaptureObjectTimerProxy<Objects::CConstCaptureSurfaceTimerProxy, Objects::ICaptureSurface>;
template class TCaptureObjectTimerProxy<Objects::CConstCaptureStringTimerProxy, Objects::ICaptureString>;
template class TCaptureObjectTimerProxy<Objects::CConstCaptureCustomPropertyTimerProxy,
                                        Objects::ICaptureCustomProperty>;

} // namespace DataModel
} // namespace Corvel
