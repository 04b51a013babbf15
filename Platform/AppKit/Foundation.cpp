// NSData, NSArray and NSMutableArray.
#include "Platform/AppKit/Foundation.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "Platform/AppKit/Private/AppKitState.h"

using namespace Platform::AppKit::Private;

namespace {

// Provides data blocks and arrays as runtime classes, each object carrying a C++ state struct. The
// creating functions build the state and tie it to a new instance, the methods fetch it back, and
// the dealloc methods delete it before disposing of the object. An array holds a reference to each
// of its objects, taken on entry and given back on removal or dealloc. The mutable class inherits
// the storage and the reading methods and adds the changing ones. The creating functions start
// with the load call because they need the classes.
struct SDataState
{
  std::vector<unsigned char> mBytes;
};

struct SArrayState
{
  std::vector<id> mObjects;  // retained
};

Class gDataClass = nullptr, gArrayClass = nullptr, gMutableArrayClass = nullptr;

// The subclass test lets NSMutableArray through as well.
bool IsArray(id object)
{
  return object != nullptr && class_isSubclassOf(object_getClass(object), gArrayClass);
}

// Strings compare by text, other objects by identity.
bool Equal(id a, id b)
{
  if (a == b)
    return true;
  if (a == nullptr || b == nullptr)
    return false;
  Class string = objc_getClass("NSString");
  // Both must be strings before their text is read; a string and another object are unequal.
  if (!class_isSubclassOf(object_getClass(a), string) || !class_isSubclassOf(object_getClass(b), string))
    return false;
  return std::strcmp(NSStringUTF8(a), NSStringUTF8(b)) == 0;
}

void DataDealloc(id self, SEL)
{
  delete StateOf<SDataState>(self);
  object_dispose(self);
}
// Points into the object's own storage, so it is valid only while the object lives. Empty data
// gives null.
void const* DataBytes(id self, SEL)
{
  std::vector<unsigned char> const& bytes = StateOf<SDataState>(self)->mBytes;
  return bytes.empty() ? nullptr : bytes.data();
}
NSUInteger DataLength(id self, SEL)
{
  return StateOf<SDataState>(self)->mBytes.size();
}

void ArrayDealloc(id self, SEL)
{
  SArrayState* state = StateOf<SArrayState>(self);
  for (id object : state->mObjects)
    objc_release(object);
  delete state;
  object_dispose(self);
}
NSUInteger ArrayCount(id self, SEL)
{
  return StateOf<SArrayState>(self)->mObjects.size();
}
id ArrayObjectAtIndex(id self, SEL, NSUInteger index)
{
  std::vector<id> const& objects = StateOf<SArrayState>(self)->mObjects;
  // The index is unsigned, so a negative one arrives as a huge value and is caught too. With 3
  // objects, index 3 aborts.
  if (index >= objects.size())
  {
    std::fprintf(stderr, "NSArray: index %lu beyond bounds (%zu)\n", index, objects.size());
    std::abort();  // the platform raises a range exception
  }
  return objects[index];
}
NSUInteger ArrayIndexOfObject(id self, SEL, id object)
{
  std::vector<id> const& objects = StateOf<SArrayState>(self)->mObjects;
  for (std::size_t i = 0; i < objects.size(); ++i)
    if (Equal(objects[i], object))
      return i;
  return NSNotFound;
}
BOOL ArrayContainsObject(id self, SEL selector, id object)
{
  return ArrayIndexOfObject(self, selector, object) != NSNotFound ? YES : NO;
}
void ArrayAddObject(id self, SEL, id object)
{
  if (object == nullptr)
  {
    std::fprintf(stderr, "NSMutableArray: nil object added\n");
    std::abort();  // the platform raises an invalid-argument exception
  }
  StateOf<SArrayState>(self)->mObjects.push_back(objc_retain(object));
}
void ArrayRemoveAllObjects(id self, SEL)
{
  SArrayState* state = StateOf<SArrayState>(self);
  // The list is emptied before anything is released. A release can run a dealloc that comes back
  // to this array, which then sees it empty and not half cleared.
  std::vector<id> objects;
  objects.swap(state->mObjects);
  for (id object : objects)
    objc_release(object);
}

id NewArray(Class cls, std::vector<id> const& objects)
{
  NSApplicationLoad();
  SArrayState* state = new SArrayState;
  // Nil entries are skipped, so {a, nil, b} gives a count of 2 with b at index 1.
  for (id object : objects)
    if (object != nullptr)
      state->mObjects.push_back(objc_retain(object));
  id array = class_createInstance(cls, 0);
  SetStateOf(array, state);
  return array;
}

} // namespace

namespace Platform {
namespace AppKit {
namespace Private {

void LoadFoundationClasses(Class object)
{
  gDataClass = MakeStateClass(object, "NSData", "_dataState");
  AddMethod(gDataClass, "dealloc", ObjCImp(DataDealloc));
  AddMethod(gDataClass, "bytes", ObjCImp(DataBytes));
  AddMethod(gDataClass, "length", ObjCImp(DataLength));
  objc_registerClassPair(gDataClass);

  gArrayClass = MakeStateClass(object, "NSArray", "_arrayState");
  AddMethod(gArrayClass, "dealloc", ObjCImp(ArrayDealloc));
  AddMethod(gArrayClass, "count", ObjCImp(ArrayCount));
  AddMethod(gArrayClass, "objectAtIndex:", ObjCImp(ArrayObjectAtIndex));
  AddMethod(gArrayClass, "indexOfObject:", ObjCImp(ArrayIndexOfObject));
  AddMethod(gArrayClass, "containsObject:", ObjCImp(ArrayContainsObject));
  objc_registerClassPair(gArrayClass);

  // Adds no storage of its own, so the array methods work on it unchanged.
  gMutableArrayClass = objc_allocateClassPair(gArrayClass, "NSMutableArray", 0);
  AddMethod(gMutableArrayClass, "addObject:", ObjCImp(ArrayAddObject));
  AddMethod(gMutableArrayClass, "removeAllObjects", ObjCImp(ArrayRemoveAllObjects));
  objc_registerClassPair(gMutableArrayClass);
}

} // namespace Private
} // namespace AppKit
} // namespace Platform

id NSDataNew(void const* bytes, NSUInteger length)
{
  NSApplicationLoad();
  SDataState* state = new SDataState;
  // A null pointer or a zero length gives empty data.
  if (bytes != nullptr && length > 0)
  {
    unsigned char const* first = static_cast<unsigned char const*>(bytes);
    state->mBytes.assign(first, first + length);
  }
  id data = class_createInstance(gDataClass, 0);
  SetStateOf(data, state);
  return data;
}

id NSArrayNew(std::vector<id> const& objects)
{
  NSApplicationLoad();
  return NewArray(gArrayClass, objects);
}

id NSMutableArrayNew(NSUInteger capacity)
{
  NSApplicationLoad();
  id array = NewArray(gMutableArrayClass, std::vector<id>());
  // The capacity is only a hint: 1000 reserves 64, and the vector grows as objects are added.
  StateOf<SArrayState>(array)->mObjects.reserve(capacity < 64 ? capacity : 64);
  return array;
}

// Returns a copy of the list without retaining the objects. The caller may change the array while
// looping, but the pointers last only as long as something holds the objects.
std::vector<id> NSArrayObjects(id array)
{
  NSApplicationLoad();
  return IsArray(array) ? StateOf<SArrayState>(array)->mObjects : std::vector<id>();
}
