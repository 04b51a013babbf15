#pragma once
// Opening files, folders and URLs with the system's default application, through the desktop's open service
// (xdg-open). The target and the application name are each passed as one argument of a program started
// directly, never through a shell; a target that begins with "-" is passed as "./-..." so that it is never
// read as an option.

namespace Corvel {
namespace System {

// No application: opens the target with its default application. Application "Finder" and a target: shows
// the target's folder in the file manager ("Finder" without a target: opens the home folder there). Any
// other application: runs it with the target (or without one). True when the open service accepted.
bool ShellOpen(char const* target, char const* application);

} // namespace System
} // namespace Corvel
