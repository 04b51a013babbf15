#pragma once
// CEmptyDynamicPropertyValue: the custom-property value that holds nothing, the default value of every
// custom property. It answers only its own class identifier, equals only another empty value and stores
// nothing. Known to the type registry for IDynamicPropertyValue.

#include "Corvel/DataModel/Objects/IDynamicPropertyValue.h"

namespace Corvel {
namespace DataModel {
namespace Objects {

class CEmptyDynamicPropertyValue : public virtual IDynamicPropertyValue
{
public:
  static constexpr char const* kClassID = "{161949FE-1A10-44e5-80F6-0B946CA65F5B}";

  CEmptyDynamicPropertyValue();
  ~CEmptyDynamicPropertyValue() override;

  // This object for its class identifier, else null.
  Runtime::IDynamicObject* GetMember(char const* key) override;
  Runtime::IDynamicObject* GetMember(char const* key) const override;
  IDynamicPropertyValue* Clone() const override;
  // True when other answers the class identifier of the empty value.
  bool IsEqual(IDynamicPropertyValue const& other) const override;
  bool Serialize(Serialization::IWriteDataStream& stream) const override;
  bool DeSerialize(Serialization::IReadDataStream const& stream) override;
  char const* GetClassID() const override { return kClassID; }
};

} // namespace Objects
} // namespace DataModel
} // namespace Corvel
