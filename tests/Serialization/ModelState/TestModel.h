/*
 * Builds small models in memory for the tests: an object is put into a dictionary or group under a
 * name, found by that name, and then asked through GetMember for the interface a caller wants. The
 * constructors of the model objects register the identifiers they answer, so whether an object
 * counts as writable is decided once, when it is built. Ownership is kept per dictionary entry,
 * and an object added as borrowed must be deleted elsewhere. Iterators read the dictionary's live
 * entries and start out done, so First or Last has to be called before the first access.
 */
#pragma once
// Test doubles of a skin model's objects and dictionaries: each model object is a dynamic object that
// answers the identifiers of its kind's interfaces with itself (read-only objects only the read-only
// identifier), over the data model's real capture objects; a dictionary keeps its objects in insertion
// order and can refuse to give iterators; collections can refuse counts and react to count changes.

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Corvel/AppEngine/ICollection.h"
#include "Corvel/AppEngine/IObjectsGroup.h"
#include "Corvel/Core/CEventProvider.h"
#include "Corvel/Core/TArgEventProvider.h"
#include "Corvel/DataModel/CObjectInfo.h"
#include "Corvel/DataModel/Objects/CCaptureCurve.h"
#include "Corvel/DataModel/Objects/CCaptureCustomProperty.h"
#include "Corvel/DataModel/Objects/CCaptureParam.h"
#include "Corvel/DataModel/Objects/CCaptureString.h"
#include "Corvel/DataModel/Objects/CCaptureSurface.h"
#include "Corvel/Runtime/TTypeIdentity.h"

namespace Corvel {
namespace AppEngine {
namespace Testing {

using namespace DataModel;
using namespace DataModel::Objects;

// Answers the identifiers of the interfaces it offers with this object, through both queries. A read-only
// object offers only the read-only interface of its kind, a writable one both.
class CAnswering : public virtual Runtime::IDynamicObject
{
public:
  // The result is this object as an IDynamicObject, whichever offered identifier was asked for; an
  // identifier that was not offered gives null.
  Runtime::IDynamicObject* GetMember(char const* key) override { return Answers(key) ? this : nullptr; }
  Runtime::IDynamicObject* GetMember(char const* key) const override
  {
    // The const query has to return a non-const pointer, hence the cast. Which interfaces are
    // answered does not depend on the constness of the query, only on what was offered.
    return Answers(key) ? const_cast<CAnswering*>(this) : nullptr;
  }

protected:
  // Meant for the constructors of derived classes. Calls add up, since identifiers are appended
  // and never removed. Both interfaces are named even for a read-only object, where the first is
  // simply left out.
  template <class Writable, class ReadOnly>
  void Offer(bool writable)
  {
    if (writable)
      mOffered.push_back(Runtime::TInterfaceIdentity<Writable>::GetInterfaceID());
    mOffered.push_back(Runtime::TInterfaceIdentity<ReadOnly>::GetInterfaceID());
  }

private:
  // Compares the text and not the address, so an equal identifier from elsewhere matches too. A
  // null key matches nothing.
  bool Answers(char const* key) const
  {
    for (char const* identifier : mOffered)
    {
      if (key != nullptr && std::strcmp(key, identifier) == 0)
        return true;
    }
    return false;
  }

  // Holds the pointers only, so the identifier strings must outlive the object.
  std::vector<char const*> mOffered;
};

// With writable false the object answers IConstCaptureParam only. That limits those who ask
// through GetMember; a test holding the concrete type can still call SetValue.
class CModelParam : public CAnswering, public CCaptureParam
{
public:
  explicit CModelParam(double defaultValue = 0.0, double minimum = -1000.0, double maximum = 1000.0,
                       bool writable = true)
  {
    // The range and the default are in place before the value is set, so SetValue already meets
    // the final limits.
    Offer<ICaptureParam, IConstCaptureParam>(writable);
    GetParamInfo().SetMin(minimum);
    GetParamInfo().SetMax(maximum);
    GetParamInfo().SetDefault(defaultValue);
    SetValue(defaultValue);
  }
};

class CModelString : public CAnswering, public CCaptureString
{
public:
  // The text becomes both the default and the current value, so a new object starts in its reset
  // state.
  explicit CModelString(char const* defaultValue = "")
  {
    Offer<ICaptureString, IConstCaptureString>(true);
    GetStringInfo().SetDefaultValue(defaultValue);
    SetValue(defaultValue);
  }
};

class CModelCurve : public CAnswering, public CCaptureCurve
{
public:
  CModelCurve() { Offer<ICaptureCurve, IConstCaptureCurve>(true); }
};

class CModelSurface : public CAnswering, public CCaptureSurface
{
public:
  CModelSurface() { Offer<ICaptureSurface, IConstCaptureSurface>(true); }
};

class CModelProperty : public CAnswering, public CCaptureCustomProperty
{
public:
  CModelProperty() { Offer<ICaptureCustomProperty, IConstCaptureCustomProperty>(true); }
};

// A read-only custom property (answers IConstCaptureCustomProperty only).
class CModelConstProperty : public CAnswering, public CConstCaptureCustomProperty
{
public:
  explicit CModelConstProperty(IDynamicPropertyValue const* value) : CConstCaptureCustomProperty(value, 1)
  {
    // Passing false leaves out ICaptureCustomProperty, so a query for the writable interface gives
    // null.
    Offer<ICaptureCustomProperty, IConstCaptureCustomProperty>(false);
  }
};

// A dictionary that keeps its entries in insertion order; the objects are owned when added with owned.
class CTestDictionary : public virtual ISkinDynamicObjectsDictionary
{
public:
  // The log is borrowed and may be null; the dictionary never deletes it.
  explicit CTestDictionary(Core::IMessageLog* log = nullptr) : mLog(log) {}
  ~CTestDictionary() override
  {
    for (auto& entry : mEntries)
    {
      if (entry.mOwned)
        delete entry.mObject;
    }
  }

