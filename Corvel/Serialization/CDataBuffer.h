#pragma once
// CDataBuffer: one typed value of a memory data object (bool, int, int64, float, double, text, byte data
// or a child memory data object), stored as raw bytes in the machine's byte order. Values of up to 16
// bytes are kept inside the buffer itself, so the common numbers cost no allocation.
//
// Kind codes (written into streams as the item "type"; they must not change):
//   -1 empty, 0 object, 1 bool (1 byte), 2 int (4), 3 float (4), 4 double (8), 5 text (characters and
//   terminating zero), 6 data, 7 int64 (8).
// Getters succeed only for the matching kind (and, for numbers, the kind's size); a mismatch returns false
// and leaves the destination untouched. IsEqual... compare numbers by value and floating-point values by
// their bit patterns, so a NaN equals only the same NaN.
//
// Registered with the type registry under its class identifier (as class and interface identifier).

#include <cstdint>

#include "Corvel/Serialization/IDataStream.h"

namespace Corvel {
namespace Serialization {

class CMemDataObject;

class IConstDataHolder
{
public:
  virtual bool GetBool(bool& value) const = 0;
  virtual bool GetInt(int& value) const = 0;
  virtual bool GetInt64(std::int64_t& value) const = 0;
  virtual bool GetFloat(float& value) const = 0;
  virtual bool GetDouble(double& value) const = 0;
  // A new zero-terminated copy owned by the caller (delete[]), or null when nothing is stored.
  virtual bool GetString(char*& text) const = 0;
  // A new copy owned by the caller (delete[]), or null and size 0 when nothing is stored.
  virtual bool GetData(unsigned char*& data, std::uint32_t& size) const = 0;
  virtual bool GetData64(unsigned char*& data, std::uint64_t& size) const = 0;
  // Hands the child memory data object, as read stream, to object.DeSerialize.
  virtual bool GetObject(IDeSerialize& object) const = 0;
  virtual ~IConstDataHolder() {}
};

class IDataHolder : public virtual IConstDataHolder
{
public:
  virtual bool SetBool(bool const& value) = 0;
  virtual bool SetInt(int const& value) = 0;
  virtual bool SetInt64(std::int64_t const& value) = 0;
  virtual bool SetFloat(float const& value) = 0;
  virtual bool SetDouble(double const& value) = 0;
  // A null text stores nothing under the text kind.
  virtual bool SetString(char const* text) = 0;
  virtual bool SetData(void const* data, std::uint64_t size) = 0;
  // Serializes object into a new child memory data object; true whatever Serialize returned.
  virtual bool SetObject(ISerialize const& object) = 0;
  ~IDataHolder() override {}
};

class CDataBuffer : public virtual IDataHolder, public virtual ISerializable
{
public:
  static constexpr char const* kClassID = "{E39EF26D-BED5-40a7-8E3F-F563B4FC5CCE}";
  static constexpr char const* kInterfaceID = kClassID;
  static constexpr char const* kInterfaceName = "CDataBuffer";

  static constexpr int kEmptyKind = -1;
  static constexpr int kObjectKind = 0;
  static constexpr int kBoolKind = 1;
  static constexpr int kIntKind = 2;
  static constexpr int kFloatKind = 3;
  static constexpr int kDoubleKind = 4;
  static constexpr int kStringKind = 5;
  static constexpr int kDataKind = 6;
  static constexpr int kInt64Kind = 7;

  // Empty (kind -1); a nonzero size reserves that many bytes. Children created for object values carry
  // context.
  explicit CDataBuffer(std::uint64_t size = 0, Containers::IConstNamedAttributes const* context = nullptr);
  CDataBuffer(CDataBuffer&& other) noexcept;
  CDataBuffer(CDataBuffer const&) = delete;
  CDataBuffer& operator=(CDataBuffer const&) = delete;
  CDataBuffer& operator=(CDataBuffer&&) = delete;

  bool GetBool(bool& value) const override;
  bool GetInt(int& value) const override;
  bool GetInt64(std::int64_t& value) const override;
  bool GetFloat(float& value) const override;
  bool GetDouble(double& value) const override;
  bool GetString(char*& text) const override;
  bool GetData(unsigned char*& data, std::uint32_t& size) const override;
  bool GetData64(unsigned char*& data, std::uint64_t& size) const override;
  bool GetObject(IDeSerialize& object) const override;
  ~CDataBuffer() override;

  bool SetBool(bool const& value) override;
  bool SetInt(int const& value) override;
  bool SetInt64(std::int64_t const& value) override;
  bool SetFloat(float const& value) override;
  bool SetDouble(double const& value) override;
  bool SetString(char const* text) override;
  bool SetData(void const* data, std::uint64_t size) override;
  bool SetObject(ISerialize const& object) override;

  // The ReadDataInto rule for a data value; false for other kinds.
  virtual bool GetDataInto(unsigned char* buffer, std::uint64_t& size) const;
  virtual bool IsEqualBool(bool value) const;
  virtual bool IsEqualInt(int value) const;
  virtual bool IsEqualInt64(std::int64_t value) const;
  virtual bool IsEqualFloat(float value) const;
  virtual bool IsEqualDouble(double value) const;
  // Both null is equal; an empty store or one null is not; else the texts compare byte for byte.
  virtual bool IsEqualString(char const* text) const;
  // Both null is equal; different sizes are not; else the bytes compare.
  virtual bool IsEqualData(void const* data, std::uint64_t size) const;
  // Own form: int "type" = kind; object kind: child "value" in the memory data object's own form;
  // other kinds: data "value" with the stored bytes.
  bool Serialize(IWriteDataStream& stream) const override;
  bool DeSerialize(IReadDataStream const& stream) override;
  virtual char const* GetClassID() const;
  // Replays the value as a typed item name of stream (an object value as a child object holding the
  // child's items). False for an empty buffer, a size that does not fit the kind or an unknown kind.
  virtual bool WriteTo(IWriteDataStream& stream, char const* name) const;

  int GetKind() const { return mKind; }
  std::uint64_t GetSize() const { return mSize; }
  // The child of an object value, or null.
  CMemDataObject const* GetChild() const { return mChild; }

private:
  static constexpr std::uint64_t kInlineCapacity = 16;

  void Free();
  // Makes room for size bytes (inline or on the heap) and returns them; size 0 gives null.
  unsigned char* Allocate(std::uint64_t size);
  unsigned char const* GetBytes() const;
  bool StoreBytes(int kind, void const* data, std::uint64_t size);
  template <class T>
  bool GetFixed(int kind, T& value) const;

  std::uint64_t mSize;
  int mKind;
  unsigned char* mHeap;
  CMemDataObject* mChild;
  Containers::IConstNamedAttributes const* mContext;
  alignas(8) unsigned char mInline[kInlineCapacity];
};

} // namespace Serialization
} // namespace Corvel
