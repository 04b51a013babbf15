#pragma once
// Class runtime stand-in: the object model AppKit is built on. Classes are made at run time (allocate a
// class pair, add methods and instance variables, register), found by name, and disposed of. Objects carry
// their class, a retain count and their instance variables; the last release sends "dealloc". Messages are
// sent with ObjCSend, which looks the selector up along the superclass chain; a method a class already has
// is never replaced by class_addMethod.
//
// Sends are typed by the caller: the arguments and the result must match the types the method was
// installed with (its type encoding documents them).

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

struct objc_class;
struct objc_object;
struct objc_selector;
struct objc_ivar;

typedef objc_class* Class;
typedef objc_object* id;
typedef objc_selector const* SEL;
typedef objc_ivar* Ivar;
typedef void (*IMP)();
typedef signed char BOOL;

#define YES static_cast<BOOL>(1)
#define NO static_cast<BOOL>(0)
#define Nil static_cast<Class>(nullptr)

// Every object starts with its class pointer; the instance variables follow the header.
struct objc_object
{
  Class isa;
};

// Resolved selectors of a class (its own and inherited methods): an open-addressed table, probed from
// (selector >> 3) & mask. Adding a method or disposing of a class empties every class's cache.
struct objc_method_cache
{
  uint64_t generation;
  uint32_t mask;
  struct Entry
  {
    SEL sel;
    IMP imp;
  } entries[1];  // mask + 1 entries
};

// Every class starts with its cache, so sends find a method without a call into the runtime.
struct objc_class_prefix
{
  std::atomic<objc_method_cache const*> cache{nullptr};
};

// The receiver and the class where the method search starts, for sends to a superclass.
struct objc_super
{
  id receiver;
  Class super_class;
};

extern "C" {

// Interned selectors: the same name always gives the same pointer.
SEL sel_registerName(char const* name);
SEL sel_getUid(char const* name);
char const* sel_getName(SEL selector);

// Classes.
Class objc_getClass(char const* name);
Class objc_allocateClassPair(Class superclass, char const* name, std::size_t extraBytes);
void objc_registerClassPair(Class cls);
void objc_disposeClassPair(Class cls);
char const* class_getName(Class cls);
Class class_getSuperclass(Class cls);
// Adds a method the class itself does not have yet; false (nothing changed) when it has one.
bool class_addMethod(Class cls, SEL name, IMP imp, char const* types);
// Only before the class is registered; false after, for a name the class has, or a bad size.
bool class_addIvar(Class cls, char const* name, std::size_t size, uint8_t alignment, char const* types);
Ivar class_getInstanceVariable(Class cls, char const* name);
std::ptrdiff_t ivar_getOffset(Ivar ivar);
char const* ivar_getName(Ivar ivar);
char const* ivar_getTypeEncoding(Ivar ivar);
// Whether the class or a superclass has the method.
bool class_respondsToSelector(Class cls, SEL selector);
IMP class_getMethodImplementation(Class cls, SEL selector);
// A zeroed object of the class with retain count 1.
id class_createInstance(Class cls, std::size_t extraBytes);
bool class_isSubclassOf(Class cls, Class ancestor);

// Objects.
Class object_getClass(id object);
// Switches the object's class (the instance size must fit); returns the old class, null for a null object.
Class object_setClass(id object, Class cls);
Ivar object_setInstanceVariable(id object, char const* name, void* value);
Ivar object_getInstanceVariable(id object, char const* name, void** outValue);
// Frees the object's memory without sending anything.
id object_dispose(id object);

// The root class "NSObject" exists from the start with "init", "dealloc", "retain", "release",
// "autorelease", "isKindOfClass:", "respondsToSelector:", "class" and "conformsToProtocol:" (ObjCProtocols.h).
// Reference counting: the last release sends "dealloc", whose root implementation disposes of the object.
id objc_retain(id object);
void objc_release(id object);
long objc_retainCount(id object);

// Autorelease pools of the calling thread: popping a pool releases what was autoreleased since its push
// (inner pools included).
void* objc_autoreleasePoolPush();
void objc_autoreleasePoolPop(void* pool);
id objc_autorelease(id object);

// Method look-up for sends; null when nothing answers.
IMP objc_lookUpMethod(Class cls, SEL selector);

} // extern "C"

namespace Platform {
namespace ObjC {

[[noreturn]] void UnrecognizedSelector(id receiver, SEL selector);

// The number of classes registered and not disposed of (for tests).
std::size_t GetRegisteredClassCount();

} // namespace ObjC
} // namespace Platform

// The method from the class's cache, or the runtime's full look-up.
inline IMP ObjCFindMethod(Class cls, SEL selector)
{
  objc_method_cache const* cache =
      reinterpret_cast<objc_class_prefix const*>(cls)->cache.load(std::memory_order_acquire);
  if (cache != nullptr)
  {
    uint32_t i = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(selector) >> 3) & cache->mask;
    for (;;)
    {
      objc_method_cache::Entry const& entry = cache->entries[i];
      if (entry.sel == selector)
        return entry.imp;
      if (entry.sel == nullptr)
        break;
      i = (i + 1) & cache->mask;
    }
  }
  return objc_lookUpMethod(cls, selector);
}

// Sends a message: nil receivers answer a zero value, an unknown selector stops the process as the
// platform's exception would.
template <class R = void, class... A>
inline R ObjCSend(id receiver, SEL selector, A... arguments)
{
  if (receiver == nullptr)
    return R();
  IMP imp = ObjCFindMethod(receiver->isa, selector);
  if (imp == nullptr)
    Platform::ObjC::UnrecognizedSelector(receiver, selector);
  return reinterpret_cast<R (*)(id, SEL, A...)>(imp)(receiver, selector, arguments...);
}

template <class R = void, class... A>
inline R ObjCSend(id receiver, char const* selector, A... arguments)
{
  return ObjCSend<R, A...>(receiver, sel_registerName(selector), arguments...);
}

// Sends to the implementation found from super->super_class upwards.
template <class R = void, class... A>
inline R ObjCSendSuper(objc_super const* super, SEL selector, A... arguments)
{
  if (super == nullptr || super->receiver == nullptr)
    return R();
  IMP imp = super->super_class != nullptr ? ObjCFindMethod(super->super_class, selector) : nullptr;
  if (imp == nullptr)
    Platform::ObjC::UnrecognizedSelector(super->receiver, selector);
  return reinterpret_cast<R (*)(id, SEL, A...)>(imp)(super->receiver, selector, arguments...);
}

// The method implementation as a typed function pointer (for installers).
template <class F>
inline IMP ObjCImp(F function)
{
  return reinterpret_cast<IMP>(function);
}
