#pragma once
// FindModelObject<T>: the lookup of a skin model object by identifier and kind. The object filed under the
// identifier is asked for the interface T (ModelObjectQuery.h); T = Runtime::IDynamicObject gives the object
// itself. A failed lookup returns null and, when asked to report and the dictionary has a log, adds one
// error (type 0, level 0) to it:
//   "<identifier>: Unknown identifier (object does not exist)."
//   "<identifier>: Unknown <kind word> identifier (wrong object type)."
// The kind word of T comes from TModelObjectKindWord<T>.

#include <type_traits>

#include "Corvel/AppEngine/ICollection.h"
#include "Corvel/AppEngine/IObjectsGroup.h"
#include "Corvel/AppEngine/ISkinDynamicObjectsDictionary.h"
#include "Corvel/AppEngine/ModelObjectQuery.h"
#include "Corvel/Core/IEventProvider.h"
#include "Corvel/DataModel/Objects/CaptureObjectTypes.h"
#include "Corvel/DataModel/Objects/IAction.h"

namespace Corvel {
namespace AppEngine {

template <class T>
struct TModelObjectKindWord;

#define CORVEL_MODEL_OBJECT_KIND_WORD(Type, word)           \
  template <>                                               \
  struct TModelObjectKindWord<Type>                         \
  {                                                         \
    static char const* Get() { return word; }               \
  }

CORVEL_MODEL_OBJECT_KIND_WORD(DataModel::Objects::ICaptureParam, "parameter");
CORVEL_MODEL_OBJECT_KIND_WORD(DataModel::Objects::IConstCaptureParam, "read only parameter");
CORVEL_MODEL_OBJECT_KIND_WORD(DataModel::Objects::ICaptureCurve, "curve");
CORVEL_MODEL_OBJECT_KIND_WORD(DataModel::Objects::IConstCaptureCurve, "read only curve");
CORVEL_MODEL_OBJECT_KIND_WORD(DataModel::Objects::ICaptureSurface, "surface");
CORVEL_MODEL_OBJECT_KIND_WORD(DataModel::Objects::IConstCaptureSurface, "read only surface");
CORVEL_MODEL_OBJECT_KIND_WORD(DataModel::Objects::ICaptureString, "string");
CORVEL_MODEL_OBJECT_KIND_WORD(DataModel::Objects::IConstCaptureString, "read only string");
CORVEL_MODEL_OBJECT_KIND_WORD(DataModel::Objects::ICaptureCustomProperty, "custom property");
CORVEL_MODEL_OBJECT_KIND_WORD(DataModel::Objects::IConstCaptureCustomProperty, "read only custom property");
CORVEL_MODEL_OBJECT_KIND_WORD(DataModel::ICollection, "collection");
CORVEL_MODEL_OBJECT_KIND_WORD(DataModel::IConstCollection, "read only collection");
CORVEL_MODEL_OBJECT_KIND_WORD(DataModel::IObjectsGroup, "group");
CORVEL_MODEL_OBJECT_KIND_WORD(DataModel::Objects::IConstParamInfo, "parameter info");
CORVEL_MODEL_OBJECT_KIND_WORD(DataModel::Objects::IConstAction, "action");
CORVEL_MODEL_OBJECT_KIND_WORD(Core::IEventProvider, "event");

#undef CORVEL_MODEL_OBJECT_KIND_WORD

namespace Detail {
// Adds the lookup error for identifier to the dictionary's log, when it has one. A null kind word gives
// the "object does not exist" text.
void ReportModelObjectLookup(IConstSkinDynamicObjectsDictionary const& objects, char const* identifier,
                             char const* kindWord);
} // namespace Detail

template <class T>
T* FindModelObject(IConstSkinDynamicObjectsDictionary const& objects, char const* identifier, bool report)
{
  Runtime::IDynamicObject* const object = objects.FindObject(identifier);
  if (object == nullptr)
  {
    if (report)
      Detail::ReportModelObjectLookup(objects, identifier, nullptr);
    return nullptr;
  }
  if constexpr (std::is_same<T, Runtime::IDynamicObject>::value)
  {
    return object;
  }
  else
  {
    T* const found = QueryInterface<T>(*object);
    if (found == nullptr && report)
      Detail::ReportModelObjectLookup(objects, identifier, TModelObjectKindWord<T>::Get());
    return found;
  }
}

} // namespace AppEngine
} // namespace Corvel
