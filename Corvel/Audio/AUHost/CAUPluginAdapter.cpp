/*
 * Finds Audio Unit components in a bundle, opens one by its three codes and wraps it as a plug-in
 * whose state can be saved and restored. CreatePlugin looks up and opens the component, then hands
 * the unit to AdaptOpenedUnit, which checks the parameter count, splits the name and builds the
 * adapter. From there the processor, the presets and the editor work on the same unit handle, so
 * the order in which they are destroyed matters. Serialize and DeSerialize carry the unit's
 * settings through its class info property and report a state that goes without them.
 */
#include "Corvel/Audio/AUHost/CAUPluginAdapter.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>

#include "Corvel/Audio/Plugin/SlotStateReport.h"
#include "Corvel/Audio/PluginHost/StateSizeLimits.h"
#include "Corvel/Serialization/IDataStream.h"
#include "Platform/ComponentManager/ComponentManager.h"
#include "Platform/CoreFoundation/CFBundle.h"

namespace Corvel {
namespace Audio {
namespace AUHost {

namespace {

// Text of whitespace alone comes back empty: begin then equals size(), which substr accepts. The
// cast to unsigned char is needed because isspace is undefined for negative char values.
std::string TrimLeft(std::string const& text)
{
  size_t begin = 0;
  while (begin < text.size() && std::isspace(static_cast<unsigned char>(text[begin])))
    ++begin;
  return text.substr(begin);
}

std::string TrimRight(std::string text)
{
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back())))
    text.pop_back();
  return text;
}

// The component's name from GetComponentInfo; false when the call fails.
bool ComponentName(Component component, std::string& name)
{
  // GetComponentInfo resizes the handle to fit the name, so it can start at size 0. It is disposed
  // below whether or not the call succeeds.
  Handle handle = NewHandle(0);
  const bool ok = GetComponentInfo(component, nullptr, handle, nullptr, nullptr) == noErr;
  name.clear();
  if (ok && GetHandleSize(handle) > 0) {
    // The handle holds a Pascal string: a length byte, then the characters. The length is capped
    // by the bytes present, so a length byte of 20 in a handle of 11 bytes gives 10 characters.
    const auto length = std::min<Size>(static_cast<unsigned char>((*handle)[0]), GetHandleSize(handle) - 1);
    name.assign(*handle + 1, static_cast<size_t>(length));
  }
  DisposeHandle(handle);
  return ok;
}

Component FindComponent(UInt32 type, UInt32 subType, UInt32 manufacturer)
{
  // Flags and mask of 0 leave the component flags out of the match. The Component Manager takes a
  // code of 0 as "any", which is why AddEntry checks the type first and CreatePlugin refuses three
  // zeros.
  const ComponentDescription description{type, subType, manufacturer, 0, 0};
  return FindNextComponent(nullptr, &description);
}

// Appends the entry of a registered component with the codes (skipped when of another type or not found).
void AddEntry(std::vector<ComponentInfo>& entries, UInt32 type, UInt32 subType, UInt32 manufacturer,
              std::string const& bundleName)
{
  if (!IsHostedComponentType(type))
    return;
  Component component = FindComponent(type, subType, manufacturer);
  if (!component)
    return;
  ComponentInfo entry;
  entry.componentType = type;
  entry.componentSubType = subType;
  entry.componentManufacturer = manufacturer;
  std::string name;
  // "Maker: Product" becomes "Product", and a name without a colon stays whole. If no text is
  // left, the bundle's name stands in. When the call fails the entry is still added, with an empty
  // name.
  if (ComponentName(component, name)) {
    const size_t colon = name.find(':');
    if (colon != std::string::npos)
      name = TrimLeft(name.substr(colon + 1));
    if (name.empty())
      name = bundleName;
    entry.name = name.c_str();
  }
  entries.push_back(entry);
}

} // namespace

char const* GetDefaultComponentsFolder()
{
  return kDefaultComponentsFolder;
}

