/*
 * Implements classes, selectors, objects, reference counts and autorelease pools. A send first
 * probes the class's cache without a lock; on a miss objc_lookUpMethod walks the superclass chain
 * under the runtime lock and publishes a larger copy of the cache. Adding a method or disposing of
 * a class detaches the caches, which are kept until their class goes because a reader may still be
 * probing them. Objects are allocated with a hidden header holding the count, and the last release
 * runs "dealloc". The class tables are shared by all threads, while pools belong to one thread.
 */
#include "Platform/ObjCRuntime/ObjCRuntime.h"

#include "Platform/ObjCRuntime/ObjCProtocols.h"

#include <atomic>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <string>
#include <unordered_map>
#include <vector>

struct objc_selector
{
  std::string name;
};

struct objc_ivar
{
  std::string name;
  std::string types;
  std::ptrdiff_t offset;
  std::size_t size;
};

namespace {

typedef std::unordered_map<SEL, IMP> MethodMap;

// Cache tables come from calloc, so they must go back through free and not delete.
struct SFreeCache
{
  void operator()(objc_method_cache const* cache) const { std::free(const_cast<objc_method_cache*>(cache)); }
};

} // namespace

namespace {
// Raised at each invalidation. A cache stamped with an older number is not carried over into a new
// one.
std::atomic<uint64_t> gMethodGeneration{1};
} // namespace

// The prefix is the base so that the cache pointer lies at the start of the class, where
// ObjCFindMethod reads it through a cast.
struct objc_class : objc_class_prefix
{
  std::string name;
  Class superclass = nullptr;
  bool registered = false;
  // Counts the class pointer and inherited variables too, but not the retain count header.
  std::size_t instanceSize = sizeof(objc_object);
  std::vector<std::unique_ptr<objc_ivar>> ivars;
  MethodMap methods;  // guarded by the runtime lock
  std::vector<std::unique_ptr<objc_method_cache const, SFreeCache>> oldCaches;  // readers may still hold them
  ~objc_class() { SFreeCache()(cache.load()); }
};

namespace {

// The retain count sits in front of the object.
struct SObjectHeader
{
  std::atomic<long> retainCount;
  std::size_t allocSize;
};
// Rounded up to a multiple of 16 so that the object keeps the alignment of the block. A 16-byte
// header stays 16; one of 24 would give (24 + 15) & ~15 = 32.
constexpr std::size_t kHeaderSize = (sizeof(SObjectHeader) + 15) & ~std::size_t(15);

// Valid only for objects made by class_createInstance, which puts the header there.
SObjectHeader* HeaderOf(id object)
{
  return reinterpret_cast<SObjectHeader*>(reinterpret_cast<char*>(object) - kHeaderSize);
}

struct SRuntime
{
  std::recursive_mutex lock;
  std::unordered_map<std::string, Class> classes;   // registered
  std::unordered_map<std::string, Class> pending;   // allocated, not yet registered
  std::mutex selectorLock;
  std::unordered_map<std::string, std::unique_ptr<objc_selector>> selectors;
};

void InstallRootClass(SRuntime& rt);

SRuntime& Runtime()
{
  // Lives for the process: classes of unloaded images may still be disposed of during exit.
  static SRuntime* runtime = [] {
    SRuntime* made = new SRuntime;
    // The table is passed in because Runtime() is still initialising its static here; calling it
    // again from the installer would re-enter that initialisation.
    InstallRootClass(*made);
    return made;
  }();
  return *runtime;
}

// Empties every class's cache (readers still probing an old one keep it until the class goes).
// Requires: the runtime lock is held.
void InvalidateCaches(SRuntime& rt)
{
  gMethodGeneration.fetch_add(1);
  // A class not yet registered can already have answered a look-up and hold a cache, so both
  // tables are walked.
  for (auto* classes : {&rt.classes, &rt.pending})
    for (auto& entry : *classes)
      if (objc_method_cache const* old = entry.second->cache.exchange(nullptr))
        entry.second->oldCaches.emplace_back(old);
}

// The nearest class wins, which is how a subclass overrides a method. The method maps are read
// here, so callers must hold the runtime lock.
IMP FindUncached(Class cls, SEL selector)
{
  for (Class c = cls; c != nullptr; c = c->superclass)
  {
    MethodMap::const_iterator it = c->methods.find(selector);
    if (it != c->methods.end())
      return it->second;
  }
  return nullptr;
}

} // namespace

