/*
 * Checks two tables of the plug-in host, one of MIDI routes and one of parameter mappings, through
 * editing, comparison, cloning and storage. Bad stored input is made by small serializers that
 * apply none of the tables' own checks and write into a CMemDataObject. DeSerialize then reads it,
 * and the tests look at both its result and what the table holds afterwards. Two outcomes are kept
 * apart: a bad route is dropped while the good ones load, but a count out of bounds leaves the
 * earlier contents in place. Both return false.
 */
#include "Corvel/Audio/PluginHost/CMIDIRoutingTable.h"

#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <string>

#include "Corvel/Audio/PluginHost/CParamsMappingTable.h"
#include "Corvel/Runtime/CObjectsFactory.h"
#include "Corvel/Serialization/CMemDataObject.h"

using Corvel::Audio::PluginHost::CMIDIRoutingTable;
using Corvel::Audio::PluginHost::CParamsMappingTable;
using Corvel::Serialization::CMemDataObject;
typedef CMIDIRoutingTable::MIDIConnection Connection;

namespace {

// Input port 0 to slot 3 on channel.
Connection InputToSlot3(int channel)
{
  // The third and fourth values, 1 and 3, together mean slot 3. Channel 0 stands for all channels.
  return Connection(0, 0, 1, 3, channel);
}

// A stored table written item by item: "connections" with the given connections in the given order.
class CStoredConnections : public virtual Corvel::Serialization::ISerialize
{
public:
  // The lowest int means "use the size of the list", which leaves -1 free to be written as a bad
  // count.
  static constexpr int kListSize = std::numeric_limits<int>::min();

