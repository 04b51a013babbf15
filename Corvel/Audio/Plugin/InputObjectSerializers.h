#pragma once
// Serializers of the plug-in core's input objects, each built on the stack around one write or read of the
// plug-in state document or a preset. Items (an index is appended in decimal from 0):
//
//   parameters        "count", "p0", "p1", ...    doubles
//   strings           "count", "s0", "s1", ...    texts
//   curves, surfaces,
//   custom properties "count", "obj0", ...        typed pointers (CTypeSerializer.h: "isNull", "type",
//                                                 content child)
//
// Writers write nothing when their collection is empty. Readers walk the core's own objects (the stored
// count is only checked for presence): more stored items than objects are ignored; a missing item sets the
// object's default on a complete stream and leaves it on an incremental one (an undo step).
//
// A document is outside input: an item that is present but unusable (a parameter value that is not a finite
// number, an unknown or malformed class identifier, content that does not load) leaves its object as it was
// and makes the read report failure. A stored null object restores the info's default value (the input
// factories always hold an object; for a plug-in slot this is the empty slot).

#include <type_traits>
#include <utility>

#include "Corvel/Audio/DSP/IAudioInit.h"
#include "Corvel/Audio/Plugin/CAudioPluginInternalsBase.h"
#include "Corvel/Audio/Plugin/TMTRefCountCaptureObjectFactory.h"
#include "Corvel/Containers/IVector.h"
#include "Corvel/Core/ICommand.h"
#include "Corvel/Core/TIConnect.h"
#include "Corvel/DataModel/Objects/CaptureObjectTypes.h"
#include "Corvel/Runtime/INamedObjectsFactory.h"
#include "Corvel/Serialization/IDataStream.h"
#include "Corvel/Serialization/ISerializable.h"

namespace Corvel {
namespace Audio {
namespace Plugin {

class CAudioPluginInternalsBase::CInputParamsSerializer : public virtual Serialization::ISerializable
{
public:
  typedef Containers::IVector<DataModel::Objects::ICaptureParam> Params;

  explicit CInputParamsSerializer(Params* params) : mParams(params) {}
  ~CInputParamsSerializer() override {}

  bool Serialize(Serialization::IWriteDataStream& stream) const override;
  // Every parameter gets one begin and one end of capture around the read, in index order.
  bool DeSerialize(Serialization::IReadDataStream const& stream) override;

private:
  Params* mParams;
};

class CInputStringsSerializer : public virtual Serialization::ISerialize
{
public:
  typedef Containers::IConstVector<DataModel::TICaptureObjectFactory<char const*, DataModel::Objects::IConstStringInfo>>
      Strings;

  explicit CInputStringsSerializer(Strings const* strings) : mStrings(strings) {}
  ~CInputStringsSerializer() override {}
  bool Serialize(Serialization::IWriteDataStream& stream) const override;

private:
  Strings const* mStrings;
};

class CInputStringsDeSerializer : public virtual Serialization::IDeSerialize
{
public:
  explicit CInputStringsDeSerializer(CMTInputStringFactories* strings) : mStrings(strings) {}
  ~CInputStringsDeSerializer() override {}
  bool DeSerialize(Serialization::IReadDataStream const& stream) override;

private:
  CMTInputStringFactories* mStrings;
};

// Told about each value the reader creates (before its content is read), connected first to the info of
// the object being read.
template <class T, class TInfo>
class IPostCreateCallBack : public virtual Core::TIArgCommand<T>, public virtual Core::TIConnect<TInfo>
{
public:
  ~IPostCreateCallBack() override {}
};

namespace Private {
// The class identifier of a typed pointer, as stored: a GUID-like text of bounded length.
bool IsPlausibleClassID(char const* classID);
} // namespace Private

template <class T, class TFactories>
class TInputObjectsSerializer : public virtual Serialization::ISerialize
{
public:
  explicit TInputObjectsSerializer(TFactories const* factories) : mFactories(factories) {}
  ~TInputObjectsSerializer() override {}
  bool Serialize(Serialization::IWriteDataStream& stream) const override;

private:
  TFactories const* mFactories;
};

template <class T, class TFactories>
class TInputObjectsDeSerializer : public virtual Serialization::IDeSerialize
{
public:
  typedef typename TFactories::Factory Factory;
  typedef typename std::remove_reference<decltype(std::declval<Factory>().GetInfo())>::type Info;
  typedef IPostCreateCallBack<T*, Info> CallBack;

