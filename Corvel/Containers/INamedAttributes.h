#pragma once

// Writable interface of a named attribute map: the read-only interface plus setting, removing and
// clearing pairs.

#include "Corvel/Containers/IConstNamedAttributes.h"

namespace Corvel {
namespace Containers {

class INamedAttributes : public virtual IConstNamedAttributes {
public:
  // A null name is ignored, an empty name never stored; a null value is stored as the empty text.
  virtual void SetValue(char const* name, char const* value) = 0;
  virtual void RemoveValue(char const* name) = 0;
  virtual void Clear() = 0;
};

} // namespace Containers
} // namespace Corvel
