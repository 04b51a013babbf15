#pragma once
// CVSTStateData: a copy of a VST 2 plug-in's saved state items, kept while the slot's plug-in cannot be
// loaded, so that saving writes the state back unchanged and the plug-in receives it once it loads. Needs
// no plug-in: it keeps as many parameter values as the state holds.

#include "Corvel/Serialization/CMemDataObject.h"
#include "Corvel/Serialization/ISerializable.h"

namespace Corvel {
namespace Audio {
namespace VSTHost {

class CVSTStateData : public virtual Serialization::ISerializable
{
public:
  CVSTStateData();
  // A deep copy of the kept items.
  CVSTStateData(CVSTStateData const& other);
  CVSTStateData& operator=(CVSTStateData const&) = delete;
  ~CVSTStateData() override;

  // Writes every kept item; true.
  bool Serialize(Serialization::IWriteDataStream& stream) const override;
  // Copies the state items from stream; an item missing from a complete stream is dropped from the copy.
  bool DeSerialize(Serialization::IReadDataStream const& stream) override;

  Serialization::CMemDataObject const& GetData() const { return mData; }

private:
  Serialization::CMemDataObject mData;
};

} // namespace VSTHost
} // namespace Audio
} // namespace Corvel