  // Takes ownership and returns the object under its concrete type, so a test can create and keep
  // it in one expression. Unlike AddObject it does not look for duplicates; of two entries with
  // the same name, FindObject gives the earlier one.
  template <class T>
  T& Add(char const* name, T* object)
  {
    mEntries.push_back({name, object, true});
    return *object;
  }
  // The object must stay alive as long as its entry is used; the destructor leaves it alone.
  void AddBorrowed(char const* name, Runtime::IDynamicObject* object) { mEntries.push_back({name, object, false}); }
  void SetGivesIterators(bool gives) { mGivesIterators = gives; }

  Runtime::IDynamicObject* FindObject(char const* name) const override
  {
    for (auto const& entry : mEntries)
    {
      if (name != nullptr && entry.mName == name)
        return entry.mObject;
    }
    return nullptr;
  }
  // The dictionary keeps no pointer to the iterator, so deleting it is up to the caller. Null is
  // returned after SetGivesIterators(false), which lets a test play a dictionary that cannot be
  // walked.
  Containers::IIterator<Runtime::IDynamicObject>* CreateIterator() const override
  {
    return mGivesIterators ? new CObjects(mEntries) : nullptr;
  }
  Containers::IConstIterator<Runtime::IDynamicObject>* CreateConstIterator() const override
  {
    return mGivesIterators ? new CObjects(mEntries) : nullptr;
  }
  Containers::IConstValueIterator<char const*>* CreateNamesIterator() const override
  {
    return mGivesIterators ? new CNames(mEntries) : nullptr;
  }
  Core::IMessageLog* GetLog() const override { return mLog; }
  Core::IMessageLog* SetLog(Core::IMessageLog* log) override
  {
    Core::IMessageLog* const previous = mLog;
    mLog = log;
    return previous;
  }
  Core::TIArgEventProvider<Entry&>& GetAddedEvent() override { return mAddedEvent; }
  Core::TIArgEventProvider<Entry&>& GetRemovedEvent() override { return mRemovedEvent; }
  void ClearObjects() override
  {
    // The name passed on lies inside the entry that gets erased. This works because DetachObject
    // returns right after the erase without reading the name again. The front entry always matches
    // its own name, so each round removes one entry and the loop ends.
    while (!mEntries.empty())
      RemoveObject(mEntries.front().mName.c_str());
  }
  // Mode 1 hands the object over, even when the call fails: for a null or already used name it is
  // deleted here, so the caller must not touch it afterwards. With another mode the caller keeps
  // it in both cases.
  bool AddObject(char const* name, Runtime::IDynamicObject* object, int ownershipMode) override
  {
    if (name == nullptr || FindObject(name) != nullptr)
    {
      if (ownershipMode == 1)
        delete object;
      return false;
    }
    mEntries.push_back({name, object, ownershipMode == 1});
    return true;
  }
  // Passes the object and its ownership back to the caller. The mode is written only when the name
  // is found, so a caller has to initialise it.
  Runtime::IDynamicObject* DetachObject(char const* name, int& ownershipMode) override
  {
    for (auto it = mEntries.begin(); name != nullptr && it != mEntries.end(); ++it)
    {
      if (it->mName == name)
      {
        // Read out before the erase, which invalidates the iterator; returning at once also keeps
        // the loop from advancing it.
        Runtime::IDynamicObject* const object = it->mObject;
        ownershipMode = it->mOwned ? 1 : 0;
        mEntries.erase(it);
        return object;
      }
    }
    return nullptr;
  }
  void RemoveObject(char const* name) override
  {
    // Starts at 0 so that an unknown name, for which DetachObject leaves it unchanged, deletes
    // nothing.
    int owned = 0;
    Runtime::IDynamicObject* const object = DetachObject(name, owned);
    if (owned == 1)
      delete object;
  }

private:
  struct SEntry
  {
    std::string mName;
    Runtime::IDynamicObject* mObject;
    bool mOwned;
  };

