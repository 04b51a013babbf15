/*
 * Copies single named items from a stream into a memory document, one function per kind of value.
 * Each reads into a local first, so a failed read never writes a default into the document; it
 * goes to a shared helper that settles what happens to the older item.
 */
#include "Corvel/Audio/PluginHost/StateItemCopy.h"

#include <cstdint>

namespace Corvel {
namespace Audio {
namespace PluginHost {

namespace {

// A missing item: dropped from data when the stream is complete. False.
bool Missing(Serialization::IReadDataStream const& stream, Serialization::CMemDataObject& data, char const* name)
{
  // In an incremental stream an absent item leaves the kept value standing; in a complete one the
  // old value would be stale, so it goes.
  if (!stream.IsIncremental())
    data.RemoveItem(name);
  return false;
}

} // namespace

bool CopyStateInt(Serialization::IReadDataStream const& stream, Serialization::CMemDataObject& data, char const* name)
{
  int value = 0;
  if (stream.ReadInt(name, value))
    return data.WriteInt(name, value);
  return Missing(stream, data, name);
}

bool CopyStateBool(Serialization::IReadDataStream const& stream, Serialization::CMemDataObject& data, char const* name)
{
  bool value = false;
  if (stream.ReadBool(name, value))
    return data.WriteBool(name, value);
  return Missing(stream, data, name);
}

bool CopyStateDouble(Serialization::IReadDataStream const& stream, Serialization::CMemDataObject& data,
                     char const* name)
{
  double value = 0.0;
  if (stream.ReadDouble(name, value))
    return data.WriteDouble(name, value);
  return Missing(stream, data, name);
}

bool CopyStateText(Serialization::IReadDataStream const& stream, Serialization::CMemDataObject& data, char const* name)
{
  char* text = nullptr;
  if (stream.ReadString(name, text))
  {
    // The array from the read belongs to this function and is freed only after the write has used
    // it.
    data.WriteString(name, text);
    delete[] text;
    return true;
  }
  return Missing(stream, data, name);
}

bool CopyStateData(Serialization::IReadDataStream const& stream, Serialization::CMemDataObject& data, char const* name)
{
  unsigned char* bytes = nullptr;
  std::uint64_t size = 0;
  if (stream.ReadData64(name, bytes, size))
  {
    data.WriteData(name, bytes, size);
    delete[] bytes;
    return true;
  }
  return Missing(stream, data, name);
}

} // namespace PluginHost
} // namespace Audio
} // namespace Corvel
