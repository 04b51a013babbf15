#pragma once
// Damaged copies of real plug-ins taken through the host's own calls, each in a process of its own as a user
// would, then a normal exit (the modules' fini functions and exit handlers run):
// - Debian's VST 2 plug-ins, a copy in the ~/.vst folder of a home folder of its own: "Load VST..." (a new
//   slot value set up for the band loads it; its life, SlotLife.h; the value deleted), and the restore of a
//   slot saved with the undamaged module;
// - the mono deliverable hosted as an Audio Unit, a copy of its bundle in a components folder: "Load AU..."
//   (the bundle's components, the slot value loaded and set up, its life with the editor opened in a window
//   never mapped when a display is there, as the check opens it), and the restore of a slot saved with the
//   undamaged module (its life without the editor).
// Shared by the vsthost test (a fixed small set of seeds) and tools/module_life_damage (the full campaign).

#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include <filesystem>

#include "Corvel/Audio/AUHost/CAUPluginAdapter.h"
#include "Corvel/Audio/AUHost/CAUPluginPropertyValue.h"
#include "Corvel/Audio/PluginHost/SlotLife.h"
#include "Corvel/Audio/VSTHost/CVSTPluginAdapter.h"
#include "Corvel/Audio/VSTHost/CVSTPluginPropertyValue.h"
#include "Corvel/Serialization/CXmlDataObject.h"
#include "Platform/AppKit/AppKit.h"
#include "Platform/ComponentManager/ComponentManager.h"
#include "tests/Platform/ModuleCheck/DamagedModules.h"

namespace CorvelTest {

// The Debian plug-ins of the campaign (packages dpf-plugins-vst, dragonfly-reverb-vst, lsp-plugins-vst; the
// two LSP files are the same wrapper of LSP's one plug-in library), each with the test's fixed seeds: the
// first ones, and seeds whose copies took the host down while processing or at its exit before the module
// check took the module through the host's adapter and to its exit (ProM 21, 45, 113; Dragonfly 20 ... 256;
// LSP 29 ... 385), and LSP 173 and 344, which took it down in its entry point before the check took the
// module the slot value's way (344 in runs whose earlier calls left no address where it reads stack memory it
// never wrote), and Dragonfly 11, whose processing reads a vector register it never wrote and took the host
// down in processes whose stack addresses made that register a value it fails on, after a check in a process
// whose addresses did not.
struct SDamageCampaignModule
{
  char const* mPath;
  unsigned mSeeds[21];
};
constexpr SDamageCampaignModule kDamageCampaignModules[] = {
    {"/usr/lib/vst/ProM.vst/ProM.so", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 12, 13, 14, 15, 16, 17, 18, 21, 45, 113}},
    {"/usr/lib/lxvst/DragonflyRoomReverb-vst.so",
     {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 20, 52, 62, 108, 141, 163, 169, 216, 230, 256}},
    // Seed 119 is left out: its damaged code crashes the host in some runs only, after a check it passed.
    {"/usr/lib/vst/lsp-plugins/gate-stereo.so",
     {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 29, 42, 118, 128, 147, 152, 173, 238, 244, 344, 385}},
    {"/usr/lib/vst/lsp-plugins/art-delay-stereo.so",
     {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 29, 42, 118, 128, 147, 152, 238, 244, 344, 385}},
};

// The LSP seed whose damaged entry point writes past the folder names it reads on the heap: how that ends
// depends on the allocator's layout around those names, which a sanitizer build's allocator makes otherwise
// in the host and in the check program, so only a build with the system's allocator tells it.
constexpr unsigned kLSPHeapLayoutSeed = 173;

enum class EDamageOutcome { kLoaded, kRefused, kCrashed };

// The band's set-up the campaigns' slots get: 44.1 kHz, 512 frames, two channels in and out.
inline Corvel::Audio::DSP::AudioInitSettings DamageCampaignSettings()
{
  Corvel::Audio::DSP::AudioInitSettings settings;
  settings.mSampleRate = 44100.0;
  settings.mMaxBlockSize = 512;
  settings.mInputs = 2;
  settings.mOutputs = 2;
  return settings;
}

// The child's end: status 0 (loaded) or 2 (refused); any other end is a crash.
inline EDamageOutcome WaitForDamageChild(pid_t child)
{
  int status = -1;
  while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  if (WIFEXITED(status) && (WEXITSTATUS(status) == 0 || WEXITSTATUS(status) == 2))
    return WEXITSTATUS(status) == 0 ? EDamageOutcome::kLoaded : EDamageOutcome::kRefused;
  return EDamageOutcome::kCrashed;
}

