/*
 * Finds installed components, opens and closes instances of them, and answers the handle and
 * resource calls that go with them. The first lookup scans the component folders into a registry,
 * and a Component is a pointer to one of its records. Opening a Component loads its bundle on
 * first use, keeps the module loaded for later instances, and passes the entry to
 * OpenComponentFromEntry, whose instance record CloseComponent deletes. One mutex guards the
 * registry and is released before the unit's open runs.
 */
#include "Platform/ComponentManager/ComponentManager.h"

#include "Platform/AudioUnit/Host/AUEventListener.h"
#include "Platform/AudioUnit/Host/CAUBundleHost.h"
#include "Platform/CoreFoundation/HomeFolder.h"
#include "Platform/ModuleCheck/ModuleCheck.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

OSStatus OpenComponentFromEntry(ComponentEntryProc entry, AudioComponentDescription const& description,
                                ComponentInstance* outInstance)
{
  if (!entry || !outInstance)
    return paramErr;
  *outInstance = nullptr;
  // The open fills in this record's storage, so the record has to exist first. On success it
  // passes to the caller, to be given back through CloseComponent.
  auto* record = new ComponentInstanceRecord{};
  record->entry = entry;
  record->storage = nullptr;
  record->description = description;
  record->hostServices = AUEventListenerHostServices();
  // The open is the unit's factory call: the module's first code an instance runs.
  Platform::FillStackBeforeModuleEntry();
  const OSStatus status = AudioComponentInstanceOpen(record);
  // Storage is what marks an instance as open, since CloseComponent calls the unit only when it is
  // set. A unit that reports noErr but leaves it null therefore counts as failed.
  if (status != noErr || !record->storage) {
    delete record;
    return status != noErr ? status : kAudioUnitErr_FailedInitialization;
  }
  *outInstance = record;
  return noErr;
}

OSStatus OpenComponentFromBundle(Platform::AUHost::CAUBundle const& bundle, ComponentInstance* outInstance)
{
  if (!bundle.IsLoaded())
    return paramErr;
  AudioComponentDescription description = bundle.GetDescription();
  // A bundle without an Info.plist has type 0. Only the type gets a default; the other two codes
  // stay 0.
  if (description.componentType == 0)
    description.componentType = kAudioUnitType_MusicEffect;
  return OpenComponentFromEntry(bundle.GetEntry(), description, outInstance);
}

OSStatus CloseComponent(ComponentInstance instance)
{
  if (!instance)
    return paramErr;
  // The record is deleted whatever the unit's close returns, so the instance is gone even when the
  // status is an error.
  const OSStatus status = instance->storage ? AudioComponentInstanceClose(instance) : noErr;
  delete instance;
  return status;
}

// ---- Registry of components ----

struct ComponentRecord
{
  // Only the type, subtype and manufacturer codes are filled from the Info.plist; the other fields
  // stay zero.
  ComponentDescription description;
  std::string name;
  std::string bundlePath;
};

