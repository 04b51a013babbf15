// corvel-module-check MODULE [SECONDS [EDITOR_SECONDS]]: takes a plug-in module through its life in a
// process of its own, so that a module that crashes or hangs takes only this process down. The host starts it
// (ModuleCheck.h) with the module file it holds open on descriptor 4 (and an Audio Unit bundle's Info.plist on
// descriptor 5, which the worker reads instead of the bundle's path), and reads descriptor 3: one line per
// stage reached ("load", "entry", "open", "adapter", "process", "state", "bypass", "editor", "close",
// "unload", "exit"; before an Audio Unit component's "open", "component NAME"), then the last line: "ok",
// "refused: <reason>", "replaced" (the object loaded by MODULE is not the file on descriptor 4),
// "crashed <signal>", "timeout" or "exited <status>". Exit status 0 after "ok". The module has SECONDS, and
// EDITOR_SECONDS more once its first editor step starts.
//
// The program is a supervisor: a worker process it forks takes the module's life, and once the worker has
// ended every process left below the supervisor (in any group or session) is killed and reaped before the
// last line is written. The worker checks the held file (ElfCheck.h), loads MODULE, requires the loaded
// object to be the held file, calls the module as the host does, unloads it where the host unloads it (an
// Audio Unit's module, and any module the host makes no instance of), then exits normally, so that the
// module's fini functions and exit handlers run here as they run in the host.
//
// What is called depends on what the module exports: CAUPlugEntry (an Audio Unit module: a bundle's module
// through the slot's own code: the bundle loaded, then for each component its Info.plist registers an
// instance opened through the Component Manager, the slot's adapter set up, blocks of silence and noise,
// state saved and set back, bypass, on a display the editor opened and closed in a window never mapped, the
// adapter deleted; then the bundle unloaded; any other
// module the version selector, then an instance opened, initialised, uninitialised and closed),
// GetPluginFactory (a VST3 module: its entry and factory, then for each audio class its component, and its
// controller where separate, created, initialised, terminated and released, and its exit; then for a
// bundle's module each audio class through the host's own adapter: CreatePluginAdapter, the slot's set-up
// and life (SlotLife.h), on a display with its view attached to the X11 window of a window never mapped and
// removed, delete), VSTPluginMain or main (a VST 2 plug-in: through the slot value's own calls, "Load VST..."
// in a process of its own: the plug-ins listed, a slot value set up for the band loading the first, the
// slot's life (SlotLife.h; each processing call made with the vector registers filled), on a display with its
// editor opened in the X11 window of a window never mapped, idled and closed, the slot saved, the value
// deleted and a normal exit; then here the restore of that slot: a slot value set up for the band reading
// it, the slot's life without the editor, the value deleted). Any other module is only loaded. A module that
// refuses itself the way its interface allows (an entry point that answers no plug-in or false, an instance
// that cannot be opened, created or initialised) comes through: the host's own calls refuse it.

#include <dirent.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <set>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "Corvel/Audio/AUHost/CAUPluginAdapter.h"
#include "Corvel/Audio/Plugin/IPluginEditor.h"
#include "Corvel/Audio/PluginHost/PlatformWindow.h"
#include "Corvel/Audio/PluginHost/SlotLife.h"
#include "Corvel/Audio/PluginHost/StoredPluginPath.h"
#include "Corvel/Audio/VST3Host/CVST3PluginAdapter.h"
#include "Corvel/Audio/VSTHost/CVSTPluginAdapter.h"
#include "Corvel/Audio/VSTHost/CVSTPluginPropertyValue.h"
#include "Corvel/Serialization/CXmlDataObject.h"
#include "Platform/AppKit/AppKit.h"
#include "Platform/AudioUnit/ComponentEntry.h"
#include "Platform/AudioUnit/Host/CAUBundleHost.h"
#include "Platform/ComponentManager/ComponentManager.h"
#include "Platform/ModuleCheck/ElfCheck.h"
#include "Platform/ModuleCheck/ModuleCheck.h"
#include "Platform/VST3/HostClasses.h"

