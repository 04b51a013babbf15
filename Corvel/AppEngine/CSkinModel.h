#pragma once
// CSkinModel: the registry of one skin's (or one model file's) objects (ISkinModel). Three dictionaries
// (all objects with their derived names, the persistent objects, the exposed objects), two name sets (the
// names the skin refers to, the names it exposes) and four lists: links (paused while the model is
// disabled), disconnectables (disconnected by ReleaseObjects), proxies (refreshed on enable) and owned
// objects (destroyed by Clear, the last registered first, so that derived objects go before the objects
// they watch). Removing a name also removes and destroys the sub-objects derived from it. Used on the
// thread that owns the skin; no locks.

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Corvel/AppEngine/CDynamicObjectsDictionary.h"
#include "Corvel/AppEngine/CSkinModelExposure.h"
#include "Corvel/AppEngine/ISkinModel.h"
#include "Corvel/AppEngine/SkinFileGate.h"
#include "Corvel/Core/CCharString.h"
#include "Corvel/Core/CEventProvider.h"
#include "Corvel/Core/TCommand.h"
#include "Corvel/DataModel/Objects/CAction.h"
#include "Corvel/DataModel/Objects/CCaptureCurve.h"
#include "Corvel/DataModel/Objects/CCaptureParam.h"
#include "Corvel/DataModel/Objects/CCaptureString.h"
#include "Corvel/DataModel/Objects/CCaptureSurface.h"

namespace Corvel
{
namespace Runtime
{
class CDynamicObject;
} // namespace Runtime

namespace AppEngine
{

class CSkinModel : public virtual ISkinModel
{
public:
  CSkinModel(System::ITimerProvider* timerProvider, System::IThreadInvoker* threadInvoker,
             Core::IMessageLog* objectsLog);
  // Releases and clears the model.
  ~CSkinModel() override;

  CSkinModel(CSkinModel const&) = delete;
  CSkinModel& operator=(CSkinModel const&) = delete;

  // Writes the persistent objects as the object item "state".
  bool Serialize(Serialization::IWriteDataStream& stream) const override;
  bool DeSerialize(Serialization::IReadDataStream const& stream) override;

  char const* GetName() const override { return mName.GetText(); }
  void SetName(char const* name) override { mName = name; }

  DataModel::Objects::ICaptureParam& GetNotFoundParam() override { return mNotFoundParam; }
  DataModel::Objects::ICaptureCurve& GetNotFoundCurve() override { return mNotFoundCurve; }
  DataModel::Objects::ICaptureString& GetNotFoundString() override { return mNotFoundString; }
  DataModel::Objects::ICaptureSurface& GetNotFoundSurface() override { return mNotFoundSurface; }
  DataModel::Objects::IConstAction& GetNotFoundAction() override { return mNotFoundAction; }

  System::ITimerProvider* GetTimerProvider() override { return mTimerProvider; }
  System::IThreadInvoker* GetThreadInvoker() override { return mThreadInvoker; }

  IAppScriptEngineFactory* SetScriptEngineFactory(IAppScriptEngineFactory* factory) override;
  IAppScriptEngine* GetScriptEngine() override;
  IAppScriptEngine* PeekScriptEngine() override { return mScriptEngine; }
  std::shared_ptr<Core::CSkinAccount> GetAccount() override { return mAccount; }
  // Shares the account of the skin this model belongs to (its engine, when made, too); null is ignored.
  void SetAccount(std::shared_ptr<Core::CSkinAccount> account);
  // Where the script engine reports runs stopped over their budget when the run brings no log (not owned;
  // null: the model's log). Takes effect for the next engine.
  // The skin's account reports there too.
  void SetRunReportLog(Core::IMessageLog* log)
  {
    mRunReportLog = log;
    mAccount->SetReportLog(GetRunReportLog());
  }
  // Where the skin's run-time problems go: the run report log, else the objects' log.
  Core::IMessageLog* GetRunReportLog() override { return mRunReportLog != nullptr ? mRunReportLog : mObjects.GetLog(); }
  // The paths the user chose in the skin's dialogs and the files the user picked in its file-select menus:
  // the model's own until an enclosing skin shares its record (null is ignored).
  std::shared_ptr<CSkinFileGrants> const& GetFileGrants() const { return mFileGrants; }
  void ShareFileGrants(std::shared_ptr<CSkinFileGrants> const& grants)
  {
    if (grants != nullptr)
      mFileGrants = grants;
  }

