/*
 * Stores a name-to-text map as a sorted list of pairs and reads it back. Both directions pass
 * through a temporary CPairList: writing fills it from the map and hands it to the container
 * serializer inside one child object, while reading fills it from the stream and only then
 * replaces the map's content. CollectPairs serves both, since an incremental read needs the
 * present pairs as its base.
 */
#include "Corvel/Serialization/CNamedAttributesSerializer.h"

#include <cstring>
#include <list>
#include <memory>

#include "Corvel/Serialization/TSerializableNamedValue.h"
#include "Corvel/Serialization/TStdContainerSerializer.h"

namespace Corvel {
namespace Serialization {
namespace {

using CPair = TSerializableNamedValue<char const*>;
using CPairList = std::list<CPair>;

const char* const kListName = "namedValues";
const char* const kItemPrefix = "item";

// The pairs of attributes, sorted by name in ascending byte order.
void CollectPairs(Containers::IConstNamedAttributes const& attributes, CPairList& pairs)
{
  std::unique_ptr<Containers::IConstValueIterator<char const*>> names(attributes.CreateNamesIterator());
  std::unique_ptr<Containers::IConstValueIterator<char const*>> values(attributes.CreateValuesIterator());
  if (!names || !values)
    return;
  names->First();
  values->First();
  // Names and values come from separate iterators advanced in step, so both must enumerate in the
  // same order; the shorter one ends the loop.
  while (!names->IsDone() && !values->IsDone())
  {
    pairs.emplace_back(names->GetValue(), values->GetValue());
    names->Next();
    values->Next();
  }
  // Makes the stored order independent of the map's own order; by bytes, "B" (66) sorts before "a"
  // (97).
  pairs.sort([](CPair const& a, CPair const& b) { return std::strcmp(a.GetName(), b.GetName()) < 0; });
}

class CPairListSerializer : public virtual ISerialize
{
public:
  explicit CPairListSerializer(CPairList const& pairs) : mPairs(pairs) {}
  bool Serialize(IWriteDataStream& stream) const override
  {
    return TStdContainerSerializer<CPairList>(&mPairs, kItemPrefix).Serialize(stream);
  }

private:
  CPairList const& mPairs;
};

} // namespace

bool CNamedAttributesSerializer::Serialize(IWriteDataStream& stream) const
{
  CPairList pairs;
  CollectPairs(mAttributes, pairs);
  return stream.WriteObject(kListName, CPairListSerializer(pairs));
}

bool CNamedAttributesDeSerializer::DeSerialize(IReadDataStream const& stream)
{
  CPairList pairs;
  if (stream.IsIncremental())
    CollectPairs(mAttributes, pairs);
  TStdContainerDeSerializer<CPair, CPairList> reader(&pairs, kItemPrefix);
  const bool read = stream.ReadObject(kListName, reader);
  if (!read && !stream.IsIncremental())
    return false;
  // Clearing first makes names absent from pairs disappear from the map.
  mAttributes.Clear();
  for (CPair const& pair : pairs)
    mAttributes.SetValue(pair.GetName(), pair.GetValue());
  return read || stream.IsIncremental();
}

} // namespace Serialization
} // namespace Corvel
