#pragma once
// Timer proxies: a capture object of the reading thread (the editor's GUI thread) that presents a source
// changed on another thread (the audio thread, a host thread). The source's own notifications only set
// flags, which is cheap and safe on any thread; a timer on the reading thread then reads the source,
// keeps a copy of its value and fires the proxy's own events there, at most once per refresh period
// (50 ms by default) however often the source changes.
//
// One tick publishes, in this order, the begin of a gesture, the value and the end of a gesture; a
// gesture that began and ended between two ticks is not seen. In flag mode (the default) the source is
// read only after it reported a change, and each reported change gives one notification; in polling mode
// it is read on every tick and only a real change notifies. Paused proxies do nothing on their ticks;
// EnableUpdate (false) freezes the copy while the capture state is still mirrored.
//
// TConstCaptureObjectTimerProxy<T, Info> is the read-only proxy and TCaptureObjectTimerProxy<Base, W> adds
// the writes, which go straight to the source and notify at once. Instances exist for the five object
// kinds; the parameter classes are CConstCaptureParamTimerProxy and CCaptureParamTimerProxy. Curves and
// surfaces are copied as clones and cannot be compared, so every read of one counts as a change; texts
// and custom-property values are compared.
//
// Threads: the source's listeners run on the thread that changes the source and only write atomic flags.
// Everything else runs on the timer provider's thread, where the proxy is also created and destroyed.
// The source is read and written there under its source lock: the lock given to the constructor, which
// must be the lock that every other writer of the source holds while it sets the value, or else the
// source itself when it is a Core::ILock (a thread-safe source whose setter takes its own lock). Without
// either, the source is used unlocked and must not be changed on another thread: a curve, surface or
// custom-property value read by reference while another thread replaces it would be read after it was
// freed. UpdateValue and EnableUpdate take the update lock, and value notifications run with it held.
// The source (and its lock) must outlive the proxy.

#include <atomic>
#include <cstring>
#include <memory>

#include "Corvel/Core/CCharString.h"
#include "Corvel/Core/CEventProvider.h"
#include "Corvel/Core/ILock.h"
#include "Corvel/DataModel/Objects/CaptureObjectTypes.h"
#include "Corvel/DataModel/TICaptureObjectProxy.h"
#include "Corvel/System/CCriticalSection.h"
#include "Corvel/System/ITimerProvider.h"

namespace Corvel {
namespace DataModel {

namespace Private {

// The proxy's copy of a source value. Assign stores a copy and returns whether it differs from the
// previous one.
template <class T>
class TProxyValueCopy;

template <>
class TProxyValueCopy<double>
{
public:
  TProxyValueCopy() : mValue(0.0) {}
  explicit TProxyValueCopy(double value) : mValue(value) {}
  double Get() const { return mValue; }
  bool Assign(double value)
  {
    const bool differs = value != mValue;
    mValue = value;
    return differs;
  }

private:
  double mValue;
};

template <>
class TProxyValueCopy<char const*>
{
public:
  TProxyValueCopy() : mText("") {}
  explicit TProxyValueCopy(char const* text) : mText(text != nullptr ? text : "") {}
  char const* Get() const { return mText.GetText(); }
  bool Assign(char const* text)
  {
    if (text == nullptr)
      text = "";
    if (std::strcmp(text, mText.GetText()) == 0)
      return false;
    mText = text;
    return true;
  }

private:
  Core::CCharString mText;
};

// Function objects: a clone; they cannot be compared, so every copy counts as a change. Default
// constructed, there is no clone until the first Assign.
template <class F>
class TProxyFunctionCopy
{
public:
  TProxyFunctionCopy() = default;
  explicit TProxyFunctionCopy(F const& function) : mFunction(function.Clone()) {}
  F const& Get() const { return *mFunction; }
  bool Assign(F const& function)
  {
    mFunction.reset(function.Clone());
    return true;
  }

private:
  std::unique_ptr<F> mFunction;
};

template <>
class TProxyValueCopy<Math::IFunction const&> : public TProxyFunctionCopy<Math::IFunction>
{
public:
  using TProxyFunctionCopy<Math::IFunction>::TProxyFunctionCopy;
};

template <>
class TProxyValueCopy<Math::IBinaryFunction const&> : public TProxyFunctionCopy<Math::IBinaryFunction>
{
public:
  using TProxyFunctionCopy<Math::IBinaryFunction>::TProxyFunctionCopy;
};

template <>
class TProxyValueCopy<Objects::IDynamicPropertyValue const&>
{
public:
  TProxyValueCopy() = default;
  explicit TProxyValueCopy(Objects::IDynamicPropertyValue const& value) : mValue(value.Clone()) {}
  Objects::IDynamicPropertyValue const& Get() const { return *mValue; }
  bool Assign(Objects::IDynamicPropertyValue const& value)
  {
    if (mValue && mValue->IsEqual(value))
      return false;
    mValue.reset(value.Clone());
    return true;
  }

private:
  std::unique_ptr<Objects::IDynamicPropertyValue> mValue;
};

// Holds lock, when there is one, for its lifetime.
class COptionalAutoLock
{
public:
  explicit COptionalAutoLock(Core::ILock* lock) : mLock(lock)
  {
    if (mLock != nullptr)
      mLock->Lock();
  }
  ~COptionalAutoLock()
  {
    if (mLock != nullptr)
      mLock->Unlock();
  }
  COptionalAutoLock(COptionalAutoLock const&) = delete;
  COptionalAutoLock& operator=(COptionalAutoLock const&) = delete;

private:
  Core::ILock* const mLock;
};

} // namespace Private

template <class T, class Info>
class TConstCaptureObjectTimerProxy : public virtual TIConstCaptureObjectTimerProxy<TIConstCaptureObject<T, Info>>
{
public:
  typedef T ValueType;
  typedef TIConstCaptureObject<T, Info> SourceType;

