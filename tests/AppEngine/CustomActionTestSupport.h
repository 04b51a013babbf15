/*
 * Supplies two custom actions, with a factory for each, that tests can plug into a model. A
 * factory reads one attribute and passes the id to a new action; the shared template base resolves
 * it to a model object in Connect and forgets it in Disconnect. Execute therefore has an object to
 * work on only between those two calls.
 */
#pragma once
// Custom action types of the tests: "Count" adds 1 to the writable parameter named by "param_id"; "Label"
// looks "string_id" up as a writable string.

#include <string>

#include "Corvel/AppEngine/CBaseCustomAction.h"
#include "Corvel/DataModel/Objects/CaptureObjectTypes.h"

namespace Corvel {
namespace AppEngine {
namespace Testing {

template <class T>
class TLookupAction : public CBaseCustomAction
{
public:
  // A null id becomes an empty string, because std::string must not be built from null.
  TLookupAction(char const* id, char const* kind) : mId(id != nullptr ? id : ""), mKind(kind) {}
  bool Connect(IAppModelConnect& model) override
  {
    mObject = mId.empty() ? nullptr : ResolveModelObject<T>(model, mId.c_str(), GetLog(), mKind);
    // An empty id connects successfully without an object; only a given id that cannot be resolved
    // is a failure.
    return mId.empty() || mObject != nullptr;
  }
  void Disconnect() override { mObject = nullptr; }

protected:
  std::string mId;
  char const* mKind;
  T* mObject = nullptr;
};

class CCountAction : public TLookupAction<DataModel::Objects::ICaptureParam>
{
public:
  explicit CCountAction(char const* id) : TLookupAction(id, "writable parameter") {}
  void Execute() override
  {
    if (mObject != nullptr)
      mObject->SetValue(mObject->GetValue() + 1.0);
  }
};

class CLabelAction : public TLookupAction<DataModel::Objects::ICaptureString>
{
public:
  explicit CLabelAction(char const* id) : TLookupAction(id, "writable string") {}
  void Execute() override {}
};

class CCountActionFactory : public CBaseCustomActionFactory
{
public:
  ICustomAction* Create(Containers::IConstNamedAttributes const& attributes) const override
  {
    return new CCountAction(attributes.GetValue("param_id"));
  }
};

class CLabelActionFactory : public CBaseCustomActionFactory
{
public:
  ICustomAction* Create(Containers::IConstNamedAttributes const& attributes) const override
  {
    return new CLabelAction(attributes.GetValue("string_id"));
  }
};

} // namespace Testing
} // namespace AppEngine
} // namespace Corvel