  TInputObjectsDeSerializer(TFactories* factories, CallBack* callBack) : mFactories(factories), mCallBack(callBack)
  {
  }
  ~TInputObjectsDeSerializer() override {}
  bool DeSerialize(Serialization::IReadDataStream const& stream) override;

private:
  TFactories* mFactories;
  CallBack* mCallBack;
};

// Prepares each custom-property value the reader creates: connects it to its property's objects factory,
// to the plug-in's named objects and to the audio set-up (SetObjectContext), so that a value hosting a
// plug-in runs before its content is loaded. The named objects and the settings must outlive the read.
class CCustomPropertyValuePostCreateCallback
    : public IPostCreateCallBack<DataModel::Objects::IDynamicPropertyValue*,
                                 DataModel::Objects::IConstCustomPropertyInfo const>
{
public:
  // Either may be null.
  CCustomPropertyValuePostCreateCallback(Runtime::INamedObjectsFactory* namedObjects,
                                         DSP::AudioInitSettings const* settings)
      : mNamedObjects(namedObjects), mSettings(settings), mInfo(nullptr)
  {
  }
  ~CCustomPropertyValuePostCreateCallback() override {}

  void Connect(DataModel::Objects::IConstCustomPropertyInfo const* info) override { mInfo = info; }
  // Nothing for a null value.
  void Execute(DataModel::Objects::IDynamicPropertyValue* value) override;

private:
  Runtime::INamedObjectsFactory* mNamedObjects;
  DSP::AudioInitSettings const* mSettings;
  DataModel::Objects::IConstCustomPropertyInfo const* mInfo;
};

typedef TInputObjectsSerializer<Math::IFunction, CMTInputCurveFactories> CInputCurvesSerializer;
typedef TInputObjectsDeSerializer<Math::IFunction, CMTInputCurveFactories> CInputCurvesDeSerializer;
typedef TInputObjectsSerializer<Math::IBinaryFunction, CMTInputSurfaceFactories> CInputSurfacesSerializer;
typedef TInputObjectsDeSerializer<Math::IBinaryFunction, CMTInputSurfaceFactories> CInputSurfacesDeSerializer;
typedef TInputObjectsSerializer<DataModel::Objects::IDynamicPropertyValue, CMTInputCustomPropertyFactories>
    CInputCustomPropertiesSerializer;
typedef TInputObjectsDeSerializer<DataModel::Objects::IDynamicPropertyValue, CMTInputCustomPropertyFactories>
    CInputCustomPropertiesDeSerializer;

extern template class TInputObjectsSerializer<Math::IFunction, CMTInputCurveFactories>;
extern template class TInputObjectsDeSerializer<Math::IFunction, CMTInputCurveFactories>;
extern template class TInputObjectsSerializer<Math::IBinaryFunction, CMTInputSurfaceFactories>;
extern template class TInputObjectsDeSerializer<Math::IBinaryFunction, CMTInputSurfaceFactories>;
extern template class TInputObjectsSerializer<DataModel::Objects::IDynamicPropertyValue,
                                              CMTInputCustomPropertyFactories>;
extern template class TInputObjectsDeSerializer<DataModel::Objects::IDynamicPropertyValue,
                                                CMTInputCustomPropertyFactories>;

} // namespace Plugin
} // namespace Audio
} // namespace Corvel
