/*
 * Implements a property value whose whole state is one int. Cloning and comparison work on that
 * int, lookup by key answers only to the class id, and the write and read sides share one item
 * name, so what Serialize stores DeSerialize finds again.
 */
#pragma once
// A custom property value for the tests: one int item "level", known to the type registry for
// IDynamicPropertyValue (registered in CModelStateTest.cpp).

#include <string>

#include "Corvel/DataModel/Objects/IDynamicPropertyValue.h"
#include "Corvel/Serialization/IDataStream.h"

namespace Corvel {
namespace AppEngine {
namespace Testing {

class CTestPropertyValue : public virtual DataModel::Objects::IDynamicPropertyValue
{
public:
  static constexpr char const* kClassID = "{8E2B4C61-3A5D-4f7e-9B0C-1D2E3F4A5B6C}";

  explicit CTestPropertyValue(int level = 0) : mLevel(level) {}

  Runtime::IDynamicObject* GetMember(char const* key) override { return IsMine(key) ? this : nullptr; }
  Runtime::IDynamicObject* GetMember(char const* key) const override
  {
    // This overload must return a non-const pointer too, so constness is cast away; a caller can
    // change the object through it.
    return IsMine(key) ? const_cast<CTestPropertyValue*>(this) : nullptr;
  }
  DataModel::Objects::IDynamicPropertyValue* Clone() const override { return new CTestPropertyValue(mLevel); }
  bool IsEqual(DataModel::Objects::IDynamicPropertyValue const& other) const override
  {
    CTestPropertyValue const* const same = dynamic_cast<CTestPropertyValue const*>(&other);
    // An object of another class fails the cast and so compares unequal.
    return same != nullptr && same->mLevel == mLevel;
  }
  bool Serialize(Serialization::IWriteDataStream& stream) const override { return stream.WriteInt("level", mLevel); }
  bool DeSerialize(Serialization::IReadDataStream const& stream) override { return stream.ReadInt("level", mLevel); }
  char const* GetClassID() const override { return kClassID; }

  int mLevel;

private:
  // Null is tested first because std::string must not be built from it.
  static bool IsMine(char const* key) { return key != nullptr && std::string(key) == kClassID; }
};

} // namespace Testing
} // namespace AppEngine
} // namespace Corvel
