/*
 * Keeps named element definitions and applies them to elements as they are parsed. Definitions
 * enter through Define, which warns about a replacement, or from a stream, where existing names
 * win. ExpandElement then fills an element's gaps and returns the base type to dispatch it as. The
 * map owns a copy of each attribute set, so callers may discard theirs.
 */
#include "Corvel/AppEngine/CDefineParser.h"

#include <cstdio>
#include <memory>

#include "Corvel/Core/CCharString.h"
#include "Corvel/Serialization/CNamedAttributesSerializer.h"
#include "Corvel/Serialization/TSerializableNamedPointer.h"

namespace Corvel {
namespace AppEngine {
namespace {

constexpr int kMaxStoredDefinitions = 1 << 20;

// Gives the stream key of one stored definition: index 3 becomes "item3". Reading and writing must
// use the same keys.
std::string ItemName(int index)
{
  char buffer[32];
  std::snprintf(buffer, sizeof(buffer), "item%d", index);
  return buffer;
}

void Report(Core::IMessageLog* log, int type, char const* name, char const* text)
{
  if (log == nullptr)
    return;
  Core::CCharString message(name);
  message.Append(text, false);
  log->AddMessage(type, message.GetText(), 0);
}

} // namespace

CDefineParser::CDefineParser(Core::IMessageLog* log) : mLog(log) {}

CDefineParser::~CDefineParser() {}

Containers::CNamedAttributes const* CDefineParser::Find(char const* name) const
{
  if (name == nullptr || mDefinitions.empty())
    return nullptr;
  auto const found = mDefinitions.find(name);
  return found == mDefinitions.end() ? nullptr : found->second.get();
}

void CDefineParser::Define(char const* name, Containers::IConstNamedAttributes const& attributes)
{
  if (name == nullptr)
    return;
  auto const found = mDefinitions.find(name);
  if (found == mDefinitions.end())
  {
    AddDefinition(name, attributes);
    return;
  }
  // The old entry goes before the new one is checked, so a refused replacement leaves the name
  // undefined.
  mDefinitions.erase(found);
  AddDefinition(name, attributes);
  Report(mLog, Core::IMessageLog::kWarning, name,
         ": this element has already been defined. The new definition overrides the previous one.");
}

void CDefineParser::AddDefinition(char const* name, Containers::IConstNamedAttributes const& attributes)
{
  if (name == nullptr)
    return;
  char const* const baseType = attributes.GetValue("base_type");
  if (baseType == nullptr)
  {
    Report(mLog, Core::IMessageLog::kError, name,
           ": invalid definition, the mandatory 'base_type' attribute is not defined");
    return;
  }
  // An element based on itself would expand to its own name again and never reach another type.
  if (std::string(baseType) == name)
  {
    Report(mLog, Core::IMessageLog::kError, name, ": base_type cannot be the same as the defined element name.");
    return;
  }
  // Replaces an existing entry without a warning; only Define reports that.
  mDefinitions[name].reset(new Containers::CNamedAttributes(attributes));
}

char const* CDefineParser::ExpandElement(char const* name, Containers::INamedAttributes& attributes) const
{
  Containers::CNamedAttributes const* const definition = Find(name);
  if (definition == nullptr)
    return nullptr;
  // Names and values come from two separate iterators that must advance together, as a value is
  // matched to its name by position.
  Containers::IConstValueIterator<char const*>* const names = definition->CreateNamesIterator();
  Containers::IConstValueIterator<char const*>* const values = definition->CreateValuesIterator();
  for (names->First(), values->First(); !names->IsDone() && !values->IsDone(); names->Next(), values->Next())
  {
    // The element's own attributes win. With defaults base_type=A and size=10, an element with
    // size=20 keeps 20 and gains base_type=A.
    if (attributes.GetValue(names->GetValue()) == nullptr)
      attributes.SetValue(names->GetValue(), values->GetValue());
  }
  delete names;
  delete values;
  return definition->GetValue("base_type");
}

int CDefineParser::GetAttributeCount(char const* name) const
{
  // The count includes base_type itself.
  Containers::CNamedAttributes const* const definition = Find(name);
  return definition == nullptr ? 0 : definition->GetCount();
}

char const* CDefineParser::GetBaseType(char const* name) const
{
  Containers::CNamedAttributes const* const definition = Find(name);
  return definition == nullptr ? nullptr : definition->GetValue("base_type");
}

void CDefineParser::Undefine(char const* name)
{
  if (name != nullptr)
    mDefinitions.erase(name);
}

void CDefineParser::Clear()
{
  mDefinitions.clear();
}

bool CDefineParser::Serialize(Serialization::IWriteDataStream& stream) const
{
  bool result = stream.WriteInt("itemsCount", static_cast<int>(mDefinitions.size()));
  int index = 0;
  for (auto const& entry : mDefinitions)
  {
    Serialization::CSerializableNamedAttributes value(*entry.second);
    Serialization::TSerializableNamedPointer<Serialization::CSerializableNamedAttributes> item(entry.first.c_str(),
                                                                                              &value);
    // The write stands left of the &&, so the remaining items are still written after one fails,
    // and the result stays false.
    result = stream.WriteObject(ItemName(index++).c_str(), item) && result;
  }
  return result;
}

bool CDefineParser::DeSerialize(Serialization::IReadDataStream const& stream)
{
  int count = 0;
  if (!stream.ReadInt("itemsCount", count))
    return false;
  // Bounds the loop below, so a damaged count cannot ask for more than 1048576 reads.
  if (count > kMaxStoredDefinitions)
    return false;
  for (int i = 0; i < count; ++i)
  {
    std::unique_ptr<Containers::CNamedAttributes> definition(new Containers::CNamedAttributes());
    Serialization::CSerializableNamedAttributes value(*definition);
    Serialization::TSerializableNamedPointer<Serialization::CSerializableNamedAttributes> item(nullptr, &value);
    // Definitions read before a failing item stay in the map.
    if (!stream.ReadObject(ItemName(i).c_str(), item))
      return false;
    const std::string name = item.GetName();
    // Nameless items are dropped, and of several items with the same name the first is kept.
    if (!name.empty() && mDefinitions.find(name) == mDefinitions.end())
      mDefinitions.emplace(name, std::move(definition));
  }
  return true;
}

} // namespace AppEngine
} // namespace Corvel
