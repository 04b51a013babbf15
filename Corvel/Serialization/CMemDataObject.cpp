/*
 * Stores named items in memory, each as a CDataBuffer in a hash map that carries the type-specific
 * work. Writes fetch or create the entry through NewItem and then call the matching setter; reads
 * look it up with FindItem and let the buffer deliver the value. The contents can leave in two
 * forms: Serialize writes a numbered list that DeSerialize can rebuild, while WriteTo replays the
 * items into another stream under their own names. Copy construction uses the second form.
 */
#include "Corvel/Serialization/CMemDataObject.h"

#include "Corvel/CoreUtilities/CCharStringHash.h"
#include "Corvel/Serialization/CItemName.h"

namespace Corvel {
namespace Serialization {

// Must give the same hash as the overload for character pointers: keys are stored as strings but
// looked up by pointer, without building a temporary string. If the two differed, stored items
// would not be found.
std::size_t CMemDataObject::CNameHash::operator()(std::string const& name) const
{
  return static_cast<std::size_t>(CoreUtilities::Fnv1a64(name.data(), name.size()));
}

std::size_t CMemDataObject::CNameHash::operator()(char const* name) const
{
  return static_cast<std::size_t>(CoreUtilities::Fnv1a64(name, std::strlen(name)));
}

CMemDataObject::CMemDataObject(Containers::IConstNamedAttributes const* context) : mContext(context) {}

// Copies by replaying the items of other into this still empty object through its own Write
// methods. The context pointer is shared and is set before the body runs, because NewItem passes
// it to each new buffer.
CMemDataObject::CMemDataObject(CMemDataObject const& other)
    : IReadDataStream(), IWriteDataStream(), IReadWriteDataStream(), ISerialize(), IDeSerialize(), ISerializable(),
      mContext(other.mContext)
{
  other.WriteTo(*this);
}

CMemDataObject::~CMemDataObject() {}

// A null name gives end(), so reads, HasItem and RemoveItem treat it as a missing item.
CMemDataObject::Map::const_iterator CMemDataObject::Find(char const* name) const
{
  if (name == nullptr)
    return mItems.end();
  return mItems.find(name, CNameHash(), CNameEquals());
}

CDataBuffer const* CMemDataObject::FindItem(char const* name) const
{
  const auto it = Find(name);
  return it != mItems.end() ? &it->second : nullptr;
}

bool CMemDataObject::IsIncremental() const { return false; }

Containers::IConstNamedAttributes const* CMemDataObject::GetApplicativeContext() const { return mContext; }

bool CMemDataObject::HasItem(char const* name) const { return Find(name) != mItems.end(); }

// ---- reads ----

bool CMemDataObject::ReadBool(char const* name, bool& value) const
{
  const CDataBuffer* const buffer = FindItem(name);
  return buffer != nullptr && buffer->GetBool(value);
}

bool CMemDataObject::ReadInt(char const* name, int& value) const
{
  const CDataBuffer* const buffer = FindItem(name);
  return buffer != nullptr && buffer->GetInt(value);
}

bool CMemDataObject::ReadInt64(char const* name, std::int64_t& value) const
{
  const CDataBuffer* const buffer = FindItem(name);
  return buffer != nullptr && buffer->GetInt64(value);
}

bool CMemDataObject::ReadFloat(char const* name, float& value) const
{
  const CDataBuffer* const buffer = FindItem(name);
  return buffer != nullptr && buffer->GetFloat(value);
}

bool CMemDataObject::ReadDouble(char const* name, double& value) const
{
  const CDataBuffer* const buffer = FindItem(name);
  return buffer != nullptr && buffer->GetDouble(value);
}

bool CMemDataObject::ReadString(char const* name, char*& text) const
{
  const CDataBuffer* const buffer = FindItem(name);
  return buffer != nullptr && buffer->GetString(text);
}

bool CMemDataObject::ReadData(char const* name, unsigned char*& data, std::uint32_t& size) const
{
  const CDataBuffer* const buffer = FindItem(name);
  return buffer != nullptr && buffer->GetData(data, size);
}

bool CMemDataObject::ReadData64(char const* name, unsigned char*& data, std::uint64_t& size) const
{
  const CDataBuffer* const buffer = FindItem(name);
  return buffer != nullptr && buffer->GetData64(data, size);
}

bool CMemDataObject::ReadObject(char const* name, IDeSerialize& object) const
{
  const CDataBuffer* const buffer = FindItem(name);
  return buffer != nullptr && buffer->GetObject(object);
}

bool CMemDataObject::ReadDataInto(char const* name, unsigned char* buffer, std::uint64_t& size) const
{
  const CDataBuffer* const item = FindItem(name);
  return item != nullptr && item->GetDataInto(buffer, size);
}

// ---- writes ----

CDataBuffer& CMemDataObject::NewItem(char const* name)
{
  // An item written again keeps its map node; the setter that follows frees the previous value.
  const auto it = mItems.find(name, CNameHash(), CNameEquals());
  if (it != mItems.end())
    return it->second;
  // The new buffer receives this object's context. Callers must have ruled out a null name, since
  // it is hashed and turned into a string here.
  return mItems.emplace(std::string(name), CDataBuffer(0, mContext)).first->second;
}

bool CMemDataObject::WriteBool(char const* name, bool const& value)
{
  // The null test has to come first: && then skips NewItem, and no entry is created.
  return name != nullptr && NewItem(name).SetBool(value);
}

bool CMemDataObject::WriteInt(char const* name, int const& value)
{
  return name != nullptr && NewItem(name).SetInt(value);
}

bool CMemDataObject::WriteInt64(char const* name, std::int64_t const& value)
{
  return name != nullptr && NewItem(name).SetInt64(value);
}

bool CMemDataObject::WriteFloat(char const* name, float const& value)
{
  return name != nullptr && NewItem(name).SetFloat(value);
}

bool CMemDataObject::WriteDouble(char const* name, double const& value)
{
  return name != nullptr && NewItem(name).SetDouble(value);
}

bool CMemDataObject::WriteString(char const* name, char const* text)
{
  return name != nullptr && NewItem(name).SetString(text);
}

bool CMemDataObject::WriteData(char const* name, void const* data, std::uint64_t size)
{
  // Refused before NewItem, so a null block with a nonzero size leaves an existing item of that
  // name as it was. Null with size 0 is accepted as an empty block.
  if (name == nullptr || (data == nullptr && size > 0))
    return false;
  return NewItem(name).SetData(data, size);
}

bool CMemDataObject::WriteObject(char const* name, ISerialize const& object)
{
  return name != nullptr && NewItem(name).SetObject(object);
}

bool CMemDataObject::RemoveItem(char const* name)
{
  const auto it = Find(name);
  if (it != mItems.end())
    mItems.erase(it);
  return true;
}

void CMemDataObject::Clear() { mItems.clear(); }

// ---- own form ----

bool CMemDataObject::Serialize(IWriteDataStream& stream) const
{
  // Two items give ItemsCount = 2, then ItemName0, Item0, ItemName1 and Item1. The map has no
  // fixed order, so an index only ties a name to its value and may differ between runs.
  bool result = stream.WriteInt64("ItemsCount", static_cast<std::int64_t>(mItems.size()));
  int index = 0;
  for (const auto& item : mItems)
  {
    // The call stands before "&& result" so that the remaining items are still written after one
    // has failed.
    result = stream.WriteString(CItemName("ItemName", index), item.first.c_str()) && result;
    result = stream.WriteObject(CItemName("Item", index), item.second) && result;
    ++index;
  }
  return result;
}

// Replaces the present contents. On failure the old items are already gone and those read before
// the failing one remain.
bool CMemDataObject::DeSerialize(IReadDataStream const& stream)
{
  Clear();
  std::int64_t count = 0;
  // The bound of 1048576 items also makes the later cast of count to int lossless.
  if (!stream.ReadInt64("ItemsCount", count) || !IsSaneStoredCount(count))
    return false;
  for (int index = 0; index < static_cast<int>(count); ++index)
  {
    CDataBuffer buffer(0, mContext);
    char* name = nullptr;
    const bool itemRead = stream.ReadObject(CItemName("Item", index), buffer);
    const bool nameRead = stream.ReadString(CItemName("ItemName", index), name);
    const bool stored = itemRead && nameRead && name != nullptr;
    // For a repeated name the first item wins; the later one is dropped but does not end the list.
    if (stored && !HasItem(name))
      mItems.emplace(std::string(name), std::move(buffer));
    // The text is freed on each pass, before the early return; name is still null when nothing was
    // read, which delete[] accepts.
    delete[] name;
    // Stored data is outside input: the first item that cannot be read ends the list.
    if (!stored)
      return false;
  }
  return true;
}

// Writes no count or index, so the target receives the items as if their owner had written them
// directly. An item that fails does not stop the others but makes the result false.
bool CMemDataObject::WriteTo(IWriteDataStream& target) const
{
  bool result = true;
  for (const auto& item : mItems)
    result = item.second.WriteTo(target, item.first.c_str()) && result;
  return result;
}

// Lets a stored object be passed wherever an ISerialize is expected while writing its plain items
// instead of the numbered list; without an object it fails.
bool CMemDataObjectWriter::Serialize(IWriteDataStream& stream) const
{
  return mObject != nullptr && mObject->WriteTo(stream);
}

} // namespace Serialization
} // namespace Corvel