namespace {

struct Registry
{
  std::mutex lock;
  bool filled = false;
  std::vector<ComponentRecord*> records;  // in search order
  std::vector<std::unique_ptr<ComponentRecord>> owned;  // every record made, kept for the process
  std::map<std::string, std::unique_ptr<Platform::AUHost::CAUBundle>> bundles;  // loaded modules, by bundle
  std::vector<std::string> refused;  // why bundles of the folders list no component
};

Registry& TheRegistry()
{
  static Registry* registry = new Registry;  // outlives every static that may close an instance
  return *registry;
}

void AddFolder(Registry& registry, std::string const& folder)
{
  CFURLRef url = CFURLCreateFromFileSystemRepresentation(kCFAllocatorDefault,
                                                         reinterpret_cast<UInt8 const*>(folder.data()),
                                                         static_cast<CFIndex>(folder.size()), true);
  if (!url)
    return;
  CFStringRef type = CFStringCreateWithCString(kCFAllocatorDefault, "component", kCFStringEncodingUTF8);
  CFArrayRef bundles = CFBundleCreateBundlesFromDirectory(kCFAllocatorDefault, url, type);
  for (CFIndex i = 0; i < CFArrayGetCount(bundles); ++i) {
    auto bundle = static_cast<CFBundleRef>(CFArrayGetValueAtIndex(bundles, i));
    if (!bundle->mInfoError.empty())
      registry.refused.push_back(bundle->mInfoError);
    // A bundle may list several components. Each gets a record with the same bundlePath, which is
    // how they come to share one loaded module.
    for (auto const& component :
         Platform::AUHost::CAUBundle::ReadComponents(CFBundleGetInfoDictionary(bundle))) {
      auto record = std::make_unique<ComponentRecord>();
      record->description.componentType = component.mDescription.componentType;
      record->description.componentSubType = component.mDescription.componentSubType;
      record->description.componentManufacturer = component.mDescription.componentManufacturer;
      record->name = component.mName;
      record->bundlePath = bundle->mPath;
      // The plain pointer is taken before the move, which leaves record null but does not change
      // the object's address.
      registry.records.push_back(record.get());
      registry.owned.push_back(std::move(record));
    }
  }
  CFRelease(bundles);
  CFRelease(type);
  CFRelease(url);
}

// Fills the registry once; the caller holds its lock.
void Fill(Registry& registry)
{
  if (registry.filled)
    return;
  // Set before the scan, so the folders are read once even when they hold nothing;
  // ResetComponentRegistry makes the next lookup read them again.
  registry.filled = true;
  // The order of these calls is the search order. The same codes found in two folders give two
  // records, and the one from the default folder comes first.
  AddFolder(registry, kDefaultComponentsFolder);
  if (const std::string home = Platform::GetHomeFolder(); !home.empty())
    AddFolder(registry, home + "/Library/Audio/Plug-ins/Components");
  if (char const* path = std::getenv(kComponentsPathVariable)) {
    std::string folders = path;
    size_t begin = 0;
    // Empty parts are skipped. For "a::b" the parts are "a" (0 to 1), an empty one (2 to 2) and
    // "b" (3 to 4); begin then becomes 5, past the size of 4, and the loop ends.
    while (begin <= folders.size()) {
      size_t end = folders.find(':', begin);
      if (end == std::string::npos)
        end = folders.size();
      if (end > begin)
        AddFolder(registry, folders.substr(begin, end - begin));
      begin = end + 1;
    }
  }
}

// A zero code in looking matches any record, but a zero in the record matches only a zero or no
// wish at all. Flags are not compared.
bool Matches(ComponentDescription const& record, ComponentDescription const& looking)
{
  return (looking.componentType == 0 || looking.componentType == record.componentType) &&
         (looking.componentSubType == 0 || looking.componentSubType == record.componentSubType) &&
         (looking.componentManufacturer == 0 || looking.componentManufacturer == record.componentManufacturer);
}

} // namespace

OSType FourCharCodeFromText(char const* text)
{
  OSType code = 0;
  for (int i = 0; i < 4; ++i) {
    // The first character ends in the top byte: "aufx" gives 0x61756678. The pointer stops at the
    // terminator, so a short text is filled with zero bytes ("ab" gives 0x61620000) and null gives
    // 0.
    const auto byte = text && *text ? static_cast<unsigned char>(*text++) : 0;
    code = (code << 8) | byte;
  }
  return code;
}

Component FindNextComponent(Component previous, ComponentDescription const* looking)
{
  Registry& registry = TheRegistry();
  std::lock_guard<std::mutex> guard(registry.lock);
  Fill(registry);
  const ComponentDescription any{};
  auto it = registry.records.begin();
  if (previous) {
    // Looked up by address. A Component from before a reset is no longer in the list, so it ends
    // the walk instead of restarting it.
    it = std::find(registry.records.begin(), registry.records.end(), previous);
    if (it == registry.records.end())
      return nullptr;
    ++it;
  }
  for (; it != registry.records.end(); ++it)
    if (Matches((*it)->description, looking ? *looking : any))
      return *it;
  return nullptr;
}

