/*
 * Stores and reloads a list of index pairs, and plain int lists, as named items in a data stream.
 * Both reading paths fill a copy of the current values: a refused count drops the copy and leaves
 * the old values alone, otherwise the copy is swapped in and the stream's result is returned. Item
 * results are combined with &=, which does not short-circuit, so a failed item does not stop the
 * ones after it.
 */
#include "Corvel/Audio/PluginHost/CParamsMappingTable.h"

#include <cstring>

#include "Corvel/Audio/PluginHost/Private/SerializedList.h"
#include "Corvel/Runtime/TStaticFactory.h"

CORVEL_REGISTER_OBJECT_CLASS(Corvel::Audio::PluginHost::CParamsMappingTable,
                             Corvel::DataModel::Objects::IDynamicPropertyValue);

namespace Corvel {
namespace Audio {
namespace PluginHost {

namespace {

// Reads an index item that must be -1 (unassigned) or more; a refused value leaves field as it was.
bool ReadIndex(Serialization::IReadDataStream const& stream, char const* key, int& field)
{
  int value = -1;
  if (!stream.ReadInt(key, value) || value < -1)
    return false;
  field = value;
  return true;
}

} // namespace

bool CParamsMappingTable::PluginParamIndex::Serialize(Serialization::IWriteDataStream& stream) const
{
  bool result = stream.WriteInt("pluginPropIndex", pluginPropIndex);
  result &= stream.WriteInt("paramIndex", paramIndex);
  return result;
}

bool CParamsMappingTable::PluginParamIndex::DeSerialize(Serialization::IReadDataStream const& stream)
{
  // A bad first index does not keep the second from being read: with -2 and 7 stored,
  // pluginPropIndex keeps its old value, paramIndex becomes 7 and the result is false.
  bool result = ReadIndex(stream, "pluginPropIndex", pluginPropIndex);
  result &= ReadIndex(stream, "paramIndex", paramIndex);
  return result;
}

// The count is clamped before the cast, because a negative int such as -1 would become a huge
// size_t.
CParamsMappingTable::CParamsMappingTable(int count) : mEntries(static_cast<size_t>(count > 0 ? count : 0)) {}

// Virtual bases are constructed by the most derived class, so they are named here and
// default-constructed; only mEntries is taken from other.
CParamsMappingTable::CParamsMappingTable(CParamsMappingTable const& other)
    : Runtime::IDynamicObject(), Serialization::ISerialize(), Serialization::IDeSerialize(),
      Serialization::ISerializable(), Serialization::ITypeSerializable(), DataModel::Objects::IDynamicPropertyValue(),
      mEntries(other.mEntries)
{
}

CParamsMappingTable& CParamsMappingTable::operator=(CParamsMappingTable const& other)
{
  mEntries = other.mEntries;
  return *this;
}

CParamsMappingTable::~CParamsMappingTable() = default;

Runtime::IDynamicObject* CParamsMappingTable::GetMember(char const* key)
{
  // The null test comes first because strcmp needs two valid strings.
  if (key == nullptr || std::strcmp(key, kClassID) != 0)
    return nullptr;
  DataModel::Objects::IDynamicPropertyValue* self = this;
  return self;
}

Runtime::IDynamicObject* CParamsMappingTable::GetMember(char const* key) const
{
  return const_cast<CParamsMappingTable*>(this)->GetMember(key);
}

DataModel::Objects::IDynamicPropertyValue* CParamsMappingTable::Clone() const
{
  return new CParamsMappingTable(*this);
}

bool CParamsMappingTable::IsEqual(DataModel::Objects::IDynamicPropertyValue const& other) const
{
  if (other.GetMember(kClassID) == nullptr)
    return false;
  // static_cast cannot go down from a virtual base, hence dynamic_cast. The vectors compare by
  // size and then pair by pair, so a table with an extra unassigned entry at its end is not equal
  // to one without it.
  CParamsMappingTable const* const table = dynamic_cast<CParamsMappingTable const*>(&other);
  return table != nullptr && table->mEntries == mEntries;
}

bool CParamsMappingTable::Serialize(Serialization::IWriteDataStream& stream) const
{
  return stream.WriteObject("map", Private::TListWriter<PluginParamIndex>("m", mEntries));
}

bool CParamsMappingTable::DeSerialize(Serialization::IReadDataStream const& stream)
{
  // If the reader is never run, this copy still equals mEntries and the swap below changes
  // nothing.
  std::vector<PluginParamIndex> entries = mEntries;
  Private::TListReader<PluginParamIndex> reader("m", entries, kMaxEntries);
  const bool result = stream.ReadObject("map", reader);
  // A refused count is told apart from a false result with an accepted count: in the second case
  // the entries are still taken over, and the caller gets false.
  if (reader.IsRefused())
    return false;
  mEntries.swap(entries);
  return result;
}

void CParamsMappingTable::SetSize(int count)
{
  // Entries below the new size keep their values: going from 3 to 5 keeps three and adds two
  // unassigned ones. References obtained from GetEntry must not be kept across this call, since
  // resizing can move or remove the entries.
  mEntries.resize(static_cast<size_t>(count > 0 ? count : 0));
}

bool WriteIntList(Serialization::IWriteDataStream& stream, char const* name, char const* item,
                  std::vector<int> const& values)
{
  // Holds the caller's item name and list by pointer and reference only, so it must not outlive
  // the WriteObject call it is made for.
  class CWriter : public virtual Serialization::ISerialize
  {
  public:
    CWriter(char const* item, std::vector<int> const& values) : mItem(item), mValues(values) {}
    bool Serialize(Serialization::IWriteDataStream& stream) const override
    {
      const int count = static_cast<int>(mValues.size());
      bool result = stream.WriteInt(Private::CountKey(mItem).c_str(), count);
      for (int i = 0; i < count; ++i)
        result &= stream.WriteInt(Private::ItemKey(mItem, i).c_str(), mValues[static_cast<size_t>(i)]);
      return result;
    }

  private:
    char const* mItem;
    std::vector<int> const& mValues;
  };
  return stream.WriteObject(name, CWriter(item, values));
}

bool ReadIntList(Serialization::IReadDataStream const& stream, char const* name, char const* item,
                 std::vector<int>& values, int maxCount)
{
  class CReader : public virtual Serialization::IDeSerialize
  {
  public:
    CReader(char const* item, std::vector<int>& values, int maxCount)
        : mItem(item), mValues(values), mMaxCount(maxCount)
    {
    }
    bool DeSerialize(Serialization::IReadDataStream const& stream) override
    {
      int count = -1;
      // The count is checked before the resize, so a stored number cannot demand more than
      // maxCount elements. It starts at -1.
      if (!stream.ReadInt(Private::CountKey(mItem).c_str(), count) || count < 0 || count > mMaxCount)
      {
        mRefused = true;
        return false;
      }
      // Elements already in the copy stay as starting values, and added ones start at 0, until
      // their items are read.
      mValues.resize(static_cast<size_t>(count));
      bool result = true;
      for (int i = 0; i < count; ++i)
        result &= stream.ReadInt(Private::ItemKey(mItem, i).c_str(), mValues[static_cast<size_t>(i)]);
      return result;
    }
    bool mRefused = false;

  private:
    char const* mItem;
    std::vector<int>& mValues;
    int mMaxCount;
  };
  std::vector<int> read = values;
  CReader reader(item, read, maxCount);
  const bool result = stream.ReadObject(name, reader);
  // With values {1, 2, 3} and a maxCount of 10, a stored count of 11 returns here and leaves the
  // three values; a count of 2 ends with a list of two.
  if (reader.mRefused)
    return false;
  values.swap(read);
  return result;
}

} // namespace PluginHost
} // namespace Audio
} // namespace Corvel