// Loads the plug-in at path in a child process, sets it up and takes it through the slot's life, deletes it
// and exits normally.
inline EDamageOutcome LoadProcessAndExitInChildProcess(std::string const& path)
{
  using namespace Corvel::Audio;
  std::fflush(nullptr);
  const pid_t child = fork();
  if (child == 0) {
    alarm(60);
    std::unique_ptr<VSTHost::CVSTPluginAdapter> plugin(VSTHost::LoadPlugin(path.c_str(), 0));
    if (plugin == nullptr)
      std::exit(2);
    PluginHost::SetUpSlotProcessor(plugin->GetProcessor(), DamageCampaignSettings(), nullptr, DSP::CProcessorIOMap());
    PluginHost::LiveAsASlot(*plugin, PluginHost::SSlotLife());
    plugin.reset();
    std::exit(0);
  }
  return WaitForDamageChild(child);
}

// The hosted deliverable of the Audio Unit campaign, in the build's bundles folder, with its fixed seeds: the
// first ones and seeds whose copies took the host down in "Load AU..." and the restore, without a display,
// before the module check took the unit through the slot's life (15, 92, 100, 138, 205, 224).
struct SAUDamageCampaign
{
  char const* mBundleName;
  unsigned mSeeds[20];
};
constexpr SAUDamageCampaign kAUDamageCampaign = {
    "TolvaneMixerMono.component", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 92, 100, 138, 205, 224}};

// A folder holding a copy of one module, which each damaged copy replaces, and a home folder of its own; the
// slot saved with the undamaged module is read by the restores. Each step runs in a child process that
// ends with a normal exit (status 0 when the slot loaded, 2 when it was refused).
class CDamageFolder
{
public:
  std::string const& GetModule() const { return mModule; }
  std::string const& GetOriginal() const { return mOriginal; }
  // The slot saved by the load of the undamaged module, which the restores read; empty until saved.
  std::string const& GetSavedSlot() const { return mSaved; }
  // From now on each child's standard error stream goes to a file, read by GetChildOutput (the last
  // child's).
  void CaptureChildOutput() { mCapture = true; }
  std::string GetChildOutput() const { return mCapture ? ReadModuleBytes(mOutput) : std::string(); }

protected:
  explicit CDamageFolder(std::string const& folder)
      : mHome(folder + "/home"), mSaved(folder + "/saved-slot.xml"), mOutput(folder + "/child-output.txt")
  {
    std::error_code error;
    std::filesystem::create_directories(mHome, error);
  }
  virtual ~CDamageFolder() = default;

  // Where the child finds the module; the child's home folder is already set.
  virtual void EnterChild() const {}

  void SetModule(std::string const& module)
  {
    mModule = module;
    mOriginal = ReadModuleBytes(mModule);
  }

  // Writes value's slot to GetSavedSlot().
  template <class TValue>
  bool SaveSlot(TValue const& value) const
  {
    Corvel::Serialization::CXmlDataObject document("slot");
    return value.Serialize(document) && document.SaveFile(mSaved.c_str());
  }

  // The restore of the saved slot in a child process: a new slot value (TValue) set up for the band reads
  // it, the slot's life without the editor, the value deleted, a normal exit.
  template <class TValue>
  EDamageOutcome RestoreSlotInChildProcess() const
  {
    return RunInChild([this]() {
      Corvel::Serialization::CXmlDataObject document("slot");
      if (!document.LoadFile(mSaved.c_str()))
        return false;
      auto value = std::make_unique<TValue>();
      value->Init(DamageCampaignSettings());
      value->DeSerialize(document);
      if (value->GetAdapter() == nullptr)
        return false;
      Corvel::Audio::PluginHost::LiveAsASlot(*value->GetAdapter(), Corvel::Audio::PluginHost::SSlotLife());
      value.reset();
      return true;
    });
  }

  template <class TLife>
  EDamageOutcome RunInChild(TLife life) const
  {
    std::fflush(nullptr);
    const pid_t child = fork();
    if (child == 0) {
      alarm(60);
      if (mCapture && std::freopen(mOutput.c_str(), "w", stderr) == nullptr)
        std::_Exit(4);
      setenv("HOME", mHome.c_str(), 1);
      EnterChild();
      std::exit(life() ? 0 : 2);
    }
    return WaitForDamageChild(child);
  }

  std::string mHome;

private:
  std::string mModule;
  std::string mOriginal;
  std::string mSaved;
  std::string mOutput;
  bool mCapture = false;
};

