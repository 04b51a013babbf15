/*
 * Keeps one process-wide table, behind one mutex, of the protocols by name and of the protocols
 * each class adopted. Allocation enters a protocol unregistered, and objc_getProtocol finds it
 * once registration has set its flag. Adoption is recorded per class by protocol pointer; the
 * superclass walk is built on top of the single-class test, and the root class's method goes
 * through that walk. Disposing of a class in the runtime clears its record here.
 */
#include "Platform/ObjCRuntime/ObjCProtocols.h"

#include <algorithm>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

struct objc_protocol
{
  std::string name;
  bool registered = false;
};

namespace {

struct SProtocolTable
{
  std::mutex lock;
  std::unordered_map<std::string, std::unique_ptr<objc_protocol>> protocols;  // registered or being made
  std::unordered_map<Class, std::vector<Protocol*>> adopted;
};

SProtocolTable& Table()
{
  // Lives for the process, as the class table does.
  static SProtocolTable* table = new SProtocolTable;
  return *table;
}

} // namespace

extern "C" {

Protocol* objc_allocateProtocol(char const* name)
{
  if (name == nullptr)
    return nullptr;
  SProtocolTable& table = Table();
  std::lock_guard<std::mutex> guard(table.lock);
  // Indexing makes an empty slot for a new name, so a filled slot means the name is taken,
  // registered or not.
  std::unique_ptr<objc_protocol>& slot = table.protocols[name];
  if (slot)
    return nullptr;
  slot.reset(new objc_protocol{name});
  return slot.get();
}

void objc_registerProtocol(Protocol* protocol)
{
  if (protocol == nullptr)
    return;
  SProtocolTable& table = Table();
  std::lock_guard<std::mutex> guard(table.lock);
  protocol->registered = true;
}

Protocol* objc_getProtocol(char const* name)
{
  if (name == nullptr)
    return nullptr;
  SProtocolTable& table = Table();
  std::lock_guard<std::mutex> guard(table.lock);
  auto it = table.protocols.find(name);
  return it != table.protocols.end() && it->second->registered ? it->second.get() : nullptr;
}

char const* protocol_getName(Protocol* protocol)
{
  // Read without the lock: the name is set at allocation and not changed here, and the table does
  // not drop protocols.
  return protocol != nullptr ? protocol->name.c_str() : nullptr;
}

bool class_addProtocol(Class cls, Protocol* protocol)
{
  if (cls == nullptr || protocol == nullptr)
    return false;
  SProtocolTable& table = Table();
  std::lock_guard<std::mutex> guard(table.lock);
  std::vector<Protocol*>& list = table.adopted[cls];
  if (std::find(list.begin(), list.end(), protocol) != list.end())
    return false;
  list.push_back(protocol);
  return true;
}

bool class_conformsToProtocol(Class cls, Protocol* protocol)
{
  if (cls == nullptr || protocol == nullptr)
    return false;
  SProtocolTable& table = Table();
  std::lock_guard<std::mutex> guard(table.lock);
  auto it = table.adopted.find(cls);
  return it != table.adopted.end() && std::find(it->second.begin(), it->second.end(), protocol) != it->second.end();
}

} // extern "C"

namespace Platform {
namespace ObjC {

bool ClassConformsToProtocol(Class cls, Protocol* protocol)
{
  // The lock is taken anew for each class in the chain. It is not recursive, so holding it around
  // this loop would deadlock.
  for (Class c = cls; c != nullptr; c = class_getSuperclass(c))
    if (class_conformsToProtocol(c, protocol))
      return true;
  return false;
}

bool ClassInstancesRespondToSelector(Class cls, SEL selector)
{
  return cls != nullptr && selector != nullptr && class_respondsToSelector(cls, selector);
}

BOOL ObjectConformsToProtocol(id self, SEL, Protocol* protocol)
{
  return ClassConformsToProtocol(object_getClass(self), protocol) ? YES : NO;
}

void ForgetClassProtocols(Class cls)
{
  SProtocolTable& table = Table();
  std::lock_guard<std::mutex> guard(table.lock);
  // The key is the class's address. A later class allocated at the same address would otherwise
  // start with these protocols.
  table.adopted.erase(cls);
}

} // namespace ObjC
} // namespace Platform