  CStoredConnections(std::initializer_list<Connection> connections, int count = kListSize)
      : mConnections(connections), mCount(count == kListSize ? static_cast<int>(mConnections.size()) : count)
  {
  }
  // Writes straight to the stream without sorting or checking, so duplicates and invalid
  // connections reach DeSerialize as they were given.
  bool Serialize(Corvel::Serialization::IWriteDataStream& stream) const override
  {
    stream.WriteInt("cCount", mCount);
    // Runs over the real list and not mCount, so a count of 2000000000 with an empty list writes
    // no items.
    for (size_t i = 0; i < mConnections.size(); ++i)
      stream.WriteObject(("c" + std::to_string(i)).c_str(), mConnections[i]);
    return true;
  }

private:
  // Must stay declared before mCount, whose initializer reads the size of this list.
  std::vector<Connection> mConnections;
  int mCount;
};

TEST(CMIDIRoutingTableTest, AllChannelsRouteReplacesItsSingleChannelRoutes)
{
  CMIDIRoutingTable table;
  EXPECT_TRUE(table.AddConnection(InputToSlot3(2)));
  EXPECT_TRUE(table.AddConnection(InputToSlot3(5)));
  EXPECT_TRUE(table.AddConnection(Connection(0, 1, 1, 3, 2)));
  // Channel 0 covers channels 2 and 5 of the same route, so both go and one connection takes their
  // place. The route from port 1 differs in its second value and stays, which gives 2.
  EXPECT_TRUE(table.AddConnection(InputToSlot3(0)));
  ASSERT_EQ(table.GetCount(), 2);
  EXPECT_EQ(table.GetConnection(0), InputToSlot3(0));
  EXPECT_EQ(table.GetConnection(1), Connection(0, 1, 1, 3, 2));

  // The replacement works the other way too: a single channel takes the place of the all-channels
  // route, so the count stays 2.
  EXPECT_TRUE(table.AddConnection(InputToSlot3(7)));
  ASSERT_EQ(table.GetCount(), 2);
  EXPECT_EQ(table.GetConnection(0), InputToSlot3(7));
}

TEST(CMIDIRoutingTableTest, InvalidAndDuplicateConnectionsAreRefused)
{
  CMIDIRoutingTable table;
  ASSERT_TRUE(table.AddConnection(InputToSlot3(1)));
  EXPECT_FALSE(table.AddConnection(InputToSlot3(-1)));
  // Negative values work as wildcards in searches, but a connection that is added needs real ones.
  EXPECT_FALSE(table.AddConnection(Connection(0, -2, 1, 3, 1)));
  EXPECT_FALSE(table.AddConnection(Connection(-1, 0, 1, 3, 1)));
  EXPECT_FALSE(table.AddConnection(InputToSlot3(1)));
  EXPECT_FALSE(table.AddConnection(InputToSlot3(17)));
  EXPECT_FALSE(table.AddConnection(InputToSlot3(99)));
  EXPECT_FALSE(table.AddConnection(Connection(7, 0, 1, 3, 1)));
  EXPECT_FALSE(table.AddConnection(Connection(0, 0, 9, 3, 1)));
  // The first value is 0 or 1 in the connections accepted by these tests; 2 is the nearest value
  // above them.
  EXPECT_FALSE(table.AddConnection(Connection(2, 0, 1, 3, 1)));
  ASSERT_EQ(table.GetCount(), 1);
  EXPECT_EQ(table.GetConnection(0), InputToSlot3(1));
}

TEST(CMIDIRoutingTableTest, RemoveAndFindWithWildcards)
{
  CMIDIRoutingTable table;
  table.AddConnection(InputToSlot3(1));
  table.AddConnection(Connection(1, 3, 0, 0, 0));
  table.AddConnection(Connection(0, 1, 1, 2, 4));
  // Everything that reaches slot 3.
  const Connection toSlot3(-1, -1, 1, 3, 0);
  // The two -1 values match any source and channel 0 matches any channel, so the route on channel
  // 1 is found.
  auto found = table.Find(toSlot3, table.begin());
  ASSERT_NE(found, table.end());
  EXPECT_EQ(*found, InputToSlot3(1));
  // Continues behind the first match. The assertion above matters here, as stepping past end()
  // would not be valid.
  EXPECT_EQ(table.Find(toSlot3, found + 1), table.end());
  // A channel other than 0 in the pattern has to match: the route to slot 3 is on channel 1, so 9
  // removes nothing and the result is false.
  EXPECT_FALSE(table.RemoveConnections(Connection(-1, -1, 1, 3, 9)));
  EXPECT_TRUE(table.RemoveConnections(Connection(-1, -1, -1, -1, 0)));
  EXPECT_EQ(table.GetCount(), 0);
}

TEST(CMIDIRoutingTableTest, SavedTableReadsBackSorted)
{
  CMemDataObject stored;
  // Stored out of order on purpose. Reading sorts by the leading values first, so (0, 0, 1, 1, 0)
  // comes before (0, 0, 1, 3, 4) and (1, 2, 0, 0, 0) comes last. Wrong order alone is no error, so
  // the result is true.
  stored.WriteObject("connections",
                     CStoredConnections({Connection(1, 2, 0, 0, 0), InputToSlot3(4), Connection(0, 0, 1, 1, 0)}));
  CMIDIRoutingTable table;
  EXPECT_TRUE(table.DeSerialize(stored));
  ASSERT_EQ(table.GetCount(), 3);
  EXPECT_EQ(table.GetConnection(0), Connection(0, 0, 1, 1, 0));
  EXPECT_EQ(table.GetConnection(1), InputToSlot3(4));
  EXPECT_EQ(table.GetConnection(2), Connection(1, 2, 0, 0, 0));

  CMemDataObject saved;
  ASSERT_TRUE(table.Serialize(saved));
  CMIDIRoutingTable copy;
  EXPECT_TRUE(copy.DeSerialize(saved));
  EXPECT_TRUE(copy.IsEqual(table));
}

// A stored list is outside input: connections that adding one by one refuses are dropped.
TEST(CMIDIRoutingTableTest, StoredInvalidOrDuplicateConnectionsAreDropped)
{
  CMemDataObject stored;
  stored.WriteObject("connections", CStoredConnections({InputToSlot3(4), Connection(0, -7, 1, 3, 0),
                                                        InputToSlot3(4), InputToSlot3(-1)}));
  CMIDIRoutingTable table;
  // False says that something was dropped, not that nothing was loaded: one of the four
  // connections remains.
  EXPECT_FALSE(table.DeSerialize(stored));
  ASSERT_EQ(table.GetCount(), 1);
  EXPECT_EQ(table.GetConnection(0), InputToSlot3(4));
}

TEST(CMIDIRoutingTableTest, StoredConnectionsOutOfRangeOrConflictingAreDropped)
{
  CMemDataObject stored;
  stored.WriteObject("connections",
                     CStoredConnections({InputToSlot3(2), Connection(7, 0, 1, 3, 1), Connection(0, 0, 9, 3, 1),
                                         InputToSlot3(99), InputToSlot3(0), Connection(1, 3, 0, 0, 0),
                                         Connection(1, 3, 0, 0, 5)}));
  CMIDIRoutingTable table;
  // Here the earlier connection wins, unlike in AddConnection. Channel 2 is kept and the later
  // all-channels route is dropped; (1, 3, 0, 0, 0) is kept and its channel 5 variant is dropped.
  // With the three out-of-range ones gone, 2 of 7 remain.
  EXPECT_FALSE(table.DeSerialize(stored));
  ASSERT_EQ(table.GetCount(), 2);
  EXPECT_EQ(table.GetConnection(0), InputToSlot3(2));
  EXPECT_EQ(table.GetConnection(1), Connection(1, 3, 0, 0, 0));
}

TEST(CMIDIRoutingTableTest, StoredCountOutOfBoundsIsRefused)
{
  CMIDIRoutingTable table;
  table.AddConnection(InputToSlot3(2));
  // Just below the range, just above it, and a count far too large to reserve or loop over.
  for (int count : {-1, CMIDIRoutingTable::kMaxConnections + 1, 2000000000})
  {
    CMemDataObject stored;
    stored.WriteObject("connections", CStoredConnections({}, count));
    EXPECT_FALSE(table.DeSerialize(stored)) << count;
    // The route added before the loop must survive each refused read.
    ASSERT_EQ(table.GetCount(), 1) << count;
  }
}

TEST(CMIDIRoutingTableTest, EqualityAndCreationByClassIdentifier)
{
  CMIDIRoutingTable a;
  CMIDIRoutingTable b;
  a.AddConnection(InputToSlot3(3));
  EXPECT_FALSE(a.IsEqual(b));
  b.AddConnection(InputToSlot3(3));
  EXPECT_TRUE(a.IsEqual(b));
  // The caller owns the clone, hence the unique_ptr.
  std::unique_ptr<Corvel::DataModel::Objects::IDynamicPropertyValue> clone(a.Clone());
  EXPECT_TRUE(clone->IsEqual(a));
  CParamsMappingTable mapping;
  // Tables of different classes are unequal whichever side is asked, even though both are empty of
  // assignments or differ only in type.
  EXPECT_FALSE(a.IsEqual(mapping));
  EXPECT_FALSE(mapping.IsEqual(a));
  EXPECT_EQ(a.GetMember(nullptr), nullptr);
  EXPECT_EQ(a.GetMember(CParamsMappingTable::kClassID), nullptr);

  for (char const* classID : {CMIDIRoutingTable::kClassID, CParamsMappingTable::kClassID})
  {
    // The cast target must be the interface whose identifier is passed to CreateObject.
    std::unique_ptr<Corvel::DataModel::Objects::IDynamicPropertyValue> created(
        static_cast<Corvel::DataModel::Objects::IDynamicPropertyValue*>(Corvel::Runtime::CreateObject(
            classID, Corvel::DataModel::Objects::IDynamicPropertyValue::kInterfaceID)));
    ASSERT_NE(created, nullptr) << classID;
    EXPECT_STREQ(created->GetClassID(), classID);
  }
}

TEST(CParamsMappingTableTest, StoredCountResizesTheTable)
{
  CParamsMappingTable saved(4);
  saved[1] = CParamsMappingTable::PluginParamIndex(2, 17);
  CMemDataObject data;
  ASSERT_TRUE(saved.Serialize(data));

  // Starts larger than the stored table, so a read that only filled in entries would leave 8
  // instead of 4.
  CParamsMappingTable table(8);
  EXPECT_TRUE(table.DeSerialize(data));
  ASSERT_EQ(table.GetSize(), 4);
  EXPECT_EQ(table[1].pluginPropIndex, 2);
  EXPECT_EQ(table[1].paramIndex, 17);
  EXPECT_FALSE(table[0].IsAssigned());
  EXPECT_TRUE(table.IsEqual(saved));

  table.SetSize(6);
  EXPECT_EQ(table.GetSize(), 6);
  EXPECT_FALSE(table[5].IsAssigned());
  // The assigned entries still agree; the size of 6 against 4 makes the tables unequal.
  EXPECT_FALSE(table.IsEqual(saved));
}

// A stored count is outside input: beyond the bound the table is refused and keeps its entries.
TEST(CParamsMappingTableTest, StoredCountOutOfBoundsIsRefused)
{
  class CStoredMap : public virtual Corvel::Serialization::ISerialize
  {
  public:
    explicit CStoredMap(int count) : mCount(count) {}
    bool Serialize(Corvel::Serialization::IWriteDataStream& stream) const override
    {
      // Only the count is written, with no entries behind it.
      return stream.WriteInt("mCount", mCount);
    }
    int mCount;
  };
  CParamsMappingTable table(3);
  table[2] = CParamsMappingTable::PluginParamIndex(0, 1);
  for (int count : {-4, CParamsMappingTable::kMaxEntries + 1, 2000000000})
  {
    CMemDataObject stored;
    stored.WriteObject("map", CStoredMap(count));
    EXPECT_FALSE(table.DeSerialize(stored)) << count;
    ASSERT_EQ(table.GetSize(), 3) << count;
    EXPECT_EQ(table[2].paramIndex, 1);
  }
}

TEST(CParamsMappingTableTest, IntListRoundTripAndBound)
{
  CMemDataObject data;
  ASSERT_TRUE(Corvel::Audio::PluginHost::WriteIntList(data, "PluginParamsMap", "p", {3, -1, 9}));
  std::vector<int> values{7};
  // The list read replaces the 7 already in the vector; it is not appended.
  EXPECT_TRUE(Corvel::Audio::PluginHost::ReadIntList(data, "PluginParamsMap", "p", values, 16));
  EXPECT_EQ(values, (std::vector<int>{3, -1, 9}));
  std::vector<int> bounded{7};
  // Three stored values exceed the limit of 2. The read fails as a whole, with no shortened list,
  // and the vector keeps its 7.
  EXPECT_FALSE(Corvel::Audio::PluginHost::ReadIntList(data, "PluginParamsMap", "p", bounded, 2));
  EXPECT_EQ(bounded, std::vector<int>{7});
}

} // namespace
