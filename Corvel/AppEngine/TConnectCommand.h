#pragma once
// Deferred connect commands: a builder that names another model object by identifier queues one of these
// instead of looking the object up while the document is read. When the queue runs (the model factory's
// "Linking objects..." phase), the command looks the identifier up as the kind its target needs
// (FindObject, which reports unknown identifiers and wrong kinds to the dictionary's log) and hands the
// object to a member of the target:
//
//   TConnectCommand             member (T*)
//   TConnectByRefCommand        member (T&)
//   TConnectByRefWithIdCommand  member (char const* name, T&): the stored name, else the identifier
//
// Execute returns whether the object was found. The dictionary and the target must outlive the command.

#include "Corvel/AppEngine/ISkinDynamicObjectsDictionary.h"
#include "Corvel/Core/CCharString.h"
#include "Corvel/Core/ICommand.h"
#include "Corvel/Serialization/ModelState/FindModelObject.h"

namespace Corvel {
namespace AppEngine {

// The object registered under identifier, as interface T; null (reported when report is set) when there
// is none or it does not offer T.
template <class T>
T* FindObject(IConstSkinDynamicObjectsDictionary const& objects, char const* identifier, bool report)
{
  return FindModelObject<T>(objects, identifier, report);
}

namespace ConnectDetail {

// The fields and the look-up every connect command shares; Connect hands the object found to the member.
template <class TTarget, class TObject, class TMember>
class TConnectBase : public Core::TIReturnCommand<bool>
{
public:
  TConnectBase(ISkinDynamicObjectsDictionary* objects, TTarget* target, TMember member, char const* identifier)
      : mObjects(objects),
        mTarget(target),
        mMember(member),
        mIdentifier(identifier),
        mHasIdentifier(identifier != nullptr)
  {
  }

  bool Execute() override
  {
    TObject* const object = mObjects != nullptr ? FindObject<TObject>(*mObjects, GetIdentifier(), true) : nullptr;
    if (object == nullptr)
      return false;
    // Copies: GCC's sanitizers mis-instrument member pointer calls on members of classes with virtual bases.
    TTarget* const target = mTarget;
    TMember const member = mMember;
    Connect(target, member, *object);
    return true;
  }

protected:
  virtual void Connect(TTarget* target, TMember member, TObject& object) = 0;
  char const* GetIdentifier() const { return mHasIdentifier ? mIdentifier.GetText() : nullptr; }

private:
  ISkinDynamicObjectsDictionary* mObjects;
  TTarget* mTarget;
  TMember mMember;
  Core::CCharString mIdentifier;
  bool mHasIdentifier;
};

} // namespace ConnectDetail

template <class TTarget, class TObject, class TResult = void>
class TConnectCommand : public ConnectDetail::TConnectBase<TTarget, TObject, TResult (TTarget::*)(TObject*)>
{
  typedef TResult (TTarget::*Member)(TObject*);

public:
  TConnectCommand(ISkinDynamicObjectsDictionary* objects, TTarget* target, Member member, char const* identifier)
      : ConnectDetail::TConnectBase<TTarget, TObject, Member>(objects, target, member, identifier)
  {
  }

protected:
  void Connect(TTarget* target, Member member, TObject& object) override { (target->*member)(&object); }
};

template <class TTarget, class TObject, class TResult = void>
class TConnectByRefCommand : public ConnectDetail::TConnectBase<TTarget, TObject, TResult (TTarget::*)(TObject&)>
{
  typedef TResult (TTarget::*Member)(TObject&);

public:
  TConnectByRefCommand(ISkinDynamicObjectsDictionary* objects, TTarget* target, Member member,
                       char const* identifier)
      : ConnectDetail::TConnectBase<TTarget, TObject, Member>(objects, target, member, identifier)
  {
  }

protected:
  void Connect(TTarget* target, Member member, TObject& object) override { (target->*member)(object); }
};

template <class TTarget, class TObject, class TResult = void>
class TConnectByRefWithIdCommand
    : public ConnectDetail::TConnectBase<TTarget, TObject, TResult (TTarget::*)(char const*, TObject&)>
{
  typedef TResult (TTarget::*Member)(char const*, TObject&);

public:
  TConnectByRefWithIdCommand(ISkinDynamicObjectsDictionary* objects, TTarget* target, Member member,
                             char const* identifier, char const* name)
      : ConnectDetail::TConnectBase<TTarget, TObject, Member>(objects, target, member, identifier),
        mName(name),
        mHasName(name != nullptr)
  {
  }

protected:
  void Connect(TTarget* target, Member member, TObject& object) override
  {
    (target->*member)(mHasName ? mName.GetText() : this->GetIdentifier(), object);
  }

private:
  Core::CCharString mName;
  bool mHasName;
};

} // namespace AppEngine
} // namespace Corvel