namespace {

void Report(std::string const& line)
{
  const std::string text = line + "\n";
  ssize_t ignored = write(3, text.data(), text.size());
  (void)ignored;
}

// The worker's exit status when it wrote the last line itself.
constexpr int kWorkerRefused = 3;

// The worker's end of a pipe to the supervisor: kComponentMark when an Audio Unit component's life starts
// (it has the time limit of its own), kEditorMark when an editor step starts (the time limit grows by the
// editor allowance), kExitMark once the module's life reached its exit, so that a module that ends the
// worker early is not taken for one that lived through.
int gToSupervisor = -1;
constexpr char kComponentMark = 'c';
constexpr char kEditorMark = 'e';
constexpr char kExitMark = 'x';
constexpr int kMostComponentLives = Platform::kModuleCheckMostComponentLives;

void MarkForSupervisor(char mark)
{
  ssize_t ignored = write(gToSupervisor, &mark, 1);
  (void)ignored;
}

// Ends the program (or the worker, before the module's code ran to its end) with its last line: no exit
// handlers.
[[noreturn]] void Finish(bool passed, std::string const& line)
{
  Report(line);
  _exit(passed ? 0 : kWorkerRefused);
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

// Returns whether the host keeps the module loaded (it made an instance of it).
bool CheckVST3(void* handle, void* getFactory)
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
  if (entry != nullptr) {
    Platform::FillStackBeforeModuleEntry();
    if (!entry(handle))
      return false;
  }
  Platform::FillStackBeforeModuleEntry();
  IPluginFactory* const factory = reinterpret_cast<GetFactoryProc>(getFactory)();
  if (factory == nullptr)
    return false;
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
  return true;
}

void ReportStep(char const* name)
{
  if (std::strcmp(name, "editor") == 0)
    MarkForSupervisor(kEditorMark);
  Report(name);
}

// The band's set-up the check's slot gets: 44.1 kHz, 512 frames, two channels in and out.
Corvel::Audio::DSP::AudioInitSettings SlotSettings()
{
  Corvel::Audio::DSP::AudioInitSettings settings;
  settings.mSampleRate = 44100.0;
  settings.mMaxBlockSize = 512;
  settings.mInputs = 2;
  settings.mOutputs = 2;
  return settings;
}

// The window an editor step opens the plug-in's editor in: on a display, a window that is never mapped;
// headless, none (no editor step). As in the slot's editor window, VST 2 and VST3 editors
// (IPlatformWindowEditor) get its X11 window, other editors its content view.
class CUnmappedEditorWindow
{
public:
  CUnmappedEditorWindow()
      : mWindow(Platform::AppKit::IsHeadless()
                    ? nullptr
                    : NSWindowNew(NSClass("NSWindow"), NSMakeRect(0, 0, 800, 600), NSTitledWindowMask))
  {
  }
  ~CUnmappedEditorWindow()
  {
    if (mWindow != nullptr)
      objc_release(mWindow);
  }
  CUnmappedEditorWindow(CUnmappedEditorWindow const&) = delete;
  CUnmappedEditorWindow& operator=(CUnmappedEditorWindow const&) = delete;

