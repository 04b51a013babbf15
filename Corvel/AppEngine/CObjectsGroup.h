#pragma once
// CObjectsGroup: registered model objects gathered under aliases of the group's own. The group follows its
// members dictionary: a member that offers a value-changed event gets the group's listener when it joins
// and loses it when it leaves, and every member change fires the group's value-changed event. Members are
// not owned; a group is disconnected before its members die. Used on the thread that owns the model.

#include "Corvel/AppEngine/CDynamicObjectsDictionary.h"
#include "Corvel/AppEngine/IObjectsGroup.h"
#include "Corvel/Core/CEventProvider.h"
#include "Corvel/Core/TCommand.h"
#include "Corvel/DataModel/CObjectInfo.h"

namespace Corvel {
namespace AppEngine {

class CObjectsGroup : public virtual DataModel::IObjectsGroup
{
public:
  CObjectsGroup();
  // Disconnects (every member leaves), then stops following the dictionary.
  ~CObjectsGroup() override;

  CObjectsGroup(CObjectsGroup const&) = delete;
  CObjectsGroup& operator=(CObjectsGroup const&) = delete;

  // Removes every member.
  void Disconnect() override;
  DataModel::IConstObjectInfo const& GetInfo() const override { return mInfo; }
  DataModel::IObjectInfo& GetInfo() override { return mInfo; }
  IConstSkinDynamicObjectsDictionary const& GetMembers() const override { return mMembers; }
  bool AddMember(char const* alias, Runtime::IDynamicObject* object) override;
  // The connect target of GROUP members: AddMember with the object found.
  bool AddObject(char const* alias, Runtime::IDynamicObject& object) { return AddMember(alias, &object); }
  ISkinDynamicObjectsDictionary& GetMembers() override { return mMembers; }
  Core::IEventProvider& GetValueChangedEvent() override { return mValueChangedEvent; }

private:
  void OnMemberAdded(IConstSkinDynamicObjectsDictionary::Entry& entry);
  void OnMemberRemoved(IConstSkinDynamicObjectsDictionary::Entry& entry);
  void OnMemberChanged();

  DataModel::CObjectInfo mInfo;
  CDynamicObjectsDictionary mMembers;
  Core::CEventProvider mValueChangedEvent;
  Core::TArgCommand<CObjectsGroup, IConstSkinDynamicObjectsDictionary::Entry&> mMemberAddedCommand;
  Core::TArgCommand<CObjectsGroup, IConstSkinDynamicObjectsDictionary::Entry&> mMemberRemovedCommand;
  Core::TCommand<CObjectsGroup> mMemberChangedCommand;
};

} // namespace AppEngine
} // namespace Corvel
