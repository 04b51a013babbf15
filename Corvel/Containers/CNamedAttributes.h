#pragma once

// The concrete named attribute map: name/value text pairs in a Boost hash map, at most one pair per
// name. Names are compared exactly (letter case included) and hashed with the folded FNV-1a 64 of
// their characters. The map owns every text: each name is an array of its own, each value a
// CCharString. The texts that GetValue and the iterators hand out stay valid until their pair changes
// or goes; callers that keep one copy it.
//
// Not synchronised: a map belongs to one thread at a time.

#include <boost/unordered_map.hpp>

#include "Corvel/Containers/INamedAttributes.h"
#include "Corvel/Core/CCharString.h"
#include "Corvel/CoreUtilities/CCharStringHash.h"

namespace Corvel {
namespace Containers {

class CNamedAttributes : public virtual INamedAttributes {
public:
  CNamedAttributes();
  // Copies every pair of source, in source's order.
  explicit CNamedAttributes(IConstNamedAttributes const& source);
  CNamedAttributes(CNamedAttributes const& other);
  // Replaces the pairs with those of source. Assigning a map to itself changes nothing.
  CNamedAttributes& operator=(IConstNamedAttributes const& source);
  CNamedAttributes& operator=(CNamedAttributes const& other);
  ~CNamedAttributes() override;

  // The value text (the empty text for an empty value), or null for a null or unknown name.
  char const* GetValue(char const* name) const override;
  // New iterators, not yet started, owned by the caller; they must not outlive this map.
  IConstValueIterator<char const*>* CreateNamesIterator() const override;
  IConstValueIterator<char const*>* CreateValuesIterator() const override;

  // Sets the value of the pair named name, adding the pair when there is none. A null name does
  // nothing, an empty name is never stored, a null value is stored as the empty text.
  void SetValue(char const* name, char const* value) override;
  // Removes the pair named name; a null or unknown name does nothing.
  void RemoveValue(char const* name) override;
  // Removes every pair; the bucket array stays allocated.
  void Clear() override;

  // The number of pairs.
  virtual int GetCount() const;

  using Map = boost::unordered_map<char const*, Core::CCharString, CoreUtilities::CCharHash, CoreUtilities::CCharEquals>;

private:
  void CopyFrom(IConstNamedAttributes const& source);

  Map mMap;
};

} // namespace Containers
} // namespace Corvel
