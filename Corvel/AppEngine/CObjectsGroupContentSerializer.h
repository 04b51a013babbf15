#pragma once
// The serializers of an objects group's content, made on the stack for one call: one item per member,
// named by the member's alias and holding the member's value (ModelObjectValues.h). Items are written in
// the members dictionary's order and read back by name. Both walk the members and their names together
// and return the AND of the per-member results (true for a group whose dictionary gives no iterators).
// A null group writes and reads nothing and gives false. The reader walks the group's own members, never
// the stream's item list, so stored content decides no count and no name.

#include "Corvel/AppEngine/IObjectsGroup.h"
#include "Corvel/Serialization/ModelState/ModelObjectValues.h"

namespace Corvel {
namespace AppEngine {

class CObjectsGroupContentSerializer : public virtual Serialization::ISerialize
{
public:
  explicit CObjectsGroupContentSerializer(DataModel::IConstObjectsGroup const* group) : mGroup(group) {}
  ~CObjectsGroupContentSerializer() override {}

  bool Serialize(Serialization::IWriteDataStream& stream) const override
  {
    if (mGroup == nullptr)
      return false;
    IConstSkinDynamicObjectsDictionary const& members = mGroup->GetMembers();
    Containers::IConstIterator<Runtime::IDynamicObject>* const objects = members.CreateConstIterator();
    Containers::IConstValueIterator<char const*>* const names = members.CreateNamesIterator();
    bool result = true;
    if (objects != nullptr && names != nullptr)
    {
      for (objects->First(), names->First(); !objects->IsDone() && !names->IsDone(); objects->Next(), names->Next())
      {
        Runtime::IDynamicObject const* const member = objects->GetCurrent();
        result = (member != nullptr && WriteModelObjectValue(stream, names->GetValue(), *member)) && result;
      }
    }
    delete objects;
    delete names;
    return result;
  }

private:
  DataModel::IConstObjectsGroup const* mGroup;
};

class CObjectsGroupContentDeSerializer : public virtual Serialization::IDeSerialize
{
public:
  explicit CObjectsGroupContentDeSerializer(DataModel::IObjectsGroup* group) : mGroup(group) {}
  ~CObjectsGroupContentDeSerializer() override {}

  bool DeSerialize(Serialization::IReadDataStream const& stream) override
  {
    if (mGroup == nullptr)
      return false;
    ISkinDynamicObjectsDictionary& members = mGroup->GetMembers();
    Containers::IIterator<Runtime::IDynamicObject>* const objects = members.CreateIterator();
    Containers::IConstValueIterator<char const*>* const names = members.CreateNamesIterator();
    bool result = true;
    if (objects != nullptr && names != nullptr)
    {
      for (objects->First(), names->First(); !objects->IsDone() && !names->IsDone(); objects->Next(), names->Next())
      {
        Runtime::IDynamicObject* const member = objects->GetCurrent();
        result = (member != nullptr && ReadModelObjectValue(stream, names->GetValue(), *member)) && result;
      }
    }
    delete objects;
    delete names;
    return result;
  }

private:
  DataModel::IObjectsGroup* mGroup;
};

} // namespace AppEngine
} // namespace Corvel
