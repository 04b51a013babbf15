#pragma once
// CIncrementalDataBuffer: one typed value of an incremental memory data object (CIncrementalMemDataObject.h),
// able to compare itself with a new value of each kind, so that a snapshot shares every value that did not
// change with the snapshot before it. Only its owner (the data object's shared item) deletes it.
//
// Kind codes (in memory only): -1 empty, 0 child object, 1 bool (1 byte), 2 integer (4 bytes for an int,
// 8 for an int64), 3 float (4), 4 double (8), 5 text (characters and terminating zero), 6 byte data.
// Reads succeed only for the matching kind and size (an int does not read as int64, a float not as
// double) and leave the destination untouched otherwise. Numbers compare by value, floats and doubles by
// their bit patterns (so -0 differs from 0 and a NaN equals only the same NaN, and a snapshot always
// holds exactly what was written).

#include <cstdint>

#include "Corvel/Serialization/IDataStream.h"

namespace Corvel {
namespace Serialization {

class CIncrementalMemDataObject;

class CIncrementalDataBuffer final
{
public:
  static constexpr int kEmptyKind = -1;
  static constexpr int kObjectKind = 0;
  static constexpr int kBoolKind = 1;
  static constexpr int kIntegerKind = 2;
  static constexpr int kFloatKind = 3;
  static constexpr int kDoubleKind = 4;
  static constexpr int kStringKind = 5;
  static constexpr int kDataKind = 6;

  // Empty (kind -1); a non-zero size allocates that many bytes. Children created by WriteObject carry
  // context.
  CIncrementalDataBuffer(std::uint64_t size, Containers::IConstNamedAttributes const* context);
  // Releases the content (the child object for kind 0).
  ~CIncrementalDataBuffer();
  CIncrementalDataBuffer(CIncrementalDataBuffer const&) = delete;
  CIncrementalDataBuffer& operator=(CIncrementalDataBuffer const&) = delete;

  virtual bool ReadBool(bool& value) const;
  virtual bool ReadInt(int& value) const;
  virtual bool ReadInt64(std::int64_t& value) const;
  virtual bool ReadFloat(float& value) const;
  virtual bool ReadDouble(double& value) const;
  // A new copy owned by the caller (delete[]), or null when nothing is stored.
  virtual bool ReadString(char*& text) const;
  virtual bool ReadData(unsigned char*& data, std::uint32_t& size) const;
  virtual bool ReadData64(unsigned char*& data, std::uint64_t& size) const;
  virtual bool ReadDataInto(unsigned char* buffer, std::uint64_t& size) const;
  // Hands the child object's read side to object.DeSerialize.
  virtual bool ReadObject(IDeSerialize& object) const;
  virtual bool WriteBool(bool const& value);
  virtual bool WriteInt(int const& value);
  virtual bool WriteInt64(std::int64_t const& value);
  virtual bool WriteFloat(float const& value);
  virtual bool WriteDouble(double const& value);
  // A null text stores kind 5 without data.
  virtual bool WriteString(char const* text);
  virtual bool WriteData(void const* data, std::uint64_t size);
  // Serializes object into a new child object whose base is baseItem's child (when baseItem holds one);
  // unchanged receives the child's IsUnchanged. Returns Serialize's result; the child is kept either way.
  virtual bool WriteObject(ISerialize const& object, CIncrementalDataBuffer const* baseItem, bool& unchanged);
  virtual bool EqualsBool(bool const& value) const;
  virtual bool EqualsInt(int const& value) const;
  virtual bool EqualsInt64(std::int64_t const& value) const;
  virtual bool EqualsFloat(float const& value) const;
  virtual bool EqualsDouble(double const& value) const;
  // Both absent is equal; a stored text compares byte by byte.
  virtual bool EqualsString(char const* text) const;
  // Blocks of the same size with the same bytes (two empty blocks are equal).
  virtual bool EqualsData(void const* data, std::uint64_t size) const;
  // Same kind, size and stored bytes; a child object equals only itself.
  virtual bool Equals(CIncrementalDataBuffer const& other) const;

  // The stored bytes (null for kind 0 or when nothing is stored).
  unsigned char const* GetData() const { return mData; }
  CIncrementalMemDataObject* GetChild() const { return mChild; }
  int GetKind() const { return mKind; }
  std::uint64_t GetSize() const { return mSize; }
  // Takes ownership, without copying, of a byte array (any kind but 0) or of a child object (kind 0).
  void Attach(unsigned char* data, std::uint64_t size, int kind);
  void Attach(CIncrementalMemDataObject* child);

private:
  void Release();
  bool StoreBytes(int kind, void const* data, std::uint64_t size);
  bool HasFixed(int kind, std::uint64_t size) const;

  std::uint64_t mSize;
  int mKind;
  unsigned char* mData;
  CIncrementalMemDataObject* mChild;
  Containers::IConstNamedAttributes const* mContext;
};

} // namespace Serialization
} // namespace Corvel
