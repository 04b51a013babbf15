/*
 * Keeps the MIDI connections between ports and slots as a property value that can be cloned,
 * compared, written and read back. The list is sorted and free of duplicates, and one route has
 * either a single connection on channel 0, meaning all channels, or connections on single
 * channels. AddConnection and DeSerialize both uphold this, and IsEqual relies on the order.
 * RemoveConnections and Find take a pattern whose fields may be wildcards.
 */
#include "Corvel/Audio/PluginHost/CMIDIRoutingTable.h"

#include <algorithm>
#include <cstring>
#include <tuple>

#include "Corvel/Audio/PluginHost/Private/SerializedList.h"
#include "Corvel/Runtime/TStaticFactory.h"

CORVEL_REGISTER_OBJECT_CLASS(Corvel::Audio::PluginHost::CMIDIRoutingTable,
                             Corvel::DataModel::Objects::IDynamicPropertyValue);

namespace Corvel {
namespace Audio {
namespace PluginHost {

namespace {

// The wildcard is a parameter because it differs by field: -1 for types and indexes, 0 for the
// channel.
bool FieldMatches(int pattern, int value, int wildcard)
{
  return pattern == wildcard || pattern == value;
}

} // namespace

bool CMIDIRoutingTable::MIDIConnection::Serialize(Serialization::IWriteDataStream& stream) const
{
  // Using &= instead of && means a failed field does not keep the later ones from being written;
  // the result still reports the failure.
  bool result = stream.WriteInt("sourceType", sourceType);
  result &= stream.WriteInt("sourceIndex", sourceIndex);
  result &= stream.WriteInt("destinationType", destinationType);
  result &= stream.WriteInt("destinationIndex", destinationIndex);
  result &= stream.WriteInt("channel", channel);
  return result;
}

// Tries all five fields even after one fails, and returns true only if all were read. It does not
// check ranges; the table's DeSerialize does that.
bool CMIDIRoutingTable::MIDIConnection::DeSerialize(Serialization::IReadDataStream const& stream)
{
  bool result = stream.ReadInt("sourceType", sourceType);
  result &= stream.ReadInt("sourceIndex", sourceIndex);
  result &= stream.ReadInt("destinationType", destinationType);
  result &= stream.ReadInt("destinationIndex", destinationIndex);
  result &= stream.ReadInt("channel", channel);
  return result;
}

// Wildcards count only in the pattern, not in this connection. The pattern (kPort, -1, kSlot, 3,
// 0) matches a connection from any port to slot 3 on any channel. A pattern therefore cannot pick
// out the all-channels connection alone, since its 0 matches single channels as well.
bool CMIDIRoutingTable::MIDIConnection::Matches(MIDIConnection const& pattern) const
{
  return FieldMatches(pattern.sourceType, sourceType, -1) && FieldMatches(pattern.sourceIndex, sourceIndex, -1) &&
         FieldMatches(pattern.destinationType, destinationType, -1) &&
         FieldMatches(pattern.destinationIndex, destinationIndex, -1) && FieldMatches(pattern.channel, channel, 0);
}

// Leaves out the channel, because the rule about all channels against single channels applies to
// connections that differ only there.
bool CMIDIRoutingTable::MIDIConnection::HasSameRoute(MIDIConnection const& other) const
{
  return sourceType == other.sourceType && sourceIndex == other.sourceIndex &&
         destinationType == other.destinationType && destinationIndex == other.destinationIndex;
}

bool CMIDIRoutingTable::MIDIConnection::operator==(MIDIConnection const& other) const
{
  return HasSameRoute(other) && channel == other.channel;
}

// Orders by the same five fields that operator== compares, so equal sets of connections always
// sort into the same sequence.
bool CMIDIRoutingTable::MIDIConnection::operator<(MIDIConnection const& other) const
{
  return std::tie(sourceType, sourceIndex, destinationType, destinationIndex, channel) <
         std::tie(other.sourceType, other.sourceIndex, other.destinationType, other.destinationIndex, other.channel);
}

CMIDIRoutingTable::CMIDIRoutingTable() = default;

CMIDIRoutingTable::CMIDIRoutingTable(CMIDIRoutingTable const& other)
    : Runtime::IDynamicObject(), Serialization::ISerialize(), Serialization::IDeSerialize(),
      Serialization::ISerializable(), Serialization::ITypeSerializable(), DataModel::Objects::IDynamicPropertyValue(),
      mConnections(other.mConnections)
{
}

CMIDIRoutingTable& CMIDIRoutingTable::operator=(CMIDIRoutingTable const& other)
{
  mConnections = other.mConnections;
  return *this;
}

CMIDIRoutingTable::~CMIDIRoutingTable() = default;

// Answers only to this class's own identifier; null or any other key gives null. IsEqual uses this
// as its type test.
Runtime::IDynamicObject* CMIDIRoutingTable::GetMember(char const* key)
{
  if (key == nullptr || std::strcmp(key, kClassID) != 0)
    return nullptr;
  DataModel::Objects::IDynamicPropertyValue* self = this;
  return self;
}

Runtime::IDynamicObject* CMIDIRoutingTable::GetMember(char const* key) const
{
  return const_cast<CMIDIRoutingTable*>(this)->GetMember(key);
}

// Returns a new heap object, which the caller has to free.
DataModel::Objects::IDynamicPropertyValue* CMIDIRoutingTable::Clone() const
{
  return new CMIDIRoutingTable(*this);
}

bool CMIDIRoutingTable::IsEqual(DataModel::Objects::IDynamicPropertyValue const& other) const
{
  if (other.GetMember(kClassID) == nullptr)
    return false;
  CMIDIRoutingTable const* const table = dynamic_cast<CMIDIRoutingTable const*>(&other);
  // Comparing element by element is enough because both lists are kept sorted; the order in which
  // connections were added does not matter.
  return table != nullptr && table->mConnections == mConnections;
}

bool CMIDIRoutingTable::Serialize(Serialization::IWriteDataStream& stream) const
{
  return stream.WriteObject("connections", Private::TListWriter<MIDIConnection>("c", mConnections));
}

// Returns false if anything was dropped or failed to read, yet still installs the connections that
// passed. Only a refused list leaves the table as it was.
bool CMIDIRoutingTable::DeSerialize(Serialization::IReadDataStream const& stream)
{
  // The reader fills a copy, so mConnections stays untouched until the final swap.
  std::vector<MIDIConnection> read = mConnections;
  Private::TListReader<MIDIConnection> reader("c", read, kMaxConnections);
  bool result = stream.ReadObject("connections", reader);
  if (reader.IsRefused())
    return false;

  // Keep only what AddConnection would accept: fields in range, no duplicate, and on one route either the
  // all-channels connection or single channels (the first one stored wins).
  std::vector<MIDIConnection> kept;
  kept.reserve(read.size());
  for (size_t i = 0; i < read.size(); ++i)
  {
    // The list of failures may be shorter than the list read; entries beyond its end count as
    // read.
    const bool failed = i < reader.GetFailed().size() && reader.GetFailed()[i];
    MIDIConnection const& connection = read[i];
    // If a route is stored with channel 0 and then channel 3, channel 0 is kept and channel 3
    // dropped. AddConnection decides the other way: there the newer connection wins.
    const bool conflicts =
        std::find_if(kept.begin(), kept.end(), [&connection](MIDIConnection const& existing) {
          return existing.HasSameRoute(connection) &&
                 (existing.channel == connection.channel || existing.channel == 0 || connection.channel == 0);
        }) != kept.end();
    if (failed || !IsValidConnection(connection) || conflicts)
    {
      result = false;
      continue;
    }
    kept.push_back(connection);
  }
  // Sorting has to wait until here, because the choice between conflicting entries depends on
  // their stored order.
  std::sort(kept.begin(), kept.end());
  mConnections.swap(kept);
  return result;
}

// Rejects -1 in any field, so a pattern with such a wildcard can never be stored. Indexes have no
// upper limit here.
bool CMIDIRoutingTable::IsValidConnection(MIDIConnection const& connection)
{
  auto isType = [](int type) { return type == kPort || type == kSlot; };
  return isType(connection.sourceType) && connection.sourceIndex >= 0 && isType(connection.destinationType) &&
         connection.destinationIndex >= 0 && connection.channel >= 0 && connection.channel <= kMaxChannel;
}

// Replaces whatever conflicts on the same route. With channels 1 and 2 present, adding channel 0
// removes both; adding channel 5 after that removes channel 0 and leaves only 5. Returns false,
// with the table unchanged, for an invalid or duplicate connection.
bool CMIDIRoutingTable::AddConnection(MIDIConnection const& connection)
{
  if (!IsValidConnection(connection))
    return false;
  // Must precede the removal below: an existing channel 0 connection would otherwise be erased,
  // added again and reported as a change.
  if (std::find(mConnections.begin(), mConnections.end(), connection) != mConnections.end())
    return false;
  mConnections.erase(std::remove_if(mConnections.begin(), mConnections.end(),
                                    [&connection](MIDIConnection const& existing) {
                                      return existing.HasSameRoute(connection) &&
                                             (connection.channel == 0 || existing.channel == 0);
                                    }),
                     mConnections.end());
  mConnections.push_back(connection);
  std::sort(mConnections.begin(), mConnections.end());
  return true;
}

// Removes every match and returns whether there was one, which ChangeRouting uses to skip needless
// updates. The remaining connections keep their order, so no new sort is needed.
bool CMIDIRoutingTable::RemoveConnections(MIDIConnection const& pattern)
{
  const size_t before = mConnections.size();
  mConnections.erase(std::remove_if(mConnections.begin(), mConnections.end(),
                                    [&pattern](MIDIConnection const& existing) { return existing.Matches(pattern); }),
                     mConnections.end());
  return mConnections.size() != before;
}

// Searches from the given position and returns the end of the list if nothing matches. To go on
// after a hit, pass the position after it; adding or removing connections in between invalidates
// the iterators.
CMIDIRoutingTable::const_iterator CMIDIRoutingTable::Find(MIDIConnection const& pattern, const_iterator from) const
{
  return std::find_if(from, mConnections.end(),
                      [&pattern](MIDIConnection const& existing) { return existing.Matches(pattern); });
}

} // namespace PluginHost
} // namespace Audio
} // namespace Corvel
