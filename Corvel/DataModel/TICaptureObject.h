#pragma once
// The capture interfaces of the data model: a typed observable value together with its capture state
// (TIConstCaptureValue, TICaptureValue), plus the description of the value (TIConstCaptureObject,
// TICaptureObject). The wrapper twins are objects computed from other objects, which Disconnect detaches;
// the factory twins hand out a new copy from GetValue (thread-safe holders of objects and texts).
//
// Instances: T = double with IConstParamInfo (parameters), IFunction const& with IConstCurveInfo (curves),
// IBinaryFunction const& with IConstSurfaceInfo (surfaces), char const* with IConstStringInfo (strings) and
// IDynamicPropertyValue const& with IConstCustomPropertyInfo (custom properties); see CaptureObjectTypes.h.
// Every interface base is virtual, so an object reaches each interface once whichever path it takes.
//
// GetValue of an object or text hands out the object's own value, valid until the next SetValue; SetValue
// never keeps the caller's object. Value-changed listeners run after the new value is stored.

#include "Corvel/Core/IDisconnect.h"
#include "Corvel/Core/TValue.h"
#include "Corvel/Core/TValueFactory.h"
#include "Corvel/DataModel/ICapture.h"

namespace Corvel {
namespace DataModel {

template <class T>
class TIConstCaptureValue : public virtual Core::TIConstValue<T>, public virtual Core::IConstCapture
{
};

template <class T>
class TICaptureValue : public virtual Core::TIValue<T>, public virtual TIConstCaptureValue<T>,
                       public virtual Core::ICapture
{
};

template <class T, class Info>
class TIConstCaptureObject : public virtual TIConstCaptureValue<T>
{
public:
  typedef Info InfoType;

  // The object's description.
  virtual Info const& GetInfo() const = 0;
  virtual Info const& GetInfo() = 0;
};

template <class T, class Info>
class TICaptureObject : public virtual TIConstCaptureObject<T, Info>, public virtual TICaptureValue<T>
{
};

template <class T, class Info>
class TIConstCaptureObjectWrapper : public virtual Core::IDisconnect, public virtual TIConstCaptureObject<T, Info>
{
};

template <class T, class Info>
class TICaptureObjectWrapper : public virtual TIConstCaptureObjectWrapper<T, Info>,
                               public virtual TICaptureObject<T, Info>
{
};

template <class T>
class TIConstCaptureValueFactory : public virtual Core::TIConstValueFactory<T>, public virtual Core::IConstCapture
{
};

template <class T>
class TICaptureValueFactory : public virtual Core::TIValueFactory<T>, public virtual TIConstCaptureValueFactory<T>,
                              public virtual Core::ICapture
{
};

template <class T, class Info>
class TIConstCaptureObjectFactory : public virtual TIConstCaptureValueFactory<T>
{
public:
  typedef Info InfoType;

  virtual Info const& GetInfo() const = 0;
  virtual Info const& GetInfo() = 0;
};

template <class T, class Info>
class TICaptureObjectFactory : public virtual TIConstCaptureObjectFactory<T, Info>,
                               public virtual TICaptureValueFactory<T>
{
};

} // namespace DataModel
} // namespace Corvel
