#pragma once
// Multi-thread value proxies: a parameter or string that lives on one thread (the source side, such as the
// model thread) seen as an object of the same kind on another thread (the user side, such as the GUI
// thread). Each side keeps its own copy (THolder, see CValueHolders.h) and capture state.
//
// Source changes are recorded in the pending copy on the source thread; when it differs from the user's
// copy an update is posted to the user side's invoker, and running it applies the newest pending copy and
// notifies there. Without a user-side invoker (pull mode) nothing is posted: GetValue and IsCaptured
// catch up first. A write on the user side changes the user's copy at once and is run on the source
// thread through the source side's invoker while the user thread waits (so the source's own notification
// of the write finds the copies equal and posts nothing); a clamped write is corrected by the update the
// source then posts. When the source side's invoker refuses a write (its thread has ended), the user's
// copy and capture state are restored and nothing is notified.
//
// EnableUpdate (false) holds back value updates (capture states still follow); a value proxy catches up at
// the next source change that differs from its copy. Construction, writes and destruction wait for the
// source thread; the source thread never waits for the user thread. The source must outlive the proxy;
// the proxy is created, used and destroyed on the user thread.

#include <atomic>
#include <memory>

#include "Corvel/Core/CAutoLock.h"
#include "Corvel/Core/CEventProvider.h"
#include "Corvel/Core/TCommand.h"
#include "Corvel/DataModel/Bindings/CValueHolders.h"
#include "Corvel/DataModel/Bindings/MTProxySupport.h"
#include "Corvel/DataModel/TICaptureObjectProxy.h"
#include "Corvel/System/CCriticalSection.h"
#include "Corvel/System/IThreadInvoker.h"

