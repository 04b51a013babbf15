#pragma once
// Plug-in modules are outside input: one check for every module the system loads into its process (hosted
// VST 2 and VST3 plug-ins, Audio Unit bundles, view bundles).
//
// 1. The ELF check (ElfCheck.h): everything the dynamic loader reads from the file before the module's code
//    runs holds together (a truncated or damaged copy would fault inside the dynamic loader).
// The module is opened once, and that open file is what both checks read: the module check program runs
// check 1 before it loads the module.
// 2. A file (device, inode, size, modification time) with no verdict yet is first opened by the module check
//    program ("corvel-module-check", shipped beside the code that checks: the deliverable's module, the
//    host's executable, the platform library), started with posix_spawn in a process group of its own and
//    given the open file: it loads the module, creates and ends one instance the way a host does (an Audio
//    Unit opened, initialised, uninitialised and closed; each VST3 audio class's component, and its separate
//    controller, created, initialised, terminated and released; a VST 2 plug-in's entry with effOpen and
//    effClose) and answers within a time limit. A module that crashes, hangs or fails there is refused; the
//    verdict is kept for the process. The whole group is ended once the verdict is taken.
// Only then is the module opened with dlopen(RTLD_NOW | RTLD_LOCAL) by the path it was given (its own view of
// its path, through dladdr and $ORIGIN, is that path); the path must name the file checked just before and
// just after.

#include <string>

namespace Platform {

// The module check program's file name.
constexpr char kModuleCheckProgramName[] = "corvel-module-check";

// Check 1. False with the reason in error.
bool CheckModuleFile(std::string const& path, std::string& error);
// Checks 1 and 2. False with the reason in error.
bool CheckModule(std::string const& path, std::string& error);
// dlopen of the module at path once the checks passed on the same open file; null with the reason in error.
void* OpenCheckedModule(std::string const& path, std::string& error);

// The module check program used: the one set below, else kModuleCheckProgramName beside the file of the
// module (library or executable) that holds this code.
std::string GetModuleCheckProgram();
// For tests and tools; not synchronised, set before modules are loaded. An empty path restores the default.
void SetModuleCheckProgram(std::string const& path);
// Seconds the program has to answer (10 by default).
void SetModuleCheckTimeLimit(double seconds);
double GetModuleCheckTimeLimit();
// Forgets every verdict (tests).
void ForgetModuleVerdicts();
// The number of times the program was started in this process (tests).
int GetModuleCheckRuns();

} // namespace Platform
