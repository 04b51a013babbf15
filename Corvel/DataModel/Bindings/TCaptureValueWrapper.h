#pragma once
// Capture value wrappers: a getter/setter pair of any object seen as a model object (an observable value
// with an info, a value-changed event and begin/end-of-edit events), without the object knowing about it.
//
//   TConstCaptureValueWrapper          read-only, over a getter
//   TCaptureValueWrapper               read-write, over a getter and a setter (and optional capture members)
//   TConstCaptureValueSubStructWrapper read-only, over one field of a structure-valued property
//   TCaptureValueSubStructWrapper      read-write form of the same
//
// The value type follows the info interface: double for IConstParamInfo, char const* for IConstStringInfo.
// Conversions: float widens exactly and is set rounded to the nearest float; int, enumerations and
// sub-structure fields are set truncated toward zero (clamped to the int range); bool reads 1 or 0 and is
// set true for any value but 0. Nothing is clamped to the info's range.
//
// The wrapper registers relays on the object's events that were given (value changed, begin capture, end
// capture) and raises its own events from them. SetValue raises the wrapper's value-changed event itself
// only when it has no object value-changed event. Disconnect cuts the wrapper from its object for good:
// GetValue then gives the info's default and SetValue only notifies. Whoever owns a connected wrapper
// destroys or disconnects it before the object's events die. The creator copies a prepared info into
// GetInfoObject once, before publishing the wrapper. No locks; nothing is allocated after construction.

#include <cmath>
#include <climits>
#include <cstddef>
#include <type_traits>

#include "Corvel/Core/CEventProvider.h"
#include "Corvel/Core/TCommand.h"
#include "Corvel/DataModel/Objects/CParamInfo.h"
#include "Corvel/DataModel/Objects/CStringInfo.h"
#include "Corvel/DataModel/TICaptureObject.h"

