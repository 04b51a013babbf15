/*
 * Loads and unloads the skin models behind a plug-in's editor and passes their state to and from
 * streams. An instance model belongs to one CAudioPluginModel; shared and global models sit in a
 * process-wide map, counted by file path. Model work is wrapped in a CJob and invoked on the model
 * thread, which is what protects the map. SetGUIConnections loads the global, shared and instance
 * models in that order, because the instance model's loader receives the other two, and unloads
 * them in reverse. Nothing loads until SetPluginModelServices has supplied the functions that
 * create and load models.
 */
#include "Corvel/Audio/Plugin/CAudioPluginModel.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <unordered_map>

#include <mutex>

#include "Corvel/AppEngine/ISkinModel.h"
#include "Corvel/Audio/Plugin/IAudioPluginDataPath.h"
#include "Corvel/CoreUtilities/CMemMessageLog.h"
#include "Corvel/CoreUtilities/TDestroyAdapter.h"
#include "Corvel/Serialization/CMemDataObject.h"
#include "Corvel/Serialization/CXmlDataObject.h"
#include "Corvel/System/CFilePath.h"
#include "Corvel/System/CTimerSerializer.h"
#include "Corvel/System/FileSystem.h"

namespace Corvel {
namespace Audio {
namespace Plugin {

namespace {

std::mutex gServicesLock;
CPluginModelServices gServices;

} // namespace

void SetPluginModelServices(CPluginModelServices const& services)
{
  std::lock_guard<std::mutex> lock(gServicesLock);
  gServices = services;
}

// Returns a copy, so callers run the service functions without holding gServicesLock.
CPluginModelServices GetPluginModelServices()
{
  std::lock_guard<std::mutex> lock(gServicesLock);
  return gServices;
}

namespace {

// Covers just what loading needs; createNamedObjectsFactory may be null and is tested where it is
// used.
bool HasServices(CPluginModelServices const& services)
{
  return services.createSkinModel != nullptr && services.setMessageLog != nullptr &&
         services.loadSkinModelFile != nullptr && services.loadSkinModel != nullptr;
}

// FNV-1a, 64 bits, over the bytes of the path.
struct SPathHash
{
  size_t operator()(std::string const& text) const
  {
    std::uint64_t hash = 0xcbf29ce484222325ull;
    // Reading the bytes as unsigned matters for non-ASCII paths: a signed char above 0x7F would be
    // sign-extended and would flip the upper bits of the hash too.
    for (unsigned char c : text)
    {
      hash ^= c;
      hash *= 0x100000001b3ull;
    }
    return static_cast<size_t>(hash);
  }
};

// Owns the model. The count starts at 1 for the caller that loads it, and each further LoadShared
// of the same path adds one.
struct SSharedModelEntry
{
  explicit SSharedModelEntry(AppEngine::ISkinModel* model) : mModel(model), mUseCount(1) {}
  ~SSharedModelEntry() { delete mModel; }
  AppEngine::ISkinModel* mModel;
  int mUseCount;
};

// The map holds plain pointers, so erasing an element frees nothing; ReleaseEntry does that.
typedef std::unordered_map<std::string, SSharedModelEntry*, SPathHash> CSharedModelMap;

// Only touched on the model thread. Released with the module's statics when the bundle is unloaded.
CSharedModelMap& SharedModels()
{
  static CSharedModelMap map = []() {
    CSharedModelMap created(16);
    created.max_load_factor(1.0f);
    return created;
  }();
  return map;
}

// Does not touch the map: an entry on its last use must already be out of it, or never have been
// filed, or the map would keep a dangling pointer.
void ReleaseEntry(SSharedModelEntry* entry)
{
  if (--entry->mUseCount == 0)
    delete entry;
}

// Keeps a reference to the function, not a copy, so the std::function must outlive the command.
class CJob : public Core::ICommand
{
public:
  explicit CJob(std::function<void()> const& job) : mJob(job) {}
  void Execute() override { mJob(); }

private:
  std::function<void()> const& mJob;
};

// An empty path, a missing file and a directory all count as "no model", and the loaders then
// return without an error.
bool FileIsThere(Core::CCharString const& path)
{
  return path.GetLength() > 0 && System::FileExists(path.GetText()) && !System::IsDirectory(path.GetText());
}

bool HasErrors(CoreUtilities::CMemMessageLog const& log)
{
  return log.GetMessagesCount(Core::IMessageLog::kError) > 0;
}

void ResetTimerClients(System::CMessageLoop* loop)
{
  if (System::CTimerSerializer* timers = dynamic_cast<System::CTimerSerializer*>(loop->GetTimerProvider()))
    timers->ResetClients();
}

// Creates a skin model on the model thread, loads path into it and files it in the shared map; null when
// loading logged an error.
AppEngine::ISkinModel* LoadShared(System::CMessageLoop* loop, Core::CCharString const& path)
{
  CSharedModelMap& map = SharedModels();
  // The key is the path text as given, so two spellings of one file would be loaded as two models.
  auto found = map.find(path.GetText());
  if (found != map.end())
  {
    ++found->second->mUseCount;
    return found->second->mModel;
  }
  const CPluginModelServices services = GetPluginModelServices();
  if (!HasServices(services))
    return nullptr;
  AppEngine::ISkinModel* model = services.createSkinModel(loop->GetTimerProvider(), loop);
  if (model == nullptr)
    return nullptr;
  // From here the entry owns the model, so the error path below frees both with one ReleaseEntry.
  SSharedModelEntry* entry = new SSharedModelEntry(model);
  CoreUtilities::CMemMessageLog log;
  services.setMessageLog(model, &log);
  services.loadSkinModelFile(path.GetText(), model, &log);
  ResetTimerClients(loop);
  // The log is a local object, so the model must let go of it before this function returns.
  services.setMessageLog(model, nullptr);
  // Success is judged by logged errors alone; messages of other kinds do not reject the model.
  if (HasErrors(log))
  {
    ReleaseEntry(entry);
    return nullptr;
  }
  map.emplace(path.GetText(), entry);
  return model;
}

// Drops one use of the map entry for path.
void UnloadShared(Core::CCharString& path)
{
  CSharedModelMap& map = SharedModels();
  auto found = map.find(path.GetText());
  if (found != map.end())
  {
    SSharedModelEntry* entry = found->second;
    // With two uses the entry stays in the map and the count falls to 1. With one use it leaves
    // the map first, because ReleaseEntry then deletes it.
    if (entry->mUseCount == 1)
      map.erase(found);
    ReleaseEntry(entry);
  }
  // An empty path marks the use as given back; the destructor of CAudioPluginModel tests the
  // path's length.
  path.Clear(true);
}

// The last path component of text, or empty when it is "", "." or "..".
std::string LastComponent(char const* text)
{
  std::string value = text != nullptr ? text : "";
  const size_t slash = value.find_last_of("/\\");
  if (slash != std::string::npos)
    value = value.substr(slash + 1);
  if (value == "." || value == "..")
    value.clear();
  return value;
}

} // namespace

// The model file path is used only when name is null or empty. Its extension is kept, so
// "skins/main.skin" gives "main.skin.xml". A name such as "a/" reduces to nothing and does not
// fall back to the path; fileName is then empty and LoadGlobalModel keeps no state file.
void MakeGlobalModelStateFileName(char const* name, char const* modelFilePath, Core::CCharString& fileName)
{
  std::string component = LastComponent(name);
  if (name == nullptr || name[0] == '\0')
    component = LastComponent(modelFilePath);
  if (component.empty())
    fileName.Clear(true);
  else
    fileName = (component + ".xml").c_str();
}

// ---- CGlobalModelAutoLoadSaveUtility ----

CGlobalModelAutoLoadSaveUtility::CGlobalModelAutoLoadSaveUtility(AppEngine::ISkinModel* model,
                                                                 char const* stateFilePath)
    : mModel(model), mDirty(false), mStateFilePath(stateFilePath),
      mListener(this, &CGlobalModelAutoLoadSaveUtility::OnChanged)
{
  // The item name must come out the same in every session, since it is the key under which the
  // state is found again; an unnamed model takes it from the state file's name.
  char const* name = model->GetName();
  if (name != nullptr && name[0] != '\0')
  {
    mItemName = name;
  }
  else
  {
    System::CFilePath path(stateFilePath);
    mItemName.Adopt(path.GetFileNameWithoutExtension());
  }
  Serialization::CXmlDataObject document("Global", Serialization::CXmlDataObject::kAttributesMode);
  // If the file cannot be loaded, the model keeps the state it was loaded with.
  if (document.LoadFile(mStateFilePath.GetText()))
    document.ReadObject(mItemName.GetText(), *mModel);
  // Added after the state was read, so that restoring it does not trigger a save.
  mModel->GetStateChangedEvent().AddListener(&mListener);
}

// The listener is a member, so it must leave the model's event before it is destroyed. No save is
// needed here, because OnChanged writes each change at once.
CGlobalModelAutoLoadSaveUtility::~CGlobalModelAutoLoadSaveUtility()
{
  Core::ICommand* listener = &mListener;
  mModel->GetStateChangedEvent().RemoveListener(listener, false);
}

void CGlobalModelAutoLoadSaveUtility::OnChanged()
{
  mDirty = true;
  Save();
}

void CGlobalModelAutoLoadSaveUtility::Save()
{
  if (!mDirty)
    return;
  mDirty = false;
  Serialization::CXmlDataObject document("Global", Serialization::CXmlDataObject::kAttributesMode);
  // SaveFile runs only once the model has been written to the document, so a failed write leaves
  // the previous file in place.
  if (document.WriteObject(mItemName.GetText(), *mModel))
    document.SaveFile(mStateFilePath.GetText());
}

// ---- CAudioPluginModel ----

CAudioPluginModel::CAudioPluginModel()
    : mModel(nullptr), mSharedModel(nullptr), mGlobalModel(nullptr),
      mStateRelay(this, &CAudioPluginModel::OnStateChanged),
      mFlaggedRelay(this, &CAudioPluginModel::OnFlaggedStateChanged),
      mEnableRelay(this, &CAudioPluginModel::OnEnableChanged)
{
}

// The instance model goes first because its loader was given the shared and global models. The
// path tests cover a use that is still recorded without a model pointer.
CAudioPluginModel::~CAudioPluginModel()
{
  if (mModel != nullptr)
    Run([this]() { UnloadInstanceModel(); });
  if (mSharedModel != nullptr || mSharedModelPath.GetLength() > 0)
    Run([this]() { UnloadSharedModel(); });
  if (mGlobalModel != nullptr || mGlobalModelPath.GetLength() > 0)
    Run([this]() { UnloadGlobalModel(); });
}

// Jobs capture locals by reference and callers read the results right afterwards, so this relies
// on Invoke having finished the job when it returns.
void CAudioPluginModel::Run(std::function<void()> const& job) const
{
  CJob command(job);
  mThread.Get()->Invoke(&command, 0);
}

bool CAudioPluginModel::IsEnabled()
{
  if (mModel == nullptr)
    return true;
  bool enabled = true;
  Run([this, &enabled]() { enabled = mModel->IsEnabled(); });
  return enabled;
}

// Without a model the request is dropped, not remembered for a model loaded later.
void CAudioPluginModel::Enable(bool enabled)
{
  if (mModel == nullptr)
    return;
  Run([this, enabled]() { mModel->Enable(enabled); });
}

bool CAudioPluginModel::Serialize(Serialization::IWriteDataStream& stream) const
{
  if (mModel == nullptr)
    return true;
  Run([this, &stream]() {
    char const* name = mModel->GetName();
    // DeSerialize looks the model up by the same rule, its name or else "model", so the two must
    // be changed together.
    stream.WriteObject(name != nullptr && name[0] != '\0' ? name : "model", *mModel);
  });
  return true;
}

bool CAudioPluginModel::DeSerialize(Serialization::IReadDataStream const& stream)
{
  if (mModel == nullptr)
    return true;
  Run([this, &stream]() {
    char const* name = mModel->GetName();
    // An incremental stream may lack the model, which then stays as it is. For a full stream the
    // model is read from an empty object instead, so that the missing item is not simply ignored.
    if (!stream.ReadObject(name != nullptr && name[0] != '\0' ? name : "model", *mModel) && !stream.IsIncremental())
    {
      Serialization::CMemDataObject empty;
      mModel->DeSerialize(empty);
    }
  });
  return true;
}

void CAudioPluginModel::GetModelFilePath(Core::CCharString& path) const
{
  // Clearing first means that without a data path the result is empty, which FileIsThere rejects,
  // so no model is loaded.
  path.Clear(false);
  if (mConnections.dataPath != nullptr)
    path = mConnections.dataPath->GetModelFilePath();
}

void CAudioPluginModel::GetSharedModelFilePath(Core::CCharString& path) const
{
  path.Clear(false);
  if (mConnections.dataPath != nullptr)
    path = mConnections.dataPath->GetSharedModelFilePath();
}

Runtime::INamedObjectsFactory* CAudioPluginModel::CreatePreferencesFactory()
{
  const CPluginModelServices services = GetPluginModelServices();
  // Null until the global model is loaded, so SetGUIConnections has to come first.
  if (mGlobalModel == nullptr || services.createNamedObjectsFactory == nullptr)
    return nullptr;
  return services.createNamedObjectsFactory(mGlobalModel);
}

void CAudioPluginModel::GetGlobalModelFilePath(Core::CCharString& path) const
{
  path.Clear(false);
  if (mConnections.dataPath != nullptr)
    path = mConnections.dataPath->GetGlobalModelFilePath();
}

void CAudioPluginModel::SetGUIConnections(IPluginGUIConnections const* connections)
{
  mConnections.Assign(connections);
  if (connections == nullptr)
  {
    if (mModel != nullptr)
      Run([this]() { UnloadInstanceModel(); });
    if (mSharedModel != nullptr)
      Run([this]() { UnloadSharedModel(); });
    if (mGlobalModel != nullptr)
      Run([this]() { UnloadGlobalModel(); });
    return;
  }
  // On a repeated call the global and shared models are kept if already loaded, even if their
  // paths have changed, while the instance model is unloaded and loaded anew.
  LoadGlobalModel();
  LoadSharedModel();
  LoadInstanceModel();
}

void CAudioPluginModel::LoadGlobalModel()
{
  if (mGlobalModel != nullptr)
    return;
  Core::CCharString path;
  GetGlobalModelFilePath(path);
  if (!FileIsThere(path))
    return;
  Run([this, &path]() {
    System::CMessageLoop* loop = mThread.Get();
    mGlobalModelPath = path;
    // Must be read before LoadShared, which files the entry. Only the first loader attaches the
    // state file utility: if a second plug-in with the same path did so too, both utilities would
    // listen to one model and write the same file.
    const bool existed = SharedModels().count(path.GetText()) != 0;
    mGlobalModel = LoadShared(loop, path);
    if (mGlobalModel == nullptr || existed)
      return;
    Core::CCharString folder;
    if (mConnections.dataPath != nullptr)
      folder = mConnections.dataPath->GetSettingsFolder();
    if (folder.GetLength() == 0)
      return;
    System::CreateFolders(folder.GetText());
    Core::CCharString fileName;
    MakeGlobalModelStateFileName(mGlobalModel->GetName(), path.GetText(), fileName);
    if (fileName.GetLength() == 0)
      return;
    System::CFilePath statePath(folder.GetText());
    statePath.Append(fileName.GetText());
    CGlobalModelAutoLoadSaveUtility* utility = new CGlobalModelAutoLoadSaveUtility(mGlobalModel, statePath.GetText());
    // Handed to the model, not kept here, because the model can outlive this object while other
    // instances use it.
    mGlobalModel->AddOwnedObject(new CoreUtilities::TDestroyAdapter<CGlobalModelAutoLoadSaveUtility>(utility));
  });
  // A failed load took no use. A path left behind would make the destructor drop one anyway,
  // perhaps a use that another instance has taken since.
  if (mGlobalModel == nullptr)
    mGlobalModelPath.Clear(true);
}

void CAudioPluginModel::LoadSharedModel()
{
  if (mSharedModel != nullptr)
    return;
  Core::CCharString path;
  GetSharedModelFilePath(path);
  if (!FileIsThere(path))
    return;
  Run([this, &path]() {
    mSharedModelPath = path;
    mSharedModel = LoadShared(mThread.Get(), path);
    if (mSharedModel == nullptr)
    {
      mSharedModelPath.Clear(true);
      return;
    }
    // Each instance adds its own relays to the one shared model, so a change there reaches all of
    // them.
    mSharedModel->GetStateChangedEvent().AddListener(&mStateRelay);
    mSharedModel->GetMarkedStateChangedEvent().AddListener(&mFlaggedRelay);
  });
}

void CAudioPluginModel::LoadInstanceModel()
{
  if (mModel != nullptr)
    Run([this]() { UnloadInstanceModel(); });
  Core::CCharString path;
  GetModelFilePath(path);
  if (!FileIsThere(path))
    return;
  Run([this, &path]() {
    System::CMessageLoop* loop = mThread.Get();
    const CPluginModelServices services = GetPluginModelServices();
    if (!HasServices(services))
      return;
    AppEngine::ISkinModel* model = services.createSkinModel(loop->GetTimerProvider(), loop);
    if (model == nullptr)
      return;
    mModelPath = path;
    CoreUtilities::CMemMessageLog log;
    services.setMessageLog(model, &log);
    // The loader gets pointers to mConnections, the relays and the other two models, so these must
    // be set up before this call.
    services.loadSkinModel(path.GetText(), model, &mConnections, &log, &mStateRelay, &mFlaggedRelay, mSharedModel,
                           mGlobalModel);
    ResetTimerClients(loop);
    if (HasErrors(log))
    {
      // The relays are added further down, so a rejected model has none to remove here; it only
      // has to drop the local log before it is deleted.
      services.setMessageLog(model, nullptr);
      delete model;
      mModelPath.Clear(true);
      return;
    }
    model->GetMarkedStateChangedEvent().AddListener(&mFlaggedRelay);
    model->GetStateChangedEvent().AddListener(&mStateRelay);
    model->GetEnableChangedEvent().AddListener(&mEnableRelay);
    services.setMessageLog(model, nullptr);
    // Assigned last, so mModel stays null unless loading has fully succeeded.
    mModel = model;
  });
}

// Requires a loaded model and runs on the model thread; callers test mModel first. The relays are
// removed while the model still exists.
void CAudioPluginModel::UnloadInstanceModel()
{
  Core::ICommand* relay = &mStateRelay;
  mModel->GetStateChangedEvent().RemoveListener(relay, false);
  relay = &mEnableRelay;
  mModel->GetEnableChangedEvent().RemoveListener(relay, false);
  relay = &mFlaggedRelay;
  mModel->GetMarkedStateChangedEvent().RemoveListener(relay, false);
  delete mModel;
  mModel = nullptr;
  mModelPath.Clear(true);
}

void CAudioPluginModel::UnloadSharedModel()
{
  if (mSharedModel != nullptr)
  {
    // The model may live on for other instances, so this instance's relays must come off before
    // its use is dropped; afterwards the model may already be deleted.
    Core::ICommand* relay = &mStateRelay;
    mSharedModel->GetStateChangedEvent().RemoveListener(relay, false);
    relay = &mFlaggedRelay;
    mSharedModel->GetMarkedStateChangedEvent().RemoveListener(relay, false);
    mSharedModel = nullptr;
  }
  UnloadShared(mSharedModelPath);
}

// No relays were added to the global model, so giving back the use is enough.
void CAudioPluginModel::UnloadGlobalModel()
{
  mGlobalModel = nullptr;
  UnloadShared(mGlobalModelPath);
}

int CAudioPluginModel::GetSharedUseCount(char const* path)
{
  System::CModelThreadHolder holder;
  int count = 0;
  // Needs a named std::function: a lambda passed straight to CJob would be converted to a
  // temporary that is gone before Invoke runs it.
  std::function<void()> job = [&count, path]() {
    auto found = SharedModels().find(path);
    count = found != SharedModels().end() ? found->second->mUseCount : 0;
  };
  CJob command(job);
  holder.Get()->Invoke(&command, 0);
  return count;
}

// Counts loaded files, not uses: two instances sharing one path add 1 here, while
// GetSharedUseCount gives 2 for that path.
int CAudioPluginModel::GetSharedModelCount()
{
  System::CModelThreadHolder holder;
  int count = 0;
  std::function<void()> job = [&count]() { count = static_cast<int>(SharedModels().size()); };
  CJob command(job);
  holder.Get()->Invoke(&command, 0);
  return count;
}

} // namespace Plugin
} // namespace Audio
} // namespace Corvel