// Decides which components AddEntry lets through. A type added here gets category 14 unless
// ToCategoryCode learns it too.
bool IsHostedComponentType(UInt32 type)
{
  for (OSType hosted : {MakeFourCharCode("aufx"), MakeFourCharCode("aumf"), MakeFourCharCode("aumi"),
                        MakeFourCharCode("aumu"), MakeFourCharCode("augn"), MakeFourCharCode("aupn")})
    if (type == hosted)
      return true;
  return false;
}

// Types outside the hosted six also get a code, 14, because CreatePlugin does not check the type
// and the adapter's constructor sets a category for whatever was opened.
int ToCategoryCode(UInt32 componentType)
{
  if (componentType == MakeFourCharCode("aufx") || componentType == MakeFourCharCode("aumf"))
    return 2;
  if (componentType == MakeFourCharCode("aumu"))
    return 10;
  if (componentType == MakeFourCharCode("augn"))
    return 11;
  if (componentType == MakeFourCharCode("aumi"))
    return 12;
  if (componentType == MakeFourCharCode("aupn"))
    return 13;
  return 14;
}

// Tries two sources in turn, the Info.plist and then the resources. Both only supply codes:
// AddEntry looks them up among the registered components, so a listed but unregistered one is
// dropped. A component listed twice gives two entries.
std::vector<ComponentInfo> GetBundleComponents(char const* path, std::string* refusal)
{
  std::vector<ComponentInfo> entries;
  if (!path || !*path)
    return entries;
  // The last argument marks the path as a directory, which a bundle is.
  CFURLRef url = CFURLCreateFromFileSystemRepresentation(kCFAllocatorDefault, reinterpret_cast<UInt8 const*>(path),
                                                         static_cast<CFIndex>(std::strlen(path)), true);
  CFBundleRef bundle = url ? CFBundleCreate(kCFAllocatorDefault, url) : nullptr;
  CFRelease(url);
  if (!bundle)
    return entries;

  std::string bundleName;
  if (char const* name = CFStringText(CFDictionaryValueOfKey(CFBundleGetInfoDictionary(bundle), "CFBundleName")))
    bundleName = name;
  // Without a CFBundleName the file name serves, less its folder and last extension:
  // "/a/My.Verb.component" gives "My.Verb".
  if (bundleName.empty()) {
    std::string file = bundle->mPath;
    const size_t slash = file.find_last_of('/');
    if (slash != std::string::npos)
      file.erase(0, slash + 1);
    const size_t dot = file.find_last_of('.');
    bundleName = dot == std::string::npos ? file : file.substr(0, dot);
  }

  // The dictionary and its values belong to the bundle, so they are not released here and must not
  // be used once the bundle is.
  CFTypeRef components = CFDictionaryValueOfKey(CFBundleGetInfoDictionary(bundle), "AudioComponents");
  if (CFGetTypeID(components) == kCFArrayTypeID) {
    auto array = static_cast<CFArrayRef>(components);
    for (CFIndex i = 0; i < CFArrayGetCount(array); ++i) {
      CFTypeRef entry = static_cast<CFTypeRef>(CFArrayGetValueAtIndex(array, i));
      if (CFGetTypeID(entry) != kCFDictionaryTypeID)
        continue;
      AddEntry(entries, FourCharCodeFromText(CFStringText(CFDictionaryValueOfKey(entry, "type"))),
               FourCharCodeFromText(CFStringText(CFDictionaryValueOfKey(entry, "subtype"))),
               FourCharCodeFromText(CFStringText(CFDictionaryValueOfKey(entry, "manufacturer"))), bundleName);
    }
  }

  // Also reached when AudioComponents is present but AddEntry accepted none of its entries.
  if (entries.empty()) {
    // Older bundles list their components as 'thng' resources.
    const ResFileRefNum previous = CurResFile();
    const ResFileRefNum map = CFBundleOpenBundleResourceMap(bundle);
    if (map >= 0) {
      // Count1Resources and Get1IndResource look only in the current resource file, so the
      // bundle's map has to be current during the loop. The previous file is made current again
      // before the map is closed.
      UseResFile(map);
      const SInt16 count = Count1Resources(MakeFourCharCode("thng"));
      // Resource indices run from 1 to count, both included.
      for (SInt16 index = 1; index <= count; ++index) {
        Handle resource = Get1IndResource(MakeFourCharCode("thng"), index);
        if (!resource)
          continue;
        HLock(resource);
        // A resource too short for a description is skipped, so the copy cannot read past its end.
        // The lock keeps the block in place while its address is used.
        if (GetHandleSize(resource) >= static_cast<Size>(sizeof(ComponentDescription))) {
          ComponentDescription description;
          std::memcpy(&description, *resource, sizeof description);
          AddEntry(entries, description.componentType, description.componentSubType,
                   description.componentManufacturer, bundleName);
        }
        HUnlock(resource);
        ReleaseResource(resource);
      }
      UseResFile(previous);
      CFBundleCloseBundleResourceMap(bundle, map);
    }
  }
  // A bundle whose Info.plist cannot be used is refused with the reason, as the command-line host refuses it.
  if (entries.empty() && !bundle->mInfoError.empty()) {
    if (refusal)
      *refusal = bundle->mInfoError;
    else
      std::fprintf(stderr, "Could not load the Audio Unit bundle: %s\n", bundle->mInfoError.c_str());
  }
  // Released only now because mInfoError, read just above, is part of the bundle.
  CFRelease(bundle);
  return entries;
}