extern "C" {

SEL sel_registerName(char const* name)
{
  if (name == nullptr)
    return nullptr;
  SRuntime& rt = Runtime();
  std::lock_guard<std::mutex> guard(rt.selectorLock);
  // The map owns each selector through a pointer, so its address survives rehashing. Method maps
  // and caches compare selectors by that address.
  std::unique_ptr<objc_selector>& slot = rt.selectors[name];
  if (!slot)
    slot.reset(new objc_selector{name});
  return slot.get();
}

SEL sel_getUid(char const* name)
{
  return sel_registerName(name);
}

char const* sel_getName(SEL selector)
{
  return selector != nullptr ? selector->name.c_str() : "<null selector>";
}

Class objc_getClass(char const* name)
{
  if (name == nullptr)
    return nullptr;
  SRuntime& rt = Runtime();
  std::lock_guard<std::recursive_mutex> guard(rt.lock);
  auto it = rt.classes.find(name);
  return it != rt.classes.end() ? it->second : nullptr;
}

Class objc_allocateClassPair(Class superclass, char const* name, std::size_t extraBytes)
{
  (void)extraBytes;
  if (name == nullptr)
    return nullptr;
  SRuntime& rt = Runtime();
  std::lock_guard<std::recursive_mutex> guard(rt.lock);
  if (rt.classes.count(name) != 0 || rt.pending.count(name) != 0)
    return nullptr;
  Class cls = new objc_class;
  cls->name = name;
  cls->superclass = superclass;
  // Starting from the superclass's size puts the new class's variables after the inherited ones,
  // so inherited offsets hold for its instances too.
  cls->instanceSize = superclass != nullptr ? superclass->instanceSize : sizeof(objc_object);
  rt.pending[name] = cls;
  return cls;
}

void objc_registerClassPair(Class cls)
{
  if (cls == nullptr)
    return;
  SRuntime& rt = Runtime();
  std::lock_guard<std::recursive_mutex> guard(rt.lock);
  // A second registration changes nothing. The first moves the name from pending to classes and
  // closes the class to new instance variables.
  if (cls->registered)
    return;
  rt.pending.erase(cls->name);
  cls->registered = true;
  rt.classes[cls->name] = cls;
}

void objc_disposeClassPair(Class cls)
{
  if (cls == nullptr)
    return;
  SRuntime& rt = Runtime();
  std::lock_guard<std::recursive_mutex> guard(rt.lock);
  auto it = rt.classes.find(cls->name);
  // The pointer is compared as well as the name, so a different class registered under this name
  // stays.
  if (it != rt.classes.end() && it->second == cls)
    rt.classes.erase(it);
  auto pit = rt.pending.find(cls->name);
  if (pit != rt.pending.end() && pit->second == cls)
    rt.pending.erase(pit);
  // The class has left both tables by now, so its own cache stays attached and its destructor
  // frees it. The other classes drop answers they may have inherited from it.
  InvalidateCaches(rt);
  // Takes the protocol table's lock while the runtime lock is held. Code holding the protocol lock
  // must therefore not call into anything that takes the runtime lock.
  Platform::ObjC::ForgetClassProtocols(cls);
  delete cls;
}

char const* class_getName(Class cls)
{
  return cls != nullptr ? cls->name.c_str() : "nil";
}

Class class_getSuperclass(Class cls)
{
  return cls != nullptr ? cls->superclass : nullptr;
}

bool class_addMethod(Class cls, SEL name, IMP imp, char const* types)
{
  (void)types;
  if (cls == nullptr || name == nullptr || imp == nullptr)
    return false;
  SRuntime& rt = Runtime();
  std::lock_guard<std::recursive_mutex> guard(rt.lock);
  // emplace leaves an existing entry alone. Only a real insertion needs the caches emptied, since
  // subclasses may have cached the inherited method that this one now overrides.
  if (!cls->methods.emplace(name, imp).second)
    return false;
  InvalidateCaches(rt);
  return true;
}

bool class_addIvar(Class cls, char const* name, std::size_t size, uint8_t alignment, char const* types)
{
  if (cls == nullptr || name == nullptr || size == 0 || alignment > 6 || cls->registered)
    return false;
  // The search includes superclasses, so a name already used by an inherited variable is refused
  // too.
  if (class_getInstanceVariable(cls, name) != nullptr)
    return false;
  // alignment is an exponent: 3 means 8 bytes, and the largest accepted, 6, means 64.
  const std::size_t align = std::size_t(1) << alignment;
  std::unique_ptr<objc_ivar> ivar(new objc_ivar);
  ivar->name = name;
  ivar->types = types != nullptr ? types : "";
  // Rounds the current size up to the alignment. With a size of 9 and alignment 3, the offset is
  // (9 + 7) & ~7 = 16, and an 8-byte variable then makes the instance 24 bytes.
  ivar->offset = static_cast<std::ptrdiff_t>((cls->instanceSize + align - 1) & ~(align - 1));
  ivar->size = size;
  cls->instanceSize = static_cast<std::size_t>(ivar->offset) + size;
  cls->ivars.push_back(std::move(ivar));
  return true;
}

Ivar class_getInstanceVariable(Class cls, char const* name)
{
  if (name == nullptr)
    return nullptr;
  for (Class c = cls; c != nullptr; c = c->superclass)
    for (std::unique_ptr<objc_ivar> const& ivar : c->ivars)
      if (ivar->name == name)
        return ivar.get();
  return nullptr;
}

std::ptrdiff_t ivar_getOffset(Ivar ivar)
{
  return ivar != nullptr ? ivar->offset : 0;
}

char const* ivar_getName(Ivar ivar)
{
  return ivar != nullptr ? ivar->name.c_str() : nullptr;
}

char const* ivar_getTypeEncoding(Ivar ivar)
{
  return ivar != nullptr ? ivar->types.c_str() : nullptr;
}

IMP objc_lookUpMethod(Class cls, SEL selector)
{
  if (cls == nullptr || selector == nullptr)
    return nullptr;
  SRuntime& rt = Runtime();
  std::lock_guard<std::recursive_mutex> guard(rt.lock);
  IMP imp = FindUncached(cls, selector);
  // Misses are not cached, so asking again for an unknown selector takes the lock and walks the
  // chain each time.
  if (imp == nullptr)
    return nullptr;
  // Publish a new cache holding this answer and the current one's (when still valid); the old one stays
  // alive for readers still probing it.
  const uint64_t now = gMethodGeneration.load();
  objc_method_cache const* current = cls->cache.load();
  std::vector<objc_method_cache::Entry> entries;
  // Entries of an older generation may name replaced or disposed methods and are left behind.
  if (current != nullptr && current->generation == now)
    for (uint32_t i = 0; i <= current->mask; ++i)
      if (current->entries[i].sel != nullptr)
        entries.push_back(current->entries[i]);
  entries.push_back(objc_method_cache::Entry{selector, imp});
  uint32_t size = 16;
  // Keeps at least half the slots empty, so a probe for an absent selector meets an empty one and
  // ends. 8 entries fit in 16 slots; 9 need 18, so the table grows to 32.
  while (size < entries.size() * 2)
    size *= 2;
  // The struct already contains one entry, hence size - 1 more. The zeroed memory marks every slot
  // as empty.
  objc_method_cache* next = static_cast<objc_method_cache*>(
      std::calloc(1, sizeof(objc_method_cache) + (size - 1) * sizeof(objc_method_cache::Entry)));
  // Without memory for a cache the answer still holds; the next send just looks it up again.
  if (next == nullptr)
    return imp;
  next->generation = now;
  next->mask = size - 1;
  for (objc_method_cache::Entry const& entry : entries)
  {
    // Must match the probing in ObjCFindMethod. A selector at address 0x1038 gives 0x207, and with
    // mask 15 starts at slot 7; if that is taken it tries 8, and after 15 it wraps to 0.
    uint32_t i = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(entry.sel) >> 3) & next->mask;
    while (next->entries[i].sel != nullptr)
      i = (i + 1) & next->mask;
    next->entries[i] = entry;
  }
  // Published only once filled: the release half of this exchange pairs with the acquire load in
  // ObjCFindMethod, so a reader that sees the table also sees its entries.
  objc_method_cache const* old = cls->cache.exchange(next, std::memory_order_acq_rel);
  if (old != nullptr)
    cls->oldCaches.emplace_back(old);
  return imp;
}

