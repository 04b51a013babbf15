#pragma once
// IDynamicObjectsDictionary: the writable side of a dictionary of named dynamic objects. Each entry holds
// its object with an ownership mode (1: the dictionary deletes the object when the entry goes).

#include "Corvel/Runtime/IConstDynamicObjectsDictionary.h"

namespace Corvel {
namespace Runtime {

class IDynamicObjectsDictionary : public virtual IConstDynamicObjectsDictionary
{
public:
  // Removes every entry.
  virtual void ClearObjects() = 0;
  // Files object under name; false when the name is taken (an object given with mode 1 is then deleted).
  virtual bool AddObject(char const* name, IDynamicObject* object, int ownershipMode) = 0;
  // Removes the entry without deleting its object; ownershipMode receives whether the entry owned it.
  // Null when the name is not filed.
  virtual IDynamicObject* DetachObject(char const* name, int& ownershipMode) = 0;
  // Removes the entry, deleting its object when owned.
  virtual void RemoveObject(char const* name) = 0;
  ~IDynamicObjectsDictionary() override {}
};

} // namespace Runtime
} // namespace Corvel
