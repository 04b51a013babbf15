#pragma once
// Opening files, folders and URLs with the system's default application, through the desktop's open service
// (xdg-open), or with an installed desktop application (its desktop entry launched by `gio launch`). The
// target and the application are each passed as one argument of a program started directly, never through
// a shell; a target that begins with "-" is passed as "./-..." so that it is never read as an option. The
// program starts detached in a session of its own and the call returns at once; finished programs are
// reaped without blocking (on each call and from a timer of the main run loop), never by a signal handler.

#include <functional>
#include <string>

namespace Corvel {
namespace System {

// No application: opens the target with its default application. Application "Finder" and a target: shows
// the target's folder in the file manager ("Finder" without a target: opens the home folder there). Any
// other application names a desktop application by its desktop entry id ("org.example.Viewer" or
// "viewer.desktop"), found in the applications folders of $XDG_DATA_HOME and $XDG_DATA_DIRS; it is launched
// with the target (or without one). A name that is no installed desktop application (a program name or a
// path included), or whose entry runs in a terminal (Terminal=true), starts nothing. True when the open
// service started.
bool ShellOpen(char const* target, char const* application);

// As above; when the started program has finished and been reaped, finished is called once on the main run
// loop (from its reaping timer) with the program's exit status, or -1 when it ended by a signal or could
// not be waited for. Not called when the open service did not start (false).
bool ShellOpen(char const* target, char const* application, std::function<void(int status)> finished);

// Whether application is "Finder" or the id of an installed desktop application (see ShellOpen).
bool IsOpenableApplication(char const* application);

// What a request that a skin makes may open, checked before ShellOpen: "" when allowed, else why not.
// - An http, https or mailto address: with the default handler, or with an application whose desktop entry
//   declares the scheme (x-scheme-handler/<scheme> in MimeType).
// - An absolute path of a folder: with the default handler or the file manager ("Finder"), or with an
//   application that declares inode/directory.
// - An absolute path of a regular file that is not executable and is no launcher or script (by its MIME type
//   from the desktop's shared MIME database, its extension, or a "#!" or binary executable start): with the
//   default handler, revealed by "Finder", or with an application that declares the file's MIME type and
//   is the desktop's default application for it (`xdg-mime query default`, waited for at most 2 s).
// - An application alone: when it is "Finder" or an installed desktop application.
// Applications whose entry runs in a terminal are refused, and so are those whose Exec line runs through
// env a program that is an interpreter or starter (one list, IsInterpreter); so is anything else (other
// schemes, file: URLs, relative paths, devices, FIFOs, missing files).
std::string OpenRefusal(char const* target, char const* application);

} // namespace System
} // namespace Corvel