  // What editor's Open is given, or null: no editor step.
  void* ParentFor(Corvel::Audio::Plugin::IPluginEditor const* editor)
  {
    using namespace Corvel::Audio;
    if (mWindow == nullptr || editor == nullptr)
      return nullptr;
    if (dynamic_cast<PluginHost::IPlatformWindowEditor const*>(editor) == nullptr)
      return ObjCSend<id>(mWindow, "contentView");
    mPlatformWindow.mX11Window = Platform::AppKit::GetX11Window(mWindow);
    return mPlatformWindow.mX11Window != 0 ? &mPlatformWindow : nullptr;
  }

private:
  id mWindow;
  Corvel::Audio::PluginHost::CPlatformWindow mPlatformWindow;
};

// A set-up plug-in through the slot's life (SlotLife.h) in the check: on a display with the editor step, in
// a window that is never mapped and is gone with the step.
void LiveAsASlotInTheCheck(Corvel::Audio::Plugin::IAudioPlugin& plugin)
{
  using namespace Corvel::Audio;
  CUnmappedEditorWindow window;
  PluginHost::SSlotLife life;
  life.mStep = &ReportStep;
  life.mEditorParent = window.ParentFor(plugin.GetEditor());
  PluginHost::LiveAsASlot(plugin, life);
}

// An adapter the host made (none: nothing), set up as a slot sets it up, through the slot's life in the
// check, and deleted.
template <class TAdapter>
void LiveAsASlotAndDelete(std::unique_ptr<TAdapter> plugin)
{
  using namespace Corvel::Audio;
  if (plugin == nullptr)
    return;
  PluginHost::SetUpSlotProcessor(plugin->GetProcessor(), SlotSettings(), nullptr, DSP::CProcessorIOMap());
  LiveAsASlotInTheCheck(*plugin);
  Report("close");
  plugin.reset();
}

// The child's end of "Load VST...": the slot it saved, then a NUL byte once it reached its normal exit.
void SendSlot(int pipe, std::string const& slot)
{
  const std::string text = slot + '\0';
  for (size_t at = 0; at < text.size();) {
    const ssize_t count = write(pipe, text.data() + at, text.size() - at);
    if (count <= 0 && errno != EINTR)
      return;
    at += count > 0 ? static_cast<size_t>(count) : 0;
  }
}

// Waits for the child and reads what it sent (SendSlot) until it ended; its end is this process's: a signal
// ends this process by the same signal, a status other than 0, or an end before its exit, refuses.
std::string ReceiveSlot(pid_t child, int pipe)
{
  std::string text;
  int status = 0;
  bool ended = false, open = true;
  while (!ended || open) {
    if (open) {
      pollfd item{pipe, POLLIN, 0};
      poll(&item, 1, ended ? 0 : 10);
      char buffer[4096];
      const ssize_t count = read(pipe, buffer, sizeof buffer);
      if (count > 0)
        text.append(buffer, static_cast<size_t>(count));
      else if (count == 0 || (errno != EAGAIN && errno != EINTR) || ended)
        open = false;
    }
    if (!ended) {
      const pid_t done = waitpid(child, &status, open ? WNOHANG : 0);
      ended = done == child || (done < 0 && errno != EINTR);
    }
  }
  close(pipe);
  if (WIFSIGNALED(status)) {
    std::signal(WTERMSIG(status), SIG_DFL);
    raise(WTERMSIG(status));
  }
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
    Finish(false, "exited " + std::to_string(WIFEXITED(status) ? WEXITSTATUS(status) : -1));
  if (text.empty() || text.back() != '\0')
    Finish(false, "exited 0");
  text.pop_back();
  return text;
}

} // namespace

// The check's call of a VST 2 plug-in's processReplacing (x86-64): every vector register filled with 0x7F
// bytes, then a jump to the plug-in's own function (gCheckedPlugInProcess) with the caller's arguments.
extern "C" {
__attribute__((visibility("hidden"))) Platform::VST2::ProcessProc gCheckedPlugInProcess = nullptr;
__attribute__((visibility("hidden"))) void CheckedPlugInProcess(Platform::VST2::AEffect* effect, float** inputs,
                                                                float** outputs, std::int32_t frames);
}
#if defined(__x86_64__)
asm(R"(
  .pushsection .text
  .p2align 4
  .globl CheckedPlugInProcess
  .hidden CheckedPlugInProcess
  .type CheckedPlugInProcess, @function
CheckedPlugInProcess:
  endbr64
  movabsq $0x7f7f7f7f7f7f7f7f, %rax
  movq %rax, %xmm0
  punpcklqdq %xmm0, %xmm0
  movdqa %xmm0, %xmm1
  movdqa %xmm0, %xmm2
  movdqa %xmm0, %xmm3
  movdqa %xmm0, %xmm4
  movdqa %xmm0, %xmm5
  movdqa %xmm0, %xmm6
  movdqa %xmm0, %xmm7
  movdqa %xmm0, %xmm8
  movdqa %xmm0, %xmm9
  movdqa %xmm0, %xmm10
  movdqa %xmm0, %xmm11
  movdqa %xmm0, %xmm12
  movdqa %xmm0, %xmm13
  movdqa %xmm0, %xmm14
  movdqa %xmm0, %xmm15
  jmp *gCheckedPlugInProcess(%rip)
  .size CheckedPlugInProcess, .-CheckedPlugInProcess
  .popsection
)");
#endif

