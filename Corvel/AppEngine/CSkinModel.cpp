/*
 * Registers a skin's objects under names and looks after them until they are removed. The typed
 * Add methods go through AddValue, AddAction or AddSimple, which file an entry in mObjects, add
 * derived names such as ".running" or ".value_changed", and list the object for disconnecting or
 * proxy updates. While they run, mCurrentDerived points at the record that collects derived names
 * and helpers, so that RemoveObject can take them down with their parent. Persistent objects
 * supply the saved state and report changes through two events. Enable resumes or pauses the
 * links; Clear first calls ReleaseObjects to cut connections, then destroys what the model owns.
 */
#include "Corvel/AppEngine/CSkinModel.h"

#include <algorithm>
#include <cfloat>
#include <type_traits>
#include <utility>

#include "Corvel/AppEngine/CStringLength.h"
#include "Corvel/AppEngine/ModelObjectQuery.h"
#include "Corvel/Core/IRefreshTime.h"
#include "Corvel/System/UserGesture.h"
#include "Corvel/CoreUtilities/CEventProviderMux.h"
#include "Corvel/CoreUtilities/TDestroyAdapter.h"
#include "Corvel/DataModel/Bindings/TCaptureValueWrapper.h"
#include "Corvel/Runtime/CDynamicObject.h"
#include "Corvel/Serialization/ModelState/CModelState.h"