namespace Corvel
{
namespace DataModel
{

namespace BindingsDetail
{

template <class TInfoIface>
struct TValueType;
template <>
struct TValueType<Objects::IConstParamInfo>
{
  typedef double Type;
};
template <>
struct TValueType<Objects::IConstStringInfo>
{
  typedef char const* Type;
};

inline double InfoDefault(Objects::CParamInfo const& info)
{
  return info.GetDefault();
}
inline char const* InfoDefault(Objects::CStringInfo const& info)
{
  return info.GetDefaultValue();
}

// (int) v truncated toward zero; values outside the int range are clamped, NaN gives 0.
inline int TruncateToInt(double v)
{
  if (std::isnan(v))
    return 0;
  if (v >= static_cast<double>(INT_MAX))
    return INT_MAX;
  if (v <= static_cast<double>(INT_MIN))
    return INT_MIN;
  return static_cast<int>(v);
}

// Property to value.
template <class TExternal>
inline double ToValue(TExternal x, double*)
{
  if constexpr (std::is_same<TExternal, bool>::value)
    return x ? 1.0 : 0.0;
  else
    return static_cast<double>(x);
}
inline char const* ToValue(char const* x, char const**)
{
  return x;
}

// Value to property.
template <class TExternal>
inline TExternal FromValue(double v)
{
  if constexpr (std::is_same<TExternal, bool>::value)
    return v != 0.0;
  else if constexpr (std::is_floating_point<TExternal>::value)
    return static_cast<TExternal>(v);
  else if constexpr (std::is_enum<TExternal>::value)
    return static_cast<TExternal>(TruncateToInt(v));
  else
    return static_cast<TExternal>(TruncateToInt(v));
}
template <class TExternal>
inline TExternal FromValue(char const* v)
{
  return v;
}

// Calls the object's capture member when both are set (the arguments are copies: GCC's sanitizers
// mis-instrument member pointer calls through members of classes with virtual bases). Returns whether the
// member is set, that is whether the object reports the capture itself.
template <class TObject>
inline bool CallCaptureMember(TObject* object, void (TObject::*member)())
{
  if (member != nullptr && object != nullptr)
    (object->*member)();
  return member != nullptr;
}

} // namespace BindingsDetail

// The fields and relays that the plain and sub-structure forms share.
template <class TInfoIface, class TInfo>
class TCaptureWrapperBase
    : public virtual TIConstCaptureObjectWrapper<typename BindingsDetail::TValueType<TInfoIface>::Type, TInfoIface>
{
public:
  typedef typename BindingsDetail::TValueType<TInfoIface>::Type ValueType;

  TCaptureWrapperBase(Core::IEventProvider* objectValueChangedEvent, Core::IEventProvider* objectBeginCaptureEvent,
                      Core::IEventProvider* objectEndCaptureEvent)
      : mObjectBeginCaptureEvent(objectBeginCaptureEvent),
        mObjectEndCaptureEvent(objectEndCaptureEvent),
        mObjectValueChangedEvent(objectValueChangedEvent),
        mValueChangedRelay(this, &TCaptureWrapperBase::OnObjectValueChanged),
        mBeginCaptureRelay(this, &TCaptureWrapperBase::OnObjectBeginCapture),
        mEndCaptureRelay(this, &TCaptureWrapperBase::OnObjectEndCapture),
        mCaptured(false)
  {
    if (mObjectBeginCaptureEvent != nullptr)
      mObjectBeginCaptureEvent->AddListener(&mBeginCaptureRelay);
    if (mObjectEndCaptureEvent != nullptr)
      mObjectEndCaptureEvent->AddListener(&mEndCaptureRelay);
    if (mObjectValueChangedEvent != nullptr)
      mObjectValueChangedEvent->AddListener(&mValueChangedRelay);
  }
  ~TCaptureWrapperBase() override { RemoveRelays(); }

  TCaptureWrapperBase(TCaptureWrapperBase const&) = delete;
  TCaptureWrapperBase& operator=(TCaptureWrapperBase const&) = delete;

  TInfoIface const& GetInfo() const override { return mInfo; }
  TInfoIface const& GetInfo() override { return mInfo; }
  Core::IEventProvider& GetValueChangedEvent() override { return mValueChangedEvent; }
  Core::IEventProvider& GetBeginCaptureEvent() override { return mBeginCaptureEvent; }
  Core::IEventProvider& GetEndCaptureEvent() override { return mEndCaptureEvent; }
  bool IsCaptured() const override { return mCaptured; }

  // The embedded info, filled once by the creator.
  TInfo& GetInfoObject() { return mInfo; }

protected:
  // Removes the relays from the object's events; with forget, also forgets the events and clears the flag.
  void RemoveRelays()
  {
    if (mObjectBeginCaptureEvent != nullptr)
      mObjectBeginCaptureEvent->RemoveAllListenersOf(&mBeginCaptureRelay);
    if (mObjectEndCaptureEvent != nullptr)
      mObjectEndCaptureEvent->RemoveAllListenersOf(&mEndCaptureRelay);
    if (mObjectValueChangedEvent != nullptr)
      mObjectValueChangedEvent->RemoveAllListenersOf(&mValueChangedRelay);
  }
  void ForgetEvents()
  {
    mCaptured = false;
    mObjectBeginCaptureEvent = nullptr;
    mObjectEndCaptureEvent = nullptr;
    mObjectValueChangedEvent = nullptr;
  }
  ValueType DefaultValue() const { return BindingsDetail::InfoDefault(mInfo); }

  // The end of SetValue: the wrapper notifies itself when the object will not.
  void NotifyIfUnobserved()
  {
    if (mObjectValueChangedEvent == nullptr)
      mValueChangedEvent.Notify();
  }
  void OwnBeginCapture(bool objectReports)
  {
    if (mObjectBeginCaptureEvent != nullptr && objectReports)
      return;
    if (!mCaptured)
    {
      mCaptured = true;
      mBeginCaptureEvent.Notify();
    }
  }
  void OwnEndCapture(bool objectReports)
  {
    if (mObjectEndCaptureEvent != nullptr && objectReports)
      return;
    if (mCaptured)
    {
      mCaptured = false;
      mEndCaptureEvent.Notify();
    }
  }

  TInfo mInfo;
  Core::IEventProvider* mObjectBeginCaptureEvent;
  Core::IEventProvider* mObjectEndCaptureEvent;
  Core::IEventProvider* mObjectValueChangedEvent;
  Core::CEventProvider mValueChangedEvent;
  Core::CEventProvider mBeginCaptureEvent;
  Core::CEventProvider mEndCaptureEvent;
  Core::TCommand<TCaptureWrapperBase> mValueChangedRelay;
  Core::TCommand<TCaptureWrapperBase> mBeginCaptureRelay;
  Core::TCommand<TCaptureWrapperBase> mEndCaptureRelay;
  bool mCaptured;

private:
  void OnObjectValueChanged() { mValueChangedEvent.Notify(); }
  void OnObjectBeginCapture()
  {
    mCaptured = true;
    mBeginCaptureEvent.Notify();
  }
  void OnObjectEndCapture()
  {
    mCaptured = false;
    mEndCaptureEvent.Notify();
  }
};

template <class TObject, class TInfoIface, class TInfo, class TExternal, class TEventProvider = Core::CEventProvider>
class TConstCaptureValueWrapper : public TCaptureWrapperBase<TInfoIface, TInfo>
{
  typedef TCaptureWrapperBase<TInfoIface, TInfo> Base;

public:
  typedef typename Base::ValueType ValueType;
  typedef TExternal (TObject::*Getter)() const;
  typedef TExternal (TObject::*MutableGetter)();

