#pragma once

// A dynamic object as a dictionary: named members, each an ownership holder of another dynamic object.
// The dictionary owns its key copies and its holders; a holder in mode 1 takes its object with it.

#include <boost/unordered_map.hpp>

#include "Corvel/Core/TOwnership.h"
#include "Corvel/CoreUtilities/CCharStringHash.h"
#include "Corvel/Runtime/IDynamicObject.h"

namespace Corvel {
namespace Runtime {

class CDynamicObject : public virtual IDynamicObject {
public:
  CDynamicObject();
  // Prepares the dictionary for expectedCount members.
  explicit CDynamicObject(int expectedCount);
  // Destroys every holder, then frees the key copies.
  ~CDynamicObject() override;

  CDynamicObject(CDynamicObject const&) = delete;
  CDynamicObject& operator=(CDynamicObject const&) = delete;

  // Takes holder (created with new) as the member name. Returns false, and destroys holder with
  // whatever it owns, when the name is null, empty or already present, or the holder is null.
  bool AddMember(Core::TOwnership<IDynamicObject>* holder, char const* name);

  // The object held by the member key, or null for a null or unknown key.
  IDynamicObject* GetMember(char const* key) override;
  IDynamicObject* GetMember(char const* key) const override;

private:
  using Map = boost::unordered_map<char const*, Core::TOwnership<IDynamicObject>*, CoreUtilities::CCharHash,
                                   CoreUtilities::CCharEquals>;
  Map mMembers;
};

} // namespace Runtime
} // namespace Corvel
