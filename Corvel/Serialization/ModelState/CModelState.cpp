/*
 * Takes a snapshot of the values in a model's objects dictionary, one list of named items per
 * kind, and puts it back. Capture fills the lists from live objects, DeSerialize from a stream;
 * both sort them by identifier, and DeSerialize then drops repeats, which relies on that order.
 * Apply works in an order that matters: collection counts, nested groups, defaults for unmentioned
 * objects unless incremental, then stored values. A group's members form a nested state of the
 * same class, so Capture and Apply recurse. Curves, surfaces and properties sit behind pointers
 * the state owns.
 */
#include "Corvel/Serialization/ModelState/CModelState.h"

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include <boost/unordered_map.hpp>

#include "Corvel/Core/CCharString.h"
#include "Corvel/Serialization/CItemName.h"
#include "Corvel/Serialization/ModelState/FindModelObject.h"
#include "Corvel/Serialization/TStdContainerSerializer.h"

namespace Corvel {
namespace AppEngine {
namespace {

using namespace DataModel;
using namespace DataModel::Objects;

const char* const kCountSuffix = ".count";
// Must stay the length of kCountSuffix: CaptureNested appends the suffix and ApplyCollectionCounts
// cuts this many characters off again.
const int kCountSuffixLength = 6;
// Groups nested deeper than this are recorded empty: a group that contains itself would recurse for ever.
const int kMaxGroupDepth = 64;

// Compares bytes, so the order depends neither on the locale nor on upper and lower case being
// related.
template <class Item>
bool NameLess(Item const& a, Item const& b)
{
  return std::strcmp(a.GetName(), b.GetName()) < 0;
}

// std::list's sort is stable: items with equal identifiers keep their order of arrival, which
// decides the one DropRepeats keeps.
template <class List>
void SortByName(List& list)
{
  list.sort(&NameLess<typename List::value_type>);
}

// Erases from a sorted list every item whose identifier repeats the one before it; dispose releases what
// an erased item owns.
template <class List, class Dispose>
void DropRepeats(List& list, Dispose dispose)
{
  // An empty list has no first item to keep, and stepping past its end below would be undefined.
  if (list.empty())
    return;
  auto kept = list.begin();
  auto item = kept;
  for (++item; item != list.end();)
  {
    // The comparison is with the last item kept, not the last one seen, so a longer run collapses
    // too: a, a, a, b becomes a, b, with the first a surviving.
    if (std::strcmp(kept->GetName(), item->GetName()) == 0)
    {
      dispose(*item);
      // Erasing from a std::list invalidates only the erased item's iterator, so kept stays usable
      // and erase returns the next item to look at.
      item = list.erase(item);
    }
    else
    {
      kept = item++;
    }
  }
}

template <class List>
void DropRepeats(List& list)
{
  DropRepeats(list, [](typename List::value_type&) {});
}

// For lists whose items point to objects the state owns: the repeat's object is deleted before its
// item is erased, or it would leak.
template <class List>
void DropRepeatedPointers(List& list)
{
  DropRepeats(list, [](typename List::value_type& item) {
    delete item.GetPointer();
    item.SetPointer(nullptr);
  });
}

// Appends to target, which the copy constructor passes in empty. Each new item gets its own clone
// under the same identifier, so no two states delete the same object.
template <class Item, class I>
void CloneInto(std::list<Item>& target, std::list<Item> const& source, I* (*clone)(I const*))
{
  for (Item const& item : source)
    target.emplace_back(item.GetName(), clone(item.GetPointer()));
}

// A null object stays null. The cast is unchecked, so Clone must return an object that really is
// an I.
template <class I>
I* CloneObject(I const* object)
{
  return object != nullptr ? static_cast<I*>(object->Clone()) : nullptr;
}

// Leaves the items in place with null pointers, so a second call deletes nothing twice; the caller
// clears the list afterwards.
template <class Item>
void DeletePointers(std::list<Item>& items)
{
  for (Item& item : items)
  {
    delete item.GetPointer();
    item.SetPointer(nullptr);
  }
}

// Each list becomes a child object of its own. Child objects have separate name spaces, so two
// lists can share a prefix such as "s" without their items colliding.
template <class List>
bool WriteList(Serialization::IWriteDataStream& stream, char const* name, List const& list, char const* prefix)
{
  Serialization::TStdContainerSerializer<List> writer(&list, prefix);
  return stream.WriteObject(name, writer);
}

template <class List>
bool ReadList(Serialization::IReadDataStream const& stream, char const* name, List& list, char const* prefix)
{
  Serialization::TStdContainerDeSerializer<typename List::value_type, List> reader(&list, prefix);
  return stream.ReadObject(name, reader);
}

// Without a log the message is dropped; callers carry on either way.
void AddError(IConstSkinDynamicObjectsDictionary const& objects, Core::CCharString const& text)
{
  Core::IMessageLog* const log = objects.GetLog();
  if (log != nullptr)
    log->AddMessage(Core::IMessageLog::kError, text.GetText(), 0);
}

} // namespace

namespace Detail {

// A null kindWord means nothing has that identifier; otherwise the object exists but is of another
// kind. For "Gain" and "curve" the text reads "Gain: Unknown curve identifier (wrong object
// type)."
void ReportModelObjectLookup(IConstSkinDynamicObjectsDictionary const& objects, char const* identifier,
                             char const* kindWord)
{
  Core::CCharString text(identifier);
  if (kindWord == nullptr)
  {
    text.Append(": Unknown identifier (object does not exist).", false);
  }
  else
  {
    text.Append(": Unknown ", false);
    text.Append(kindWord, false);
    text.Append(" identifier (wrong object type).", false);
  }
  AddError(objects, text);
}

} // namespace Detail

CModelState::CModelState() {}

// Value lists are copied directly, nested group states included; the three pointer lists start
// empty and are filled with clones.
CModelState::CModelState(CModelState const& other)
    : ISerialize(), IDeSerialize(), ISerializable(), mParams(other.mParams), mStrings(other.mStrings),
      mCollectionCounts(other.mCollectionCounts), mGroups(other.mGroups)
{
  CloneInto(mCurves, other.mCurves, &CloneObject<Math::IFunction>);
  CloneInto(mSurfaces, other.mSurfaces, &CloneObject<Math::IBinaryFunction>);
  CloneInto(mProperties, other.mProperties, &CloneObject<IDynamicPropertyValue>);
}

CModelState& CModelState::operator=(CModelState const& other)
{
  if (this != &other)
  {
    // The copy is made before Clear, so other may even be a state nested in one of this state's
    // own groups. After the swaps copy holds the emptied lists, and its destructor has nothing
    // left to free.
    CModelState copy(other);
    Clear();
    mParams.swap(copy.mParams);
    mCurves.swap(copy.mCurves);
    mSurfaces.swap(copy.mSurfaces);
    mStrings.swap(copy.mStrings);
    mProperties.swap(copy.mProperties);
    mCollectionCounts.swap(copy.mCollectionCounts);
    mGroups.swap(copy.mGroups);
  }
  return *this;
}

CModelState::~CModelState() { Clear(); }

void CModelState::Clear()
{
  // The owned objects go first: once the lists are cleared, the pointers to them are gone.
  DeletePointers(mCurves);
  DeletePointers(mSurfaces);
  DeletePointers(mProperties);
  mParams.clear();
  mCurves.clear();
  mSurfaces.clear();
  mStrings.clear();
  mProperties.clear();
  mCollectionCounts.clear();
  mGroups.clear();
}

void CModelState::Sort()
{
  SortByName(mParams);
  SortByName(mCurves);
  SortByName(mSurfaces);
  SortByName(mStrings);
  SortByName(mProperties);
  SortByName(mCollectionCounts);
  SortByName(mGroups);
}

bool CModelState::Serialize(Serialization::IWriteDataStream& stream) const
{
  bool result = stream.WriteInt("version", kVersion);
  // The write stands left of && so that it runs even after an earlier failure; the other way
  // round, the first failure would skip every later list.
  result = WriteList(stream, "params", mParams, "p") && result;
  result = WriteList(stream, "curves", mCurves, "c") && result;
  result = WriteList(stream, "surfaces", mSurfaces, "s") && result;
  result = WriteList(stream, "strings", mStrings, "s") && result;
  result = WriteList(stream, "collectionCounts", mCollectionCounts, "c") && result;
  result = WriteList(stream, "properties", mProperties, "p") && result;
  result = WriteList(stream, "groups", mGroups, "g") && result;
  return result;
}

// Needs sorted lists, since only neighbours are compared. Lists of pointers take the variant that
// also deletes the dropped objects.
void CModelState::DropRepeatedIdentifiers()
{
  DropRepeats(mParams);
  DropRepeatedPointers(mCurves);
  DropRepeatedPointers(mSurfaces);
  DropRepeats(mStrings);
  DropRepeatedPointers(mProperties);
  DropRepeats(mCollectionCounts);
  DropRepeats(mGroups);
}

bool CModelState::DeSerialize(Serialization::IReadDataStream const& stream) { return DeSerialize(stream, nullptr); }

// Reads what it can and keeps it even when it returns false. Lists added by later versions are
// required only from streams that claim such a version: a complete version 2 stream must hold
// collectionCounts, but properties and groups are not looked for.
bool CModelState::DeSerialize(Serialization::IReadDataStream const& stream, Core::IMessageLog* log)
{
  // Stays 0 when the item is missing, so a complete stream without a version is asked for the
  // first four lists only.
  int version = 0;
  stream.ReadInt("version", version);
  // An incremental stream may leave out the version as unchanged, so its version cannot tell which
  // lists to expect; the later lists are then tried regardless.
  const bool incremental = stream.IsIncremental();

  bool result = ReadList(stream, "params", mParams, "p");
  result = ReadList(stream, "curves", mCurves, "c") && result;
  result = ReadList(stream, "surfaces", mSurfaces, "s") && result;
  result = ReadList(stream, "strings", mStrings, "s") && result;
  if (version > 1 || incremental)
    result = ReadList(stream, "collectionCounts", mCollectionCounts, "c") && result;
  if (version > 2 || incremental)
    result = ReadList(stream, "properties", mProperties, "p") && result;
  if (version > 3 || incremental)
    result = ReadList(stream, "groups", mGroups, "g") && result;
  Sort();
  DropRepeatedIdentifiers();
  // In an incremental stream a list that is missing means "unchanged", so a failed read is no
  // error there.
  if (result || incremental)
    return true;
  if (log != nullptr)
    log->AddMessage(Core::IMessageLog::kError, "Model state: the stored state is damaged or incomplete.", 0);
  return false;
}

void CModelState::Capture(IConstSkinDynamicObjectsDictionary const& objects)
{
  // The log is taken from the outermost dictionary and handed down, so messages about nested
  // groups end up in the same place.
  CaptureNested(objects, objects.GetLog(), 0);
}

// Replaces whatever the state held before. The two iterators are stepped together and must run in
// the same order, since an object's identifier is simply the name at the same position.
void CModelState::CaptureNested(IConstSkinDynamicObjectsDictionary const& objects, Core::IMessageLog* log, int depth)
{
  Clear();
  Containers::IConstIterator<Runtime::IDynamicObject>* const entries = objects.CreateConstIterator();
  Containers::IConstValueIterator<char const*>* const names = objects.CreateNamesIterator();
  if (entries != nullptr && names != nullptr)
  {
    // First pass: collections only. A collection "Curves" with 3 entries is recorded as
    // "Curves.count" with value 3.
    for (entries->First(), names->First(); !entries->IsDone() && !names->IsDone(); entries->Next(), names->Next())
    {
      Runtime::IDynamicObject const* const object = entries->GetCurrent();
      ICollection const* const collection = object != nullptr ? QueryConstInterface<ICollection>(*object) : nullptr;
      if (collection != nullptr)
      {
        Core::CCharString name(names->GetValue());
        name.Append(kCountSuffix, false);
        mCollectionCounts.emplace_back(name.GetText(), collection->GetCount());
      }
    }

    for (entries->First(), names->First(); !entries->IsDone() && !names->IsDone(); entries->Next(), names->Next())
    {
      Runtime::IDynamicObject const* const object = entries->GetCurrent();
      // The loop header still advances both iterators, so skipping an object does not shift the
      // names.
      if (object == nullptr)
        continue;
      char const* const name = names->GetValue();
      // The checks are independent, not alternatives: an object that offers several of these
      // interfaces is recorded in several lists.
      if (ICaptureParam const* const param = QueryConstInterface<ICaptureParam>(*object))
        mParams.emplace_back(name, param->GetValue());
      // The clone belongs to the state, so later changes to the model's curve do not reach the
      // snapshot.
      if (ICaptureCurve const* const curve = QueryConstInterface<ICaptureCurve>(*object))
        mCurves.emplace_back(name, curve->GetValue().Clone());
      if (ICaptureSurface const* const surface = QueryConstInterface<ICaptureSurface>(*object))
        mSurfaces.emplace_back(name, surface->GetValue().Clone());
      if (ICaptureString const* const text = QueryConstInterface<ICaptureString>(*object))
        mStrings.emplace_back(name, text->GetValue());
      if (IConstCaptureCustomProperty const* const property = QueryConstInterface<IConstCaptureCustomProperty>(*object))
        mProperties.emplace_back(name, property->GetValue().Clone());
      if (IConstObjectsGroup const* const group = QueryConstInterface<IConstObjectsGroup>(*object))
      {
        // The empty state is inserted first and filled in place, which spares a deep copy of the
        // filled one and leaves an entry even when the depth limit stops the recursion.
        mGroups.emplace_back(name, CModelState());
        // The outermost dictionary has depth 0, so members are recorded down to depth 64; a group
        // found at that depth keeps its empty state.
        if (depth < kMaxGroupDepth)
        {
          mGroups.back().GetValue().CaptureNested(group->GetMembers(), log, depth + 1);
        }
        else
        {
          Core::CCharString text(name);
          text.Append(": Objects group nested too deeply (does it contain itself?); its members are not recorded.",
                      false);
          if (log != nullptr)
            log->AddMessage(Core::IMessageLog::kError, text.GetText(), 0);
        }
      }
    }
  }
  // The iterators belong to the caller. Deleting null does nothing, so this also covers the case
  // where only one was created.
  delete entries;
  delete names;
  Sort();
}

// Counts must be settled before other items are looked up, because changing one can create or
// remove the objects they name.
void CModelState::ApplyCollectionCounts(IConstSkinDynamicObjectsDictionary const& objects) const
{
  // The identifiers are resolved from the stored names once; a count outside the stored-count bound is
  // reported here and never applied.
  struct SCount
  {
    Core::CCharString mIdentifier;
    // Points into the item of mCollectionCounts, which must stay unchanged while this runs.
    char const* mStored;
    int mCount;
    bool mApplicable;
    bool mReported;
  };
  std::vector<SCount> counts;
  counts.reserve(mCollectionCounts.size());
  for (CountItem const& item : mCollectionCounts)
  {
    SCount entry{Core::CCharString(), item.GetName(), item.GetValue(), true, false};
    // "Curves.count" has 12 characters, 12 - 6 = 6, so the identifier is "Curves". With nothing
    // left before the suffix the identifier stays empty.
    const int length = static_cast<int>(std::strlen(entry.mStored)) - kCountSuffixLength;
    if (length > 0)
      entry.mIdentifier.AssignLeft(Core::CCharString(entry.mStored), length, false);
    if (!Serialization::IsSaneStoredCount(entry.mCount))
    {
      Core::CCharString text;
      text.Format("%s: Collection count %d is out of range (0 to %d); it is not applied.", entry.mStored,
                  entry.mCount, Serialization::kMaxStoredCount);
      AddError(objects, text);
      entry.mApplicable = false;
    }
    counts.push_back(entry);
  }

  // Each change may create or remove collections, so the walk starts over (at the second item); a model
  // whose counts never settle stops restarting once every item could have caused one restart. An item
  // is reported (not found, or its count not reached) the first time only.
  int restartsLeft = static_cast<int>(counts.size());
  std::size_t index = 0;
  while (index < counts.size())
  {
    SCount& entry = counts[index];
    if (!entry.mApplicable)
    {
      ++index;
      continue;
    }
    ICollection* const collection = FindModelObject<ICollection>(objects, entry.mIdentifier.GetText(), !entry.mReported);
    if (collection == nullptr)
    {
      entry.mReported = true;
      ++index;
      continue;
    }
    // Settled counts are passed over without a SetCount, so a repeated walk changes only what an
    // earlier change has disturbed.
    if (collection->GetCount() == entry.mCount)
    {
      ++index;
      continue;
    }
    collection->SetCount(entry.mCount);
    // The count is read back because the collection decides what it accepts; a refused count is
    // reported and the walk moves on without a restart.
    if (collection->GetCount() != entry.mCount)
    {
      if (!entry.mReported)
      {
        Core::CCharString text;
        text.Format("%s: Unable to set the collection count to %d.", entry.mStored, entry.mCount);
        AddError(objects, text);
        entry.mReported = true;
      }
      ++index;
      continue;
    }
    // With the restarts used up the walk only moves forward, so the loop is sure to end; the
    // remaining counts are still set once.
    if (restartsLeft <= 0)
    {
      ++index;
      continue;
    }
    --restartsLeft;
    index = 1;
  }
}

// Collects the dictionary's objects, strikes out those with a stored value and sets the rest to
// the defaults of their own info. A collection's count is not touched here.
void CModelState::ResetUnmentioned(IConstSkinDynamicObjectsDictionary const& objects) const
{
  // The keys are copies of the names and the objects are not owned, so the map does not depend on
  // the iterators deleted below.
  boost::unordered_map<std::string, Runtime::IDynamicObject*> unmentioned;
  Containers::IIterator<Runtime::IDynamicObject>* const entries = objects.CreateIterator();
  Containers::IConstValueIterator<char const*>* const names = objects.CreateNamesIterator();
  if (entries != nullptr && names != nullptr)
  {
    for (entries->First(), names->First(); !entries->IsDone() && !names->IsDone(); entries->Next(), names->Next())
    {
      char const* const name = names->GetValue();
      if (name != nullptr && entries->GetCurrent() != nullptr)
        unmentioned.emplace(name, entries->GetCurrent());
    }
  }
  delete entries;
  delete names;

  for (ParamItem const& item : mParams)
    unmentioned.erase(item.GetName());
  for (CurveItem const& item : mCurves)
    unmentioned.erase(item.GetName());
  for (SurfaceItem const& item : mSurfaces)
    unmentioned.erase(item.GetName());
  for (StringItem const& item : mStrings)
    unmentioned.erase(item.GetName());
  for (PropertyItem const& item : mProperties)
    unmentioned.erase(item.GetName());
  for (CountItem const& item : mCollectionCounts)
    unmentioned.erase(item.GetName());

  // The map has no defined order, so the defaults must not depend on which object is reset first.
  for (auto const& entry : unmentioned)
  {
    Runtime::IDynamicObject& object = *entry.second;
    if (ICaptureParam* const param = QueryInterface<ICaptureParam>(object))
      param->SetValue(param->GetInfo().GetDefault());
    if (ICaptureCurve* const curve = QueryInterface<ICaptureCurve>(object))
      curve->SetValue(curve->GetInfo().GetDefaultCurve());
    if (ICaptureSurface* const surface = QueryInterface<ICaptureSurface>(object))
      surface->SetValue(surface->GetInfo().GetDefaultSurface());
    if (ICaptureString* const text = QueryInterface<ICaptureString>(object))
      text->SetValue(text->GetInfo().GetDefaultValue());
    if (ICaptureCustomProperty* const property = QueryInterface<ICaptureCustomProperty>(object))
      property->SetValue(property->GetInfo().GetDefaultValue());
  }
}

// Leaves the state itself unchanged, so it can be applied again. An identifier that is not found,
// or names an object of another kind, is reported and skipped; the remaining items are still
// applied.
void CModelState::Apply(IConstSkinDynamicObjectsDictionary const& objects, bool incremental) const
{
  ApplyCollectionCounts(objects);

  for (GroupItem const& item : mGroups)
  {
    IObjectsGroup* const group = FindModelObject<IObjectsGroup>(objects, item.GetName(), true);
    // Runs the whole sequence, counts and defaults included, on the group's own members, whose
    // identifiers are looked up in that dictionary.
    if (group != nullptr)
      item.GetValue().Apply(group->GetMembers(), incremental);
  }

  // An incremental state lists only changes, so a missing object means "unchanged" and must keep
  // its value. In a complete state the defaults go in before the stored values, which thus have
  // the last word.
  if (!incremental)
    ResetUnmentioned(objects);

  for (ParamItem const& item : mParams)
  {
    if (ICaptureParam* const param = FindModelObject<ICaptureParam>(objects, item.GetName(), true))
      param->SetValue(item.GetValue());
  }
  for (CurveItem const& item : mCurves)
  {
    ICaptureCurve* const curve = FindModelObject<ICaptureCurve>(objects, item.GetName(), true);
    // An item may carry no curve, since null pointers survive cloning; it is then passed over
    // instead of dereferenced. Surfaces and properties below follow the same rule.
    if (curve != nullptr && item.GetPointer() != nullptr)
      curve->SetValue(*item.GetPointer());
  }
  for (SurfaceItem const& item : mSurfaces)
  {
    ICaptureSurface* const surface = FindModelObject<ICaptureSurface>(objects, item.GetName(), true);
    if (surface != nullptr && item.GetPointer() != nullptr)
      surface->SetValue(*item.GetPointer());
  }
  for (StringItem const& item : mStrings)
  {
    if (ICaptureString* const text = FindModelObject<ICaptureString>(objects, item.GetName(), true))
      text->SetValue(item.GetValue());
  }
  for (PropertyItem const& item : mProperties)
  {
    ICaptureCustomProperty* const property = FindModelObject<ICaptureCustomProperty>(objects, item.GetName(), true);
    if (property != nullptr && item.GetPointer() != nullptr)
      property->SetValue(*item.GetPointer());
  }
}

} // namespace AppEngine
} // namespace Corvel