  void SaveState(CModelState& state) const override;
  void LoadState(CModelState const& state, bool incremental) override;

  bool AddParam(char const* name, DataModel::Objects::CCaptureParam* object, ISkinModelExposure const* filter,
                int ownershipMode) override;
  bool AddParamWrapper(char const* name, ParamKind::Wrapper* object, ISkinModelExposure const* filter,
                       int ownershipMode) override;
  bool AddParamProxy(char const* name, ParamKind::Proxy* object, ISkinModelExposure const* filter,
                     int ownershipMode) override;
  bool AddParamTimerProxy(char const* name, ParamKind::TimerProxy* object, ISkinModelExposure const* filter,
                          int ownershipMode) override;
  bool AddConstParam(char const* name, ParamKind::ConstObject* object, ISkinModelExposure const* filter,
                     int ownershipMode) override;
  bool AddConstParamWrapper(char const* name, ParamKind::ConstWrapper* object, ISkinModelExposure const* filter,
                            int ownershipMode) override;
  bool AddConstParamProxy(char const* name, ParamKind::ConstProxy* object, ISkinModelExposure const* filter,
                          int ownershipMode) override;
  bool AddConstParamTimerProxy(char const* name, ParamKind::ConstTimerProxy* object, ISkinModelExposure const* filter,
                               int ownershipMode) override;

  bool AddCurve(char const* name, CurveKind::Object* object, ISkinModelExposure const* filter,
                int ownershipMode) override;
  bool AddCurveProxy(char const* name, CurveKind::Proxy* object, ISkinModelExposure const* filter,
                     int ownershipMode) override;
  bool AddCurveTimerProxy(char const* name, CurveKind::TimerProxy* object, ISkinModelExposure const* filter,
                          int ownershipMode) override;
  bool AddConstCurve(char const* name, CurveKind::ConstObject* object, ISkinModelExposure const* filter,
                     int ownershipMode) override;
  bool AddConstCurveWrapper(char const* name, CurveKind::ConstWrapper* object, ISkinModelExposure const* filter,
                            int ownershipMode) override;
  bool AddConstCurveProxy(char const* name, CurveKind::ConstProxy* object, ISkinModelExposure const* filter,
                          int ownershipMode) override;
  bool AddConstCurveTimerProxy(char const* name, CurveKind::ConstTimerProxy* object, ISkinModelExposure const* filter,
                               int ownershipMode) override;

  bool AddString(char const* name, StringKind::Object* object, ISkinModelExposure const* filter,
                 int ownershipMode) override;
  bool AddStringWrapper(char const* name, StringKind::Wrapper* object, ISkinModelExposure const* filter,
                        int ownershipMode) override;
  bool AddStringProxy(char const* name, StringKind::Proxy* object, ISkinModelExposure const* filter,
                      int ownershipMode) override;
  bool AddStringTimerProxy(char const* name, StringKind::TimerProxy* object, ISkinModelExposure const* filter,
                           int ownershipMode) override;
  bool AddConstString(char const* name, StringKind::ConstObject* object, ISkinModelExposure const* filter,
                      int ownershipMode) override;
  bool AddConstStringWrapper(char const* name, StringKind::ConstWrapper* object, ISkinModelExposure const* filter,
                             int ownershipMode) override;
  bool AddConstStringProxy(char const* name, StringKind::ConstProxy* object, ISkinModelExposure const* filter,
                           int ownershipMode) override;
  bool AddConstStringTimerProxy(char const* name, StringKind::ConstTimerProxy* object, ISkinModelExposure const* filter,
                                int ownershipMode) override;