  TConstCaptureValueWrapper(TObject* object, Getter getter, Core::IEventProvider* objectValueChangedEvent,
                            Core::IEventProvider* objectBeginCaptureEvent = nullptr,
                            Core::IEventProvider* objectEndCaptureEvent = nullptr)
      : Base(objectValueChangedEvent, objectBeginCaptureEvent, objectEndCaptureEvent),
        mObject(object),
        mGetter(getter),
        mMutableGetter(nullptr)
  {
  }
  // Over a getter that is not const.
  TConstCaptureValueWrapper(TObject* object, MutableGetter getter, Core::IEventProvider* objectValueChangedEvent,
                            Core::IEventProvider* objectBeginCaptureEvent = nullptr,
                            Core::IEventProvider* objectEndCaptureEvent = nullptr)
      : Base(objectValueChangedEvent, objectBeginCaptureEvent, objectEndCaptureEvent),
        mObject(object),
        mGetter(nullptr),
        mMutableGetter(getter)
  {
  }
  ~TConstCaptureValueWrapper() override = default;

  void Disconnect() override
  {
    this->RemoveRelays();
    this->ForgetEvents();
    mObject = nullptr;
  }

  ValueType GetValue() const override
  {
    // Members are copied to locals before the member calls (GCC's sanitizers mis-instrument member
    // pointer calls through members of classes with virtual bases).
    TObject* const object = mObject;
    Getter const getter = mGetter;
    MutableGetter const mutableGetter = mMutableGetter;
    if (object == nullptr)
      return this->DefaultValue();
    if (getter != nullptr)
      return BindingsDetail::ToValue((object->*getter)(), static_cast<ValueType*>(nullptr));
    if (mutableGetter != nullptr)
      return BindingsDetail::ToValue((object->*mutableGetter)(), static_cast<ValueType*>(nullptr));
    return this->DefaultValue();
  }

protected:
  TObject* mObject;
  Getter mGetter;
  MutableGetter mMutableGetter;
};

template <class TObject, class TInfoIface, class TInfo, class TExternal, class TInternal = TExternal,
          class TEventProvider = Core::CEventProvider>
class TCaptureValueWrapper
    : public TConstCaptureValueWrapper<TObject, TInfoIface, TInfo, TExternal, TEventProvider>,
      public virtual TICaptureObjectWrapper<typename BindingsDetail::TValueType<TInfoIface>::Type, TInfoIface>
{
  typedef TConstCaptureValueWrapper<TObject, TInfoIface, TInfo, TExternal, TEventProvider> Base;

public:
  typedef typename Base::ValueType ValueType;
  typedef void (TObject::*Setter)(TExternal);
  typedef void (TObject::*InternalSetter)(TInternal);
  typedef void (TObject::*CaptureMember)();

  TCaptureValueWrapper(TObject* object, typename Base::Getter getter, Setter setter, CaptureMember beginCapture,
                       CaptureMember endCapture, Core::IEventProvider* objectValueChangedEvent,
                       Core::IEventProvider* objectBeginCaptureEvent = nullptr,
                       Core::IEventProvider* objectEndCaptureEvent = nullptr)
      : Base(object, getter, objectValueChangedEvent, objectBeginCaptureEvent, objectEndCaptureEvent),
        mSetter(setter),
        mInternalSetter(nullptr),
        mBeginCapture(beginCapture),
        mEndCapture(endCapture)
  {
  }
  TCaptureValueWrapper(TObject* object, typename Base::MutableGetter getter, Setter setter, CaptureMember beginCapture,
                       CaptureMember endCapture, Core::IEventProvider* objectValueChangedEvent,
                       Core::IEventProvider* objectBeginCaptureEvent = nullptr,
                       Core::IEventProvider* objectEndCaptureEvent = nullptr)
      : Base(object, getter, objectValueChangedEvent, objectBeginCaptureEvent, objectEndCaptureEvent),
        mSetter(setter),
        mInternalSetter(nullptr),
        mBeginCapture(beginCapture),
        mEndCapture(endCapture)
  {
  }
  // Over a setter that takes the internal type (an enumeration read as an enumerator, set as an int).
  template <class TGetter, class TSetter = InternalSetter,
            class = typename std::enable_if<!std::is_same<TExternal, TInternal>::value &&
                                            std::is_same<TSetter, InternalSetter>::value>::type>
  TCaptureValueWrapper(TObject* object, TGetter getter, InternalSetter setter, CaptureMember beginCapture,
                       CaptureMember endCapture, Core::IEventProvider* objectValueChangedEvent,
                       Core::IEventProvider* objectBeginCaptureEvent = nullptr,
                       Core::IEventProvider* objectEndCaptureEvent = nullptr)
      : Base(object, getter, objectValueChangedEvent, objectBeginCaptureEvent, objectEndCaptureEvent),
        mSetter(nullptr),
        mInternalSetter(setter),
        mBeginCapture(beginCapture),
        mEndCapture(endCapture)
  {
  }
  ~TCaptureValueWrapper() override = default;

  void SetValue(ValueType value) override
  {
    TObject* const object = this->mObject;
    Setter const setter = mSetter;
    InternalSetter const internalSetter = mInternalSetter;
    if (object != nullptr && setter != nullptr)
      (object->*setter)(BindingsDetail::FromValue<TExternal>(value));
    else if (object != nullptr && internalSetter != nullptr)
      (object->*internalSetter)(BindingsDetail::FromValue<TInternal>(value));
    this->NotifyIfUnobserved();
  }
  void BeginCapture() override
  {
    this->OwnBeginCapture(BindingsDetail::CallCaptureMember(this->mObject, mBeginCapture));
  }
  void EndCapture() override
  {
    this->OwnEndCapture(BindingsDetail::CallCaptureMember(this->mObject, mEndCapture));
  }

private:
  Setter mSetter;
  InternalSetter mInternalSetter;
  CaptureMember mBeginCapture;
  CaptureMember mEndCapture;
};

template <class TObject, class TInfoIface, class TInfo, class TStruct, class TField,
          class TEventProvider = Core::CEventProvider>
class TConstCaptureValueSubStructWrapper : public TCaptureWrapperBase<TInfoIface, TInfo>
{
  typedef TCaptureWrapperBase<TInfoIface, TInfo> Base;

public:
  typedef typename Base::ValueType ValueType;
  typedef TStruct (TObject::*StructGetter)() const;
  typedef TStruct (TObject::*MutableStructGetter)();
  typedef TField (TStruct::*FieldGetter)() const;
  // A structure whose fields are plain members (C2DVector) is read and written through the member.
  typedef TField TStruct::*FieldMember;

