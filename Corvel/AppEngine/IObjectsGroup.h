#pragma once
// Objects groups: registered model objects gathered under aliases of the group's own, saved and restored
// as one object. A group fires its value-changed event whenever a member changes; Disconnect removes every
// member. The read-only interface hands out the members dictionary read-only, the writable one writable
// (the same dictionary, owned by the group).

#include "Corvel/AppEngine/ISkinDynamicObjectsDictionary.h"
#include "Corvel/Core/IDisconnect.h"
#include "Corvel/DataModel/IObjectInfo.h"

namespace Corvel {
namespace DataModel {

class IConstObjectsGroup : public virtual Core::IDisconnect, public virtual Core::IValueChangedEventProvider
{
public:
  static constexpr char const* kInterfaceID = "{0779F8E6-34E0-4DA5-9307-ECC37BE0FA8A}";
  static constexpr char const* kInterfaceName = "IConstObjectsGroup";

  virtual IConstObjectInfo const& GetInfo() const = 0;
  virtual AppEngine::IConstSkinDynamicObjectsDictionary const& GetMembers() const = 0;
  ~IConstObjectsGroup() override {}
};

class IObjectsGroup : public virtual IConstObjectsGroup
{
public:
  static constexpr char const* kInterfaceID = "{12663D68-42B5-49C5-B0FD-980E2E9CC844}";
  static constexpr char const* kInterfaceName = "IObjectsGroup";

  using IConstObjectsGroup::GetInfo;
  using IConstObjectsGroup::GetMembers;
  virtual IObjectInfo& GetInfo() = 0;
  // Files object under alias, not owned; false when the alias is taken.
  virtual bool AddMember(char const* alias, Runtime::IDynamicObject* object) = 0;
  virtual AppEngine::ISkinDynamicObjectsDictionary& GetMembers() = 0;
  ~IObjectsGroup() override {}
};

} // namespace DataModel
} // namespace Corvel