namespace {

// Takes the check's processing calls of adapter's plug-in through CheckedPlugInProcess, so that processing
// code that reads a vector register it never wrote (damaged code, often: one flipped bit names another
// register) meets in every check one value, a float, a double and an address out of any range, instead of
// what the caller's code left there: the slot's own code leaves a stack address in one, whose bits differ
// from process to process, so the check and the host drew a value each and one passed where the other crashed.
// Nothing on other processors.
void FillVectorRegistersWhenProcessing(Corvel::Audio::VSTHost::CVSTPluginAdapter* adapter)
{
#if defined(__x86_64__)
  Platform::VST2::AEffect* const effect = adapter != nullptr ? adapter->GetEffect() : nullptr;
  if (effect == nullptr || effect->processReplacing == nullptr || effect->processReplacing == &CheckedPlugInProcess)
    return;
  gCheckedPlugInProcess = effect->processReplacing;
  effect->processReplacing = &CheckedPlugInProcess;
#else
  (void)adapter;
#endif
}

// A VST 2 plug-in's life as the host takes it, with the slot value's own calls (CVSTPluginPropertyValue) in
// the host's order, each of the host's two ways into a slot in a process whose first call of the module it
// is:
// - "Load VST..." in a child process: the module's plug-ins listed (ListPlugins: the entry point, effOpen,
//   effClose), a new slot value set up for the band (Init) loading the first (Load), the slot's life
//   (SlotLife.h) with the editor step on a display, the slot saved, the value deleted, the module unloaded
//   when it made no plug-in, and a normal exit; a fault there ends this process by the same signal;
// - the restore of that slot here: a new slot value set up for the band reading it (Init, DeSerialize), the
//   slot's life without the editor, and the value deleted.
// Returns whether the host keeps the module loaded (the restore made a plug-in of it).
bool LiveAsTheHost(char const* module, void* handle)
{
  using namespace Corvel::Audio;
  Platform::SetModuleCheckedInThisProcess();
  PluginHost::SSlotLife life;
  life.mStep = &ReportStep;
  int slotPipe[2];
  if (pipe2(slotPipe, O_CLOEXEC) != 0)
    Finish(false, "refused: cannot start: " + std::string(std::strerror(errno)));
  std::fflush(nullptr);
  const pid_t child = fork();
  if (child < 0)
    Finish(false, "refused: cannot start: " + std::string(std::strerror(errno)));
  if (child == 0) {
    close(slotPipe[0]);
    Report("open");
    const std::vector<VSTHost::CVSTPluginListEntry> entries = VSTHost::ListPlugins(module);
    // A shell's first plug-in, as the user picks one of several.
    const std::int32_t shellID = entries.size() >= 2 ? entries.front().mShellID : 0;
    Report("adapter");
    auto value = std::make_unique<VSTHost::CVSTPluginPropertyValue>();
    value->Init(SlotSettings());
    std::string slot;
    const bool loaded = value->Load(module, shellID);
    if (loaded) {
      FillVectorRegistersWhenProcessing(value->GetAdapter());
      LiveAsASlotInTheCheck(*value->GetAdapter());
      Corvel::Serialization::CXmlDataObject document("slot");
      char* text = nullptr;
      if (value->Serialize(document) && document.Print(text))
        slot = text;
      delete[] text;
    }
    Report("close");
    value.reset();
    if (!loaded) {
      Report("unload");
      dlclose(handle);
    }
    Report("exit");
    SendSlot(slotPipe[1], slot);
    std::exit(0);
  }
  close(slotPipe[1]);
  fcntl(slotPipe[0], F_SETFL, O_NONBLOCK);
  const std::string slot = ReceiveSlot(child, slotPipe[0]);
  if (slot.empty())
    return false;
  // The saved slot names the module by its path: it is read wherever the module lies.
  PluginHost::RememberPickedPlugin(module);
  Report("adapter");
  auto value = std::make_unique<VSTHost::CVSTPluginPropertyValue>();
  value->Init(SlotSettings());
  Corvel::Serialization::CXmlDataObject document("slot");
  if (document.Parse(slot.data(), slot.size()))
    value->DeSerialize(document);
  const bool kept = value->GetAdapter() != nullptr;
  if (kept) {
    FillVectorRegistersWhenProcessing(value->GetAdapter());
    PluginHost::LiveAsASlot(*value->GetAdapter(), life);
  }
  Report("close");
  value.reset();
  return kept;
}

// A VST3 plug-in's life as the slot takes it, with the host's own code: for each audio class of the bundle
// (GetModuleClasses), the adapter made by CreatePluginAdapter, set up as a slot sets it up, the slot's life
// (SlotLife.h) with the editor step on a display, and the adapter deleted. Nothing for a module that is not
// a bundle's ("<Name>.vst3/Contents/<folder>/<Name>.so").
void LiveAsTheHostVST3(char const* module)
{
  using namespace Corvel::Audio;
  const std::string path = module;
  const size_t contents = path.rfind("/Contents/");
  const std::string suffix = ".vst3";
  if (contents == std::string::npos || contents < suffix.size() ||
      path.compare(contents - suffix.size(), suffix.size(), suffix) != 0)
    return;
  const std::string bundle = path.substr(0, contents);
  Platform::SetModuleCheckedInThisProcess();
  for (VST3Host::CVST3ModuleClass const& entry : VST3Host::GetModuleClasses(bundle.c_str())) {
    Report("adapter");
    LiveAsASlotAndDelete(
        std::unique_ptr<VST3Host::CVST3PluginAdapter>(VST3Host::CreatePluginAdapter(bundle.c_str(), entry.mClassID)));
  }
}

// One opened unit's life as a slot takes it, with the host's own code: the slot's adapter made of it
// (CreatePlugin's AdaptOpenedUnit, with the component's name as registered) and set up, the slot's life
// with the editor opened and closed in a window that is never mapped when a display is there, and the
// adapter deleted (the unit closed).
void LiveAsASlotAudioUnit(AudioUnit unit, Platform::AUHost::CAUBundle::SComponent const& component)
{
  using namespace Corvel::Audio;
  AudioComponentDescription const& codes = component.mDescription;
  Report("adapter");
  LiveAsASlotAndDelete(std::unique_ptr<AUHost::CAUPluginAdapter>(AUHost::AdaptOpenedUnit(
      unit, component.mName.c_str(), codes.componentType, codes.componentSubType, codes.componentManufacturer)));
}

// The component's name for the report's "component" line: one line of at most 200 bytes, ending on a whole
// UTF-8 character.
std::string ReportedName(std::string const& name)
{
  std::string line = name.substr(0, 200);
  if (line.size() < name.size())
    while (!line.empty() && (static_cast<unsigned char>(name[line.size()]) & 0xC0) == 0x80)
      line.pop_back();
  for (char& c : line)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f)
      c = ' ';
  return line;
}

