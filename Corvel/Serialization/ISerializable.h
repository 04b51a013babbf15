#pragma once
// The object side of persistence. An object saves itself by writing named, typed items into a write stream
// (ISerialize) and loads itself by reading them back from a read stream (IDeSerialize); it never knows
// which kind of data object it talks to. ITypeSerializable adds the class identifier under which the type
// registry recreates the object, so that polymorphic members are stored as typed pointers.
//
// Conventions every persistent class follows:
// - Serialize writes all of its items even after a failed write and returns the AND of the results.
// - DeSerialize attempts every item and applies each one it finds (partial load); it returns true when
//   every item was read, otherwise the stream's IsIncremental (in an incremental stream a missing item
//   means "unchanged"). A failed read leaves its destination as it was, so objects set defaults first.

namespace Corvel {
namespace Serialization {

class IWriteDataStream;
class IReadDataStream;

class ISerialize
{
public:
  virtual bool Serialize(IWriteDataStream& stream) const = 0;
  virtual ~ISerialize() {}
};

class IDeSerialize
{
public:
  virtual bool DeSerialize(IReadDataStream const& stream) = 0;
  virtual ~IDeSerialize() {}
};

class ISerializable : public virtual ISerialize, public virtual IDeSerialize
{
public:
  ~ISerializable() override {}
};

class ITypeSerializable : public virtual ISerializable
{
public:
  // The class identifier (a GUID text in braces) under which the type registry creates this class.
  virtual char const* GetClassID() const = 0;
  ~ITypeSerializable() override {}
};

} // namespace Serialization
} // namespace Corvel
