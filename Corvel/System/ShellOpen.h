#pragma once
// Opening files, folders and URLs with the system's default application, through the desktop's open service
// (xdg-open), or with an installed desktop application (its desktop entry launched by `gio launch`). The
// target and the application are each passed as one argument of a program started directly, never through
// a shell; a target that begins with "-" is passed as "./-..." so that it is never read as an option. The
// program starts detached in a session of its own and the call returns at once; finished programs are
// reaped without blocking (on each call and from a timer of the main run loop), never by a signal handler.

namespace Corvel {
namespace System {

// No application: opens the target with its default application. Application "Finder" and a target: shows
// the target's folder in the file manager ("Finder" without a target: opens the home folder there). Any
// other application names a desktop application by its desktop entry id ("org.example.Viewer" or
// "viewer.desktop"), found in the applications folders of $XDG_DATA_HOME and $XDG_DATA_DIRS; it is launched
// with the target (or without one). A name that is no installed desktop application (a program name or a
// path included) starts nothing. True when the open service started.
bool ShellOpen(char const* target, char const* application);

// Whether application is "Finder" or the id of an installed desktop application (see ShellOpen).
bool IsOpenableApplication(char const* application);

} // namespace System
} // namespace Corvel