long CountComponents(ComponentDescription const* looking)
{
  long count = 0;
  // Each step takes the registry's lock by itself, so this must not be called with the lock held,
  // and a reset from another thread in mid-count ends the count early.
  for (Component c = FindNextComponent(nullptr, looking); c; c = FindNextComponent(c, looking))
    ++count;
  return count;
}

OSErr GetComponentInfo(Component component, ComponentDescription* description, Handle name, Handle info, Handle icon)
{
  if (!component)
    return paramErr;
  if (description)
    *description = component->description;
  if (name) {
    // The name is a Pascal string, a length byte and then the text, hence the limit of 255.
    // "Maker: Product" has 14 characters and takes 15 bytes, the first of them 14.
    const size_t length = std::min<size_t>(component->name.size(), 255);
    SetHandleSize(name, static_cast<Size>(length + 1));
    // SetHandleSize returns nothing, so reading the size back is the way to learn whether it took
    // effect.
    if (GetHandleSize(name) != static_cast<Size>(length + 1))
      return paramErr;
    (*name)[0] = static_cast<char>(length);
    std::memcpy(*name + 1, component->name.data(), length);
  }
  if (info)
    SetHandleSize(info, 0);
  if (icon)
    SetHandleSize(icon, 0);
  return noErr;
}

namespace {

OSErr OpenComponentOrRefuse(Component component, ComponentInstance* outInstance, std::string* refusal)
{
  if (!outInstance)
    return paramErr;
  *outInstance = nullptr;
  if (!component)
    return paramErr;
  Registry& registry = TheRegistry();
  ComponentEntryProc entry = nullptr;
  {
    // Held during the load so that two threads opening from one bundle load it once. It ends
    // before the unit's open, because module code that came back to the registry would wait on a
    // mutex its own thread holds.
    std::lock_guard<std::mutex> guard(registry.lock);
    // operator[] adds an empty slot for a new path. A failed load erases it again, so the next
    // open makes a fresh attempt.
    auto& bundle = registry.bundles[component->bundlePath];
    if (!bundle) {
      auto loading = std::make_unique<Platform::AUHost::CAUBundle>();
      std::string error;
      if (!loading->Load(component->bundlePath, error)) {
        registry.bundles.erase(component->bundlePath);
        if (refusal)
          *refusal = error;
        return static_cast<OSErr>(kAudioUnitErr_FailedInitialization);
      }
      bundle = std::move(loading);
    }
    // The module check took the components the Info.plist listed when the module was loaded; one the
    // registry read from an Info.plist since changed was not taken.
    auto const& listed = bundle->GetComponents();
    if (std::none_of(listed.begin(), listed.end(), [component](Platform::AUHost::CAUBundle::SComponent const& entry) {
          return entry.mDescription.componentType == component->description.componentType &&
                 entry.mDescription.componentSubType == component->description.componentSubType &&
                 entry.mDescription.componentManufacturer == component->description.componentManufacturer;
        })) {
      if (refusal)
        *refusal = "the component is not in the Info.plist its module was checked with: " + component->bundlePath +
                   "/Contents/Info.plist";
      return static_cast<OSErr>(kAudioUnitErr_FailedInitialization);
    }
    // Stays valid after the lock is released, since no code here takes a loaded bundle out of the
    // map.
    entry = bundle->GetEntry();
  }
  AudioComponentDescription const description{component->description.componentType,
                                              component->description.componentSubType,
                                              component->description.componentManufacturer, 0, 0};
  const OSStatus status = OpenComponentFromEntry(entry, description, outInstance);
  return status == noErr ? static_cast<OSErr>(noErr) : static_cast<OSErr>(status);
}

} // namespace

