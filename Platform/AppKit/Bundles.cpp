// NSBundle: bundle folders and the modules in them.
#include "Platform/AppKit/Bundles.h"

#include <dlfcn.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <mutex>
#include <string>

#include "Platform/AppKit/Private/AppKitState.h"
#include "Platform/CoreFoundation/CFBundle.h"
#include "Platform/ModuleCheck/ModuleCheck.h"

using namespace Platform::AppKit::Private;

namespace {

// Turns a folder on disk into one Objective-C object, loading the folder's module along the way.
// NSBundleWithPath canonicalises the path and looks it up in a process-wide table under its lock;
// on a miss it loads the module, records the handle in an SBundleState and attaches that to a new
// instance. The class is built at run time on the first miss, and its methods read the attached
// state back through StateOf.
struct SBundleState
{
  std::string mPath;
  void* mModule = nullptr;  // never closed
};

struct SBundleTable
{
  std::recursive_mutex lock;  // a module's initialisers may ask for bundles
  Class bundleClass = nullptr;
  std::map<std::string, id> bundles;  // by canonical path; kept for the process
};

SBundleTable& Table()
{
  // Never deleted, so the table and its lock stay usable during static destruction at exit.
  static SBundleTable* table = new SBundleTable;
  return *table;
}

bool IsFolder(std::string const& path)
{
  struct stat info;
  return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool IsFile(std::string const& path)
{
  struct stat info;
  return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

// The Info.plist's CFBundleExecutable, else the folder's name without its extension.
std::string ExecutableName(std::string const& folder)
{
  std::string name;
  CFURLRef url = CFURLCreateFromFileSystemRepresentation(
      kCFAllocatorDefault, reinterpret_cast<UInt8 const*>(folder.data()), static_cast<CFIndex>(folder.size()), true);
  if (CFBundleRef bundle = url != nullptr ? CFBundleCreate(kCFAllocatorDefault, url) : nullptr)
  {
    CFStringRef key = CFStringCreateWithCString(kCFAllocatorDefault, "CFBundleExecutable", kCFStringEncodingUTF8);
    CFTypeRef value = CFBundleGetValueForInfoDictionaryKey(bundle, key);
    if (value != nullptr && CFGetTypeID(value) == kCFStringTypeID)
    {
      CFStringRef text = static_cast<CFStringRef>(value);
      // The length counts UTF-16 units, and none needs more than three UTF-8 bytes, so four per
      // unit plus the terminator always fits: 5 units give 21 bytes.
      std::string buffer(static_cast<size_t>(CFStringGetLength(text)) * 4 + 1, '\0');
      if (CFStringGetCString(text, &buffer[0], static_cast<CFIndex>(buffer.size()), kCFStringEncodingUTF8))
        name = buffer.c_str();
    }
    CFRelease(key);
    CFRelease(bundle);
  }
  if (url != nullptr)
    CFRelease(url);
  // The name becomes part of a path, so one with a slash, or a bare dot name, falls through to the
  // folder's name.
  if (!name.empty() && name.find('/') == std::string::npos && name != "." && name != "..")
    return name;
  const size_t slash = folder.find_last_of('/');
  name = slash == std::string::npos ? folder : folder.substr(slash + 1);
  const size_t dot = name.find_last_of('.');
  // Only the last extension goes, and a leading dot is kept: "My.app.bundle" gives "My.app",
  // ".tools" stays whole.
  if (dot != std::string::npos && dot > 0)
    name.erase(dot);
  return name;
}

void* LoadModule(std::string const& folder)
{
  const std::string name = ExecutableName(folder);
  if (name.empty())
    return nullptr;
  const std::string base = folder + "/Contents/MacOS/" + name;
  // The first regular file found decides; if the .so fails to load, the bare name is not tried.
  for (std::string const& module : {base + ".so", base})
    if (IsFile(module))
    {
      std::string error;
      void* handle = Platform::OpenCheckedModule(module, error);
      if (handle == nullptr)
        std::fprintf(stderr, "NSBundle: cannot load %s: %s\n", module.c_str(), error.c_str());
      return handle;
    }
  return nullptr;
}

Class BundleClassNamed(id self, SEL, id name)
{
  SBundleState* state = StateOf<SBundleState>(self);
  char const* text = NSStringUTF8(name);
  if (state->mModule == nullptr || text == nullptr || *text == 0)
    return Nil;
  // The lookup covers the whole class runtime, not just this module's classes.
  return objc_getClass(text);
}
id BundlePath(id self, SEL)
{
  return objc_autorelease(NSStringNew(StateOf<SBundleState>(self)->mPath.c_str()));
}
BOOL BundleIsLoaded(id self, SEL)
{
  return StateOf<SBundleState>(self)->mModule != nullptr ? YES : NO;
}

} // namespace

id NSBundleWithPath(char const* path)
{
  if (path == nullptr || *path == 0)
    return nullptr;
  // Links and relative parts are resolved so that different spellings of a folder share one table
  // key. A missing path fails here.
  char* resolved = realpath(path, nullptr);
  if (resolved == nullptr)
    return nullptr;
  const std::string folder = resolved;
  std::free(resolved);
  if (!IsFolder(folder))
    return nullptr;

  NSApplicationLoad();
  SBundleTable& table = Table();
  // Held until return, load included, so another thread asking for the same folder waits and then
  // finds the entry.
  std::lock_guard<std::recursive_mutex> guard(table.lock);
  auto found = table.bundles.find(folder);
  if (found != table.bundles.end())
    return found->second;
  if (table.bundleClass == nullptr)
  {
    table.bundleClass = MakeStateClass(NSClass("NSObject"), "NSBundle", "_bundleState");
    AddMethod(table.bundleClass, "classNamed:", ObjCImp(BundleClassNamed));
    AddMethod(table.bundleClass, "bundlePath", ObjCImp(BundlePath));
    AddMethod(table.bundleClass, "isLoaded", ObjCImp(BundleIsLoaded));
    objc_registerClassPair(table.bundleClass);
  }
  SBundleState* state = new SBundleState;
  state->mPath = folder;
  // The module's classes register while it loads (its static initialisers).
  state->mModule = LoadModule(folder);
  id bundle = class_createInstance(table.bundleClass, 0);
  SetStateOf(bundle, state);
  // Stored even when the load failed: later calls get the same object, with isLoaded still NO, and
  // do not retry.
  table.bundles[folder] = bundle;
  return bundle;
}
