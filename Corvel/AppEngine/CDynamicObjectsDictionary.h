#pragma once
// CDynamicObjectsDictionary: identifiers mapped to dynamic objects, each held with an ownership mode. The
// skin model keeps three (all objects, persistent objects, exposed objects) and every objects group one for
// its members. Listeners follow additions (after the entry exists) and removals (before it goes, while it
// can still be found). A duplicate identifier is refused and reported to the message log, when one is set.
// Names are compared exactly (case sensitive). Iterators walk the table's order, not the insertion order;
// the objects and names iterators walk the same order. Used on one thread.

#include <boost/unordered_map.hpp>

#include "Corvel/AppEngine/ISkinDynamicObjectsDictionary.h"
#include "Corvel/Core/TArgEventProvider.h"
#include "Corvel/Core/TOwnership.h"
#include "Corvel/CoreUtilities/CCharStringHash.h"

namespace Corvel
{
namespace AppEngine
{

class CDynamicObjectsDictionary : public virtual ISkinDynamicObjectsDictionary
{
public:
  explicit CDynamicObjectsDictionary(Core::IMessageLog* log = nullptr);
  // Clears the dictionary as ClearObjects does (removal listeners are called).
  ~CDynamicObjectsDictionary() override;

  CDynamicObjectsDictionary(CDynamicObjectsDictionary const&) = delete;
  CDynamicObjectsDictionary& operator=(CDynamicObjectsDictionary const&) = delete;

  Runtime::IDynamicObject* FindObject(char const* name) const override;
  Containers::IIterator<Runtime::IDynamicObject>* CreateIterator() const override;
  Containers::IConstIterator<Runtime::IDynamicObject>* CreateConstIterator() const override;
  Containers::IConstValueIterator<char const*>* CreateNamesIterator() const override;

  Core::IMessageLog* SetLog(Core::IMessageLog* log) override;
  Core::IMessageLog* GetLog() const override { return mLog; }
  Core::TIArgEventProvider<Entry&>& GetAddedEvent() override { return mAddedEvent; }
  Core::TIArgEventProvider<Entry&>& GetRemovedEvent() override { return mRemovedEvent; }

  void ClearObjects() override;
  bool AddObject(char const* name, Runtime::IDynamicObject* object, int ownershipMode) override;
  Runtime::IDynamicObject* DetachObject(char const* name, int& ownershipMode) override;
  void RemoveObject(char const* name) override;

  // The number of entries.
  int GetCount() const { return static_cast<int>(mTable.size()); }

  using Holder = Core::TOwnership<Runtime::IDynamicObject>;
  using Table = boost::unordered_map<char const*, Holder*, CoreUtilities::CCharHash, CoreUtilities::CCharEquals>;

private:
  // Fires the removed event for the entry, then unlinks it; returns the holder (the caller destroys it).
  Holder* Unlink(Table::iterator position);

  Table mTable;
  Core::IMessageLog* mLog;
  Core::TArgEventProvider<Entry&> mAddedEvent;
  Core::TArgEventProvider<Entry&> mRemovedEvent;
};

} // namespace AppEngine
} // namespace Corvel