CAUPluginAdapter* CreatePlugin(UInt32 componentType, UInt32 componentSubType, UInt32 componentManufacturer,
                               std::string* refusal)
{
  if (componentType == 0 && componentSubType == 0 && componentManufacturer == 0)
    return nullptr;
  Component component = FindComponent(componentType, componentSubType, componentManufacturer);
  if (!component) {
    // Refused bundles may explain why the codes are not found. Two of them, a and b, end the
    // message with "a; b"; with none, refusal is left as it was.
    std::vector<std::string> const refused = GetRefusedComponentBundles();
    if (refusal && !refused.empty()) {
      *refusal = "no Audio Unit with its codes is installed; refused in the component folders: ";
      for (size_t i = 0; i < refused.size(); ++i)
        *refusal += (i > 0 ? "; " : "") + refused[i];
    }
    return nullptr;
  }
  std::string text;
  // A component whose name cannot be read is still opened; its name and maker are then empty.
  if (!ComponentName(component, text))
    text.clear();
  AudioUnit unit = OpenComponent(component, refusal);
  if (!unit)
    return nullptr;
  // Ownership of the unit passes on here. AdaptOpenedUnit closes it when it returns null, so it
  // must not be closed again by this function.
  return AdaptOpenedUnit(unit, text.c_str(), componentType, componentSubType, componentManufacturer);
}

CAUPluginAdapter* AdaptOpenedUnit(AudioUnit unit, char const* componentName, UInt32 componentType,
                                  UInt32 componentSubType, UInt32 componentManufacturer)
{
  const std::string text = componentName != nullptr ? componentName : "";
  std::string name, maker;
  if (!text.empty()) {
    // Splits at the first colon: "A: B: C" gives maker "A" and name "B: C". Without a colon, or
    // with one at the very start, the whole text is the name and the maker stays empty.
    const size_t colon = text.find(':');
    if (colon == std::string::npos || colon == 0) {
      name = text;
    } else {
      maker = TrimRight(text.substr(0, colon));
      name = TrimLeft(text.substr(colon + 1));
    }
  }
  // Checked before an adapter exists. Nothing else owns the unit at this point, so the refusal has
  // to close it. A count of exactly kMaxParams passes.
  const UInt32 params = GetParameterCount(unit);
  if (params > static_cast<UInt32>(kMaxParams)) {
    std::fprintf(stderr, "The Audio Unit \"%s\" declares %u parameters; at most %d are supported. It is not loaded.\n",
                 text.c_str(), static_cast<unsigned>(params), kMaxParams);
    CloseComponent(unit);
    return nullptr;
  }
  return new CAUPluginAdapter(unit, name.c_str(), maker.c_str(), componentType, componentSubType,
                              componentManufacturer);
}

