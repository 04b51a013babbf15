/*
 * Copies the six saved items of a unit from a stream into a memory object and writes that object
 * back out.
 */
#include "Corvel/Audio/AUHost/CAUStateData.h"

#include "Corvel/Audio/PluginHost/StateItemCopy.h"

namespace Corvel {
namespace Audio {
namespace AUHost {

CAUStateData::CAUStateData(CAUStateData const& other)
    : ISerialize(), IDeSerialize(), ISerializable(), mData(other.mData)
{
}

bool CAUStateData::Serialize(Serialization::IWriteDataStream& stream) const
{
  mData.WriteTo(stream);
  return true;
}

bool CAUStateData::DeSerialize(Serialization::IReadDataStream const& stream)
{
  // Using &= instead of && keeps the later copies running after a failure: a complete stream
  // without "bypassed" still delivers "chunk", yet the result is false.
  bool result = PluginHost::CopyStateInt(stream, mData, "version");
  result &= PluginHost::CopyStateBool(stream, mData, "bypassed");
  result &= PluginHost::CopyStateInt(stream, mData, "auId.type");
  result &= PluginHost::CopyStateInt(stream, mData, "auId.subType");
  result &= PluginHost::CopyStateInt(stream, mData, "auId.manufacturer");
  result &= PluginHost::CopyStateData(stream, mData, "chunk");
  return result || stream.IsIncremental();
}

} // namespace AUHost
} // namespace Audio
} // namespace Corvel
