#pragma once
// Code bundles of hosted plug-ins: load a bundle ("<Name>.vst3/Contents/x86_64-linux/<Name>.so",
// "<Name>.vst/Contents/MacOS/<Name>.so" or "<Name>.vst/<Name>.so") or a plain shared object ("<Name>.so", this platform's VST 2
// form), look up an exported entry point, release the handle. A loaded bundle stays loaded for the rest of
// the process: loading it again finds its code already loaded and gives the same handle.
//
// Which paths may be loaded. Loading a bundle runs its code, so the path decides what runs:
// - LoadBundle takes a path the user picked in an open dialog, or one that passed IsLoadableBundlePath.
// - A path read from stored data (a saved slot, a preset, the clipboard, relocation of a saved path) is
//   loaded with LoadStoredBundle, which refuses paths outside the plug-in folders it is given (the default
//   folders below and the "vst_plugins_path" preference).

#include <string>
#include <vector>

namespace Corvel {
namespace System {

// A loaded bundle; opaque.
struct CBundle;

// The bundle at path (UTF-8) with its code loaded, or null for a null or empty path (the file system is
// not touched), a path that is neither a bundle folder nor a ".so" file, or code that cannot be loaded. Release it with
// ReleaseBundle.
// Requires: path was picked by the user, or passed IsLoadableBundlePath.
CBundle* LoadBundle(char const* path);
// The address of the exported symbol name, or null when either argument is null or it is not exported.
void* GetBundleSymbol(CBundle* bundle, char const* name);
// The loaded code's own handle (what a VST3 module's "ModuleEntry" is given), or null.
void* GetBundleCodeHandle(CBundle* bundle);
// Drops the reference of one LoadBundle; the code stays loaded. Null does nothing.
void ReleaseBundle(CBundle* bundle);
// Records that an instance was made from the bundle's code: it is never unloaded.
void NoteBundleInstance(CBundle* bundle);
// Drops the reference of one LoadBundle whose code was refused (no entry, no plug-in answered): when no
// instance was ever made from it and no other load holds it, the code is unloaded and the bundle freed.
void ReleaseRefusedBundle(CBundle* bundle);

// Whether path lies inside one of the count folders (resolved, links followed; see PathConfinement.h).
bool IsLoadableBundlePath(char const* path, char const* const* folders, int count);
// LoadBundle for a path from stored data: null unless IsLoadableBundlePath(path, folders, count).
CBundle* LoadStoredBundle(char const* path, char const* const* folders, int count);
// The module file LoadBundle(path) would check and load (the bundle's executable, or the plain shared object),
// or empty; nothing is loaded.
std::string GetBundleModule(char const* path);
// The same for LoadStoredBundle(path, folders, count).
std::string GetStoredBundleModule(char const* path, char const* const* folders, int count);
// The folders' texts, as the calls above take them (folders.data(), folders.size()); valid while folders lives.
std::vector<char const*> FolderTexts(std::vector<std::string> const& folders);

} // namespace System

namespace Audio {
namespace PluginHost {

// "/usr/lib/vst": the folder stored VST 2 paths are relative to when no folder is preferred.
char const* GetDefaultVSTFolder();
// This platform's VST 2 folders: "~/.vst", "~/.lxvst", "/usr/local/lib/vst", "/usr/local/lib/lxvst",
// "/usr/lib/vst", "/usr/lib/lxvst" (the user's two only with a home folder).
std::vector<std::string> GetDefaultVSTFolders();
// "vst"
char const* GetVSTExtension();

} // namespace PluginHost

namespace VST3Host {

// "/usr/lib/vst3": the folder stored VST3 paths are relative to when none is set.
char const* GetDefaultVST3Folder();
// This platform's VST3 folders: "~/.vst3", "/usr/local/lib/vst3", "/usr/lib/vst3".
std::vector<std::string> GetDefaultVST3Folders();
// "vst3"
char const* GetVST3Extension();

} // namespace VST3Host
} // namespace Audio
} // namespace Corvel
