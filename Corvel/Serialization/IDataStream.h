#pragma once
// The data streams ("data objects") that persistent objects write into and read from. An item is a name
// and a value of one of eight kinds: bool, int, int64, float, double, text, byte data or a child object
// (a nested data object with its own name space). Names are zero-terminated texts, compared exactly and
// unique within one data object: writing an item replaces any item of that name, whatever its kind.
//
// Rules every data object follows:
// - A read of a missing item returns false and leaves the destination untouched.
// - ReadObject returns false without calling DeSerialize when no child of that name exists.
// - The views that ReadObject and WriteObject hand to DeSerialize and Serialize live only for that call
//   and carry the parent's applicative context.
// - Texts and byte blocks returned by ReadString, ReadData and ReadData64 are new arrays owned by the
//   caller (delete[]).
// - No operation throws; a data object is used by one thread at a time.

#include <cstdint>

#include "Corvel/Serialization/ISerializable.h"

namespace Corvel {
namespace Containers {
class IConstNamedAttributes;
} // namespace Containers

namespace Serialization {

class IReadDataStream
{
public:
  // True when the stream holds only the items that changed against a base (an undo step), so that a
  // missing item means "unchanged"; false for complete streams (files, presets, clipboard).
  virtual bool IsIncremental() const = 0;
  virtual bool ReadBool(char const* name, bool& value) const = 0;
  virtual bool ReadInt(char const* name, int& value) const = 0;
  virtual bool ReadInt64(char const* name, std::int64_t& value) const = 0;
  virtual bool ReadFloat(char const* name, float& value) const = 0;
  virtual bool ReadDouble(char const* name, double& value) const = 0;
  // On success text is a new zero-terminated array owned by the caller (delete[]); it may be null for a
  // text item stored as null in a memory data object.
  virtual bool ReadString(char const* name, char*& text) const = 0;
  // On success data is a new array owned by the caller (delete[]; null for an empty block) and size its
  // length, cut to 32 bits.
  virtual bool ReadData(char const* name, unsigned char*& data, std::uint32_t& size) const = 0;
  virtual bool ReadData64(char const* name, unsigned char*& data, std::uint64_t& size) const = 0;
  // Hands a read view of the child object to object.DeSerialize and returns its result.
  virtual bool ReadObject(char const* name, IDeSerialize& object) const = 0;
  // Copies a data item into a caller buffer of capacity size. A null buffer asks for the size (true);
  // a buffer too small copies nothing, sets size to the needed length and returns false.
  virtual bool ReadDataInto(char const* name, unsigned char* buffer, std::uint64_t& size) const = 0;
  // The named attributes the stream's creator attached (not owned), or null.
  virtual Containers::IConstNamedAttributes const* GetApplicativeContext() const = 0;
  virtual ~IReadDataStream() {}

  // ReadData with an untyped block and an int size, as the function objects use it. The block is
  // allocated as an array of unsigned char; the caller frees it with delete[] through that type. False,
  // with nothing returned, when the item is missing or larger than an int can count.
  bool ReadData(char const* name, void*& data, int& size) const
  {
    unsigned char* bytes = nullptr;
    std::uint64_t size64 = 0;
    if (!ReadData64(name, bytes, size64))
      return false;
    if (size64 > static_cast<std::uint64_t>(INT32_MAX))
    {
      delete[] bytes;
      return false;
    }
    data = bytes;
    size = static_cast<int>(size64);
    return true;
  }
};

class IWriteDataStream
{
public:
  virtual bool WriteBool(char const* name, bool const& value) = 0;
  virtual bool WriteInt(char const* name, int const& value) = 0;
  virtual bool WriteInt64(char const* name, std::int64_t const& value) = 0;
  virtual bool WriteFloat(char const* name, float const& value) = 0;
  virtual bool WriteDouble(char const* name, double const& value) = 0;
  // A null text is stored as the data object stores it (empty in XML, null in memory).
  virtual bool WriteString(char const* name, char const* text) = 0;
  // Stores size bytes from data (any byte block; Base64 text in the text-based data objects).
  virtual bool WriteData(char const* name, void const* data, std::uint64_t size) = 0;
  // Creates the child object name and hands a write view of it to object.Serialize.
  virtual bool WriteObject(char const* name, ISerialize const& object) = 0;
  virtual Containers::IConstNamedAttributes const* GetApplicativeContext() const = 0;
  virtual ~IWriteDataStream() {}
};

// Implemented by every data object class.
class IReadWriteDataStream : public virtual IReadDataStream, public virtual IWriteDataStream
{
public:
  Containers::IConstNamedAttributes const* GetApplicativeContext() const override = 0;
  ~IReadWriteDataStream() override {}
};

} // namespace Serialization
} // namespace Corvel
