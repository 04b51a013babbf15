// The hosting tables of the effect's plug-in slots: the parameter mapping table ("map"), the MIDI routing
// table ("connections") and the clipboard's int list ("PluginParamsMap"), read from one XML document into
// tables that already hold entries. Checked: a refused read keeps the entries, a routing table holds only
// valid connections in order without duplicates, and every table written back reads the same.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "Corvel/Audio/PluginHost/CMIDIRoutingTable.h"
#include "Corvel/Audio/PluginHost/CParamsMappingTable.h"
#include "Corvel/Serialization/CXmlDataObject.h"
#include "FuzzSupport.h"

using Corvel::Audio::PluginHost::CMIDIRoutingTable;
using Corvel::Audio::PluginHost::CParamsMappingTable;
using Corvel::Serialization::CXmlDataObject;

namespace {

// The limit this target passes to ReadIntList, both for the input and for the list read back.
constexpr int kMaxListCount = 4096;

void Require(bool condition, char const* what)
{
  if (condition)
    return;
  std::fprintf(stderr, "hosting_tables: %s\n", what);
  std::abort();
}

// The stored count item of a list object, or -1 when there is none.
int StoredCount(CXmlDataObject const& xml, char const* object, char const* item)
{
  // Reads a single integer from the child object. It keeps a pointer to the item name and a
  // reference to the result, so both must outlive it.
  struct CCount : Corvel::Serialization::IDeSerialize
  {
    CCount(char const* item, int& count) : mItem(item), mCount(count) {}
    bool DeSerialize(Corvel::Serialization::IReadDataStream const& stream) override
    {
      return stream.ReadInt(mItem, mCount);
    }
    char const* mItem;
    int& mCount;
  };
  // Stays -1 when the object is absent, since nothing then writes to it. A stored negative count
  // looks the same to callers, which treat both as a refusal.
  int count = -1;
  // For the item "m" this gives "mCount". The string is a named local because the reader keeps its
  // character pointer.
  const std::string name = std::string(item) + "Count";
  CCount reader(name.c_str(), count);
  xml.ReadObject(object, reader);
  return count;
}

// Writes object through write into a new document, prints and parses it, and reads it back through read.
template <class W, class R>
bool RoundTrip(W write, R read)
{
  // Returns false when write or read refuses, leaving the message to the caller, while a failure
  // to print or parse aborts here.
  CXmlDataObject stored("Tables");
  if (!write(stored))
    return false;
  char* text = nullptr;
  Require(stored.Print(text), "a written table does not print");
  CXmlDataObject reparsed("Tables");
  const bool parsed = reparsed.Parse(text, std::char_traits<char>::length(text));
  delete[] text;
  Require(parsed, "a written table does not parse");
  return read(reparsed);
}

void CheckMapping(CXmlDataObject const& xml)
{
  // Three entries, one of them set, so a refused read that cleared or resized the table would be
  // noticed.
  CParamsMappingTable table(3);
  table[1] = CParamsMappingTable::PluginParamIndex(0, 4);
  const CParamsMappingTable before(table);
  // The count is read separately from the table's own reading, which gives the checks an
  // independent value to compare with.
  const int count = StoredCount(xml, "map", "m");
  const bool read = table.DeSerialize(xml);
  // A missing, negative or too large count must be refused without touching the table. With a
  // count in range the size must equal it: a stored 5 turns the three entries into five.
  if (count < 0 || count > CParamsMappingTable::kMaxEntries)
    Require(!read && table.IsEqual(before), "a refused mapping table changed");
  else
    Require(table.GetSize() == count, "a mapping table not of its stored size");
  Require(table.GetSize() <= CParamsMappingTable::kMaxEntries, "mapping table larger than allowed");
  // -1 is the lowest index allowed in either field.
  for (int i = 0; i < table.GetSize(); ++i)
    Require(table[i].pluginPropIndex >= -1 && table[i].paramIndex >= -1, "mapping entry below -1");

  CParamsMappingTable reread;
  Require(RoundTrip([&](CXmlDataObject& s) { return table.Serialize(s); },
                    [&](CXmlDataObject const& s) { return reread.DeSerialize(s); }),
          "a written mapping table does not read");
  Require(reread.IsEqual(table), "a written mapping table reads differently");
  // Clone returns a new object through the base interface, and the unique_ptr frees it.
  std::unique_ptr<Corvel::DataModel::Objects::IDynamicPropertyValue> clone(table.Clone());
  Require(clone->IsEqual(table), "a mapping table's clone differs");
}

void CheckRouting(CXmlDataObject const& xml)
{
  CMIDIRoutingTable table;
  // The table starts with one connection, so a refused read has something to lose.
  table.AddConnection(CMIDIRoutingTable::MIDIConnection(0, 0, 1, 2, 0));
  const CMIDIRoutingTable before(table);
  const int count = StoredCount(xml, "connections", "c");
  const bool read = table.DeSerialize(xml);
  // Unlike the mapping table, a count in range is not compared with the final size; only the upper
  // limit is checked.
  if (count < 0 || count > CMIDIRoutingTable::kMaxConnections)
    Require(!read && table.IsEqual(before), "a refused routing table changed");
  Require(table.GetCount() <= CMIDIRoutingTable::kMaxConnections, "routing table larger than allowed");
  for (int i = 0; i < table.GetCount(); ++i)
  {
    Require(CMIDIRoutingTable::IsValidConnection(table.GetConnection(i)), "invalid connection kept");
    if (i > 0)
    {
      // The strict comparison rules out equal neighbours as well as wrong order, so checking
      // adjacent pairs covers the whole table.
      Require(table.GetConnection(i - 1) < table.GetConnection(i), "connections out of order or repeated");
      // Sorted, an all-channels connection (channel 0) comes first on its route.
      Require(!(table.GetConnection(i - 1).HasSameRoute(table.GetConnection(i)) &&
                table.GetConnection(i - 1).channel == 0),
              "all-channels connection beside a single-channel one");
    }
  }
  CMIDIRoutingTable reread;
  Require(RoundTrip([&](CXmlDataObject& s) { return table.Serialize(s); },
                    [&](CXmlDataObject const& s) { return reread.DeSerialize(s); }),
          "a written routing table does not read");
  Require(reread.IsEqual(table), "a written routing table reads differently");
  // Edits of a read table keep its order.
  if (table.GetCount() > 0)
  {
    // A copy, so changing its channel does not disturb the sorted table. Channel 0 becomes 1 and
    // any other becomes 0, which puts a single-channel and an all-channels connection on the same
    // route.
    CMIDIRoutingTable::MIDIConnection first = table.GetConnection(0);
    first.channel = first.channel == 0 ? 1 : 0;
    table.AddConnection(first);
    // The pattern has to match whatever the table holds after the addition, so the count must drop
    // to zero.
    table.RemoveConnections(CMIDIRoutingTable::MIDIConnection(-1, -1, -1, -1, 0));
    Require(table.GetCount() == 0, "a match-all pattern left connections");
  }
}

void CheckIntList(CXmlDataObject const& xml)
{
  // The starting values include a negative one, and a refused read must leave all three in place.
  const std::vector<int> before = {3, -1, 9};
  std::vector<int> values = before;
  const int count = StoredCount(xml, "PluginParamsMap", "p");
  const bool read = Corvel::Audio::PluginHost::ReadIntList(xml, "PluginParamsMap", "p", values, kMaxListCount);
  // The limit itself is accepted: 4096 may be read, while 4097 must be refused.
  if (count < 0 || count > kMaxListCount)
    Require(!read && values == before, "a refused int list changed the values");
  Require(values.size() <= static_cast<std::size_t>(kMaxListCount), "int list longer than allowed");
  // Starts empty, so equality below can only come from what was read back.
  std::vector<int> reread;
  Require(RoundTrip(
              [&](CXmlDataObject& s) {
                return Corvel::Audio::PluginHost::WriteIntList(s, "PluginParamsMap", "p", values);
              },
              [&](CXmlDataObject const& s) {
                return Corvel::Audio::PluginHost::ReadIntList(s, "PluginParamsMap", "p", reread, kMaxListCount);
              }),
          "a written int list does not read");
  Require(reread == values, "a written int list reads differently");
}

} // namespace

// Each check builds its own table and only reads the shared document, so their order does not
// matter and one input can exercise all three.
extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size)
{
  const std::string text = CorvelFuzz::ToText(data, size);
  CXmlDataObject xml("Fuzz");
  if (!xml.Parse(text.c_str(), text.size()))
    return 0;
  CheckMapping(xml);
  CheckRouting(xml);
  CheckIntList(xml);
  return 0;
}
