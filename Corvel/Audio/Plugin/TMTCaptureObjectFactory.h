#pragma once
// Thread-safe output objects of the plug-in core: one copying capture object factory per DSP output string,
// curve, surface or custom property. The factory refers to the DSP's own output object, which the DSP
// updates in place while the core holds the output lock; a reader never sees that object, GetValue hands
// out a copy made under the same lock. The changed flag and the value-changed event tell readers when to
// copy again:
//
//   publisher: output lock -> DSP updates -> SetValueReference (dirty outputs) -> unlock
//              -> for every changed factory: ClearChanged, fire value-changed (outside the lock)
//   reader:    value-changed -> GetValue (copies under the output lock)
//
// TConstMTCaptureObjectFactories builds one factory per output info, all on one lock, and shows them
// through the read-only interface.

#include <atomic>
#include <cstring>
#include <type_traits>

#include "Corvel/Containers/IVector.h"
#include "Corvel/Core/CAutoLock.h"
#include "Corvel/Core/CEventProvider.h"
#include "Corvel/Core/ILock.h"
#include "Corvel/CoreUtilities/TDynamicCollection.h"
#include "Corvel/DataModel/Objects/CCurveInfo.h"
#include "Corvel/DataModel/Objects/CCustomPropertyInfo.h"
#include "Corvel/DataModel/Objects/CStringInfo.h"
#include "Corvel/DataModel/Objects/CSurfaceInfo.h"
#include "Corvel/DataModel/TICaptureObject.h"
#include "Corvel/System/CMTEventProvider.h"

namespace Corvel {
namespace Audio {
namespace Plugin {

namespace Private {

// The value holder of a copying factory: an owned copy or a reference to an outside object, with a
// single-thread change event that the factory fires but never exposes.
template <class V>
class TMTValueHolder;

template <class X>
class TMTValueHolder<X const&>
{
public:
  TMTValueHolder() : mObject(nullptr), mOwned(false) {}
  ~TMTValueHolder() { Drop(nullptr); }
  TMTValueHolder(TMTValueHolder const&) = delete;
  TMTValueHolder& operator=(TMTValueHolder const&) = delete;

  X const* Get() const { return mObject; }
  // A clone of the held object; null when none.
  X* Copy() const { return mObject != nullptr ? mObject->Clone() : nullptr; }
  // Keeps an owned clone; always notifies.
  void SetValue(X const& value)
  {
    X const* clone = value.Clone();
    Drop(clone);
    mObject = clone;
    mOwned = true;
    mEvent.Notify();
  }
  // Refers to value without owning it; always notifies.
  void SetReference(X const& value)
  {
    Drop(&value);
    mObject = &value;
    mOwned = false;
    mEvent.Notify();
  }

private:
  // Deletes an owned object unless it is next.
  void Drop(X const* next)
  {
    if (mOwned && mObject != next)
      delete mObject;
    mObject = nullptr;
    mOwned = false;
  }

  X const* mObject;
  bool mOwned;
  Core::CEventProvider mEvent;
};

template <>
class TMTValueHolder<char const*>
{
public:
  TMTValueHolder() : mText(nullptr), mOwned(false) {}
  ~TMTValueHolder()
  {
    if (mOwned)
      delete[] mText;
  }
  TMTValueHolder(TMTValueHolder const&) = delete;
  TMTValueHolder& operator=(TMTValueHolder const&) = delete;

  char const* Get() const { return mText; }
  // A new array copy of the text; null when the held text is null.
  char* Copy() const
  {
    if (mText == nullptr)
      return nullptr;
    const size_t size = std::strlen(mText) + 1;
    char* copy = new char[size];
    std::memcpy(copy, mText, size);
    return copy;
  }
  // Keeps an owned copy when the text differs (null differs from every text); notifies only then.
  void SetValue(char const* text)
  {
    if (Equal(text, mText))
      return;
    char* copy = nullptr;
    if (text != nullptr)
    {
      const size_t size = std::strlen(text) + 1;
      copy = new char[size];
      std::memcpy(copy, text, size);
    }
    if (mOwned)
      delete[] mText;
    mText = copy;
    mOwned = true;
    mEvent.Notify();
  }
  // Refers to text; notifies when the previous text was not owned or differs.
  void SetReference(char const* text)
  {
    const bool notify = !mOwned || !Equal(text, mText);
    if (mOwned && mText != text)
      delete[] mText;
    mText = text;
    mOwned = false;
    if (notify)
      mEvent.Notify();
  }

private:
  static bool Equal(char const* a, char const* b)
  {
    return a != nullptr && b != nullptr && std::strcmp(a, b) == 0;
  }

