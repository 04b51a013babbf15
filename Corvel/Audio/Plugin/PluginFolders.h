#pragma once
// The folders of the plug-in: its data folder beside or inside its bundle, and its folders in the user's
// preferences and documents, created level by level (mode 0700; existing folders count as created, other
// failures are ignored). Every path returned is a new text (array new) that the caller frees with array
// delete, or null.
//
// Module paths: the functions take the path of the plug-in module; null means the module that holds this
// code (the plug-in's executable).

namespace Corvel {
namespace Audio {
namespace Plugin {

// The data folder: "<module> data" inside the bundle's Contents/Resources when the module lies in
// Contents/MacOS (or directly in Contents), else beside the module file.
char* GetPluginDataFolders(char const* modulePath = nullptr);

// The module's file name without its extension ("TolvaneMixerMono" for ".../TolvaneMixerMono.so").
char* GetPluginModuleName(char const* modulePath = nullptr);

// Creates base (with any missing parent), then base/first (when first is non-empty), then that/second (when second is non-empty);
// returns the last path. Null when base is null or empty: without a base the levels would be created
// relative to the host's working folder.
char* CreateNestedFolders(char const* base, char const* first, char const* second);

// CreateNestedFolders on the user's preferences or documents folder; null without one.
char* GetUserPreferencesSubFolder(char const* first, char const* second);
char* GetUserDocumentsSubFolder(char const* first, char const* second);
// The same with the module name as second level.
char* GetUserPreferencesModuleFolder(char const* first, char const* modulePath = nullptr);
char* GetUserDocumentsModuleFolder(char const* first, char const* modulePath = nullptr);

} // namespace Plugin
} // namespace Audio
} // namespace Corvel