  // structGetter: StructGetter or MutableStructGetter; fieldGetter: FieldGetter or FieldMember.
  template <class TStructGetter, class TFieldGetter>
  TConstCaptureValueSubStructWrapper(TObject* object, TStructGetter structGetter, TFieldGetter fieldGetter,
                                     Core::IEventProvider* objectValueChangedEvent,
                                     Core::IEventProvider* objectBeginCaptureEvent = nullptr,
                                     Core::IEventProvider* objectEndCaptureEvent = nullptr)
      : Base(objectValueChangedEvent, objectBeginCaptureEvent, objectEndCaptureEvent),
        mObject(object),
        mFieldGetter(nullptr),
        mFieldMember(nullptr),
        mStructGetter(nullptr),
        mMutableStructGetter(nullptr)
  {
    AssignStructGetter(structGetter);
    AssignFieldGetter(fieldGetter);
  }
  ~TConstCaptureValueSubStructWrapper() override = default;

  void Disconnect() override
  {
    this->RemoveRelays();
    this->ForgetEvents();
    mObject = nullptr;
  }

  ValueType GetValue() const override
  {
    TStruct copy;
    if (!ReadStruct(copy) || !HasFieldGetter())
      return this->DefaultValue();
    return static_cast<double>(ReadField(copy));
  }

protected:
  // Reads the structure from the object into copy; false without an object or a structure getter.
  bool ReadStruct(TStruct& copy) const
  {
    TObject* const object = mObject;
    StructGetter const structGetter = mStructGetter;
    MutableStructGetter const mutableStructGetter = mMutableStructGetter;
    if (object == nullptr)
      return false;
    if (structGetter != nullptr)
      copy = (object->*structGetter)();
    else if (mutableStructGetter != nullptr)
      copy = (object->*mutableStructGetter)();
    else
      return false;
    return true;
  }
  bool HasFieldGetter() const { return mFieldGetter != nullptr || mFieldMember != nullptr; }
  TField ReadField(TStruct const& copy) const
  {
    FieldGetter const fieldGetter = mFieldGetter;
    FieldMember const fieldMember = mFieldMember;
    return fieldGetter != nullptr ? (copy.*fieldGetter)() : copy.*fieldMember;
  }