  static constexpr int kDefaultRefreshTimeMs = 50;
  // Shorter periods are raised to this one, the grain of the framework's timers.
  static constexpr int kShortestRefreshTimeMs = 10;

  // Copies the source's value and capture state, listens to the source and registers the tick on timer
  // (null: nothing ticks unless OnTimer is called). source must not be null. sourceLock: the lock that
  // the source's writers on other threads hold while they set it (null: the source itself when it is a
  // Core::ILock, otherwise no lock).
  TConstCaptureObjectTimerProxy(SourceType* source, System::ITimerProvider* timer, Core::ILock* sourceLock = nullptr);
  TConstCaptureObjectTimerProxy(TConstCaptureObjectTimerProxy const&) = delete;
  TConstCaptureObjectTimerProxy& operator=(TConstCaptureObjectTimerProxy const&) = delete;
  // Removes the listeners from the source and unregisters the tick.
  ~TConstCaptureObjectTimerProxy() override;

  Core::IEventProvider& GetValueChangedEvent() override { return mValueChangedEvent; }
  // The copy; an object or text stays valid until the next update or write.
  T GetValue() const override { return mCachedValue.Get(); }
  Info const& GetInfo() const override { return mSource->GetInfo(); }
  Info const& GetInfo() override { return mSource->GetInfo(); }
  Core::IEventProvider& GetBeginCaptureEvent() override { return mBeginCaptureEvent; }
  Core::IEventProvider& GetEndCaptureEvent() override { return mEndCaptureEvent; }
  // The capture state as last published.
  bool IsCaptured() const override { return mCaptured.load(); }
  // Registers the tick with ms (at least kShortestRefreshTimeMs).
  void SetRefreshTime(int ms) override;
  int GetRefreshTime() override { return mRefreshTime; }
  // Under the update lock: reads the source (under the source lock) when it reported a change (or in
  // polling mode) and updates are enabled, and notifies (flag mode: always; polling mode: only a real
  // change).
  void UpdateValue() override;
  void EnableUpdate(bool enable) override;
  // The tick: mirrors the begin of a gesture, updates the value, mirrors the end of a gesture.
  virtual void OnTimer();

  void SetPaused(bool paused) { mRunning.store(!paused); }
  bool IsPaused() const { return !mRunning.load(); }
  void SetPolling(bool polling) { mPolling.store(polling); }
  // The lock taken around every use of the source's value; null when there is none.
  Core::ILock* GetSourceLock() const { return mSourceLock; }

protected:
  Core::CEventProvider mValueChangedEvent;
  Core::CEventProvider mBeginCaptureEvent;
  Core::CEventProvider mEndCaptureEvent;
  std::atomic<bool> mCaptured;
  std::atomic<bool> mSourceCaptured;  // written by the source's capture listeners
  std::atomic<bool> mSourceChanged;   // written by the source's value listener
  Private::TProxyValueCopy<T> mCachedValue;
  SourceType* mSource;
  Core::ILock* mSourceLock;

private:
  void OnSourceValueChanged() { mSourceChanged.store(true); }
  void OnSourceBeginCapture() { mSourceCaptured.store(true); }
  void OnSourceEndCapture() { mSourceCaptured.store(false); }

