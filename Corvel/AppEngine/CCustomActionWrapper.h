#pragma once
// The glue between custom actions and the skin model: CCustomActionWrapper makes a custom action an
// ordinary model action (running it runs the action; disconnecting it disconnects the action);
// CPreProAppModel is the model seen during the pre-parse pass (lookups only record the names as
// referenced and find nothing); CLinkAppModel is the model seen once it is built (lookups resolve in the
// objects dictionary); CCustomActionConnect is the queued command that connects an action after the build.

#include "Corvel/AppEngine/CSkinModelFactory.h"
#include "Corvel/AppEngine/ICustomAction.h"
#include "Corvel/Core/TCommand.h"
#include "Corvel/DataModel/Objects/CAction.h"

namespace Corvel
{
namespace AppEngine
{

class CCustomActionWrapper : public DataModel::Objects::CAction, public virtual DataModel::Objects::IConstActionWrapper
{
public:
  // Takes action (owned).
  explicit CCustomActionWrapper(ICustomAction* action);
  // Deletes the action, then the action object.
  ~CCustomActionWrapper() override;

  CCustomActionWrapper(CCustomActionWrapper const&) = delete;
  CCustomActionWrapper& operator=(CCustomActionWrapper const&) = delete;

  // Disconnects the wrapped action; the wrapper keeps running it.
  void Disconnect() override;
  ICustomAction* GetCustomAction() const { return mAction; }

private:
  void Run();

  ICustomAction* mAction;
  Core::TCommand<CCustomActionWrapper> mRunCommand;
};

class CPreProAppModel : public virtual IAppModelConnect
{
public:
  explicit CPreProAppModel(CSkinModelFactory* factory) : mFactory(factory) {}
  // Records name in the referenced names; always null.
  Runtime::IDynamicObject* FindObject(char const* name) override;
  System::IThreadInvoker* GetThreadInvoker() override;
  System::ITimerProvider* GetTimerProvider() override;

protected:
  CSkinModelFactory* mFactory;
};

class CLinkAppModel : public virtual IAppModelConnect
{
public:
  explicit CLinkAppModel(CSkinModelFactory* factory) : mFactory(factory) {}
  // The object registered under name in the objects dictionary, or null.
  Runtime::IDynamicObject* FindObject(char const* name) override;
  System::IThreadInvoker* GetThreadInvoker() override;
  System::ITimerProvider* GetTimerProvider() override;

protected:
  CSkinModelFactory* mFactory;
};

class CCustomActionConnect : public Core::TIReturnCommand<bool>
{
public:
  CCustomActionConnect(CSkinModelFactory* factory, ICustomAction* action) : mFactory(factory), mAction(action) {}
  // Connects the action to the built model, with the factory's log; returns the action's answer.
  bool Execute() override;

private:
  CSkinModelFactory* mFactory;
  ICustomAction* mAction;
};

} // namespace AppEngine
} // namespace Corvel