// An Audio Unit's life as the host takes it, with the host's own code: the bundle loaded as the Component
// Manager loads it (once, kept for every component), then each component it registers from the Info.plist
// (each set of codes once; the one instance au-host opens for a bundle without an Info.plist), in order:
// reported as "component NAME", opened through the Component Manager with its codes, and taken through the
// slot's life (LiveAsASlotAudioUnit); then the bundle unloaded. A slot opens whichever component it names
// and the module's verdict is kept by its file, so every component is taken. False, doing nothing, for a
// module that is not a bundle's ("<Name>.component/Contents/MacOS/<Name>.so").
bool LiveAsTheHostAudioUnit(char const* module)
{
  using Platform::AUHost::CAUBundle;
  const std::string path = module;
  const size_t contents = path.rfind("/Contents/MacOS/");
  if (contents == std::string::npos)
    return false;
  const std::string folder = path.substr(0, contents);
  if (CAUBundle::ModulePathOf(folder) != path)
    return false;
  Platform::SetModuleCheckedInThisProcess();
  Report("entry");
  CAUBundle bundle;
  std::string error;
  // A bundle or unit the host's own calls refuse is the host's refusal.
  if (!bundle.Load(folder, error))
    return true;
  // The Component Manager finds the first of equal codes.
  std::vector<CAUBundle::SComponent> components;
  std::set<std::tuple<OSType, OSType, OSType>> taken;
  for (CAUBundle::SComponent const& component : bundle.GetComponents()) {
    AudioComponentDescription const& codes = component.mDescription;
    if (taken.emplace(codes.componentType, codes.componentSubType, codes.componentManufacturer).second)
      components.push_back(component);
  }
  if (components.empty()) {
    CAUBundle::SComponent only{bundle.GetDescription(), bundle.GetComponentName()};
    if (only.mDescription.componentType == 0)
      only.mDescription.componentType = kAudioUnitType_MusicEffect;
    components.push_back(only);
  }
  for (CAUBundle::SComponent const& component : components) {
    MarkForSupervisor(kComponentMark);
    Report("component " + ReportedName(component.mName));
    Report("open");
    AudioUnit unit = nullptr;
    if (OpenComponentFromEntry(bundle.GetEntry(), component.mDescription, &unit) == noErr)
      LiveAsASlotAudioUnit(unit, component);
  }
  bundle.Unload();
  return true;
}

