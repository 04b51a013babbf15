#pragma once
// ISkinModel: the registry of one skin's (or one model file's) objects. Every object a skin can name is
// registered under a dotted identifier, with derived names (".value_changed", ".min", ".info", ...) that
// come with it; the registry also hands out what model objects need from their surroundings (timer
// provider, thread invoker, script engine, the fallback objects of names that are not registered).
//
// Every Add operation takes (name, object, filter or null, ownership mode) and returns true when every
// registration it attempted succeeded or was filtered out. With ownership mode 1 the model deletes the
// object when it is cleared, whatever the registration gave. Used on the thread that owns the skin.

#include "Corvel/AppEngine/IAppScriptEngine.h"
#include "Corvel/AppEngine/ICollection.h"
#include "Corvel/AppEngine/IObjectsGroup.h"
#include "Corvel/AppEngine/ISkinDynamicObjectsDictionary.h"
#include "Corvel/AppEngine/ISkinModelExposure.h"
#include <memory>

#include "Corvel/Core/CSkinAccount.h"
#include "Corvel/Core/IDestroy.h"
#include "Corvel/Core/IEnable.h"
#include "Corvel/DataModel/IDisconnectAndPause.h"
#include "Corvel/DataModel/IProxyValueUpdate.h"
#include "Corvel/DataModel/Objects/CaptureObjectTypes.h"
#include "Corvel/DataModel/Objects/IAction.h"
#include "Corvel/DataModel/TICaptureObjectProxy.h"
#include "Corvel/Serialization/ISerializable.h"
#include "Corvel/System/IThreadInvoker.h"
#include "Corvel/System/ITimerProvider.h"

namespace Corvel
{
namespace DataModel
{
namespace Objects
{
class CCaptureParam;
} // namespace Objects
} // namespace DataModel

namespace AppEngine
{

class CModelState;

// The object types of the Add families, per kind: plain, wrapper, proxy and timer proxy, writable and
// read-only.
template <class TValue, class TInfo>
struct TSkinModelKind
{
  typedef DataModel::TIConstCaptureObject<TValue, TInfo> ConstObject;
  typedef DataModel::TICaptureObject<TValue, TInfo> Object;
  typedef DataModel::TIConstCaptureObjectWrapper<TValue, TInfo> ConstWrapper;
  typedef DataModel::TICaptureObjectWrapper<TValue, TInfo> Wrapper;
  typedef DataModel::TIConstCaptureObjectProxy<ConstObject> ConstProxy;
  typedef DataModel::TICaptureObjectProxy<ConstObject, Object> Proxy;
  typedef DataModel::TIConstCaptureObjectTimerProxy<ConstObject> ConstTimerProxy;
  typedef DataModel::TICaptureObjectTimerProxy<ConstObject, Object> TimerProxy;
};

typedef TSkinModelKind<double, DataModel::Objects::IConstParamInfo> ParamKind;
typedef TSkinModelKind<Math::IFunction const&, DataModel::Objects::IConstCurveInfo> CurveKind;
typedef TSkinModelKind<char const*, DataModel::Objects::IConstStringInfo> StringKind;
typedef TSkinModelKind<Math::IBinaryFunction const&, DataModel::Objects::IConstSurfaceInfo> SurfaceKind;
typedef TSkinModelKind<DataModel::Objects::IDynamicPropertyValue const&, DataModel::Objects::IConstCustomPropertyInfo>
    PropertyKind;

class ISkinModel : public virtual Serialization::ISerializable, public virtual Core::IEnable
{
public:
  ~ISkinModel() override {}

  virtual char const* GetName() const = 0;
  virtual void SetName(char const* name) = 0;

  virtual DataModel::Objects::ICaptureParam& GetNotFoundParam() = 0;
  virtual DataModel::Objects::ICaptureCurve& GetNotFoundCurve() = 0;
  virtual DataModel::Objects::ICaptureString& GetNotFoundString() = 0;
  virtual DataModel::Objects::ICaptureSurface& GetNotFoundSurface() = 0;
  virtual DataModel::Objects::IConstAction& GetNotFoundAction() = 0;

  virtual System::ITimerProvider* GetTimerProvider() = 0;
  virtual System::IThreadInvoker* GetThreadInvoker() = 0;

  // Returns the previous factory.
  virtual IAppScriptEngineFactory* SetScriptEngineFactory(IAppScriptEngineFactory* factory) = 0;
  // Creates the engine on the first call (null without a factory); a failed creation is retried.
  virtual IAppScriptEngine* GetScriptEngine() = 0;
  virtual IAppScriptEngine* PeekScriptEngine() = 0;
  // The account of the top-level skin the model belongs to (Core::CSkinAccount); null for a model of none.
  virtual std::shared_ptr<Core::CSkinAccount> GetAccount() { return nullptr; }
  // Where the skin's problems after its load go, one line each (the skin's report); null for a model of none.
  virtual Core::IMessageLog* GetRunReportLog() { return nullptr; }

