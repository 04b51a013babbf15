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
//
// Factory form: built over a TIConstCaptureObjectFactory / TICaptureObjectFactory (the plug-in's
// thread-safe curves, surfaces, strings and custom properties, whose GetValue hands out a new copy), the
// proxy keeps no copy between changes: a tick that finds a reported change drops the cached copy and
// notifies, and the next read takes one new copy from the factory (a read finding a null copy asks again
// at the next read and sees an empty value meanwhile). SetValue writes the factory, keeps a copy of the
// written value and always notifies. Polling does not apply to this form.

#include <atomic>
#include <cstring>
#include <memory>
#include <type_traits>

#include "Corvel/Core/CCharString.h"
#include "Corvel/Core/CEventProvider.h"
#include "Corvel/Core/ILock.h"
#include "Corvel/DataModel/Objects/CaptureObjectTypes.h"
#include "Corvel/DataModel/Objects/CEmptyDynamicPropertyValue.h"
#include "Corvel/DataModel/TICaptureObject.h"
#include "Corvel/DataModel/TICaptureObjectProxy.h"
#include "Corvel/Math/CConstantFunction.h"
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

// The cached copy of the factory form: empty until a read takes a copy from the factory, emptied by the
// tick that applies a change. Its change event fires when a copy is taken or written (a text only when it
// differs) and when a held copy is dropped.
template <class X>
X const& EmptyFactoryValue();
template <>
inline Math::IFunction const& EmptyFactoryValue<Math::IFunction>()
{
  static Math::CConstantFunction const empty(0.0);
  return empty;
}
template <>
inline Math::IBinaryFunction const& EmptyFactoryValue<Math::IBinaryFunction>()
{
  static Math::CConstantBinaryFunction const empty(0.0);
  return empty;
}
template <>
inline Objects::IDynamicPropertyValue const& EmptyFactoryValue<Objects::IDynamicPropertyValue>()
{
  static Objects::CEmptyDynamicPropertyValue const empty;
  return empty;
}

template <class T>
class TFactoryCache;

template <class X>
class TFactoryCache<X const&>
{
public:
  Core::IEventProvider& GetChangedEvent() { return mEvent; }
  bool IsEmpty() const { return !mObject; }
  // The held copy; otherwise a new one from factory (an empty value when the factory has none).
  X const& Fetch(Core::TIConstValueFactory<X const&> const& factory)
  {
    if (mObject)
      return *mObject;
    X* const copy = factory.GetValue();
    if (copy == nullptr)
      return EmptyFactoryValue<X>();
    mObject.reset(copy);
    mEvent.Notify();
    return *mObject;
  }
  void Clear()
  {
    mObject.reset();
    mEvent.Notify();
  }
  void Assign(X const& value)
  {
    mObject.reset(value.Clone());
    mEvent.Notify();
  }

private:
  std::unique_ptr<X const> mObject;
  Core::CEventProvider mEvent;
};

template <>
class TFactoryCache<char const*>
{
public:
  ~TFactoryCache() { delete[] mText; }
  Core::IEventProvider& GetChangedEvent() { return mEvent; }
  bool IsEmpty() const { return mText == nullptr; }
  char const* Fetch(Core::TIConstValueFactory<char const*> const& factory)
  {
    if (mText != nullptr)
      return mText;
    mText = factory.GetValue();
    if (mText == nullptr)
      return "";
    mEvent.Notify();
    return mText;
  }
  void Clear()
  {
    if (mText == nullptr)
      return;
    delete[] mText;
    mText = nullptr;
    mEvent.Notify();
  }
  // Copies text and notifies only when it differs from the held one (null equals only null).
  void Assign(char const* text)
  {
    if (text == mText || (text != nullptr && mText != nullptr && std::strcmp(text, mText) == 0))
      return;
    char* const copy = Core::Private::DuplicateText(text);
    delete[] mText;
    mText = copy;
    mEvent.Notify();
  }

private:
  char* mText = nullptr;
  Core::CEventProvider mEvent;
};

// Parameters have no factory form; this keeps the shared template complete.
template <>
class TFactoryCache<double>
{
public:
  Core::IEventProvider& GetChangedEvent() { return mEvent; }
  bool IsEmpty() const { return !mFilled; }
  double Fetch(Core::TIConstValueFactory<double> const& factory)
  {
    if (!mFilled)
    {
      std::unique_ptr<double> copy(factory.GetValue());
      if (!copy)
        return 0.0;
      mValue = *copy;
      mFilled = true;
      mEvent.Notify();
    }
    return mValue;
  }
  void Clear()
  {
    mFilled = false;
    mEvent.Notify();
  }
  void Assign(double value)
  {
    mValue = value;
    mFilled = true;
    mEvent.Notify();
  }

private:
  double mValue = 0.0;
  bool mFilled = false;
  Core::CEventProvider mEvent;
};

} // namespace Private

template <class T, class Info>
class TConstCaptureObjectTimerProxy : public virtual TIConstCaptureObjectTimerProxy<TIConstCaptureObject<T, Info>>
{
public:
  typedef T ValueType;
  typedef TIConstCaptureObject<T, Info> SourceType;
  typedef TIConstCaptureObjectFactory<T, Info> FactoryType;

  static constexpr int kDefaultRefreshTimeMs = 50;
  // Shorter periods are raised to this one, the grain of the framework's timers.
  static constexpr int kShortestRefreshTimeMs = 10;