  bool AddSurface(char const* name, SurfaceKind::Object* object, ISkinModelExposure const* filter,
                  int ownershipMode) override;
  bool AddSurfaceProxy(char const* name, SurfaceKind::Proxy* object, ISkinModelExposure const* filter,
                       int ownershipMode) override;
  bool AddSurfaceTimerProxy(char const* name, SurfaceKind::TimerProxy* object, ISkinModelExposure const* filter,
                            int ownershipMode) override;
  bool AddConstSurface(char const* name, SurfaceKind::ConstObject* object, ISkinModelExposure const* filter,
                       int ownershipMode) override;
  bool AddConstSurfaceWrapper(char const* name, SurfaceKind::ConstWrapper* object, ISkinModelExposure const* filter,
                              int ownershipMode) override;
  bool AddConstSurfaceProxy(char const* name, SurfaceKind::ConstProxy* object, ISkinModelExposure const* filter,
                            int ownershipMode) override;
  bool AddConstSurfaceTimerProxy(char const* name, SurfaceKind::ConstTimerProxy* object,
                                 ISkinModelExposure const* filter, int ownershipMode) override;

  bool AddProperty(char const* name, PropertyKind::Object* object, ISkinModelExposure const* filter,
                   int ownershipMode) override;
  bool AddPropertyProxy(char const* name, PropertyKind::Proxy* object, ISkinModelExposure const* filter,
                        int ownershipMode) override;
  bool AddPropertyTimerProxy(char const* name, PropertyKind::TimerProxy* object, ISkinModelExposure const* filter,
                             int ownershipMode) override;
  bool AddConstProperty(char const* name, PropertyKind::ConstObject* object, ISkinModelExposure const* filter,
                        int ownershipMode) override;
  bool AddConstPropertyProxy(char const* name, PropertyKind::ConstProxy* object, ISkinModelExposure const* filter,
                             int ownershipMode) override;
  bool AddConstPropertyTimerProxy(char const* name, PropertyKind::ConstTimerProxy* object,
                                  ISkinModelExposure const* filter, int ownershipMode) override;

  bool AddAction(char const* name, DataModel::Objects::IConstAction* object, ISkinModelExposure const* filter,
                 int ownershipMode) override;
  bool AddActionWrapper(char const* name, DataModel::Objects::IConstActionWrapper* object,
                        ISkinModelExposure const* filter, int ownershipMode) override;

  bool AddConstCollection(char const* name, DataModel::IConstCollection* object, ISkinModelExposure const* filter,
                          int ownershipMode) override;
  bool AddCollection(char const* name, DataModel::ICollection* object, ISkinModelExposure const* filter,
                     int ownershipMode) override;

  bool AddEvent(char const* name, Core::IEventProvider* event, ISkinModelExposure const* filter,
                int ownershipMode) override;

  bool AddObjectsGroup(char const* name, DataModel::IObjectsGroup* object, ISkinModelExposure const* filter,
                       int ownershipMode) override;
  bool AddConstObjectsGroup(char const* name, DataModel::IConstObjectsGroup* object, ISkinModelExposure const* filter,
                            int ownershipMode) override;

  void AddLink(DataModel::IDisconnectAndPause* link, int ownershipMode) override;
  void AddDisconnectable(Core::IDisconnect* object, int ownershipMode) override;
  void RemoveDisconnectable(Core::IDisconnect* object) override;
  void AddOwnedObject(Core::IDestroy* destroyer) override;

  ISkinModelExposure& GetReferencedNames() override { return mReferencedNames; }
  ISkinModelExposure& GetExposedNames() override { return mExposedNames; }

  void SetProxiesRunning(bool running) override;

  bool AddPersistentObject(char const* name, Runtime::IDynamicObject* object, bool marked) override;
  bool ExposeObject(char const* name, Runtime::IDynamicObject* object) override;

