#pragma once
// The dictionaries of a skin model: every named object of the model, its persistent objects, the members
// of an objects group. IConstSkinDynamicObjectsDictionary is what model states, value readers and lookups
// get: the read side of the dictionary, the message log that lookups report their failures to, and the
// events that follow additions and removals. ISkinDynamicObjectsDictionary adds the writable side.

#include "Corvel/Core/IEventProvider.h"
#include "Corvel/Core/IMessageLog.h"
#include "Corvel/Runtime/IConstDynamicObjectsDictionary.h"
#include "Corvel/Runtime/IDynamicObjectsDictionary.h"

namespace Corvel {
namespace AppEngine {

class IConstSkinDynamicObjectsDictionary : public virtual Runtime::IConstDynamicObjectsDictionary
{
public:
  // The argument of the added and removed events; the name is valid during the notification only.
  struct Entry
  {
    char const* mName;
    Runtime::IDynamicObject* mObject;
  };

  // Sets the log where duplicate identifiers are reported; returns the previous one.
  virtual Core::IMessageLog* SetLog(Core::IMessageLog* log) = 0;
  // The log that failed lookups are reported to, or null.
  virtual Core::IMessageLog* GetLog() const = 0;
  // Fired after an entry was added.
  virtual Core::TIArgEventProvider<Entry&>& GetAddedEvent() = 0;
  // Fired before an entry goes, while it can still be found.
  virtual Core::TIArgEventProvider<Entry&>& GetRemovedEvent() = 0;
  ~IConstSkinDynamicObjectsDictionary() override {}
};

class ISkinDynamicObjectsDictionary : public virtual IConstSkinDynamicObjectsDictionary,
                                      public virtual Runtime::IDynamicObjectsDictionary
{
public:
  ~ISkinDynamicObjectsDictionary() override {}
};

} // namespace AppEngine
} // namespace Corvel
