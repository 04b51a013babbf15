#pragma once
// Thread-safe input objects of the plug-in core: one capture object factory per DSP string, curve, surface
// or custom property. The value the DSP uses is an immutable, reference-counted item (MTRefCountItem):
// setting a value builds a new item on the setting thread, swaps it in under the outside lock (the core's
// input hand-off lock) and retires the replaced item. The audio thread takes the current item by raising
// its count and drops the previous one by lowering it; it never copies, allocates or frees.
//
//   SetValue/AdoptValue --new item--> current --replaced--> retired (count 2 while the DSP holds it)
//        --DSP drops it--> count 1 --collection--> deleted (on the owner thread, or any thread without one)
//
// Locks: the outside lock guards the current item and the changed flag (GetValue, the swap, ClearChanged,
// the core's hand-off). mRetiredLock guards the retired list and the owner fields; it is taken only after
// the outside lock has been released. Events fire outside both, on the calling thread.
//
// TMTRefCountCaptureObjectFactories builds one factory per input info of the DSP, all on one lock.

#include <atomic>
#include <cstring>
#include <type_traits>
#include <vector>

#include "Corvel/Containers/IVector.h"
#include "Corvel/Core/CAutoLock.h"
#include "Corvel/Core/CCharString.h"
#include "Corvel/Core/ILock.h"
#include "Corvel/Core/IRefCountItem.h"
#include "Corvel/Core/OwnedPtr.h"
#include "Corvel/Core/RefCountItem.h"
#include "Corvel/CoreUtilities/TDynamicCollection.h"
#include "Corvel/DataModel/Objects/CCurveInfo.h"
#include "Corvel/DataModel/Objects/CCustomPropertyInfo.h"
#include "Corvel/DataModel/Objects/CStringInfo.h"
#include "Corvel/DataModel/Objects/CSurfaceInfo.h"
#include "Corvel/DataModel/TICaptureObject.h"
#include "Corvel/System/CCriticalSection.h"
#include "Corvel/System/CMTEventProvider.h"
#include "Corvel/System/CThread.h"

namespace Corvel {
namespace Audio {
namespace Plugin {

namespace Private {

// Per kind: the item types, how an item is made from a copy or from a handed-over value, the no-change
// test and the default value of an info.
template <class V>
struct TMTRefCountTraits;

// Function and property kinds: V = X const&.
template <class X>
struct TMTRefCountTraits<X const&>
{
  typedef Core::IRefCountItem<X const&> Item;
  typedef Core::MTRefCountItem<X const&, Core::OwnedPtr<X>> CopyItem;
  typedef Core::MTRefCountItem<X const&, Core::OwnedPtr<X const>> AdoptItem;
  // What AdoptValue takes over.
  typedef X const* Owned;

  static Item* MakeCopy(X const& value) { return new CopyItem(value.Clone()); }
  static Item* MakeAdopted(Owned value) { return new AdoptItem(value); }
  static X const* AddressOf(X const& value) { return &value; }
  static X const* AddressOfOwned(Owned value) { return value; }
  // Curves and surfaces: only the very object counts as unchanged.
  static bool IsUnchanged(X const& value, X const& current) { return &value == &current; }
  static bool IsNull(Owned value) { return value == nullptr; }
};

// Custom property values compare by content.
template <>
inline bool TMTRefCountTraits<DataModel::Objects::IDynamicPropertyValue const&>::IsUnchanged(
    DataModel::Objects::IDynamicPropertyValue const& value, DataModel::Objects::IDynamicPropertyValue const& current)
{
  return value.IsEqual(current);
}

// Strings: V = char const*; the item holds a CCharString, whose text is never null.
template <>
struct TMTRefCountTraits<char const*>
{
  typedef Core::IRefCountItem<char const*> Item;
  typedef Core::MTRefCountItem<char const*, Core::CCharString> CopyItem;
  typedef CopyItem AdoptItem;
  typedef char* Owned;

