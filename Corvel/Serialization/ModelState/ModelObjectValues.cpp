/*
 * Handles one model object by asking it for one interface after another, in the order parameter,
 * string, curve, surface, custom property, group; the first that answers decides. Writing, reading
 * and type naming each repeat this order, so that an object answering to several interfaces counts
 * as the same kind in all three; a new kind has to go into each at the same place. Writing and
 * type naming ask for the read-only interfaces, reading for the writable ones. Groups pass their
 * members to the group content serializers, under a depth count that writing and reading share on
 * a thread.
 */
#include "Corvel/Serialization/ModelState/ModelObjectValues.h"

#include "Corvel/AppEngine/CObjectsGroupContentSerializer.h"
#include "Corvel/AppEngine/ModelObjectQuery.h"
#include "Corvel/DataModel/Objects/CaptureObjectTypes.h"
#include "Corvel/Serialization/CTypeSerializer.h"
#include "Corvel/Serialization/CXmlDataObject.h"
#include "Corvel/Serialization/TRuntimeDeSerializer.h"

namespace Corvel {
namespace AppEngine {
namespace {

using namespace DataModel;
using namespace DataModel::Objects;

// Groups nested deeper than this are refused: a group that contains itself would recurse for ever.
const int kMaxValueGroupDepth = 64;
// Kept per thread rather than passed along, because the nesting runs through the group content
// serializers, which are given only the group.
thread_local int tGroupDepth = 0;

// Counts one group level for as long as it lives, so the early return for a group nested too
// deeply gives its level back as well.
class CGroupDepthScope
{
public:
  CGroupDepthScope() { ++tGroupDepth; }
  ~CGroupDepthScope() { --tGroupDepth; }
  // A copy would lower the count when destroyed without ever having raised it.
  CGroupDepthScope(CGroupDepthScope const&) = delete;
  CGroupDepthScope& operator=(CGroupDepthScope const&) = delete;

