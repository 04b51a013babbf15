#pragma once
// Protocols of the class runtime: named, registered once, adopted by classes. A class conforms to a
// protocol it adopted or that a superclass adopted. The class methods of NSObject the platform answers with
// a class as receiver ("conformsToProtocol:", "instancesRespondToSelector:") are the plain functions
// below; instances answer "conformsToProtocol:" by their class.

#include "Platform/ObjCRuntime/ObjCRuntime.h"

struct objc_protocol;
typedef objc_protocol Protocol;

extern "C" {

// A new protocol, not yet registered; null when one of that name exists or is being made.
Protocol* objc_allocateProtocol(char const* name);
void objc_registerProtocol(Protocol* protocol);
// The registered protocol of that name, or null.
Protocol* objc_getProtocol(char const* name);
char const* protocol_getName(Protocol* protocol);
// Adds the protocol to the class's own list; false when already there or for a null argument.
bool class_addProtocol(Class cls, Protocol* protocol);
// Whether the class itself adopted the protocol (superclasses are not asked).
bool class_conformsToProtocol(Class cls, Protocol* protocol);

} // extern "C"

namespace Platform {
namespace ObjC {

// [cls conformsToProtocol:protocol]: the class or a superclass adopted it.
bool ClassConformsToProtocol(Class cls, Protocol* protocol);
// [cls instancesRespondToSelector:selector].
bool ClassInstancesRespondToSelector(Class cls, SEL selector);
// The root class's "conformsToProtocol:" (installed with the root class).
BOOL ObjectConformsToProtocol(id self, SEL, Protocol* protocol);
// Forgets what a class being disposed of adopted.
void ForgetClassProtocols(Class cls);

} // namespace ObjC
} // namespace Platform
