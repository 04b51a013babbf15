/*
 * Keeps a slot's bundle path, class identifier and plug-in name in step with the plug-in that is
 * loaded, or with the state held in its place. LoadPlugin and DeSerialize go through Install,
 * which applies the rules for a changed class, and then SetPlugin, which swaps the plug-in;
 * Relocate keeps the class and calls SetPlugin directly. Paths from a stream pass through
 * CreateStoredAdapter, which consults the picked bundles and the allowed folders, both drawn from
 * process-wide settings shared by the slots. DeSerialize must settle path and class before it
 * reads the state, since these decide where the state is found and what receives it.
 */
#include "Corvel/Audio/VST3Host/CVST3PluginPropertyValue.h"

#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "Corvel/Audio/PluginHost/CodeBundles.h"
#include "Corvel/Audio/PluginHost/HeldPluginState.h"
#include "Corvel/Audio/PluginHost/StoredPluginPath.h"
#include "Corvel/Runtime/TStaticFactory.h"
#include "Corvel/Serialization/CMemDataObject.h"
#include "Corvel/System/CFilePath.h"

namespace Corvel {
namespace Audio {
namespace VST3Host {

namespace {

// The folder setting and the bundles the user picked in this process (canonical paths).
struct CFolderSettings
{
  std::mutex mLock;
  std::string mFolder;
  PluginHost::CPickedPaths mPickedBundles;
};

CFolderSettings& GetFolderSettings()
{
  // Never deleted, so it can still be used while other static objects are being destroyed. The
  // language makes the first initialisation thread-safe.
  static CFolderSettings* settings = new CFolderSettings();
  return *settings;
}

void RememberPickedBundle(char const* path)
{
  GetFolderSettings().mPickedBundles.Remember(path);
}

bool IsPickedBundle(char const* path)
{
  return GetFolderSettings().mPickedBundles.Contains(path);
}

// The folders a stored path may name a bundle in: the VST3 folder in use, then the default ones.
std::vector<std::string> StoredBundleFolders()
{
  // The folder in use comes first. It may appear again among the defaults, for example when no
  // folder has been set.
  std::vector<std::string> folders(1, CVST3PluginPropertyValue::GetPluginsFolder().GetText());
  for (std::string const& defaultFolder : GetDefaultVST3Folders())
    folders.push_back(defaultFolder);
  return folders;
}

// A bundle path read from stored data: loaded only from the VST3 folder or when the user picked it.
CVST3PluginAdapter* CreateStoredAdapter(char const* path, Steinberg::FUID const& classID)
{
  // A picked bundle may lie anywhere, so this test comes before the folder limits.
  // GetStoredModules makes the same choice in the same order; change the two together.
  if (IsPickedBundle(path))
    return CreatePluginAdapter(path, classID);
  const std::vector<std::string> stored = StoredBundleFolders();
  // These are bare pointers to text that stored owns, so stored must live until the call below has
  // returned.
  const std::vector<char const*> folders = System::FolderTexts(stored);
  return CreateStoredPluginAdapter(path, classID, folders.data(), static_cast<int>(folders.size()));
}

Core::CCharString PluginItemName(Steinberg::FUID const& id)
{
  Core::CCharString name("plugin");
  name.Append(CVST3PluginPropertyValue::ToHexText(id), false);
  return name;
}

// Returns 0 to 15, or -1 for any other character. For example, 'c' gives 'c' - 'a' + 10 = 12.
int HexDigit(char c)
{
  if (c >= '0' && c <= '9')
    return c - '0';
  if (c >= 'A' && c <= 'F')
    return c - 'A' + 10;
  if (c >= 'a' && c <= 'f')
    return c - 'a' + 10;
  return -1;
}

} // namespace

void CVST3PluginPropertyValue::SetPluginsFolder(char const* folder)
{
  CFolderSettings& settings = GetFolderSettings();
  std::lock_guard<std::mutex> guard(settings.mLock);
  settings.mFolder = folder != nullptr ? folder : "";
}

Core::CCharString CVST3PluginPropertyValue::GetPluginsFolder()
{
  // The text is copied under the lock, and the path work is done after the lock is released.
  std::string text;
  {
    CFolderSettings& settings = GetFolderSettings();
    std::lock_guard<std::mutex> guard(settings.mLock);
    text = settings.mFolder;
  }
  System::CFilePath folder(text.empty() ? GetDefaultVST3Folder() : text.c_str());
  folder.Normalize();
  return Core::CCharString(folder.GetText());
}

// For example, with folder "D:\Plugs", the path "D:\Plugs\Synths\Lead.vst3" becomes
// "Synths\Lead.vst3", then "Synths/Lead.vst3", and is rejoined from its parent and bare name as
// "Synths/Lead". A null path is treated as empty.
Core::CCharString CVST3PluginPropertyValue::ToStoredPath(char const* path, char const* folder)
{
  System::CFilePath stored(path != nullptr ? path : "");
  stored.Normalize();
  stored.MakeRelativeTo(folder);
  stored.ToForwardSlashes();
  std::unique_ptr<char[]> parent(stored.GetParentFolder());
  std::unique_ptr<char[]> name(stored.GetFileNameWithoutExtension());
  System::CFilePath result(parent != nullptr ? parent.get() : "");
  result.Append(name != nullptr ? name.get() : "");
  result.ToForwardSlashes();
  return Core::CCharString(result.GetText());
}

Core::CCharString CVST3PluginPropertyValue::ToHexText(Steinberg::FUID const& id)
{
  static char const kDigits[] = "0123456789ABCDEF";
  char const* const bytes = id;
  char text[33];
  for (int i = 0; i < 16; ++i)
  {
    // char may be signed, and a negative value would index before kDigits. As unsigned, 0xA3 gives
    // 0xA3 >> 4 = 10, 'A', and 0xA3 & 0x0F = 3, '3'.
    const unsigned char byte = static_cast<unsigned char>(bytes[i]);
    text[2 * i] = kDigits[byte >> 4];
    text[2 * i + 1] = kDigits[byte & 0x0F];
  }
  text[32] = 0;
  return Core::CCharString(text);
}

// id is assigned only after all 32 digits have been accepted, so a failed parse leaves the
// caller's value as it was. DeSerialize relies on this for its starting value.
bool CVST3PluginPropertyValue::ParseHexText(char const* text, Steinberg::FUID& id)
{
  if (text == nullptr || std::strlen(text) != 32)
    return false;
  Steinberg::TUID bytes;
  for (int i = 0; i < 16; ++i)
  {
    const int high = HexDigit(text[2 * i]);
    const int low = HexDigit(text[2 * i + 1]);
    if (high < 0 || low < 0)
      return false;
    // For example, "3F" gives high 3 and low 15, and (3 << 4) | 15 is 63, or 0x3F.
    bytes[i] = static_cast<char>((high << 4) | low);
  }
  id = Steinberg::FUID(bytes);
  return true;
}

CVST3PluginPropertyValue::CVST3PluginPropertyValue() : mPath(""), mPluginName(""), mSavedState(nullptr) {}

// The interfaces are virtual bases, which the most derived class must initialise itself, so they
// are named here. The saved state is duplicated rather than shared because each object deletes its
// own.
CVST3PluginPropertyValue::CVST3PluginPropertyValue(CVST3PluginPropertyValue const& other)
    : Runtime::IDynamicObject(), Serialization::ISerialize(), Serialization::IDeSerialize(),
      Serialization::ISerializable(), Serialization::ITypeSerializable(), DataModel::Objects::IDynamicPropertyValue(),
      DSP::IAudioInit(), Plugin::IPreferencesConnect(), Plugin::IMetadataConnect(),
      PluginHost::IAudioPluginPropertyValue(), CAudioPluginPropertyValue(other), mPath(other.mPath),
      mPluginName(other.mPluginName), mClassID(other.mClassID),
      mSavedState(other.mSavedState != nullptr ? new CVST3StateData(*other.mSavedState) : nullptr)
{
}

CVST3PluginPropertyValue::~CVST3PluginPropertyValue()
{
  delete mSavedState;
}

void* CVST3PluginPropertyValue::QueryInterface(char const* identifier)
{
  // The result is a void pointer to this exact type. A caller must cast it back to
  // CVST3PluginPropertyValue, not to a base, whose address may differ.
  if (identifier != nullptr && std::strcmp(identifier, kClassID) == 0)
    return this;
  return CAudioPluginPropertyValue::QueryInterface(identifier);
}

void const* CVST3PluginPropertyValue::QueryConstInterface(char const* identifier) const
{
  if (identifier != nullptr && std::strcmp(identifier, kClassID) == 0)
    return this;
  return CAudioPluginPropertyValue::QueryConstInterface(identifier);
}

DataModel::Objects::IDynamicPropertyValue* CVST3PluginPropertyValue::Clone() const
{
  return new CVST3PluginPropertyValue(*this);
}

CVST3PluginAdapter* CVST3PluginPropertyValue::GetAdapter() const
{
  Core::IRefCountItem<Plugin::IAudioPlugin*>* const holder = GetPlugin();
  // The cast also gives null when the slot holds a plug-in of another kind.
  return holder != nullptr ? dynamic_cast<CVST3PluginAdapter*>(holder->GetValue()) : nullptr;
}

Core::CCharString CVST3PluginPropertyValue::GetPluginName() const
{
  if (CVST3PluginAdapter* adapter = GetAdapter())
    return Core::CCharString(adapter->GetProductInfo().GetName());
  if (mPluginName.GetLength() > 0)
    return mPluginName;
  System::CFilePath path(mPath.GetText());
  return Core::CCharString(path.GetFileNameWithoutExtension(), true);
}

// The order matters: the state is held first, while the outgoing plug-in is still loaded and
// mClassID still names its class. Only then are path and class replaced and the old plug-in let
// go. A new plug-in is given the held state last, once it is in the slot.
void CVST3PluginPropertyValue::SetPlugin(CVST3PluginAdapter* adapter, char const* path, Steinberg::FUID const& classID)
{
  // Without a plug-in the state is held; it survives the outgoing plug-in when that is the same plug-in.
  if (adapter == nullptr)
    PluginHost::HoldPluginState(mSavedState, mClassID == classID ? GetAdapter() : nullptr);
  mPath = path != nullptr ? path : "";
  mClassID = classID;
  SetLoadedPlugin(nullptr);
  if (adapter == nullptr)
    return;
  mPluginName = adapter->GetProductInfo().GetName();
  SetLoadedPlugin(adapter);
  PluginHost::HandOverPluginState(mSavedState, *adapter);
}

// Compares with mClassID before SetPlugin overwrites it. A held state for the same class is kept,
// so that SetPlugin can hand it to the new plug-in. When the class changes, the old name is
// cleared so that a failed load does not show the previous plug-in's name.
bool CVST3PluginPropertyValue::Install(CVST3PluginAdapter* adapter, char const* path, Steinberg::FUID const& classID)
{
  if (adapter != nullptr && classID != mClassID)
  {
    delete mSavedState;  // it belongs to another plug-in
    mSavedState = nullptr;
  }
  if (classID != mClassID)
    mPluginName = "";
  SetPlugin(adapter, path, classID);
  return GetAdapter() != nullptr;
}

// A failed load is still recorded: the slot takes the new path and class and has no plug-in. Only
// a bundle that did load is remembered as picked.
bool CVST3PluginPropertyValue::LoadPlugin(char const* path, Steinberg::FUID const& classID)
{
  CVST3PluginAdapter* const adapter = CreatePluginAdapter(path, classID);
  if (adapter != nullptr)
    RememberPickedBundle(path);
  return Install(adapter, path, classID);
}

// Unlike LoadPlugin, this returns before touching the slot when the bundle does not load, so the
// current plug-in, path and state remain.
bool CVST3PluginPropertyValue::Relocate(char const* path)
{
  CVST3PluginAdapter* const adapter = CreatePluginAdapter(path, mClassID);
  if (adapter == nullptr)
    return false;
  RememberPickedBundle(path);
  SetPlugin(adapter, path, mClassID);
  return true;
}

bool CVST3PluginPropertyValue::Serialize(Serialization::IWriteDataStream& stream) const
{
  const Core::CCharString folder = GetPluginsFolder();
  const Core::CCharString storedPath = ToStoredPath(mPath.GetText(), folder.GetText());
  CVST3PluginAdapter* const adapter = GetAdapter();
  stream.WriteObject("ioMap", GetIOMap());
  stream.WriteString("type", "vst3");
  stream.WriteString("path", storedPath.GetText());
  stream.WriteString("pluginID", ToHexText(mClassID).GetText());
  // Tells the reader whether a state item follows. A loaded plug-in writes its current state; the
  // held one is written only when no plug-in is loaded.
  stream.WriteBool("savedState", adapter != nullptr || mSavedState != nullptr);
  const Core::CCharString item = PluginItemName(mClassID);
  if (adapter != nullptr)
    stream.WriteObject(item.GetText(), *adapter);
  else if (mSavedState != nullptr)
    stream.WriteObject(item.GetText(), *mSavedState);
  stream.WriteString("pluginName", GetPluginName().GetText());
  return true;
}

// A full read resets what the stream lacks in the routing map, class identifier and name, while an
// incremental read keeps the current values. The result depends on "path", "pluginID",
// "savedState" and the state itself; a missing "ioMap", "type" or "pluginName" does not lower it.
bool CVST3PluginPropertyValue::DeSerialize(Serialization::IReadDataStream const& stream)
{
  const bool incremental = stream.IsIncremental();

  DSP::CProcessorIOMap map(GetIOMap());
  if (!stream.ReadObject("ioMap", map) && !incremental)
    map = DSP::CProcessorIOMap();
  if (map != GetIOMap())
    SetIOMap(map);

  // The type is read and dropped; nothing here depends on its value.
  char* text = nullptr;
  if (stream.ReadString("type", text))
    delete[] text;

  // This value stands if "pluginID" is missing or malformed: the current class for an incremental
  // read, the null identifier for a full one.
  Steinberg::FUID classID = incremental ? mClassID : Steinberg::FUID();
  text = nullptr;
  bool idRead = false;
  if (stream.ReadString("pluginID", text))
    idRead = ParseHexText(text, classID);
  delete[] text;

  text = nullptr;
  const bool pathRead = stream.ReadString("path", text);
  // Starts from the current path, so a stream that changes only the identifier loads the other
  // class from the same bundle.
  Core::CCharString newPath(mPath);
  if (pathRead)
    newPath = PluginHost::FromStoredPluginPath(text, GetPluginsFolder().GetText(), GetVST3Extension());
  delete[] text;

  // With path and class unchanged, the loaded plug-in stays and the state below is read into it,
  // with no reload.
  if ((pathRead || idRead) && (std::strcmp(newPath.GetText(), mPath.GetText()) != 0 || classID != mClassID))
  {
    // A path from stored data decides which code runs: only the VST3 folder or bundles the user picked.
    Install(CreateStoredAdapter(newPath.GetText(), classID), newPath.GetText(), classID);
  }

  bool savedState = false;
  bool result = pathRead && idRead;
  if (!stream.ReadBool("savedState", savedState))
  {
    // An incremental stream may carry the state without this flag, so the state is still looked
    // for.
    savedState = incremental;
    result = false;
  }
  if (savedState)
  {
    // Built from mClassID after Install, so it names the item of the class just read. For a held
    // state, plain "plugin" is tried as a second name.
    const Core::CCharString item = PluginItemName(mClassID);
    // The held state exists when a load failed.
    if (CVST3PluginAdapter* const adapter = GetAdapter())
      result &= PluginHost::ReadLoadedPluginState(stream, item.GetText(), *adapter);
    else if (mSavedState != nullptr)
      result &= stream.ReadObject(item.GetText(), *mSavedState) || stream.ReadObject("plugin", *mSavedState);
    else
      result = false;
  }

  // Read after Install, which clears the name when the class changes and would otherwise wipe it.
  text = nullptr;
  if (stream.ReadString("pluginName", text))
    mPluginName = text != nullptr ? text : "";
  else if (!incremental)
    mPluginName = "";
  delete[] text;

  return result || incremental;
}

// Appends at most one module and loads nothing. Nothing is added when there is no stored path or
// no module is found for it.
void CVST3PluginPropertyValue::GetStoredModules(Serialization::IReadDataStream const& stream,
                                                std::vector<std::string>& modules) const
{
  char* text = nullptr;
  if (!stream.ReadString("path", text))
    return;
  const Core::CCharString path = PluginHost::FromStoredPluginPath(text, GetPluginsFolder().GetText(), GetVST3Extension());
  delete[] text;
  std::string module;
  if (IsPickedBundle(path.GetText()))
    module = System::GetBundleModule(path.GetText());
  else
  {
    const std::vector<std::string> stored = StoredBundleFolders();
    const std::vector<char const*> folders = System::FolderTexts(stored);
    module = System::GetStoredBundleModule(path.GetText(), folders.data(), static_cast<int>(folders.size()));
  }
  if (!module.empty())
    modules.push_back(module);
}

} // namespace VST3Host
} // namespace Audio
} // namespace Corvel

// Registered under two interfaces: as a plug-in slot value and as a general property value.
CORVEL_REGISTER_OBJECT_CLASS(Corvel::Audio::VST3Host::CVST3PluginPropertyValue,
                             Corvel::Audio::PluginHost::IAudioPluginPropertyValue);
CORVEL_REGISTER_OBJECT_CLASS(Corvel::Audio::VST3Host::CVST3PluginPropertyValue,
                             Corvel::DataModel::Objects::IDynamicPropertyValue);
