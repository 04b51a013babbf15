#pragma once
// CModelState: a detached snapshot of the values of a set of skin model objects (the persistent objects of
// a skin model, or the members of an objects group): every parameter, curve, surface, string and custom
// property by identifier, the element count of every collection and, recursively, the state of every
// objects group. It holds identifiers and copies only, so it outlives the model it was captured from, and
// copies share nothing (a copy can be posted to another thread).
//
// Stored layout (version 4), in this order:
//   "version"           int 4
//   "params"            list "p" of named doubles       ("name", "value")
//   "curves"            list "c" of named typed pointers of functions of one variable
//   "surfaces"          list "s" of named typed pointers of functions of two variables
//   "strings"           list "s" of named texts
//   "collectionCounts"  list "c" of named ints, each name the collection's identifier + ".count"
//   "properties"        list "p" of named typed pointers of custom property values
//   "groups"            list "g" of named nested states ("value" in this same layout)
// Older versions lack the later lists: collection counts come with version 2, properties with 3, groups
// with 4; an incremental stream reads all seven whatever its version. After Capture and DeSerialize every
// list is sorted by identifier in byte order (stable); reading keeps only the first item of an identifier
// that a list repeats.
//
// Apply writes the recorded values back, finding each object by identifier and kind (FindModelObject.h);
// identifiers that are gone or now name an object of another kind are reported in the dictionary's log and
// skipped. Applying a complete state (incremental false) also resets the parameters, curves, surfaces,
// strings and custom properties it does not mention to their defaults. Collection counts are applied
// first; setting one count may create or remove other collections, so the walk starts over after every
// change, a bounded number of times. Each count item is reported at most once however often the walk
// starts over, and a count outside 0..kMaxStoredCount (stored data is outside input) is reported and not
// applied.
//
// No locks: Capture and Apply run on the thread that owns the model's objects.

#include <list>

#include "Corvel/AppEngine/ISkinDynamicObjectsDictionary.h"
#include "Corvel/DataModel/Objects/IDynamicPropertyValue.h"
#include "Corvel/Math/IBinaryFunction.h"
#include "Corvel/Math/IFunction.h"
#include "Corvel/Serialization/TSerializableNamedTypedPointer.h"
#include "Corvel/Serialization/TSerializableNamedValue.h"

namespace Corvel {
namespace AppEngine {

class CModelState : public virtual Serialization::ISerializable
{
public:
  static constexpr int kVersion = 4;

  using ParamItem = Serialization::TSerializableNamedValue<double>;
  using CurveItem = Serialization::TSerializableNamedTypedPointer<Math::IFunction>;
  using SurfaceItem = Serialization::TSerializableNamedTypedPointer<Math::IBinaryFunction>;
  using StringItem = Serialization::TSerializableNamedValue<char const*>;
  using PropertyItem = Serialization::TSerializableNamedTypedPointer<DataModel::Objects::IDynamicPropertyValue>;
  using CountItem = Serialization::TSerializableNamedValue<int>;
  using GroupItem = Serialization::TSerializableNamedValue<CModelState>;

  using Params = std::list<ParamItem>;
  using Curves = std::list<CurveItem>;
  using Surfaces = std::list<SurfaceItem>;
  using Strings = std::list<StringItem>;
  using Properties = std::list<PropertyItem>;
  using CollectionCounts = std::list<CountItem>;
  using Groups = std::list<GroupItem>;

  CModelState();
  // A deep copy: the functions and property values are cloned, nested states copied.
  CModelState(CModelState const& other);
  CModelState& operator=(CModelState const& other);

  // Writes the layout above; every write is attempted, the result is their AND.
  bool Serialize(Serialization::IWriteDataStream& stream) const override;
  ~CModelState() override;
  // Reads the lists the stored version holds (all seven from an incremental stream) and sorts them. True
  // when every list read succeeded, otherwise the stream's IsIncremental; the lists read so far stay.
  bool DeSerialize(Serialization::IReadDataStream const& stream) override;
  // The same, adding one error to log (when given) when the stored state is refused (the result false).
  bool DeSerialize(Serialization::IReadDataStream const& stream, Core::IMessageLog* log);

  // Deletes the held functions and property values and empties every list.
  void Clear();
  // Replaces the content by the present values of the dictionary's objects. A dictionary that gives no
  // iterators leaves the state empty.
  void Capture(IConstSkinDynamicObjectsDictionary const& objects);
  // Writes the recorded values into the dictionary's objects; incremental false also resets what the
  // state does not mention. The state itself does not change.
  void Apply(IConstSkinDynamicObjectsDictionary const& objects, bool incremental) const;

  Params const& GetParams() const { return mParams; }
  Curves const& GetCurves() const { return mCurves; }
  Surfaces const& GetSurfaces() const { return mSurfaces; }
  Strings const& GetStrings() const { return mStrings; }
  Properties const& GetProperties() const { return mProperties; }
  CollectionCounts const& GetCollectionCounts() const { return mCollectionCounts; }
  Groups const& GetGroups() const { return mGroups; }

private:
  // Groups report to the log of the dictionary the capture started from (theirs have none).
  void CaptureNested(IConstSkinDynamicObjectsDictionary const& objects, Core::IMessageLog* log, int depth);
  void ApplyCollectionCounts(IConstSkinDynamicObjectsDictionary const& objects) const;
  void ResetUnmentioned(IConstSkinDynamicObjectsDictionary const& objects) const;
  void Sort();
  void DropRepeatedIdentifiers();

  Params mParams;
  Curves mCurves;
  Surfaces mSurfaces;
  Strings mStrings;
  Properties mProperties;
  CollectionCounts mCollectionCounts;
  Groups mGroups;
};

} // namespace AppEngine
} // namespace Corvel
