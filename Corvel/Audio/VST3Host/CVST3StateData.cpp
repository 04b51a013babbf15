#include "Corvel/Audio/VST3Host/CVST3StateData.h"

#include <cstdint>

namespace Corvel {
namespace Audio {
namespace VST3Host {

namespace {

// Copies one item from stream into data; a missing item is removed from data unless the stream is
// incremental. Returns whether it was read.
bool CopyInt(Serialization::IReadDataStream const& stream, Serialization::CMemDataObject& data, char const* name)
{
  int value = 0;
  if (stream.ReadInt(name, value))
    return data.WriteInt(name, value);
  if (!stream.IsIncremental())
    data.RemoveItem(name);
  return false;
}

bool CopyBool(Serialization::IReadDataStream const& stream, Serialization::CMemDataObject& data, char const* name)
{
  bool value = false;
  if (stream.ReadBool(name, value))
    return data.WriteBool(name, value);
  if (!stream.IsIncremental())
    data.RemoveItem(name);
  return false;
}

bool CopyData(Serialization::IReadDataStream const& stream, Serialization::CMemDataObject& data, char const* name)
{
  unsigned char* bytes = nullptr;
  std::uint64_t size = 0;
  if (stream.ReadData64(name, bytes, size))
  {
    data.WriteData(name, bytes, size);
    delete[] bytes;
    return true;
  }
  if (!stream.IsIncremental())
    data.RemoveItem(name);
  return false;
}

} // namespace

CVST3StateData::CVST3StateData() {}

CVST3StateData::CVST3StateData(CVST3StateData const& other)
    : ISerialize(), IDeSerialize(), ISerializable(), mData(other.mData)
{
}

CVST3StateData::~CVST3StateData() {}

bool CVST3StateData::Serialize(Serialization::IWriteDataStream& stream) const
{
  mData.WriteTo(stream);
  return true;
}

bool CVST3StateData::DeSerialize(Serialization::IReadDataStream const& stream)
{
  bool result = CopyInt(stream, mData, "version");
  result &= CopyBool(stream, mData, "bypassed");
  result &= CopyData(stream, mData, "chunk");
  CopyData(stream, mData, "controllerChunk");
  return result || stream.IsIncremental();
}

} // namespace VST3Host
} // namespace Audio
} // namespace Corvel
