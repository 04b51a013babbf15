/*
 * Keeps named objects in a hash table whose keys are heap copies of the names and whose values are
 * ownership holders; the dictionary releases both itself. An addition builds the holder, then the
 * key, then the entry, and only then tells the listeners. Removing, detaching and clearing go
 * through Unlink, which tells the listeners first and then looks the entry up again. The iterators
 * walk the live table and hold no copy of it, so they must not outlive it or be carried on across
 * additions and removals.
 */
#include "Corvel/AppEngine/CDynamicObjectsDictionary.h"

#include <memory>
#include <vector>

#include "Corvel/Core/CCharString.h"

namespace Corvel
{
namespace AppEngine
{

namespace
{

constexpr std::size_t kInitialBuckets = 16;

// Walks the table; the objects form or the names form, as the interfaces ask.
class CTableWalk
{
public:
  // A new walk counts as done until First is called, so a caller that skips First sees no entries.
  explicit CTableWalk(CDynamicObjectsDictionary::Table const& table)
      : mTable(table), mPosition(table.end()), mDone(true)
  {
  }

  bool IsDone() const { return mDone || mPosition == mTable.end(); }
  void Stop() { mDone = true; }
  void First()
  {
    mPosition = mTable.begin();
    mDone = false;
  }
  void Next()
  {
    // Once the walk has ended or was stopped this does nothing, so the position cannot run past
    // the end.
    if (!IsDone())
      ++mPosition;
  }
  // Dereference the result only while IsDone is false: before First and after the last entry it is
  // the table's end.
  CDynamicObjectsDictionary::Table::const_iterator Current() const { return mPosition; }

private:
  CDynamicObjectsDictionary::Table const& mTable;
  CDynamicObjectsDictionary::Table::const_iterator mPosition;
  bool mDone;
};

class CObjectsIterator : public virtual Containers::IIterator<Runtime::IDynamicObject>
{
public:
  explicit CObjectsIterator(CDynamicObjectsDictionary::Table const& table) : mWalk(table) {}
  bool IsDone() const override { return mWalk.IsDone(); }
  void Stop() override { mWalk.Stop(); }
  void First() override { mWalk.First(); }
  void Next() override { mWalk.Next(); }
  // The table is walked forwards only; moving back ends the walk.
  void Last() override { mWalk.Stop(); }
  void Previous() override { mWalk.Stop(); }
  Runtime::IDynamicObject const* GetCurrent() const override { return mWalk.Current()->second->Get(); }
  Runtime::IDynamicObject* GetCurrent() override { return mWalk.Current()->second->Get(); }

private:
  CTableWalk mWalk;
};

class CNamesIterator : public virtual Containers::IConstValueIterator<char const*>
{
public:
  explicit CNamesIterator(CDynamicObjectsDictionary::Table const& table) : mWalk(table) {}
  bool IsDone() const override { return mWalk.IsDone(); }
  void Stop() override { mWalk.Stop(); }
  void First() override { mWalk.First(); }
  void Next() override { mWalk.Next(); }
  char const* GetValue() const override { return mWalk.Current()->first; }

private:
  CTableWalk mWalk;
};

} // namespace

CDynamicObjectsDictionary::CDynamicObjectsDictionary(Core::IMessageLog* log) : mTable(kInitialBuckets), mLog(log)
{
  // At a load factor of 1 the table rehashes when entries outnumber buckets. That invalidates
  // iterators, but not the key and holder pointers the entries carry.
  mTable.max_load_factor(1.0f);
}

CDynamicObjectsDictionary::~CDynamicObjectsDictionary()
{
  ClearObjects();
}

Runtime::IDynamicObject* CDynamicObjectsDictionary::FindObject(char const* name) const
{
  if (name == nullptr)
    return nullptr;
  Table::const_iterator const found = mTable.find(name);
  return found != mTable.end() ? found->second->Get() : nullptr;
}

Containers::IIterator<Runtime::IDynamicObject>* CDynamicObjectsDictionary::CreateIterator() const
{
  return new CObjectsIterator(mTable);
}

Containers::IConstIterator<Runtime::IDynamicObject>* CDynamicObjectsDictionary::CreateConstIterator() const
{
  return new CObjectsIterator(mTable);
}

Containers::IConstValueIterator<char const*>* CDynamicObjectsDictionary::CreateNamesIterator() const
{
  return new CNamesIterator(mTable);
}

Core::IMessageLog* CDynamicObjectsDictionary::SetLog(Core::IMessageLog* log)
{
  Core::IMessageLog* const previous = mLog;
  mLog = log;
  return previous;
}

void CDynamicObjectsDictionary::ClearObjects()
{
  // One entry at a time by name, so that the table stays consistent whatever the listeners and the
  // deleted objects do (and without rescanning the buckets for every entry).
  while (!mTable.empty())
  {
    // The names are copied because the table's key texts are freed as their entries go. If
    // removing "a" makes a listener remove "b" too, the find for "b" fails and it is skipped; if a
    // listener adds "c", the outer loop takes it in another pass.
    std::vector<Core::CCharString> names;
    names.reserve(mTable.size());
    for (auto const& entry : mTable)
      names.emplace_back(entry.first);
    for (Core::CCharString const& name : names)
    {
      Table::iterator const found = mTable.find(name.GetText());
      if (found != mTable.end())
        delete Unlink(found);
    }
  }
}

bool CDynamicObjectsDictionary::AddObject(char const* name, Runtime::IDynamicObject* object, int ownershipMode)
{
  // The holder takes the object before any check, so a refused call still disposes of the object
  // as its ownership mode says. The caller must not assume it keeps an owned object when this
  // returns false.
  std::unique_ptr<Holder> holder(new Holder(object, ownershipMode));
  if (name == nullptr)
    return false;
  if (mTable.find(name) != mTable.end())
  {
    if (mLog != nullptr)
    {
      Core::CCharString message("'");
      message.Append(name, false);
      message.Append("' : this object identifier already exists, use another identifier.", false);
      mLog->AddMessage(0, message.GetText(), 0);
    }
    return false;
  }
  Core::CCharString key(name);
  // The table stores bare pointers, so the detached copy belongs to the entry from here on; Unlink
  // frees it.
  char* const keyText = key.Detach();
  Table::iterator position;
  try
  {
    position = mTable.emplace(keyText, holder.get()).first;
  }
  catch (...)
  {
    // The key has no owner yet when the insertion throws, while the holder is still released by
    // its unique_ptr.
    delete[] keyText;
    throw;
  }
  holder.release();
  Entry entry{position->first, object};
  mAddedEvent.Notify(entry);
  return true;
}

CDynamicObjectsDictionary::Holder* CDynamicObjectsDictionary::Unlink(Table::iterator position)
{
  Entry entry{position->first, position->second->Get()};
  // A listener may change the table: keep the name and find the entry again afterwards.
  Core::CCharString const name(position->first);
  mRemovedEvent.Notify(entry);
  position = mTable.find(name.GetText());
  if (position == mTable.end())
    return nullptr;
  // The key is freed only after the erase, as the table may still hash or compare it while
  // erasing.
  char const* const key = position->first;
  Holder* const holder = position->second;
  mTable.erase(position);
  delete[] key;
  return holder;
}

Runtime::IDynamicObject* CDynamicObjectsDictionary::DetachObject(char const* name, int& ownershipMode)
{
  if (name == nullptr)
    return nullptr;
  Table::iterator const found = mTable.find(name);
  if (found == mTable.end())
    return nullptr;
  Holder* const holder = Unlink(found);
  // A listener removed the entry during the notification, so there is nothing left to hand over
  // and ownershipMode stays unwritten.
  if (holder == nullptr)
    return nullptr;
  Runtime::IDynamicObject* const object = holder->Get();
  ownershipMode = holder->GetMode();
  // Marked as borrowed so that deleting the holder leaves the object alive for the caller, who
  // takes over the duty described by ownershipMode.
  holder->Set(object, Holder::kBorrowed);
  delete holder;
  return object;
}

void CDynamicObjectsDictionary::RemoveObject(char const* name)
{
  if (name == nullptr)
    return;
  Table::iterator const found = mTable.find(name);
  if (found != mTable.end())
    delete Unlink(found);
}

} // namespace AppEngine
} // namespace Corvel
