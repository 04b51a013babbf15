#pragma once
// CMIDIRoutingTable: which MIDI ports of the effect feed which plug-in slots, and which slots feed which
// MIDI output ports, per MIDI channel (0: all channels). A custom-property value of the effect, replaced
// whole by the slot action's commands. The list is kept sorted by (sourceType, sourceIndex,
// destinationType, destinationIndex, channel) without duplicates.
//
// Saved form: object "connections" holding "cCount" and "c0", "c1", ... (each "sourceType",
// "sourceIndex", "destinationType", "destinationIndex", "channel"). Reading refuses a count outside
// 0..kMaxConnections, and drops (reporting false) the connections that AddConnection refuses (a field out
// of range, a duplicate) and those that conflict with one read before on the same route (an all-channels
// connection beside single-channel ones).

#include <cstddef>
#include <vector>

#include "Corvel/DataModel/Objects/IDynamicPropertyValue.h"
#include "Corvel/Serialization/ISerializable.h"

namespace Corvel {
namespace Audio {
namespace PluginHost {

class CMIDIRoutingTable : public virtual DataModel::Objects::IDynamicPropertyValue
{
public:
  static constexpr char const* kClassID = "{8AEA2701-2745-4DF5-A676-A38410DC2723}";
  // The largest number of connections a stored table may hold.
  static constexpr int kMaxConnections = 4096;
  // Channels 1 .. kMaxChannel; 0 is all channels.
  static constexpr int kMaxChannel = 16;

  enum EEndpointType
  {
    // A MIDI input port (as source) or output port (as destination) of the effect.
    kPort = 0,
    // A plug-in slot, by slot index.
    kSlot = 1
  };

  // One connection; in a search pattern -1 in the four endpoint fields and 0 in channel match anything.
  class MIDIConnection : public virtual Serialization::ISerializable
  {
  public:
    MIDIConnection() = default;
    MIDIConnection(int sourceType, int sourceIndex, int destinationType, int destinationIndex, int channel)
        : sourceType(sourceType), sourceIndex(sourceIndex), destinationType(destinationType),
          destinationIndex(destinationIndex), channel(channel)
    {
    }
    MIDIConnection(MIDIConnection const& other) = default;
    MIDIConnection& operator=(MIDIConnection const& other) = default;
    ~MIDIConnection() override {}

    bool Serialize(Serialization::IWriteDataStream& stream) const override;
    bool DeSerialize(Serialization::IReadDataStream const& stream) override;

    // Whether this connection matches pattern (wildcards of the pattern as above).
    bool Matches(MIDIConnection const& pattern) const;
    // Whether source and destination are those of other (channel ignored).
    bool HasSameRoute(MIDIConnection const& other) const;
    bool operator==(MIDIConnection const& other) const;
    bool operator!=(MIDIConnection const& other) const { return !(*this == other); }
    // Lexicographic order of the five fields.
    bool operator<(MIDIConnection const& other) const;

    int sourceType = -1;
    int sourceIndex = -1;
    int destinationType = -1;
    int destinationIndex = -1;
    // 0: all channels; 1 to 16: that channel only.
    int channel = 0;
  };

  typedef std::vector<MIDIConnection>::const_iterator const_iterator;

  CMIDIRoutingTable();
  CMIDIRoutingTable(CMIDIRoutingTable const& other);
  CMIDIRoutingTable& operator=(CMIDIRoutingTable const& other);
  ~CMIDIRoutingTable() override;

  // This table for its class identifier, else null.
  Runtime::IDynamicObject* GetMember(char const* key) override;
  Runtime::IDynamicObject* GetMember(char const* key) const override;
  DataModel::Objects::IDynamicPropertyValue* Clone() const override;
  // True when other is a routing table with the same connections in order.
  bool IsEqual(DataModel::Objects::IDynamicPropertyValue const& other) const override;
  char const* GetClassID() const override { return kClassID; }
  bool Serialize(Serialization::IWriteDataStream& stream) const override;
  bool DeSerialize(Serialization::IReadDataStream const& stream) override;

  // Adds connection: false when a field is negative or the connection is already listed. An all-channels
  // connection first removes every connection of its route; a single-channel one removes the route's
  // all-channels connection.
  bool AddConnection(MIDIConnection const& connection);
  // Removes every connection matching pattern; true when at least one was removed.
  bool RemoveConnections(MIDIConnection const& pattern);
  // The first connection matching pattern at or after from, or end().
  const_iterator Find(MIDIConnection const& pattern, const_iterator from) const;

  int GetCount() const { return static_cast<int>(mConnections.size()); }
  MIDIConnection const& GetConnection(int index) const { return mConnections[static_cast<std::size_t>(index)]; }
  const_iterator begin() const { return mConnections.begin(); }
  const_iterator end() const { return mConnections.end(); }

  // Whether both endpoint types are kPort or kSlot, no index is negative and channel is 0 .. kMaxChannel.
  static bool IsValidConnection(MIDIConnection const& connection);

private:
  std::vector<MIDIConnection> mConnections;
};

} // namespace PluginHost
} // namespace Audio
} // namespace Corvel