bool class_respondsToSelector(Class cls, SEL selector)
{
  return cls != nullptr && ObjCFindMethod(cls, selector) != nullptr;
}

IMP class_getMethodImplementation(Class cls, SEL selector)
{
  return cls != nullptr ? ObjCFindMethod(cls, selector) : nullptr;
}

bool class_isSubclassOf(Class cls, Class ancestor)
{
  // A class counts as its own subclass. A null ancestor gives false, since the loop ends before
  // comparing null.
  for (Class c = cls; c != nullptr; c = c->superclass)
    if (c == ancestor)
      return true;
  return false;
}

id class_createInstance(Class cls, std::size_t extraBytes)
{
  if (cls == nullptr)
    return nullptr;
  const std::size_t size = kHeaderSize + cls->instanceSize + extraBytes;
  char* memory = static_cast<char*>(std::calloc(1, size));
  if (memory == nullptr)
    return nullptr;
  SObjectHeader* header = new (memory) SObjectHeader;
  header->retainCount.store(1);
  // The usable size without the header, which object_setClass later checks a new class against.
  header->allocSize = cls->instanceSize + extraBytes;
  id object = reinterpret_cast<id>(memory + kHeaderSize);
  object->isa = cls;
  return object;
}

Class object_getClass(id object)
{
  return object != nullptr ? object->isa : nullptr;
}

