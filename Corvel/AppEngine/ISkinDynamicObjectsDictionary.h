#pragma once
// The dictionaries of a skin model: every named object of the model, its persistent objects, the members
// of an objects group. IConstSkinDynamicObjectsDictionary is what model states, value readers and lookups
// get: the read side of the dictionary plus the message log that lookups report their failures to.
// ISkinDynamicObjectsDictionary is the dictionary of a group seen from its writable side.

#include "Corvel/Core/IMessageLog.h"
#include "Corvel/Runtime/IConstDynamicObjectsDictionary.h"

namespace Corvel {
namespace AppEngine {

class IConstSkinDynamicObjectsDictionary : public virtual Runtime::IConstDynamicObjectsDictionary
{
public:
  // The log that failed lookups are reported to, or null.
  virtual Core::IMessageLog* GetLog() const = 0;
  ~IConstSkinDynamicObjectsDictionary() override {}
};

class ISkinDynamicObjectsDictionary : public virtual IConstSkinDynamicObjectsDictionary
{
public:
  ~ISkinDynamicObjectsDictionary() override {}
};

} // namespace AppEngine
} // namespace Corvel
