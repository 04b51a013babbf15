#pragma once
// Saving and loading a lookup table (TLookupTable.h) as items of a data object:
//
//   "min", "max"    the abscissa range (doubles in double tables, floats in float tables)
//   "valuesCount"   int, the number of values N
//   "values"        byte data, the N values in index order in the machine's IEEE 754 form, no guards
//
// TLookupTableSerializer and TLookupTableDeSerializer are made on the stack over a table for one call.
// Stored data is outside input: a count outside 0..kMaxStoredCount, a non-finite range or a range whose
// scale is not finite is refused, the table is left as it was and the load fails.

#include <cmath>
#include <cstring>

#include "Corvel/Audio/DSP/TLookupTable.h"
#include "Corvel/Serialization/CItemName.h"
#include "Corvel/Serialization/IDataStream.h"

namespace Corvel {
namespace Serialization {
namespace Detail {

inline bool WriteTableBound(IWriteDataStream& stream, char const* name, double value)
{
  return stream.WriteDouble(name, value);
}
inline bool WriteTableBound(IWriteDataStream& stream, char const* name, float value)
{
  return stream.WriteFloat(name, value);
}
inline bool ReadTableBound(IReadDataStream const& stream, char const* name, double& value)
{
  return stream.ReadDouble(name, value);
}
inline bool ReadTableBound(IReadDataStream const& stream, char const* name, float& value)
{
  return stream.ReadFloat(name, value);
}

} // namespace Detail

template <class L>
class TLookupTableSerializer : public virtual ISerialize
{
public:
  explicit TLookupTableSerializer(L const& table) : mTable(table) {}
  ~TLookupTableSerializer() override {}

  // Writes "min", "max", "valuesCount" and "values"; true only when all four writes succeed.
  bool Serialize(IWriteDataStream& stream) const override
  {
    using T = typename L::ValueType;
    const int count = mTable.GetCount();
    bool result = Detail::WriteTableBound(stream, "min", mTable.GetMin());
    result = Detail::WriteTableBound(stream, "max", mTable.GetMax()) && result;
    result = stream.WriteInt("valuesCount", count) && result;
    result = stream.WriteData("values", mTable.GetEntries() + L::kFirstValue,
                              static_cast<std::uint64_t>(count) * sizeof(T)) &&
             result;
    return result;
  }

private:
  L const& mTable;
};

template <class L>
class TLookupTableDeSerializer : public virtual IDeSerialize
{
public:
  explicit TLookupTableDeSerializer(L& table) : mTable(table) {}
  ~TLookupTableDeSerializer() override {}

  // Reads the four items. A missing "min", "max" or "valuesCount" keeps the table's value on an
  // incremental stream and becomes 0 on a complete one. "values" is loaded only when its size is exactly
  // N values; otherwise the table keeps its leading entries, resized to N. True when "values", "min" and
  // "max" were read, otherwise the stream's incremental flag; false, with the table untouched, when the
  // stored count or range is unusable.
  bool DeSerialize(IReadDataStream const& stream) override
  {
    using T = typename L::ValueType;
    const bool incremental = stream.IsIncremental();

    T min = mTable.GetMin();
    const bool minRead = Detail::ReadTableBound(stream, "min", min);
    if (!minRead && !incremental)
      min = T(0);
    T max = mTable.GetMax();
    const bool maxRead = Detail::ReadTableBound(stream, "max", max);
    if (!maxRead && !incremental)
      max = T(0);
    int count = mTable.GetCount();
    if (!stream.ReadInt("valuesCount", count) && !incremental)
      count = 0;

    void* data = nullptr;
    int size = 0;
    const bool valuesRead = stream.ReadData("values", data, size);
    unsigned char* const bytes = static_cast<unsigned char*>(data);

    if (!IsUsable(count, min, max))
    {
      delete[] bytes;
      return false;
    }

    mTable.SetMin(min);
    mTable.SetMax(max);
    mTable.SetCount(count);
    // A scale left over from an earlier range (min = max keeps it) must still map min to position 0.
    if (!std::isfinite(mTable.mScale))
      mTable.mScale = T(0);
    if (valuesRead && size >= 0 && static_cast<std::size_t>(size) == static_cast<std::size_t>(count) * sizeof(T))
    {
      if (count > 0)
      {
        std::memcpy(mTable.GetEntries() + L::kFirstValue, bytes, static_cast<std::size_t>(size));
        mTable.RefreshGuards();
      }
    }
    delete[] bytes;
    return (valuesRead && minRead && maxRead) || incremental;
  }

private:
  // Returns whether a stored count and range can be read without leaving the store.
  static bool IsUsable(int count, typename L::ValueType min, typename L::ValueType max)
  {
    using T = typename L::ValueType;
    if (!IsSaneStoredCount(count) || !std::isfinite(min) || !std::isfinite(max) || !std::isfinite(max - min))
      return false;
    if (min != max && count > 0 && !std::isfinite(static_cast<T>(count - 1) / (max - min)))
      return false;
    return true;
  }

  L& mTable;
};

} // namespace Serialization
} // namespace Corvel
