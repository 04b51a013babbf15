/*
 * Keeps a slot's VST 2 plug-in together with its path, ID and name and, while the plug-in is
 * missing, its state. Load and DeSerialize pass what the loader returned, null included, to
 * Install, which settles ID and name and goes on to SetPlugin; Relocate calls SetPlugin directly.
 * SetPlugin swaps the loaded adapter and moves state between it and mSavedState. Serialize writes
 * the state of whichever of the two exists, under an item name made from the ID, so DeSerialize
 * has to settle the plug-in before it can read that state.
 */
#include "Corvel/Audio/VSTHost/CVSTPluginPropertyValue.h"

#include <cstring>
#include <string>
#include <vector>

#include "Corvel/Audio/PluginHost/CodeBundles.h"
#include "Corvel/Audio/PluginHost/HeldPluginState.h"
#include "Corvel/Audio/PluginHost/StoredPluginPath.h"
#include "Corvel/Core/CAutoLock.h"
#include "Corvel/Runtime/TStaticFactory.h"
#include "Corvel/Serialization/CMemDataObject.h"
#include "Corvel/System/CFilePath.h"

namespace Corvel {
namespace Audio {
namespace VSTHost {

namespace {

constexpr char const* kFolderPreference = "vst_plugins_path";
constexpr char const* kFolderPreference64 = "vst_plugins_path_x64";

// The folders a stored path may name a plug-in in: the folder in use, then the default ones.
std::vector<std::string> StoredPluginFolders(Core::CCharString const& folder)
{
  // Duplicates are not removed: a folder in use that is also a default one is listed more than
  // once.
  std::vector<std::string> folders(1, folder.GetText());
  folders.push_back(PluginHost::GetDefaultVSTFolder());
  for (std::string const& defaultFolder : PluginHost::GetDefaultVSTFolders())
    folders.push_back(defaultFolder);
  return folders;
}

// The bundle a stored path names: "<path>.vst", else this platform's plain plug-in "<path>.so".
Core::CCharString FromStoredPath(char const* stored, Core::CCharString const& folder)
{
  char const* const extensions[2] = {PluginHost::GetVSTExtension(), "so"};
  return PluginHost::FromStoredPluginPath(stored, folder.GetText(), extensions, 2);
}

Core::CCharString PluginItemName(std::int32_t id)
{
  // The ID is printed unsigned, so a negative one gives no minus sign: -1 becomes
  // "plugin4294967295". Serialize and DeSerialize both take the name from here and must keep
  // agreeing on it.
  Core::CCharString name("plugin");
  name.Append(PluginHost::ToDecimalText(static_cast<unsigned int>(id)), false);
  return name;
}

} // namespace

CVSTPluginPropertyValue::CVSTPluginPropertyValue()
    : mPath(""), mPluginName(""), mPluginID(0), mFolderPreference(nullptr), mSavedState(nullptr)
{
}

// The interfaces are named in the list because virtual bases are constructed by the most derived
// class. The folder lock is not copied; the new object has its own.
CVSTPluginPropertyValue::CVSTPluginPropertyValue(CVSTPluginPropertyValue const& other)
    : Runtime::IDynamicObject(), Serialization::ISerialize(), Serialization::IDeSerialize(),
      Serialization::ISerializable(), Serialization::ITypeSerializable(), DataModel::Objects::IDynamicPropertyValue(),
      DSP::IAudioInit(), Plugin::IPreferencesConnect(), Plugin::IMetadataConnect(),
      PluginHost::IAudioPluginPropertyValue(), CAudioPluginPropertyValue(other), mPath(other.mPath),
      mPluginName(other.mPluginName), mPluginID(other.mPluginID), mFolderPreference(other.mFolderPreference),
      mSavedState(other.mSavedState != nullptr ? new CVSTStateData(*other.mSavedState) : nullptr)
{
  // The copied pointer needs a reference of its own, since both objects release the holder in
  // DisconnectPreferences.
  if (mFolderPreference != nullptr)
    mFolderPreference->AddRef();
}

CVSTPluginPropertyValue::~CVSTPluginPropertyValue()
{
  DisconnectPreferences();
  delete mSavedState;
}

void* CVSTPluginPropertyValue::QueryInterface(char const* identifier)
{
  // The result is a void pointer to this exact class, so a caller has to cast it back to
  // CVSTPluginPropertyValue and not to one of its bases, whose address may differ.
  if (identifier != nullptr && std::strcmp(identifier, kClassID) == 0)
    return this;
  return CAudioPluginPropertyValue::QueryInterface(identifier);
}

void const* CVSTPluginPropertyValue::QueryConstInterface(char const* identifier) const
{
  if (identifier != nullptr && std::strcmp(identifier, kClassID) == 0)
    return this;
  return CAudioPluginPropertyValue::QueryConstInterface(identifier);
}

DataModel::Objects::IDynamicPropertyValue* CVSTPluginPropertyValue::Clone() const
{
  return new CVSTPluginPropertyValue(*this);
}

CVSTPluginAdapter* CVSTPluginPropertyValue::GetAdapter() const
{
  Core::IRefCountItem<Plugin::IAudioPlugin*>* const holder = GetPlugin();
  // Null both for an empty slot and for a plug-in that is not a CVSTPluginAdapter; callers treat
  // the two alike, as a missing plug-in.
  return holder != nullptr ? dynamic_cast<CVSTPluginAdapter*>(holder->GetValue()) : nullptr;
}

Core::CCharString CVSTPluginPropertyValue::GetPluginName() const
{
  if (CVSTPluginAdapter* adapter = GetAdapter())
    return Core::CCharString(adapter->GetProductInfo().GetName());
  if (mPluginName.GetLength() > 0)
    return mPluginName;
  System::CFilePath path(mPath.GetText());
  return Core::CCharString(path.GetFileNameWithoutExtension(), true);
}

void CVSTPluginPropertyValue::ConnectPreferences(Runtime::INamedObjectsFactory& preferences)
{
  // A second call changes nothing; to follow other preferences, DisconnectPreferences has to come
  // first.
  if (mFolderPreference != nullptr)
    return;
  void* object = preferences.CreateNamedObject(kFolderPreference, Runtime::TInterfaceIdentity<DataModel::Objects::ICaptureString>::GetInterfaceID());
  if (object == nullptr)
    object = preferences.CreateNamedObject(kFolderPreference64, Runtime::TInterfaceIdentity<DataModel::Objects::ICaptureString>::GetInterfaceID());
  if (object != nullptr)
    mFolderPreference = new CFolderPreferenceHolder(static_cast<DataModel::Objects::ICaptureString*>(object));
}

void CVSTPluginPropertyValue::DisconnectPreferences()
{
  if (mFolderPreference != nullptr)
    mFolderPreference->Release();
  // Cleared so that a repeated call, such as the destructor's, does not release twice and
  // ConnectPreferences can look the preference up again.
  mFolderPreference = nullptr;
}

Core::CCharString CVSTPluginPropertyValue::GetPluginsFolder() const
{
  System::CFilePath folder(PluginHost::GetDefaultVSTFolder());
  if (mFolderPreference != nullptr)
  {
    // The text belongs to the preference, so it is turned into a path of our own before the lock
    // is released.
    Core::CAutoLock lock(mFolderLock);
    char const* text = mFolderPreference->GetValue()->GetValue();
    if (text != nullptr && text[0] != '\0')
      folder = System::CFilePath(text);
  }
  folder.Normalize();
  return Core::CCharString(folder.GetText());
}

Core::CCharString CVSTPluginPropertyValue::ToStoredPath(char const* path, char const* folder)
{
  System::CFilePath stored(path != nullptr ? path : "");
  stored.Normalize();
  stored.MakeRelativeTo(folder);
  // Drop the bundle extension of the last component.
  const int slash = stored.ReverseFind('/');
  const int dot = stored.ReverseFind('.');
  // A dot counts only inside the last component and not as its first character. "Synths/Lead.vst"
  // has slash 6 and dot 11, and 11 > 7 cuts it to "Synths/Lead"; "Synths.old/Lead" has slash 10
  // and dot 6 and stays whole.
  if (dot > slash + 1 || (dot >= 0 && slash < 0 && dot > 0))
    stored.Truncate(dot, false);
  stored.ToForwardSlashes();
  return Core::CCharString(stored.GetText());
}

// Holding the state comes first: it needs the outgoing adapter, which SetLoadedPlugin(nullptr)
// takes out of the slot, and the old mPluginID, which is overwritten below. With a null adapter
// the slot still records path and id, so it can be saved and relocated later.
void CVSTPluginPropertyValue::SetPlugin(CVSTPluginAdapter* adapter, char const* path, std::int32_t id)
{
  // Without a plug-in the state is held; it survives the outgoing plug-in when that is the same plug-in.
  if (adapter == nullptr)
    PluginHost::HoldPluginState(mSavedState, mPluginID == id ? GetAdapter() : nullptr);
  mPath = path != nullptr ? path : "";
  mPluginID = id;
  SetLoadedPlugin(nullptr);
  if (adapter == nullptr)
    return;
  // The plug-in's own ID replaces the requested one: asked for 0, a plug-in reporting 1234 is kept
  // as 1234, and its state is saved as "plugin1234".
  mPluginID = adapter->GetEffect()->uniqueID;
  mPluginName = adapter->GetProductInfo().GetName();
  SetLoadedPlugin(adapter);
  // Comes last, when the adapter is in place: state held while the plug-in was missing now goes to
  // it.
  PluginHost::HandOverPluginState(mSavedState, *adapter);
}

bool CVSTPluginPropertyValue::Install(CVSTPluginAdapter* adapter, char const* path, std::int32_t shellID)
{
  // A loaded plug-in is judged by the ID it reports, a missing one by the ID that was asked for.
  const std::int32_t id = adapter != nullptr ? adapter->GetEffect()->uniqueID : shellID;
  if (adapter != nullptr && id != mPluginID)
  {
    // This must happen before SetPlugin, which would hand the kept state over to the new adapter.
    delete mSavedState;  // it belongs to another plug-in
    mSavedState = nullptr;
  }
  // GetPluginName falls back on this name when nothing is loaded, so a missing plug-in with
  // another ID would otherwise show its predecessor's name.
  if (id != mPluginID)
    mPluginName = "";
  SetPlugin(adapter, path, id);
  return GetAdapter() != nullptr;
}

bool CVSTPluginPropertyValue::Load(char const* path, std::int32_t shellID, Core::CCharString* refusal)
{
  CVSTPluginAdapter* const adapter = LoadPlugin(path, shellID, refusal);
  if (adapter != nullptr)
    PluginHost::RememberPickedPlugin(path);
  // Runs after a failed load too: the slot then drops its plug-in and records the path and shellID
  // as missing. Relocate, in contrast, leaves the slot as it was.
  return Install(adapter, path, shellID);
}

bool CVSTPluginPropertyValue::Relocate(char const* path, Core::CCharString* refusal)
{
  CVSTPluginAdapter* adapter = LoadPlugin(path, mPluginID, refusal);
  if (adapter == nullptr)
    return false;
  PluginHost::RememberPickedPlugin(path);
  if (adapter->GetEffect()->uniqueID != mPluginID)
  {
    // The adapter is still owned here, as SetPlugin has not taken it. The slot keeps its old path,
    // plug-in and state.
    delete adapter;
    return false;
  }
  SetPlugin(adapter, path, mPluginID);
  return true;
}

bool CVSTPluginPropertyValue::Serialize(Serialization::IWriteDataStream& stream) const
{
  const Core::CCharString folder = GetPluginsFolder();
  const Core::CCharString storedPath = ToStoredPath(mPath.GetText(), folder.GetText());
  CVSTPluginAdapter* const adapter = GetAdapter();
  stream.WriteObject("ioMap", GetIOMap());
  stream.WriteString("type", "vst");
  stream.WriteString("path", storedPath.GetText());
  stream.WriteInt("pluginID", mPluginID);
  // Tells the reader whether a state item goes with this slot. A loaded plug-in writes its current
  // state; otherwise the held copy is written back.
  stream.WriteBool("savedState", adapter != nullptr || mSavedState != nullptr);
  const Core::CCharString item = PluginItemName(mPluginID);
  if (adapter != nullptr)
    stream.WriteObject(item.GetText(), *adapter);
  else if (mSavedState != nullptr)
    stream.WriteObject(item.GetText(), *mSavedState);
  stream.WriteString("pluginName", GetPluginName().GetText());
  return true;
}

bool CVSTPluginPropertyValue::DeSerialize(Serialization::IReadDataStream const& stream)
{
  const bool incremental = stream.IsIncremental();

  // Starts from the current map, so an incremental stream without "ioMap" changes nothing, while a
  // complete one without it resets the map to the default.
  DSP::CProcessorIOMap map(GetIOMap());
  if (!stream.ReadObject("ioMap", map) && !incremental)
    map = DSP::CProcessorIOMap();
  if (map != GetIOMap())
    SetIOMap(map);

  char* text = nullptr;
  if (stream.ReadString("type", text))
    delete[] text;
  text = nullptr;

  const bool pathRead = stream.ReadString("path", text);
  // An ID missing from a complete stream counts as 0; an incremental stream keeps the current one.
  std::int32_t readID = incremental ? mPluginID : 0;
  int id = 0;
  const bool idRead = stream.ReadInt("pluginID", id);
  if (idRead)
    readID = id;

  const Core::CCharString folder = GetPluginsFolder();
  Core::CCharString newPath(mPath);
  if (pathRead)
    newPath = FromStoredPath(text, folder);
  delete[] text;

  // Reading the same path and ID again keeps the running plug-in and just reads its state below. A
  // change of either one loads anew, so another ID in the same shell bundle is enough.
  if ((pathRead || idRead) && (std::strcmp(newPath.GetText(), mPath.GetText()) != 0 || readID != mPluginID))
  {
    // A path from stored data: only plug-ins inside the plug-in folders, or picked by the user in this
    // process, are loaded.
    if (PluginHost::IsPickedPlugin(newPath.GetText()))
    {
      Install(LoadPlugin(newPath.GetText(), readID), newPath.GetText(), readID);
    }
    else
    {
      // The list of folders holds bare char pointers, so the strings stay in a local that lives
      // until the load returns.
      const std::vector<std::string> stored = StoredPluginFolders(folder);
      const std::vector<char const*> folders = System::FolderTexts(stored);
      Install(LoadStoredPlugin(newPath.GetText(), readID, folders.data(), static_cast<int>(folders.size())),
              newPath.GetText(), readID);
    }
  }

  bool savedState = false;
  bool result = pathRead;
  if (!stream.ReadBool("savedState", savedState))
  {
    // An incremental stream may carry state without repeating the flag, so the state item is still
    // looked for.
    savedState = incremental;
    result = false;
  }

  if (savedState)
  {
    // Built from mPluginID, not readID, because Install may have replaced the ID with the one the
    // plug-in reports. A held state is also looked for under plain "plugin".
    const Core::CCharString item = PluginItemName(mPluginID);
    if (CVSTPluginAdapter* const adapter = GetAdapter())
      result &= PluginHost::ReadLoadedPluginState(stream, item.GetText(), *adapter);
    else if (mSavedState != nullptr)
      result &= stream.ReadObject(item.GetText(), *mSavedState) || stream.ReadObject("plugin", *mSavedState);
  }

  // Read after Install, which clears or replaces the name. This is how a plug-in that could not be
  // loaded still shows its stored name.
  text = nullptr;
  if (stream.ReadString("pluginName", text))
    mPluginName = text != nullptr ? text : "";
  else if (!incremental)
    mPluginName = "";
  delete[] text;

  // An incremental stream may leave items out, so missing ones do not make it fail.
  return result || incremental;
}

void CVSTPluginPropertyValue::GetStoredModules(Serialization::IReadDataStream const& stream,
                                               std::vector<std::string>& modules) const
{
  char* text = nullptr;
  if (!stream.ReadString("path", text))
    return;
  const Core::CCharString folder = GetPluginsFolder();
  const Core::CCharString path = FromStoredPath(text, folder);
  delete[] text;
  std::string module;
  // Makes the same choice as DeSerialize between picked bundles and those limited to the plug-in
  // folders, and has to change with it. Nothing is loaded here, and a bundle without a module adds
  // no entry.
  if (PluginHost::IsPickedPlugin(path.GetText()))
    module = System::GetBundleModule(path.GetText());
  else
  {
    const std::vector<std::string> stored = StoredPluginFolders(folder);
    const std::vector<char const*> folders = System::FolderTexts(stored);
    module = System::GetStoredBundleModule(path.GetText(), folders.data(), static_cast<int>(folders.size()));
  }
  if (!module.empty())
    modules.push_back(module);
}

} // namespace VSTHost
} // namespace Audio
} // namespace Corvel

// Registered under two interfaces, so that a factory for either one can create the class.
CORVEL_REGISTER_OBJECT_CLASS(Corvel::Audio::VSTHost::CVSTPluginPropertyValue,
                             Corvel::Audio::PluginHost::IAudioPluginPropertyValue);
CORVEL_REGISTER_OBJECT_CLASS(Corvel::Audio::VSTHost::CVSTPluginPropertyValue,
                             Corvel::DataModel::Objects::IDynamicPropertyValue);
