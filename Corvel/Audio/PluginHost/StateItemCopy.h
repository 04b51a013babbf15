#pragma once
// Copies of single items from a stream into the memory document that keeps a hosted plug-in's saved state
// while the plug-in cannot be loaded. Each copies the named item of its kind from stream into data; a missing
// item is removed from data unless the stream is incremental. Each returns whether the item was read.

#include "Corvel/Serialization/CMemDataObject.h"
#include "Corvel/Serialization/IDataStream.h"

namespace Corvel {
namespace Audio {
namespace PluginHost {

bool CopyStateInt(Serialization::IReadDataStream const& stream, Serialization::CMemDataObject& data, char const* name);
bool CopyStateBool(Serialization::IReadDataStream const& stream, Serialization::CMemDataObject& data, char const* name);
bool CopyStateDouble(Serialization::IReadDataStream const& stream, Serialization::CMemDataObject& data,
                     char const* name);
bool CopyStateText(Serialization::IReadDataStream const& stream, Serialization::CMemDataObject& data, char const* name);
bool CopyStateData(Serialization::IReadDataStream const& stream, Serialization::CMemDataObject& data, char const* name);

} // namespace PluginHost
} // namespace Audio
} // namespace Corvel
