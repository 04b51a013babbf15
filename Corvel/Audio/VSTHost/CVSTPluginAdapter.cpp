/*
 * Loads plug-in modules, wraps each accepted effect in an adapter and answers the requests
 * plug-ins send back. Loading goes from bundle to entry point to AEffect, then through the count
 * check to the adapter, whose constructor sends effOpen and reads texts, category, editor and
 * programs. resvd1 links an effect to its adapter; HostCallback follows it through GetHostObject
 * and gives fixed answers while there is no ready adapter. On the way out effClose must come
 * before the bundle is released, since the effect's code lives in that bundle.
 */
#include "Corvel/Audio/VSTHost/CVSTPluginAdapter.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "Corvel/System/CFilePath.h"
#include "Platform/ModuleCheck/ModuleCheck.h"

namespace Corvel {
namespace Audio {
namespace VSTHost {

using namespace Platform::VST2;

namespace {

// The shell identifier being loaded while LoadPlugin runs an entry point; 0 otherwise.
std::atomic<std::int32_t> gCurrentShellID{0};

constexpr char const* kHostVendor = "Quorvane Audio";
constexpr char const* kHostProduct = "Quorvane's VST Host";

// The adapter of effect when it has one that is ready, else null.
CVSTPluginAdapter* GetHostObject(AEffect* effect)
{
  if (effect == nullptr || effect->resvd1 == 0)
    return nullptr;
  // resvd1 is set before effOpen, when the adapter's later members are not yet built; the ready
  // flag keeps callbacks made in that span away from them.
  CVSTPluginAdapter* adapter = reinterpret_cast<CVSTPluginAdapter*>(effect->resvd1);
  return adapter->IsReady() ? adapter : nullptr;
}

// The entry point of a loaded bundle, or null.
PluginEntryProc FindEntryPoint(System::CBundle* bundle)
{
  // VSTPluginMain is tried first; older plug-ins export their entry point as main.
  void* symbol = System::GetBundleSymbol(bundle, "VSTPluginMain");
  if (symbol == nullptr)
    symbol = System::GetBundleSymbol(bundle, "main");
  return reinterpret_cast<PluginEntryProc>(symbol);
}

Core::CCharString FileNameWithoutExtension(char const* path)
{
  System::CFilePath filePath(path != nullptr ? path : "");
  return Core::CCharString(filePath.GetFileNameWithoutExtension(), true);
}

// Called from the mEffect initializer, so the effect is open before mProcessor is built with it.
AEffect* OpenEffect(AEffect* effect, CVSTPluginAdapter* adapter)
{
  effect->resvd1 = reinterpret_cast<VstIntPtr>(adapter);
  effect->resvd2 = 0;
  effect->dispatcher(effect, effOpen, 0, 0, nullptr, 0.0f);
  return effect;
}

void CopyHostText(void* ptr, char const* text)
{
  // Needs 64 writable bytes at ptr: strncpy fills the first 63, padding with zeros, and the last
  // one is the terminator that strncpy leaves out when the text is longer.
  char* destination = static_cast<char*>(ptr);
  std::strncpy(destination, text, 63);
  destination[63] = 0;
}

// Whether the counts effect declares are within the bounds; otherwise refusal (when given) says why.
bool AreCountsBounded(AEffect const* effect, char const* name, Core::CCharString* refusal)
{
  static const struct
  {
    std::int32_t AEffect::*mCount;
    int mMax;
    char const* mWhat;
  } kBounds[] = {{&AEffect::numPrograms, kMaxPrograms, "programs"},
                 {&AEffect::numParams, kMaxParams, "parameters"},
                 {&AEffect::numInputs, kMaxChannels, "inputs"},
                 {&AEffect::numOutputs, kMaxChannels, "outputs"}};
  for (auto const& bound : kBounds)
  {
    const std::int32_t count = effect->*bound.mCount;
    // A count equal to its limit passes: 256 inputs are accepted, 257 refused. Negative counts
    // pass too; the adapter's constructor takes a negative numPrograms as 0, and
    // CVSTHostParamsAdapter does the same for numParams.
    if (count <= bound.mMax)
      continue;
    if (refusal != nullptr)
    {
      char text[320];
      std::snprintf(text, sizeof(text), "The plug-in \"%s\" declares %d %s; at most %d are supported. It is not loaded.",
                    name, static_cast<int>(count), bound.mWhat, bound.mMax);
      *refusal = text;
    }
    return false;
  }
  return true;
}

CVSTPluginAdapter* LoadFromBundle(System::CBundle* bundle, char const* bundlePath, std::int32_t shellID,
                                  Core::CCharString* refusal)
{
  if (bundle == nullptr)
    return nullptr;
  // A module refused before it made a plug-in is unloaded at once.
  PluginEntryProc entry = FindEntryPoint(bundle);
  if (entry == nullptr)
  {
    System::ReleaseRefusedBundle(bundle);
    return nullptr;
  }
  // A shell asks for this through audioMasterCurrentId while its entry point runs, before there is
  // an adapter to hold it, so it is set before the call and cleared after.
  gCurrentShellID.store(shellID);
  Platform::FillStackBeforeModuleEntry();
  AEffect* effect = entry(HostCallback);
  gCurrentShellID.store(0);
  if (effect == nullptr)
  {
    System::ReleaseRefusedBundle(bundle);
    return nullptr;
  }
  System::NoteBundleInstance(bundle);
  const Core::CCharString name = FileNameWithoutExtension(bundlePath);
  if (!AreCountsBounded(effect, name.GetText(), refusal))
  {
    // HostCallback would take whatever the plug-in left in resvd1 for an adapter pointer; 0 makes
    // it answer without one during effClose.
    effect->resvd1 = 0;
    effect->dispatcher(effect, effClose, 0, 0, nullptr, 0.0f);
    System::ReleaseBundle(bundle);
    return nullptr;
  }
  return new CVSTPluginAdapter(effect, bundle, name.GetText());
}

} // namespace

int ToCategoryCode(VstIntPtr vstCategory, std::int32_t flags)
{
  // The synth flag outranks the category: kPlugCategEffect with effFlagsIsSynth gives 10, not 2.
  if ((flags & effFlagsIsSynth) != 0)
    return 10;
  switch (vstCategory)
  {
  case kPlugCategUnknown:
    return 13;
  case kPlugCategEffect:
    return 2;
  case kPlugCategSynth:
    return 10;
  case kPlugCategAnalysis:
    return 0;
  case kPlugCategMastering:
    return 1;
  case kPlugCategRoomFx:
    return 7;
  case kPlugCategGenerator:
    return 11;
  default:
    return 14;
  }
}

CVSTPluginAdapter::CVSTPluginAdapter(AEffect* effect, System::CBundle* bundle, char const* fallbackName)
    : mReady(false), mProductInfo(nullptr, nullptr, nullptr, nullptr, nullptr, 13), mBundle(bundle),
      mEffect(OpenEffect(effect, this)), mProcessor(mEffect, HostCallback), mStateVersion(kStateVersion)
{
  // mProcessor is built by now, so callbacks may use the adapter. mEditor is still null, and stays
  // null for a plug-in without an editor, which is why HostCallback tests it.
  mReady.store(true);

  char buffer[256];
  // Emptied first so that a plug-in that writes nothing yields an empty text, here replaced by
  // fallbackName. The last byte is set to 0 in case the answer fills the buffer.
  buffer[0] = 0;
  mEffect->dispatcher(mEffect, effGetEffectName, 0, 0, buffer, 0.0f);
  buffer[255] = 0;
  mProductInfo.SetName(buffer[0] != 0 ? buffer : fallbackName);

  buffer[0] = 0;
  mEffect->dispatcher(mEffect, effGetVendorString, 0, 0, buffer, 0.0f);
  buffer[255] = 0;
  mProductInfo.SetCopyright(buffer);
  mProductInfo.SetManufacturer(buffer);

  buffer[0] = 0;
  mEffect->dispatcher(mEffect, effGetProductString, 0, 0, buffer, 0.0f);
  buffer[255] = 0;
  mProductInfo.SetDescription(buffer);

  mProductInfo.SetCategory(
      ToCategoryCode(mEffect->dispatcher(mEffect, effGetPlugCategory, 0, 0, nullptr, 0.0f), mEffect->flags));

  if ((mEffect->flags & effFlagsHasEditor) != 0)
    mEditor.reset(new CVSTEditorAdapter(mEffect));

  // Clamped to 0..kMaxPrograms: -1 gives no presets.
  const int programs = std::min(std::max(mEffect->numPrograms, 0), kMaxPrograms);
  mPresets.SetSize(programs, false);
  for (int i = 0; i < programs; ++i)
    mPresets.GetElement(i) = CVSTPreset(i, mEffect);
}

CVSTPluginAdapter::~CVSTPluginAdapter()
{
  // The order matters: clearing resvd1 cuts callbacks off from the dying adapter, the editor can
  // then still send effEditClose to an open effect, and effClose runs while the plug-in's code is
  // loaded.
  mEffect->resvd1 = 0;
  mEditor.reset();
  mEffect->dispatcher(mEffect, effClose, 0, 0, nullptr, 0.0f);
  System::ReleaseBundle(mBundle);
  mBundle = nullptr;
}

std::vector<CVSTPluginListEntry> ListPlugins(char const* bundlePath)
{
  std::vector<CVSTPluginListEntry> result;
  System::CBundle* bundle = System::LoadBundle(bundlePath);
  if (bundle == nullptr)
    return result;
  PluginEntryProc entry = FindEntryPoint(bundle);
  Platform::FillStackBeforeModuleEntry();
  AEffect* effect = entry != nullptr ? entry(HostCallback) : nullptr;
  if (effect == nullptr)
  {
    System::ReleaseRefusedBundle(bundle);
    return result;
  }
  System::NoteBundleInstance(bundle);
  // No adapter is made here, so callbacks during the listing find none and get the fixed answers.
  effect->resvd1 = 0;
  effect->resvd2 = 0;
  if (effect->dispatcher(effect, effGetPlugCategory, 0, 0, nullptr, 0.0f) == kPlugCategShell)
  {
    for (int i = 0; i < kMaxShellPlugins; ++i)
    {
      char name[128];
      std::memset(name, 0, sizeof(name));
      const std::int32_t id = static_cast<std::int32_t>(effect->dispatcher(effect, effShellGetNextPlugin, 0, 0, name, 0.0f));
      // Id 0 ends the list: answers 11, 12, 0 give two entries.
      if (id == 0)
        break;
      name[sizeof(name) - 1] = 0;
      CVSTPluginListEntry item;
      item.mShellID = id;
      item.mName = name;
      result.push_back(item);
    }
  }
  else
  {
    effect->dispatcher(effect, effOpen, 0, 0, nullptr, 0.0f);
    CVSTPluginListEntry item;
    item.mName = FileNameWithoutExtension(bundlePath);
    result.insert(result.begin(), item);
  }
  effect->dispatcher(effect, effClose, 0, 0, nullptr, 0.0f);
  System::ReleaseBundle(bundle);
  return result;
}

CVSTPluginAdapter* LoadPlugin(char const* bundlePath, std::int32_t shellID, Core::CCharString* refusal)
{
  // A bundle that fails to load arrives as null and gives null; refusal is then left as it was.
  return LoadFromBundle(System::LoadBundle(bundlePath), bundlePath, shellID, refusal);
}

CVSTPluginAdapter* LoadStoredPlugin(char const* bundlePath, std::int32_t shellID, char const* const* folders,
                                    int count, Core::CCharString* refusal)
{
  return LoadFromBundle(System::LoadStoredBundle(bundlePath, folders, count), bundlePath, shellID, refusal);
}

VstIntPtr HostCallback(AEffect* effect, std::int32_t opcode, std::int32_t index, VstIntPtr value, void* ptr,
                       float opt)
{
  (void)opt;
  CVSTPluginAdapter* const host = GetHostObject(effect);
  switch (opcode)
  {
  case audioMasterAutomate:
    // The index comes from the plug-in and GetElement does not test it, so the range is checked
    // here.
    if (host != nullptr && index >= 0 && index < host->GetVSTProcessor().GetParams().GetCount())
      host->GetVSTProcessor().GetParamsAdapter().GetElement(index).OnAutomate();
    return 0;
  case audioMasterVersion:
    // 2400 stands for VST 2.4.
    return 2400;
  case audioMasterCurrentId:
    return static_cast<VstIntPtr>(gCurrentShellID.load());
  case audioMasterGetTime:
    return host != nullptr ? reinterpret_cast<VstIntPtr>(host->GetVSTProcessor().GetTimeInfo()) : 0;
  case audioMasterProcessEvents:
    if (host == nullptr)
      return 0;
    return host->GetVSTProcessor().ProcessPluginEvents(static_cast<VstEvents const*>(ptr)) ? 1 : 0;
  case audioMasterSizeWindow:
    if (host != nullptr && host->GetVSTEditor() != nullptr)
    {
      // Polling goes off first, so a later Idle does not replace the requested size with the
      // editor rectangle. index is the width and value the height: 640 and 480 store 640 by 480.
      host->GetVSTEditor()->SetSizedByPlugin(true);
      host->GetVSTEditor()->SetSize(Core::C2DSize(index, static_cast<std::int32_t>(value)));
    }
    return 1;
  case audioMasterGetSampleRate:
    if (host == nullptr)
      return 44100;
    // The answer is an integer, so a fractional rate loses its fraction: 44100.5 comes back as
    // 44100.
    return static_cast<VstIntPtr>(static_cast<float>(host->GetVSTProcessor().GetSampleRate()));
  case audioMasterGetBlockSize:
    return host != nullptr ? host->GetVSTProcessor().GetBlockSize() : 512;
  case audioMasterGetCurrentProcessLevel:
    // 4: offline, only while the host renders offline; otherwise not told (0).
    return host != nullptr && host->GetVSTProcessor().IsOffline() ? 4 : 0;
  case audioMasterGetVendorString:
    if (ptr == nullptr)
      return 0;
    CopyHostText(ptr, kHostVendor);
    return 0;
  case audioMasterGetProductString:
    if (ptr == nullptr)
      return 0;
    CopyHostText(ptr, kHostProduct);
    return 0;
  case audioMasterGetVendorVersion:
    return 1000;
  case audioMasterCanDo:
  {
    if (ptr == nullptr)
      return 0;
    char const* text = static_cast<char const*>(ptr);
    if (std::strcmp(text, "sizeWindow") == 0)
    {
      // The question alone turns polling off, before any size has been requested.
      if (host != nullptr && host->GetVSTEditor() != nullptr)
        host->GetVSTEditor()->SetSizedByPlugin(true);
      return 1;
    }
    static char const* const kCanDo[] = {"sendVstEvents",    "sendVstMidiEvent", "receiveVstMidiEvent",
                                         "receiveVstEvents", "shellCategory",    "sendVstTimeInfo"};
    for (char const* canDo : kCanDo)
      if (std::strcmp(text, canDo) == 0)
        return 1;
    return 0;
  }
  case audioMasterGetLanguage:
    return kVstLangEnglish;
  case audioMasterBeginEdit:
    // Reached from the plug-in's own gestures and also from BeginCapture, which sends the same
    // opcode.
    if (host != nullptr && index >= 0 && index < host->GetVSTProcessor().GetParams().GetCount())
      host->GetVSTProcessor().GetParamsAdapter().GetElement(index).OnBeginEdit();
    return 0;
  case audioMasterEndEdit:
    if (host != nullptr && index >= 0 && index < host->GetVSTProcessor().GetParams().GetCount())
      host->GetVSTProcessor().GetParamsAdapter().GetElement(index).OnEndEdit();
    return 0;
  default:
    return 0;
  }
}

} // namespace VSTHost
} // namespace Audio
} // namespace Corvel
