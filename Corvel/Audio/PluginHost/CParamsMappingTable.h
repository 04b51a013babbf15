#pragma once
// CParamsMappingTable: which parameter of which hosted plug-in each of the effect's mapping controls
// drives (entry j: mapping control j). A custom-property value of the effect, replaced whole by the slot
// action's commands.
//
// Saved form: object "map" holding "mCount" and the entries "m0", "m1", ... (each "pluginPropIndex",
// "paramIndex"). A stored count outside 0..kMaxEntries is refused and the table keeps its entries.

#include <cstddef>
#include <vector>

#include "Corvel/DataModel/Objects/IDynamicPropertyValue.h"
#include "Corvel/Serialization/ISerializable.h"

namespace Corvel {
namespace Audio {
namespace PluginHost {

class CParamsMappingTable : public virtual DataModel::Objects::IDynamicPropertyValue
{
public:
  static constexpr char const* kClassID = "{D0A22DA4-83B1-4dd4-A037-7509D066EE26}";
  // The largest number of entries a stored table may hold.
  static constexpr int kMaxEntries = 4096;

  // One assignment; unassigned when either field is -1.
  class PluginParamIndex : public virtual Serialization::ISerializable
  {
  public:
    PluginParamIndex() = default;
    PluginParamIndex(int pluginPropIndex, int paramIndex) : pluginPropIndex(pluginPropIndex), paramIndex(paramIndex) {}
    PluginParamIndex(PluginParamIndex const& other) = default;
    PluginParamIndex& operator=(PluginParamIndex const& other) = default;
    ~PluginParamIndex() override {}

    bool Serialize(Serialization::IWriteDataStream& stream) const override;
    bool DeSerialize(Serialization::IReadDataStream const& stream) override;

    bool IsAssigned() const { return pluginPropIndex != -1 && paramIndex != -1; }
    void Reset() { pluginPropIndex = paramIndex = -1; }
    bool operator==(PluginParamIndex const& other) const
    {
      return pluginPropIndex == other.pluginPropIndex && paramIndex == other.paramIndex;
    }
    bool operator!=(PluginParamIndex const& other) const { return !(*this == other); }

    // Slot index of the plug-in slot; -1: unassigned.
    int pluginPropIndex = -1;
    // Index in that plug-in's parameter list; -1: unassigned.
    int paramIndex = -1;
  };

  // count unassigned entries (none for a negative count).
  explicit CParamsMappingTable(int count = 0);
  CParamsMappingTable(CParamsMappingTable const& other);
  CParamsMappingTable& operator=(CParamsMappingTable const& other);
  ~CParamsMappingTable() override;

  // This table for its class identifier, else null.
  Runtime::IDynamicObject* GetMember(char const* key) override;
  Runtime::IDynamicObject* GetMember(char const* key) const override;
  DataModel::Objects::IDynamicPropertyValue* Clone() const override;
  // True when other is a mapping table with the same entries.
  bool IsEqual(DataModel::Objects::IDynamicPropertyValue const& other) const override;
  char const* GetClassID() const override { return kClassID; }
  bool Serialize(Serialization::IWriteDataStream& stream) const override;
  // Refuses a count outside 0..kMaxEntries (false, nothing changed); otherwise reads the entries in order,
  // resizing the table to the count.
  bool DeSerialize(Serialization::IReadDataStream const& stream) override;

  int GetSize() const { return static_cast<int>(mEntries.size()); }
  // New entries are unassigned; a negative count empties the table.
  void SetSize(int count);
  // Entry index (0 <= index < GetSize()).
  PluginParamIndex const& GetEntry(int index) const { return mEntries[static_cast<std::size_t>(index)]; }
  PluginParamIndex& GetEntry(int index) { return mEntries[static_cast<std::size_t>(index)]; }
  PluginParamIndex const& operator[](int index) const { return GetEntry(index); }
  PluginParamIndex& operator[](int index) { return GetEntry(index); }

private:
  std::vector<PluginParamIndex> mEntries;
};

// The saved list of int32 values (the clipboard's "PluginParamsMap"): an object name holding
// "<item>Count" and "<item>0", "<item>1", ... A stored count outside 0..maxCount is refused.
bool WriteIntList(Serialization::IWriteDataStream& stream, char const* name, char const* item,
                  std::vector<int> const& values);
bool ReadIntList(Serialization::IReadDataStream const& stream, char const* name, char const* item,
                 std::vector<int>& values, int maxCount);

} // namespace PluginHost
} // namespace Audio
} // namespace Corvel
