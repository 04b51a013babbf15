#include "Corvel/Audio/VSTHost/CVSTStateData.h"

#include <cstdio>

namespace Corvel {
namespace Audio {
namespace VSTHost {

namespace {

// Copies one item of a kind from stream into data; a missing item is removed from data unless the stream
// is incremental. Returns whether it was read.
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

bool CopyDouble(Serialization::IReadDataStream const& stream, Serialization::CMemDataObject& data, char const* name)
{
  double value = 0.0;
  if (stream.ReadDouble(name, value))
    return data.WriteDouble(name, value);
  if (!stream.IsIncremental())
    data.RemoveItem(name);
  return false;
}

bool CopyText(Serialization::IReadDataStream const& stream, Serialization::CMemDataObject& data, char const* name)
{
  char* text = nullptr;
  if (stream.ReadString(name, text))
  {
    data.WriteString(name, text);
    delete[] text;
    return true;
  }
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

CVSTStateData::CVSTStateData() {}

CVSTStateData::CVSTStateData(CVSTStateData const& other)
    : ISerialize(), IDeSerialize(), ISerializable(), mData(other.mData)
{
}

CVSTStateData::~CVSTStateData() {}

bool CVSTStateData::Serialize(Serialization::IWriteDataStream& stream) const
{
  mData.WriteTo(stream);
  return true;
}

bool CVSTStateData::DeSerialize(Serialization::IReadDataStream const& stream)
{
  const bool incremental = stream.IsIncremental();
  int version = 2;
  mData.ReadInt("version", version);
  stream.ReadInt("version", version);

  bool result = CopyInt(stream, mData, "version");
  result &= CopyBool(stream, mData, "bypassed");
  result &= CopyInt(stream, mData, "uniqueID");
  const bool chunk = CopyData(stream, mData, "chunk");
  if (version >= 2)
  {
    result &= CopyInt(stream, mData, "programNumber");
    result &= CopyText(stream, mData, "programName");
  }
  else if (!incremental)
  {
    mData.RemoveItem("programNumber");
    mData.RemoveItem("programName");
  }
  if (chunk)
    return result || incremental;

  int index = 0;
  char name[16];
  for (;; ++index)
  {
    std::snprintf(name, sizeof(name), "p%d", index);
    if (!CopyDouble(stream, mData, name))
      break;
  }
  // A complete state replaces the kept values: no value beyond the state's last one stays.
  if (!incremental)
  {
    for (++index;; ++index)
    {
      std::snprintf(name, sizeof(name), "p%d", index);
      if (!mData.HasItem(name))
        break;
      mData.RemoveItem(name);
    }
  }
  return result || incremental;
}

} // namespace VSTHost
} // namespace Audio
} // namespace Corvel