OSErr OpenAComponent(Component component, ComponentInstance* outInstance)
{
  return OpenComponentOrRefuse(component, outInstance, nullptr);
}

// refusal is written only when the bundle does not load or no longer lists the component; for a
// null component or a unit whose open fails it keeps its old text.
ComponentInstance OpenComponent(Component component, std::string* refusal)
{
  ComponentInstance instance = nullptr;
  return OpenComponentOrRefuse(component, &instance, refusal) == noErr ? instance : nullptr;
}

std::string GetComponentBundlePath(Component component)
{
  return component ? component->bundlePath : std::string();
}

void ResetComponentRegistry()
{
  Registry& registry = TheRegistry();
  std::lock_guard<std::mutex> guard(registry.lock);
  // Only the search list is emptied. The records stay in owned, so a Component handed out earlier
  // still points at a live record and can be opened, and loaded modules stay in bundles.
  registry.records.clear();
  registry.refused.clear();
  registry.filled = false;
}

std::vector<std::string> GetRefusedComponentBundles()
{
  Registry& registry = TheRegistry();
  std::lock_guard<std::mutex> guard(registry.lock);
  // Fills the registry first, so the answer is complete even before any lookup.
  Fill(registry);
  return registry.refused;
}

// ---- Handles ----

namespace {
struct HandleBlock
{
  char* pointer;  // first, so that a Handle is the address of the block's pointer
  std::vector<char> bytes;
};
HandleBlock* BlockOf(Handle handle)
{
  // Works only for a Handle that NewHandle returned, as the cast relies on the block's layout.
  // Null stays null, which makes DisposeHandle of null harmless.
  return reinterpret_cast<HandleBlock*>(handle);
}
} // namespace

Handle NewHandle(Size size)
{
  if (size < 0)
    return nullptr;
  // The extra byte gives even a handle of size 0 a real address to point at; GetHandleSize takes
  // it off again. The bytes start as zeros.
  auto* block = new HandleBlock{nullptr, std::vector<char>(static_cast<size_t>(size) + 1)};
  block->pointer = block->bytes.data();
  return &block->pointer;
}

void DisposeHandle(Handle handle)
{
  delete BlockOf(handle);
}

Size GetHandleSize(Handle handle)
{
  return handle ? static_cast<Size>(BlockOf(handle)->bytes.size() - 1) : 0;
}

void SetHandleSize(Handle handle, Size size)
{
  if (!handle || size < 0)
    return;
  HandleBlock* block = BlockOf(handle);
  block->bytes.resize(static_cast<size_t>(size) + 1);
  // The resize may move the bytes, so the pointer is read again. The Handle itself stays valid,
  // but an address taken from it earlier may not.
  block->pointer = block->bytes.data();
}

// Blocks move only inside SetHandleSize, so there is nothing to hold in place between calls.
void HLock(Handle) {}
void HUnlock(Handle) {}

// ---- Resource maps ----

namespace {
// Kept for each thread, so UseResFile on one thread does not change what CurResFile returns on
// another.
thread_local ResFileRefNum gCurrentResFile = 0;
}

ResFileRefNum CFBundleOpenBundleResourceMap(CFBundleRef bundle)
{
  // No map is opened: every bundle gets the same number and null gets -1, so closing has nothing
  // to undo.
  return bundle ? 1 : -1;
}

void CFBundleCloseBundleResourceMap(CFBundleRef, ResFileRefNum) {}

void UseResFile(ResFileRefNum refNum)
{
  gCurrentResFile = refNum;
}

ResFileRefNum CurResFile()
{
  return gCurrentResFile;
}

SInt16 Count1Resources(ResType)
{
  // With a count of zero, a caller that loops over the resources by index never asks for one.
  return 0;
}

Handle Get1IndResource(ResType, SInt16)
{
  return nullptr;
}

void ReleaseResource(Handle) {}
