#pragma once
// Code bundles of hosted plug-ins: load a bundle ("<Name>.vst/Contents/MacOS/<Name>.so" here), look up an
// exported entry point, release the handle. A loaded bundle stays loaded for the rest of the process:
// loading it again finds its code already loaded and gives the same handle.
//
// Which paths may be loaded. Loading a bundle runs its code, so the path decides what runs:
// - LoadBundle takes a path the user picked in an open dialog, or one that passed IsLoadableBundlePath.
// - A path read from stored data (a saved slot, a preset, the clipboard, relocation of a saved path) is
//   loaded with LoadStoredBundle, which refuses paths outside the plug-in folders it is given (the default
//   folders below and the "vst_plugins_path" preference).


namespace Corvel {
namespace System {

// A loaded bundle; opaque.
struct CBundle;

// The bundle at path (UTF-8) with its code loaded, or null for a null or empty path (the file system is
// not touched), a path that is not a bundle folder, or code that cannot be loaded. Release it with
// ReleaseBundle.
// Requires: path was picked by the user, or passed IsLoadableBundlePath.
CBundle* LoadBundle(char const* path);
// The address of the exported symbol name, or null when either argument is null or it is not exported.
void* GetBundleSymbol(CBundle* bundle, char const* name);
// Drops the reference of one LoadBundle; the code stays loaded. Null does nothing.
void ReleaseBundle(CBundle* bundle);

// Whether path lies inside one of the count folders (resolved, links followed; see PathConfinement.h).
bool IsLoadableBundlePath(char const* path, char const* const* folders, int count);
// LoadBundle for a path from stored data: null unless IsLoadableBundlePath(path, folders, count).
CBundle* LoadStoredBundle(char const* path, char const* const* folders, int count);

} // namespace System

namespace Audio {
namespace PluginHost {

// "/Library/Audio/Plug-ins/VST": where VST 2 plug-ins are looked for when no folder is preferred.
char const* GetDefaultVSTFolder();
// "vst"
char const* GetVSTExtension();

} // namespace PluginHost

namespace VST3Host {

// "/Library/Audio/Plug-Ins/VST3" (letter case differs from the VST 2 folder).
char const* GetDefaultVST3Folder();
// "vst3"
char const* GetVST3Extension();

} // namespace VST3Host
} // namespace Audio
} // namespace Corvel
