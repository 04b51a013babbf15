/*
 * Holds one value as a kind code, a byte count and bytes that sit either in the inline array or,
 * above 16 bytes, in a heap array; an object value holds a child data object instead of bytes. The
 * scalar, text and data setters go through StoreBytes, and the getters check the kind before they
 * read through GetBytes, which tells the place from the pointers. Serialize and DeSerialize carry
 * the kind with the raw bytes, while WriteTo turns the value back into a typed stream call.
 */
#include "Corvel/Serialization/CDataBuffer.h"

#include <cstring>

#include "Corvel/Runtime/TStaticFactory.h"
#include "Corvel/Serialization/CMemDataObject.h"

// The registry's factory default-constructs, so a buffer made through it starts with kind -1, size
// 0 and a null context.
CORVEL_REGISTER_OBJECT_CLASS(Corvel::Serialization::CDataBuffer, Corvel::Serialization::CDataBuffer);

namespace Corvel {
namespace Serialization {

// Reserving bytes does not give them a kind or a content: the buffer still counts as empty to the
// typed getters, although GetSize reports the reserved size.
CDataBuffer::CDataBuffer(std::uint64_t size, Containers::IConstNamedAttributes const* context)
    : mSize(0), mKind(kEmptyKind), mHeap(nullptr), mChild(nullptr), mContext(context)
{
  if (size > 0)
    Allocate(size);
}

// The heap array and the child change owner, so the source's pointers are cleared to keep its
// destructor from deleting them too. Inline bytes have no pointer to hand over and are copied. The
// context pointer stays in both buffers.
CDataBuffer::CDataBuffer(CDataBuffer&& other) noexcept
    : mSize(other.mSize), mKind(other.mKind), mHeap(other.mHeap), mChild(other.mChild), mContext(other.mContext)
{
  std::memcpy(mInline, other.mInline, sizeof(mInline));
  other.mSize = 0;
  other.mKind = kEmptyKind;
  other.mHeap = nullptr;
  other.mChild = nullptr;
}

CDataBuffer::~CDataBuffer() { Free(); }

// Leaves mKind as it was, so callers set the new kind themselves; DeSerialize uses the old one as
// its starting value. Clearing mHeap also matters for GetBytes, which takes a null mHeap to mean
// inline storage.
void CDataBuffer::Free()
{
  delete[] mHeap;
  mHeap = nullptr;
  delete mChild;
  mChild = nullptr;
  mSize = 0;
}

unsigned char* CDataBuffer::Allocate(std::uint64_t size)
{
  Free();
  mSize = size;
  if (size == 0)
    return nullptr;
  // 16 bytes still fit inline; 17 go to the heap.
  if (size <= kInlineCapacity)
    return mInline;
  mHeap = new unsigned char[size];
  return mHeap;
}

unsigned char const* CDataBuffer::GetBytes() const
{
  // An object value has size 1 but no bytes, so the size alone cannot rule it out.
  if (mSize == 0 || mChild != nullptr)
    return nullptr;
  return mHeap != nullptr ? mHeap : mInline;
}

bool CDataBuffer::StoreBytes(int kind, void const* data, std::uint64_t size)
{
  // Refused before anything changes, so the old value stays. Null with size 0 is accepted and
  // stores an empty value under the given kind.
  if (data == nullptr && size > 0)
    return false;
  // The new value is copied before the old one is freed: data may point into this buffer.
  unsigned char local[kInlineCapacity];
  unsigned char* heap = nullptr;
  if (size > kInlineCapacity)
  {
    // Allocating before Free also means that an allocation that throws leaves the old value and
    // kind in place.
    heap = new unsigned char[size];
    std::memcpy(heap, data, size);
  }
  else if (size > 0)
  {
    std::memcpy(local, data, size);
  }
  Free();
  mSize = size;
  mHeap = heap;
  if (heap == nullptr && size > 0)
    std::memcpy(mInline, local, size);
  mKind = kind;
  return true;
}

template <class T>
bool CDataBuffer::GetFixed(int kind, T& value) const
{
  // DeSerialize files any number of bytes under the kind the stream names, so the kind does not
  // prove the size. An int kind with 3 bytes fails here instead of reading past them.
  if (mKind != kind || mSize != sizeof(T))
    return false;
  std::memcpy(&value, GetBytes(), sizeof(T));
  return true;
}

// ---- getters ----

bool CDataBuffer::GetBool(bool& value) const
{
  if (mKind != kBoolKind || mSize != 1)
    return false;
  // A byte read from a stream can be something other than 0 or 1, so it is tested rather than
  // copied into the bool; 2 reads as true.
  value = GetBytes()[0] != 0;
  return true;
}

bool CDataBuffer::GetInt(int& value) const { return GetFixed(kIntKind, value); }
bool CDataBuffer::GetInt64(std::int64_t& value) const { return GetFixed(kInt64Kind, value); }
bool CDataBuffer::GetFloat(float& value) const { return GetFixed(kFloatKind, value); }
bool CDataBuffer::GetDouble(double& value) const { return GetFixed(kDoubleKind, value); }

bool CDataBuffer::GetString(char*& text) const
{
  if (mKind != kStringKind)
    return false;
  // Size 0 is a null text, unlike the empty text, which is stored as its single terminating zero.
  if (mSize == 0)
  {
    text = nullptr;
    return true;
  }
  // Bytes that came from a stream may lack a terminator, so one is added in any case. A text set
  // as "ab" has size 3 and is copied into 4 bytes, ending in two zeros.
  char* const copy = new char[mSize + 1];
  std::memcpy(copy, GetBytes(), mSize);
  copy[mSize] = '\0';
  text = copy;
  return true;
}

bool CDataBuffer::GetData(unsigned char*& data, std::uint32_t& size) const
{
  std::uint64_t size64 = 0;
  unsigned char* bytes = nullptr;
  if (!GetData64(bytes, size64))
    return false;
  data = bytes;
  size = static_cast<std::uint32_t>(size64);
  return true;
}

bool CDataBuffer::GetData64(unsigned char*& data, std::uint64_t& size) const
{
  if (mKind != kDataKind)
    return false;
  if (mSize == 0)
  {
    data = nullptr;
    size = 0;
    return true;
  }
  unsigned char* const copy = new unsigned char[mSize];
  std::memcpy(copy, GetBytes(), mSize);
  data = copy;
  size = mSize;
  return true;
}

bool CDataBuffer::GetObject(IDeSerialize& object) const
{
  // The kind alone is not enough: DeSerialize can leave an object kind without a child when
  // reading the child fails.
  if (mKind != kObjectKind || mChild == nullptr)
    return false;
  return object.DeSerialize(*mChild);
}

bool CDataBuffer::GetDataInto(unsigned char* buffer, std::uint64_t& size) const
{
  if (mKind != kDataKind)
    return false;
  // A null buffer just asks for the size. Otherwise size comes in as the capacity and goes out as
  // the stored size, even on failure: with 20 bytes stored and a capacity of 8, the result is
  // false, size becomes 20 and the buffer is untouched.
  if (buffer == nullptr)
  {
    size = mSize;
    return true;
  }
  if (mSize > size)
  {
    size = mSize;
    return false;
  }
  if (mSize > 0)
    std::memcpy(buffer, GetBytes(), mSize);
  size = mSize;
  return true;
}

// ---- setters ----

bool CDataBuffer::SetBool(bool const& value)
{
  // Stored as one byte of 0 or 1, so the size GetBool expects does not depend on sizeof(bool).
  const unsigned char byte = value ? 1 : 0;
  return StoreBytes(kBoolKind, &byte, 1);
}

bool CDataBuffer::SetInt(int const& value) { return StoreBytes(kIntKind, &value, sizeof(value)); }
bool CDataBuffer::SetInt64(std::int64_t const& value) { return StoreBytes(kInt64Kind, &value, sizeof(value)); }
bool CDataBuffer::SetFloat(float const& value) { return StoreBytes(kFloatKind, &value, sizeof(value)); }
bool CDataBuffer::SetDouble(double const& value) { return StoreBytes(kDoubleKind, &value, sizeof(value)); }

bool CDataBuffer::SetString(char const* text)
{
  if (text == nullptr)
    return StoreBytes(kStringKind, nullptr, 0);
  // The terminator is stored too: "abc" takes 4 bytes and "" takes 1, which keeps "" apart from a
  // null text.
  return StoreBytes(kStringKind, text, std::strlen(text) + 1);
}

bool CDataBuffer::SetData(void const* data, std::uint64_t size) { return StoreBytes(kDataKind, data, size); }

bool CDataBuffer::SetObject(ISerialize const& object)
{
  Free();
  mChild = new CMemDataObject(mContext);
  // Marks the buffer as non-empty; it is not a byte count, and GetBytes returns null while a child
  // is present.
  mSize = 1;
  mKind = kObjectKind;
  object.Serialize(*mChild);
  return true;
}

// ---- comparisons ----

bool CDataBuffer::IsEqualBool(bool value) const
{
  bool stored = false;
  return GetBool(stored) && stored == value;
}

bool CDataBuffer::IsEqualInt(int value) const
{
  int stored = 0;
  return GetInt(stored) && stored == value;
}

bool CDataBuffer::IsEqualInt64(std::int64_t value) const
{
  std::int64_t stored = 0;
  return GetInt64(stored) && stored == value;
}

bool CDataBuffer::IsEqualFloat(float value) const
{
  // Comparing bits also makes 0.0 and -0.0 unequal, though == would call them equal.
  return mKind == kFloatKind && mSize == sizeof(value) && std::memcmp(GetBytes(), &value, sizeof(value)) == 0;
}

bool CDataBuffer::IsEqualDouble(double value) const
{
  return mKind == kDoubleKind && mSize == sizeof(value) && std::memcmp(GetBytes(), &value, sizeof(value)) == 0;
}

bool CDataBuffer::IsEqualString(char const* text) const
{
  if (mKind != kStringKind)
    return false;
  if (mSize == 0 || text == nullptr)
    return mSize == 0 && text == nullptr;
  const std::size_t length = std::strlen(text);
  const unsigned char* const stored = GetBytes();
  // The search is bounded by mSize because a stored text may have no zero; strlen could run past
  // the end. The bytes a, b, 0 give length 2, and a, b without a zero give 2 as well.
  const void* const zero = std::memchr(stored, 0, mSize);
  const std::size_t storedLength =
      zero != nullptr ? static_cast<std::size_t>(static_cast<const unsigned char*>(zero) - stored) : mSize;
  return storedLength == length && std::memcmp(stored, text, length) == 0;
}

bool CDataBuffer::IsEqualData(void const* data, std::uint64_t size) const
{
  if (mKind != kDataKind)
    return false;
  // Settles the null cases first, so memcmp gets two real pointers. A stored empty value equals a
  // non-null pointer with size 0, but 4 stored bytes do not equal null.
  if (mSize == 0 || data == nullptr)
    return mSize == 0 && (data == nullptr || size == 0);
  return mSize == size && std::memcmp(GetBytes(), data, size) == 0;
}

// ---- serialization ----

bool CDataBuffer::Serialize(IWriteDataStream& stream) const
{
  const bool typeWritten = stream.WriteInt("type", mKind);
  if (mKind == kObjectKind)
  {
    if (mChild != nullptr)
      stream.WriteObject("value", *mChild);
    return typeWritten;
  }
  // An empty value is still written, as null with size 0, so that DeSerialize finds its "value"
  // item.
  const bool valueWritten = stream.WriteData("value", GetBytes(), mSize);
  return typeWritten && valueWritten;
}

bool CDataBuffer::DeSerialize(IReadDataStream const& stream)
{
  Free();
  int kind = mKind;
  const bool typeRead = stream.ReadInt("type", kind);
  mKind = kind;
  if (mKind == kObjectKind)
  {
    CMemDataObject* const child = new CMemDataObject(mContext);
    const bool valueRead = stream.ReadObject("value", *child);
    // Without a child the buffer keeps the object kind with size 0. An incremental stream keeps
    // the child even after a failed read, but the result is still false.
    if (!valueRead && !stream.IsIncremental())
    {
      delete child;
    }
    else
    {
      mChild = child;
      mSize = 1;
    }
    return typeRead && valueRead;
  }
  unsigned char* bytes = nullptr;
  std::uint64_t size = 0;
  // On failure the buffer already has the new kind but size 0, so a number kind then fails the
  // size check in its getter.
  if (!stream.ReadData64("value", bytes, size))
    return false;
  StoreBytes(mKind, bytes, size);
  delete[] bytes;
  return typeRead;
}

char const* CDataBuffer::GetClassID() const { return kClassID; }

bool CDataBuffer::WriteTo(IWriteDataStream& stream, char const* name) const
{
  // The number cases go through their getters first, so a value whose size does not fit its kind
  // returns false before the stream is touched.
  switch (mKind)
  {
  case kBoolKind:
  {
    bool value = false;
    return GetBool(value) && stream.WriteBool(name, value);
  }
  case kIntKind:
  {
    int value = 0;
    return GetInt(value) && stream.WriteInt(name, value);
  }
  case kInt64Kind:
  {
    std::int64_t value = 0;
    return GetInt64(value) && stream.WriteInt64(name, value);
  }
  case kFloatKind:
  {
    float value = 0;
    return GetFloat(value) && stream.WriteFloat(name, value);
  }
  case kDoubleKind:
  {
    double value = 0;
    return GetDouble(value) && stream.WriteDouble(name, value);
  }
  case kStringKind:
  {
    // A null text has no last byte: mSize - 1 would wrap and GetBytes would return null.
    if (mSize == 0)
      return stream.WriteString(name, nullptr);
    // A stored text always ends with its zero; one read from a stream may not.
    if (GetBytes()[mSize - 1] == 0)
      return stream.WriteString(name, reinterpret_cast<char const*>(GetBytes()));
    // GetString supplies the missing zero: the stored bytes a, b, c become a 4-byte array, which
    // is deleted once the stream call returns.
    char* text = nullptr;
    GetString(text);
    const bool result = stream.WriteString(name, text);
    delete[] text;
    return result;
  }
  case kDataKind:
    return stream.WriteData(name, GetBytes(), mSize);
  case kObjectKind:
  {
    // Serialize passes the child itself and so writes its own form; the writer is used here to
    // replay the child's items instead.
    CMemDataObjectWriter writer(mChild);
    return stream.WriteObject(name, writer);
  }
  default:
    return false;
  }
}

} // namespace Serialization
} // namespace Corvel