// The stage the worker is in, for its fault handler.
volatile sig_atomic_t gLoading = 0;
int gHeld = -1;

// Whether the file open on descriptor is mapped in this process, read with async-signal-safe calls only.
bool HeldFileIsMapped(int descriptor)
{
  struct stat held;
  if (fstat(descriptor, &held) != 0)
    return false;
  const int maps = open("/proc/self/maps", O_RDONLY | O_CLOEXEC);
  if (maps < 0)
    return true;
  // Each line: "start-end perms offset major:minor inode path"; fields 4 and 5 are compared.
  char buffer[4096];
  char line[512];
  size_t length = 0;
  bool found = false;
  ssize_t count;
  while (!found && (count = read(maps, buffer, sizeof buffer)) > 0)
    for (ssize_t i = 0; i < count && !found; ++i) {
      if (buffer[i] != '\n') {
        if (length < sizeof line - 1)
          line[length++] = buffer[i];
        continue;
      }
      line[length] = '\0';
      length = 0;
      // Skip to the fourth field.
      char* field = line;
      for (int skip = 0; skip < 3 && field != nullptr; ++skip) {
        field = std::strchr(field, ' ');
        if (field != nullptr)
          ++field;
      }
      if (field == nullptr)
        continue;
      char* end = nullptr;
      const unsigned long major = std::strtoul(field, &end, 16);
      if (end == nullptr || *end != ':')
        continue;
      const unsigned long minor = std::strtoul(end + 1, &end, 16);
      const unsigned long long inode = std::strtoull(end, nullptr, 10);
      found = makedev(major, minor) == held.st_dev && inode == held.st_ino;
    }
  close(maps);
  return found;
}

// A fault while the module loads: when the file the host holds is not mapped, another file was loaded by the
// path (it was replaced), which says nothing of the held one.
void OnLoadFault(int signal)
{
  if (gLoading != 0 && gHeld >= 0 && !HeldFileIsMapped(gHeld)) {
    static const char kLine[] = "replaced\n";
    ssize_t ignored = write(3, kLine, sizeof kLine - 1);
    (void)ignored;
    _exit(kWorkerRefused);
  }
  std::signal(signal, SIG_DFL);
  raise(signal);
}