  TObject* mObject;
  FieldGetter mFieldGetter;
  FieldMember mFieldMember;
  StructGetter mStructGetter;
  MutableStructGetter mMutableStructGetter;

private:
  void AssignStructGetter(StructGetter getter) { mStructGetter = getter; }
  void AssignStructGetter(MutableStructGetter getter) { mMutableStructGetter = getter; }
  void AssignStructGetter(std::nullptr_t) {}
  void AssignFieldGetter(FieldGetter getter) { mFieldGetter = getter; }
  void AssignFieldGetter(FieldMember member) { mFieldMember = member; }
  void AssignFieldGetter(std::nullptr_t) {}
};

template <class TObject, class TInfoIface, class TInfo, class TStruct, class TField, class TInternal = TField,
          class TEventProvider = Core::CEventProvider>
class TCaptureValueSubStructWrapper
    : public TConstCaptureValueSubStructWrapper<TObject, TInfoIface, TInfo, TStruct, TField, TEventProvider>,
      public virtual TICaptureObjectWrapper<typename BindingsDetail::TValueType<TInfoIface>::Type, TInfoIface>
{
  typedef TConstCaptureValueSubStructWrapper<TObject, TInfoIface, TInfo, TStruct, TField, TEventProvider> Base;

public:
  typedef typename Base::ValueType ValueType;
  typedef void (TStruct::*FieldSetter)(TField);
  typedef typename Base::FieldMember FieldMember;
  typedef void (TObject::*StructSetter)(TStruct const&);
  typedef void (TObject::*CaptureMember)();

  // structGetter: a const or non-const structure getter; fieldGetter and fieldSetter: the field's accessors,
  // or the field member for both.
  template <class TStructGetter, class TFieldGetter, class TFieldSetter>
  TCaptureValueSubStructWrapper(TObject* object, TStructGetter structGetter, StructSetter structSetter,
                                TFieldGetter fieldGetter, TFieldSetter fieldSetter, CaptureMember beginCapture,
                                CaptureMember endCapture, Core::IEventProvider* objectValueChangedEvent,
                                Core::IEventProvider* objectBeginCaptureEvent = nullptr,
                                Core::IEventProvider* objectEndCaptureEvent = nullptr)
      : Base(object, structGetter, fieldGetter, objectValueChangedEvent, objectBeginCaptureEvent,
             objectEndCaptureEvent),
        mFieldSetter(nullptr),
        mFieldSetterMember(nullptr),
        mStructSetter(structSetter),
        mBeginCapture(beginCapture),
        mEndCapture(endCapture)
  {
    AssignFieldSetter(fieldSetter);
  }
  ~TCaptureValueSubStructWrapper() override = default;

  void SetValue(ValueType value) override
  {
    TObject* const object = this->mObject;
    FieldSetter const fieldSetter = mFieldSetter;
    FieldMember const fieldSetterMember = mFieldSetterMember;
    StructSetter const structSetter = mStructSetter;
    TStruct copy;
    if ((fieldSetter != nullptr || fieldSetterMember != nullptr) && structSetter != nullptr && this->ReadStruct(copy))
    {
      TField const field = static_cast<TField>(BindingsDetail::TruncateToInt(value));
      if (fieldSetter != nullptr)
        (copy.*fieldSetter)(field);
      else
        copy.*fieldSetterMember = field;
      (object->*structSetter)(copy);
    }
    this->NotifyIfUnobserved();
  }
  void BeginCapture() override
  {
    this->OwnBeginCapture(BindingsDetail::CallCaptureMember(this->mObject, mBeginCapture));
  }
  void EndCapture() override
  {
    this->OwnEndCapture(BindingsDetail::CallCaptureMember(this->mObject, mEndCapture));
  }

private:
  void AssignFieldSetter(FieldSetter setter) { mFieldSetter = setter; }
  void AssignFieldSetter(FieldMember member) { mFieldSetterMember = member; }
  void AssignFieldSetter(std::nullptr_t) {}

  FieldSetter mFieldSetter;
  FieldMember mFieldSetterMember;
  StructSetter mStructSetter;
  CaptureMember mBeginCapture;
  CaptureMember mEndCapture;
};

} // namespace DataModel
} // namespace Corvel
