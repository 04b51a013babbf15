// corvel-module-check MODULE: loads a plug-in module in a process of its own and calls its entry point, so
// that a module that crashes or hangs takes only this process down. The host starts it (ModuleCheck.h) and
// reads descriptor 3: one line per stage reached ("load", "entry", "open", "close"), then "ok", or a line
// "refused: <reason>". Exit status 0 after "ok". A module that refuses itself the way its interface allows
// (an entry point that answers no plug-in or false) comes through: the host's own calls refuse it.
//
// What is called depends on what the module exports: CAUPlugEntry (an Audio Unit module: the version
// selector), GetPluginFactory (a VST3 module: its entry, the factory and its class count, its exit),
// VSTPluginMain or main (a VST 2 plug-in: the entry with a host callback, then effOpen and effClose unless it
// is a shell). Any other module is only loaded. A module that fails the ELF check (ElfCheck.h) is refused
// before it is loaded.

#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "Platform/AudioUnit/ComponentEntry.h"
#include "Platform/ModuleCheck/ElfCheck.h"
#include "Platform/VST2/VST2.h"
#include "Platform/VST3/FUnknown.h"

namespace {

void Report(std::string const& line)
{
  const std::string text = line + "\n";
  ssize_t ignored = write(3, text.data(), text.size());
  (void)ignored;
}

[[noreturn]] void Finish(bool passed, std::string const& line)
{
  Report(line);
  // No exit handlers: the module's static destructors and the leak checker have nothing to say here.
  _exit(passed ? 0 : 1);
}

Platform::VST2::VstIntPtr HostCallback(Platform::VST2::AEffect*, std::int32_t opcode, std::int32_t, Platform::VST2::VstIntPtr,
                                        void*, float)
{
  switch (opcode) {
  case Platform::VST2::audioMasterVersion:
    return 2400;
  case Platform::VST2::audioMasterGetSampleRate:
    return 44100;
  case Platform::VST2::audioMasterGetBlockSize:
    return 512;
  default:
    return 0;
  }
}

void CheckAudioUnit(void* symbol)
{
  Report("entry");
  ComponentParameters params{};
  params.what = kComponentVersionSelect;
  reinterpret_cast<ComponentEntryProc>(symbol)(&params, nullptr);
}

void CheckVST3(void* handle, void* getFactory)
{
  typedef bool (*EntryProc)(void*);
  typedef bool (*ExitProc)();
  typedef Steinberg::IPluginFactory* (*GetFactoryProc)();
  Report("entry");
  auto entry = reinterpret_cast<EntryProc>(dlsym(handle, "ModuleEntry"));
  auto exit = reinterpret_cast<ExitProc>(dlsym(handle, "ModuleExit"));
  if (entry == nullptr) {
    entry = reinterpret_cast<EntryProc>(dlsym(handle, "bundleEntry"));
    exit = reinterpret_cast<ExitProc>(dlsym(handle, "bundleExit"));
  }
  // A module that refuses itself, or has no factory, is refused by the host's own calls.
  if (entry != nullptr && !entry(handle))
    return;
  Steinberg::IPluginFactory* const factory = reinterpret_cast<GetFactoryProc>(getFactory)();
  if (factory == nullptr)
    return;
  Report("open");
  factory->countClasses();
  Report("close");
  factory->release();
  if (exit != nullptr)
    exit();
}

void CheckVST2(void* symbol)
{
  using namespace Platform::VST2;
  Report("entry");
  // The calls the host makes: no plug-in is the host's own refusal; any other answer is called as it is.
  AEffect* const effect = reinterpret_cast<PluginEntryProc>(symbol)(&HostCallback);
  if (effect == nullptr)
    return;
  if (effect->dispatcher(effect, effGetPlugCategory, 0, 0, nullptr, 0.0f) == kPlugCategShell)
    return;
  Report("open");
  effect->dispatcher(effect, effOpen, 0, 0, nullptr, 0.0f);
  Report("close");
  effect->dispatcher(effect, effClose, 0, 0, nullptr, 0.0f);
}

} // namespace

// Under AddressSanitizer: a fault of the module ends this process by its signal, as without it, and the
// module's memory is not checked for leaks.
extern "C" __attribute__((used, visibility("default"))) char const* __asan_default_options()
{
  return "handle_segv=0:handle_sigbus=0:handle_sigfpe=0:handle_sigill=0:handle_abort=0:detect_leaks=0";
}

int main(int argc, char** argv)
{
  if (argc != 2)
    Finish(false, "refused: usage: corvel-module-check MODULE");
  // The loader reads only a module that passes the ELF check.
  std::string problem = "is not a file";
  const int file = open(argv[1], O_RDONLY | O_CLOEXEC);
  if (file < 0 || !Platform::CheckElfDescriptor(file, problem))
    Finish(false, "refused: " + problem);
  close(file);
  Report("load");
  void* const handle = dlopen(argv[1], RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) {
    char const* const message = dlerror();
    Finish(false, std::string("refused: does not load: ") + (message != nullptr ? message : "unknown error"));
  }
  if (void* entry = dlsym(handle, "CAUPlugEntry"))
    CheckAudioUnit(entry);
  else if (void* factory = dlsym(handle, "GetPluginFactory"))
    CheckVST3(handle, factory);
  else if (void* main = dlsym(handle, "VSTPluginMain"))
    CheckVST2(main);
  else if (void* old = dlsym(handle, "main"))
    CheckVST2(old);
  Finish(true, "ok");
}
