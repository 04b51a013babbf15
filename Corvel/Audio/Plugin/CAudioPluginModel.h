#pragma once
// CAudioPluginModel: loads "model.model" (per instance), "shared.model" and "global.model" (one per process
// each, kept in a process-wide map with a use count) from the data folder into skin models. Every job
// that touches a skin model runs on the process-wide model thread while the caller waits, so the models
// and the map need no lock. The global model's persistent values are kept in "<name>.xml" (root "Global")
// in the settings folder, rewritten on each change.

#include "Corvel/Audio/Plugin/CGUIConnections.h"
#include "Corvel/Audio/Plugin/IAudioPluginModel.h"
#include "Corvel/Core/CCharString.h"
#include "Corvel/Core/TCommand.h"
#include "Corvel/Serialization/ISerializable.h"
#include "Corvel/System/CMTEventProvider.h"
#include "Corvel/System/CMessageLoopThread.h"

#include <functional>

#include "Corvel/Core/IMessageLog.h"
#include "Corvel/Runtime/INamedObjectsFactory.h"
#include "Corvel/System/IThreadInvoker.h"
#include "Corvel/System/ITimerProvider.h"

namespace Corvel {
namespace Audio {
namespace Plugin {

// What the plug-in model needs of the skin engine and the editor: a new empty skin model on a timer
// provider and invoker, its registration log, and the two model-file loaders. The program that links them
// installs them (GUI/PluginModelServices.h); the shell alone links no skin engine, and without services a
// plug-in runs without its models.
struct CPluginModelServices
{
  AppEngine::ISkinModel* (*createSkinModel)(System::ITimerProvider* timers, System::IThreadInvoker* invoker) = nullptr;
  void (*setMessageLog)(AppEngine::ISkinModel* model, Core::IMessageLog* log) = nullptr;
  bool (*loadSkinModelFile)(char const* path, AppEngine::ISkinModel* model, Core::IMessageLog* log) = nullptr;
  bool (*loadSkinModel)(char const* path, AppEngine::ISkinModel* model, IPluginGUIConnections const* connections,
                        Core::IMessageLog* log, Core::ICommand* relay1, Core::ICommand* relay2,
                        AppEngine::ISkinModel* sharedModel, AppEngine::ISkinModel* globalModel) = nullptr;
  // Optional: a factory handing out the model's named strings to other threads (owned by the caller).
  Runtime::INamedObjectsFactory* (*createNamedObjectsFactory)(AppEngine::ISkinModel* model) = nullptr;
};

// Installs the services for the whole process; call before the first plug-in instance.
void SetPluginModelServices(CPluginModelServices const& services);
CPluginModelServices GetPluginModelServices();

class CAudioPluginModel : public virtual IAudioPluginModel, public virtual Serialization::ISerializable
{
public:
  CAudioPluginModel();
  // Unloads what is loaded and releases the model thread.
  ~CAudioPluginModel() override;
  CAudioPluginModel(CAudioPluginModel const&) = delete;
  CAudioPluginModel& operator=(CAudioPluginModel const&) = delete;

  bool IsEnabled() override;
  Core::IEventProvider& GetEnableChangedEvent() override { return mEnableChangedEvent; }
  void Enable(bool enabled) override;
  AppEngine::ISkinModel* GetModel() override { return mModel; }
  AppEngine::ISkinModel const* GetModel() const override { return mModel; }
  AppEngine::ISkinModel* GetSharedModel() override { return mSharedModel; }
  AppEngine::ISkinModel const* GetSharedModel() const override { return mSharedModel; }
  AppEngine::ISkinModel* GetGlobalModel() override { return mGlobalModel; }
  AppEngine::ISkinModel const* GetGlobalModel() const override { return mGlobalModel; }
  Core::IEventProvider& GetStateChangedEvent() override { return mStateChangedEvent; }
  Core::IEventProvider& GetFlaggedStateChangedEvent() override { return mFlaggedStateChangedEvent; }

  // The instance model's persistent values as one child object (its name, or "model"); always true.
  bool Serialize(Serialization::IWriteDataStream& stream) const override;
  bool DeSerialize(Serialization::IReadDataStream const& stream) override;

  void GetModelFilePath(Core::CCharString& path) const;
  void GetSharedModelFilePath(Core::CCharString& path) const;
  void GetGlobalModelFilePath(Core::CCharString& path) const;
  // The plug-in's preferences: the global model's named strings for other threads (owned by the caller);
  // null without a global model or without the service.
  Runtime::INamedObjectsFactory* CreatePreferencesFactory();

  // Copies connections (null resets); null unloads the three models, otherwise the missing ones load
  // (global, shared, then the instance model, which is always reloaded).
  void SetGUIConnections(IPluginGUIConnections const* connections);

  // The use count of the shared-model map entry for path; 0 when none (runs on the model thread).
  static int GetSharedUseCount(char const* path);
  // The number of entries of the shared-model map.
  static int GetSharedModelCount();

private:
  void Run(std::function<void()> const& job) const;
  void LoadGlobalModel();
  void LoadSharedModel();
  void LoadInstanceModel();
  void UnloadInstanceModel();
  void UnloadSharedModel();
  void UnloadGlobalModel();
  void OnStateChanged() { mStateChangedEvent.Notify(); }
  void OnFlaggedStateChanged() { mFlaggedStateChangedEvent.Notify(); }
  void OnEnableChanged() { mEnableChangedEvent.Notify(); }

  AppEngine::ISkinModel* mModel;
  AppEngine::ISkinModel* mSharedModel;
  AppEngine::ISkinModel* mGlobalModel;
  CGUIConnections mConnections;
  mutable System::CModelThreadHolder mThread;
  Core::CCharString mModelPath;
  Core::CCharString mSharedModelPath;
  Core::CCharString mGlobalModelPath;
  System::CMTEventProvider mStateChangedEvent;
  System::CMTEventProvider mFlaggedStateChangedEvent;
  System::CMTEventProvider mEnableChangedEvent;
  Core::TCommand<CAudioPluginModel> mStateRelay;
  Core::TCommand<CAudioPluginModel> mFlaggedRelay;
  Core::TCommand<CAudioPluginModel> mEnableRelay;
};

// Keeps a skin model's persistent values in an XML file (root "Global", one child object named after the
// model, or the file name without extension when it has none): reads them at construction and writes the
// file each time the model reports a change of its persistent objects.
class CGlobalModelAutoLoadSaveUtility
{
public:
  CGlobalModelAutoLoadSaveUtility(AppEngine::ISkinModel* model, char const* stateFilePath);
  ~CGlobalModelAutoLoadSaveUtility();
  CGlobalModelAutoLoadSaveUtility(CGlobalModelAutoLoadSaveUtility const&) = delete;
  CGlobalModelAutoLoadSaveUtility& operator=(CGlobalModelAutoLoadSaveUtility const&) = delete;
  char const* GetItemName() const { return mItemName.GetText(); }

private:
  void OnChanged();
  void Save();

  AppEngine::ISkinModel* mModel;
  bool mDirty;
  Core::CCharString mStateFilePath;
  Core::CCharString mItemName;
  Core::TCommand<CGlobalModelAutoLoadSaveUtility> mListener;
};

// The state file name of a global model: name (or, when empty, the last component of modelFilePath) reduced
// to one path component, followed by ".xml". Empty when nothing usable remains.
void MakeGlobalModelStateFileName(char const* name, char const* modelFilePath, Core::CCharString& fileName);

} // namespace Plugin
} // namespace Audio
} // namespace Corvel
