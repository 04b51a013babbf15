#pragma once
// CIncrementalMemDataObject: the data object of undo snapshots. A snapshot is written against the
// snapshot before it (its base): a value equal to the base's item of the same name is not stored again but
// shared with the base (counted, never copied), so a snapshot costs memory only for what changed, and it
// knows at the end of the one Serialize pass whether anything changed at all (IsUnchanged). Child objects
// are written against the base's child of the same name in the same way.
//
// Every snapshot holds all of its items (the unchanged ones shared), so it can be read alone and deleting
// its base only lowers the counts of the shared items. Reads look at this object's own items only.
//
// The same class serves as a difference object: ExtractDifferences fills one with the items of a snapshot
// that differ from its neighbour (recognised by the identity of the shared values) and marks it
// incremental when it left anything out, so that a target restored from it keeps those values.
//
// One thread at a time: the counts of shared items are plain integers shared by all snapshots of one
// history. The applicative context is not owned and is handed to every child created.

#include <cstring>
#include <string>

#include <boost/unordered_map.hpp>

#include "Corvel/Serialization/CIncrementalDataBuffer.h"

namespace Corvel {
namespace Serialization {

class CIncrementalMemDataObject : public virtual IReadWriteDataStream
{
public:
  // A snapshot written against base (may be null; it must outlive this object or be detached first).
  // Unchanged starts as (base is not null).
  CIncrementalMemDataObject(CIncrementalMemDataObject* base, bool incremental,
                            Containers::IConstNamedAttributes const* context);
  // A difference object: no base, unchanged and incremental false until ExtractDifferences fills it.
  explicit CIncrementalMemDataObject(Containers::IConstNamedAttributes const* context);
  CIncrementalMemDataObject(CIncrementalMemDataObject const&) = delete;
  CIncrementalMemDataObject& operator=(CIncrementalMemDataObject const&) = delete;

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
  // Releases every item.
  ~CIncrementalMemDataObject() override;

  virtual bool HasItem(char const* name) const;

  bool WriteBool(char const* name, bool const& value) override;
  bool WriteInt(char const* name, int const& value) override;
  bool WriteInt64(char const* name, std::int64_t const& value) override;
  bool WriteFloat(char const* name, float const& value) override;
  bool WriteDouble(char const* name, double const& value) override;
  bool WriteString(char const* name, char const* text) override;
  bool WriteData(char const* name, void const* data, std::uint64_t size) override;
  // Stores the child even when object.Serialize fails (whatever it wrote is kept) and then returns false.
  bool WriteObject(char const* name, ISerialize const& object) override;
  Containers::IConstNamedAttributes const* GetApplicativeContext() const override;

  // Releases every item; unchanged becomes false.
  virtual void Clear();
  // Releases the item of that name; true also when there is none.
  virtual bool RemoveItem(char const* name);

  CIncrementalMemDataObject* GetBase() const { return mBase; }
  // Sets the base; unchanged becomes false. A null base also detaches every child object held here from
  // its own base, since the base's children may go with it.
  void SetBase(CIncrementalMemDataObject* base);
  // Unchanged becomes (base is not null): for an object cleared and written again against the same base.
  void ResetUnchanged() { mUnchanged = mBase != nullptr; }
  bool IsUnchanged() const { return mUnchanged; }
  int GetItemsCount() const { return static_cast<int>(mItems.size()); }
  // The buffer of an item, or null.
  CIncrementalDataBuffer const* FindItem(char const* name) const;

  // Fills out (a difference object) with the items of to that differ from from, when one of the two is
  // the other's base; false, out untouched, otherwise. out becomes incremental when items were left out.
  static bool ExtractDifferences(CIncrementalMemDataObject const& from, CIncrementalMemDataObject const& to,
                                 CIncrementalMemDataObject& out);

private:
  // A buffer held by one or more item maps; deleted with the buffer when the last holder releases it.
  struct CSharedItem
  {
    explicit CSharedItem(CIncrementalDataBuffer* buffer) : mBuffer(buffer), mCount(1) {}
    ~CSharedItem() { delete mBuffer; }
    CSharedItem(CSharedItem const&) = delete;
    CSharedItem& operator=(CSharedItem const&) = delete;

    CIncrementalDataBuffer* mBuffer;
    int mCount;
  };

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
  using Map = boost::unordered_map<std::string, CSharedItem*, CNameHash, CNameEquals>;

  static void Release(CSharedItem* item);
  CSharedItem* Find(char const* name) const;
  void AddShared(char const* name, CSharedItem* item);
  CIncrementalDataBuffer* NewItem(char const* name);
  // Shares the base's item of that name when equals says it holds the same value; else marks a change.
  template <class Equals>
  bool ShareFromBase(char const* name, Equals const& equals);

  CIncrementalMemDataObject* mBase;
  Map mItems;
  bool mUnchanged;
  bool mIncremental;
  Containers::IConstNamedAttributes const* mContext;
};

} // namespace Serialization
} // namespace Corvel
