#pragma once
// The memory data object: a data object that keeps its items in memory, one CDataBuffer per name in a
// hash map (FNV-1a 64 of the name's bytes, names compared byte-wise). It serves where state is captured
// and replayed without a file (editor and sub-skin state, hosted plug-in state, undo snapshots), so
// reads and writes are hash lookups and byte copies.
//
// Reads are typed: an item of another kind is a failed read that leaves the destination untouched.
// Writes always succeed (WriteObject too, even when the object's Serialize fails; its items stay).
//
// It is itself serializable, in its own form:
//   int64 "ItemsCount", then per item i (decimal, from 0) the text "ItemName<i>" = the item's name and the
//   object "Item<i>" = the buffer's own form (CDataBuffer.h).
// A count outside 0..kMaxStoredCount is refused; reading stops at the first item that cannot be read.
// WriteTo replays the items, typed, into any other stream (a memory snapshot into an XML document).
//
// One thread at a time. The applicative context is not owned and is handed to every child created.

#include <cstring>
#include <string>

#include <boost/unordered_map.hpp>

#include "Corvel/Serialization/CDataBuffer.h"

namespace Corvel {
namespace Serialization {

class CMemDataObject : public virtual IReadWriteDataStream, public virtual ISerializable
{
public:
  explicit CMemDataObject(Containers::IConstNamedAttributes const* context = nullptr);
  // A deep copy: every item of other replayed into the new object, with other's context.
  CMemDataObject(CMemDataObject const& other);
  CMemDataObject& operator=(CMemDataObject const&) = delete;

  using IReadDataStream::ReadData;

  bool IsIncremental() const override;
  bool ReadBool(char const* name, bool& value) const override;
  bool ReadInt(char const* name, int& value) const override;
  bool ReadInt64(char const* name, std::int64_t& value) const override;
  bool ReadFloat(char const* name, float& value) const override;
  bool ReadDouble(char const* name, double& value) const override;
  bool ReadString(char const* name, char*& text) const override;
  bool ReadData(char const* name, unsigned char*& data, std::uint32_t& size) const override;
  bool ReadData64(char const* name, unsigned char*& data, std::uint64_t& size) const override;
  bool ReadObject(char const* name, IDeSerialize& object) const override;
  bool ReadDataInto(char const* name, unsigned char* buffer, std::uint64_t& size) const override;
  Containers::IConstNamedAttributes const* GetApplicativeContext() const override;
  ~CMemDataObject() override;

  virtual bool HasItem(char const* name) const;

  bool WriteBool(char const* name, bool const& value) override;
  bool WriteInt(char const* name, int const& value) override;
  bool WriteInt64(char const* name, std::int64_t const& value) override;
  bool WriteFloat(char const* name, float const& value) override;
  bool WriteDouble(char const* name, double const& value) override;
  bool WriteString(char const* name, char const* text) override;
  bool WriteData(char const* name, void const* data, std::uint64_t size) override;
  bool WriteObject(char const* name, ISerialize const& object) override;

  // Deletes the item; true also when there is none.
  virtual bool RemoveItem(char const* name);
  virtual void Clear();

  bool Serialize(IWriteDataStream& stream) const override;
  bool DeSerialize(IReadDataStream const& stream) override;

  // Replays every item into target through CDataBuffer::WriteTo; the AND of the results.
  bool WriteTo(IWriteDataStream& target) const;

  int GetItemsCount() const { return static_cast<int>(mItems.size()); }
  // The buffer of an item, or null.
  CDataBuffer const* FindItem(char const* name) const;

protected:
  // The buffer to store a new value of that name in (the setter called on it replaces any value).
  CDataBuffer& NewItem(char const* name);

private:
  // FNV-1a 64 of the name's bytes, for stored names and for looked-up texts alike (lookups build no
  // string).
  struct CNameHash
  {
    std::size_t operator()(std::string const& name) const;
    std::size_t operator()(char const* name) const;
  };
  struct CNameEquals
  {
    bool operator()(std::string const& a, std::string const& b) const { return a == b; }
    bool operator()(char const* a, std::string const& b) const { return std::strcmp(a, b.c_str()) == 0; }
  };

  using Map = boost::unordered_map<std::string, CDataBuffer, CNameHash, CNameEquals>;

  Map::const_iterator Find(char const* name) const;

  Map mItems;
  Containers::IConstNamedAttributes const* mContext;
};

// An ISerialize whose Serialize replays a memory data object's items (WriteTo) into the stream.
class CMemDataObjectWriter : public virtual ISerialize
{
public:
  explicit CMemDataObjectWriter(CMemDataObject const* object = nullptr) : mObject(object) {}
  ~CMemDataObjectWriter() override {}

  // False when no object is bound.
  bool Serialize(IWriteDataStream& stream) const override;

private:
  CMemDataObject const* mObject;
};

} // namespace Serialization
} // namespace Corvel
