#pragma once
// The user's own folders and the applications folder, as the platform names them: the preferences folder (the user's Library folder
// followed by "Preferences") and the documents folder. On this platform both lie in the user's home folder
// ("Library/Preferences" and "Documents" below it): "$HOME", or the password database's entry when HOME is
// unset (Platform/CoreFoundation/HomeFolder.h). Each function hands out a new text (array new; the caller
// frees it with array delete), or null when the platform gives no home folder.

#include <string>

namespace Corvel {
namespace System {

// The user's home folder (the override below when one is set); every user folder of the system starts
// from it. Empty when there is none.
std::string GetUserHomeFolder();

// out = the user's preferences folder, or null.
void GetUserPreferencesFolder(char*& out);
// out = the user's documents folder, or null.
void GetUserDocumentsFolder(char*& out);
// out = the folder of installed applications ("/opt" on this platform); the X64 and X86 forms give the same.
void GetProgramFilesFolder(char*& out);
void GetProgramFilesX64Folder(char*& out);
void GetProgramFilesX86Folder(char*& out);

// For tests and tools: replaces the home folder for every function here (null restores the platform's; an empty text
// acts as a user without a home folder). Not synchronised: set it before other threads ask.
void SetUserHomeFolderOverride(char const* homeFolder);

} // namespace System
} // namespace Corvel
