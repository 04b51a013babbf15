#pragma once
// CAUStateData: the saved state items of an Audio Unit that was not found or did not open ("version",
// "bypassed", "auId.type", "auId.subType", "auId.manufacturer", "chunk"), kept as read so that saving
// writes them back unchanged.

#include "Corvel/Serialization/CMemDataObject.h"
#include "Corvel/Serialization/ISerializable.h"

namespace Corvel {
namespace Audio {
namespace AUHost {

class CAUStateData : public virtual Serialization::ISerializable
{
public:
  CAUStateData() = default;
  // A deep copy of the kept items.
  CAUStateData(CAUStateData const& other);
  CAUStateData& operator=(CAUStateData const&) = delete;
  ~CAUStateData() override = default;

  // Writes every kept item under its own name; true.
  bool Serialize(Serialization::IWriteDataStream& stream) const override;
  // Copies the six items; an item missing from a complete stream is dropped. True when all six were read,
  // else the stream's incremental flag.
  bool DeSerialize(Serialization::IReadDataStream const& stream) override;

  Serialization::CMemDataObject const& GetData() const { return mData; }

private:
  Serialization::CMemDataObject mData;
};

} // namespace AUHost
} // namespace Audio
} // namespace Corvel