namespace Corvel {
namespace DataModel {

template <class TConst, class TInfo, class TValue, class THolder>
class TConstCaptureValueMTProxy : public virtual TIConstCaptureObjectProxy<TConst>,
                                  protected MTProxyDetail::IQueuedWork
{
public:
  // Connects to source on the source thread and waits for it; fires the begin-capture event when the
  // source is captured. userInvoker may be null (pull mode).
  TConstCaptureValueMTProxy(TConst* source, System::IThreadInvoker* userInvoker, System::IThreadInvoker* sourceInvoker)
      : mUserInvoker(userInvoker),
        mSourceInvoker(sourceInvoker),
        mCaptured(false),
        mPendingCaptured(false),
        mSource(source),
        mUpdatesEnabled(true),
        mToken(std::make_shared<MTProxyDetail::CLiveness>(static_cast<MTProxyDetail::IQueuedWork*>(this)))
  {
    MTProxyDetail::InvokeOn(mSourceInvoker, [this] { ConnectSource(); });
    if (mCaptured.load())
      mBeginCaptureEvent.Notify();
  }
  // Disconnects from the source on the source thread; commands still queued for this proxy do nothing.
  ~TConstCaptureValueMTProxy() override
  {
    mToken->Revoke();
    MTProxyDetail::InvokeOn(mSourceInvoker, [this] { DisconnectSource(); });
  }
  TConstCaptureValueMTProxy(TConstCaptureValueMTProxy const&) = delete;
  TConstCaptureValueMTProxy& operator=(TConstCaptureValueMTProxy const&) = delete;

  Core::IEventProvider& GetValueChangedEvent() override { return mValueChangedEvent; }
  Core::IEventProvider& GetBeginCaptureEvent() override { return mBeginCaptureEvent; }
  Core::IEventProvider& GetEndCaptureEvent() override { return mEndCaptureEvent; }
  // The user side's copy (a text is never null); in pull mode the pending copy is applied first.
  TValue GetValue() const override
  {
    if (mUserInvoker == nullptr)
      const_cast<TConstCaptureValueMTProxy*>(this)->UpdateValue();
    return mCurrent.Get();
  }
  // The source's own info.
  TInfo const& GetInfo() const override { return mSource->GetInfo(); }
  TInfo const& GetInfo() override { return mSource->GetInfo(); }
  bool IsCaptured() const override
  {
    if (mUserInvoker == nullptr)
      const_cast<TConstCaptureValueMTProxy*>(this)->ApplyCaptureState();
    return mCaptured.load();
  }
  // Applies the pending copy when it differs from the user's and notifies.
  void UpdateValue() override
  {
    Core::CAutoLock lock(mUpdateLock);
    if (!mUpdatesEnabled)
      return;
    const typename THolder::Snapshot pending = mPending.Take();
    if (!mCurrent.Differs(pending))
      return;
    mCurrent.Put(pending);
    mValueChangedEvent.Notify();
  }
  void EnableUpdate(bool enable) override
  {
    Core::CAutoLock lock(mUpdateLock);
    mUpdatesEnabled = enable;
  }

protected:
  void RunQueuedUpdate() override { UpdateValue(); }
  void RunQueuedCaptureState() override { ApplyCaptureState(); }

  void ApplyCaptureState()
  {
    const bool pending = mPendingCaptured.load();
    if (mCaptured.load() == pending)
      return;
    mCaptured.store(pending);
    if (pending)
      mBeginCaptureEvent.Notify();
    else
      mEndCaptureEvent.Notify();
  }

  Core::CEventProvider mValueChangedEvent;
  Core::CEventProvider mBeginCaptureEvent;
  Core::CEventProvider mEndCaptureEvent;
  System::IThreadInvoker* mUserInvoker;
  System::IThreadInvoker* mSourceInvoker;
  THolder mCurrent;
  THolder mPending;
  std::atomic<bool> mCaptured;         // the user side's state
  std::atomic<bool> mPendingCaptured;  // the source's state, as last seen on the source thread
  TConst* mSource;

private:
  // Source thread.
  void ConnectSource()
  {
    typedef Core::TCommand<TConstCaptureValueMTProxy> Listener;
    mBeginListener.reset(new Listener(this, &TConstCaptureValueMTProxy::OnSourceBeginCapture));
    mEndListener.reset(new Listener(this, &TConstCaptureValueMTProxy::OnSourceEndCapture));
    mValueListener.reset(new Listener(this, &TConstCaptureValueMTProxy::OnSourceValueChanged));
    mSource->GetBeginCaptureEvent().AddListener(mBeginListener.get());
    mSource->GetEndCaptureEvent().AddListener(mEndListener.get());
    mSource->GetValueChangedEvent().AddListener(mValueListener.get());
    mCurrent.Set(mSource->GetValue());
    mPending.Put(mCurrent.Take());
    const bool captured = mSource->IsCaptured();
    mCaptured.store(captured);
    mPendingCaptured.store(captured);
  }
  void DisconnectSource()
  {
    if (mBeginListener)
      mSource->GetBeginCaptureEvent().RemoveAllListenersOf(mBeginListener.get());
    if (mEndListener)
      mSource->GetEndCaptureEvent().RemoveAllListenersOf(mEndListener.get());
    if (mValueListener)
      mSource->GetValueChangedEvent().RemoveAllListenersOf(mValueListener.get());
    mBeginListener.reset();
    mEndListener.reset();
    mValueListener.reset();
  }
  void OnSourceValueChanged()
  {
    if (mPending.SetAndCompare(mSource->GetValue(), mCurrent))
      MTProxyDetail::PostQueued(mUserInvoker, mToken, false);
  }
  void OnSourceBeginCapture()
  {
    mPendingCaptured.store(true);
    if (!mCaptured.load())
      MTProxyDetail::PostQueued(mUserInvoker, mToken, true);
  }
  void OnSourceEndCapture()
  {
    mPendingCaptured.store(false);
    if (mCaptured.load())
      MTProxyDetail::PostQueued(mUserInvoker, mToken, true);
  }

  std::unique_ptr<Core::ICommand> mBeginListener;
  std::unique_ptr<Core::ICommand> mEndListener;
  std::unique_ptr<Core::ICommand> mValueListener;
  System::CCriticalSection mUpdateLock;
  bool mUpdatesEnabled;  // guarded by mUpdateLock
  std::shared_ptr<MTProxyDetail::CLiveness> mToken;
};

template <class T, class TConst, class TInfo, class TValue, class THolder>
class TCaptureValueMTProxy : public virtual TICaptureObjectProxy<TConst, T>,
                             public TConstCaptureValueMTProxy<TConst, TInfo, TValue, THolder>
{
  typedef TConstCaptureValueMTProxy<TConst, TInfo, TValue, THolder> Base;

public:
  TCaptureValueMTProxy(T* source, System::IThreadInvoker* userInvoker, System::IThreadInvoker* sourceInvoker)
      : Base(source, userInvoker, sourceInvoker), mWritableSource(source)
  {
  }
  ~TCaptureValueMTProxy() override {}

  // The user's copy takes value at once; the source's SetValue runs on the source thread (also for an
  // equal value); then the value-changed event fires when the copy changed. Refused by the source side:
  // the copy is restored and nothing fires.
  void SetValue(TValue value) override
  {
    const bool differs = this->mCurrent.Differs(value);
    typename THolder::Snapshot previous = this->mCurrent.Take();
    if (differs)
      this->mCurrent.Set(value);
    T* const source = mWritableSource;
    if (!MTProxyDetail::InvokeOn(this->mSourceInvoker, [source, value] { source->SetValue(value); }))
    {
      if (differs)
        this->mCurrent.Put(previous);
      return;
    }
    if (differs)
      this->mValueChangedEvent.Notify();
  }
  void BeginCapture() override { Capture(true); }
  void EndCapture() override { Capture(false); }

private:
  void Capture(bool begin)
  {
    const bool was = this->mCaptured.exchange(begin);
    T* const source = mWritableSource;
    if (!MTProxyDetail::InvokeOn(this->mSourceInvoker, [source, begin] {
          if (begin)
            source->BeginCapture();
          else
            source->EndCapture();
        }))
    {
      this->mCaptured.store(was);
      return;
    }
    if (was != begin)
      (begin ? this->mBeginCaptureEvent : this->mEndCaptureEvent).Notify();
  }

  T* mWritableSource;
};

} // namespace DataModel
} // namespace Corvel