CAUPluginAdapter::CAUPluginAdapter(AudioUnit unit, char const* name, char const* maker, UInt32 componentType,
                                   UInt32 componentSubType, UInt32 componentManufacturer)
    : mProductInfo(maker, name), mUnit(unit), mComponentType(componentType), mComponentSubType(componentSubType),
      mComponentManufacturer(componentManufacturer), mProcessor(std::make_unique<CAUAudioProcessor>(unit))
{
  mProductInfo.SetCategory(ToCategoryCode(componentType));
  CFArrayRef presets = nullptr;
  UInt32 size = sizeof presets;
  if (AudioUnitGetProperty(unit, kAudioUnitProperty_FactoryPresets, kAudioUnitScope_Global, 0, &presets, &size) ==
        noErr && presets) {
    // The cap keeps the count well within int; presets past the first 65536 are not offered.
    const int count = static_cast<int>(std::min<CFIndex>(CFArrayGetCount(presets), 65536));
    // Each preset keeps the unit's own number, which finds its name and loads it.
    mPresets.SetSize(count, false);
    for (int i = 0; i < count; ++i) {
      // A null array entry falls back to its index as the preset number. CAUPreset is given the
      // number and the unit, not the AUPreset pointer, so the array can be released after the
      // loop.
      auto preset = static_cast<AUPreset const*>(CFArrayGetValueAtIndex(presets, i));
      mPresets.GetElement(i) = CAUPreset(preset != nullptr ? preset->presetNumber : i, unit);
    }
    CFRelease(presets);
  }
  if (CAUEditorAdapter::HasCocoaView(unit))
    mEditor = std::make_unique<CAUEditorAdapter>(unit);
}

CAUPluginAdapter::~CAUPluginAdapter()
{
  // The editor and the presets were given the unit that the processor closes, so they go first;
  // resetting the processor earlier would leave them with a closed unit.
  mEditor.reset();
  mPresets.SetSize(0, true);
  mProcessor.reset();
}

bool CAUPluginAdapter::Serialize(Serialization::IWriteDataStream& stream) const
{
  // A failed write does not stop the save: the later fields are still attempted and the failure
  // stays in result.
  bool result = stream.WriteInt("version", kStateVersion);
  result &= stream.WriteBool("bypassed", mProcessor->GetBypass());
  result &= stream.WriteInt("auId.type", static_cast<int>(mComponentType));
  result &= stream.WriteInt("auId.subType", static_cast<int>(mComponentSubType));
  result &= stream.WriteInt("auId.manufacturer", static_cast<int>(mComponentManufacturer));

  // The unit's class info as a property list; a unit whose class info cannot be read or kept is saved
  // without it, alone, with a line (a restore starts it from its own settings).
  std::string reason;
  CFPropertyListRef classInfo = nullptr;
  UInt32 size = sizeof classInfo;
  const OSStatus status =
    AudioUnitGetProperty(mUnit, kAudioUnitProperty_ClassInfo, kAudioUnitScope_Global, 0, &classInfo, &size);
  CFDataRef data = nullptr;
  if (status != noErr || !classInfo)
    reason = "its class info cannot be read (status " + std::to_string(status) + ")";
  else if (!(data = CFPropertyListCreateData(kCFAllocatorDefault, classInfo, kCFPropertyListBinaryFormat_v1_0, 0,
                                             nullptr)))
    reason = "its class info is not a property list that can be written";
  // data is null whenever one of the steps above failed, and the length is then 0.
  const std::uint64_t length = data ? static_cast<std::uint64_t>(CFDataGetLength(data)) : 0;
  if (data && length > PluginHost::kMaxSavedPluginDataSize)
    reason = std::to_string(length) + " bytes are more than a saved state keeps (" +
             std::to_string(PluginHost::kMaxSavedPluginDataSize) + " bytes)";
  if (reason.empty()) {
    // The plan is made on the Base64 size, not the raw one, as text takes more room: 300 bytes
    // become 400 characters.
    switch (Plugin::PlanSlotData(PluginHost::Base64TextSize(length))) {
    case Plugin::kWriteSlotData:
      result &= stream.WriteData("chunk", CFDataGetBytePtr(data), length);
      break;
    case Plugin::kMeasureSlotData:
      // Writes an empty chunk in place of the bytes. No reason is set, so nothing is reported.
      result &= stream.WriteData("chunk", nullptr, 0);
      break;
    case Plugin::kLeaveOutSlotData:
      reason = "with its " + std::to_string(length) + " bytes the unit's state would pass the " +
               std::to_string(PluginHost::kMaxStateDocumentSize) + " bytes a state may have";
      break;
    }
  }
  // A chunk left out for one of these reasons is reported but does not turn result false, so the
  // save can still succeed.
  if (!reason.empty()) {
    const std::string line =
      std::string("The state of the plug-in \"") + mProductInfo.GetName() + "\" is saved without its chunk: " + reason + ".";
    Plugin::ReportSlotState(line.c_str(), stream.GetApplicativeContext());
  }
  // Both objects are owned here, and data must outlive WriteData, which reads its bytes.
  if (data)
    CFRelease(data);
  if (classInfo)
    CFRelease(classInfo);
  return result;
}