  char const* mText;
  bool mOwned;
  Core::CEventProvider mEvent;
};

} // namespace Private

template <class V, class IInfo, class CInfo>
class TMTCaptureObjectFactory : public virtual DataModel::TICaptureObjectFactory<V, IInfo>,
                                public virtual Core::ILock
{
public:
  typedef typename Core::TIConstValueFactory<V>::Copy Copy;

  // Empty, not capturing, changed set, no lock.
  TMTCaptureObjectFactory() : mLock(nullptr), mCapturing(false), mChanged(true) {}
  TMTCaptureObjectFactory(TMTCaptureObjectFactory const&) = delete;

  // Takes the other's info, an owned copy of its value, its lock and changed flag; events, listeners and
  // capture state stay this factory's own.
  TMTCaptureObjectFactory& operator=(TMTCaptureObjectFactory const& other)
  {
    if (this == &other)
      return *this;
    mInfo = other.mInfo;
    if (other.mHolder.Get() != nullptr)
    {
      if constexpr (std::is_pointer<V>::value)
        mHolder.SetValue(other.mHolder.Get());
      else
        mHolder.SetValue(*other.mHolder.Get());
    }
    mLock = other.mLock;
    mChanged.store(other.mChanged.load());
    return *this;
  }

  ~TMTCaptureObjectFactory() override {}

  Core::IEventProvider& GetValueChangedEvent() override { return mValueChangedEvent; }

  // A copy of the referenced or owned value made under the outside lock (null for a null text or when
  // the factory refers to nothing).
  Copy GetValue() const override
  {
    Core::CAutoLock lock(const_cast<TMTCaptureObjectFactory&>(*this));
    return mHolder.Copy();
  }

  IInfo const& GetInfo() const override { return mInfo; }
  IInfo const& GetInfo() override { return mInfo; }

  void Lock() override
  {
    if (mLock != nullptr)
      mLock->Lock();
  }
  void Unlock() override
  {
    if (mLock != nullptr)
      mLock->Unlock();
  }

  // Stores an owned copy under the lock, sets changed and fires the value-changed event, also when an
  // equal text copied nothing.
  void SetValue(V value) override
  {
    {
      Core::CAutoLock lock(*this);
      mHolder.SetValue(value);
      mChanged.store(true);
    }
    mValueChangedEvent.Notify();
  }

  void BeginCapture() override
  {
    if (mCapturing.exchange(true))
      return;
    mBeginCaptureEvent.Notify();
  }
  void EndCapture() override
  {
    if (!mCapturing.exchange(false))
      return;
    mEndCaptureEvent.Notify();
  }
  bool IsCaptured() const override { return mCapturing.load(); }
  Core::IEventProvider& GetBeginCaptureEvent() override { return mBeginCaptureEvent; }
  Core::IEventProvider& GetEndCaptureEvent() override { return mEndCaptureEvent; }

  // Owner's operations.

  void SetLock(Core::ILock* lock) { mLock = lock; }
  // Requires: no other thread uses the factory yet.
  void SetInfo(IInfo const& info) { mInfo = info; }
  // Refers to value (the DSP's output object) without copying it, and sets changed; no factory event.
  // Requires: the outside lock is held.
  void SetValueReference(V value)
  {
    mHolder.SetReference(value);
    mChanged.store(true);
  }
  bool IsChanged() const { return mChanged.load(); }
  void ClearChanged()
  {
    Core::CAutoLock lock(*this);
    mChanged.store(false);
  }
  // Fires the value-changed event (the publisher does, after ClearChanged, outside the lock).
  void NotifyValueChanged() { mValueChangedEvent.Notify(); }

private:
  Private::TMTValueHolder<V> mHolder;  // guarded by the outside lock
  Core::ILock* mLock;
  CInfo mInfo;
  System::CMTEventProvider mValueChangedEvent;
  System::CMTEventProvider mBeginCaptureEvent;
  System::CMTEventProvider mEndCaptureEvent;
  std::atomic<bool> mCapturing;
  std::atomic<bool> mChanged;
};

// One factory per output info referring to the matching DSP output object, all on one lock, shown read-only.
template <class V, class IInfo, class CInfo>
class TConstMTCaptureObjectFactories
    : public CoreUtilities::TDynamicCollection<TMTCaptureObjectFactory<V, IInfo, CInfo>,
                                               DataModel::TIConstCaptureObjectFactory<V, IInfo>>
{
public:
  typedef TMTCaptureObjectFactory<V, IInfo, CInfo> Factory;
  typedef CoreUtilities::TDynamicCollection<Factory, DataModel::TIConstCaptureObjectFactory<V, IInfo>> Base;

  // values[i] is the DSP's output object for infos[i]; both must outlive the collection's reads.
  TConstMTCaptureObjectFactories(Containers::IConstVector<IInfo> const& infos,
                                 Containers::IConstVector<V> const& values, Core::ILock* lock)
  {
    Base::SetSize(0, true);
    const int count = infos.GetCount();
    Base::SetSize(count, true);
    for (int i = 0; i < count; ++i)
    {
      Factory& factory = Base::GetElement(i);
      factory.SetInfo(infos.GetItem(i));
      if (i < values.GetCount())
        factory.SetValueReference(values.GetItem(i));
      factory.SetLock(lock);
    }
  }
  TConstMTCaptureObjectFactories(TConstMTCaptureObjectFactories const&) = delete;
  TConstMTCaptureObjectFactories& operator=(TConstMTCaptureObjectFactories const&) = delete;

  Factory& GetFactory(int index) { return Base::GetElement(index); }
  Factory const& GetFactory(int index) const { return Base::GetElement(index); }
};

// The four output kinds of the plug-in core.
typedef TConstMTCaptureObjectFactories<char const*, DataModel::Objects::IConstStringInfo,
                                       DataModel::Objects::CStringInfo>
    CMTOutputStringFactories;
typedef TConstMTCaptureObjectFactories<Math::IFunction const&, DataModel::Objects::IConstCurveInfo,
                                       DataModel::Objects::CCurveInfo>
    CMTOutputCurveFactories;
typedef TConstMTCaptureObjectFactories<Math::IBinaryFunction const&, DataModel::Objects::IConstSurfaceInfo,
                                       DataModel::Objects::CSurfaceInfo>
    CMTOutputSurfaceFactories;
typedef TConstMTCaptureObjectFactories<DataModel::Objects::IDynamicPropertyValue const&,
                                       DataModel::Objects::IConstCustomPropertyInfo,
                                       DataModel::Objects::CCustomPropertyInfo>
    CMTOutputCustomPropertyFactories;

} // namespace Plugin
} // namespace Audio
} // namespace Corvel
