/*
 * Exchanges serialized objects through the system clipboard as XML text, filed under a composed
 * type name that can be matched without opening the content. Both copy methods end in Copy, which
 * builds the name, prints the document and hands it over. The paste and query methods walk the
 * entries through VisitEntries with a lambda that decides on a match; where content is needed,
 * ReadEntry parses it. Class identifiers are looked up in the runtime registry, so an entry can
 * also match an interface its class is registered for.
 */
#include "Corvel/Serialization/CObjectClipboard.h"

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

#include "Corvel/Runtime/CObjectsFactory.h"
#include "Corvel/Serialization/CXmlDataObject.h"
#include "Corvel/System/IClipboard.h"

namespace Corvel {
namespace Serialization {
namespace {

const char* const kRootName = "ClipboardData";
const char* const kDataTypeItem = "DataType";
const char* const kDataItem = "Data";

// Lets null names be appended to a std::string, which must not be given a null pointer.
char const* OrEmpty(char const* text) { return text != nullptr ? text : ""; }

// The two names an entry's type name carries; false when the type name is not this system's.
bool SplitTypeName(char const* type, std::string& applicativeType, std::string& dataName)
{
  if (type == nullptr)
    return false;
  const std::size_t prefixLength = std::strlen(CObjectClipboard::kTypePrefix);
  if (std::strncmp(type, CObjectClipboard::kTypePrefix, prefixLength) != 0)
    return false;
  // After the prefix, "Synth]-Lead" gives "Synth" and "Lead"; in "Synth]-A]-B" the data name is
  // "A]-B", because the search stops at the first separator.
  char const* const separator = std::strstr(type, CObjectClipboard::kTypeSeparator);
  if (separator == nullptr || separator < type + prefixLength)
    return false;
  applicativeType.assign(type + prefixLength, separator);
  dataName.assign(separator + std::strlen(CObjectClipboard::kTypeSeparator));
  return true;
}

// Calls visit (type name, data name) for each entry of this system carrying the applicative type (any
// when null), in the clipboard's order, until visit returns true. Returns whether one did.
template <class Visit>
bool VisitEntries(System::IClipboard const& clipboard, char const* applicativeType, Visit const& visit)
{
  std::unique_ptr<Containers::IConstValueIterator<char const*>> types(clipboard.GetFormats());
  if (types == nullptr)
    return false;
  std::string entryApplicativeType;
  std::string dataName;
  for (types->First(); !types->IsDone(); types->Next())
  {
    char const* const type = types->GetValue();
    if (!SplitTypeName(type, entryApplicativeType, dataName))
      continue;
    if (applicativeType != nullptr && entryApplicativeType != applicativeType)
      continue;
    if (visit(type, dataName))
      return true;
  }
  return false;
}

// Parses the text of the entry (its bytes up to the first zero, or all of them) into document.
bool ReadEntry(System::IClipboard const& clipboard, char const* type, CXmlDataObject& document)
{
  std::unique_ptr<Core::IConstBuffer> data(clipboard.GetData(type));
  if (data == nullptr)
    return false;
  char const* const bytes = static_cast<char const*>(data->GetData());
  const std::size_t size = bytes != nullptr ? data->GetSize() : 0;
  // A block of 5 bytes holding "abcd" and its zero gives length 4; without a zero the whole block
  // counts. A null block has size 0, which skips memchr and fails below.
  char const* const zero = size != 0 ? static_cast<char const*>(std::memchr(bytes, 0, size)) : nullptr;
  const std::size_t length = zero != nullptr ? static_cast<std::size_t>(zero - bytes) : size;
  return length != 0 && document.Parse(bytes, length);
}

// The entry's "DataType" text, or empty when it cannot be read or has none.
std::string ReadDataType(System::IClipboard const& clipboard, char const* type)
{
  CXmlDataObject document("Root");
  if (!ReadEntry(clipboard, type, document))
    return std::string();
  char* dataType = nullptr;
  if (!document.ReadString(kDataTypeItem, dataType) || dataType == nullptr)
    return std::string();
  std::string result(dataType);
  delete[] dataType;
  return result;
}

} // namespace

CObjectClipboard::CObjectClipboard(System::IClipboard* clipboard, Core::IMessageLog* log)
    : mClipboard(clipboard), mLog(log)
{
}

void CObjectClipboard::ReportRefusedEntry(std::string const& type) const
{
  if (mLog == nullptr)
    return;
  const std::string message = "Clipboard: the entry " + type + " is damaged or not of this kind; nothing was pasted.";
  mLog->AddMessage(Core::IMessageLog::kError, message.c_str(), 0);
}

CObjectClipboard::~CObjectClipboard() {}

bool CObjectClipboard::Clear() { return mClipboard != nullptr && mClipboard->Clear(); }

bool CObjectClipboard::Copy(ISerialize const& object, char const* dataType, char const* dataName,
                            char const* applicativeType)
{
  if (mClipboard == nullptr)
    return false;
  std::string typeName(kTypePrefix);
  typeName.append(OrEmpty(applicativeType)).append(kTypeSeparator).append(OrEmpty(dataName));

  CXmlDataObject document(kRootName, CXmlBaseDataObject::kAttributesMode);
  // Objects copied without a class identifier get no such item, so CreateTypedObject refuses their
  // entries.
  if (dataType != nullptr && !document.WriteString(kDataTypeItem, dataType))
    return false;
  if (!document.WriteObject(kDataItem, object))
    return false;
  char* text = nullptr;
  if (!document.Print(text) || text == nullptr)
    return false;
  const std::size_t length = std::strlen(text);
  bool result = false;
  // The size passed on includes the terminating zero and must fit 32 bits: the longest accepted
  // text has 2147483646 characters and is sent as 2147483647 bytes.
  if (length < static_cast<std::size_t>(INT32_MAX))
    result = mClipboard->SetData(text, static_cast<std::int32_t>(length + 1), typeName.c_str());
  delete[] text;
  return result;
}

bool CObjectClipboard::CopyObject(ISerialize const& object, char const* dataName, char const* applicativeType)
{
  return Copy(object, nullptr, dataName, applicativeType);
}

bool CObjectClipboard::CopyTypedObject(ITypeSerializable const& object, char const* dataName,
                                       char const* applicativeType)
{
  char const* const classID = object.GetClassID();
  // With the class identifier as data name, CanPasteTypedObject can look the class up from the
  // type name alone.
  return Copy(object, classID, dataName != nullptr ? dataName : classID, applicativeType);
}

bool CObjectClipboard::CanPaste(char const* dataName, char const* applicativeType) const
{
  if (mClipboard == nullptr)
    return false;
  return VisitEntries(*mClipboard, applicativeType, [dataName](char const*, std::string const& entryDataName) {
    // An entry matches by equal name, or when dataName is an interface for which the class named
    // by the entry is registered. The content is not opened, so a true answer does not guarantee
    // that PasteObject succeeds.
    return dataName == nullptr || entryDataName == dataName ||
           Runtime::IsObjectClassRegistered(entryDataName.c_str(), dataName);
  });
}

bool CObjectClipboard::PasteObject(IDeSerialize& object, char const* dataName, char const* applicativeType) const
{
  if (mClipboard == nullptr)
    return false;
  std::string type;
  auto matches = [dataName, &type](char const* entryType, std::string const& entryDataName) {
    if (dataName != nullptr && entryDataName != dataName &&
        !Runtime::IsObjectClassRegistered(entryDataName.c_str(), dataName))
      return false;
    // Copied into a string because the iterator behind entryType is destroyed when VisitEntries
    // returns, while the type name is still needed to read the entry.
    type = entryType;
    return true;
  };
  if (!VisitEntries(*mClipboard, applicativeType, matches))
    return false;
  CXmlDataObject document("Root");
  // Only the first matching entry is tried; if it cannot be read, later matches are not
  // considered.
  if (ReadEntry(*mClipboard, type.c_str(), document) && document.ReadObject(kDataItem, object))
    return true;
  ReportRefusedEntry(type);
  return false;
}

bool CObjectClipboard::CanPasteTypedObject(char const* interfaceID, char const* applicativeType) const
{
  if (mClipboard == nullptr || interfaceID == nullptr)
    return false;
  bool result = false;
  auto answers = [this, interfaceID, &result](char const* type, std::string const& dataName) {
    // A data name that is itself a registered class identifier settles the answer without parsing
    // the content.
    if (Runtime::IsObjectClassRegistered(dataName.c_str(), interfaceID))
    {
      result = true;
      return true;
    }
    if (dataName != interfaceID)
      return false;
    // An entry filed under the interface's own name does not tell its class, so the content must
    // be parsed for it.
    const std::string dataType = ReadDataType(*mClipboard, type);
    result = !dataType.empty() && Runtime::IsObjectClassRegistered(dataType.c_str(), interfaceID);
    // Ends the search even when result is false, as CreateTypedObject also tries only the first
    // qualifying entry; this is why the return value of VisitEntries is not the answer here.
    return true;
  };
  VisitEntries(*mClipboard, applicativeType, answers);
  return result;
}

void* CObjectClipboard::CreateTypedObject(char const* interfaceID, char const* applicativeType) const
{
  if (mClipboard == nullptr || interfaceID == nullptr)
    return nullptr;
  std::string type;
  auto qualifies = [interfaceID, &type](char const* entryType, std::string const& dataName) {
    if (dataName != interfaceID && !Runtime::IsObjectClassRegistered(dataName.c_str(), interfaceID))
      return false;
    type = entryType;
    return true;
  };
  if (!VisitEntries(*mClipboard, applicativeType, qualifies))
    return nullptr;
  // The class comes from the content, even when the data name already is a class identifier. Only
  // the object is created; its items under "Data" are not read into it here.
  const std::string dataType = ReadDataType(*mClipboard, type.c_str());
  void* const object = dataType.empty() ? nullptr : Runtime::CreateObject(dataType.c_str(), interfaceID);
  if (object == nullptr)
    ReportRefusedEntry(type);
  return object;
}

} // namespace Serialization
} // namespace Corvel