// The module's life in this process, as the host takes it, ended as the host ends: the module unloaded
// where the host unloads it, then a normal exit, so that its fini functions and exit handlers run here.
[[noreturn]] void RunWorker(char const* module)
{
  // The loader reads only a module that passes the ELF check, on the file the host holds.
  std::string problem;
  if (!Platform::CheckElfDescriptor(gHeld, problem, module))
    Finish(false, "refused: " + problem);
  // The path is loaded (its view of its path, $ORIGIN and dladdr, is the host's), then the loaded object
  // must be the held file. A path naming another file already is not loaded: that tells nothing of the held
  // file (and a FIFO there would hold the load).
  Report("load");
  struct stat named, held;
  if (stat(module, &named) != 0 || fstat(gHeld, &held) != 0 || named.st_dev != held.st_dev ||
      named.st_ino != held.st_ino)
    Finish(false, "replaced");
  for (int fault : {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT})
    std::signal(fault, OnLoadFault);
  gLoading = 1;
  void* const handle = Platform::LoadModuleByPath(module);
  gLoading = 0;
  for (int fault : {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT})
    std::signal(fault, SIG_DFL);
  if (handle == nullptr) {
    char const* const message = dlerror();
    Finish(false, std::string("refused: does not load: ") + (message != nullptr ? message : "unknown error"));
  }
  if (!Platform::IsLoadedFromFile(handle, gHeld))
    Finish(false, "replaced");
  // Every entry point below is called with the stack filled first (FillStackBeforeModuleEntry).
  Platform::SetModuleCheckedInThisProcess();
  // The host unloads an Audio Unit's module when it is done with it, and any module it made no instance of.
  bool kept = false;
  if (void* entry = dlsym(handle, "CAUPlugEntry")) {
    if (!LiveAsTheHostAudioUnit(module))
      CheckAudioUnit(entry);
  }
  else if (void* factory = dlsym(handle, "GetPluginFactory")) {
    kept = CheckVST3(handle, factory);
    if (kept)
      LiveAsTheHostVST3(module);
  }
  else if (dlsym(handle, "VSTPluginMain") != nullptr || dlsym(handle, "main") != nullptr)
    kept = LiveAsTheHost(module, handle);
  if (!kept) {
    Report("unload");
    dlclose(handle);
  }
  Report("exit");
  MarkForSupervisor(kExitMark);
  close(gToSupervisor);
  std::exit(0);
}

// Ends every process left below this one (the module's children, in any session or group: a subreaper's
// orphans become its children) and reaps them, until none is left or a time has passed.
void EndDescendants()
{
  const pid_t self = getpid();
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  for (;;) {
    pid_t done;
    while ((done = waitpid(-1, nullptr, WNOHANG)) > 0) {
    }
    if (done < 0 && errno == ECHILD)
      return;
    if (std::chrono::steady_clock::now() >= deadline)
      return;
    if (DIR* folder = opendir("/proc")) {
      while (dirent* entry = readdir(folder)) {
        if (entry->d_name[0] < '1' || entry->d_name[0] > '9')
          continue;
        char path[300];
        std::snprintf(path, sizeof path, "/proc/%s/stat", entry->d_name);
        const int file = open(path, O_RDONLY | O_CLOEXEC);
        if (file < 0)
          continue;
        char text[512];
        const ssize_t count = read(file, text, sizeof text - 1);
        close(file);
        if (count <= 0)
          continue;
        text[count] = '\0';
        // "pid (name) state parent ...": the name may hold any character, so read after its last ')'.
        char const* const close = std::strrchr(text, ')');
        char state = 0;
        int parent = 0;
        if (close != nullptr && std::sscanf(close + 1, " %c %d", &state, &parent) == 2 && parent == self)
          kill(static_cast<pid_t>(std::atoi(entry->d_name)), SIGKILL);
      }
      closedir(folder);
    }
    usleep(1000);
  }
}

} // namespace

// Under AddressSanitizer: a fault of the module ends this process by its signal, as without it, and the
// module's memory is not checked for leaks.
extern "C" __attribute__((used, visibility("default"))) char const* __asan_default_options()
{
  return "handle_segv=0:handle_sigbus=0:handle_sigfpe=0:handle_sigill=0:handle_abort=0:detect_leaks=0";
}
extern "C" __attribute__((used, visibility("default"))) int __lsan_is_turned_off()
{
  return 1;
}

