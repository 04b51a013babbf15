#pragma once
// Plug-in modules are outside input: one check for every module the system loads into its process (hosted
// VST 2 and VST3 plug-ins, Audio Unit bundles, view bundles).
//
// 1. The ELF check (ElfCheck.h): everything the dynamic loader reads from the file before the module's code
//    runs holds together (a truncated or damaged copy would fault inside the dynamic loader).
// 2. A module whose path, size and modification time have no verdict yet is first opened by the module check
//    program ("corvel-module-check", shipped beside the code that checks: the deliverable's module, the
//    host's executable, the platform library), started with posix_spawn: it loads the module, calls its
//    entry point (CAUPlugEntry, a VST3 module's entry and factory, a VST 2 plug-in's entry with effOpen and
//    effClose) and answers within a time limit. A module that crashes, hangs or fails there is refused; the
//    verdict is kept for the process.
// Only then is the module opened with dlopen(RTLD_NOW | RTLD_LOCAL).

#include <string>

namespace Platform {

// The module check program's file name.
constexpr char kModuleCheckProgramName[] = "corvel-module-check";

// Check 1. False with the reason in error.
bool CheckModuleFile(std::string const& path, std::string& error);
// Checks 1 and 2. False with the reason in error.
bool CheckModule(std::string const& path, std::string& error);
// dlopen of the module at path once CheckModule passed; null with the reason in error.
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