  // The constructor has already counted this group: the outermost one sees 1, level 64 still
  // passes and level 65 is refused.
  bool IsTooDeep() const { return tGroupDepth > kMaxValueGroupDepth; }
};

// Tells whether the stream handed the object a view to read, that is whether the item was there.
class CReachedDeSerializer : public virtual Serialization::IDeSerialize
{
public:
  explicit CReachedDeSerializer(Serialization::IDeSerialize& object) : mObject(object) {}
  bool DeSerialize(Serialization::IReadDataStream const& stream) override
  {
    // Set before forwarding, so an item that is present but fails to read still counts as reached,
    // and the caller does not reset the whole group.
    mReached = true;
    return mObject.DeSerialize(stream);
  }
  bool IsReached() const { return mReached; }

private:
  // Not owned: the wrapped object must outlive this one.
  Serialization::IDeSerialize& mObject;
  bool mReached = false;
};

// Reads a typed value into a capture of a function or property value; the default when it cannot be
// read from a plain stream.
template <class I, class Capture, class Default>
void ReadTypedValue(Serialization::IReadDataStream const& stream, char const* name, Capture& capture,
                    Default const& defaultValue)
{
  I* value = nullptr;
  Serialization::TRuntimeDeSerializer<I> reader(&value);
  // Both tests are needed: a read that succeeds but leaves value null is treated like a missing
  // item.
  if (stream.ReadObject(name, reader) && value != nullptr)
    capture.SetValue(*value);
  else if (!stream.IsIncremental())
    capture.SetValue(defaultValue);
  // Frees whatever the reader created on every route, also an object left behind by a read that
  // reported failure; deleting null does nothing.
  delete value;
}

} // namespace

bool WriteModelObjectValue(Serialization::IWriteDataStream& stream, char const* name,
                           Runtime::IDynamicObject const& object)
{
  if (IConstCaptureParam const* const param = QueryConstInterface<IConstCaptureParam>(object))
    return stream.WriteDouble(name, param->GetValue());
  if (IConstCaptureString const* const text = QueryConstInterface<IConstCaptureString>(object))
    return stream.WriteString(name, text->GetValue());
  if (IConstCaptureCurve const* const curve = QueryConstInterface<IConstCaptureCurve>(object))
    return stream.WriteObject(name, Serialization::CTypeSerializer(&curve->GetValue()));
  if (IConstCaptureSurface const* const surface = QueryConstInterface<IConstCaptureSurface>(object))
    return stream.WriteObject(name, Serialization::CTypeSerializer(&surface->GetValue()));
  if (IConstCaptureCustomProperty const* const property = QueryConstInterface<IConstCaptureCustomProperty>(object))
    return stream.WriteObject(name, Serialization::CTypeSerializer(&property->GetValue()));
  if (IConstObjectsGroup const* const group = QueryConstInterface<IConstObjectsGroup>(object))
  {
    // Has to stay alive until WriteObject returns, because the members, and any groups among them,
    // are written inside that call.
    const CGroupDepthScope depth;
    if (depth.IsTooDeep())
      return false;
    return stream.WriteObject(name, CObjectsGroupContentSerializer(group));
  }
  return false;
}

// The result tells whether the kind was recognised, not whether an item was found. An object that
// offers only a read-only interface matches none of the queries here and ends in false, although
// WriteModelObjectValue can write it.
bool ReadModelObjectValue(Serialization::IReadDataStream const& stream, char const* name,
                          Runtime::IDynamicObject& object)
{
  if (ICaptureParam* const param = QueryInterface<ICaptureParam>(object))
  {
    double value = 0.0;
    if (stream.ReadDouble(name, value))
      param->SetValue(value);
    else if (!stream.IsIncremental())
      param->SetValue(param->GetInfo().GetDefault());
    return true;
  }
  if (ICaptureString* const text = QueryInterface<ICaptureString>(object))
  {
    char* value = nullptr;
    if (stream.ReadString(name, value))
      text->SetValue(value);
    else if (!stream.IsIncremental())
      text->SetValue(text->GetInfo().GetDefaultValue());
    // The text arrives as an array this function has to free, whether or not it was used; value is
    // still null when nothing was allocated.
    delete[] value;
    return true;
  }
  if (ICaptureCurve* const curve = QueryInterface<ICaptureCurve>(object))
  {
    ReadTypedValue<Math::IFunction>(stream, name, *curve, curve->GetInfo().GetDefaultCurve());
    return true;
  }
  if (ICaptureSurface* const surface = QueryInterface<ICaptureSurface>(object))
  {
    ReadTypedValue<Math::IBinaryFunction>(stream, name, *surface, surface->GetInfo().GetDefaultSurface());
    return true;
  }
  if (ICaptureCustomProperty* const property = QueryInterface<ICaptureCustomProperty>(object))
  {
    ReadTypedValue<IDynamicPropertyValue>(stream, name, *property, property->GetInfo().GetDefaultValue());
    return true;
  }
  if (IObjectsGroup* const group = QueryInterface<IObjectsGroup>(object))
  {
    const CGroupDepthScope depth;
    // Where writing fails at this depth, reading reports success and leaves the group's members as
    // they are.
    if (depth.IsTooDeep())
      return true;
    CObjectsGroupContentDeSerializer content(group);
    CReachedDeSerializer reader(content);
    // The result is not used, because false does not tell a missing item from one that was read
    // badly; IsReached does, and only a missing item leads to the defaults.
    stream.ReadObject(name, reader);
    if (!reader.IsReached())
    {
      // No group item: every member takes its default, as from an empty document.
      const Serialization::CXmlDataObject empty("Root", Serialization::CXmlBaseDataObject::kAttributesMode);
      content.DeSerialize(empty);
    }
    return true;
  }
  return false;
}

// A writable object also gets the read-only interface's identifier, so writable and read-only
// objects of one kind compare as equal.
char const* GetModelObjectTypeID(Runtime::IDynamicObject const& object)
{
  if (QueryConstInterface<IConstCaptureParam>(object) != nullptr)
    return Runtime::TInterfaceIdentity<IConstCaptureParam>::GetInterfaceID();
  if (QueryConstInterface<IConstCaptureString>(object) != nullptr)
    return Runtime::TInterfaceIdentity<IConstCaptureString>::GetInterfaceID();
  if (QueryConstInterface<IConstCaptureCurve>(object) != nullptr)
    return Runtime::TInterfaceIdentity<IConstCaptureCurve>::GetInterfaceID();
  if (QueryConstInterface<IConstCaptureSurface>(object) != nullptr)
    return Runtime::TInterfaceIdentity<IConstCaptureSurface>::GetInterfaceID();
  if (QueryConstInterface<IConstCaptureCustomProperty>(object) != nullptr)
    return Runtime::TInterfaceIdentity<IConstCaptureCustomProperty>::GetInterfaceID();
  if (QueryConstInterface<IConstObjectsGroup>(object) != nullptr)
    return Runtime::TInterfaceIdentity<IConstObjectsGroup>::GetInterfaceID();
  return nullptr;
}

} // namespace AppEngine
} // namespace Corvel