  // Copies the source's value and capture state, listens to the source and registers the tick on timer
  // (null: nothing ticks unless OnTimer is called). source must not be null. sourceLock: the lock that
  // the source's writers on other threads hold while they set it (null: the source itself when it is a
  // Core::ILock, otherwise no lock).
  TConstCaptureObjectTimerProxy(SourceType* source, System::ITimerProvider* timer, Core::ILock* sourceLock = nullptr);
  // The factory form: listens to source (not null), registers the tick on timer and starts with an empty
  // cache; source and timer must outlive the proxy.
  TConstCaptureObjectTimerProxy(FactoryType* source, System::ITimerProvider* timer);
  TConstCaptureObjectTimerProxy(TConstCaptureObjectTimerProxy const&) = delete;
  TConstCaptureObjectTimerProxy& operator=(TConstCaptureObjectTimerProxy const&) = delete;
  // Removes the listeners from the source and unregisters the tick.
  ~TConstCaptureObjectTimerProxy() override;

  Core::IEventProvider& GetValueChangedEvent() override { return mValueChangedEvent; }
  // The copy; an object or text stays valid until the next update or write.
  T GetValue() const override
  {
    if (mFactory != nullptr)
      return mFactoryCache.Fetch(*mFactory);
    return mCachedValue.Get();
  }
  Info const& GetInfo() const override { return mFactory != nullptr ? mFactory->GetInfo() : mSource->GetInfo(); }
  Info const& GetInfo() override { return mFactory != nullptr ? mFactory->GetInfo() : mSource->GetInfo(); }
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
  // Factory form: the cached copy's own change event, and whether the cache is empty.
  Core::IEventProvider& GetCacheChangedEvent() { return mFactoryCache.GetChangedEvent(); }
  bool IsCacheEmpty() const { return mFactoryCache.IsEmpty(); }

protected:
  Core::CEventProvider mValueChangedEvent;
  Core::CEventProvider mBeginCaptureEvent;
  Core::CEventProvider mEndCaptureEvent;
  std::atomic<bool> mCaptured;
  std::atomic<bool> mSourceCaptured;  // written by the source's capture listeners
  std::atomic<bool> mSourceChanged;   // written by the source's value listener
  Private::TProxyValueCopy<T> mCachedValue;
  SourceType* mSource;  // null in the factory form
  Core::ILock* mSourceLock;
  FactoryType* mFactory;  // null in the capture-object form
  mutable Private::TFactoryCache<T> mFactoryCache;

private:
  Core::IConstCapture& SourceCapture() const;
  Core::IEventProvider& SourceValueChangedEvent() const;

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
  // The factory form over a writable factory (a TICaptureObjectFactory of the kind).
  template <class F,
            class = typename std::enable_if<std::is_base_of<
                TICaptureObjectFactory<ValueType, typename Base::SourceType::InfoType>, F>::value>::type>
  TCaptureObjectTimerProxy(F* source, System::ITimerProvider* timer)
      : Base(static_cast<typename Base::FactoryType*>(source), timer), mWritableSource(nullptr),
        mWritableFactory(source)
  {
  }
  ~TCaptureObjectTimerProxy() override {}

  // The proxy's state first, then the source's BeginCapture; notifies when the proxy was not captured.
  void BeginCapture() override
  {
    const bool wasCaptured = this->mCaptured.exchange(true);
    WritableCapture().BeginCapture();
    if (!wasCaptured)
      this->mBeginCaptureEvent.Notify();
  }
  void EndCapture() override
  {
    const bool wasCaptured = this->mCaptured.exchange(false);
    WritableCapture().EndCapture();
    if (wasCaptured)
      this->mEndCaptureEvent.Notify();
  }
  // Writes the copy and the source; the source's own notification of this write is consumed, so the
  // next tick does not notify it again. Notifies at once when the value changed or a reported change was
  // pending; the factory form always notifies.
  void SetValue(ValueType value) override
  {
    if (mWritableFactory != nullptr)
    {
      mWritableFactory->SetValue(value);
      this->mFactoryCache.Assign(value);
      this->mSourceChanged.store(false);
      this->mValueChangedEvent.Notify();
      return;
    }
    const bool pending = this->mSourceChanged.load();
    bool differs = false;
    if (!mReadsBack)
      differs = this->mCachedValue.Assign(value);
    {
      Private::COptionalAutoLock lock(this->mSourceLock);
      mWritableSource->SetValue(value);
      if (mReadsBack)
        differs = this->mCachedValue.Assign(mWritableSource->GetValue());
    }
    this->mSourceChanged.store(false);
    if (differs || pending)
      this->mValueChangedEvent.Notify();
  }

  // For a source that keeps another value than the one written (one that bounds it) and sets it at once:
  // a write keeps the value read back from the source, not the one written.
  void SetReadsBackWrites(bool on) { mReadsBack = on; }

protected:
  typedef TICaptureObjectFactory<ValueType, typename Base::SourceType::InfoType> WritableFactoryType;

  // The source's capture side, under the source lock in the capture-object form.
  class CLockedCapture
  {
  public:
    CLockedCapture(Core::ICapture& capture, Core::ILock* lock) : mCapture(capture), mLock(lock) {}
    void BeginCapture()
    {
      Private::COptionalAutoLock lock(mLock);
      mCapture.BeginCapture();
    }
    void EndCapture()
    {
      Private::COptionalAutoLock lock(mLock);
      mCapture.EndCapture();
    }

  private:
    Core::ICapture& mCapture;
    Core::ILock* mLock;
  };
  CLockedCapture WritableCapture()
  {
    if (mWritableFactory != nullptr)
      return CLockedCapture(*mWritableFactory, nullptr);
    return CLockedCapture(*mWritableSource, this->mSourceLock);
  }

  W* mWritableSource;  // null in the factory form
  WritableFactoryType* mWritableFactory = nullptr;
  bool mReadsBack = false;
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
