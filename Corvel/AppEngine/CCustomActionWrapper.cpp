/*
 * Lets custom actions run as model actions and connect to the model in two passes. The wrapper's
 * command calls Run, which executes the owned action. Lookups first only collect names, then
 * resolve against the objects dictionary once the queued connect command runs. A missing factory
 * or model gives null services instead of a failure.
 */
#include "Corvel/AppEngine/CCustomActionWrapper.h"

namespace Corvel
{
namespace AppEngine
{

CCustomActionWrapper::CCustomActionWrapper(ICustomAction* action)
    : mAction(action), mRunCommand(this, &CCustomActionWrapper::Run)
{
  SetCommand(&mRunCommand, 0);
}

CCustomActionWrapper::~CCustomActionWrapper()
{
  delete mAction;
  mAction = nullptr;
  // The command is a member and is destroyed before the base class, so the base must not keep
  // pointing at it.
  SetCommand(nullptr, 0);
}

void CCustomActionWrapper::Disconnect()
{
  if (mAction != nullptr)
    mAction->Disconnect();
}

void CCustomActionWrapper::Run()
{
  if (mAction != nullptr)
    mAction->Execute();
}

Runtime::IDynamicObject* CPreProAppModel::FindObject(char const* name)
{
  if (name != nullptr && mFactory != nullptr && mFactory->GetReferencedNames() != nullptr)
    mFactory->GetReferencedNames()->AddName(name);
  return nullptr;
}

System::IThreadInvoker* CPreProAppModel::GetThreadInvoker()
{
  return mFactory != nullptr && mFactory->GetModel() != nullptr ? mFactory->GetModel()->GetThreadInvoker() : nullptr;
}

System::ITimerProvider* CPreProAppModel::GetTimerProvider()
{
  return mFactory != nullptr && mFactory->GetModel() != nullptr ? mFactory->GetModel()->GetTimerProvider() : nullptr;
}

Runtime::IDynamicObject* CLinkAppModel::FindObject(char const* name)
{
  if (mFactory == nullptr || mFactory->GetObjectsDictionary() == nullptr)
    return nullptr;
  return mFactory->GetObjectsDictionary()->FindObject(name);
}

System::IThreadInvoker* CLinkAppModel::GetThreadInvoker()
{
  return mFactory != nullptr && mFactory->GetModel() != nullptr ? mFactory->GetModel()->GetThreadInvoker() : nullptr;
}

System::ITimerProvider* CLinkAppModel::GetTimerProvider()
{
  return mFactory != nullptr && mFactory->GetModel() != nullptr ? mFactory->GetModel()->GetTimerProvider() : nullptr;
}

bool CCustomActionConnect::Execute()
{
  if (mAction == nullptr)
    return false;
  CLinkAppModel model(mFactory);
  // The factory's log is lent for the duration of Connect only; the previous log is put back
  // whether or not the connection succeeds.
  Core::IMessageLog* const previous = mAction->SetLog(mFactory != nullptr ? mFactory->GetLog() : nullptr);
  bool const connected = mAction->Connect(model);
  mAction->SetLog(previous);
  return connected;
}

} // namespace AppEngine
} // namespace Corvel
