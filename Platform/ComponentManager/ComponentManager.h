#pragma once
// Component Manager stand-in: instance records opened from a component's entry and closed with
// CloseComponent. An entry is either linked into the process (test units) or a loaded deliverable's
// (CAUBundle::GetEntry). Every instance opened here carries the host side's event-listener services, so
// parameter events it sends reach AUEventListener listeners.

#include <string>
#include <vector>

#include "Platform/AudioUnit/ComponentEntry.h"
#include "Platform/CoreFoundation/CFBundle.h"

namespace Platform {
namespace AUHost {
class CAUBundle;
}
} // namespace Platform

// Opens an instance of entry with description; on success outInstance is a new record the caller closes
// with CloseComponent. Answers the entry's status to the open selector (the record is freed on failure).
OSStatus OpenComponentFromEntry(ComponentEntryProc entry, AudioComponentDescription const& description,
                                ComponentInstance* outInstance);
// The same for a loaded bundle's entry and the component its Info.plist lists. The bundle stays loaded
// while the instance is open.
OSStatus OpenComponentFromBundle(Platform::AUHost::CAUBundle const& bundle, ComponentInstance* outInstance);
// Closes an instance opened here and frees its record; paramErr for null.
OSStatus CloseComponent(ComponentInstance instance);

// ---- Registry of components ----
//
// Filled at first use from the "AudioComponents" of every "*.component" bundle in the default components
// folder, the user's own ("$HOME/Library/Audio/Plug-ins/Components") and each folder of the environment
// variable CORVEL_AU_COMPONENTS_PATH (separated by ':'), in that order; within a folder, bundles in name
// order, components in Info.plist order. An entry's codes are its "type", "subtype" and "manufacturer"
// texts (see FourCharCodeFromText), its name the "name" text; entries of type 0 are not registered
// (CAUBundle::ReadComponents, which the module check takes each of through the slot's life).

typedef SInt16 OSErr;
typedef long Size;
typedef char** Handle;
typedef OSType ResType;
typedef SInt16 ResFileRefNum;

constexpr char const* kComponentsPathVariable = "CORVEL_AU_COMPONENTS_PATH";
constexpr char const* kDefaultComponentsFolder = "/Library/Audio/Plug-ins/Components";

struct ComponentDescription
{
  OSType componentType;
  OSType componentSubType;
  OSType componentManufacturer;
  UInt32 componentFlags;
  UInt32 componentFlagsMask;
};

struct ComponentRecord;
typedef ComponentRecord* Component;

// The code of a text: its first four bytes from the most significant down, a shorter text padded with zero
// bytes ("ab" gives 'a', 'b', 0, 0); 0 for null.
OSType FourCharCodeFromText(char const* text);

// The next registered component after previous (null: the first) whose codes match looking's non-zero
// codes; null when there is none.
Component FindNextComponent(Component previous, ComponentDescription const* looking);
long CountComponents(ComponentDescription const* looking);
// The component's codes and, into name when given, its name as a length-prefixed text (at most 255 bytes).
// info and icon are emptied when given. paramErr for a null component.
OSErr GetComponentInfo(Component component, ComponentDescription* description, Handle name, Handle info,
                       Handle icon);
// Opens an instance: the component's bundle module is loaded once (dlopen, RTLD_LOCAL; it then stays
// loaded) and entered through its component entry with the component's codes. A component whose codes the
// bundle's Info.plist did not list when its module was loaded (and checked) is refused.
OSErr OpenAComponent(Component component, ComponentInstance* outInstance);
// The same; null on failure, and then the reason into refusal when given and known (a module the module
// check refuses, a bundle without its component entry, a component its module was not checked with).
ComponentInstance OpenComponent(Component component, std::string* refusal = nullptr);
// The registry's bundle path of a component; empty for null.
std::string GetComponentBundlePath(Component component);
// Forgets the registry, so that the next call fills it again from the folders (records already handed
// out stay valid). For tests and a host's rescan.
void ResetComponentRegistry();
// The bundles of the component folders that list no component because their Info.plist cannot be used,
// each as "<bundle>/Contents/Info.plist is not a usable property list (...)", in search order.
std::vector<std::string> GetRefusedComponentBundles();

// Handles: relocatable blocks, a pointer to the block's pointer.
Handle NewHandle(Size size);
void DisposeHandle(Handle handle);
Size GetHandleSize(Handle handle);
void SetHandleSize(Handle handle, Size size);
void HLock(Handle handle);
void HUnlock(Handle handle);

// Bundle resource maps. The bundles here keep no resources: a map opens empty.
ResFileRefNum CFBundleOpenBundleResourceMap(CFBundleRef bundle);
void CFBundleCloseBundleResourceMap(CFBundleRef bundle, ResFileRefNum refNum);
void UseResFile(ResFileRefNum refNum);
ResFileRefNum CurResFile();
SInt16 Count1Resources(ResType type);
Handle Get1IndResource(ResType type, SInt16 index);
void ReleaseResource(Handle resource);