  IConstSkinDynamicObjectsDictionary const& GetExposedObjects() const override { return mExposedObjects; }
  ISkinDynamicObjectsDictionary& GetExposedObjects() override { return mExposedObjects; }
  IConstSkinDynamicObjectsDictionary const& GetPersistentObjects() const override { return mPersistentObjects; }
  ISkinDynamicObjectsDictionary& GetPersistentObjects() override { return mPersistentObjects; }
  IConstSkinDynamicObjectsDictionary const& GetObjects() const override { return mObjects; }
  ISkinDynamicObjectsDictionary& GetObjects() override { return mObjects; }

  void RemoveObject(char const* name) override;

  Core::IEventProvider& GetStateChangedEvent() override { return mStateChangedEvent; }
  Core::IEventProvider& GetMarkedStateChangedEvent() override { return mMarkedStateChangedEvent; }

  void ReleaseObjects() override;
  void Clear() override;

  bool IsEnabled() override { return mEnabled; }
  void Enable(bool enabled) override;
  Core::IEventProvider& GetEnableChangedEvent() override { return mEnableChangedEvent; }

  // Sets the log of the objects dictionary (duplicate identifiers); returns the previous one.
  Core::IMessageLog* SetObjectsLog(Core::IMessageLog* log) { return mObjects.SetLog(log); }

  // Registers identifier + ".value_changed" for the object's change event (not owned), unless the filter
  // refuses that name.
  bool AddValueChangedEvent(char const* identifier, Core::IValueChangedEventProvider* object,
                            ISkinModelExposure const* filter);

  // The number of owned objects (destroy adapters) the model holds.
  int GetOwnedObjectsCount() const { return static_cast<int>(mOwnedObjects.size()); }

private:
  enum EListing
  {
    kListNone,
    kListDisconnect,
    kListProxy,
    kListTimerProxy
  };

  // What a registration added beside its main entry: the derived names and the owned helpers (wrappers,
  // multiplexers, length objects) that watch the base object.
  struct SDerived
  {
    std::vector<std::string> mNames;
    std::vector<Core::IDestroy*> mOwned;
  };

  template <class Kind, bool kWritable, class TObject>
  bool AddValue(char const* name, TObject* object, ISkinModelExposure const* filter, int ownershipMode,
                EListing listing);
  template <class TObject>
  bool AddSimple(char const* name, TObject* object, Runtime::CDynamicObject* entry, ISkinModelExposure const* filter,
                 int ownershipMode, Core::IDestroy* adapter, Core::IDisconnect* disconnect,
                 Core::IValueChangedEventProvider* events);
  bool AddInfoName(char const* name, char const* suffix, DataModel::Objects::IConstParamInfo const& info,
                   ISkinModelExposure const* filter);
  bool AddInfoNames(char const* name, DataModel::Objects::IConstParamInfo const& info,
                    ISkinModelExposure const* filter);
  bool AddInfoNames(char const* name, DataModel::Objects::IConstCurveInfo const& info,
                    ISkinModelExposure const* filter);
  bool AddInfoNames(char const* name, DataModel::Objects::IConstSurfaceInfo const& info,
                    ISkinModelExposure const* filter);
  bool AddInfoNames(char const* name, DataModel::Objects::IConstStringInfo const& info,
                    ISkinModelExposure const* filter);
  bool AddInfoNames(char const* name, DataModel::Objects::IConstCustomPropertyInfo const& info,
                    ISkinModelExposure const* filter);

  // Derived value objects per kind (after the main entry and the informational names).
  bool AddDerived(char const* name, DataModel::Objects::CCaptureParam* object, ISkinModelExposure const* filter);
  bool AddDerived(char const* name, ParamKind::ConstObject* object, ISkinModelExposure const* filter);
  bool AddDerived(char const* name, StringKind::ConstObject* object, ISkinModelExposure const* filter);
  bool AddDerived(char const* name, CurveKind::ConstObject* object, ISkinModelExposure const* filter);
  bool AddDerived(char const* name, SurfaceKind::ConstObject* object, ISkinModelExposure const* filter);
  bool AddDerived(char const* name, PropertyKind::ConstObject* object, ISkinModelExposure const* filter);
  bool AddCapturing(char const* name, Core::IConstCapture* object, ISkinModelExposure const* filter);