Class object_setClass(id object, Class cls)
{
  if (object == nullptr)
    return nullptr;
  Class old = object->isa;
  // If the new class needs more room than was allocated, the object keeps its class. The old class
  // is returned either way, so the result does not tell whether the switch happened.
  if (cls != nullptr && cls->instanceSize <= HeaderOf(object)->allocSize)
    object->isa = cls;
  return old;
}

Ivar object_setInstanceVariable(id object, char const* name, void* value)
{
  if (object == nullptr)
    return nullptr;
  // A variable smaller than a pointer is still returned, but its value is left alone.
  Ivar ivar = class_getInstanceVariable(object->isa, name);
  // Pointer variables are read and written atomically: other threads may clear a link while a callback reads it.
  if (ivar != nullptr && ivar->size >= sizeof(void*))
    __atomic_store_n(reinterpret_cast<void**>(reinterpret_cast<char*>(object) + ivar->offset), value, __ATOMIC_RELEASE);
  return ivar;
}

Ivar object_getInstanceVariable(id object, char const* name, void** outValue)
{
  Ivar ivar = object != nullptr ? class_getInstanceVariable(object->isa, name) : nullptr;
  if (outValue != nullptr)
  {
    *outValue = nullptr;
    if (ivar != nullptr && ivar->size >= sizeof(void*))
      *outValue = __atomic_load_n(reinterpret_cast<void**>(reinterpret_cast<char*>(object) + ivar->offset),
                                  __ATOMIC_ACQUIRE);
  }
  return ivar;
}

id object_dispose(id object)
{
  if (object != nullptr)
  {
    // The allocation begins at the header, so that address, not the object's, is what free must
    // get.
    SObjectHeader* header = HeaderOf(object);
    header->~SObjectHeader();
    std::free(header);
  }
  return nullptr;
}

id objc_retain(id object)
{
  if (object != nullptr)
    HeaderOf(object)->retainCount.fetch_add(1, std::memory_order_relaxed);
  return object;
}

void objc_release(id object)
{
  if (object == nullptr)
    return;
  // fetch_sub returns the count before the decrement, so 1 means this was the last reference. The
  // acquire and release ordering makes other threads' writes before their own releases visible to
  // "dealloc".
  if (HeaderOf(object)->retainCount.fetch_sub(1, std::memory_order_acq_rel) != 1)
    return;
  static SEL const dealloc = sel_registerName("dealloc");
  // Found through the class, so a subclass's "dealloc" runs first. A class with no root class
  // above it may have none, and its object is then freed directly.
  if (IMP imp = ObjCFindMethod(object->isa, dealloc))
    reinterpret_cast<void (*)(id, SEL)>(imp)(object, dealloc);
  else
    object_dispose(object);
}

