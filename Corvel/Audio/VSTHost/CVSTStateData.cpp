/*
 * Holds a plug-in's state as plain named items, without interpreting the chunk or the values.
 * DeSerialize merges an incremental stream into the kept items and lets a complete one replace
 * them; Serialize writes them out again.
 */
#include "Corvel/Audio/VSTHost/CVSTStateData.h"

#include <cstdio>

#include "Corvel/Audio/PluginHost/StateItemCopy.h"

namespace Corvel {
namespace Audio {
namespace VSTHost {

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
  // The stream's version overrides the kept one, which still decides for an incremental stream
  // that carries none.
  int version = 2;
  mData.ReadInt("version", version);
  stream.ReadInt("version", version);

  bool result = PluginHost::CopyStateInt(stream, mData, "version");
  result &= PluginHost::CopyStateBool(stream, mData, "bypassed");
  result &= PluginHost::CopyStateInt(stream, mData, "uniqueID");
  const bool chunk = PluginHost::CopyStateData(stream, mData, "chunk");
  if (version >= 2)
  {
    result &= PluginHost::CopyStateInt(stream, mData, "programNumber");
    result &= PluginHost::CopyStateText(stream, mData, "programName");
  }
  else if (!incremental)
  {
    // A complete state below version 2 has no program items, so those of an earlier state must go.
    mData.RemoveItem("programNumber");
    mData.RemoveItem("programName");
  }
  if (chunk)
    return result || incremental;

  // The count is not stored, so the first missing index ends the list; this does not lower the
  // result.
  int index = 0;
  char name[16];
  for (;; ++index)
  {
    std::snprintf(name, sizeof(name), "p%d", index);
    if (!PluginHost::CopyStateDouble(stream, mData, name))
      break;
  }
  // A complete state replaces the kept values: no value beyond the state's last one stays.
  if (!incremental)
  {
    // With p0 to p5 kept and p0 to p2 in the stream, copying stops at p3. Removal starts at p4, as
    // p3 was the failed copy's to drop, and ends at p6.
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