bool CAUPluginAdapter::DeSerialize(Serialization::IReadDataStream const& stream)
{
  int version = 0;
  // An incremental stream without a version keeps the one already held; a full one falls back to
  // kStateVersion.
  if (stream.ReadInt("version", version))
    mStateVersion = version;
  else if (!stream.IsIncremental())
    mStateVersion = kStateVersion;

  bool complete = true;
  bool bypassed = false;
  if (stream.ReadBool("bypassed", bypassed))
    mProcessor->SetBypass(bypassed);
  else
    complete = false;

  int type = 0, subType = 0, manufacturer = 0;
  const bool hasType = stream.ReadInt("auId.type", type);
  const bool hasSubType = stream.ReadInt("auId.subType", subType);
  const bool hasManufacturer = stream.ReadInt("auId.manufacturer", manufacturer);
  // Codes are compared only when all three were read; a partial set merely makes the restore
  // incomplete. Returning before the chunk is read keeps another component's class info away from
  // this unit.
  if (hasType && hasSubType && hasManufacturer &&
      (static_cast<UInt32>(type) != mComponentType || static_cast<UInt32>(subType) != mComponentSubType ||
       static_cast<UInt32>(manufacturer) != mComponentManufacturer))
    return false;
  complete = complete && hasType && hasSubType && hasManufacturer;

  unsigned char* data = nullptr;
  std::uint64_t size = 0;
  if (stream.ReadData64("chunk", data, size)) {
    if (data && size > 0) {
      std::string error;
      CFPropertyListRef list = CFPropertyListCreateFromBytes(data, static_cast<size_t>(size), nullptr, error);
      if (list) {
        // The property's value is the list reference itself, so its address and the size of a
        // pointer are passed, not the size of the data.
        AudioUnitSetProperty(mUnit, kAudioUnitProperty_ClassInfo, kAudioUnitScope_Global, 0, &list, sizeof list);
        CFRelease(list);
      }
    }
  } else if (!stream.IsIncremental()) {
    // Left out when the state was saved: the unit keeps its own settings.
    char line[512];
    std::snprintf(line, sizeof(line),
                  "The plug-in \"%s\" is restored without its chunk, which was left out when the state was saved: "
                  "it starts from its own settings.",
                  mProductInfo.GetName());
    Plugin::ReportSlotState(line, stream.GetApplicativeContext());
  }
  // The buffer from ReadData64 is freed here on both paths; it starts as null, which delete[]
  // accepts.
  delete[] data;
  // A missing bypass or code makes a full restore return false, although what was read has been
  // applied. A missing chunk does not.
  return complete || stream.IsIncremental();
}

} // namespace AUHost
} // namespace Audio
} // namespace Corvel
