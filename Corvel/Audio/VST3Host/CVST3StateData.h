#pragma once
// CVST3StateData: a copy of a hosted VST3 plug-in's saved state items ("version", "bypassed", "chunk",
// "controllerChunk"), kept while the slot's plug-in cannot be loaded, so that saving writes the state back
// unchanged and the plug-in receives it once it loads.

#include "Corvel/Serialization/CMemDataObject.h"
#include "Corvel/Serialization/ISerializable.h"

namespace Corvel {
namespace Audio {
namespace VST3Host {

class CVST3StateData : public virtual Serialization::ISerializable
{
public:
  CVST3StateData();
  // A deep copy of the kept items.
  CVST3StateData(CVST3StateData const& other);
  CVST3StateData& operator=(CVST3StateData const&) = delete;
  ~CVST3StateData() override;

  // Writes every kept item unchanged; true.
  bool Serialize(Serialization::IWriteDataStream& stream) const override;
  // Copies the four items from stream; an item missing from a complete stream is dropped from the copy.
  // True when "version", "bypassed" and "chunk" were read, else the stream's incremental flag.
  bool DeSerialize(Serialization::IReadDataStream const& stream) override;

  Serialization::CMemDataObject const& GetData() const { return mData; }

private:
  Serialization::CMemDataObject mData;
};

} // namespace VST3Host
} // namespace Audio
} // namespace Corvel