namespace Corvel
{
namespace AppEngine
{

using DataModel::Objects::CCaptureParam;
using DataModel::Objects::CParamInfo;
using DataModel::Objects::CStringInfo;
using DataModel::Objects::IConstAction;
using DataModel::Objects::IConstParamInfo;
using DataModel::Objects::IConstStringInfo;

namespace
{

// The sub-object wrappers. Writable parameter infos are bound through CParamInfo, whose getters and
// setters are members of one class.
typedef DataModel::TCaptureValueWrapper<CParamInfo, IConstParamInfo, CParamInfo, double, double> CInfoNumberWrapper;
// The unit and name of a parameter are read from and written to CParamInfo, but the wrapper is
// itself a string object, so it describes itself with a CStringInfo.
typedef DataModel::TCaptureValueWrapper<CParamInfo, IConstStringInfo, CStringInfo, char const*, char const*>
    CInfoTextWrapper;
// Read-only counterpart for default, min and max; its source is the info interface, so it also
// serves parameters that are not a CCaptureParam.
typedef DataModel::TConstCaptureValueWrapper<IConstParamInfo, IConstParamInfo, CParamInfo, double>
    CConstInfoNumberWrapper;
typedef DataModel::TConstCaptureValueWrapper<IConstParamInfo, IConstStringInfo, CStringInfo, char const*>
    CConstUnitWrapper;
// Reads the name through IConstObjectInfo, the base that parameter and action infos share, so one
// wrapper type serves the ".name" of both.
typedef DataModel::TConstCaptureValueWrapper<DataModel::IConstObjectInfo, IConstStringInfo, CStringInfo, char const*>
    CConstNameWrapper;
// The bool of an action's execution state is published as a parameter, which is why it carries a
// CParamInfo.
typedef DataModel::TConstCaptureValueWrapper<IConstAction, IConstParamInfo, CParamInfo, bool> CRunningWrapper;
typedef DataModel::TConstCaptureValueWrapper<Core::IConstCapture, IConstParamInfo, CParamInfo, bool> CCapturingWrapper;
typedef DataModel::TConstCaptureValueWrapper<CStringLength, IConstParamInfo, CParamInfo, int> CLengthWrapper;

// A null filter accepts every name. Each derived name is asked about separately, so a filter can
// refuse "gain" and still accept "gain.min".
bool Accepts(ISkinModelExposure const* filter, char const* name)
{
  return filter == nullptr || filter->HasName(name);
}

// Turns a null name into an empty string, because building a std::string from a null pointer is
// undefined behaviour. The labels of derived objects are appended to the result.
std::string InfoName(DataModel::IConstObjectInfo const& info)
{
  char const* const name = info.GetName();
  return name != nullptr ? name : "";
}

// Two ownerships meet here: the entry always owns the small TInterfaceMember, while mode says
// whether that member owns the object behind it. By default the object is only borrowed.
template <class T>
void AddInterface(Runtime::CDynamicObject& entry, T* object, int mode = Core::TOwnership<T>::kBorrowed)
{
  entry.AddMember(new Core::TOwnership<Runtime::IDynamicObject>(new TInterfaceMember<T>(object, mode),
                                                                Core::TOwnership<Runtime::IDynamicObject>::kOwned),
                  Runtime::TInterfaceIdentity<T>::GetInterfaceID());
}

// The entry of a value object: its read-only interface and change event, the writable interface when
// writable, the refresh period of objects that run on a timer.
template <class Kind, bool kWritable, class TObject>
Runtime::CDynamicObject* MakeValueEntry(TObject* object)
{
  // Four is the most interfaces the lines below can add: read-only, change event, writable and
  // refresh time. A read-only object without a refresh time gets just two.
  Runtime::CDynamicObject* const entry = new Runtime::CDynamicObject(4);
  AddInterface<typename Kind::ConstObject>(*entry, object);
  AddInterface<Core::IValueChangedEventProvider>(*entry, object);
  // Only writable registrations publish the Object interface, so a lookup through a read-only
  // entry cannot reach the setters even when the object has them.
  if constexpr (kWritable)
    AddInterface<typename Kind::Object>(*entry, object);
  // When the static type already derives from IRefreshTime the conversion is settled at compile
  // time; otherwise the object is asked at run time, so an implementation that adds the interface
  // is still found.
  if constexpr (std::is_base_of<Core::IRefreshTime, TObject>::value)
    AddInterface<Core::IRefreshTime>(*entry, object);
  else if (Core::IRefreshTime* const timed = dynamic_cast<Core::IRefreshTime*>(object))
    AddInterface<Core::IRefreshTime>(*entry, timed);
  return entry;
}

Runtime::CDynamicObject* MakeInfoEntry(IConstParamInfo const& info)
{
  // The info is borrowed from the object that holds it, so this entry must be removed before that
  // object is destroyed.
  Runtime::CDynamicObject* const entry = new Runtime::CDynamicObject(1);
  AddInterface<IConstParamInfo>(*entry, const_cast<IConstParamInfo*>(&info));
  return entry;
}

// Describes a yes/no value as a number from 0 to 1 with default 0; used for ".capturing" and
// ".running".
CParamInfo BooleanInfo(std::string const& name)
{
  return CParamInfo(DataModel::Objects::kParamTypeBoolean, name.c_str(), nullptr, nullptr, nullptr, nullptr, 0.0, 1.0,
                    0.0);
}

// Wraps an object of any type in an IDestroy, so that mOwnedObjects can hold unrelated types in
// one list and destroy them in a fixed order.
template <class T>
Core::IDestroy* Owning(T* object)
{
  return new CoreUtilities::TDestroyAdapter<T>(object);
}

} // namespace

CSkinModel::CSkinModel(System::ITimerProvider* timerProvider, System::IThreadInvoker* threadInvoker,
                       Core::IMessageLog* objectsLog)
    : mTimerProvider(timerProvider),
      mThreadInvoker(threadInvoker),
      mPersistentObjects(nullptr),
      mExposedObjects(nullptr),
      mObjects(objectsLog),
      mStateChangedNotifier(this, &CSkinModel::OnStateChanged),
      mMarkedStateNotifier(this, &CSkinModel::OnMarkedStateChanged),
      mEnabled(false),
      mScriptEngineFactory(nullptr),
      mScriptEngine(nullptr),
      mRunReportLog(nullptr),
      mCurrentDerived(nullptr)
{
  // mAccount is dereferenced without a check, so it must already hold an account at this point;
  // SetAccount keeps it that way by ignoring null.
  mAccount->SetReportLog(mObjects.GetLog());
  // This one info with "?" as name and unit and an empty range of 0 to 0 is the template for the
  // parameter and for each axis of the curve and surface placeholders.
  CParamInfo notFound(DataModel::Objects::kParamTypeReal, "", "", "", nullptr, nullptr, 0.0, 0.0, 0.0);
  notFound.SetUnit("?");
  notFound.SetName("?");

  // The template is copied first and the comment set afterwards, so that the copy cannot replace
  // the specific text.
  mNotFoundParam.GetParamInfo().CopyFrom(notFound);
  mNotFoundParam.GetParamInfo().SetComment("Parameter not found");
  mNotFoundParam.SetValue(0.0);

  mNotFoundCurve.GetCurveInfo().SetName("?");
  mNotFoundCurve.GetCurveInfo().SetComment("Curve not found");
  mNotFoundCurve.GetCurveInfo().SetXInfo(notFound);
  mNotFoundCurve.GetCurveInfo().SetYInfo(notFound);

  mNotFoundSurface.GetSurfaceInfo().SetName("?");
  mNotFoundSurface.GetSurfaceInfo().SetComment("Surface not found");
  mNotFoundSurface.GetSurfaceInfo().SetXInfo(notFound);
  mNotFoundSurface.GetSurfaceInfo().SetYInfo(notFound);
  mNotFoundSurface.GetSurfaceInfo().SetZInfo(notFound);

  mNotFoundString.GetStringInfo().SetName("?");
  mNotFoundString.GetStringInfo().SetComment("String not found");
  mNotFoundString.SetValue("?");

  mNotFoundAction.GetActionInfo().SetName("?");
  mNotFoundAction.GetActionInfo().SetComment("Action not found");
}

CSkinModel::~CSkinModel()
{
  // Connections are cut while all registered entries still exist. Clear calls ReleaseObjects once
  // more, which then finds the model disabled and its lists empty.
  ReleaseObjects();
  Clear();
}

// ---- state -------------------------------------------------------------------------------------------

namespace
{

// Reads the model state item, reporting a damaged one to the log, and tells whether the stream reached it.
class CStateReader : public virtual Serialization::IDeSerialize
{
public:
  // Keeps a reference to the caller's state and the log pointer without owning them, so the reader
  // must not outlive either.
  CStateReader(CModelState& state, Core::IMessageLog* log) : mState(state), mLog(log) {}
  bool DeSerialize(Serialization::IReadDataStream const& stream) override
  {
    // Set before the read is tried, so that DeSerialize can tell a missing item (not reached) from
    // a damaged one (reached, but the read failed).
    mReached = true;
    return mState.DeSerialize(stream, mLog);
  }
  bool IsReached() const { return mReached; }

private:
  CModelState& mState;
  Core::IMessageLog* mLog;
  bool mReached = false;
};

} // namespace

// Only objects registered with AddPersistentObject take part. The values are captured into a
// temporary state, which is written as the single item "state".
bool CSkinModel::Serialize(Serialization::IWriteDataStream& stream) const
{
  CModelState state;
  SaveState(state);
  return stream.WriteObject("state", state);
}

// Returns true only when the item was read. A damaged item changes nothing; a missing item in a
// full load still applies an empty state, and in an incremental load it applies the current values
// again, both with the result false.
bool CSkinModel::DeSerialize(Serialization::IReadDataStream const& stream)
{
  bool const incremental = stream.IsIncremental();
  CModelState state;
  // An incremental stream may carry only some of the values, so the state starts from the current
  // ones and the read replaces what it finds.
  if (incremental)
    SaveState(state);
  CStateReader reader(state, mObjects.GetLog());
  bool const read = stream.ReadObject("state", reader);
  if (!read && reader.IsReached())
  {
    // A "state" item that cannot be read is refused: the model keeps its values.
    return false;
  }
  // Nothing was read in a full load, so the state is emptied before it is applied and no partial
  // content can reach the objects.
  if (!read && !incremental)
    state.Clear();
  LoadState(state, incremental);
  return read;
}

void CSkinModel::SaveState(CModelState& state) const
{
  state.Capture(mPersistentObjects);
}

// Applies a state to the persistent objects. An enabled model is disabled meanwhile, so the links
// are paused while values change one by one, and enabling it again refreshes the proxies before
// the links resume.
void CSkinModel::LoadState(CModelState const& state, bool incremental)
{
  System::CNoUserGestureScope noGesture;  // what a state load sets is no user's input
  // A disabled model already has its links paused and must stay disabled, so the state is applied
  // without touching the enabled flag or raising its event.
  if (!mEnabled)
  {
    state.Apply(mPersistentObjects, incremental);
    return;
  }
  // Listeners of the enable event are notified twice by a load into an enabled model, once for
  // each of the two Enable calls.
  Enable(false);
  state.Apply(mPersistentObjects, incremental);
  Enable(true);
}

// ---- script engine -----------------------------------------------------------------------------------

IAppScriptEngineFactory* CSkinModel::SetScriptEngineFactory(IAppScriptEngineFactory* factory)
{
  // Hands back the previous factory, so a caller can restore it later. An engine that was already
  // created stays in use; the new factory matters only for the next creation.
  IAppScriptEngineFactory* const previous = mScriptEngineFactory;
  mScriptEngineFactory = factory;
  return previous;
}

// Replaces the shared account and passes it on to an engine that already exists; an engine created
// later receives it in GetScriptEngine.
void CSkinModel::SetAccount(std::shared_ptr<Core::CSkinAccount> account)
{
  if (account == nullptr)
    return;
  mAccount = std::move(account);
  if (mScriptEngine != nullptr)
    mScriptEngine->SetAccount(mAccount);
}

// Creates the engine on first use. Without a factory the result is null, and when Create returns
// null nothing is stored, so the next call tries again.
IAppScriptEngine* CSkinModel::GetScriptEngine()
{
  if (mScriptEngine != nullptr)
    return mScriptEngine;
  if (mScriptEngineFactory == nullptr)
    return nullptr;
  mScriptEngine = mScriptEngineFactory->Create();
  if (mScriptEngine != nullptr)
  {
    // The run report log wins when one is set; otherwise the engine reports to the log of the
    // objects dictionary.
    mScriptEngine->SetRunReportLog(mRunReportLog != nullptr ? mRunReportLog : mObjects.GetLog());
    mScriptEngine->SetAccount(mAccount);
    // The model owns the engine from here on: ReleaseObjects disconnects it, and Clear destroys it
    // and then resets mScriptEngine so that a later call creates a new one.
    AddDisconnectable(mScriptEngine, 1);
  }
  return mScriptEngine;
}

// ---- registration --------------------------------------------------------------------------------------

template <class Kind, bool kWritable, class TObject>
bool CSkinModel::AddValue(char const* name, TObject* object, ISkinModelExposure const* filter, int ownershipMode,
                          EListing listing)
{
  // Common path of all value registrations. With ownershipMode 1 the model takes any non-null
  // object, even when the result is false, so the caller must not delete it after a failure. A
  // false result also undoes nothing: names filed before the failure stay until RemoveObject or
  // Clear.
  if (object == nullptr)
    return false;
  if (name == nullptr)
  {
    // Without a name nothing can be filed, but an owned object still joins the owned list and is
    // destroyed by Clear.
    if (ownershipMode == 1)
      AddOwnedObject(Owning(object));
    return false;
  }
  // A name refused by the filter is no failure. The main entry is skipped, yet the derived names
  // are still tried, each against the filter.
  bool const accepted = Accepts(filter, name);
  bool const mainOk = !accepted || mObjects.AddObject(name, MakeValueEntry<Kind, kWritable>(object), 1);
  // The record is made even when only derived names may be filed, so that RemoveObject with the
  // main name finds and removes them too.
  SDerived* record = nullptr;
  if (mainOk)
    record = &mDerived[name];
  // The previous record is saved and restored at the end, so a registration made within another
  // one collects into its own record and then hands back the outer one.
  SDerived* const previous = mCurrentDerived;
  mCurrentDerived = record;

  bool const infoOk = mainOk && AddInfoNames(name, object->GetInfo(), filter);
  // The base object joins the owned list before anything derived from it, so that it is destroyed last.
  if (ownershipMode == 1)
    AddOwnedObject(Owning(object));
  // Timer proxies are listed here, before the derived names are tried, so a failure there does not
  // take them off the list. Plain proxies and wrappers are listed further down and only after full
  // success.
  if constexpr (std::is_base_of<DataModel::IProxyValueUpdate, TObject>::value)
  {
    if (listing == kListTimerProxy && accepted && mainOk && infoOk)
      ListProxy(name, object);
  }
  bool result = false;
  if (mainOk && infoOk)
  {
    // The value_changed name is added even when AddDerived failed, because the call stands left of
    // the && and is not skipped by a false result.
    result = AddDerived(name, object, filter);
    result = AddValueChangedEvent(name, object, filter) && result;
    if (result && accepted)
    {
      if constexpr (std::is_base_of<Core::IDisconnect, TObject>::value)
      {
        if (listing == kListDisconnect)
          ListDisconnectable(name, object);
      }
      if constexpr (std::is_base_of<DataModel::IProxyValueUpdate, TObject>::value)
      {
        if (listing == kListProxy)
          ListProxy(name, object);
      }
    }
  }
  // Reached on success and failure alike; a record left in place would collect the names of the
  // next, unrelated registration.
  mCurrentDerived = previous;
  return result;
}

// Files the object's own info under name plus suffix, for example "gain" and ".info" as
// "gain.info". A name refused by the filter counts as success, and only a name that was really
// filed is recorded for removal.
bool CSkinModel::AddInfoName(char const* name, char const* suffix, IConstParamInfo const& info,
                             ISkinModelExposure const* filter)
{
  std::string const full = std::string(name) + suffix;
  if (!Accepts(filter, full.c_str()))
    return true;
  if (!mObjects.AddObject(full.c_str(), MakeInfoEntry(info), 1))
    return false;
  RecordDerivedName(full);
  return true;
}

bool CSkinModel::AddInfoNames(char const* name, IConstParamInfo const& info, ISkinModelExposure const* filter)
{
  return AddInfoName(name, ".info", info, filter);
}

// A curve has no single info of its own to publish; each axis gets a name, so "map" yields
// "map.x_info" and "map.y_info". The second is not tried when the first fails.
bool CSkinModel::AddInfoNames(char const* name, DataModel::Objects::IConstCurveInfo const& info,
                              ISkinModelExposure const* filter)
{
  return AddInfoName(name, ".x_info", info.GetXInfo(), filter) && AddInfoName(name, ".y_info", info.GetYInfo(), filter);
}

bool CSkinModel::AddInfoNames(char const* name, DataModel::Objects::IConstSurfaceInfo const& info,
                              ISkinModelExposure const* filter)
{
  return AddInfoName(name, ".x_info", info.GetXInfo(), filter) &&
         AddInfoName(name, ".y_info", info.GetYInfo(), filter) && AddInfoName(name, ".z_info", info.GetZInfo(), filter);
}

// Strings and custom properties publish no info name. The overloads exist so that AddValue can
// make the same call for each kind.
bool CSkinModel::AddInfoNames(char const*, IConstStringInfo const&, ISkinModelExposure const*)
{
  return true;
}

bool CSkinModel::AddInfoNames(char const*, DataModel::Objects::IConstCustomPropertyInfo const&,
                              ISkinModelExposure const*)
{
  return true;
}

// Without a current record the name is simply not collected, as for a call made outside AddValue,
// AddAction or AddSimple.
void CSkinModel::RecordDerivedName(std::string const& name)
{
  if (mCurrentDerived != nullptr)
    mCurrentDerived->mNames.push_back(name);
}

// Puts the helper in two lists: mOwnedObjects, from which Clear destroys it, and the current
// record, from which RemoveObject destroys it early. DestroyOwned takes it off the first list, so
// it is deleted once.
void CSkinModel::AddOwnedDerived(Core::IDestroy* destroyer)
{
  AddOwnedObject(destroyer);
  if (mCurrentDerived != nullptr)
    mCurrentDerived->mOwned.push_back(destroyer);
}

// Files one derived object and takes over its helpers. wrapper is the derived object itself;
// support is an optional object the wrapper reads or listens to. Both are deleted here if the name
// cannot be filed, otherwise the model owns them.
bool CSkinModel::FileSubObject(std::string const& fullName, Runtime::CDynamicObject* entry, Core::IDestroy* wrapper,
                               Core::IDestroy* support, Core::IValueChangedEventProvider* events,
                               ISkinModelExposure const* filter)
{
  if (!mObjects.AddObject(fullName.c_str(), entry, 1))
  {
    // The wrapper goes before its support, since it refers to it.
    delete wrapper;
    delete support;
    return false;
  }
  RecordDerivedName(fullName);
  // The support is registered first because owned objects are destroyed last to first; the wrapper
  // is then gone before the thing it depends on.
  if (support != nullptr)
    AddOwnedDerived(support);
  AddOwnedDerived(wrapper);
  // The derived object gets a change event of its own, so "gain.min" also yields
  // "gain.min.value_changed".
  return AddValueChangedEvent(fullName.c_str(), events, filter);
}

template <class Kind, bool kWritable, class TWrapper>
bool CSkinModel::FileValueWrapper(std::string const& fullName, TWrapper* wrapper, Core::IDestroy* support,
                                  ISkinModelExposure const* filter)
{
  using Stored = std::conditional_t<kWritable, typename Kind::Wrapper, typename Kind::ConstWrapper>;
  // The concrete wrapper is passed on as the interface type of its kind, so the entry is built
  // from that interface and the object is destroyed through it.
  return FileSubObject(fullName, MakeValueEntry<Kind, kWritable>(static_cast<Stored*>(wrapper)),
                       Owning<Stored>(wrapper), support, wrapper, filter);
}

// Publishes whether the object is captured as a read-only 0 or 1 named, for example,
// "gain.capturing".
bool CSkinModel::AddCapturing(char const* name, Core::IConstCapture* object, ISkinModelExposure const* filter)
{
  std::string const full = std::string(name) + ".capturing";
  if (!Accepts(filter, full.c_str()))
    return true;
  CParamInfo const prepared = BooleanInfo(std::string(name) + " Capturing");
  // The state changes at both the begin and the end of a capture, so the two events are joined
  // into one change event. The wrapper uses the multiplexer, which is therefore passed along as
  // its support.
  CoreUtilities::CEventProviderMux* const mux =
      new CoreUtilities::CEventProviderMux(object->GetBeginCaptureEvent(), object->GetEndCaptureEvent());
  CCapturingWrapper* const wrapper = new CCapturingWrapper(object, &Core::IConstCapture::IsCaptured, mux);
  wrapper->GetInfoObject().CopyFrom(prepared);
  return FileValueWrapper<ParamKind, false>(full, wrapper, Owning(mux), filter);
}

// Derived objects of a parameter whose info can be edited: default, min, max, unit and name are
// writable and act directly on the parameter's own info. One failure does not stop the others; it
// only makes the result false.
bool CSkinModel::AddDerived(char const* name, CCaptureParam* object, ISkinModelExposure const* filter)
{
  CParamInfo& info = object->GetParamInfo();
  // One event covers the whole info, so a change to any of its fields notifies all the wrappers
  // made here.
  Core::IEventProvider* const changed = &info.GetChangedEvent();
  std::string const base(name);
  bool result = true;

  struct SNumber
  {
    char const* mSuffix;
    char const* mLabel;
    double (CParamInfo::*mGetter)() const;
    void (CParamInfo::*mSetter)(double);
  };
  // Each row pairs a name suffix and a label with the getter and setter to bind, so a further
  // numeric field needs only a row.
  static const SNumber kNumbers[] = {{".default", " Default", &CParamInfo::GetDefault, &CParamInfo::SetDefault},
                                     {".min", " Min", &CParamInfo::GetMin, &CParamInfo::SetMin},
                                     {".max", " Max", &CParamInfo::GetMax, &CParamInfo::SetMax}};
  for (SNumber const& number : kNumbers)
  {
    std::string const full = base + number.mSuffix;
    if (!Accepts(filter, full.c_str()))
      continue;
    // The copy keeps the parameter's other details, but its range is opened up: for a parameter of
    // 0 to 10, "gain.max" gets the default 10 and may itself be set to 20, which the copied range
    // would not cover.
    CParamInfo prepared(info);
    prepared.SetName((InfoName(info) + number.mLabel).c_str());
    prepared.SetMin(-DBL_MAX);
    prepared.SetMax(DBL_MAX);
    prepared.SetDefault((info.*number.mGetter)());
    CInfoNumberWrapper* const wrapper =
        new CInfoNumberWrapper(&info, number.mGetter, number.mSetter, nullptr, nullptr, changed);
    wrapper->GetInfoObject().CopyFrom(prepared);
    result = FileValueWrapper<ParamKind, true>(full, wrapper, nullptr, filter) && result;
  }

  struct SText
  {
    char const* mSuffix;
    char const* mLabel;
    char const* (CParamInfo::*mGetter)() const;
    void (CParamInfo::*mSetter)(char const*);
  };
  static const SText kTexts[] = {{".unit", " Unit", &CParamInfo::GetUnit, &CParamInfo::SetUnit},
                                 {".name", " Name", &CParamInfo::GetName, &CParamInfo::SetName}};
  for (SText const& text : kTexts)
  {
    std::string const full = base + text.mSuffix;
    if (!Accepts(filter, full.c_str()))
      continue;
    CStringInfo prepared;
    prepared.SetName((InfoName(info) + text.mLabel).c_str());
    // The text at registration time becomes the default value of the derived string, with null
    // turned into an empty string.
    char const* const current = (info.*text.mGetter)();
    prepared.SetDefaultValue(current != nullptr ? current : "");
    CInfoTextWrapper* const wrapper =
        new CInfoTextWrapper(&info, text.mGetter, text.mSetter, nullptr, nullptr, changed);
    wrapper->GetInfoObject().CopyFrom(static_cast<IConstStringInfo const&>(prepared));
    result = FileValueWrapper<StringKind, true>(full, wrapper, nullptr, filter) && result;
  }
  // AddCapturing is called first in the expression, so it runs even if one of the names above
  // failed.
  return AddCapturing(name, object, filter) && result;
}

// Read-only version for parameters known only by their const interface: the same suffixes, but no
// setters are bound.
bool CSkinModel::AddDerived(char const* name, ParamKind::ConstObject* object, ISkinModelExposure const* filter)
{
  IConstParamInfo const& info = object->GetInfo();
  // The wrapper template takes a non-const source pointer. Only const getters are bound to it, so
  // the info is not modified through the cast.
  IConstParamInfo* const source = const_cast<IConstParamInfo*>(&info);
  Core::IEventProvider* const changed = &info.GetChangedEvent();
  std::string const base(name);
  bool result = true;

  struct SNumber
  {
    char const* mSuffix;
    char const* mLabel;
    double (IConstParamInfo::*mGetter)() const;
  };
  static const SNumber kNumbers[] = {{".default", " Default", &IConstParamInfo::GetDefault},
                                     {".min", " Min", &IConstParamInfo::GetMin},
                                     {".max", " Max", &IConstParamInfo::GetMax}};
  // The index matters here: row 0 is the default, row 1 the minimum and row 2 the maximum, and the
  // range adjustments below rely on that order.
  for (int i = 0; i < 3; ++i)
  {
    SNumber const& number = kNumbers[i];
    std::string const full = base + number.mSuffix;
    if (!Accepts(filter, full.c_str()))
      continue;
    CParamInfo prepared(info);
    prepared.SetName((InfoName(info) + number.mLabel).c_str());
    // A limit that cannot be set gets a range of just its present value. For a parameter of 0 to
    // 10, ".min" is described as 0 to 0 with default 0 and ".max" as 10 to 10 with default 10,
    // while ".default" keeps 0 to 10.
    if (i == 1)
    {
      prepared.SetMax(info.GetMin());
      prepared.SetDefault(info.GetMin());
    }
    else if (i == 2)
    {
      prepared.SetMin(info.GetMax());
      prepared.SetDefault(info.GetMax());
    }
    CConstInfoNumberWrapper* const wrapper = new CConstInfoNumberWrapper(source, number.mGetter, changed);
    wrapper->GetInfoObject().CopyFrom(prepared);
    result = FileValueWrapper<ParamKind, false>(full, wrapper, nullptr, filter) && result;
  }

  std::string full = base + ".unit";
  if (Accepts(filter, full.c_str()))
  {
    CStringInfo prepared;
    prepared.SetName((InfoName(info) + " Unit").c_str());
    prepared.SetDefaultValue(info.GetUnit() != nullptr ? info.GetUnit() : "");
    CConstUnitWrapper* const wrapper = new CConstUnitWrapper(source, &IConstParamInfo::GetUnit, changed);
    wrapper->GetInfoObject().CopyFrom(static_cast<IConstStringInfo const&>(prepared));
    result = FileValueWrapper<StringKind, false>(full, wrapper, nullptr, filter) && result;
  }
  full = base + ".name";
  if (Accepts(filter, full.c_str()))
  {
    CStringInfo prepared;
    prepared.SetName((InfoName(info) + " Name").c_str());
    prepared.SetDefaultValue(InfoName(info).c_str());
    // GetName is bound as a member of IConstObjectInfo, so the source has to be converted to that
    // base to match the wrapper type.
    CConstNameWrapper* const wrapper = new CConstNameWrapper(static_cast<DataModel::IConstObjectInfo*>(source),
                                                             &DataModel::IConstObjectInfo::GetName, changed);
    wrapper->GetInfoObject().CopyFrom(static_cast<IConstStringInfo const&>(prepared));
    result = FileValueWrapper<StringKind, false>(full, wrapper, nullptr, filter) && result;
  }
  return AddCapturing(name, object, filter) && result;
}

// A string offers its length as a read-only number, for example "title.length", and its capture
// state.
bool CSkinModel::AddDerived(char const* name, StringKind::ConstObject* object, ISkinModelExposure const* filter)
{
  bool result = true;
  std::string const full = std::string(name) + ".length";
  if (Accepts(filter, full.c_str()))
  {
    CParamInfo const prepared(DataModel::Objects::kParamTypeReal, (InfoName(object->GetInfo()) + " Length").c_str(),
                              nullptr, nullptr, nullptr, nullptr, 0.0, 1e16, 0.0);
    // The length object reads the string and serves as the wrapper's source, so it is passed as
    // support and outlives the wrapper. The wrapper follows the string's own change event.
    CStringLength* const length = new CStringLength(object);
    CLengthWrapper* const wrapper =
        new CLengthWrapper(length, &CStringLength::GetLength, &object->GetValueChangedEvent());
    wrapper->GetInfoObject().CopyFrom(prepared);
    result = FileValueWrapper<ParamKind, false>(full, wrapper, Owning(length), filter);
  }
  return AddCapturing(name, object, filter) && result;
}

// Curves, surfaces and custom properties have no derived values beyond the info names and the
// change event that AddValue adds.
bool CSkinModel::AddDerived(char const*, CurveKind::ConstObject*, ISkinModelExposure const*)
{
  return true;
}
bool CSkinModel::AddDerived(char const*, SurfaceKind::ConstObject*, ISkinModelExposure const*)
{
  return true;
}
bool CSkinModel::AddDerived(char const*, PropertyKind::ConstObject*, ISkinModelExposure const*)
{
  return true;
}

// Files the object's change event under name plus ".value_changed". The object keeps the event, so
// it is added as borrowed and its name must be removed before the object goes.
bool CSkinModel::AddValueChangedEvent(char const* identifier, Core::IValueChangedEventProvider* object,
                                      ISkinModelExposure const* filter)
{
  if (identifier == nullptr || object == nullptr)
    return false;
  std::string const full = std::string(identifier) + ".value_changed";
  if (!Accepts(filter, full.c_str()))
    return true;
  if (!AddEvent(full.c_str(), &object->GetValueChangedEvent(), nullptr, 0))
    return false;
  RecordDerivedName(full);
  return true;
}

// Parameters.
bool CSkinModel::AddParam(char const* name, CCaptureParam* object, ISkinModelExposure const* filter, int ownershipMode)
{
  // A CCaptureParam exactly matches the AddDerived overload with setters, so its limits, unit and
  // name can be changed through the derived names. It is neither disconnected nor updated by the
  // model.
  return AddValue<ParamKind, true>(name, object, filter, ownershipMode, kListNone);
}
bool CSkinModel::AddParamWrapper(char const* name, ParamKind::Wrapper* object, ISkinModelExposure const* filter,
                                 int ownershipMode)
{
  // A wrapper is connected to a source, so it is listed for ReleaseObjects to disconnect.
  return AddValue<ParamKind, true>(name, object, filter, ownershipMode, kListDisconnect);
}
bool CSkinModel::AddParamProxy(char const* name, ParamKind::Proxy* object, ISkinModelExposure const* filter,
                               int ownershipMode)
{
  // Listed proxies are refreshed by Enable(true) and switched by SetProxiesRunning.
  return AddValue<ParamKind, true>(name, object, filter, ownershipMode, kListProxy);
}
bool CSkinModel::AddParamTimerProxy(char const* name, ParamKind::TimerProxy* object, ISkinModelExposure const* filter,
                                    int ownershipMode)
{
  return AddValue<ParamKind, true>(name, object, filter, ownershipMode, kListTimerProxy);
}
bool CSkinModel::AddConstParam(char const* name, ParamKind::ConstObject* object, ISkinModelExposure const* filter,
                               int ownershipMode)
{
  // The const interface selects the read-only AddDerived overload, so ".min" or ".unit" can be
  // read but not set.
  return AddValue<ParamKind, false>(name, object, filter, ownershipMode, kListNone);
}
bool CSkinModel::AddConstParamWrapper(char const* name, ParamKind::ConstWrapper* object,
                                      ISkinModelExposure const* filter, int ownershipMode)
{
  return AddValue<ParamKind, false>(name, object, filter, ownershipMode, kListDisconnect);
}
bool CSkinModel::AddConstParamProxy(char const* name, ParamKind::ConstProxy* object, ISkinModelExposure const* filter,
                                    int ownershipMode)
{
  return AddValue<ParamKind, false>(name, object, filter, ownershipMode, kListProxy);
}
bool CSkinModel::AddConstParamTimerProxy(char const* name, ParamKind::ConstTimerProxy* object,
                                         ISkinModelExposure const* filter, int ownershipMode)
{
  return AddValue<ParamKind, false>(name, object, filter, ownershipMode, kListTimerProxy);
}

// Curves.
bool CSkinModel::AddCurve(char const* name, CurveKind::Object* object, ISkinModelExposure const* filter,
                          int ownershipMode)
{
  // The curve's value is writable, but the axis infos are published read-only through
  // MakeInfoEntry.
  return AddValue<CurveKind, true>(name, object, filter, ownershipMode, kListNone);
}
bool CSkinModel::AddCurveProxy(char const* name, CurveKind::Proxy* object, ISkinModelExposure const* filter,
                               int ownershipMode)
{
  return AddValue<CurveKind, true>(name, object, filter, ownershipMode, kListProxy);
}
bool CSkinModel::AddCurveTimerProxy(char const* name, CurveKind::TimerProxy* object, ISkinModelExposure const* filter,
                                    int ownershipMode)
{
  return AddValue<CurveKind, true>(name, object, filter, ownershipMode, kListTimerProxy);
}
bool CSkinModel::AddConstCurve(char const* name, CurveKind::ConstObject* object, ISkinModelExposure const* filter,
                               int ownershipMode)
{
  return AddValue<CurveKind, false>(name, object, filter, ownershipMode, kListNone);
}
bool CSkinModel::AddConstCurveWrapper(char const* name, CurveKind::ConstWrapper* object,
                                      ISkinModelExposure const* filter, int ownershipMode)
{
  return AddValue<CurveKind, false>(name, object, filter, ownershipMode, kListDisconnect);
}
bool CSkinModel::AddConstCurveProxy(char const* name, CurveKind::ConstProxy* object, ISkinModelExposure const* filter,
                                    int ownershipMode)
{
  return AddValue<CurveKind, false>(name, object, filter, ownershipMode, kListProxy);
}
bool CSkinModel::AddConstCurveTimerProxy(char const* name, CurveKind::ConstTimerProxy* object,
                                         ISkinModelExposure const* filter, int ownershipMode)
{
  return AddValue<CurveKind, false>(name, object, filter, ownershipMode, kListTimerProxy);
}

// Strings.
bool CSkinModel::AddString(char const* name, StringKind::Object* object, ISkinModelExposure const* filter,
                           int ownershipMode)
{
  // A string registered as "title" also yields ".length", ".capturing" and ".value_changed" names,
  // as far as the filter accepts them.
  return AddValue<StringKind, true>(name, object, filter, ownershipMode, kListNone);
}
bool CSkinModel::AddStringWrapper(char const* name, StringKind::Wrapper* object, ISkinModelExposure const* filter,
                                  int ownershipMode)
{
  return AddValue<StringKind, true>(name, object, filter, ownershipMode, kListDisconnect);
}
bool CSkinModel::AddStringProxy(char const* name, StringKind::Proxy* object, ISkinModelExposure const* filter,
                                int ownershipMode)
{
  return AddValue<StringKind, true>(name, object, filter, ownershipMode, kListProxy);
}
bool CSkinModel::AddStringTimerProxy(char const* name, StringKind::TimerProxy* object, ISkinModelExposure const* filter,
                                     int ownershipMode)
{
  return AddValue<StringKind, true>(name, object, filter, ownershipMode, kListTimerProxy);
}
bool CSkinModel::AddConstString(char const* name, StringKind::ConstObject* object, ISkinModelExposure const* filter,
                                int ownershipMode)
{
  return AddValue<StringKind, false>(name, object, filter, ownershipMode, kListNone);
}
bool CSkinModel::AddConstStringWrapper(char const* name, StringKind::ConstWrapper* object,
                                       ISkinModelExposure const* filter, int ownershipMode)
{
  return AddValue<StringKind, false>(name, object, filter, ownershipMode, kListDisconnect);
}
bool CSkinModel::AddConstStringProxy(char const* name, StringKind::ConstProxy* object, ISkinModelExposure const* filter,
                                     int ownershipMode)
{
  return AddValue<StringKind, false>(name, object, filter, ownershipMode, kListProxy);
}
bool CSkinModel::AddConstStringTimerProxy(char const* name, StringKind::ConstTimerProxy* object,
                                          ISkinModelExposure const* filter, int ownershipMode)
{
  return AddValue<StringKind, false>(name, object, filter, ownershipMode, kListTimerProxy);
}

// Surfaces.
bool CSkinModel::AddSurface(char const* name, SurfaceKind::Object* object, ISkinModelExposure const* filter,
                            int ownershipMode)
{
  // Besides its main name a surface gets ".x_info", ".y_info", ".z_info" and ".value_changed".
  return AddValue<SurfaceKind, true>(name, object, filter, ownershipMode, kListNone);
}
bool CSkinModel::AddSurfaceProxy(char const* name, SurfaceKind::Proxy* object, ISkinModelExposure const* filter,
                                 int ownershipMode)
{
  return AddValue<SurfaceKind, true>(name, object, filter, ownershipMode, kListProxy);
}
bool CSkinModel::AddSurfaceTimerProxy(char const* name, SurfaceKind::TimerProxy* object,
                                      ISkinModelExposure const* filter, int ownershipMode)
{
  return AddValue<SurfaceKind, true>(name, object, filter, ownershipMode, kListTimerProxy);
}
bool CSkinModel::AddConstSurface(char const* name, SurfaceKind::ConstObject* object, ISkinModelExposure const* filter,
                                 int ownershipMode)
{
  return AddValue<SurfaceKind, false>(name, object, filter, ownershipMode, kListNone);
}
bool CSkinModel::AddConstSurfaceWrapper(char const* name, SurfaceKind::ConstWrapper* object,
                                        ISkinModelExposure const* filter, int ownershipMode)
{
  return AddValue<SurfaceKind, false>(name, object, filter, ownershipMode, kListDisconnect);
}
bool CSkinModel::AddConstSurfaceProxy(char const* name, SurfaceKind::ConstProxy* object,
                                      ISkinModelExposure const* filter, int ownershipMode)
{
  return AddValue<SurfaceKind, false>(name, object, filter, ownershipMode, kListProxy);
}
bool CSkinModel::AddConstSurfaceTimerProxy(char const* name, SurfaceKind::ConstTimerProxy* object,
                                           ISkinModelExposure const* filter, int ownershipMode)
{
  return AddValue<SurfaceKind, false>(name, object, filter, ownershipMode, kListTimerProxy);
}

// Custom properties.
bool CSkinModel::AddProperty(char const* name, PropertyKind::Object* object, ISkinModelExposure const* filter,
                             int ownershipMode)
{
  // A custom property gets just its main name and ".value_changed".
  return AddValue<PropertyKind, true>(name, object, filter, ownershipMode, kListNone);
}
bool CSkinModel::AddPropertyProxy(char const* name, PropertyKind::Proxy* object, ISkinModelExposure const* filter,
                                  int ownershipMode)
{
  return AddValue<PropertyKind, true>(name, object, filter, ownershipMode, kListProxy);
}
bool CSkinModel::AddPropertyTimerProxy(char const* name, PropertyKind::TimerProxy* object,
                                       ISkinModelExposure const* filter, int ownershipMode)
{
  return AddValue<PropertyKind, true>(name, object, filter, ownershipMode, kListTimerProxy);
}
bool CSkinModel::AddConstProperty(char const* name, PropertyKind::ConstObject* object, ISkinModelExposure const* filter,
                                  int ownershipMode)
{
  return AddValue<PropertyKind, false>(name, object, filter, ownershipMode, kListNone);
}
bool CSkinModel::AddConstPropertyProxy(char const* name, PropertyKind::ConstProxy* object,
                                       ISkinModelExposure const* filter, int ownershipMode)
{
  return AddValue<PropertyKind, false>(name, object, filter, ownershipMode, kListProxy);
}
bool CSkinModel::AddConstPropertyTimerProxy(char const* name, PropertyKind::ConstTimerProxy* object,
                                            ISkinModelExposure const* filter, int ownershipMode)
{
  return AddValue<PropertyKind, false>(name, object, filter, ownershipMode, kListTimerProxy);
}

// Actions.
namespace
{
// Actions have no value or change event of their own kind, so the entry offers a single interface,
// borrowed from the action.
bool AddActionEntry(CDynamicObjectsDictionary& objects, char const* name, IConstAction* object)
{
  Runtime::CDynamicObject* const entry = new Runtime::CDynamicObject(1);
  AddInterface<IConstAction>(*entry, object);
  return objects.AddObject(name, entry, 1);
}
} // namespace

// Registers an action with the derived names ".running" and ".name". Once both pointers are
// non-null, ownershipMode 1 hands the action to the model even if its name cannot be filed.
bool CSkinModel::AddAction(char const* name, IConstAction* object, ISkinModelExposure const* filter, int ownershipMode)
{
  if (object == nullptr || name == nullptr)
    return false;
  bool const accepted = Accepts(filter, name);
  bool const mainOk = !accepted || AddActionEntry(mObjects, name, object);
  // Done before the helpers are created, so that the reverse order of destruction removes the
  // wrappers first and the action they watch afterwards.
  if (ownershipMode == 1)
    AddOwnedObject(Owning(object));
  if (!mainOk)
    return false;
  SDerived* const previous = mCurrentDerived;
  mCurrentDerived = &mDerived[name];
  bool result = true;

  std::string full = std::string(name) + ".running";
  if (Accepts(filter, full.c_str()))
  {
    CParamInfo const prepared = BooleanInfo(std::string(name) + " Running");
    // The wrapper reads IsExecuting and is told of changes by the executing event, so
    // "start.running" turns 1 and back to 0 with the action.
    CRunningWrapper* const wrapper =
        new CRunningWrapper(object, &IConstAction::IsExecuting, &object->GetExecutingChangedEvent());
    wrapper->GetInfoObject().CopyFrom(prepared);
    result = FileValueWrapper<ParamKind, false>(full, wrapper, nullptr, filter) && result;
  }
  full = std::string(name) + ".name";
  if (Accepts(filter, full.c_str()))
  {
    DataModel::IConstObjectInfo const& info = object->GetInfo();
    CStringInfo prepared;
    prepared.SetName((InfoName(info) + " Name").c_str());
    prepared.SetDefaultValue(InfoName(info).c_str());
    CConstNameWrapper* const wrapper =
        new CConstNameWrapper(const_cast<DataModel::IConstObjectInfo*>(&info), &DataModel::IConstObjectInfo::GetName,
                              &info.GetChangedEvent());
    wrapper->GetInfoObject().CopyFrom(static_cast<IConstStringInfo const&>(prepared));
    result = FileValueWrapper<StringKind, false>(full, wrapper, nullptr, filter) && result;
  }
  mCurrentDerived = previous;
  return result;
}

bool CSkinModel::AddActionWrapper(char const* name, DataModel::Objects::IConstActionWrapper* object,
                                  ISkinModelExposure const* filter, int ownershipMode)
{
  if (object == nullptr)
    return false;
  bool const result = AddAction(name, object, filter, ownershipMode);
  // Listing depends on the name and filter, not on the result above, so a wrapper with a failed
  // derived name is still disconnected by ReleaseObjects.
  if (name != nullptr && Accepts(filter, name))
    ListDisconnectable(name, object);
  return result;
}

// Collections, groups and events.
template <class TObject>
bool CSkinModel::AddSimple(char const* name, TObject* object, Runtime::CDynamicObject* entry,
                           ISkinModelExposure const* filter, int ownershipMode, Core::IDestroy* adapter,
                           Core::IDisconnect* disconnect, Core::IValueChangedEventProvider* events)
{
  // Shared path of collections and groups, which have at most a ".value_changed" name. The callers
  // have checked that name and object are not null.
  bool const accepted = Accepts(filter, name);
  bool mainOk = true;
  // The entry was built before the filter was asked. An accepted one is handed to mObjects; a
  // refused one has no other owner and is deleted here.
  if (accepted)
    mainOk = mObjects.AddObject(name, entry, 1);
  else
    delete entry;
  if (ownershipMode == 1)
    AddOwnedObject(adapter);
  else
    delete adapter;
  bool result = mainOk;
  // Only groups pass events. The record is set around the call so that the name is collected and
  // removed together with the group.
  if (mainOk && events != nullptr)
  {
    SDerived* const previous = mCurrentDerived;
    mCurrentDerived = &mDerived[name];
    result = AddValueChangedEvent(name, events, filter);
    mCurrentDerived = previous;
  }
  if (result && accepted && disconnect != nullptr)
    ListDisconnectable(name, disconnect);
  (void)object;
  return result;
}

bool CSkinModel::AddConstCollection(char const* name, DataModel::IConstCollection* object,
                                    ISkinModelExposure const* filter, int ownershipMode)
{
  if (object == nullptr || name == nullptr)
    return false;
  // The entry offers the const interface alone, so the count can be read but not set by way of
  // this name.
  Runtime::CDynamicObject* const entry = new Runtime::CDynamicObject(1);
  AddInterface<DataModel::IConstCollection>(*entry, object);
  return AddSimple(name, object, entry, filter, ownershipMode, Owning(object), dynamic_cast<Core::IDisconnect*>(object),
                   nullptr);
}

bool CSkinModel::AddCollection(char const* name, DataModel::ICollection* object, ISkinModelExposure const* filter,
                               int ownershipMode)
{
  if (object == nullptr || name == nullptr)
    return false;
  Runtime::CDynamicObject* const entry = new Runtime::CDynamicObject(2);
  AddInterface<DataModel::IConstCollection>(*entry, object);
  AddInterface<DataModel::ICollection>(*entry, object);
  // The collection interface need not offer Disconnect, so the object is asked at run time; a null
  // answer means it is not listed. No events are passed, hence no ".value_changed" name is filed.
  return AddSimple(name, object, entry, filter, ownershipMode, Owning(object), dynamic_cast<Core::IDisconnect*>(object),
                   nullptr);
}

bool CSkinModel::AddObjectsGroup(char const* name, DataModel::IObjectsGroup* object, ISkinModelExposure const* filter,
                                 int ownershipMode)
{
  if (object == nullptr || name == nullptr)
    return false;
  Runtime::CDynamicObject* const entry = new Runtime::CDynamicObject(3);
  AddInterface<DataModel::IConstObjectsGroup>(*entry, object);
  AddInterface<Core::IValueChangedEventProvider>(*entry, object);
  AddInterface<DataModel::IObjectsGroup>(*entry, object);
  // A group is its own disconnectable and its own event source, so the same object fills the last
  // two arguments.
  return AddSimple(name, object, entry, filter, ownershipMode, Owning(object), object, object);
}

bool CSkinModel::AddConstObjectsGroup(char const* name, DataModel::IConstObjectsGroup* object,
                                      ISkinModelExposure const* filter, int ownershipMode)
{
  if (object == nullptr || name == nullptr)
    return false;
  Runtime::CDynamicObject* const entry = new Runtime::CDynamicObject(2);
  AddInterface<DataModel::IConstObjectsGroup>(*entry, object);
  AddInterface<Core::IValueChangedEventProvider>(*entry, object);
  return AddSimple(name, object, entry, filter, ownershipMode, Owning(object), object, object);
}

// The filter is not consulted here; AddValueChangedEvent asks it before calling. An owned event
// belongs to its dictionary entry rather than to mOwnedObjects.
bool CSkinModel::AddEvent(char const* name, Core::IEventProvider* event, ISkinModelExposure const*, int ownershipMode)
{
  if (event == nullptr)
    return false;
  if (name == nullptr)
  {
    // The caller gave the event away and there is no entry to hold it, so it is deleted at once.
    if (ownershipMode == 1)
      delete event;
    return false;
  }
  Runtime::CDynamicObject* const entry = new Runtime::CDynamicObject(1);
  AddInterface<Core::IEventProvider>(*entry, event, ownershipMode == 1 ? 1 : 0);
  return mObjects.AddObject(name, entry, 1);
}

// ---- lists -------------------------------------------------------------------------------------------

void CSkinModel::AddLink(DataModel::IDisconnectAndPause* link, int ownershipMode)
{
  if (link == nullptr)
    return;
  mLinks.push_back(link);
  if (ownershipMode == 1)
    AddOwnedObject(Owning(link));
  // Keeps the rule that a disabled model has no running links; the next Enable(true) resumes this
  // one with the others. In an enabled model the link is left as it is.
  if (!mEnabled)
    link->Pause(true);
}

void CSkinModel::AddDisconnectable(Core::IDisconnect* object, int ownershipMode)
{
  if (object == nullptr)
    return;
  // Listed without a name, so RemoveObject does not find it; it stays until RemoveDisconnectable
  // or ReleaseObjects.
  mDisconnectables.push_back(object);
  if (ownershipMode == 1)
    AddOwnedObject(Owning(object));
}

void CSkinModel::RemoveDisconnectable(Core::IDisconnect* object)
{
  // Takes out every occurrence of the pointer without disconnecting it. An owned object stays in
  // mOwnedObjects and is still destroyed by Clear.
  mDisconnectables.erase(std::remove(mDisconnectables.begin(), mDisconnectables.end(), object), mDisconnectables.end());
}

void CSkinModel::ListProxy(char const* name, DataModel::IProxyValueUpdate* proxy)
{
  mProxies.push_back(proxy);
  // The same pointer is noted under its name, which lets RemoveEntry withdraw exactly the list
  // entries this name brought in.
  if (name != nullptr)
    mListed[name].mProxies.push_back(proxy);
}

void CSkinModel::ListDisconnectable(char const* name, Core::IDisconnect* object)
{
  mDisconnectables.push_back(object);
  if (name != nullptr)
    mListed[name].mDisconnectables.push_back(object);
}

void CSkinModel::AddOwnedObject(Core::IDestroy* destroyer)
{
  if (destroyer != nullptr)
    mOwnedObjects.push_back(destroyer);
}

void CSkinModel::SetProxiesRunning(bool running)
{
  // Reaches just the proxies listed at the moment of the call; one added later is not switched by
  // it.
  for (DataModel::IProxyValueUpdate* proxy : mProxies)
    proxy->EnableUpdate(running);
}

// ---- persistence and exposure ----------------------------------------------------------------------------

Core::IEventProvider* CSkinModel::FindChangeEvent(Runtime::IDynamicObject* object)
{
  // Returns the event that signals a new value, or null if the entry has none, in which case the
  // object can be persistent without reporting changes.
  if (object == nullptr)
    return nullptr;
  if (Core::IValueChangedEventProvider* const provider = QueryInterface<Core::IValueChangedEventProvider>(*object))
    return &provider->GetValueChangedEvent();
  // Entries made by AddCollection carry no change event interface, so the collection object itself
  // is asked. CSkinCollection, for example, answers with its items changed event.
  if (DataModel::ICollection* const collection = QueryInterface<DataModel::ICollection>(*object))
  {
    if (Core::IValueChangedEventProvider* const provider = dynamic_cast<Core::IValueChangedEventProvider*>(collection))
      return &provider->GetValueChangedEvent();
  }
  return nullptr;
}

bool CSkinModel::AddPersistentObject(char const* name, Runtime::IDynamicObject* object, bool marked)
{
  // Without an object the one registered under the name is used. An object that is passed in may
  // be stored under a different name from the one in mObjects.
  if (object == nullptr)
    object = mObjects.FindObject(name);
  if (object == nullptr)
    return false;
  // Added as borrowed. When the name is refused the method ends before any listener is attached,
  // so a failed call does not cause extra notifications.
  if (!mPersistentObjects.AddObject(name, object, 0))
    return false;
  if (Core::IEventProvider* const event = FindChangeEvent(object))
  {
    event->AddListener(&mStateChangedNotifier);
    if (marked)
      event->AddListener(&mMarkedStateNotifier);
  }
  return true;
}

bool CSkinModel::ExposeObject(char const* name, Runtime::IDynamicObject* object)
{
  // As for persistence, a null object means the registered one of that name. The exposed
  // dictionary only borrows it.
  if (object == nullptr)
    object = mObjects.FindObject(name);
  if (object == nullptr)
    return false;
  mExposedObjects.AddObject(name, object, 0);
  return true;
}

void CSkinModel::RemoveEntry(char const* name)
{
  // The listeners are detached while the entry can still be found, since the event is reached
  // through it. Otherwise the object would keep notifying the model after its removal.
  if (Runtime::IDynamicObject* const object = mObjects.FindObject(name))
  {
    if (Core::IEventProvider* const event = FindChangeEvent(object))
    {
      event->RemoveAllListenersOf(&mStateChangedNotifier);
      event->RemoveAllListenersOf(&mMarkedStateNotifier);
    }
  }
  // These two dictionaries borrow the entry that mObjects owns, so they let go of it first and
  // never hold a deleted one.
  mExposedObjects.RemoveObject(name);
  mPersistentObjects.RemoveObject(name);
  mObjects.RemoveObject(name);
  // One list entry per registration under this name, the latest first.
  auto const listed = mListed.find(name);
  if (listed == mListed.end())
    return;
  for (DataModel::IProxyValueUpdate* const proxy : listed->second.mProxies)
  {
    // The search runs from the end, and std::next(found).base() turns the reverse iterator into a
    // forward one to the same element. In {a, b, a} a search for a finds index 2, and that entry
    // is erased while index 0 stays.
    auto const found = std::find(mProxies.rbegin(), mProxies.rend(), proxy);
    if (found != mProxies.rend())
      mProxies.erase(std::next(found).base());
  }
  for (Core::IDisconnect* const object : listed->second.mDisconnectables)
  {
    auto const found = std::find(mDisconnectables.rbegin(), mDisconnectables.rend(), object);
    if (found != mDisconnectables.rend())
      mDisconnectables.erase(std::next(found).base());
  }
  mListed.erase(listed);
}

void CSkinModel::DestroyOwned(Core::IDestroy* destroyer)
{
  // An object that is no longer in the list is left alone, which prevents a second deletion. The
  // entry is taken out before the delete, so the list does not hold a dangling pointer while the
  // destructor runs.
  auto const found = std::find(mOwnedObjects.rbegin(), mOwnedObjects.rend(), destroyer);
  if (found == mOwnedObjects.rend())
    return;
  mOwnedObjects.erase(std::next(found).base());
  delete destroyer;
}

// Removes a name with everything derived from it. The registered object itself is not destroyed
// here: an owned one stays in mOwnedObjects until Clear.
void CSkinModel::RemoveObject(char const* name)
{
  if (name == nullptr)
    return;
  RemoveEntry(name);
  // The names derived from the object go with it, and the helpers that watch it are destroyed now, while
  // the object still exists.
  auto const found = mDerived.find(name);
  if (found == mDerived.end())
    return;
  // The record is moved out and erased first, so the loops work on a local copy that no change to
  // mDerived can disturb.
  SDerived derived = std::move(found->second);
  mDerived.erase(found);
  for (std::string const& derivedName : derived.mNames)
    RemoveEntry(derivedName.c_str());
  // Helpers go in reverse order of creation, so each wrapper is destroyed before the multiplexer
  // or length object it uses.
  for (auto it = derived.mOwned.rbegin(); it != derived.mOwned.rend(); ++it)
    DestroyOwned(*it);
}

// ---- life cycle ------------------------------------------------------------------------------------------

void CSkinModel::Enable(bool enabled)
{
  // A repeated call with the same value does nothing, so the links are not paused twice and
  // listeners hear only real changes.
  if (enabled == mEnabled)
    return;
  if (enabled)
  {
    // The proxies fetch their values before the links resume, so the links start from current
    // values rather than from those of the time when the model was disabled.
    for (DataModel::IProxyValueUpdate* proxy : mProxies)
      proxy->UpdateValue();
    for (DataModel::IDisconnectAndPause* link : mLinks)
      link->Pause(false);
    mEnabled = true;
    mEnableChangedEvent.Notify();
  }
  else
  {
    // The reverse of enabling: the flag is cleared and listeners are told first, while the links
    // still run, and only then are the links paused.
    mEnabled = false;
    mEnableChangedEvent.Notify();
    for (DataModel::IDisconnectAndPause* link : mLinks)
      link->Pause(true);
  }
}

void CSkinModel::ReleaseObjects()
{
  // Cuts all connections but destroys no registered object, so the names can still be looked up
  // until Clear.
  Enable(false);
  // The state listeners are taken off first, so that values changing during the disconnects below
  // are not reported as state changes. The iterator belongs to this method and is deleted after
  // the loop.
  Containers::IIterator<Runtime::IDynamicObject>* const objects = mPersistentObjects.CreateIterator();
  for (objects->First(); !objects->IsDone(); objects->Next())
  {
    if (Core::IEventProvider* const event = FindChangeEvent(objects->GetCurrent()))
    {
      event->RemoveAllListenersOf(&mStateChangedNotifier);
      event->RemoveAllListenersOf(&mMarkedStateNotifier);
    }
  }
  delete objects;
  for (Core::IDisconnect* object : mDisconnectables)
    object->Disconnect();
  for (DataModel::IDisconnectAndPause* link : mLinks)
    link->Disconnect();
  // These lists hold plain pointers and own nothing. Emptying them makes a second call harmless
  // and leaves no pointers to objects that Clear is about to destroy.
  mLinks.clear();
  mDisconnectables.clear();
  mProxies.clear();
  mListed.clear();
}

void CSkinModel::Clear()
{
  ReleaseObjects();
  // The borrowing dictionaries are emptied before mObjects, and all entries are gone before the
  // objects they point to are destroyed below.
  mExposedObjects.ClearObjects();
  mPersistentObjects.ClearObjects();
  mObjects.ClearObjects();
  // The last registered first: derived wrappers, multiplexers and links go before the objects they watch.
  std::vector<Core::IDestroy*> owned;
  // Swapped into a local list, so that a destructor that reaches back into the model finds an
  // empty list instead of the one being walked.
  owned.swap(mOwnedObjects);
  for (auto it = owned.rbegin(); it != owned.rend(); ++it)
    delete *it;
  mDerived.clear();
  mReferencedNames.ClearNames();
  mExposedNames.ClearNames();
  // The engine was in the owned list and has just been deleted, so the pointer is reset.
  mScriptEngine = nullptr;
}

void CSkinModel::OnStateChanged()
{
  // A marked object carries both listeners, so one change to it raises this event and the marked
  // one.
  mStateChangedEvent.Notify();
}

void CSkinModel::OnMarkedStateChanged()
{
  mMarkedStateChangedEvent.Notify();
}

} // namespace AppEngine
} // namespace Corvel
