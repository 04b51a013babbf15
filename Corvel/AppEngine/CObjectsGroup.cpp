/*
 * Turns the value changes of a varying set of objects into one event. Adding and clearing only
 * touch the dictionary; its added and removed events then attach or detach the single change
 * listener that the members share.
 */
#include "Corvel/AppEngine/CObjectsGroup.h"

#include "Corvel/AppEngine/ModelObjectQuery.h"

namespace Corvel
{
namespace AppEngine
{

namespace
{

// Null for a null object or one without the value-changed interface; such a member still joins,
// but its changes don't reach the group's event.
Core::IEventProvider* MemberChangeEvent(Runtime::IDynamicObject* object)
{
  if (object == nullptr)
    return nullptr;
  Core::IValueChangedEventProvider* const provider = QueryInterface<Core::IValueChangedEventProvider>(*object);
  return provider != nullptr ? &provider->GetValueChangedEvent() : nullptr;
}

} // namespace

CObjectsGroup::CObjectsGroup()
    : mMembers(nullptr),
      mMemberAddedCommand(this, &CObjectsGroup::OnMemberAdded),
      mMemberRemovedCommand(this, &CObjectsGroup::OnMemberRemoved),
      mMemberChangedCommand(this, &CObjectsGroup::OnMemberChanged)
{
  mMembers.GetAddedEvent().AddListener(&mMemberAddedCommand);
  mMembers.GetRemovedEvent().AddListener(&mMemberRemovedCommand);
}

CObjectsGroup::~CObjectsGroup()
{
  // Must come before the removed listener goes: OnMemberRemoved is what takes
  // mMemberChangedCommand off each member, and a member that kept it would later call into a
  // destroyed group.
  Disconnect();
  mMembers.GetAddedEvent().RemoveAllListenersOf(&mMemberAddedCommand);
  mMembers.GetRemovedEvent().RemoveAllListenersOf(&mMemberRemovedCommand);
}

void CObjectsGroup::Disconnect()
{
  mMembers.ClearObjects();
}

bool CObjectsGroup::AddMember(char const* alias, Runtime::IDynamicObject* object)
{
  return mMembers.AddObject(alias, object, 0);
}

void CObjectsGroup::OnMemberAdded(IConstSkinDynamicObjectsDictionary::Entry& entry)
{
  if (Core::IEventProvider* const event = MemberChangeEvent(entry.mObject))
    event->AddListener(&mMemberChangedCommand);
}

void CObjectsGroup::OnMemberRemoved(IConstSkinDynamicObjectsDictionary::Entry& entry)
{
  if (Core::IEventProvider* const event = MemberChangeEvent(entry.mObject))
    event->RemoveAllListenersOf(&mMemberChangedCommand);
}

void CObjectsGroup::OnMemberChanged()
{
  mValueChangedEvent.Notify();
}

} // namespace AppEngine
} // namespace Corvel
