#pragma once
// The value of one skin model object, whatever its kind, written to and read from a data object under a
// name the caller chooses ("content" for object files and the object clipboard; the member aliases inside
// an objects group):
//   parameter        double item
//   string           text item
//   curve, surface,  child object in the typed-pointer layout ("isNull", "type", content child) holding
//   custom property  the function or property value
//   objects group    child object with one item per member, named by the member's alias, each in this
//                    same layout (groups of groups nest)
// Collections and other objects have no value: writing them fails, reading them fails.
//
// Reading never fails for an object of a listed kind: an item that is missing or cannot be read resets
// the object to its description's default on a plain stream and leaves it alone on an incremental one.
// A group whose item is missing altogether has all its members reset; a group item that is present is
// read member by member, and members it lacks are handled by the rule above.
//
// GetModelObjectTypeID gives the identifier of the read-only interface of the object's kind, which object
// files and the clipboard store beside the value, so that a value is only loaded into an object of the
// same kind.

#include "Corvel/Runtime/IDynamicObject.h"
#include "Corvel/Serialization/IDataStream.h"

namespace Corvel {
namespace AppEngine {

// Writes the object's current value under name; false for an object of no listed kind or a failed write.
bool WriteModelObjectValue(Serialization::IWriteDataStream& stream, char const* name,
                           Runtime::IDynamicObject const& object);

// Reads the item name into the object; false only for an object of no listed kind.
bool ReadModelObjectValue(Serialization::IReadDataStream const& stream, char const* name,
                          Runtime::IDynamicObject& object);

// The read-only interface identifier of the object's kind, or null.
char const* GetModelObjectTypeID(Runtime::IDynamicObject const& object);

} // namespace AppEngine
} // namespace Corvel
