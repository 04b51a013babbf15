/*
 * Carries a plug-in's saved items without the plug-in: DeSerialize copies them by name into mData,
 * and Serialize writes mData out again.
 */
#include "Corvel/Audio/VST3Host/CVST3StateData.h"

#include "Corvel/Audio/PluginHost/StateItemCopy.h"

namespace Corvel {
namespace Audio {
namespace VST3Host {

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
  bool result = PluginHost::CopyStateInt(stream, mData, "version");
  result &= PluginHost::CopyStateBool(stream, mData, "bypassed");
  result &= PluginHost::CopyStateData(stream, mData, "chunk");
  // Left out of the result because the adapter writes this item only when its controller gave a
  // state.
  PluginHost::CopyStateData(stream, mData, "controllerChunk");
  return result || stream.IsIncremental();
}

} // namespace VST3Host
} // namespace Audio
} // namespace Corvel