  System::ITimerProvider* mTimer;
  Core::ICommand* mValueListener;
  Core::ICommand* mTickCommand;
  Core::ICommand* mBeginListener;
  Core::ICommand* mEndListener;
  std::atomic<bool> mRunning;
  int mRefreshTime;
  System::CCriticalSection mUpdateLock;
  bool mUpdatesEnabled;  // guarded by mUpdateLock
  std::atomic<bool> mPolling;
};

// The writable proxy over the read-only proxy Base, W being the writable interface of the source.
template <class Base, class W>
class TCaptureObjectTimerProxy : public Base,
                                 public virtual TICaptureObjectTimerProxy<typename Base::SourceType, W>
{
public:
  typedef typename Base::ValueType ValueType;

  // source must not be null; sourceLock as for the read-only proxy. Writes to the source take that lock.
  TCaptureObjectTimerProxy(W* source, System::ITimerProvider* timer, Core::ILock* sourceLock = nullptr)
      : Base(source, timer, sourceLock), mWritableSource(source)
  {
  }
  ~TCaptureObjectTimerProxy() override {}

  // The proxy's state first, then the source's BeginCapture; notifies when the proxy was not captured.
  void BeginCapture() override
  {
    const bool wasCaptured = this->mCaptured.exchange(true);
    {
      Private::COptionalAutoLock lock(this->mSourceLock);
      mWritableSource->BeginCapture();
    }
    if (!wasCaptured)
      this->mBeginCaptureEvent.Notify();
  }
  void EndCapture() override
  {
    const bool wasCaptured = this->mCaptured.exchange(false);
    {
      Private::COptionalAutoLock lock(this->mSourceLock);
      mWritableSource->EndCapture();
    }
    if (wasCaptured)
      this->mEndCaptureEvent.Notify();
  }
  // Writes the copy and the source; the source's own notification of this write is consumed, so the
  // next tick does not notify it again. Notifies at once when the value changed or a reported change was
  // pending.
  void SetValue(ValueType value) override
  {
    const bool pending = this->mSourceChanged.load();
    const bool differs = this->mCachedValue.Assign(value);
    {
      Private::COptionalAutoLock lock(this->mSourceLock);
      mWritableSource->SetValue(value);
    }
    this->mSourceChanged.store(false);
    if (differs || pending)
      this->mValueChangedEvent.Notify();
  }

protected:
  W* mWritableSource;
};

extern template class TConstCaptureObjectTimerProxy<double, Objects::IConstParamInfo>;
extern template class TConstCaptureObjectTimerProxy<Math::IFunction const&, Objects::IConstCurveInfo>;
extern template class TConstCaptureObjectTimerProxy<Math::IBinaryFunction const&, Objects::IConstSurfaceInfo>;
extern template class TConstCaptureObjectTimerProxy<char const*, Objects::IConstStringInfo>;
extern template class TConstCaptureObjectTimerProxy<Objects::IDynamicPropertyValue const&,
                                                    Objects::IConstCustomPropertyInfo>;

namespace Objects {

// The timer proxies of the curve, surface, string and custom-property kinds (the parameter ones are in
// CCaptureParamTimerProxy.h).
typedef TConstCaptureObjectTimerProxy<Math::IFunction const&, IConstCurveInfo> CConstCaptureCurveTimerProxy;
typedef TCaptureObjectTimerProxy<CConstCaptureCurveTimerProxy, ICaptureCurve> CCaptureCurveTimerProxy;
typedef TConstCaptureObjectTimerProxy<Math::IBinaryFunction const&, IConstSurfaceInfo> CConstCaptureSurfaceTimerProxy;
typedef TCaptureObjectTimerProxy<CConstCaptureSurfaceTimerProxy, ICaptureSurface> CCaptureSurfaceTimerProxy;
typedef TConstCaptureObjectTimerProxy<char const*, IConstStringInfo> CConstCaptureStringTimerProxy;
typedef TCaptureObjectTimerProxy<CConstCaptureStringTimerProxy, ICaptureString> CCaptureStringTimerProxy;
typedef TConstCaptureObjectTimerProxy<IDynamicPropertyValue const&, IConstCustomPropertyInfo>
    CConstCaptureCustomPropertyTimerProxy;
typedef TCaptureObjectTimerProxy<CConstCaptureCustomPropertyTimerProxy, ICaptureCustomProperty>
    CCaptureCustomPropertyTimerProxy;

} // namespace Objects
} // namespace DataModel
} // namespace Corvel