  virtual void SaveState(CModelState& state) const = 0;
  virtual void LoadState(CModelState const& state, bool incremental) = 0;

  virtual bool AddParam(char const* name, DataModel::Objects::CCaptureParam* object, ISkinModelExposure const* filter,
                        int ownershipMode) = 0;
  virtual bool AddParamWrapper(char const* name, ParamKind::Wrapper* object, ISkinModelExposure const* filter,
                               int ownershipMode) = 0;
  virtual bool AddParamProxy(char const* name, ParamKind::Proxy* object, ISkinModelExposure const* filter,
                             int ownershipMode) = 0;
  virtual bool AddParamTimerProxy(char const* name, ParamKind::TimerProxy* object, ISkinModelExposure const* filter,
                                  int ownershipMode) = 0;
  virtual bool AddConstParam(char const* name, ParamKind::ConstObject* object, ISkinModelExposure const* filter,
                             int ownershipMode) = 0;
  virtual bool AddConstParamWrapper(char const* name, ParamKind::ConstWrapper* object, ISkinModelExposure const* filter,
                                    int ownershipMode) = 0;
  virtual bool AddConstParamProxy(char const* name, ParamKind::ConstProxy* object, ISkinModelExposure const* filter,
                                  int ownershipMode) = 0;
  virtual bool AddConstParamTimerProxy(char const* name, ParamKind::ConstTimerProxy* object,
                                       ISkinModelExposure const* filter, int ownershipMode) = 0;

  virtual bool AddCurve(char const* name, CurveKind::Object* object, ISkinModelExposure const* filter,
                        int ownershipMode) = 0;
  virtual bool AddCurveProxy(char const* name, CurveKind::Proxy* object, ISkinModelExposure const* filter,
                             int ownershipMode) = 0;
  virtual bool AddCurveTimerProxy(char const* name, CurveKind::TimerProxy* object, ISkinModelExposure const* filter,
                                  int ownershipMode) = 0;
  virtual bool AddConstCurve(char const* name, CurveKind::ConstObject* object, ISkinModelExposure const* filter,
                             int ownershipMode) = 0;
  virtual bool AddConstCurveWrapper(char const* name, CurveKind::ConstWrapper* object, ISkinModelExposure const* filter,
                                    int ownershipMode) = 0;
  virtual bool AddConstCurveProxy(char const* name, CurveKind::ConstProxy* object, ISkinModelExposure const* filter,
                                  int ownershipMode) = 0;
  virtual bool AddConstCurveTimerProxy(char const* name, CurveKind::ConstTimerProxy* object,
                                       ISkinModelExposure const* filter, int ownershipMode) = 0;

  virtual bool AddString(char const* name, StringKind::Object* object, ISkinModelExposure const* filter,
                         int ownershipMode) = 0;
  virtual bool AddStringWrapper(char const* name, StringKind::Wrapper* object, ISkinModelExposure const* filter,
                                int ownershipMode) = 0;
  virtual bool AddStringProxy(char const* name, StringKind::Proxy* object, ISkinModelExposure const* filter,
                              int ownershipMode) = 0;
  virtual bool AddStringTimerProxy(char const* name, StringKind::TimerProxy* object, ISkinModelExposure const* filter,
                                   int ownershipMode) = 0;
  virtual bool AddConstString(char const* name, StringKind::ConstObject* object, ISkinModelExposure const* filter,
                              int ownershipMode) = 0;
  virtual bool AddConstStringWrapper(char const* name, StringKind::ConstWrapper* object,
                                     ISkinModelExposure const* filter, int ownershipMode) = 0;
  virtual bool AddConstStringProxy(char const* name, StringKind::ConstProxy* object, ISkinModelExposure const* filter,
                                   int ownershipMode) = 0;
  virtual bool AddConstStringTimerProxy(char const* name, StringKind::ConstTimerProxy* object,
                                        ISkinModelExposure const* filter, int ownershipMode) = 0;

  virtual bool AddSurface(char const* name, SurfaceKind::Object* object, ISkinModelExposure const* filter,
                          int ownershipMode) = 0;
  virtual bool AddSurfaceProxy(char const* name, SurfaceKind::Proxy* object, ISkinModelExposure const* filter,
                               int ownershipMode) = 0;
  virtual bool AddSurfaceTimerProxy(char const* name, SurfaceKind::TimerProxy* object, ISkinModelExposure const* filter,
                                    int ownershipMode) = 0;
  virtual bool AddConstSurface(char const* name, SurfaceKind::ConstObject* object, ISkinModelExposure const* filter,
                               int ownershipMode) = 0;
  virtual bool AddConstSurfaceWrapper(char const* name, SurfaceKind::ConstWrapper* object,
                                      ISkinModelExposure const* filter, int ownershipMode) = 0;
  virtual bool AddConstSurfaceProxy(char const* name, SurfaceKind::ConstProxy* object, ISkinModelExposure const* filter,
                                    int ownershipMode) = 0;
  virtual bool AddConstSurfaceTimerProxy(char const* name, SurfaceKind::ConstTimerProxy* object,
                                         ISkinModelExposure const* filter, int ownershipMode) = 0;

