#include "Corvel/Audio/PluginHost/CodeBundles.h"

#include <dlfcn.h>
#include <sys/stat.h>

#include <atomic>
#include <cstdio>
#include <initializer_list>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "Corvel/System/PathConfinement.h"
#include "Corvel/System/UserFolders.h"
#include "Platform/ModuleCheck/ModuleCheck.h"

namespace Corvel {
namespace System {

// A bundle folder with its loaded code. A bundle that made an instance is never freed: its code stays mapped
// for the rest of the process, as hosted plug-in code may still be referenced by objects it created.
struct CBundle
{
  std::string mPath;
  void* mHandle = nullptr;
  // The creation reference plus one per LoadBundle not yet released.
  std::atomic<int> mReferences{1};
  std::atomic<bool> mInstanced{false};
};

namespace {

struct CBundleRegistry
{
  std::mutex mLock;
  // By canonical bundle path.
  std::map<std::string, CBundle*> mBundles;
};

CBundleRegistry& GetRegistry()
{
  static CBundleRegistry* registry = new CBundleRegistry();
  return *registry;
}

bool IsFolder(std::string const& path)
{
  struct stat info;
  return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool IsFile(std::string const& path)
{
  struct stat info;
  return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

// The executable of a bundle folder: "Contents/x86_64-linux/<name>.so" (this platform's VST3 module
// layout), else "Contents/MacOS/<name>.so", else "Contents/MacOS/<name>", else "<name>.so" directly in the
// folder (the layout Debian's DPF plug-ins install, "ProM.vst/ProM.so"), <name> being the folder's name
// without its extension. Empty when there is none.
std::string FindExecutable(std::string const& bundlePath)
{
  const size_t slash = bundlePath.find_last_of('/');
  std::string name = slash == std::string::npos ? bundlePath : bundlePath.substr(slash + 1);
  const size_t dot = name.find_last_of('.');
  if (dot != std::string::npos && dot > 0)
    name.erase(dot);
  if (name.empty())
    return std::string();
  const std::string platformCode = bundlePath + "/Contents/x86_64-linux/" + name + ".so";
  if (IsFile(platformCode))
    return platformCode;
  const std::string base = bundlePath + "/Contents/MacOS/" + name;
  if (IsFile(base + ".so"))
    return base + ".so";
  if (IsFile(base))
    return base;
  const std::string flat = bundlePath + "/" + name + ".so";
  if (IsFile(flat))
    return flat;
  return std::string();
}

std::string Canonical(char const* path, char const* baseFolder)
{
  std::unique_ptr<char[]> resolved(ResolveCanonicalPath(path, baseFolder));
  return resolved != nullptr ? std::string(resolved.get()) : std::string();
}

// The canonical bundle path of path, and whether it is a plain shared object (this platform's VST 2 plug-in
// form) rather than a bundle folder; false for neither.
bool ResolveBundlePath(char const* path, std::string& bundlePath, bool& plainObject)
{
  if (path == nullptr || path[0] == '\0')
    return false;
  bundlePath = Canonical(path, nullptr);
  plainObject = !bundlePath.empty() && IsFile(bundlePath) && bundlePath.size() > 3 &&
                bundlePath.compare(bundlePath.size() - 3, 3, ".so") == 0;
  return !bundlePath.empty() && (plainObject || IsFolder(bundlePath));
}

} // namespace

CBundle* LoadBundle(char const* path)
{
  std::string bundlePath;
  bool plainObject = false;
  if (!ResolveBundlePath(path, bundlePath, plainObject))
    return nullptr;

  CBundleRegistry& registry = GetRegistry();
  std::lock_guard<std::mutex> guard(registry.mLock);
  auto found = registry.mBundles.find(bundlePath);
  if (found != registry.mBundles.end())
  {
    // Its code is already loaded.
    found->second->mReferences.fetch_add(1);
    return found->second;
  }
  const std::string executable = plainObject ? bundlePath : FindExecutable(bundlePath);
  if (executable.empty())
    return nullptr;
  // A truncated, damaged or hostile module would fault or hang inside this process: it passes the module
  // check first.
  std::string refusal;
  void* const handle = Platform::OpenCheckedModule(executable, refusal);
  if (handle == nullptr)
  {
    std::fprintf(stderr, "Could not load the plug-in module: %s\n", refusal.c_str());
    return nullptr;
  }
  CBundle* const bundle = new CBundle();
  bundle->mPath = bundlePath;
  bundle->mHandle = handle;
  bundle->mReferences.fetch_add(1);
  registry.mBundles[bundlePath] = bundle;
  return bundle;
}

void* GetBundleSymbol(CBundle* bundle, char const* name)
{
  if (bundle == nullptr || name == nullptr)
    return nullptr;
  return ::dlsym(bundle->mHandle, name);
}

void* GetBundleCodeHandle(CBundle* bundle)
{
  return bundle != nullptr ? bundle->mHandle : nullptr;
}

void ReleaseBundle(CBundle* bundle)
{
  if (bundle == nullptr)
    return;
  // The creation reference stays: the code is never unloaded.
  int references = bundle->mReferences.load();
  while (references > 1 && !bundle->mReferences.compare_exchange_weak(references, references - 1))
  {
  }
}

void NoteBundleInstance(CBundle* bundle)
{
  if (bundle != nullptr)
    bundle->mInstanced.store(true);
}

void ReleaseRefusedBundle(CBundle* bundle)
{
  if (bundle == nullptr)
    return;
  CBundleRegistry& registry = GetRegistry();
  bool unused;
  {
    std::lock_guard<std::mutex> guard(registry.mLock);
    // Only this load and the creation reference hold it: nothing of its code is in use.
    unused = !bundle->mInstanced.load() && bundle->mReferences.load() == 2;
    if (unused)
      registry.mBundles.erase(bundle->mPath);
  }
  if (!unused)
    return ReleaseBundle(bundle);
  ::dlclose(bundle->mHandle);
  delete bundle;
}

bool IsLoadableBundlePath(char const* path, char const* const* folders, int count)
{
  if (path == nullptr || path[0] == '\0' || folders == nullptr)
    return false;
  for (int i = 0; i < count; ++i)
    if (folders[i] != nullptr && folders[i][0] != '\0' && IsPathInsideFolder(path, folders[i]))
      return true;
  return false;
}

CBundle* LoadStoredBundle(char const* path, char const* const* folders, int count)
{
  if (path == nullptr || path[0] == '\0' || folders == nullptr)
    return nullptr;
  for (int i = 0; i < count; ++i)
  {
    char const* const folder = folders[i];
    if (folder == nullptr || folder[0] == '\0' || !IsPathInsideFolder(path, folder))
      continue;
    // A relative stored path is relative to the folder it was stored against.
    const std::string resolved = Canonical(path, folder);
    CBundle* const bundle = resolved.empty() ? nullptr : LoadBundle(resolved.c_str());
    if (bundle != nullptr)
      return bundle;
  }
  return nullptr;
}

std::string GetBundleModule(char const* path)
{
  std::string bundlePath;
  bool plainObject = false;
  if (!ResolveBundlePath(path, bundlePath, plainObject))
    return std::string();
  return plainObject ? bundlePath : FindExecutable(bundlePath);
}

std::string GetStoredBundleModule(char const* path, char const* const* folders, int count)
{
  if (path == nullptr || path[0] == '\0' || folders == nullptr)
    return std::string();
  for (int i = 0; i < count; ++i)
  {
    char const* const folder = folders[i];
    if (folder == nullptr || folder[0] == '\0' || !IsPathInsideFolder(path, folder))
      continue;
    const std::string resolved = Canonical(path, folder);
    const std::string module = resolved.empty() ? std::string() : GetBundleModule(resolved.c_str());
    if (!module.empty())
      return module;
  }
  return std::string();
}

std::vector<char const*> FolderTexts(std::vector<std::string> const& folders)
{
  std::vector<char const*> texts;
  for (std::string const& folder : folders)
    texts.push_back(folder.c_str());
  return texts;
}

} // namespace System

namespace Audio {
namespace PluginHost {

namespace {

// "~/.<kind>", "/usr/local/lib/<kind>", "/usr/lib/<kind>" for each kind, level by level; the user's folders
// only with a home folder.
std::vector<std::string> DefaultFolders(std::initializer_list<char const*> kinds)
{
  std::vector<std::string> folders;
  const std::string home = System::GetUserHomeFolder();
  if (!home.empty())
    for (char const* kind : kinds)
      folders.push_back(home + "/." + kind);
  for (char const* kind : kinds)
    folders.push_back(std::string("/usr/local/lib/") + kind);
  for (char const* kind : kinds)
    folders.push_back(std::string("/usr/lib/") + kind);
  return folders;
}

} // namespace

char const* GetDefaultVSTFolder()
{
  return "/usr/lib/vst";
}

std::vector<std::string> GetDefaultVSTFolders()
{
  return DefaultFolders({"vst", "lxvst"});
}

char const* GetVSTExtension()
{
  return "vst";
}

} // namespace PluginHost

namespace VST3Host {

char const* GetDefaultVST3Folder()
{
  return "/usr/lib/vst3";
}

std::vector<std::string> GetDefaultVST3Folders()
{
  return PluginHost::DefaultFolders({"vst3"});
}

char const* GetVST3Extension()
{
  return "vst3";
}

} // namespace VST3Host
} // namespace Audio
} // namespace Corvel
