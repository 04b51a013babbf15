#pragma once
// Serializers of named attributes (name -> text maps), made on the stack for one call or embedded in an
// owner. Layout, as items of the stream given to them:
//   object "namedValues"
//     int "itemCount"           the number of pairs
//     object "item0", "item1"…  each with the text items "name" and "value", in ascending byte order of
//                               the names
// In an XML document this is a child element namedValues with the attribute itemCount and child elements
// item0, item1, … with the attributes name and value.
//
// Reading from an incremental stream starts from the present pairs and lets the stored items update them.
// A read that fails on a complete stream leaves the attributes as they were.

#include "Corvel/Containers/INamedAttributes.h"
#include "Corvel/Serialization/IDataStream.h"

namespace Corvel {
namespace Serialization {

class CNamedAttributesSerializer : public virtual ISerialize
{
public:
  explicit CNamedAttributesSerializer(Containers::IConstNamedAttributes const& attributes) : mAttributes(attributes) {}
  ~CNamedAttributesSerializer() override {}

  bool Serialize(IWriteDataStream& stream) const override;

private:
  Containers::IConstNamedAttributes const& mAttributes;
};

class CNamedAttributesDeSerializer : public virtual IDeSerialize
{
public:
  explicit CNamedAttributesDeSerializer(Containers::INamedAttributes& attributes) : mAttributes(attributes) {}
  ~CNamedAttributesDeSerializer() override {}

  // True when the list was read, else the stream's incremental flag. On success (or on an incremental
  // stream) the attributes become the pairs read.
  bool DeSerialize(IReadDataStream const& stream) override;

private:
  Containers::INamedAttributes& mAttributes;
};

// Both serializers bound to one map.
class CSerializableNamedAttributes : public virtual ISerializable
{
public:
  explicit CSerializableNamedAttributes(Containers::INamedAttributes& attributes)
      : mSerializer(attributes), mDeSerializer(attributes)
  {
  }
  ~CSerializableNamedAttributes() override {}

  bool Serialize(IWriteDataStream& stream) const override { return mSerializer.Serialize(stream); }
  bool DeSerialize(IReadDataStream const& stream) override { return mDeSerializer.DeSerialize(stream); }

private:
  CNamedAttributesSerializer mSerializer;
  CNamedAttributesDeSerializer mDeSerializer;
};

} // namespace Serialization
} // namespace Corvel