  virtual bool AddProperty(char const* name, PropertyKind::Object* object, ISkinModelExposure const* filter,
                           int ownershipMode) = 0;
  virtual bool AddPropertyProxy(char const* name, PropertyKind::Proxy* object, ISkinModelExposure const* filter,
                                int ownershipMode) = 0;
  virtual bool AddPropertyTimerProxy(char const* name, PropertyKind::TimerProxy* object,
                                     ISkinModelExposure const* filter, int ownershipMode) = 0;
  virtual bool AddConstProperty(char const* name, PropertyKind::ConstObject* object, ISkinModelExposure const* filter,
                                int ownershipMode) = 0;
  virtual bool AddConstPropertyProxy(char const* name, PropertyKind::ConstProxy* object,
                                     ISkinModelExposure const* filter, int ownershipMode) = 0;
  virtual bool AddConstPropertyTimerProxy(char const* name, PropertyKind::ConstTimerProxy* object,
                                          ISkinModelExposure const* filter, int ownershipMode) = 0;

  virtual bool AddAction(char const* name, DataModel::Objects::IConstAction* object, ISkinModelExposure const* filter,
                         int ownershipMode) = 0;
  virtual bool AddActionWrapper(char const* name, DataModel::Objects::IConstActionWrapper* object,
                                ISkinModelExposure const* filter, int ownershipMode) = 0;

  virtual bool AddConstCollection(char const* name, DataModel::IConstCollection* object,
                                  ISkinModelExposure const* filter, int ownershipMode) = 0;
  virtual bool AddCollection(char const* name, DataModel::ICollection* object, ISkinModelExposure const* filter,
                             int ownershipMode) = 0;

  // The filter is not consulted; with mode 1 the entry owns the event provider.
  virtual bool AddEvent(char const* name, Core::IEventProvider* event, ISkinModelExposure const* filter,
                        int ownershipMode) = 0;

  virtual bool AddObjectsGroup(char const* name, DataModel::IObjectsGroup* object, ISkinModelExposure const* filter,
                               int ownershipMode) = 0;
  virtual bool AddConstObjectsGroup(char const* name, DataModel::IConstObjectsGroup* object,
                                    ISkinModelExposure const* filter, int ownershipMode) = 0;

  // Paused at once while the model is disabled.
  virtual void AddLink(DataModel::IDisconnectAndPause* link, int ownershipMode) = 0;
  virtual void AddDisconnectable(Core::IDisconnect* object, int ownershipMode) = 0;
  // Removes every entry of object from the disconnectables (the object is not touched).
  virtual void RemoveDisconnectable(Core::IDisconnect* object) = 0;
  // The model owns destroyer and destroys it when cleared.
  virtual void AddOwnedObject(Core::IDestroy* destroyer) = 0;

  virtual ISkinModelExposure& GetReferencedNames() = 0;
  virtual ISkinModelExposure& GetExposedNames() = 0;

  virtual void SetProxiesRunning(bool running) = 0;

  // object null: looked up by name. False when not found or already persistent.
  virtual bool AddPersistentObject(char const* name, Runtime::IDynamicObject* object, bool marked) = 0;
  // object null: looked up by name. True whenever the object was given or found.
  virtual bool ExposeObject(char const* name, Runtime::IDynamicObject* object) = 0;

  virtual IConstSkinDynamicObjectsDictionary const& GetExposedObjects() const = 0;
  virtual ISkinDynamicObjectsDictionary& GetExposedObjects() = 0;
  virtual IConstSkinDynamicObjectsDictionary const& GetPersistentObjects() const = 0;
  virtual ISkinDynamicObjectsDictionary& GetPersistentObjects() = 0;
  virtual IConstSkinDynamicObjectsDictionary const& GetObjects() const = 0;
  virtual ISkinDynamicObjectsDictionary& GetObjects() = 0;

  // Removes name, and every name derived from it, from the model.
  virtual void RemoveObject(char const* name) = 0;

  virtual Core::IEventProvider& GetStateChangedEvent() = 0;
  virtual Core::IEventProvider& GetMarkedStateChangedEvent() = 0;

  // Disables the model and disconnects everything that listens; the dictionaries stay.
  virtual void ReleaseObjects() = 0;
  // Releases, then empties the model; the name, fallbacks, timer provider, invoker and factory stay.
  virtual void Clear() = 0;
};

} // namespace AppEngine
} // namespace Corvel