  static Item* MakeCopy(char const* value) { return new CopyItem(value); }
  static Item* MakeAdopted(char* value) { return new AdoptItem(value, true); }
  static void const* AddressOf(char const* value) { return value; }
  static void const* AddressOfOwned(char* value) { return value; }
  // A null text differs from every current text (which is never null).
  static bool IsUnchanged(char const* value, char const* current)
  {
    return value != nullptr && current != nullptr && std::strcmp(value, current) == 0;
  }
  static bool IsNull(char* value) { return value == nullptr; }
};

// The value a new factory of a collection starts from.
inline char const* GetInfoDefault(DataModel::Objects::IConstStringInfo const& info)
{
  return info.GetDefaultValue();
}
inline DataModel::Objects::IDynamicPropertyValue const& GetInfoDefault(
    DataModel::Objects::IConstCustomPropertyInfo const& info)
{
  return info.GetDefaultValue();
}
inline Math::IFunction const& GetInfoDefault(DataModel::Objects::IConstCurveInfo const& info)
{
  return info.GetDefaultCurve();
}
inline Math::IBinaryFunction const& GetInfoDefault(DataModel::Objects::IConstSurfaceInfo const& info)
{
  return info.GetDefaultSurface();
}

// A copy of an item's value as handed out by GetValue: a clone, or a new text array.
template <class X>
X* CopyItemValue(X const& value)
{
  return value.Clone();
}
inline char* CopyItemValue(char const* value)
{
  const size_t size = std::strlen(value) + 1;
  char* copy = new char[size];
  std::memcpy(copy, value, size);
  return copy;
}

} // namespace Private

template <class V, class IInfo, class CInfo>
class TMTRefCountCaptureObjectFactory : public virtual DataModel::TICaptureObjectFactory<V, IInfo>,
                                        public virtual Core::ILock
{
public:
  typedef Private::TMTRefCountTraits<V> Traits;
  typedef typename Traits::Item Item;
  typedef typename Traits::Owned Owned;
  typedef typename Core::TIConstValueFactory<V>::Copy Copy;

  // No item, no lock, no owner, not capturing, changed set.
  TMTRefCountCaptureObjectFactory() : mCurrent(nullptr), mLock(nullptr), mOwnerThread(0), mOwnerSet(false),
                                      mCapturing(false), mChanged(true)
  {
  }

  // Takes the other's info, shares its current item, takes its lock and changed flag; events, listeners,
  // capture state, owner and retired items stay this factory's own.
  TMTRefCountCaptureObjectFactory& operator=(TMTRefCountCaptureObjectFactory const& other)
  {
    if (this == &other)
      return *this;
    mInfo = other.mInfo;
    Item* shared = other.mCurrent.load();
    if (shared != nullptr)
      shared->AddRef();
    Item* previous = mCurrent.exchange(shared);
    if (previous != nullptr)
      previous->Release();
    mLock = other.mLock;
    mChanged.store(other.mChanged.load());
    return *this;
  }

  TMTRefCountCaptureObjectFactory(TMTRefCountCaptureObjectFactory const&) = delete;

  // Releases the current item and every retired item; items the DSP still holds live on until it drops them.
  ~TMTRefCountCaptureObjectFactory() override
  {
    Item* current = mCurrent.exchange(nullptr);
    if (current != nullptr)
      current->Release();
    Core::CAutoLock retiredLock(mRetiredLock);
    for (Item* item : mRetired)
      item->Release();
    mRetired.clear();
  }

  Core::IEventProvider& GetValueChangedEvent() override { return mValueChangedEvent; }

  // A new copy of the current value, made under the outside lock; the caller owns it.
  // Requires: the factory holds a value (every factory of a collection does).
  Copy GetValue() const override
  {
    Core::CAutoLock lock(const_cast<TMTRefCountCaptureObjectFactory&>(*this));
    Item* current = mCurrent.load();
    return current != nullptr ? Private::CopyItemValue(current->GetValue()) : nullptr;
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

  // Installs a copy of value unless it equals the current one.
  void SetValue(V value) override { Set(value, Owned(), true); }

  // Installs value itself; the factory owns it from now on, also when it is refused as unchanged (it is
  // then deleted by a later collection). Adopting the object already held changes nothing. Null installs an empty text for strings and is ignored for the
  // object kinds, which always hold an object.
  void AdoptValue(Owned value)
  {
    if (Traits::IsNull(value))
    {
      if constexpr (std::is_same<Owned, char*>::value)
        Set(nullptr, nullptr, true);
      return;
    }
    Set(AsValue(value), value, false);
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
  // Requires: the outside lock is held; raise the item's count before releasing it.
  Item* GetCurrentItem() const { return mCurrent.load(std::memory_order_acquire); }
  bool IsChanged() const { return mChanged.load(); }
  void ClearChanged()
  {
    Core::CAutoLock lock(*this);
    mChanged.store(false);
  }
  // Only the calling thread deletes retired items from now on.
  void SetOwnerThread()
  {
    Core::CAutoLock lock(mRetiredLock);
    mOwnerThread = System::CThread::GetCurrentThreadId();
    mOwnerSet = true;
  }
  // Any thread may delete retired items again.
  void ClearOwnerThread()
  {
    Core::CAutoLock lock(mRetiredLock);
    mOwnerSet = false;
  }
  // Deletes the retired items that nobody but the list holds (nothing on a thread other than the owner).
  void CollectRetiredValues()
  {
    Core::CAutoLock lock(mRetiredLock);
    Collect();
  }
  // The number of retired items waiting (for tests and diagnostics).
  int GetRetiredCount() const
  {
    Core::CAutoLock lock(mRetiredLock);
    return static_cast<int>(mRetired.size());
  }

private:
  // The value of a handed-over object or text as the V the no-change test compares.
  static V AsValue(Owned value)
  {
    if constexpr (std::is_pointer<V>::value)
      return value;
    else
      return *value;
  }

  // One routine for both setters; copy: make a copy of value, otherwise take over owned (which is value).
  void Set(V value, Owned owned, bool copy)
  {
    bool unchanged = false;
    bool sameObject = false;
    {
      Core::CAutoLock lock(*this);
      Item* current = mCurrent.load();
      if (current != nullptr)
      {
        unchanged = Traits::IsUnchanged(value, current->GetValue());
        sameObject = Traits::AddressOf(current->GetValue()) == Traits::AddressOf(value);
      }
    }
    bool notify = false;
    if (!copy && sameObject)
    {
      // The held object itself: it stays current (values that never compare equal, such as hosted
      // plug-in slots, would otherwise be freed by the retirement of their own item).
      Core::CAutoLock retiredLock(mRetiredLock);
      Collect();
    }
    else if (!unchanged)
    {
      Item* item = copy ? Traits::MakeCopy(value) : Traits::MakeAdopted(owned);
      Item* previous;
      {
        Core::CAutoLock lock(*this);
        previous = mCurrent.exchange(item, std::memory_order_acq_rel);
        mChanged.store(true);
      }
      Core::CAutoLock retiredLock(mRetiredLock);
      if (previous != nullptr)
        mRetired.push_back(previous);
      notify = true;
      Collect();
    }
    else if (!copy)
    {
      // A refused value handed over is deleted by a later collection, never at once.
      Item* item = Traits::MakeAdopted(owned);
      Core::CAutoLock retiredLock(mRetiredLock);
      mRetired.push_back(item);
      Collect();
    }
    else
    {
      Core::CAutoLock retiredLock(mRetiredLock);
      Collect();
    }
    if (notify)
      mValueChangedEvent.Notify();
  }

  // Requires: mRetiredLock is held.
  void Collect()
  {
    if (mOwnerSet && !System::CThread::IsSameThread(System::CThread::GetCurrentThreadId(), mOwnerThread))
      return;
    size_t kept = 0;
    for (size_t i = 0; i < mRetired.size(); ++i)
    {
      Item* item = mRetired[i];
      if (item->GetRefCount() == 1)
        item->Release();
      else
        mRetired[kept++] = item;
    }
    mRetired.resize(kept);
  }

  std::atomic<Item*> mCurrent;
  Core::ILock* mLock;
  CInfo mInfo;
  mutable System::CCriticalSection mRetiredLock;
  std::vector<Item*> mRetired;              // guarded by mRetiredLock
  System::ThreadHandle mOwnerThread;        // guarded by mRetiredLock
  bool mOwnerSet;                           // guarded by mRetiredLock
  System::CMTEventProvider mValueChangedEvent;
  System::CMTEventProvider mBeginCaptureEvent;
  System::CMTEventProvider mEndCaptureEvent;
  std::atomic<bool> mCapturing;
  std::atomic<bool> mChanged;               // written under the outside lock
};

// One factory per info, all on one outside lock, each starting from its info's default value.
template <class V, class IInfo, class CInfo>
class TMTRefCountCaptureObjectFactories
    : public CoreUtilities::TDynamicCollection<TMTRefCountCaptureObjectFactory<V, IInfo, CInfo>,
                                               DataModel::TICaptureObjectFactory<V, IInfo>>
{
public:
  typedef TMTRefCountCaptureObjectFactory<V, IInfo, CInfo> Factory;
  typedef CoreUtilities::TDynamicCollection<Factory, DataModel::TICaptureObjectFactory<V, IInfo>> Base;

  TMTRefCountCaptureObjectFactories(Containers::IConstVector<IInfo> const& infos, Core::ILock* lock)
  {
    Base::SetSize(0, true);
    const int count = infos.GetCount();
    Base::SetSize(count, true);
    for (int i = 0; i < count; ++i)
    {
      Factory& factory = Base::GetElement(i);
      IInfo const& info = infos.GetItem(i);
      factory.SetInfo(info);
      factory.SetValue(Private::GetInfoDefault(info));
      factory.SetLock(lock);
    }
  }
  TMTRefCountCaptureObjectFactories(TMTRefCountCaptureObjectFactories const&) = delete;
  TMTRefCountCaptureObjectFactories& operator=(TMTRefCountCaptureObjectFactories const&) = delete;

  Factory& GetFactory(int index) { return Base::GetElement(index); }
  Factory const& GetFactory(int index) const { return Base::GetElement(index); }
};

// The four input kinds of the plug-in core.
typedef TMTRefCountCaptureObjectFactories<char const*, DataModel::Objects::IConstStringInfo,
                                          DataModel::Objects::CStringInfo>
    CMTInputStringFactories;
typedef TMTRefCountCaptureObjectFactories<Math::IFunction const&, DataModel::Objects::IConstCurveInfo,
                                          DataModel::Objects::CCurveInfo>
    CMTInputCurveFactories;
typedef TMTRefCountCaptureObjectFactories<Math::IBinaryFunction const&, DataModel::Objects::IConstSurfaceInfo,
                                          DataModel::Objects::CSurfaceInfo>
    CMTInputSurfaceFactories;
typedef TMTRefCountCaptureObjectFactories<DataModel::Objects::IDynamicPropertyValue const&,
                                          DataModel::Objects::IConstCustomPropertyInfo,
                                          DataModel::Objects::CCustomPropertyInfo>
    CMTInputCustomPropertyFactories;

} // namespace Plugin
} // namespace Audio
} // namespace Corvel
