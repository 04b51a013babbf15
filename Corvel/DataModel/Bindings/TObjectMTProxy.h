#pragma once
// Multi-thread object proxies: a curve, surface or custom property that lives on one thread (the source
// side) seen as an object of the same kind on another thread (the user side), through clones of its value.
//
// Every source change is cloned on the source thread (outside the locks) into the pending value; at most
// one update is queued on the user side's invoker at a time and delivers the newest clone (values are not
// compared). Without a user-side invoker (pull mode) GetValue and IsCaptured catch up first. A write on the
// user side replaces the user's clone at once and runs the source's SetValue on the source thread while
// the user thread waits; it fires nothing itself: the update that the source's change posts does, with a
// clone of what the source then holds. A write that the source side refuses (its thread has ended) puts
// the previous clone back. Capture states, EnableUpdate, lifetime and threads are as for the value proxies
// (TCaptureValueMTProxy.h). GetValue's reference stays valid until the next update or write.

#include <atomic>
#include <memory>

#include "Corvel/Core/CAutoLock.h"
#include "Corvel/Core/CEventProvider.h"
#include "Corvel/Core/TCommand.h"
#include "Corvel/DataModel/Bindings/MTProxySupport.h"
#include "Corvel/DataModel/TCaptureObjectTimerProxy.h"
#include "Corvel/DataModel/TICaptureObjectProxy.h"
#include "Corvel/System/CCriticalSection.h"
#include "Corvel/System/IThreadInvoker.h"

namespace Corvel {
namespace DataModel {

template <class TConst, class TInfo, class TValue>
class TConstObjectMTProxy : public virtual TIConstCaptureObjectProxy<TConst>, protected MTProxyDetail::IQueuedWork
{
public:
  TConstObjectMTProxy(TConst* source, System::IThreadInvoker* userInvoker, System::IThreadInvoker* sourceInvoker)
      : mUserInvoker(userInvoker),
        mSourceInvoker(sourceInvoker),
        mCaptured(false),
        mPendingCaptured(false),
        mSource(source),
        mUpdatesEnabled(true),
        mToken(std::make_shared<MTProxyDetail::CLiveness>(static_cast<MTProxyDetail::IQueuedWork*>(this)))
  {
    MTProxyDetail::InvokeOn(mSourceInvoker, [this] { ConnectSource(); });
    // Never null, also when the source side refused to connect.
    if (!mCurrent)
      mCurrent.reset(Private::EmptyFactoryValue<TValue>().Clone());
    if (mCaptured.load())
      mBeginCaptureEvent.Notify();
  }
  ~TConstObjectMTProxy() override
  {
    mToken->Revoke();
    MTProxyDetail::InvokeOn(mSourceInvoker, [this] { DisconnectSource(); });
    Core::CAutoLock lock(mPendingLock);
    mPending.reset();
  }
  TConstObjectMTProxy(TConstObjectMTProxy const&) = delete;
  TConstObjectMTProxy& operator=(TConstObjectMTProxy const&) = delete;

  Core::IEventProvider& GetValueChangedEvent() override { return mValueChangedEvent; }
  Core::IEventProvider& GetBeginCaptureEvent() override { return mBeginCaptureEvent; }
  Core::IEventProvider& GetEndCaptureEvent() override { return mEndCaptureEvent; }
  TValue const& GetValue() const override
  {
    if (mUserInvoker == nullptr)
      const_cast<TConstObjectMTProxy*>(this)->UpdateValue();
    return *mCurrent;
  }
  TInfo const& GetInfo() const override { return mSource->GetInfo(); }
  TInfo const& GetInfo() override { return mSource->GetInfo(); }
  bool IsCaptured() const override
  {
    if (mUserInvoker == nullptr)
      const_cast<TConstObjectMTProxy*>(this)->ApplyCaptureState();
    return mCaptured.load();
  }
  // Counts as the run of the queued update; applies the pending clone when there is one and notifies.
  void UpdateValue() override
  {
    Core::CAutoLock lock(mUpdateLock);
    std::unique_ptr<TValue const> next;
    {
      Core::CAutoLock pendingLock(mPendingLock);
      mUpdateQueued = false;
      if (!mUpdatesEnabled || !mPending)
        return;
      next = std::move(mPending);
    }
    mCurrent = std::move(next);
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
  System::CCriticalSection mPendingLock;
  std::unique_ptr<TValue const> mCurrent;  // user thread
  std::unique_ptr<TValue const> mPending;  // guarded by mPendingLock
  bool mUpdateQueued = false;              // guarded by mPendingLock
  std::atomic<bool> mCaptured;
  std::atomic<bool> mPendingCaptured;
  TConst* mSource;

private:
  void ConnectSource()
  {
    mBeginListener.reset(new Core::TCommand<TConstObjectMTProxy>(this, &TConstObjectMTProxy::OnSourceBeginCapture));
    mEndListener.reset(new Core::TCommand<TConstObjectMTProxy>(this, &TConstObjectMTProxy::OnSourceEndCapture));
    mValueListener.reset(new Core::TCommand<TConstObjectMTProxy>(this, &TConstObjectMTProxy::OnSourceValueChanged));
    mSource->GetBeginCaptureEvent().AddListener(mBeginListener.get());
    mSource->GetEndCaptureEvent().AddListener(mEndListener.get());
    mSource->GetValueChangedEvent().AddListener(mValueListener.get());
    mCurrent.reset(mSource->GetValue().Clone());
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
    std::unique_ptr<TValue const> clone(mSource->GetValue().Clone());
    std::unique_ptr<TValue const> dropped;
    {
      Core::CAutoLock lock(mPendingLock);
      dropped = std::move(mPending);
      mPending = std::move(clone);
      if (mUpdateQueued || mUserInvoker == nullptr)
        return;
      mUpdateQueued = true;
    }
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

template <class T, class TConst, class TInfo, class TValue>
class TObjectMTProxy : public virtual TICaptureObjectProxy<TConst, T>, public TConstObjectMTProxy<TConst, TInfo, TValue>
{
  typedef TConstObjectMTProxy<TConst, TInfo, TValue> Base;

public:
  TObjectMTProxy(T* source, System::IThreadInvoker* userInvoker, System::IThreadInvoker* sourceInvoker)
      : Base(source, userInvoker, sourceInvoker), mWritableSource(source)
  {
  }
  ~TObjectMTProxy() override {}

  // The user's clone becomes a clone of value at once; the source's SetValue runs on the source thread.
  void SetValue(TValue const& value) override
  {
    std::unique_ptr<TValue const> previous(std::move(this->mCurrent));
    this->mCurrent.reset(value.Clone());
    T* const source = mWritableSource;
    TValue const* const argument = &value;
    if (!MTProxyDetail::InvokeOn(this->mSourceInvoker, [source, argument] { source->SetValue(*argument); }))
      this->mCurrent = std::move(previous);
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