long objc_retainCount(id object)
{
  return object != nullptr ? HeaderOf(object)->retainCount.load() : 0;
}

} // extern "C"

namespace {

// Autorelease pools of the calling thread, innermost last.
thread_local std::vector<std::vector<id>> tPools;

id RootInit(id self, SEL)
{
  return self;
}
// This is what frees the memory, so an overriding "dealloc" has to end up here or in
// object_dispose.
void RootDealloc(id self, SEL)
{
  object_dispose(self);
}
id RootRetain(id self, SEL)
{
  return objc_retain(self);
}
void RootRelease(id self, SEL)
{
  objc_release(self);
}
id RootAutorelease(id self, SEL)
{
  return objc_autorelease(self);
}
BOOL RootIsKindOfClass(id self, SEL, Class cls)
{
  return class_isSubclassOf(object_getClass(self), cls) ? YES : NO;
}
BOOL RootRespondsToSelector(id self, SEL, SEL selector)
{
  return class_respondsToSelector(object_getClass(self), selector) ? YES : NO;
}
Class RootClass(id self, SEL)
{
  return object_getClass(self);
}

void InstallRootClass(SRuntime& rt)
{
  Class root = new objc_class;
  root->name = "NSObject";
  root->registered = true;
  // Interns selectors directly in the table passed in, without the locks, as nothing else can
  // reach the runtime yet.
  auto add = [&](char const* name, IMP imp) {
    std::unique_ptr<objc_selector>& slot = rt.selectors[name];
    if (!slot)
      slot.reset(new objc_selector{name});
    root->methods[slot.get()] = imp;
  };
  add("init", ObjCImp(RootInit));
  add("dealloc", ObjCImp(RootDealloc));
  add("retain", ObjCImp(RootRetain));
  add("release", ObjCImp(RootRelease));
  add("autorelease", ObjCImp(RootAutorelease));
  add("isKindOfClass:", ObjCImp(RootIsKindOfClass));
  add("respondsToSelector:", ObjCImp(RootRespondsToSelector));
  add("class", ObjCImp(RootClass));
  add("conformsToProtocol:", ObjCImp(Platform::ObjC::ObjectConformsToProtocol));
  rt.classes["NSObject"] = root;
}

} // namespace

extern "C" {

void* objc_autoreleasePoolPush()
{
  tPools.emplace_back();
  // The token is the depth after the push: 1 for the outermost pool, and so never null.
  return reinterpret_cast<void*>(tPools.size());
}

void objc_autoreleasePoolPop(void* pool)
{
  const std::size_t depth = reinterpret_cast<std::size_t>(pool);
  // Pools left open inside this one are drained too: with three open, popping token 1 empties the
  // third, second and first. A null token, or one for a pool already popped, does nothing.
  while (depth != 0 && tPools.size() >= depth)
  {
    std::vector<id> objects;
    // The pool is taken off before its objects are released, because a "dealloc" may autorelease
    // or push pools and so change tPools during the loop. What it autoreleases lands in the next
    // outer pool.
    objects.swap(tPools.back());
    tPools.pop_back();
    for (id object : objects)
      objc_release(object);
  }
}

id objc_autorelease(id object)
{
  if (object == nullptr)
    return nullptr;
  if (tPools.empty())
  {
    std::fprintf(stderr, "ObjCRuntime: %s autoreleased with no pool in place, just leaking\n",
                 class_getName(object_getClass(object)));
    return object;
  }
  // No retain is made: the pool takes over the caller's reference. An object added twice is
  // released twice.
  tPools.back().push_back(object);
  return object;
}

} // extern "C"

namespace Platform {
namespace ObjC {

void UnrecognizedSelector(id receiver, SEL selector)
{
  std::fprintf(stderr, "ObjCRuntime: unrecognized selector \"%s\" sent to an instance of %s\n",
               sel_getName(selector), class_getName(object_getClass(receiver)));
  std::abort();
}

std::size_t GetRegisteredClassCount()
{
  SRuntime& rt = Runtime();
  std::lock_guard<std::recursive_mutex> guard(rt.lock);
  // Includes "NSObject" but not classes still pending.
  return rt.classes.size();
}

} // namespace ObjC
} // namespace Platform
