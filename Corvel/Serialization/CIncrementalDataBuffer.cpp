/*
 * Keeps one typed value as a kind code plus either a heap byte array or a child object, never
 * both. Writes end in StoreBytes or Attach, which drop the old content before taking the new, so a
 * buffer can be rewritten with another kind. Reads and comparisons check the kind, and for numbers
 * the size too, before they touch the bytes. WriteObject is the link to nested snapshots: it
 * serializes into a child data object and then hands that child to this buffer.
 */
#include "Corvel/Serialization/CIncrementalDataBuffer.h"

#include <cstring>

#include "Corvel/Serialization/CIncrementalMemDataObject.h"

namespace Corvel {
namespace Serialization {
namespace {

// Copies the bytes instead of casting the pointer, which avoids alignment and aliasing trouble.
// The caller must have checked the size with HasFixed; the constant true lets both calls be joined
// with &&.
template <class T>
bool ReadFixed(unsigned char const* data, T& value)
{
  std::memcpy(&value, data, sizeof(T));
  return true;
}

// Bit-pattern comparison of a stored fixed-size value.
template <class T>
bool SameBits(unsigned char const* data, T const& value)
{
  return std::memcmp(data, &value, sizeof(T)) == 0;
}

} // namespace

// Bytes allocated here are not initialized and the kind stays empty, so reads fail until a write
// or an Attach sets a kind.
CIncrementalDataBuffer::CIncrementalDataBuffer(std::uint64_t size, Containers::IConstNamedAttributes const* context)
    : mSize(size), mKind(kEmptyKind), mData(size != 0 ? new unsigned char[size] : nullptr), mChild(nullptr),
      mContext(context)
{
}

CIncrementalDataBuffer::~CIncrementalDataBuffer() { Release(); }

// Leaves mKind as it was, so callers set it afterwards. Nulling the pointers makes a second call
// harmless, which WriteObject relies on: it releases first and Attach releases again.
void CIncrementalDataBuffer::Release()
{
  delete mChild;
  mChild = nullptr;
  delete[] mData;
  mData = nullptr;
  mSize = 0;
}

// data must not point into this buffer's own bytes, because Release frees them before the copy.
// With size 0 data is not read, so it may be null.
bool CIncrementalDataBuffer::StoreBytes(int kind, void const* data, std::uint64_t size)
{
  Release();
  if (size != 0)
  {
    mData = new unsigned char[size];
    std::memcpy(mData, data, size);
  }
  mSize = size;
  mKind = kind;
  return true;
}

// The size test is what separates int from int64, which share one kind: after WriteInt mSize is 4,
// so ReadInt64 asks for 8 and fails.
bool CIncrementalDataBuffer::HasFixed(int kind, std::uint64_t size) const
{
  return mKind == kind && mSize == size && mData != nullptr;
}

void CIncrementalDataBuffer::Attach(unsigned char* data, std::uint64_t size, int kind)
{
  Release();
  // The array must come from new[], since Release frees it with delete[].
  mData = data;
  mSize = data != nullptr ? size : 0;
  mKind = kind;
}

void CIncrementalDataBuffer::Attach(CIncrementalMemDataObject* child)
{
  Release();
  mChild = child;
  // For a child object the size only marks presence (1 or 0); it is not a byte count.
  mSize = child != nullptr ? 1 : 0;
  mKind = kObjectKind;
}

// ---- reads ----

bool CIncrementalDataBuffer::ReadBool(bool& value) const
{
  if (!HasFixed(kBoolKind, 1))
    return false;
  value = mData[0] != 0;
  return true;
}

bool CIncrementalDataBuffer::ReadInt(int& value) const
{
  return HasFixed(kIntegerKind, sizeof(int)) && ReadFixed(mData, value);
}

bool CIncrementalDataBuffer::ReadInt64(std::int64_t& value) const
{
  return HasFixed(kIntegerKind, sizeof(std::int64_t)) && ReadFixed(mData, value);
}

bool CIncrementalDataBuffer::ReadFloat(float& value) const
{
  return HasFixed(kFloatKind, sizeof(float)) && ReadFixed(mData, value);
}

bool CIncrementalDataBuffer::ReadDouble(double& value) const
{
  return HasFixed(kDoubleKind, sizeof(double)) && ReadFixed(mData, value);
}

bool CIncrementalDataBuffer::ReadString(char*& text) const
{
  if (mKind != kStringKind)
    return false;
  if (mData == nullptr || mSize == 0)
  {
    text = nullptr;
    return true;
  }
  // mSize already includes the terminating zero: "abc" is stored as 4 bytes and copied as 4.
  text = new char[mSize];
  std::memcpy(text, mData, mSize);
  // Guarantees a terminated copy even if the bytes came in through Attach without a zero at the
  // end; the last byte is overwritten.
  text[mSize - 1] = '\0';
  return true;
}

bool CIncrementalDataBuffer::ReadData64(unsigned char*& data, std::uint64_t& size) const
{
  if (mKind != kDataKind)
    return false;
  if (mData == nullptr || mSize == 0)
  {
    data = nullptr;
    size = 0;
    return true;
  }
  data = new unsigned char[mSize];
  std::memcpy(data, mData, mSize);
  size = mSize;
  return true;
}

bool CIncrementalDataBuffer::ReadData(unsigned char*& data, std::uint32_t& size) const
{
  std::uint64_t size64 = 0;
  if (!ReadData64(data, size64))
    return false;
  size = static_cast<std::uint32_t>(size64);
  return true;
}

// Supports asking for the size first: a null buffer returns true with the stored size. Otherwise
// size carries the capacity in and the stored size out. With 10 bytes stored and a capacity of 4,
// nothing is copied, size becomes 10 and the result is false.
bool CIncrementalDataBuffer::ReadDataInto(unsigned char* buffer, std::uint64_t& size) const
{
  if (mKind != kDataKind)
    return false;
  const std::uint64_t stored = mData != nullptr ? mSize : 0;
  if (buffer == nullptr)
  {
    size = stored;
    return true;
  }
  if (stored > size)
  {
    size = stored;
    return false;
  }
  if (stored != 0)
    std::memcpy(buffer, mData, stored);
  size = stored;
  return true;
}

bool CIncrementalDataBuffer::ReadObject(IDeSerialize& object) const
{
  if (mKind != kObjectKind || mChild == nullptr)
    return false;
  return object.DeSerialize(*mChild);
}

// ---- writes ----

bool CIncrementalDataBuffer::WriteBool(bool const& value)
{
  const unsigned char byte = value ? 1 : 0;
  return StoreBytes(kBoolKind, &byte, 1);
}

bool CIncrementalDataBuffer::WriteInt(int const& value) { return StoreBytes(kIntegerKind, &value, sizeof(value)); }

bool CIncrementalDataBuffer::WriteInt64(std::int64_t const& value)
{
  return StoreBytes(kIntegerKind, &value, sizeof(value));
}

bool CIncrementalDataBuffer::WriteFloat(float const& value) { return StoreBytes(kFloatKind, &value, sizeof(value)); }

bool CIncrementalDataBuffer::WriteDouble(double const& value)
{
  return StoreBytes(kDoubleKind, &value, sizeof(value));
}

// Null and "" stay distinct: null stores no bytes and reads back as null, while "" stores its
// single zero byte and reads back as an empty string.
bool CIncrementalDataBuffer::WriteString(char const* text)
{
  if (text == nullptr)
    return StoreBytes(kStringKind, nullptr, 0);
  return StoreBytes(kStringKind, text, std::strlen(text) + 1);
}

bool CIncrementalDataBuffer::WriteData(void const* data, std::uint64_t size)
{
  return StoreBytes(kDataKind, data, data != nullptr ? size : 0);
}

bool CIncrementalDataBuffer::WriteObject(ISerialize const& object, CIncrementalDataBuffer const* baseItem,
                                         bool& unchanged)
{
  Release();
  // A base item of another kind offers no child to compare with, so the new child starts without a
  // base and counts as changed.
  CIncrementalMemDataObject* const childBase =
      baseItem != nullptr && baseItem->mKind == kObjectKind ? baseItem->mChild : nullptr;
  CIncrementalMemDataObject* const child = new CIncrementalMemDataObject(childBase, false, mContext);
  const bool result = object.Serialize(*child);
  Attach(child);
  // The child is still valid after Attach, which only takes over the pointer.
  unchanged = child->IsUnchanged();
  return result;
}

// ---- comparisons ----

bool CIncrementalDataBuffer::EqualsBool(bool const& value) const
{
  return HasFixed(kBoolKind, 1) && (mData[0] != 0) == value;
}

bool CIncrementalDataBuffer::EqualsInt(int const& value) const
{
  return HasFixed(kIntegerKind, sizeof(value)) && SameBits(mData, value);
}

bool CIncrementalDataBuffer::EqualsInt64(std::int64_t const& value) const
{
  return HasFixed(kIntegerKind, sizeof(value)) && SameBits(mData, value);
}

bool CIncrementalDataBuffer::EqualsFloat(float const& value) const
{
  return HasFixed(kFloatKind, sizeof(value)) && SameBits(mData, value);
}

bool CIncrementalDataBuffer::EqualsDouble(double const& value) const
{
  return HasFixed(kDoubleKind, sizeof(value)) && SameBits(mData, value);
}

bool CIncrementalDataBuffer::EqualsString(char const* text) const
{
  if (mKind != kStringKind)
    return false;
  if (text == nullptr && mData == nullptr)
    return true;
  if (mSize == 0 || text == nullptr || mData == nullptr)
    return false;
  const std::size_t length = std::strlen(text);
  // Checking the length first keeps the comparison inside the stored bytes: "abc" needs mSize 4,
  // while "ab" gives 3 and fails before memcmp runs.
  return length + 1 == mSize && std::memcmp(mData, text, length) == 0;
}

// Null data counts as size 0, just as in WriteData, so a null block written with any size compares
// equal when it is written again.
bool CIncrementalDataBuffer::EqualsData(void const* data, std::uint64_t size) const
{
  if (mKind != kDataKind)
    return false;
  const std::uint64_t stored = mData != nullptr ? mSize : 0;
  const std::uint64_t given = data != nullptr ? size : 0;
  if (stored != given)
    return false;
  return stored == 0 || std::memcmp(mData, data, stored) == 0;
}

bool CIncrementalDataBuffer::Equals(CIncrementalDataBuffer const& other) const
{
  if (mKind != other.mKind)
    return false;
  // Identity is enough to detect a child that two snapshots share; two separate children with the
  // same content are reported as different.
  if (mKind == kObjectKind)
    return mChild == other.mChild;
  if (mSize != other.mSize || (mData == nullptr) != (other.mData == nullptr))
    return false;
  return mData == nullptr || std::memcmp(mData, other.mData, mSize) == 0;
}

} // namespace Serialization
} // namespace Corvel
