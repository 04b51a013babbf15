/*
 * Writes a polymorphic object together with its class identifier, and offers the pieces a reader
 * needs to rebuild it: the content child's name, the read of that child, creation through the
 * registry and a probe of incremental streams. GetContentName is shared by writing and reading, so
 * both sides derive the same child name.
 */
#include "Corvel/Serialization/CTypeSerializer.h"

#include <cstring>

#include "Corvel/Runtime/CObjectsFactory.h"
#include "Corvel/Serialization/Base64.h"

namespace Corvel {
namespace Serialization {

bool CTypeSerializer::Serialize(IWriteDataStream& stream) const
{
  if (!stream.WriteBool("isNull", mObject == nullptr))
    return false;
  if (mObject == nullptr)
    return true;
  char const* const classID = mObject->GetClassID();
  if (classID == nullptr)
    return true;
  if (!stream.WriteString("type", classID))
    return false;
  Core::CCharString contentName;
  GetContentName(classID, contentName);
  return stream.WriteObject(contentName.GetText(), *mObject);
}

void CTypeSerializer::GetContentName(char const* classID, Core::CCharString& name)
{
  Core::CCharString text("content");
  text.Append(classID, false);
  char* const encoded = Base64Encode(text.GetText(), static_cast<std::uint64_t>(text.GetLength()));
  // Adopt hands the encoded array to name, so it is not freed here.
  name.Adopt(encoded);
}

bool CTypeSerializer::ReadContent(IReadDataStream const& stream, char const* classID, IDeSerialize& object)
{
  Core::CCharString contentName;
  GetContentName(classID, contentName);
  // Any failure under the encoded name, not just a missing child, leads to the second attempt.
  if (stream.ReadObject(contentName.GetText(), object))
    return true;
  return stream.ReadObject("content", object);
}

namespace Detail {

void* CreateRegisteredObject(char const* classID, char const* interfaceID)
{
  if (classID == nullptr || interfaceID == nullptr)
    return nullptr;
  return Runtime::CreateObject(classID, interfaceID);
}

} // namespace Detail

bool CTypeDeSerializerTester::DeSerialize(IReadDataStream const& stream)
{
  mIncremental = stream.IsIncremental();
  mTested = true;
  if (!mIncremental)
    return true;
  bool isNull = false;
  mHasIsNull = stream.ReadBool("isNull", isNull);
  char* type = nullptr;
  // Only the presence of the text matters; the array is freed at once, and delete[] accepts the
  // null left when nothing was read.
  mHasType = stream.ReadString("type", type);
  delete[] type;
  return true;
}

} // namespace Serialization
} // namespace Corvel