// corvel-module-check MODULE [SECONDS [EDITOR_SECONDS]]: the supervisor. It forks the worker for the
// module's life, waits for it (at most SECONDS, and EDITOR_SECONDS more once an editor step started; each
// Audio Unit component's life has both of its own, from its start, and a bundle kMostComponentLives times
// both in all), ends and reaps every process left below it, then gives the last line: "ok", "crashed N" (the
// worker's signal), "timeout" ("timeout in all" at the bound of a bundle's components), or the worker's own
// refusal.
int main(int argc, char** argv)
{
  if (argc < 2 || argc > 4)
    Finish(false, "refused: usage: corvel-module-check MODULE [SECONDS [EDITOR_SECONDS]]");
  gHeld = 4;
  struct stat held;
  if (fstat(gHeld, &held) != 0 || !S_ISREG(held.st_mode))
    Finish(false, "refused: is not a file");
  // An Audio Unit bundle's Info.plist as the host holds it, on descriptor 5 (none: the bundle has none).
  Platform::SetModuleInfoGiven(fstat(5, &held) == 0 && S_ISREG(held.st_mode) ? 5 : -1);
  double seconds = argc >= 3 ? std::atof(argv[2]) : 10.0;
  if (!(seconds > 0.0))
    seconds = 10.0;
  double editorSeconds = argc == 4 ? std::atof(argv[3]) : Platform::GetModuleCheckEditorAllowance();
  if (!(editorSeconds >= 0.0))
    editorSeconds = Platform::GetModuleCheckEditorAllowance();
  prctl(PR_SET_CHILD_SUBREAPER, 1);
  int marks[2];
  if (pipe2(marks, O_CLOEXEC) != 0)
    Finish(false, "refused: cannot start: " + std::string(std::strerror(errno)));
  const pid_t worker = fork();
  if (worker < 0)
    Finish(false, "refused: cannot start: " + std::string(std::strerror(errno)));
  if (worker == 0) {
    close(marks[0]);
    gToSupervisor = marks[1];
    RunWorker(argv[1]);
  }
  close(marks[1]);
  fcntl(marks[0], F_SETFL, O_NONBLOCK);
  using Clock = std::chrono::steady_clock;
  auto span = [](double s) { return std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(s)); };
  const auto start = Clock::now();
  auto deadline = start + span(seconds);
  // The bound of a bundle's components in all.
  const auto latest = start + span(kMostComponentLives * (seconds + editorSeconds));
  bool editorStarted = false, editorAllowed = false, livedThrough = false, components = false;
  auto readMarks = [&]() {
    char mark[16];
    ssize_t count;
    while ((count = read(marks[0], mark, sizeof mark)) > 0)
      for (ssize_t i = 0; i < count; ++i) {
        if (mark[i] == kComponentMark) {
          // The component's life has the limit from its start, and its editor the allowance.
          components = true;
          deadline = std::max(deadline, std::min(latest, Clock::now() + span(seconds)));
          editorStarted = editorAllowed = false;
        }
        editorStarted = editorStarted || mark[i] == kEditorMark;
        livedThrough = livedThrough || mark[i] == kExitMark;
        if (editorStarted && !editorAllowed) {
          editorAllowed = true;
          deadline = components ? std::min(latest, deadline + span(editorSeconds)) : deadline + span(editorSeconds);
        }
      }
  };

  int status = 0;
  bool timedOut = false;
  for (;;) {
    const pid_t done = waitpid(worker, &status, WNOHANG);
    if (done == worker)
      break;
    readMarks();
    if (done < 0 && errno != EINTR)
      Finish(false, "refused: the worker was lost");
    if (Clock::now() >= deadline) {
      timedOut = true;
      kill(worker, SIGKILL);
      while (waitpid(worker, &status, 0) < 0 && errno == EINTR) {
      }
      break;
    }
    usleep(1000);
  }
  EndDescendants();
  readMarks();
  if (timedOut)
    Finish(false, components && deadline >= latest ? "timeout in all" : "timeout");
  if (WIFSIGNALED(status))
    Finish(false, "crashed " + std::to_string(WTERMSIG(status)));
  if (WIFEXITED(status) && WEXITSTATUS(status) == 0 && livedThrough)
    Finish(true, "ok");
  // The worker gave its own last line (a refusal, "replaced").
  if (WIFEXITED(status) && WEXITSTATUS(status) == kWorkerRefused)
    _exit(1);
  Finish(false, "exited " + std::to_string(WIFEXITED(status) ? WEXITSTATUS(status) : -1));
}
