#pragma once
// Collections of a skin model: a dynamic number of items whose count can be read (IConstCollection) and
// set (ICollection); setting the count creates or removes the items' model objects. A collection may
// refuse a count it cannot hold, so a reader checks GetCount after SetCount.
//
// The count-changing event gives the new count before any item is created or removed; the items-changed
// event fires once the items changed. Precompile builds the collection's template item (named after the
// collection with "[]" appended), so that scripts can be compiled against the objects of an item.

#include "Corvel/Containers/ICount.h"
#include "Corvel/Core/IDisconnect.h"
#include "Corvel/Core/IEventProvider.h"

namespace Corvel {
namespace DataModel {

class IConstCollection : public virtual Containers::IConstCount, public virtual Core::IDisconnect
{
public:
  static constexpr char const* kInterfaceID = "{678763D0-382C-4946-A1B9-5F13ACD72127}";
  static constexpr char const* kInterfaceName = "IConstCollection";

  ~IConstCollection() override {}
  virtual Core::TIArgEventProvider<int>& GetCountChangingEvent() = 0;
  virtual Core::IEventProvider& GetItemsChangedEvent() = 0;
  virtual bool Precompile() = 0;
};

class ICollection : public virtual IConstCollection, public virtual Containers::ICount
{
public:
  static constexpr char const* kInterfaceID = "{933F7F5A-E9E7-41f1-BD26-D139A3175F33}";
  static constexpr char const* kInterfaceName = "ICollection";

  ~ICollection() override {}
};

} // namespace DataModel
} // namespace Corvel
