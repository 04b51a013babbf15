#pragma once
// Collections of a skin model: a dynamic number of items whose count can be read (IConstCollection) and
// set (ICollection); setting the count creates or removes the items' model objects. A collection may
// refuse a count it cannot hold, so a reader checks GetCount after SetCount.

#include "Corvel/Containers/ICount.h"

namespace Corvel {
namespace DataModel {

class IConstCollection : public virtual Containers::IConstCount
{
public:
  static constexpr char const* kInterfaceID = "{678763D0-382C-4946-A1B9-5F13ACD72127}";
  static constexpr char const* kInterfaceName = "IConstCollection";

  ~IConstCollection() override {}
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
