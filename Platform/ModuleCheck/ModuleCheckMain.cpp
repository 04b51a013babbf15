// corvel-module-check MODULE: loads a plug-in module in a process of its own and creates one instance of it,
// so that a module that crashes or hangs takes only this process down. The host starts it (ModuleCheck.h)
// with the module file it holds open on descriptor 4, and reads descriptor 3: one line per stage reached
// ("load", "entry", "open", "close"), then "ok", or a line "refused: <reason>", or "replaced" when MODULE no
// longer names the file on descriptor 4. Exit status 0 after "ok". A module that refuses itself the way its
// interface allows (an entry point that answers no plug-in or false, an instance that cannot be opened,
// created or initialised) comes through: the host's own calls refuse it.
//
// What is called depends on what the module exports: CAUPlugEntry (an Audio Unit module: the version
// selector, then an instance opened, initialised, uninitialised and closed), GetPluginFactory (a VST3 module:
// its entry and factory, then for each audio class its component, and its controller where separate,
// created, initialised, terminated and released, and its exit), VSTPluginMain or main (a VST 2 plug-in: the
// entry with a host callback, then effOpen and effClose unless it is a shell). Any other module is only
// loaded. A module that fails the ELF check (ElfCheck.h) is refused before it is loaded.

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "Platform/AudioUnit/ComponentEntry.h"
#include "Platform/ModuleCheck/ElfCheck.h"
#include "Platform/VST2/VST2.h"
#include "Platform/VST3/HostClasses.h"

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

OSStatus CallUnit(ComponentEntryProc entry, void* storage, SInt16 selector, intptr_t argument, bool withArgument)
{
  ComponentParameters params{};
  params.what = selector;
  if (withArgument) {
    params.paramSize = sizeof(intptr_t);
    params.params[0] = argument;
  }
  return entry(&params, storage);
}

void CheckAudioUnit(void* symbol)
{
  const auto entry = reinterpret_cast<ComponentEntryProc>(symbol);
  Report("entry");
  CallUnit(entry, nullptr, kComponentVersionSelect, 0, false);
  // An instance as the host opens one; a unit that cannot be opened or initialised is the host's refusal.
  ComponentInstanceRecord record{entry, nullptr, {kAudioUnitType_MusicEffect, 0, 0, 0, 0}, nullptr};
  const intptr_t instance = reinterpret_cast<intptr_t>(&record);
  Report("open");
  if (CallUnit(entry, nullptr, kComponentOpenSelect, instance, true) != noErr || record.storage == nullptr)
    return;
  if (CallUnit(entry, record.storage, kAudioUnitInitializeSelect, 0, false) == noErr)
    CallUnit(entry, record.storage, kAudioUnitUninitializeSelect, 0, false);
  Report("close");
  CallUnit(entry, record.storage, kComponentCloseSelect, instance, true);
}

// Initialises and ends one created plug-in object (a component or a controller) and drops its reference.
void InitialiseAndEnd(Steinberg::IPluginBase* object, Steinberg::FUnknown* host)
{
  if (object->initialize(host) == Steinberg::kResultOk)
    object->terminate();
  object->release();
}

void CheckVST3(void* handle, void* getFactory)
{
  using namespace Steinberg;
  typedef bool (*EntryProc)(void*);
  typedef bool (*ExitProc)();
  typedef IPluginFactory* (*GetFactoryProc)();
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
  IPluginFactory* const factory = reinterpret_cast<GetFactoryProc>(getFactory)();
  if (factory == nullptr)
    return;
  Vst::HostApplication* const host = new Vst::HostApplication();
  const int32 count = factory->countClasses();
  // Each audio class as the host creates it: the component, then its controller (the component itself, the
  // class it names, or else each controller class of the factory).
  for (int32 index = 0; index < count; ++index) {
    PClassInfo info{};
    if (factory->getClassInfo(index, &info) != kResultOk ||
        std::strncmp(info.category, kVstAudioEffectClass, sizeof info.category) != 0)
      continue;
    Report("open");
    void* object = nullptr;
    if (factory->createInstance(info.cid, Vst::IComponent::iid, &object) != kResultOk || object == nullptr)
      continue;
    auto* const component = static_cast<Vst::IComponent*>(object);
    if (component->initialize(host) != kResultOk) {
      component->terminate();
      component->release();
      continue;
    }
    void* controller = nullptr;
    if (component->queryInterface(Vst::IEditController::iid, &controller) == kResultOk && controller != nullptr)
      static_cast<Vst::IEditController*>(controller)->release();
    else {
      TUID controllerId{};
      controller = nullptr;
      if (component->getControllerClassId(controllerId) == kResultOk &&
          factory->createInstance(controllerId, Vst::IEditController::iid, &controller) == kResultOk &&
          controller != nullptr)
        InitialiseAndEnd(static_cast<Vst::IEditController*>(controller), host);
      else
        for (int32 other = 0; other < count; ++other) {
          PClassInfo controllerInfo{};
          controller = nullptr;
          if (factory->getClassInfo(other, &controllerInfo) == kResultOk &&
              std::strncmp(controllerInfo.category, kVstComponentControllerClass, sizeof controllerInfo.category) ==
                  0 &&
              factory->createInstance(controllerInfo.cid, Vst::IEditController::iid, &controller) == kResultOk &&
              controller != nullptr)
            InitialiseAndEnd(static_cast<Vst::IEditController*>(controller), host);
        }
    }
    Report("close");
    component->terminate();
    component->release();
  }
  factory->release();
  host->release();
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

// The file the host holds open (descriptor 4), when it gave one.
struct stat gHeld;
bool gHolding = false;

// Ends the check when MODULE no longer names the file the host holds open.
void RequireHeldFile(char const* module)
{
  struct stat info;
  if (gHolding && (stat(module, &info) != 0 || info.st_dev != gHeld.st_dev || info.st_ino != gHeld.st_ino ||
                   info.st_size != gHeld.st_size || info.st_mtim.tv_sec != gHeld.st_mtim.tv_sec ||
                   info.st_mtim.tv_nsec != gHeld.st_mtim.tv_nsec))
    Finish(false, "replaced");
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
  gHolding = fstat(4, &gHeld) == 0;
  // The loader reads only a module that passes the ELF check: the held file, else the path.
  std::string problem = "is not a file";
  const int file = gHolding ? 4 : open(argv[1], O_RDONLY | O_CLOEXEC);
  if (file < 0 || !Platform::CheckElfDescriptor(file, problem))
    Finish(false, "refused: " + problem);
  if (file != 4)
    close(file);
  Report("load");
  RequireHeldFile(argv[1]);
  void* const handle = dlopen(argv[1], RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) {
    char const* const message = dlerror();
    Finish(false, std::string("refused: does not load: ") + (message != nullptr ? message : "unknown error"));
  }
  RequireHeldFile(argv[1]);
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
