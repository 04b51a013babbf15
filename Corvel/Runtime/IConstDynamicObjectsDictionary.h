#pragma once
// IConstDynamicObjectsDictionary: the read side of a dictionary of named dynamic objects (the objects of
// a skin model, the members of an objects group). The dictionary cannot be changed through it; the
// objects it holds can. The objects iterators and the names iterator walk the same entries in the same
// order (the dictionary's hash order), so walking them together pairs each object with its name. The
// caller deletes every iterator it gets.

#include "Corvel/Containers/IConstValueIterator.h"
#include "Corvel/Containers/IIterator.h"
#include "Corvel/Runtime/IDynamicObject.h"

namespace Corvel {
namespace Runtime {

class IConstDynamicObjectsDictionary
{
public:
  // The object filed under name (compared exactly), or null; null for a null name.
  virtual IDynamicObject* FindObject(char const* name) const = 0;
  virtual Containers::IIterator<IDynamicObject>* CreateIterator() const = 0;
  virtual Containers::IConstIterator<IDynamicObject>* CreateConstIterator() const = 0;
  virtual Containers::IConstValueIterator<char const*>* CreateNamesIterator() const = 0;
  virtual ~IConstDynamicObjectsDictionary() {}
};

} // namespace Runtime
} // namespace Corvel
