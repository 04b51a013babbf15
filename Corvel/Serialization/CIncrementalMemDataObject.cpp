/*
 * Stores named values in reference-counted items, so that consecutive snapshots can hold the same
 * item instead of copies. A write removes the old entry, then ShareFromBase either takes over the
 * base's item when the value is equal or clears mUnchanged, after which NewItem stores the value.
 * Nested objects follow the same path through WriteObject, with a child compared against the
 * base's child. Reads look only at the object's own items. ExtractDifferences relies on this
 * sharing: two snapshots that hold the same buffer have the same value, without comparing bytes.
 */
#include "Corvel/Serialization/CIncrementalMemDataObject.h"

#include "Corvel/CoreUtilities/CCharStringHash.h"

namespace Corvel {
namespace Serialization {

// Both overloads must hash the same bytes, or a lookup by char pointer would miss keys stored as
// std::string. "ab" hashes two bytes either way, without the terminating zero.
std::size_t CIncrementalMemDataObject::CNameHash::operator()(std::string const& name) const
{
  return static_cast<std::size_t>(CoreUtilities::Fnv1a64(name.data(), name.size()));
}

std::size_t CIncrementalMemDataObject::CNameHash::operator()(char const* name) const
{
  return static_cast<std::size_t>(CoreUtilities::Fnv1a64(name, std::strlen(name)));
}

// mUnchanged starts true only when there is a base, and the first differing write clears it.
// Without a base a snapshot therefore never counts as unchanged. The base is not owned: the
// destructor leaves it alone, so whoever deletes it must detach this object first if it will still
// be used.
CIncrementalMemDataObject::CIncrementalMemDataObject(CIncrementalMemDataObject* base, bool incremental,
                                                     Containers::IConstNamedAttributes const* context)
    : mBase(base), mUnchanged(base != nullptr), mIncremental(incremental), mContext(context)
{
}

// Makes an object without a base, the form ExtractDifferences fills.
CIncrementalMemDataObject::CIncrementalMemDataObject(Containers::IConstNamedAttributes const* context)
    : mBase(nullptr), mUnchanged(false), mIncremental(false), mContext(context)
{
}

CIncrementalMemDataObject::~CIncrementalMemDataObject()
{
  for (auto& entry : mItems)
    Release(entry.second);
}

// Gives up one holder's reference and deletes the item with the last one, so an item can outlive
// the snapshot that first stored it.
void CIncrementalMemDataObject::Release(CSharedItem* item)
{
  if (item != nullptr && --item->mCount <= 0)
    delete item;
}

// A null name finds nothing, so reads and HasItem return false for it.
CIncrementalMemDataObject::CSharedItem* CIncrementalMemDataObject::Find(char const* name) const
{
  if (name == nullptr)
    return nullptr;
  const auto it = mItems.find(name, CNameHash(), CNameEquals());
  return it != mItems.end() ? it->second : nullptr;
}

CIncrementalDataBuffer const* CIncrementalMemDataObject::FindItem(char const* name) const
{
  CSharedItem const* const item = Find(name);
  return item != nullptr ? item->mBuffer : nullptr;
}

// Raises the count because the other holder keeps its own reference. Callers remove any entry of
// that name beforehand, so that emplace really inserts and the extra reference has an owner.
void CIncrementalMemDataObject::AddShared(char const* name, CSharedItem* item)
{
  ++item->mCount;
  mItems.emplace(name, item);
}

// The buffer is still of the empty kind here; the caller writes the value straight away.
CIncrementalDataBuffer* CIncrementalMemDataObject::NewItem(char const* name)
{
  CIncrementalDataBuffer* const buffer = new CIncrementalDataBuffer(0, mContext);
  mItems.emplace(name, new CSharedItem(buffer));
  return buffer;
}

// Looks only in the direct base, which is enough because a snapshot holds its shared values
// itself. A value of another type counts as different: an int 5 does not match an int64 5 in the
// base.
template <class Equals>
bool CIncrementalMemDataObject::ShareFromBase(char const* name, Equals const& equals)
{
  CSharedItem* const baseItem = mBase != nullptr ? mBase->Find(name) : nullptr;
  if (baseItem != nullptr && equals(*baseItem->mBuffer))
  {
    AddShared(name, baseItem);
    return true;
  }
  // Stays false for the rest of the serialization. If the base has 5 and the same name is written
  // as 6 and then as 5, the base's item is shared in the end but the snapshot still counts as
  // changed.
  mUnchanged = false;
  return false;
}

bool CIncrementalMemDataObject::IsIncremental() const { return mIncremental; }

Containers::IConstNamedAttributes const* CIncrementalMemDataObject::GetApplicativeContext() const { return mContext; }

bool CIncrementalMemDataObject::HasItem(char const* name) const { return Find(name) != nullptr; }

// ---- reads ----

bool CIncrementalMemDataObject::ReadBool(char const* name, bool& value) const
{
  CIncrementalDataBuffer const* const buffer = FindItem(name);
  return buffer != nullptr && buffer->ReadBool(value);
}

// Like the other reads, returns false and leaves the destination untouched when the name is
// missing or the stored kind or size differs.
bool CIncrementalMemDataObject::ReadInt(char const* name, int& value) const
{
  CIncrementalDataBuffer const* const buffer = FindItem(name);
  return buffer != nullptr && buffer->ReadInt(value);
}

bool CIncrementalMemDataObject::ReadInt64(char const* name, std::int64_t& value) const
{
  CIncrementalDataBuffer const* const buffer = FindItem(name);
  return buffer != nullptr && buffer->ReadInt64(value);
}

bool CIncrementalMemDataObject::ReadFloat(char const* name, float& value) const
{
  CIncrementalDataBuffer const* const buffer = FindItem(name);
  return buffer != nullptr && buffer->ReadFloat(value);
}

bool CIncrementalMemDataObject::ReadDouble(char const* name, double& value) const
{
  CIncrementalDataBuffer const* const buffer = FindItem(name);
  return buffer != nullptr && buffer->ReadDouble(value);
}

bool CIncrementalMemDataObject::ReadString(char const* name, char*& text) const
{
  CIncrementalDataBuffer const* const buffer = FindItem(name);
  return buffer != nullptr && buffer->ReadString(text);
}

bool CIncrementalMemDataObject::ReadData(char const* name, unsigned char*& data, std::uint32_t& size) const
{
  CIncrementalDataBuffer const* const buffer = FindItem(name);
  return buffer != nullptr && buffer->ReadData(data, size);
}

bool CIncrementalMemDataObject::ReadData64(char const* name, unsigned char*& data, std::uint64_t& size) const
{
  CIncrementalDataBuffer const* const buffer = FindItem(name);
  return buffer != nullptr && buffer->ReadData64(data, size);
}

bool CIncrementalMemDataObject::ReadObject(char const* name, IDeSerialize& object) const
{
  CIncrementalDataBuffer const* const buffer = FindItem(name);
  return buffer != nullptr && buffer->ReadObject(object);
}

bool CIncrementalMemDataObject::ReadDataInto(char const* name, unsigned char* buffer, std::uint64_t& size) const
{
  CIncrementalDataBuffer const* const item = FindItem(name);
  return item != nullptr && item->ReadDataInto(buffer, size);
}

// ---- writes ----

bool CIncrementalMemDataObject::WriteBool(char const* name, bool const& value)
{
  // The old entry goes first, so writing a name twice keeps the last value. The other writes do
  // the same.
  RemoveItem(name);
  if (!ShareFromBase(name, [&value](CIncrementalDataBuffer const& base) { return base.EqualsBool(value); }))
    NewItem(name)->WriteBool(value);
  return true;
}

bool CIncrementalMemDataObject::WriteInt(char const* name, int const& value)
{
  RemoveItem(name);
  if (!ShareFromBase(name, [&value](CIncrementalDataBuffer const& base) { return base.EqualsInt(value); }))
    NewItem(name)->WriteInt(value);
  return true;
}

bool CIncrementalMemDataObject::WriteInt64(char const* name, std::int64_t const& value)
{
  RemoveItem(name);
  if (!ShareFromBase(name, [&value](CIncrementalDataBuffer const& base) { return base.EqualsInt64(value); }))
    NewItem(name)->WriteInt64(value);
  return true;
}

bool CIncrementalMemDataObject::WriteFloat(char const* name, float const& value)
{
  RemoveItem(name);
  if (!ShareFromBase(name, [&value](CIncrementalDataBuffer const& base) { return base.EqualsFloat(value); }))
    NewItem(name)->WriteFloat(value);
  return true;
}

bool CIncrementalMemDataObject::WriteDouble(char const* name, double const& value)
{
  RemoveItem(name);
  if (!ShareFromBase(name, [&value](CIncrementalDataBuffer const& base) { return base.EqualsDouble(value); }))
    NewItem(name)->WriteDouble(value);
  return true;
}

bool CIncrementalMemDataObject::WriteString(char const* name, char const* text)
{
  RemoveItem(name);
  if (!ShareFromBase(name, [text](CIncrementalDataBuffer const& base) { return base.EqualsString(text); }))
    NewItem(name)->WriteString(text);
  return true;
}

bool CIncrementalMemDataObject::WriteData(char const* name, void const* data, std::uint64_t size)
{
  RemoveItem(name);
  if (!ShareFromBase(name, [data, size](CIncrementalDataBuffer const& base) { return base.EqualsData(data, size); }))
    NewItem(name)->WriteData(data, size);
  return true;
}

// An object cannot be compared before it is serialized, so it is written into a fresh child whose
// own writes compare against the base's child. Unlike the other writes, this one returns the
// result of Serialize.
bool CIncrementalMemDataObject::WriteObject(char const* name, ISerialize const& object)
{
  RemoveItem(name);
  CSharedItem* const baseItem = mBase != nullptr ? mBase->Find(name) : nullptr;
  CSharedItem* const item = new CSharedItem(new CIncrementalDataBuffer(0, mContext));
  bool childUnchanged = false;
  const bool serialized =
      item->mBuffer->WriteObject(object, baseItem != nullptr ? baseItem->mBuffer : nullptr, childUnchanged);
  // One changed value deep inside a child marks each enclosing object as changed.
  mUnchanged = mUnchanged && childUnchanged;
  // A child whose Serialize failed is kept with what it wrote: dropping it would make a restore reset it.
  if (childUnchanged && baseItem != nullptr)
  {
    // The fresh child only repeats the base's content. Holding the base's item instead lets
    // ExtractDifferences recognize the object as equal by its buffer pointer.
    Release(item);
    AddShared(name, baseItem);
  }
  else
  {
    mItems.emplace(name, item);
  }
  return serialized;
}

bool CIncrementalMemDataObject::RemoveItem(char const* name)
{
  if (name == nullptr)
    return true;
  const auto it = mItems.find(name, CNameHash(), CNameEquals());
  if (it != mItems.end())
  {
    CSharedItem* const item = it->second;
    // Erased before the release, so the map never holds a pointer to a deleted item. Removing an
    // unknown name also succeeds.
    mItems.erase(it);
    Release(item);
  }
  return true;
}

void CIncrementalMemDataObject::Clear()
{
  for (auto& entry : mItems)
    Release(entry.second);
  mItems.clear();
  // The base is kept, so later writes can still share with it.
  mUnchanged = false;
}

// Passing null detaches the whole tree, because nested children have bases inside the old base's
// items and those may be deleted with it. A non-null base is set on this object only; its children
// keep theirs.
void CIncrementalMemDataObject::SetBase(CIncrementalMemDataObject* base)
{
  mBase = base;
  mUnchanged = false;
  if (base != nullptr)
    return;
  for (auto& entry : mItems)
  {
    CIncrementalMemDataObject* const child = entry.second->mBuffer->GetChild();
    // A child without a base gave none to its own children, so the descent can stop there. An item
    // shared by several snapshots is detached for all of them at once.
    if (child != nullptr && child->mBase != nullptr)
      child->SetBase(nullptr);
  }
}

// Fills out with the values of to that differ from those in from. The two must be direct
// neighbours, in either order: for a redo from is the base of to, for an undo the reverse. False
// is returned only before out is touched, so the caller can fall back to the full step.
bool CIncrementalMemDataObject::ExtractDifferences(CIncrementalMemDataObject const& from,
                                                   CIncrementalMemDataObject const& to, CIncrementalMemDataObject& out)
{
  if (to.mBase != &from && from.mBase != &to)
    return false;
  if (to.mItems.empty())
  {
    out.mIncremental = false;
    return true;
  }
  // Turns false as soon as an equal value is left out. If both hold the same item for a and b goes
  // from 2 to 3, out gets only b=3 and becomes incremental; if b were the only value, out would be
  // complete and not incremental.
  bool complete = true;
  for (auto const& entry : to.mItems)
  {
    char const* const name = entry.first.c_str();
    CSharedItem* const toItem = entry.second;
    CSharedItem* const fromItem = from.Find(name);
    if (fromItem == nullptr)
    {
      out.RemoveItem(name);
      out.AddShared(name, toItem);
      continue;
    }
    // The same buffer means the value was shared when written, so it is equal and can be left out.
    if (fromItem->mBuffer == toItem->mBuffer)
    {
      complete = false;
      continue;
    }
    CIncrementalMemDataObject const* const fromChild = fromItem->mBuffer->GetChild();
    CIncrementalMemDataObject const* const toChild = toItem->mBuffer->GetChild();
    out.RemoveItem(name);
    // At least one side is a plain value, so there is nothing to descend into and the whole item
    // is taken.
    if (fromChild == nullptr || toChild == nullptr)
    {
      out.AddShared(name, toItem);
      continue;
    }
    CIncrementalMemDataObject* const childDifference = new CIncrementalMemDataObject(out.mContext);
    if (!ExtractDifferences(*fromChild, *toChild, *childDifference))
    {
      // Children written without a base relation (or detached from it): the whole child goes.
      delete childDifference;
      out.AddShared(name, toItem);
      continue;
    }
    CIncrementalDataBuffer* const buffer = new CIncrementalDataBuffer(0, out.mContext);
    // The buffer now owns the child difference and deletes it together with the item.
    buffer->Attach(childDifference);
    out.mItems.emplace(name, new CSharedItem(buffer));
    // A partial child makes the parent partial too: the reader must know that something is missing
    // further down.
    complete = complete && !childDifference->IsIncremental();
  }
  out.mIncremental = !complete;
  return true;
}

} // namespace Serialization
} // namespace Corvel