  // Refers to the dictionary's entries instead of copying them, so the dictionary must outlive it
  // and later changes show through. An index survives a growing vector, where a vector iterator
  // would not.
  class CObjects : public virtual Containers::IIterator<Runtime::IDynamicObject>
  {
  public:
    explicit CObjects(std::vector<SEntry> const& entries) : mEntries(entries) {}
    bool IsDone() const override { return mIndex < 0 || mIndex >= static_cast<int>(mEntries.size()); }
    void Stop() override { mIndex = -1; }
    void First() override { mIndex = 0; }
    void Next() override
    {
      if (!IsDone())
        ++mIndex;
    }
    // With three entries this gives 2; with none it gives -1, which IsDone already treats as the
    // end.
    void Last() override { mIndex = static_cast<int>(mEntries.size()) - 1; }
    void Previous() override
    {
      if (!IsDone())
        --mIndex;
    }
    // There is no range check, so it may be called only while IsDone is false.
    Runtime::IDynamicObject const* GetCurrent() const override { return mEntries[mIndex].mObject; }
    Runtime::IDynamicObject* GetCurrent() override { return mEntries[mIndex].mObject; }

  private:
    std::vector<SEntry> const& mEntries;
    int mIndex = -1;
  };

  class CNames : public virtual Containers::IConstValueIterator<char const*>
  {
  public:
    explicit CNames(std::vector<SEntry> const& entries) : mEntries(entries) {}
    bool IsDone() const override { return mIndex < 0 || mIndex >= static_cast<int>(mEntries.size()); }
    void Stop() override { mIndex = -1; }
    void First() override { mIndex = 0; }
    void Next() override
    {
      if (!IsDone())
        ++mIndex;
    }
    // Points into the entry's own string, so the pointer must not be kept across a change to the
    // dictionary.
    char const* GetValue() const override { return mEntries[mIndex].mName.c_str(); }

  private:
    std::vector<SEntry> const& mEntries;
    int mIndex = -1;
  };

  std::vector<SEntry> mEntries;
  Core::IMessageLog* mLog;
  Core::TArgEventProvider<Entry&> mAddedEvent;
  Core::TArgEventProvider<Entry&> mRemovedEvent;
  bool mGivesIterators = true;
};

// A collection of a count, up to a largest count it accepts; OnSetCount runs after every accepted change.
class CModelCollection : public CAnswering, public virtual ICollection
{
public:
  explicit CModelCollection(int count = 0, int largest = 1000) : mCount(count), mLargest(largest)
  {
    Offer<ICollection, IConstCollection>(true);
  }
  int GetCount() const override { return mCount; }
  // Refused calls are counted as well. With the default limit, -1 and 1001 leave the count as it
  // was and run no callback, while setting the present count again does run it.
  void SetCount(int count) override
  {
    ++mSetCalls;
    if (count < 0 || count > mLargest)
      return;
    // Stored before the callback runs, so a callback that reads GetCount sees the new count.
    mCount = count;
    if (mOnSetCount)
      mOnSetCount(count);
  }

  Core::TIArgEventProvider<int>& GetCountChangingEvent() override { return mCountChanging; }
  Core::IEventProvider& GetItemsChangedEvent() override { return mItemsChanged; }
  bool Precompile() override { return true; }
  void Disconnect() override {}

  int mCount;
  int mLargest;
  int mSetCalls = 0;
  // May stay empty; SetCount tests it first, since calling an empty std::function throws.
  std::function<void(int)> mOnSetCount;
  Core::TArgEventProvider<int> mCountChanging;
  Core::CEventProvider mItemsChanged;
};

class CModelGroup : public CAnswering, public virtual IObjectsGroup
{
public:
  CModelGroup() { Offer<IObjectsGroup, IConstObjectsGroup>(true); }
  IConstSkinDynamicObjectsDictionary const& GetMembers() const override { return mMembers; }
  ISkinDynamicObjectsDictionary& GetMembers() override { return mMembers; }
  IConstObjectInfo const& GetInfo() const override { return mInfo; }
  IObjectInfo& GetInfo() override { return mInfo; }
  // Mode 0 means the group only borrows the object, so the caller stays responsible for deleting
  // it. A null or already used alias gives false.
  bool AddMember(char const* alias, Runtime::IDynamicObject* object) override
  {
    return mMembers.AddObject(alias, object, 0);
  }
  void Disconnect() override {}
  Core::IEventProvider& GetValueChangedEvent() override { return mValueChangedEvent; }

  // Public so that tests can fill it directly: Add hands ownership to the group's dictionary,
  // which AddMember does not do.
  CTestDictionary mMembers;
  CObjectInfo mInfo;
  Core::CEventProvider mValueChangedEvent;
};

} // namespace Testing
} // namespace AppEngine
} // namespace Corvel