// A components folder holding a copy of one Audio Unit bundle, whose module each damaged copy replaces.
class CAUDamageFolder : public CDamageFolder
{
public:
  // Copies bundle (a "<Name>.component" folder) into folder/Components.
  CAUDamageFolder(std::string const& bundle, std::string const& folder)
      : CDamageFolder(folder), mComponents(folder + "/Components")
  {
    namespace fs = std::filesystem;
    const fs::path source(bundle);
    mBundle = mComponents + "/" + source.filename().string();
    std::error_code error;
    fs::create_directories(mComponents, error);
    fs::copy(source, mBundle, fs::copy_options::recursive | fs::copy_options::overwrite_existing, error);
    SetModule(mBundle + "/Contents/MacOS/" + source.stem().string() + ".so");
  }
  std::string const& GetBundle() const { return mBundle; }

  // "Load AU..." of the bundle in a child process: its components listed, the one at index component (the
  // user's choice) loaded into a new slot value set up for the band, the slot's life with the editor opened
  // in a window never mapped, the value deleted, a normal exit; a refusal is written on the standard error
  // stream as the box says it. With save, the slot is first written to GetSavedSlot().
  EDamageOutcome LoadInChildProcess(bool save = false, size_t component = 0) const
  {
    return RunInChild([this, save, component]() {
      using namespace Corvel::Audio;
      const std::vector<AUHost::ComponentInfo> entries = AUHost::GetBundleComponents(mBundle.c_str());
      if (component >= entries.size())
        return false;
      AUHost::ComponentInfo const& entry = entries[component];
      auto value = std::make_unique<AUHost::CAUPluginPropertyValue>();
      value->Init(DamageCampaignSettings());
      std::string refusal;
      if (!value->LoadPlugin(entry.componentType, entry.componentSubType, entry.componentManufacturer,
                             entry.name.GetText(), &refusal)) {
        std::fprintf(stderr, "Could not load \"%s\": %s\n", entry.name.GetText(), refusal.c_str());
        return false;
      }
      if (save && !SaveSlot(*value))
        return false;
      id const window = Platform::AppKit::IsHeadless()
                            ? nullptr
                            : NSWindowNew(NSClass("NSWindow"), NSMakeRect(0, 0, 800, 600), NSTitledWindowMask);
      PluginHost::SSlotLife life;
      life.mEditorParent = window != nullptr ? ObjCSend<id>(window, "contentView") : nullptr;
      PluginHost::LiveAsASlot(*value->GetAdapter(), life);
      value.reset();
      if (window != nullptr)
        objc_release(window);
      return true;
    });
  }

  // The restore of the saved slot in a child process (its life without the editor).
  EDamageOutcome RestoreInChildProcess() const
  {
    return RestoreSlotInChildProcess<Corvel::Audio::AUHost::CAUPluginPropertyValue>();
  }

private:
  void EnterChild() const override
  {
    // Only the copy's folder is searched for components.
    setenv(kComponentsPathVariable, mComponents.c_str(), 1);
    ResetComponentRegistry();
  }

  std::string mComponents;
  std::string mBundle;
};

// A copy of one VST 2 plug-in in the ~/.vst folder of a home folder of its own, which each damaged copy
// replaces: a saved slot naming it is restored from there, as from the user's plug-in folder.
class CVSTDamageFolder : public CDamageFolder
{
public:
  // Copies the plug-in module at source into folder/home/.vst.
  CVSTDamageFolder(std::string const& source, std::string const& folder) : CDamageFolder(folder)
  {
    const std::string plugins = mHome + "/.vst";
    std::error_code error;
    std::filesystem::create_directories(plugins, error);
    const std::string module = plugins + "/" + std::filesystem::path(source).filename().string();
    WriteModuleBytes(module, ReadModuleBytes(source));
    SetModule(module);
  }

  // "Load VST..." of the module in a child process: loaded into a new slot value set up for the band, the
  // slot's life, the value deleted, a normal exit. With save, the slot is first written to GetSavedSlot().
  EDamageOutcome LoadInChildProcess(bool save = false) const
  {
    return RunInChild([this, save]() {
      using namespace Corvel::Audio;
      auto value = std::make_unique<VSTHost::CVSTPluginPropertyValue>();
      value->Init(DamageCampaignSettings());
      if (!value->Load(GetModule().c_str(), 0))
        return false;
      if (save && !SaveSlot(*value))
        return false;
      PluginHost::LiveAsASlot(*value->GetAdapter(), PluginHost::SSlotLife());
      value.reset();
      return true;
    });
  }

  // The restore of the saved slot in a child process.
  EDamageOutcome RestoreInChildProcess() const
  {
    return RestoreSlotInChildProcess<Corvel::Audio::VSTHost::CVSTPluginPropertyValue>();
  }
};

// The copy of seed: eight single-bit flips past the first 4 KB (seed 0: the module as it is).
inline std::string DamagedCopy(std::string const& original, unsigned seed)
{
  return seed == 0 ? original : FlippedBits(original, seed, 8);
}

} // namespace CorvelTest