  // Files one derived sub-object: on failure its helpers are destroyed; else they join the owned list
  // (support first, so that the wrapper goes before it) and its ".value_changed" is registered.
  bool FileSubObject(std::string const& fullName, Runtime::CDynamicObject* entry, Core::IDestroy* wrapper,
                     Core::IDestroy* support, Core::IValueChangedEventProvider* events,
                     ISkinModelExposure const* filter);
  // FileSubObject for a value wrapper of Kind (writable or read-only), filed under its value entry.
  template <class Kind, bool kWritable, class TWrapper>
  bool FileValueWrapper(std::string const& fullName, TWrapper* wrapper, Core::IDestroy* support,
                        ISkinModelExposure const* filter);
  void RecordDerivedName(std::string const& name);
  void AddOwnedDerived(Core::IDestroy* destroyer);
  // Removes name from the three dictionaries, detaching the persistence notifiers first.
  void RemoveEntry(char const* name);
  void DestroyOwned(Core::IDestroy* destroyer);

  static Core::IEventProvider* FindChangeEvent(Runtime::IDynamicObject* object);
  void OnStateChanged();
  void OnMarkedStateChanged();

  // Lists a proxy or a disconnectable registered under name, so that removing the name unlists it.
  void ListProxy(char const* name, DataModel::IProxyValueUpdate* proxy);
  void ListDisconnectable(char const* name, Core::IDisconnect* object);
  struct SListed
  {
    std::vector<DataModel::IProxyValueUpdate*> mProxies;
    std::vector<Core::IDisconnect*> mDisconnectables;
  };

  std::vector<DataModel::IDisconnectAndPause*> mLinks;
  std::vector<Core::IDisconnect*> mDisconnectables;
  std::vector<DataModel::IProxyValueUpdate*> mProxies;
  std::vector<Core::IDestroy*> mOwnedObjects;
  DataModel::Objects::CCaptureParam mNotFoundParam;
  DataModel::Objects::CCaptureCurve mNotFoundCurve;
  DataModel::Objects::CCaptureSurface mNotFoundSurface;
  DataModel::Objects::CCaptureString mNotFoundString;
  DataModel::Objects::CAction mNotFoundAction;
  System::ITimerProvider* mTimerProvider;
  System::IThreadInvoker* mThreadInvoker;
  CDynamicObjectsDictionary mPersistentObjects;
  CDynamicObjectsDictionary mExposedObjects;
  CDynamicObjectsDictionary mObjects;
  Core::CCharString mName;
  Core::CEventProvider mMarkedStateChangedEvent;
  Core::CEventProvider mStateChangedEvent;
  Core::CEventProvider mEnableChangedEvent;
  Core::TCommand<CSkinModel> mStateChangedNotifier;
  Core::TCommand<CSkinModel> mMarkedStateNotifier;
  bool mEnabled;
  CSkinModelExposure mReferencedNames;
  CSkinModelExposure mExposedNames;
  IAppScriptEngineFactory* mScriptEngineFactory;
  IAppScriptEngine* mScriptEngine;
  Core::IMessageLog* mRunReportLog;
  std::shared_ptr<CSkinFileGrants> mFileGrants = std::make_shared<CSkinFileGrants>();
  std::shared_ptr<Core::CSkinAccount> mAccount = std::make_shared<Core::CSkinAccount>();
  // Derived names and helpers per base identifier, and the record the running registration fills.
  std::map<std::string, SDerived> mDerived;
  SDerived* mCurrentDerived;
  // What each name put into the proxy and disconnect lists.
  std::map<std::string, SListed> mListed;
};

} // namespace AppEngine
} // namespace Corvel
