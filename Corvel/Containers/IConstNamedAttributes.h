#pragma once

// Read-only interface of a named attribute map: a set of name/value pairs whose names and
// values are both texts (the attributes of a skin element, the "namedValues" lists of serialisation).
// Names are compared exactly, letter case included.

#include "Corvel/Containers/IConstValueIterator.h"

namespace Corvel {
namespace Containers {

class IConstNamedAttributes {
public:
  // The value of the pair named name, or null when name is null or no pair has that name.
  virtual char const* GetValue(char const* name) const = 0;
  // New iterators over the names and over the values, owned by the caller. While the list does not
  // change, the n-th name and the n-th value belong to the same pair.
  virtual IConstValueIterator<char const*>* CreateNamesIterator() const = 0;
  virtual IConstValueIterator<char const*>* CreateValuesIterator() const = 0;
  virtual ~IConstNamedAttributes() = default;
};

} // namespace Containers
} // namespace Corvel
