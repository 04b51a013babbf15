// Model loading, import between models of one thread and export across threads.

#include <memory>
#include <string>

#include "Corvel/AppEngine/CSkinModelFactory.h"
#include "Corvel/AppEngine/CSkinParser.h"
#include "Corvel/AppEngine/ExportModelObjectsMT.h"
#include "Corvel/AppEngine/ISkinModel.h"
#include "Corvel/AppEngine/ImportObjectsWithPrefix.h"
#include "Corvel/AppEngine/LoadSkinModelFile.h"
#include "Corvel/AppEngine/ModelObjectQuery.h"
#include "Corvel/DataModel/Bindings/MTProxies.h"

namespace Corvel {
namespace AppEngine {

namespace {

namespace Objects = DataModel::Objects;

// Loads a model from a file and makes the objects of one model available in another. Import
// registers the source's objects themselves, while export wraps each one in a proxy built with the
// thread invokers of both models. Both walk a dictionary of the source, build the full name here,
// let the filter decide and then register the entry in the receiving model. An object "gain" of a
// model named "osc" becomes "osc.gain"; a source without a name adds no dot. A refused entry turns
// the result false but does not stop the walk.
std::string FullName(ISkinModel* source, char const* name)
{
  char const* const prefix = source->GetName();
  std::string full = prefix != nullptr ? prefix : "";
  if (!full.empty())
    full += '.';
  return full + (name != nullptr ? name : "");
}

// No filter means that every name is accepted. The filter is asked for the full name, prefix
// included.
bool Accepted(ISkinModelExposure const* filter, std::string const& name)
{
  return filter == nullptr || filter->HasName(name.c_str());
}

// Calls visit (name, object) for every entry of dictionary, in order.
template <class F>
void ForEachEntry(Runtime::IConstDynamicObjectsDictionary const& dictionary, F visit)
{
  // Objects and names come from two separate iterators that advance together, so their orders must
  // match for a name to belong to its object. The iterators are owned here, and if either is
  // missing nothing is visited.
  std::unique_ptr<Containers::IIterator<Runtime::IDynamicObject>> objects(dictionary.CreateIterator());
  std::unique_ptr<Containers::IConstValueIterator<char const*>> names(dictionary.CreateNamesIterator());
  if (!objects || !names)
    return;
  objects->First();
  names->First();
  while (!names->IsDone() && !objects->IsDone())
  {
    // A null entry is skipped, but both iterators still advance below; otherwise the following
    // names would shift against their objects.
    if (Runtime::IDynamicObject* const object = objects->GetCurrent())
      visit(names->GetValue(), *object);
    objects->Next();
    names->Next();
  }
}

// Asks through the const GetMember, so it also finds interfaces offered only for reading. The cast
// merely gives the proxies the non-const pointer they take; T is one of the IConst interfaces
// here.
template <class T>
T* QueryConst(Runtime::IDynamicObject& object)
{
  return const_cast<T*>(QueryConstInterface<T>(object));
}

// Creates the proxy of the first interface that object answers and registers it in target; false when the
// object is of none of the exported kinds (registered is then left alone).
bool ExportObject(ISkinModel* target, char const* name, Runtime::IDynamicObject& object,
                  ISkinModelExposure const* filter, System::IThreadInvoker* user, System::IThreadInvoker* source,
                  bool& registered)
{
  // The order of the tests matters. Each writable interface is tried before its read-only
  // counterpart, so an object that offers both gets the writable proxy. The first match ends the
  // chain: an object that answers as both a curve and a parameter is exported once, as a curve.
  if (Objects::ICaptureSurface* const o = QueryInterface<Objects::ICaptureSurface>(object))
    registered = target->AddSurfaceProxy(name, new Objects::CCaptureSurfaceMTProxy(o, user, source), filter, 1);
  else if (Objects::IConstCaptureSurface* const o = QueryConst<Objects::IConstCaptureSurface>(object))
    registered =
        target->AddConstSurfaceProxy(name, new Objects::CConstCaptureSurfaceMTProxy(o, user, source), filter, 1);
  else if (Objects::ICaptureCurve* const o = QueryInterface<Objects::ICaptureCurve>(object))
    registered = target->AddCurveProxy(name, new Objects::CCaptureCurveMTProxy(o, user, source), filter, 1);
  else if (Objects::IConstCaptureCurve* const o = QueryConst<Objects::IConstCaptureCurve>(object))
    registered = target->AddConstCurveProxy(name, new Objects::CConstCaptureCurveMTProxy(o, user, source), filter, 1);
  else if (Objects::ICaptureCustomProperty* const o = QueryInterface<Objects::ICaptureCustomProperty>(object))
    registered =
        target->AddPropertyProxy(name, new Objects::CCaptureCustomPropertyMTProxy(o, user, source), filter, 1);
  else if (Objects::IConstCaptureCustomProperty* const o = QueryConst<Objects::IConstCaptureCustomProperty>(object))
    registered = target->AddConstPropertyProxy(
        name, new Objects::CConstCaptureCustomPropertyMTProxy(o, user, source), filter, 1);
  else if (Objects::ICaptureParam* const o = QueryInterface<Objects::ICaptureParam>(object))
    registered = target->AddParamProxy(name, new Objects::CCaptureParamMTProxy(o, user, source), filter, 1);
  else if (Objects::IConstCaptureParam* const o = QueryConst<Objects::IConstCaptureParam>(object))
    registered = target->AddConstParamProxy(name, new Objects::CConstCaptureParamMTProxy(o, user, source), filter, 1);
  else if (Objects::ICaptureString* const o = QueryInterface<Objects::ICaptureString>(object))
    registered = target->AddStringProxy(name, new Objects::CCaptureStringMTProxy(o, user, source), filter, 1);
  else if (Objects::IConstCaptureString* const o = QueryConst<Objects::IConstCaptureString>(object))
    registered = target->AddConstStringProxy(name, new Objects::CConstCaptureStringMTProxy(o, user, source), filter, 1);
  else
    return false;
  // Says only that the kind was recognised; whether the target took the proxy is in registered.
  return true;
}

bool ImportFrom(ISkinModel* model, ISkinModel* source, Runtime::IConstDynamicObjectsDictionary const& dictionary,
                ISkinModelExposure const* filter)
{
  if (model == nullptr || source == nullptr)
    return false;
  bool result = true;
  ForEachEntry(dictionary, [&](char const* name, Runtime::IDynamicObject& object) {
    std::string const full = FullName(source, name);
    if (!Accepted(filter, full))
      return;
    // AddObject stands before the && so that it runs even after an earlier failure; the other way
    // round, the first refusal would keep all later entries from being added.
    result = model->GetObjects().AddObject(full.c_str(), &object, 0) && result;
  });
  return result;
}

} // namespace

bool LoadSkinModelFile(char const* path, ISkinModel* model, Core::IMessageLog* log)
{
  if (path == nullptr || model == nullptr)
    return false;
  // Declared before the factory, which holds its address, so the parser is destroyed after it.
  CSkinParser parser(log);
  bool result = false;
  {
    // The inner scope ends the factory before the method returns, so whatever its destructor does
    // is finished when the caller gets the result.
    CSkinModelFactory factory(log, &parser, model, nullptr);
    result = factory.ParseModelFile(path, true);
  }
  return result;
}

bool ExportModelObjectsMT(ISkinModel* target, ISkinModel* source, ISkinModelExposure const* filter)
{
  if (target == nullptr || source == nullptr)
    return false;
  // The target's thread is the using side of each proxy and the source's thread is where the real
  // object lives; the proxy constructors take them in that order.
  System::IThreadInvoker* const user = target->GetThreadInvoker();
  System::IThreadInvoker* const sourceSide = source->GetThreadInvoker();
  bool result = true;
  ForEachEntry(source->GetExposedObjects(), [&](char const* name, Runtime::IDynamicObject& object) {
    std::string const full = FullName(source, name);
    if (!Accepted(filter, full))
      return;
    // Starts as true, and the result is updated only for exported kinds, so an object with no
    // matching proxy is passed over without making the export fail.
    bool registered = true;
    if (ExportObject(target, full.c_str(), object, filter, user, sourceSide, registered))
      result = registered && result;
  });
  return result;
}

// Covers only what the source exposes, whereas the next method takes all its objects. The source
// is tested here because its dictionary is fetched before ImportFrom can check anything.
bool ImportObjectsWithPrefix(ISkinModel* model, ISkinModel* source, ISkinModelExposure const* filter)
{
  return source != nullptr && ImportFrom(model, source, source->GetExposedObjects(), filter);
}

bool ImportModelObjectsWithPrefix(ISkinModel* model, ISkinModel* source, ISkinModelExposure const* filter)
{
  return source != nullptr && ImportFrom(model, source, source->GetObjects(), filter);
}

// Takes the names from item and removes the entries of those names from model, using each name as
// item lists it. The iterator walks item's dictionary while model's shrinks, so the two should be
// different models.
void RemoveObjectsOf(ISkinModel* model, ISkinModel* item)
{
  if (model == nullptr || item == nullptr)
    return;
  std::unique_ptr<Containers::IConstValueIterator<char const*>> names(item->GetObjects().CreateNamesIterator());
  if (!names)
    return;
  for (names->First(); !names->IsDone(); names->Next())
    model->RemoveObject(names->GetValue());
}

} // namespace AppEngine
} // namespace Corvel
