#pragma once
// The element definitions of one CVML parse. Each child of a DEFINE element names a new element and
// gives its base element type ("base_type") and default attributes; a later element of that name is
// dispatched as its base type with the defaults filled in where it lacks them. UNDEFINE removes
// definitions.
//
// Stored form: "itemsCount", then "item0", "item1"… each with "name" (the defined element name) and
// "value" (the definition's attributes as named values).

#include <memory>
#include <string>
#include <unordered_map>

#include "Corvel/Containers/CNamedAttributes.h"
#include "Corvel/Core/IMessageLog.h"
#include "Corvel/Serialization/ISerializable.h"

namespace Corvel {
namespace AppEngine {

class CDefineParser : public virtual Serialization::ISerializable
{
public:
  // log may be null: no message is then written.
  explicit CDefineParser(Core::IMessageLog* log);
  ~CDefineParser() override;

  bool Serialize(Serialization::IWriteDataStream& stream) const override;
  // Replaces any definition of name (with a warning) by a new one.
  virtual void Define(char const* name, Containers::IConstNamedAttributes const& attributes);
  // Adds definitions read from the stream; a name already defined keeps its definition.
  bool DeSerialize(Serialization::IReadDataStream const& stream) override;
  // Stores a copy of the attributes under name; refused (with an error) without "base_type" or when
  // "base_type" is the name itself.
  virtual void AddDefinition(char const* name, Containers::IConstNamedAttributes const& attributes);

  // Adds the definition's attributes that attributes lacks and returns the base type, or null when name
  // is not defined.
  char const* ExpandElement(char const* name, Containers::INamedAttributes& attributes) const;
  // The base type of name, or null when it is not defined.
  char const* GetBaseType(char const* name) const;
  // The number of attributes of the definition of name (0 without one).
  int GetAttributeCount(char const* name) const;
  void Undefine(char const* name);
  void Clear();
  int GetCount() const { return static_cast<int>(mDefinitions.size()); }

private:
  Containers::CNamedAttributes const* Find(char const* name) const;

  Core::IMessageLog* mLog;
  std::unordered_map<std::string, std::unique_ptr<Containers::CNamedAttributes>> mDefinitions;
};

} // namespace AppEngine
} // namespace Corvel
