#pragma once
// Plug-in modules are outside input: one check for every module the system loads into its process (hosted
// VST 2 and VST3 plug-ins, Audio Unit bundles, view bundles).
//
// 1. The ELF check (ElfCheck.h): everything the dynamic loader reads from the file before the module's code
//    runs holds together (a truncated or damaged copy would fault inside the dynamic loader).
// The module is opened once, and that open file is what both checks read: the module check program runs
// check 1 before it loads the module.
// 2. A file (device, inode, size, modification time) with no verdict yet is first taken through its life by
//    the module check program ("corvel-module-check", shipped beside the code that checks: the
//    deliverable's module, the host's executable, the platform library), started with posix_spawn in a
//    process group of its own and given the open file. The program is a supervisor (a child subreaper): its
//    worker loads the module, creates and ends one instance the way a host does (each VST3 audio class's
//    component, and its separate controller, created, initialised, terminated and released, then for a
//    bundle's module the host's own adapter of each; a VST 2 plug-in through the slot value's own calls,
//    "Load VST..." in a process of its own and then the restore of the slot it saved; each component an
//    Audio Unit bundle's Info.plist registers, through the Component Manager and the host's own adapter,
//    since a slot may open any of them from the module once loaded: each adapter set up and taken through
//    a slot's life (PluginHost/SlotLife.h: silence and noise processed, the state saved and set back,
//    bypassed, on a display the plug-in's editor opened and closed in a window never mapped) and deleted),
//    unloads it where the host unloads it and exits normally; then every process left below the
//    supervisor is ended and reaped, and it answers within a time limit, extended by the editor allowance
//    once an editor step starts. A module that crashes, hangs or fails on the way is refused, with the step
//    named (and the Audio Unit component); the verdict is kept for the process.
// Only then is the module opened with dlopen(RTLD_NOW | RTLD_LOCAL) by the path it was given (its own view of
// its path, through dladdr and $ORIGIN, is that path), and the object loaded must be the held file (the
// device and inode of its first mapping); otherwise it is unloaded and refused.

#include <string>
#include <vector>

namespace Platform {

// The module check program's file name.
constexpr char kModuleCheckProgramName[] = "corvel-module-check";

// Opens the module file at path to be held: without blocking (a FIFO put at the path cannot hold the open)
// and only a regular file; the descriptor (close-on-exec, blocking again) or -1.
int OpenModuleFile(std::string const& path);
// Whether the object dlopen gave (handle) was loaded from the file open on descriptor: the device and inode
// of its first mapping.
bool IsLoadedFromFile(void* handle, int descriptor);

// dlopen(path, RTLD_NOW | RTLD_LOCAL) of a module once its file was checked. A FIFO put at the path in the
// instant after the last look would hold the loader's open for ever: while the load lasts, a FIFO found at
// the path is opened for writing and closed again, so that the loader reads its end and fails.
void* LoadModuleByPath(std::string const& path);

// Check 1. False with the reason in error.
bool CheckModuleFile(std::string const& path, std::string& error);
// Checks 1 and 2. False with the reason in error.
bool CheckModule(std::string const& path, std::string& error);
// Check 2 of the modules at paths together, ahead of their loads one by one (a restore of many slots): every
// file without a verdict yet is checked once, at the same time as the others, as many at once as this
// process has cores to run them on; a check whose processes used less than a quarter of a core over the
// last 200 ms (a module that hangs waits out its time limit) holds no core. Returns once every verdict is
// kept by its file's identity, where each later CheckModule and OpenCheckedModule of that file finds it.
void CheckModulesTogether(std::vector<std::string> const& paths);
// The Info.plist of an Audio Unit bundle's module ("<Name>.component/Contents/MacOS/<Name>.so") as the check
// read it: the bundle's Info.plist is held open with the module, the check program reads that open file (not
// its path again), and the verdict is kept for both files' identities.
struct SModuleInfoDocument
{
  bool mPresent = false;  // false: the bundle has no Info.plist
  std::string mBytes;     // at most one byte more than kCFBundleMaxInfoPlistSize
};
// dlopen of the module at path once the checks passed on the same open file; null with the reason in error.
// For an Audio Unit bundle's module, info (when given) is the Info.plist the check read; an Info.plist that
// changed since it was taken, or is there but not a file, refuses the module.
void* OpenCheckedModule(std::string const& path, std::string& error, SModuleInfoDocument* info = nullptr);

// The module check program used: the one set below, else kModuleCheckProgramName beside the file of the
// module (library or executable) that holds this code.
std::string GetModuleCheckProgram();
// For tests and tools; not synchronised, set before modules are loaded. An empty path restores the default.
void SetModuleCheckProgram(std::string const& path);
// In the check program's worker: the modules this process loads are being checked by it, so only check 1
// runs before they are loaded.
void SetModuleCheckedInThisProcess();
// In the check program's worker: the Info.plist the host held for the module, open on descriptor (-1: none).
void SetModuleInfoGiven(int descriptor);
// Called just before a module's entry point (a VST 2 plug-in's main, a VST3 module's entry and factory
// entry, an Audio Unit's open, which is its factory call). In the check program's worker it fills the stack
// below the caller with bytes that make no address, so that code that takes a pointer from stack memory it
// never wrote (damaged code, often) faults in the check whatever an earlier call left there, as it may in a
// host. Nothing elsewhere.
void FillStackBeforeModuleEntry();
// Seconds the program has to answer (10 by default). Each component of an Audio Unit bundle has them, and
// the editor allowance, from the start of its own life; a bundle has at most this many of both in all.
constexpr int kModuleCheckMostComponentLives = 4;
void SetModuleCheckTimeLimit(double seconds);
double GetModuleCheckTimeLimit();
// Seconds added to the time limit once the module's editor step starts, which it takes only on a display
// (20 by default, 60 in a sanitizer build): an editor may take long to open, and one that never answers is
// still refused. 0 or less restores the default.
void SetModuleCheckEditorAllowance(double seconds);
double GetModuleCheckEditorAllowance();
// Forgets every verdict (tests).
void ForgetModuleVerdicts();
// The number of times the program was started in this process (tests).
int GetModuleCheckRuns();

} // namespace Platform
